// interclassement2, interclassement3: the merge.

import { element, emptyPicture, escapeXml, group, plural, pointerRight, quoted, read, text, visible, width, within } from "./svg.js";

export const reads = [
  { name: "ligne1", type: "text" },
  { name: "ligne2", type: "text" },
  { name: "mot1", type: "text" },
  { name: "mot2", type: "text" },
  { name: "nbl1", type: "integer" },
  { name: "nbl2", type: "integer" },
  { name: "nbl3", type: "integer" },
  { name: "fin1", type: "bool" },
  { name: "fin2", type: "bool" },
];

const tagLength = 8;
// The advance of a character of the monospace font at its size in
// pictures.css (0.6 of 13 units), so that a line cut to fit does fit.
const characterWidth = 7.9;
const rowHeight = 18;

// The lines of a file's text, without their line ends; a last line without
// a line end (one being written, or the last of an input file) is a line too.
function linesOf(content) {
  const lines = content.split("\n");
  if (lines.at(-1) === "") lines.pop();
  return lines;
}

// Where the key lies in the line the program holds: mot1 is a view into
// ligne1 when its bytes lie within ligne1's in the program's memory. Returns
// [start, end) in the line, or undefined.
function keyRange(line, key) {
  if (!line || !key) return undefined;
  const start = key.address - line.address;
  const end = start + key.value.length;
  return start >= 0 && end <= line.value.length ? [start, end] : undefined;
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

function textOrEmpty(content) {
  return content === "" ? "vide" : quoted(visible(content));
}

// The two input files side by side, each line numbered; above each, the
// line the program holds (ligne1, ligne2) with its key (mot1, mot2)
// underlined where it lies in it, the count of lines read and whether the
// file has ended, as the program's variables say; below them, triFus.f3 as
// the program has written it so far, each line coloured by the file its tag
// names (a line of no file's tag on the paper, with a dotted outline),
// lines copied after the other file ended ("[ ]") with a dashed outline.
export function draw(snapshot, files) {
  const kind = "interclassement";
  const contents = ["triFus.f1", "triFus.f2"].map((name) => files[name]);
  if (contents.some((content) => typeof content !== "string")) {
    return emptyPicture(kind, "Les fichiers triFus.f1 et triFus.f2 ne sont pas connus.");
  }
  const v = read(snapshot, reads);
  const inputs = contents.map((content, index) => {
    const number = index + 1;
    return {
      number,
      name: `triFus.f${number}`,
      lines: linesOf(content),
      count: within(v[`nbl${number}`]?.value, 0, Infinity),
      ended: v[`fin${number}`]?.value === true,
      line: v[`ligne${number}`],
      key: v[`mot${number}`],
    };
  });

  const columnWidth = (width - 24) / 2;
  const room = Math.floor((columnWidth - 30) / characterWidth);
  const parts = [];
  let y = 8;
  for (const f of inputs) {
    const x0 = 8 + (f.number - 1) * (columnWidth + 8);
    const status = [f.count === undefined ? "" : `nbl${f.number} = ${f.count}`, f.ended ? "fin du fichier" : ""].filter((s) => s !== "");
    parts.push(
      element("rect", { x: x0, y, width: columnWidth, height: 34, class: `header from-f${f.number}` }),
      text(x0 + 6, y + 14, f.name, { class: "strong" }),
      text(x0 + 6, y + 28, status.join(", "), { class: "small" }),
    );
    if (f.line) {
      const rowY = y + 40;
      parts.push(
        group(
          { class: "held", "data-file": f.number },
          element("rect", { x: x0, y: rowY, width: columnWidth, height: rowHeight, class: "held-box" }),
          pointerRight(x0 + 9, rowY + rowHeight / 2),
          element(
            "text",
            { x: x0 + 14, y: rowY + 13, class: "mono" },
            f.line.value === ""
              ? element("tspan", { class: "placeholder" }, `ligne${f.number} vide`)
              : lineSpans(f.line.value, room + 2, keyRange(f.line, f.key)),
          ),
        ),
      );
    }
    if (f.key) {
      parts.push(
        text(x0 + 6, y + 40 + rowHeight + 14, `mot${f.number} = ${f.key.value === "" ? "(vide)" : `« ${visible(f.key.value)} »`}`, {
          class: "small mono held-key",
        }),
      );
    }
    f.lines.forEach((line, index) => {
      const rowY = y + 40 + 2 * rowHeight + 8 + index * rowHeight;
      const content = line === "" ? element("tspan", { class: "placeholder" }, "(ligne vide)") : lineSpans(line, room);
      parts.push(
        group(
          { class: "input-line", "data-file": f.number, "data-line": index + 1 },
          text(x0 + 24, rowY + 13, String(index + 1), { class: "small muted", "text-anchor": "end" }),
          element("text", { x: x0 + 30, y: rowY + 13, class: "mono" }, content),
        ),
      );
    });
  }
  y += 40 + 2 * rowHeight + 8 + Math.max(1, ...inputs.map((f) => f.lines.length)) * rowHeight + 8;

  const output = files["triFus.f3"];
  const written = typeof output === "string" ? linesOf(output) : [];
  const count = within(v.nbl3?.value, 0, Infinity);
  const heading = ["triFus.f3", count === undefined ? "" : `nbl3 = ${count}`].filter((s) => s !== "").join(" : ");
  parts.push(
    element("rect", { x: 8, y, width: width - 16, height: 22, class: "header output" }),
    text(14, y + 15, typeof output === "string" ? heading : `${heading} (pas encore créé)`, { class: "strong" }),
  );
  y += 26;
  const outputRoom = Math.floor((width - 28) / characterWidth);
  written.forEach((line, index) => {
    const [tag, bracket, file] = /^ ([([])fic([12])[)\]] /.exec(line) ?? [];
    // A line whose tag names neither file (a tag the student's change made)
    // is drawn as a line of no file.
    const classes = ["written", file ? `from-f${file}` : "untagged", bracket === "[" ? "copied" : ""].filter((c) => c !== "");
    parts.push(
      group(
        { class: classes.join(" "), "data-tag": tag, "data-line": index + 1 },
        element("rect", { x: 8, y, width: width - 16, height: rowHeight }),
        element("text", { x: 12, y: y + 13, class: "mono" }, lineSpans(line, outputRoom + tagLength)),
      ),
    );
    y += rowHeight;
  });

  const fileTexts = inputs.map((f) => {
    const head = [`${f.name}, ${plural(f.lines.length, "ligne")}`, f.count === undefined ? "" : `nbl${f.number} = ${f.count}`, f.ended ? "fin du fichier" : ""];
    const held = [f.line ? `ligne${f.number} ${textOrEmpty(f.line.value)}` : "", f.key ? `mot${f.number} ${textOrEmpty(f.key.value)}` : ""];
    const said = held.filter((s) => s !== "");
    return `${head.filter((s) => s !== "").join(", ")}${said.length > 0 ? ` : ${said.join(", ")}` : ""}.`;
  });
  let writtenText;
  if (typeof output !== "string") writtenText = "triFus.f3 n'est pas encore créé.";
  else if (written.length === 0) writtenText = "triFus.f3 : aucune ligne écrite.";
  else {
    writtenText =
      `triFus.f3, ${plural(written.length, "ligne écrite", "lignes écrites")} : ` +
      written.map((line) => (line === "" ? "ligne vide" : visible(line.replace(/^ /, "")))).join(" ; ") +
      ".";
  }
  const label = [...fileTexts, writtenText].join(" ");
  return { kind, height: y + 8, label, body: parts.join("\n") + "\n" };
}
