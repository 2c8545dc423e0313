// A program page: runs the program named by the page in its terminal as soon
// as the page is loaded, and again on demand ("Lancer"), with the
// command-line argument and the files the page offers; "Pas à pas" runs it
// statement by statement instead (steps.js). Both kinds of run go through
// the page's one session (session.js). Once "Modifier" has changed the
// exercise's sources (modifier.js), both run the changed program, compiled
// in the page; while "Écrire" is open, the student's program. A page that
// opens with a kept change or written text runs nothing until the student
// asks.
//
// The program comes with the page as a script of its own (bin/NAME.js),
// which hands its bytes over in window.exercicesPrograms: a page opened from
// disk may run scripts but not fetch files.

import { Ecrire } from "./ecrire/ecrire.js";
import { exposeToTests } from "./hooks.js";
import { LineNumbers } from "./steps/line-numbers.js";
import { Modifier } from "./modifier/modifier.js";
import { compileProgram } from "./run/runner.js";
import { Session } from "./run/session.js";
import { StepMode } from "./steps/steps.js";

const program = document.querySelector("[data-program]").dataset.program;
const runButton = document.getElementById("run");

const session = new Session(program, { leave: () => runButton.focus() });
const modifier = new Modifier({ program, button: document.getElementById("modify"), compilationPlace: session.notice });
exposeToTests(session, modifier);
// "Écrire": while the student writes, both kinds of run run the student's
// program; "Pas à pas sur le cas N" steps through it on a case of "Vérifier".
let stepsCase = null;
const ecrire = new Ecrire({
  program,
  button: document.getElementById("write"),
  modifier,
  stepCase: (testCase, files, given) => {
    stepsCase = files;
    steps.enter(given);
  },
});
const lineNumbers = new LineNumbers(document.querySelector(".sources"));
// The stops for "Continuer": a file being edited has its own, on the lines
// of its changed text.
const stops = {
  isMarked: (file, line) => ecrire.stopsIn(file)?.has(line) ?? modifier.stopsIn(file)?.has(line) ?? lineNumbers.isMarked(file, line),
  onChange(changed) {
    lineNumbers.onChange(changed);
    modifier.onStopsChange(changed);
    ecrire.onStopsChange(changed);
  },
};
const steps = new StepMode({
  program,
  session,
  lineNumbers,
  stops,
  changedProgram: async (progress) => {
    const files = stepsCase;
    stepsCase = null;
    if (ecrire.active) return ecrire.build(progress, { steps: true, ...(files ? { files } : {}) });
    return modifier.changed ? modifier.build(progress, { steps: true }) : undefined;
  },
  markStep: (place) => (ecrire.active ? ecrire.markStep(place) : modifier.markStep(place)),
});
// The step mode marks the running program's lines in the editor: an edit
// makes them another program's, and ends the mode.
modifier.onEdit(() => steps.sourcesEdited());
ecrire.onEdit(() => steps.sourcesEdited());

// The program, compiled from the bytes its script has handed over.
const moduleReady = Promise.resolve().then(() => {
  const bytes = window.exercicesPrograms && window.exercicesPrograms[program];
  if (!bytes) throw new Error(`bin/${program}.js n'a pas été chargé`);
  return compileProgram(bytes);
});

// The changed program, compiled in the page; it runs in a Worker, which
// "Arrêter" ends even in an endless loop (compiler.js). say(text) shows the
// build's stages while this run is the page's latest (session.js).
async function changedProgram(say) {
  say("Compilation…");
  const built = await (ecrire.active ? ecrire.build(say) : modifier.build(say));
  if (!built) throw new Error("il ne compile pas, voyez « Compilation »");
  return built;
}
const inWorker = ({ module: built, ...options }) => built.compiler.run({ wasm: built.wasm, ...options });

function start() {
  const inputs = session.inputs();
  if (inputs === null) return;
  steps.leave();
  session.terminal.focus();
  if (modifier.changed || ecrire.active) session.run({ module: changedProgram, makeRun: inWorker, inputs });
  else session.run({ module: moduleReady, inputs });
}

document.getElementById("controls").addEventListener("submit", (event) => {
  event.preventDefault();
  start();
});
document.getElementById("step").addEventListener("click", () => steps.enter());
// A page that opens with a change or a written text kept in the browser,
// perhaps another student's, runs nothing by itself: the student asks.
if (ecrire.openedWithKept) session.setState("ready", "Rien n'a été lancé : « Lancer » compile et lance le programme écrit que ce navigateur gardait.");
else if (modifier.openedWithKept) session.setState("ready", "Rien n'a été lancé : « Lancer » compile et lance le programme modifié que ce navigateur gardait.");
else start();
