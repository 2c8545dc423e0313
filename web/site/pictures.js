// Pictures of the algorithms at work, drawn beside the variables at each step
// of the step mode.
//
// At each step the page decodes the program's variables into a snapshot:
// frames of named, typed values, program-level first and the running routine
// last. drawPicture reads the variables a picture needs by the names the
// source gives them, innermost frame first, and returns the picture as SVG
// markup together with a French text that says what it shows, for screen
// readers. Nothing is kept from one step to the next: a picture depends on
// one snapshot only (and, for the merges, on the two files the page gave the
// program), so stepping back redraws the earlier state exactly.
//
// Until the program sets a variable, it holds whatever its memory held: zero
// for a program-level variable, anything for a local one. A picture takes a
// value only within the range the program gives that variable; outside it,
// the value counts as not set yet and what depends on it is left out of the
// picture and of its text. When nothing can be drawn yet, the picture is a
// single sentence saying what is still to come.
//
// The markup carries classes, not colours: pictures.css gives them. Each
// picture has a viewBox and no size of its own, so it scales to its box.

const width = 400;

const pictures = {
  repartition1: drawDistribution,
  repartition2: drawDistribution,
  interclassement2: drawMerge,
  interclassement3: drawMerge,
  motif2: drawSearch,
  plusGrand1: drawMaximum,
  plusGrand2: drawMaximum,
  doublement1: drawPowers,
};

// True when the program has a picture.
export function hasPicture(program) {
  return Object.hasOwn(pictures, program);
}

// The picture of program at the state of snapshot, as { svg, label }: svg the
// markup of a whole <svg> element, label its text alternative (also its
// title and aria-label). context.files holds the texts of the files the page
// gave the program, by name. Null for a program without a picture or without
// a snapshot.
export function drawPicture(program, snapshot, context = {}) {
  if (!hasPicture(program) || !snapshot) return null;
  const { kind, height, label, body } = pictures[program](program, snapshot, context);
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" class="picture picture-${kind}" viewBox="0 0 ${width} ${round(height)}"` +
    ` role="img" aria-label="${escapeXml(label)}">\n<title>${escapeXml(label)}</title>\n${body}</svg>`;
  return { svg, label };
}

// Reading the snapshot

// The variable called name in the innermost frame that has one.
function lookup(snapshot, name) {
  for (let f = snapshot.frames.length - 1; f >= 0; f--) {
    const variable = snapshot.frames[f].variables.find((v) => v.name === name);
    if (variable) return variable;
  }
  return undefined;
}

function frameNamed(snapshot, name) {
  return snapshot.frames.findLast((frame) => frame.name === name);
}

function variableIn(frame, name) {
  return frame?.variables.find((v) => v.name === name);
}

// value when it is an integer from low to high, else undefined.
function within(value, low, high) {
  return Number.isInteger(value) && value >= low && value <= high ? value : undefined;
}

// The value of the integer variable called name when it lies from low to
// high.
function integer(snapshot, name, low, high) {
  return within(lookup(snapshot, name)?.value, low, high);
}

function textValue(variable) {
  return variable?.type === "text" && typeof variable.value === "string" ? variable.value : undefined;
}

// The elements of an array variable; a pointer is followed to the array it
// points to.
function arrayValue(snapshot, name) {
  let variable = lookup(snapshot, name);
  if (variable?.type === "pointer" && variable.value) {
    variable = variableIn(frameNamed(snapshot, variable.value.frame), variable.value.name);
  }
  return variable?.type === "array" && Array.isArray(variable.value) ? variable.value : undefined;
}

// Markup

function round(n) {
  return Math.round(n * 100) / 100;
}

function escapeXml(text) {
  return String(text).replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c],
  );
}

// A program's text as shown: each control character, which would not show
// (or, for most of them, is not allowed in SVG at all), becomes a visible
// sign: the control pictures ␀ to ␟ and ␡, and � for the codes 128 to 159.
function visible(text) {
  return text.replace(/[\x00-\x1f\x7f-\x9f]/g, (c) => {
    const code = c.charCodeAt(0);
    if (code < 0x20) return String.fromCharCode(0x2400 + code);
    return code === 0x7f ? "\u2421" : "\ufffd";
  });
}

function attributes(list) {
  return Object.entries(list)
    .filter(([, value]) => value !== undefined && value !== null && value !== false)
    .map(([name, value]) => ` ${name}="${escapeXml(typeof value === "number" ? round(value) : value)}"`)
    .join("");
}

// An element with the given attributes; content is markup.
function element(name, list, content) {
  return content === undefined ? `<${name}${attributes(list)}/>` : `<${name}${attributes(list)}>${content}</${name}>`;
}

function text(x, y, content, list = {}) {
  return element("text", { x, y, ...list }, escapeXml(content));
}

function group(list, ...parts) {
  return element("g", list, parts.join(""));
}

// A triangle pointing right whose tip is at (x, y).
function pointerRight(x, y, className = "pointer") {
  return element("path", { d: `M${round(x)} ${round(y)}l-8 -5v10z`, class: className });
}

// A triangle pointing up whose tip is at (x, y).
function pointerUp(x, y, className = "pointer") {
  return element("path", { d: `M${round(x)} ${round(y)}l-5 8h10z`, class: className });
}

// Diagonal hatching, laid over a shape to mark it by a pattern besides its
// colour.
const hatching =
  '<defs><pattern id="picture-hatch" width="6" height="6" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">' +
  '<line x1="1.5" y1="0" x2="1.5" y2="6" class="hatch-line"/></pattern></defs>\n';

function hatched(x, y, w, h) {
  return element("rect", { x, y, width: w, height: h, fill: "url(#picture-hatch)", class: "hatch" });
}

// The picture of a state that has nothing to draw yet: the sentence alone.
function emptyPicture(kind, sentence) {
  return { kind, height: 44, label: sentence, body: text(width / 2, 27, sentence, { "text-anchor": "middle" }) };
}

function quoted(content) {
  return `« ${content} »`;
}

function plural(count, singular, pluralForm = `${singular}s`) {
  return `${count} ${count === 1 ? singular : pluralForm}`;
}

// "1, 2 et 3".
function enumeration(items) {
  return items.length < 2 ? items.join("") : `${items.slice(0, -1).join(", ")} et ${items.at(-1)}`;
}

// Steps of 1, 2 or 5 times a power of ten, so that an axis from 0 to end has
// at most ten of them.
function tickStep(end) {
  for (let power = 1; ; power *= 10) {
    for (const step of [1, 2, 5]) if (end / (step * power) <= 10) return step * power;
  }
}

// repartition1, repartition2: the machines' time chart

// Each machine is a row; its portions, taken from NBTACHE,
// MACHINETACHENUMERO and MACHINETACHEDUREE, are laid end to end from time 0,
// as the wrap-around fills it. A slot counted in NBTACHE whose task number and
// duration are not set yet is not drawn. A task found on two machines is the
// one the wrap-around cut: its bars have a dashed outline as well.
function drawDistribution(program, snapshot) {
  const kind = "repartition";
  const counts = arrayValue(snapshot, "NBTACHE");
  const numbers = arrayValue(snapshot, "MACHINETACHENUMERO");
  const durations = arrayValue(snapshot, "MACHINETACHEDUREE");
  if (!counts || !numbers || !durations) return emptyPicture(kind, "Les tableaux de la répartition ne sont pas encore là.");
  const last = counts.length - 1;
  const machines = integer(snapshot, "NBMACHINES", 1, last);
  const tasks = integer(snapshot, "NBTACHES", 1, last);
  if (machines === undefined || tasks === undefined) {
    return emptyPicture(kind, "Le nombre de machines et de tâches n'est pas encore fixé.");
  }
  const bound = integer(snapshot, "DUREEMIN", 1, Infinity);
  if (bound === undefined) return emptyPicture(kind, "La durée minimale n'est pas encore calculée.");

  const rows = [];
  for (let m = 1; m <= machines; m++) {
    const portions = [];
    let time = 0;
    const count = within(counts[m], 0, last) ?? 0;
    for (let k = 1; k <= count; k++) {
      const task = within(numbers[m]?.[k], 1, tasks);
      const duration = within(durations[m]?.[k], 1, Infinity);
      if (task === undefined || duration === undefined) continue;
      portions.push({ task, start: time, end: time + duration });
      time += duration;
    }
    rows.push(portions);
  }
  const machinesOf = new Map();
  rows.forEach((portions, index) => {
    for (const { task } of portions) {
      const list = machinesOf.get(task) ?? [];
      if (!list.includes(index + 1)) list.push(index + 1);
      machinesOf.set(task, list);
    }
  });
  const cut = [...machinesOf].filter(([, list]) => list.length > 1);

  const left = 100;
  const right = width - 18;
  const top = 10;
  const rowHeight = 36;
  const barHeight = 26;
  const end = Math.max(bound, ...rows.map((portions) => portions.at(-1)?.end ?? 0));
  const x = (time) => left + ((right - left) * time) / end;
  const axis = top + rowHeight * machines + 4;

  const parts = [];
  rows.forEach((portions, index) => {
    const y = top + rowHeight * index;
    parts.push(text(8, y + barHeight / 2 + 5, `machine ${index + 1}`));
    parts.push(element("rect", { x: left, y, width: x(bound) - left, height: barHeight, class: "lane" }));
    for (const { task, start, end } of portions) {
      const isCut = machinesOf.get(task).length > 1;
      parts.push(
        group(
          {
            class: `portion task-${((task - 1) % 10) + 1}${isCut ? " cut" : ""}`,
            "data-machine": index + 1,
            "data-task": task,
            "data-start": start,
            "data-end": end,
          },
          element("rect", { x: x(start), y, width: x(end) - x(start), height: barHeight }),
          text((x(start) + x(end)) / 2, y + barHeight / 2 + 5, String(task), { "text-anchor": "middle" }),
        ),
      );
    }
  });
  parts.push(element("line", { x1: left, y1: axis, x2: right, y2: axis, class: "axis" }));
  const step = tickStep(end);
  for (let t = 0; t <= end; t += step) {
    parts.push(element("line", { x1: x(t), y1: axis, x2: x(t), y2: axis + 4, class: "axis" }));
    parts.push(text(x(t), axis + 17, String(t), { "text-anchor": "middle", class: "small" }));
  }
  parts.push(text(8, axis + 17, "heures", { class: "small muted" }));
  parts.push(
    group(
      { class: "bound", "data-time": bound },
      element("line", { x1: x(bound), y1: top - 6, x2: x(bound), y2: axis, class: "bound-line" }),
      text(x(bound), axis + 34, `DUREEMIN = ${bound}`, { "text-anchor": "end", class: "small" }),
    ),
  );

  const machineTexts = rows.map((portions, index) => {
    const name = index === 0 ? "Machine 1" : `machine ${index + 1}`;
    if (portions.length === 0) return `${name} : aucune tâche`;
    return `${name} : ${portions.map(({ task, start, end }) => `tâche ${task} de ${start} à ${end} h`).join(", ")}`;
  });
  let label = `Durée minimale : ${bound} h. ${machineTexts.join(" ; ")}.`;
  for (const [task, list] of cut) {
    label += ` La tâche ${task} est coupée : elle est sur les machines ${enumeration(list.map(String))}.`;
  }
  return { kind, height: axis + 42, label, body: parts.join("\n") + "\n" };
}

// interclassement2, interclassement3: the merge

const tagLength = 8;
const keyLength = 20;
// The advance of a character of the monospace font at its size in
// pictures.css (0.6 of 13 units), so that a line cut to fit does fit.
const characterWidth = 7.9;

// The lines of a file's text, without their line ends; a last line without
// a line end is a line too.
function linesOf(content) {
  const lines = content.split("\n");
  if (lines.at(-1) === "") lines.pop();
  return lines;
}

// The sort key of a line: its word 2 (the words are separated by runs of
// blanks, word 1 is empty when the line begins with a blank), cut to its
// first 20 characters. Returned as [start, end) in the line, so that the
// picture can show it where it stands.
function keyRange(line) {
  const blank = line.indexOf(" ");
  if (blank < 0) return [line.length, line.length];
  let start = blank;
  while (start < line.length && line[start] === " ") start++;
  let end = start;
  while (end < line.length && end < start + keyLength && line[end] !== " ") end++;
  return [start, end];
}

function keyOf(line) {
  return line.slice(...keyRange(line));
}

// Keys compare by the codes of their characters, which in a text decoded
// from ISO 8859-1 are the bytes' unsigned values.
function compareKeys(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// The whole output of the merge of lines1 and lines2 as program writes it:
// { tag, line, file } per line. interclassement2 takes file 1's line on equal
// keys and writes blank lines like the others; interclassement3 takes file
// 2's line on equal keys and neither writes nor counts a blank line, which
// still takes part in the comparisons with the empty key.
function mergeOutput(program, lines1, lines2) {
  const skipsBlank = program === "interclassement3";
  const files = [
    { lines: lines1, next: 0, line: "", ended: false },
    { lines: lines2, next: 0, line: "", ended: false },
  ];
  const output = [];
  const read = (f) => {
    f.ended = f.next >= f.lines.length;
    f.line = f.ended ? "" : f.lines[f.next++];
  };
  const write = (number, bracket) => {
    const line = files[number - 1].line;
    if (skipsBlank && line === "") return;
    const tag = bracket ? ` [fic${number}] ` : ` (fic${number}) `;
    output.push({ tag, line, file: number });
  };
  read(files[0]);
  read(files[1]);
  while (!files[0].ended && !files[1].ended) {
    const order = compareKeys(keyOf(files[0].line), keyOf(files[1].line));
    const chosen = order < 0 || (order === 0 && !skipsBlank) ? 1 : 2;
    write(chosen, false);
    read(files[chosen - 1]);
  }
  for (const number of [1, 2]) if (!files[number - 1].ended) write(number, false);
  for (const number of [1, 2]) {
    const f = files[number - 1];
    while (!f.ended) {
      read(f);
      if (!f.ended) write(number, true);
    }
  }
  return output;
}

// The index of the line of a file that the program holds (ligne1 or ligne2),
// or -1, from the count of lines read (nbl1 or nbl2) and, when the snapshot
// gives it as a text, the line itself. The line held is the last counted
// one, or a line read and not counted: in interclassement3 a blank line,
// which is never counted, and in both programs the next line between its
// read and its count. With the text, the first line that holds it from the
// last counted one up to the next counted one is taken; without it, the
// last counted one. Before the first read interclassement3 holds the empty
// text, as after reading a blank first line: a blank first line is then
// taken as held.
function heldLine(lines, count, held, skipsBlank) {
  const counted = [];
  lines.forEach((line, index) => {
    if (!skipsBlank || line !== "") counted.push(index);
  });
  const last = count >= 1 ? counted[count - 1] ?? -1 : -1;
  if (held === undefined) return last;
  const limit = count < counted.length ? counted[count] : lines.length - 1;
  for (let index = Math.max(last, 0); index <= limit; index++) if (lines[index] === held) return index;
  return last;
}

// A line as SVG text spans, cut to room characters; the characters of
// [keyStart, keyEnd) make a span of class "key".
function lineSpans(line, room, [keyStart, keyEnd] = [0, 0]) {
  const shown = line.length > room ? line.slice(0, room - 1) : line;
  const spans = [];
  const add = (from, to, className) => {
    if (to > from) spans.push(element("tspan", { class: className }, escapeXml(visible(shown.slice(from, to)))));
  };
  add(0, Math.min(keyStart, shown.length));
  add(Math.min(keyStart, shown.length), Math.min(keyEnd, shown.length), "key");
  add(Math.min(keyEnd, shown.length), shown.length);
  if (shown !== line) spans.push("…");
  return spans.join("");
}

// The two input files side by side, each line numbered, the line each file
// holds marked and its key underlined, the lines before it ticked; below them the two keys and how they
// compare while both files are being read; then triFus.f3 as far as the
// program has written it, each line coloured by its file, and lines copied
// after the other file ended ("[ ]") with a dashed outline.
function drawMerge(program, snapshot, context) {
  const kind = "interclassement";
  const contents = ["triFus.f1", "triFus.f2"].map((name) => context?.files?.[name]);
  if (contents.some((content) => typeof content !== "string")) {
    return emptyPicture(kind, "Les fichiers triFus.f1 et triFus.f2 ne sont pas connus.");
  }
  const skipsBlank = program === "interclassement3";
  const output = mergeOutput(program, ...contents.map(linesOf));
  const written = integer(snapshot, "nbl3", 0, output.length) ?? 0;
  const files = contents.map((content, index) => {
    const number = index + 1;
    const lines = linesOf(content);
    const count = integer(snapshot, `nbl${number}`, 0, lines.length) ?? 0;
    const ended = lookup(snapshot, `fin${number}`)?.value === true;
    const held = ended ? -1 : heldLine(lines, count, textValue(lookup(snapshot, `ligne${number}`)), skipsBlank);
    return { number, name: `triFus.f${number}`, lines, count, ended, held };
  });
  const comparing = files.every((f) => f.held >= 0);

  const rowHeight = 18;
  const columnWidth = (width - 24) / 2;
  const room = Math.floor((columnWidth - 30) / characterWidth);
  const parts = [];
  let y = 8;
  for (const f of files) {
    const x0 = 8 + (f.number - 1) * (columnWidth + 8);
    const status = f.ended ? ", fin du fichier" : "";
    parts.push(
      element("rect", { x: x0, y, width: columnWidth, height: 34, class: `header from-f${f.number}` }),
      text(x0 + 6, y + 14, f.name, { class: "strong" }),
      text(x0 + 6, y + 28, `nbl${f.number} = ${f.count}${status}`, { class: "small" }),
    );
    f.lines.forEach((line, index) => {
      const rowY = y + 40 + index * rowHeight;
      const state = index === f.held ? "held" : f.ended || index < f.held ? "passed" : "waiting";
      const content =
        line === ""
          ? element("tspan", { class: "placeholder" }, "(ligne vide)")
          : lineSpans(line, room, index === f.held ? keyRange(line) : undefined);
      parts.push(
        group(
          { class: `input-line ${state}`, "data-file": f.number, "data-line": index + 1 },
          index === f.held ? element("rect", { x: x0, y: rowY, width: columnWidth, height: rowHeight, class: "held-box" }) : "",
          index === f.held ? pointerRight(x0 + 9, rowY + rowHeight / 2) : "",
          state === "passed" ? text(x0 + 6, rowY + 13, "✓", { class: "small muted", "text-anchor": "middle" }) : "",
          text(x0 + 24, rowY + 13, String(index + 1), { class: "small muted", "text-anchor": "end" }),
          element("text", { x: x0 + 30, y: rowY + 13, class: "mono" }, content),
        ),
      );
    });
  }
  y += 40 + Math.max(1, ...files.map((f) => f.lines.length)) * rowHeight + 8;

  let comparison = "";
  if (comparing) {
    const keys = files.map((f) => keyOf(f.lines[f.held]));
    const sign = ["<", "=", ">"][compareKeys(keys[0], keys[1]) + 1];
    comparison = `Clés comparées : ${keys.map(keyText).join(` ${sign} `)}.`;
    parts.push(
      group(
        { class: "comparison", "data-sign": sign },
        ...files.map((f, index) =>
          element(
            "text",
            { x: 8 + columnWidth / 2 + index * (columnWidth + 8), y: y + 16, class: "mono", "text-anchor": "middle" },
            `mot${f.number} = « ` +
              (keys[index] === "" ? "» (vide)" : `${element("tspan", { class: "key" }, escapeXml(visible(keys[index])))} »`),
          ),
        ),
        text(width / 2, y + 17, sign, { class: "sign", "text-anchor": "middle" }),
      ),
    );
    y += 28;
  }

  parts.push(
    element("rect", { x: 8, y, width: width - 16, height: 22, class: "header output" }),
    text(14, y + 15, `triFus.f3 : nbl3 = ${written}`, { class: "strong" }),
  );
  y += 26;
  const outputRoom = Math.floor((width - 28) / characterWidth) - tagLength;
  output.slice(0, written).forEach(({ tag, line, file }, index) => {
    const copied = tag.startsWith(" [");
    parts.push(
      group(
        { class: `written from-f${file}${copied ? " copied" : ""}`, "data-tag": tag, "data-line": index + 1 },
        element("rect", { x: 8, y, width: width - 16, height: rowHeight }),
        element("text", { x: 12, y: y + 13, class: "mono" }, escapeXml(tag) + lineSpans(line, outputRoom)),
      ),
    );
    y += rowHeight;
  });

  const fileTexts = files.map((f) => {
    const head = `${f.name}, ${plural(f.lines.length, "ligne")}, nbl${f.number} = ${f.count}`;
    if (f.ended) return `${head} : fin du fichier atteinte.`;
    if (f.held < 0) return `${head} : aucune ligne en main.`;
    const line = f.lines[f.held];
    const shown = line === "" ? "vide" : quoted(visible(line));
    return `${head} : ligne ${f.held + 1} en main, ${shown}, clé ${keyText(keyOf(line))}.`;
  });
  const writtenText =
    written === 0
      ? "triFus.f3 : aucune ligne écrite."
      : `triFus.f3, ${plural(written, "ligne écrite", "lignes écrites")} : ` +
        output
          .slice(0, written)
          .map(({ tag, line }) => `${tag.trim()} ${line === "" ? "ligne vide" : visible(line)}`)
          .join(" ; ") +
        ".";
  const label = [...fileTexts, comparison, writtenText].filter((part) => part !== "").join(" ");
  return { kind, height: y + 8, label, body: parts.join("\n") + "\n" };
}

function keyText(key) {
  return key === "" ? "vide" : quoted(visible(key));
}

// motif2: the brute-force search

const cellsPerRow = 15;
const cellWidth = 24;

// The text A in cells, numbered from 1, and the pattern P in cells under it
// from the start of the current attempt. Inside recherche that start is
// i - j + 1: the j - 1 pairs before j have matched, and the pair at i and j
// is being compared. Once recherche has returned, main's position is the
// result. The positions before the start are ruled out (hatched), each
// compared pair is marked "=" or "≠".
function drawSearch(program, snapshot) {
  const kind = "motif";
  const pattern = textValue(lookup(snapshot, "P"));
  const subject = textValue(lookup(snapshot, "A"));
  if (pattern === undefined || subject === undefined || subject === "") {
    return emptyPicture(kind, "Le texte A et le motif P ne sont pas encore fixés.");
  }
  const M = pattern.length;
  const N = subject.length;
  const state = searchState(snapshot, M, N, pattern, subject);
  const { start } = state;

  const cells = Math.max(N, start + M - 1);
  const blocks = Math.ceil(cells / cellsPerRow);
  const blockHeight = 96;
  const top = 30;
  const cellX = (k) => 22 + ((k - 1) % cellsPerRow) * cellWidth;
  const blockY = (k) => top + Math.floor((k - 1) / cellsPerRow) * blockHeight;
  const parts = [hatching, text(8, 18, state.caption, { class: "strong" })];
  for (let b = 0; b < blocks; b++) {
    parts.push(text(8, top + b * blockHeight + 32, "A", { class: "strong" }));
    parts.push(text(8, top + b * blockHeight + 62, "P", { class: "strong" }));
  }
  for (let k = 1; k <= N; k++) {
    const ruledOut = k <= state.ruledOut;
    parts.push(
      group(
        { class: `text-cell${ruledOut ? " ruled-out" : ""}`, "data-position": k },
        text(cellX(k) + cellWidth / 2, blockY(k) + 10, String(k), { class: "tiny muted", "text-anchor": "middle" }),
        element("rect", { x: cellX(k), y: blockY(k) + 14, width: cellWidth, height: 26, class: "cell" }),
        ruledOut ? hatched(cellX(k), blockY(k) + 14, cellWidth, 26) : "",
        characterText(subject[k - 1], cellX(k) + cellWidth / 2, blockY(k) + 32),
      ),
    );
  }
  for (let p = 1; p <= M; p++) {
    const k = start + p - 1;
    const pair = state.pairs[p - 1];
    const relation = pair === undefined ? "" : pair.equal ? "equal" : "different";
    parts.push(
      group(
        { class: `pattern-cell ${relation || "waiting"}${pair?.current ? " current" : ""}`, "data-position": k, "data-index": p },
        element("rect", { x: cellX(k), y: blockY(k) + 44, width: cellWidth, height: 26, class: "cell" }),
        characterText(pattern[p - 1], cellX(k) + cellWidth / 2, blockY(k) + 62),
        pair ? text(cellX(k) + cellWidth / 2, blockY(k) + 86, pair.equal ? "=" : "≠", { class: "relation", "text-anchor": "middle" }) : "",
      ),
    );
  }

  const pairTexts = state.pairs.map(
    (pair, index) => `${characterName(pattern[index])} ${pair.equal ? "=" : "≠"} ${characterName(subject[start + index - 1])}`,
  );
  let label = `Texte A : ${quoted(visible(subject))} ; motif P : ${quoted(visible(pattern))}. ${state.caption}.`;
  if (pairTexts.length > 0) label += ` Paires comparées : ${pairTexts.join(", ")}.`;
  if (state.ruledOut > 0) {
    label += state.ruledOut === 1 ? " Position 1 écartée." : ` Positions 1 à ${state.ruledOut} écartées.`;
  }
  return { kind, height: top + blocks * blockHeight, label, body: parts.join("\n") + "\n" };
}

// Where the search stands: { start, pairs, ruledOut, caption }, pairs being
// the compared pairs of the current attempt in pattern order, { equal,
// current }. Inside recherche i and j are taken once they lie in the ranges
// the search gives them (1 to N + 1 and 1 to M + 1, the start at least 1).
// Outside it, main's position holds whatever its memory held until the call
// returns; it is the result at the end of the run, or once it names the
// first occurrence of P in A.
function searchState(snapshot, M, N, pattern, subject) {
  const search = frameNamed(snapshot, "recherche");
  if (search) {
    const j = within(variableIn(search, "j")?.value, 1, M + 1);
    const i = within(variableIn(search, "i")?.value, 1, N + 1);
    if (i === undefined || j === undefined || i - j + 1 < 1) {
      return { start: 1, pairs: [], ruledOut: 0, caption: "La recherche commence" };
    }
    const start = i - j + 1;
    const pairs = [];
    for (let p = 1; p < j; p++) pairs.push({ equal: true, current: false });
    if (j <= M && i <= N) pairs.push({ equal: pattern[j - 1] === subject[i - 1], current: true });
    let caption = `Essai à la position ${start} : i = ${i}, j = ${j}`;
    if (j > M) caption = `Motif trouvé à la position ${start} : i = ${i}, j = ${j}`;
    else if (i > N) caption = `Le texte est épuisé à la position ${start} : i = ${i}, j = ${j}`;
    return { start, pairs, ruledOut: start - 1, caption };
  }
  const position = integer(snapshot, "position", 0, N);
  const first = M <= N ? subject.indexOf(pattern) + 1 : 0;
  if (position !== undefined && (snapshot.ended || position === first)) {
    if (position === 0) return { start: 1, pairs: [], ruledOut: N, caption: "Motif non trouvé : position = 0" };
    const pairs = Array.from({ length: M }, () => ({ equal: true, current: false }));
    return { start: position, pairs, ruledOut: position - 1, caption: `Motif trouvé à la position ${position}` };
  }
  return { start: 1, pairs: [], ruledOut: 0, caption: "La recherche n'a pas encore commencé" };
}

// A character in its cell; a blank shows as ␣.
function characterText(character, x, y) {
  if (character === " ") return text(x, y, "␣", { class: "mono muted", "text-anchor": "middle" });
  return text(x, y, visible(character), { class: "mono", "text-anchor": "middle" });
}

function characterName(character) {
  return character === " " ? "espace" : visible(character);
}

// plusGrand1, plusGrand2: the greatest value and its count

const lowest = 10;
const highest = 20;

// The NBELT values of MONT as bars on a scale from 0 to 20, the element at
// INDB marked by a pointer, VALMAX a dashed line across the bars, and the
// bars equal to VALMAX hatched. A value outside 10 to 20 has not been drawn
// yet: a short dashed box with a question mark stands in its place.
function drawMaximum(program, snapshot) {
  const kind = "plusGrand";
  const values = arrayValue(snapshot, "MONT");
  const count = values && integer(snapshot, "NBELT", 1, values.length - 1);
  if (count === undefined) return emptyPicture(kind, "Le nombre d'éléments NBELT n'est pas encore fixé.");
  const index = integer(snapshot, "INDB", 1, count);
  const greatest = integer(snapshot, "VALMAX", lowest, highest);
  const times = greatest === undefined ? undefined : integer(snapshot, "NBMAX", 1, count);
  const current = integer(snapshot, "ELTCOURANT", lowest, highest);
  const elements = values.slice(1, count + 1).map((value) => within(value, lowest, highest));

  const left = 30;
  const slot = (width - left - 10) / count;
  const barWidth = Math.min(slot - 4, 28);
  const top = 44;
  const base = top + 160;
  const y = (value) => base - (160 * value) / highest;
  const parts = [hatching];
  const header = [
    greatest === undefined ? "VALMAX pas encore fixé" : `VALMAX = ${greatest}`,
    times === undefined ? "" : `NBMAX = ${times}`,
    current === undefined ? "" : `ELTCOURANT = ${current}`,
  ].filter((part) => part !== "");
  parts.push(text(8, 18, header.join(" · "), { class: "strong" }));
  for (const value of [0, lowest, highest]) {
    parts.push(element("line", { x1: left, y1: y(value), x2: width - 8, y2: y(value), class: value === 0 ? "axis" : "grid" }));
    parts.push(text(left - 5, y(value) + 4, String(value), { class: "small muted", "text-anchor": "end" }));
  }
  elements.forEach((value, n) => {
    const x = left + slot * n + (slot - barWidth) / 2;
    const middle = x + barWidth / 2;
    const isGreatest = value !== undefined && value === greatest;
    const classes = ["element", value === undefined ? "unset" : "value", isGreatest ? "greatest" : "", n + 1 === index ? "current" : ""];
    parts.push(
      group(
        { class: classes.filter((c) => c !== "").join(" "), "data-index": n + 1, "data-value": value },
        value === undefined
          ? element("rect", { x, y: base - 24, width: barWidth, height: 24, class: "empty-bar" })
          : element("rect", { x, y: y(value), width: barWidth, height: base - y(value), class: "bar" }),
        isGreatest ? hatched(x, y(value), barWidth, base - y(value)) : "",
        value === undefined
          ? text(middle, base - 8, "?", { class: "small", "text-anchor": "middle" })
          : text(middle, y(value) - 4, String(value), { class: "small", "text-anchor": "middle" }),
        text(middle, base + 14, String(n + 1), { class: "small muted", "text-anchor": "middle" }),
      ),
    );
  });
  if (greatest !== undefined) {
    parts.push(element("line", { x1: left, y1: y(greatest), x2: width - 8, y2: y(greatest), class: "max-line" }));
  }
  if (index !== undefined) {
    const middle = left + slot * (index - 1) + slot / 2;
    parts.push(pointerUp(middle, base + 19), text(middle, base + 40, "INDB", { class: "small strong", "text-anchor": "middle" }));
  }

  const shownValues = elements.map((value) => (value === undefined ? "?" : String(value)));
  let label = `Tableau MONT, ${count} éléments : ${shownValues.join(", ")}.`;
  if (elements.includes(undefined)) label += " (? : pas encore tiré.)";
  if (index !== undefined) {
    label += ` INDB = ${index} : élément ${index}, valeur ${shownValues[index - 1]}.`;
  }
  if (current !== undefined) label += ` ELTCOURANT = ${current}.`;
  if (greatest === undefined) {
    label += " VALMAX n'est pas encore fixé.";
  } else {
    const equal = elements.flatMap((value, n) => (value === greatest ? [String(n + 1)] : []));
    label += ` VALMAX = ${greatest}${times === undefined ? "" : `, NBMAX = ${times}`}`;
    label += equal.length === 1 ? ` ; élément égal à VALMAX : ${equal[0]}.` : ` ; éléments égaux à VALMAX : ${enumeration(equal)}.`;
  }
  return { kind, height: base + 48, label, body: parts.join("\n") + "\n" };
}

// doublement1: the powers of two

const superscripts = "⁰¹²³⁴⁵⁶⁷⁸⁹";

function power(exponent) {
  return `2${[...String(exponent)].map((digit) => superscripts[digit]).join("")}`;
}

// PUISS holds 2^(I - 1) when a pass begins and 2^I once the pass has doubled
// it, so the powers computed so far are 2, 4, ... up to PUISS. They are drawn
// as bars on the scale of the greatest, each one twice as high as the one
// before, in ten places, one per pass of the loop; the bar of PUISS is
// marked.
function drawPowers(program, snapshot) {
  const kind = "doublement";
  const value = integer(snapshot, "PUISS", 1, 2 ** 15);
  if (value === undefined || !Number.isInteger(Math.log2(value))) {
    return emptyPicture(kind, "PUISS n'a pas encore de valeur.");
  }
  const pass = integer(snapshot, "I", 1, 11);
  const count = Math.log2(value);
  const passes = 10;
  const values = [`PUISS = ${value}`, pass === undefined ? "" : `I = ${pass}`].filter((part) => part !== "");
  if (count === 0) return emptyPicture(kind, `Aucune puissance calculée : ${values.join(", ")}.`);
  const left = 12;
  const slot = (width - 2 * left) / Math.max(passes, count);
  const barWidth = slot - 8;
  const top = 48;
  const base = top + 170;
  const parts = [text(8, 18, values.join(" · "), { class: "strong" })];
  parts.push(element("line", { x1: left, y1: base, x2: width - left, y2: base, class: "axis" }));
  for (let e = 1; e <= count; e++) {
    const amount = 2 ** e;
    const height = (170 * amount) / value;
    const x = left + slot * (e - 1) + 4;
    parts.push(
      group(
        { class: `power${e === count ? " current" : ""}`, "data-exponent": e, "data-value": amount },
        element("rect", { x, y: base - height, width: barWidth, height }),
        text(x + barWidth / 2, base - height - 5, String(amount), { class: "small", "text-anchor": "middle" }),
        text(x + barWidth / 2, base + 16, power(e), { class: "small muted", "text-anchor": "middle" }),
      ),
    );
  }
  const lastMiddle = left + slot * (count - 1) + slot / 2;
  parts.push(pointerUp(lastMiddle, base + 22), text(lastMiddle, base + 42, "PUISS", { class: "small strong", "text-anchor": "middle" }));

  const amounts = Array.from({ length: count }, (_, e) => String(2 ** (e + 1)));
  const label =
    `${values.join(", ")}. Puissances de 2 calculées : ${amounts.join(", ")}` +
    (count > 1 ? " ; chacune est le double de la précédente." : ".");
  return { kind, height: base + 50, label, body: parts.join("\n") + "\n" };
}
