// A program page: runs the program named by the page in its terminal as soon
// as the page is loaded, and again on demand ("Lancer"), with the
// command-line argument and the files the page offers; "Pas à pas" runs it
// statement by statement instead (steps.js).
//
// The program comes with the page as a script of its own (bin/NAME.js),
// which hands its bytes over in window.exercicesPrograms: a page opened from
// disk may run scripts but not fetch files.
//
// What a run gives is also kept in window.programPage, which the browser test
// reads: state ("loading", "running", "waiting", "ended", "stopped",
// "failed"), the exit status, standard output and error as ISO 8859-1 text,
// the files of the working directory after the run, the screen's text, and
// when the first output of the page's first run reached the screen.

import { File } from "@bjorn3/browser_wasi_shim";
import { ProgramRun, TerminalInput, compileProgram } from "./runner.js";
import { Modifier } from "./modifier.js";
import { StepMode } from "./steps.js";
import { LineTerminal, latin1Bytes, latin1Text } from "./terminal.js";

const root = document.querySelector("[data-program]");
const program = root.dataset.program;
const element = (id) => document.getElementById(id);
const argumentField = element("arguments");
const fileFields = [...document.querySelectorAll("textarea[data-file]")];
const outputFile = element("output-file");
const outputFileNote = element("output-file-note");
const errors = element("errors");
const status = element("status");
const notice = element("notice");
const runButton = element("run");
const stopButton = element("stop");
const stepButton = element("step");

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
  // For the benchmark: the bytes of memory of the last run's program, and
  // after a run in the step mode, its steps and when "Continuer" and the end
  // came (stepsRun).
  programMemory: () => (current?.run ?? steps.run?.run)?.memory?.buffer.byteLength ?? 0,
};
window.programPage = page;

// The run under way, plain or step by step: what typed lines and Ctrl-C go
// to.
let current = null;
let firstOutputWritten = false;
// The terminal shows what it is given in order, so the last write's promise
// resolves when all the output is on the screen.
let shown = Promise.resolve();

const terminal = new LineTerminal(element("terminal"), {
  send: (bytes) => current && current.type(bytes),
  interrupt: () => current && current.stop(),
  refuse: (character) => {
    notice.textContent =
      `« ${character} » n'a pas été envoyé : le programme lit l'ISO 8859-1, qui n'a pas ce caractère. ` +
      "Les lettres accentuées comme é, à, ç ou ñ y sont ; €, œ et les émojis n'y sont pas.";
  },
  leave: () => runButton.focus(),
  log: element("terminal-log"),
});

// The program, compiled from the bytes its script has handed over.
const moduleReady = Promise.resolve().then(() => {
  const bytes = window.exercicesPrograms && window.exercicesPrograms[program];
  if (!bytes) throw new Error(`bin/${program}.js n'a pas été chargé`);
  return compileProgram(bytes);
});

const running = (state) => state === "running" || state === "waiting";

function setState(state, text) {
  page.state = state;
  status.textContent = text;
  status.dataset.state = state;
  stopButton.disabled = !(running(state) || state === "paused");
  terminal.accept(running(state));
}

// Shows what the program writes on its standard output; the promise
// resolves once it is on the screen.
function show(bytes) {
  const copy = bytes.slice();
  page.stdout += latin1Text(copy);
  shown = terminal.write(copy);
  if (page.runs === 1 && !firstOutputWritten) {
    firstOutputWritten = true;
    shown.then(() => (page.firstOutput = performance.now()));
  }
  return shown;
}

// The run waits for a line typed in the terminal, once more.
function waitForLine() {
  page.waits += 1;
  setState("waiting", "Le programme attend une ligne : tapez-la dans le terminal, puis Entrée.");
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

// What a run starts from: the command line and the input files, or null
// after saying on the page why they cannot be given to the program. Nothing
// else changes then: the terminal keeps what it shows.
function runInputs() {
  const args = commandLine();
  // The shim hands arguments over in UTF-8, so only ASCII ones arrive as
  // the program's own byte for byte.
  if (args.some((word) => /[^\x20-\x7e]/.test(word))) {
    notice.textContent =
      "L'argument ne peut contenir que des caractères ASCII (des chiffres, un signe, un point) : le programme n'a pas été lancé.";
    argumentField.focus();
    return null;
  }
  const files = {};
  for (const field of fileFields) {
    const bytes = latin1Bytes(field.value);
    if (bytes === null) {
      notice.textContent = `${field.dataset.file} contient un caractère hors de l'ISO 8859-1, que le programme ne peut pas lire : il n'a pas été lancé.`;
      field.focus();
      return null;
    }
    files[field.dataset.file] = bytes;
  }
  return { args, files };
}

// Clears what the previous run left on the page.
function clearRun() {
  notice.textContent = "";
  errors.textContent = "";
  errors.hidden = true;
  if (outputFile) {
    outputFile.textContent = "";
    outputFile.classList.remove("stale");
    outputFileNote.textContent = "";
  }
  page.stdout = "";
  page.stderr = "";
  page.status = null;
  page.files = {};
  page.waits = 0;
  terminal.reset();
}

function showFiles(files) {
  page.files = {};
  for (const [name, file] of files) page.files[name] = latin1Text(file.data);
  if (outputFile && page.files[outputFile.dataset.file] !== undefined) {
    outputFile.textContent = page.files[outputFile.dataset.file];
  }
}

function ended(outcome) {
  if (outcome.stopped) {
    setState("stopped", "Programme arrêté.");
  } else if (outcome.failure) {
    setState("failed", `Le programme s'est arrêté sur une erreur : ${outcome.failure.message}`);
  } else {
    page.status = outcome.status;
    setState("ended", `Programme terminé, code de sortie ${outcome.status}.`);
  }
}

async function start() {
  const inputs = runInputs();
  if (inputs === null) return;
  const number = (page.runs += 1);
  if (current) current.stop();
  current = null;
  steps.leave();
  clearRun();
  terminal.focus();

  let module;
  let built = null;
  try {
    if (modifier.changed) {
      setState("compiling", "Compilation…");
      built = await modifier.build((text) => number === page.runs && setState("compiling", text));
      if (number !== page.runs) return;
      if (!built) {
        setState("failed", "Le programme modifié n'a pas été lancé : il ne compile pas.");
        return;
      }
    } else {
      module = await moduleReady;
    }
  } catch (e) {
    setState("failed", `Le programme n'a pas pu être chargé : ${e.message}`);
    return;
  }
  // Lancer pressed again while the program was still loading: the later run
  // goes on alone.
  if (number !== page.runs) return;
  const waiting = (yes) => {
    if (!yes) {
      setState("running", "Programme en cours.");
      return;
    }
    shown.then(() => {
      if (current?.run === run) waitForLine();
    });
  };
  // A changed program runs in a Worker, which "Arrêter" ends even in an
  // endless loop (compiler.js).
  const run = built
    ? built.compiler.run({ wasm: built.wasm, args: inputs.args, output: show, error: showError, files: inputs.files, waiting })
    : new ProgramRun({
        module,
        args: inputs.args,
        input: new TerminalInput(),
        output: show,
        error: showError,
        files: new Map(Object.entries(inputs.files).map(([name, bytes]) => [name, new File(bytes)])),
        waiting,
      });
  current = { run, type: (bytes) => run.input.push(bytes), stop: () => run.stop() };
  setState("running", "Programme en cours.");
  let outcome;
  try {
    outcome = await run.run();
  } catch (e) {
    outcome = { failure: e };
  }
  // A stopped program's output may still be on its way to the screen; the
  // page says at once that it is stopped.
  if (!outcome.stopped) await shown;
  if (current?.run !== run) return;
  current = null;
  if (outcome.trap) await terminal.writeText(`\r\nErreur d'exécution : ${outcome.trap}.\r\n`);
  showFiles(run.files);
  ended(outcome);
}

// The step mode shares the page's terminal, status and files.
const steps = new StepMode({
  program,
  terminal,
  setState,
  page,
  runInputs,
  clearRun,
  showFiles,
  ended,
  show,
  showError,
  waitForLine,
  // The run of the step mode takes the place of the plain one.
  begin: (run) => {
    if (current) current.stop();
    page.runs += 1;
    current = run;
  },
  end: (run) => {
    if (current === run) current = null;
  },
  // The program of the mode when "Modifier" has changed it: undefined for
  // the worked example's, null when it does not compile.
  changedProgram: async (progress) => (modifier.changed ? modifier.build(progress, { steps: true }) : undefined),
  markStep: (snapshot) => modifier.markStep(snapshot),
});

for (const field of fileFields) {
  field.addEventListener("input", () => {
    if (outputFile && outputFile.textContent !== "") {
      outputFileNote.textContent = "(périmé : les fichiers d'entrée ont changé depuis ; relancez le programme)";
      outputFile.classList.add("stale");
    }
  });
}

element("controls").addEventListener("submit", (event) => {
  event.preventDefault();
  start();
});
stopButton.addEventListener("click", () => current && current.stop());
stepButton.addEventListener("click", () => steps.enter());
const modifier = new Modifier({ program, button: element("modify"), compilationPlace: notice });
start();
