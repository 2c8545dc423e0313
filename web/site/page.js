// A program page: runs the program named by the page in its terminal as soon
// as the page is loaded, and again on demand, with the command-line argument
// and the files the page offers.
//
// What a run gives is also kept in window.programPage, which the browser test
// reads: state ("loading", "running", "waiting", "ended", "stopped",
// "failed"), the exit status, standard output and error as ISO 8859-1 text,
// the files of the working directory after the run, the screen's text, and
// when the first output of the page's first run reached the screen.

import { File } from "../lib/browser_wasi_shim/index.js";
import { ProgramRun, TerminalInput } from "./runner.js";
import { LineTerminal, latin1Bytes, latin1Text } from "./terminal.js";

const root = document.querySelector("[data-program]");
const program = root.dataset.program;
const element = (id) => document.getElementById(id);
const argumentField = element("arguments");
const fileFields = [...document.querySelectorAll("textarea[data-file]")];
const outputFile = element("output-file");
const errors = element("errors");
const status = element("status");
const notice = element("notice");
const runButton = element("run");
const stopButton = element("stop");

const page = {
  state: "loading",
  status: null,
  stdout: "",
  stderr: "",
  files: {},
  firstOutput: null,
  // How many runs have started, and how many times the current run has
  // waited for input.
  runs: 0,
  waits: 0,
  screen: () => terminal.screenText(),
};
window.programPage = page;

let current = null;
let firstOutputWritten = false;
// Output goes to the screen in order; this resolves when all of it is there.
let shown = Promise.resolve();

const terminal = new LineTerminal(element("terminal"), {
  send: (bytes) => current && current.input.push(bytes),
  interrupt: () => current && current.stop(),
  refuse: (character) => {
    notice.textContent =
      `“${character}” was not sent: the program reads ISO 8859-1, which has no such character. ` +
      "Letters with accents such as é, à, ç or ñ are in it; €, œ and emoji are not.";
  },
});

// The page's head has started to fetch and compile the program. That fails
// when the server does not give .wasm files their type (or the file is
// missing): the program is then compiled from its bytes.
const moduleReady = window.programModule.then(
  (module) =>
    module ??
    fetch(root.dataset.wasm).then((response) => {
      if (!response.ok) throw new Error(`${root.dataset.wasm}: ${response.status} ${response.statusText}`);
      return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    }),
);

function setState(state, text) {
  page.state = state;
  status.textContent = text;
  status.dataset.state = state;
  runButton.textContent = state === "running" || state === "waiting" ? "Restart" : "Run again";
  stopButton.disabled = !(state === "running" || state === "waiting");
  terminal.accept(state === "running" || state === "waiting");
}

function show(bytes) {
  const copy = bytes.slice();
  page.stdout += latin1Text(copy);
  shown = shown.then(() => terminal.write(copy));
  if (page.runs === 1 && !firstOutputWritten) {
    firstOutputWritten = true;
    shown.then(() => (page.firstOutput = performance.now()));
  }
}

function showError(bytes) {
  const text = latin1Text(bytes);
  page.stderr += text;
  errors.textContent += text;
  errors.hidden = false;
}

// The command-line words typed in the argument field, split at blanks as a
// shell does with words without quotes.
function commandLine() {
  const words = argumentField ? argumentField.value.split(/\s+/).filter((word) => word !== "") : [];
  return [program, ...words];
}

async function start() {
  const number = (page.runs += 1);
  page.waits = 0;
  if (current) current.stop();
  notice.textContent = "";
  errors.textContent = "";
  errors.hidden = true;
  if (outputFile) outputFile.textContent = "";
  page.stdout = "";
  page.stderr = "";
  page.status = null;
  page.files = {};
  terminal.reset();
  terminal.focus();

  const args = commandLine();
  // The shim hands arguments over in UTF-8, so only ASCII ones arrive as
  // the program's own byte for byte.
  if (args.some((word) => /[^\x20-\x7e]/.test(word))) {
    notice.textContent = "The argument can only hold ASCII characters (digits, a sign, a point).";
    setState("ended", "Not started.");
    return;
  }
  const files = new Map();
  for (const field of fileFields) {
    const bytes = latin1Bytes(field.value);
    if (bytes === null) {
      notice.textContent = `${field.dataset.file} holds a character outside ISO 8859-1; the program cannot read it.`;
      setState("ended", "Not started.");
      return;
    }
    files.set(field.dataset.file, new File(bytes));
  }

  let module;
  try {
    module = await moduleReady;
  } catch (e) {
    setState("failed", `The program could not be loaded: ${e.message}`);
    return;
  }
  // Run again pressed while the program was still loading: the later run
  // goes on alone.
  if (number !== page.runs) return;
  const run = new ProgramRun({
    module,
    args,
    input: new TerminalInput(),
    output: show,
    error: showError,
    files,
    waiting: (yes) => {
      if (!yes) {
        setState("running", "Running.");
        return;
      }
      shown.then(() => {
        if (run !== current) return;
        page.waits += 1;
        setState("waiting", "Waiting for a line: type it and press Enter.");
      });
    },
  });
  current = run;
  setState("running", "Running.");
  let outcome;
  try {
    outcome = await run.run();
  } catch (e) {
    outcome = { failure: e };
  }
  await shown;
  if (run !== current) return;
  current = null;
  for (const [name, file] of run.files) page.files[name] = latin1Text(file.data);
  if (outputFile && page.files[outputFile.dataset.file] !== undefined) {
    outputFile.textContent = page.files[outputFile.dataset.file];
  }
  if (outcome.stopped) {
    setState("stopped", "Stopped.");
  } else if (outcome.failure) {
    setState("failed", `The program stopped on an error: ${outcome.failure.message}`);
  } else {
    page.status = outcome.status;
    setState("ended", `Program ended, exit status ${outcome.status}.`);
  }
}

runButton.addEventListener("click", start);
stopButton.addEventListener("click", () => current && current.stop());
start();
