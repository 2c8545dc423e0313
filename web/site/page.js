// A program page: runs the program named by the page in its terminal as soon
// as the page is loaded, and again on demand ("Lancer"), with the
// command-line argument and the files the page offers; "Pas à pas" runs it
// statement by statement instead (steps.js). Both kinds of run go through
// the page's one session (session.js).
//
// The program comes with the page as a script of its own (bin/NAME.js),
// which hands its bytes over in window.exercicesPrograms: a page opened from
// disk may run scripts but not fetch files.

import { exposeToTests } from "./hooks.js";
import { LineNumbers } from "./line-numbers.js";
import { compileProgram } from "./runner.js";
import { Session } from "./session.js";
import { StepMode } from "./steps.js";

const program = document.querySelector("[data-program]").dataset.program;
const runButton = document.getElementById("run");

const session = new Session(program, { leave: () => runButton.focus() });
exposeToTests(session);
const steps = new StepMode({ program, session, lineNumbers: new LineNumbers(document.querySelector(".sources")) });

// The program, compiled from the bytes its script has handed over.
const moduleReady = Promise.resolve().then(() => {
  const bytes = window.exercicesPrograms && window.exercicesPrograms[program];
  if (!bytes) throw new Error(`bin/${program}.js n'a pas été chargé`);
  return compileProgram(bytes);
});

function start() {
  const inputs = session.inputs();
  if (inputs === null) return;
  steps.leave();
  session.terminal.focus();
  session.run({ module: moduleReady, inputs });
}

document.getElementById("controls").addEventListener("submit", (event) => {
  event.preventDefault();
  start();
});
document.getElementById("step").addEventListener("click", () => steps.enter());
start();
