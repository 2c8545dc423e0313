// A program page: runs the program named by the page in its terminal as soon
// as the page is loaded, and again on demand ("Lancer"), with the
// command-line argument and the files the page offers; "Pas à pas" runs it
// statement by statement instead (steps.js). Both kinds of run go through
// the page's one session (session.js). Once "Modifier" has changed the
// exercise's sources (modifier.js), both run the changed program, compiled
// in the page.
//
// The program comes with the page as a script of its own (bin/NAME.js),
// which hands its bytes over in window.exercicesPrograms: a page opened from
// disk may run scripts but not fetch files.

import { exposeToTests } from "./hooks.js";
import { LineNumbers } from "./line-numbers.js";
import { Modifier } from "./modifier.js";
import { compileProgram } from "./runner.js";
import { Session } from "./session.js";
import { StepMode } from "./steps.js";

const program = document.querySelector("[data-program]").dataset.program;
const runButton = document.getElementById("run");

const session = new Session(program, { leave: () => runButton.focus() });
exposeToTests(session);
const modifier = new Modifier({ program, button: document.getElementById("modify"), compilationPlace: session.notice });
const lineNumbers = new LineNumbers(document.querySelector(".sources"));
// The stops for "Continuer": a file being edited has its own, on the lines
// of its changed text.
const stops = {
  isMarked: (file, line) => modifier.stopsIn(file)?.has(line) ?? lineNumbers.isMarked(file, line),
  onChange(changed) {
    lineNumbers.onChange(changed);
    modifier.onStopsChange(changed);
  },
};
const steps = new StepMode({
  program,
  session,
  lineNumbers,
  stops,
  changedProgram: async (progress) => (modifier.changed ? modifier.build(progress, { steps: true }) : undefined),
  markStep: (place) => modifier.markStep(place),
});
// The step mode marks the running program's lines in the editor: an edit
// makes them another program's, and ends the mode.
modifier.onEdit(() => steps.sourcesEdited());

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
  const built = await modifier.build(say);
  if (!built) throw new Error("il ne compile pas, voyez « Compilation »");
  return built;
}
const inWorker = ({ module: built, ...options }) => built.compiler.run({ wasm: built.wasm, ...options });

function start() {
  const inputs = session.inputs();
  if (inputs === null) return;
  steps.leave();
  session.terminal.focus();
  if (modifier.changed) session.run({ module: changedProgram, makeRun: inWorker, inputs });
  else session.run({ module: moduleReady, inputs });
}

document.getElementById("controls").addEventListener("submit", (event) => {
  event.preventDefault();
  start();
});
document.getElementById("step").addEventListener("click", () => steps.enter());
start();
