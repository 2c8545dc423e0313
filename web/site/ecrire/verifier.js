// "Vérifier": the student's program run on each case of the exercise, one
// after the other, and its output compared byte for byte with the worked
// example's on the same case, which the site's build computed (standard
// output, standard error, exit status and the files it wrote). The program
// is compiled once, or once per case for the cases that give the program
// other data (replaceData). Each case runs in a Worker of its own
// (compiler.js), which is ended after a second: an endless loop, a trap or
// memory exhausted ends that case, and the next one runs.
//
// Standard input is the case's lines, one per read as a terminal gives them,
// then the end of input at every read after them, as from a file.

import { describeDifference, firstDifference } from "./differences.js";
import { replaceData } from "./ecriture.js";
import { latin1Bytes, latin1Text } from "../run/terminal.js";
import { joined } from "../../bytes.mjs";

const LIMIT_MILLISECONDS = 1000;
// Output kept from a case; beyond it the run is ended as runaway.
const OUTPUT_LIMIT = 1 << 20;

function make(tag, attributes = {}, text = "") {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text) element.textContent = text;
  return element;
}

// The clock's readings of a case, in milliseconds: "horloge" is local time,
// the browser's as at the build's (UTC) the same date and time on the
// screen; "graine" the same instant everywhere.
export function caseClock(clock) {
  if (!clock) return [];
  const milliseconds = clock.seconds !== undefined ? clock.seconds * 1000 : new Date(...clock.local.map((n, i) => (i === 1 ? n - 1 : n))).getTime();
  return Array(16).fill(milliseconds);
}

// What a case gives the program, as the table says it.
function given(testCase) {
  const items = [];
  if (testCase.args.length) items.push(["Argument", testCase.args.join(" ")]);
  if (testCase.lines.length) items.push(["Lignes tapées", testCase.lines.map((line) => `« ${line} »`).join(", ")]);
  else if (!testCase.data && !Object.keys(testCase.files).length && !testCase.args.length) items.push(["Entrée", "rien"]);
  for (const [name, text] of Object.entries(testCase.files)) items.push([name, text === "" ? "(vide)" : text.replace(/\n$/, "")]);
  if (testCase.data) items.push(["Données", testCase.data.join("\n")]);
  if (testCase.clock?.seconds !== undefined) items.push(["Horloge", `${testCase.clock.seconds} secondes depuis 1970`]);
  else if (testCase.clock) {
    const [y, mo, d, h, mi, s] = testCase.clock.local.map((n) => String(n).padStart(2, "0"));
    items.push(["Horloge", `${d}/${mo}/${y} ${h}:${mi}:${s}`]);
  }
  const list = make("dl");
  for (const [term, text] of items) {
    const description = make("dd");
    description.append(make("pre", {}, text));
    list.append(make("dt", {}, term), description);
  }
  return list;
}

// A text with its lines numbered and, under the line of a difference, a
// caret under its column: the mark is in the text, not in a colour.
function numbered(text, difference) {
  const lines = text.split("\n");
  if (lines.at(-1) === "") lines.pop();
  const out = [];
  lines.forEach((line, index) => {
    const number = `${String(index + 1).padStart(3)} | `;
    out.push(number + line);
    if (difference && index + 1 === difference.line) out.push(`${" ".repeat(number.length + difference.column - 1)}^ ici`);
  });
  if (difference && difference.line > lines.length) out.push(`${String(difference.line).padStart(3)} | ^ ici (plus rien)`);
  return out.join("\n");
}

export class Verifier {
  // data: the page's #ecrire-data; region: where the table goes;
  // build(files, progress): the student's program built (Ecrire.build);
  // say(text): the status of "Écrire"; stepCase(case, files, inputs): "Pas
  // à pas sur le cas N".
  constructor({ program, data, region, build, say, stepCase }) {
    Object.assign(this, { program, data, region, build, say, stepCase });
    this.busy = false;
  }

  // The student's program for a case: files (path → text), with the case's
  // data in place of the declared initialisation; null when the student's
  // text no longer has its lines.
  filesFor(files, testCase) {
    if (!testCase.data) return files;
    const changed = replaceData(files[this.data.data.file], this.data.data.lines, testCase.data);
    return changed === null ? null : { ...files, [this.data.data.file]: changed };
  }

  // The inputs of a case for a run of the page (Session.run, the step
  // mode): { args, files } and the lines typed, the end of input after them.
  inputs(testCase) {
    const files = Object.fromEntries(Object.entries(testCase.files).map(([name, text]) => [name, latin1Bytes(text)]));
    const lines = [...testCase.lines.map((line) => latin1Bytes(`${line}\n`)), new Uint8Array()];
    return { inputs: { args: [this.program, ...testCase.args], files }, lines, clock: caseClock(testCase.clock) };
  }

  // Runs a built program on a case: { stdout, stderr, status, files } or
  // { ended: French text } when the case was ended or trapped.
  runCase(built, testCase) {
    const { inputs, lines } = this.inputs(testCase);
    const stdout = [];
    const stderr = [];
    let size = 0;
    return new Promise((resolve) => {
      let run = null;
      const end = (result) => {
        clearTimeout(timer);
        run?.stop();
        resolve(result);
      };
      const keep = (chunks) => (bytes) => {
        chunks.push(bytes.slice());
        size += bytes.length;
        if (size > OUTPUT_LIMIT) end({ ended: "le programme a écrit plus d'un mégaoctet : il a été arrêté (une boucle sans fin ?)." });
      };
      const timer = setTimeout(() => end({ ended: "le programme n'a pas fini en une seconde : il a été arrêté (une boucle sans fin ?)." }), LIMIT_MILLISECONDS);
      run = built.compiler.run({
        wasm: built.wasm,
        args: inputs.args,
        files: inputs.files,
        clock: caseClock(testCase.clock),
        output: keep(stdout),
        error: keep(stderr),
        // Each read gets the next line, and after them the end of input.
        waiting: (yes) => yes && run.input.push(lines.length > 1 ? lines.shift() : new Uint8Array()),
      });
      run.run().then((outcome) => {
        if (outcome.stopped) return;
        if (outcome.trap) {
          end({ ended: `erreur d'exécution : ${outcome.trap}.` });
          return;
        }
        const files = {};
        for (const [name, bytes] of Object.entries(run.outputFiles())) files[name] = latin1Text(bytes);
        end({ stdout: latin1Text(joined(stdout)), stderr: latin1Text(joined(stderr)), status: outcome.status, files });
      });
    });
  }

  // What differs between the expected and the obtained run: a list of {
  // sentence, expected, obtained, difference } (texts to show), empty when
  // the case is right.
  differences(expected, obtained) {
    const found = [];
    const text = (what, want, got) => {
      const difference = firstDifference(want, got);
      if (difference) found.push({ sentence: describeDifference(difference, what), expected: want, obtained: got, difference });
    };
    text("la sortie standard", expected.stdout, obtained.stdout);
    text("la sortie d'erreur", expected.stderr, obtained.stderr);
    for (const [name, want] of Object.entries(expected.files)) text(`le fichier ${name}`, want, obtained.files[name] ?? "");
    if (expected.status !== obtained.status) found.push({ sentence: `Code de sortie : ${expected.status} attendu, ${obtained.status} obtenu.` });
    return found;
  }

  async verify(files) {
    if (this.busy) return;
    this.busy = true;
    try {
      await this.check(files);
    } finally {
      this.busy = false;
    }
  }

  async check(files) {
    const { cases, expected } = this.data;
    const table = make("table", { class: "verification" });
    table.append(make("caption", {}, "Vérification sur les cas de l'exercice"));
    const head = make("tr");
    for (const title of ["Cas", "Données", "Résultat"]) head.append(make("th", { scope: "col" }, title));
    table.append(make("thead"), make("tbody"));
    table.tHead.append(head);
    // The heading takes the focus once every case has run, the summary
    // under it; the status of "Écrire" says how far it is.
    const heading = make("h3", { id: "verification-title", tabindex: "-1" }, "Vérification");
    const summary = make("p", { class: "verification-summary" });
    this.region.replaceChildren(heading, summary, table);
    const builds = new Map();
    let right = 0;
    for (const [index, testCase] of cases.entries()) {
      summary.textContent = `Cas ${index + 1} sur ${cases.length}…`;
      this.say(summary.textContent);
      const row = make("tr", { "data-case": String(index + 1) });
      row.append(make("th", { scope: "row" }, `${index + 1}. ${testCase.title}`));
      row.append(make("td"));
      row.lastChild.append(given(testCase));
      const result = make("td", { class: "case-result" });
      row.append(result);
      table.tBodies[0].append(row);
      const caseFiles = this.filesFor(files, testCase);
      if (caseFiles === null) {
        result.append(make("p", { class: "wrong" }, "Faux : les lignes de données que ce cas remplace ne sont plus dans votre programme ; « Recommencer » les redonne."));
        continue;
      }
      const key = JSON.stringify(caseFiles);
      if (!builds.has(key)) builds.set(key, await this.build(caseFiles, (text) => this.say(text)));
      const built = builds.get(key);
      if (!built) {
        summary.textContent = "Votre programme ne compile pas : voyez « Compilation ».";
        table.remove();
        heading.remove();
        return;
      }
      const obtained = await this.runCase(built, testCase);
      const found = obtained.ended ? [{ sentence: `Le cas n'a pas abouti : ${obtained.ended}` }] : this.differences(expected[index], obtained);
      if (found.length === 0) {
        right += 1;
        result.append(make("p", { class: "right" }, "Juste ✓"));
        continue;
      }
      result.append(make("p", { class: "wrong" }, "Faux ✗"));
      for (const { sentence, expected: want, obtained: got, difference } of found) {
        result.append(make("p", {}, sentence));
        if (want === undefined) continue;
        const details = make("div", { class: "outputs" });
        for (const [title, text] of [
          ["Attendu", want],
          ["Obtenu", got],
        ]) {
          const figure = make("figure");
          figure.append(make("figcaption", {}, title), make("pre", { tabindex: "0" }, numbered(text, difference)));
          details.append(figure);
        }
        result.append(details);
      }
      const step = make("button", { type: "button" }, `Pas à pas sur le cas ${index + 1}`);
      step.addEventListener("click", () => this.stepCase(testCase, caseFiles, this.inputs(testCase)));
      result.append(step);
    }
    summary.textContent = right === cases.length ? `Tous les cas sont justes (${right} sur ${cases.length}).` : `${right} cas juste${right > 1 ? "s" : ""} sur ${cases.length}.`;
    this.say(summary.textContent);
    heading.focus();
  }
}
