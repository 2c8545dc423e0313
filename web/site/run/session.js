// The runs of a page's program, plain ("Lancer") or in the step mode ("Pas à
// pas"), one at a time. A Session owns what every run shares with the page:
// the terminal, which shows the output and hands typed lines to the program;
// the status line and the "Arrêter" button; the command-line argument and the
// files the program starts from; standard error, shown under the terminal;
// and the merged file it leaves. run() is a run's whole life: the previous
// run stopped and its traces cleared, the program started, its output shown,
// its waits for input said, its end shown with its files. The step mode adds
// its imports and its controls around it (steps.js).
//
// What happens is also told to listeners (listen()), which the browser
// tests' and the benchmark's hooks use (hooks.js): "start" (number: how many
// runs have started), "run" (run: the ProgramRun), "state" (state),
// "output" and "error" (bytes; for output, shown: a promise of the moment
// they are on the screen), "waiting", "end" (outcome, run, steps: the
// step mode's imports or null), and what the step mode adds.

import { endingStatus, trapLine } from "./endings.js";
import { ProgramRun, TerminalInput } from "./runner.js";
import { LineTerminal, latin1Bytes, latin1Text } from "./terminal.js";

const element = (id) => document.getElementById(id);

export class Session {
  // program: the program's name, its command line's first word; leave():
  // where Escape in the terminal sends the focus.
  constructor(program, { leave }) {
    this.program = program;
    this.argumentField = element("arguments");
    this.fileFields = [...document.querySelectorAll("textarea[data-file]")];
    this.outputFile = element("output-file");
    this.outputFileNote = element("output-file-note");
    this.errors = element("errors");
    this.status = element("status");
    this.notice = element("notice");
    this.stopButton = element("stop");
    this.listeners = [];
    // How many runs have started, and the one under way, with what typed
    // lines go to: { run, type(bytes) }.
    this.runs = 0;
    this.current = null;
    this.lastRun = null;
    // The terminal shows what it is given in order, so the last write's
    // promise resolves when all the output is on the screen.
    this.shown = Promise.resolve();
    this.terminal = new LineTerminal(element("terminal"), {
      send: (bytes) => this.current && this.current.type(bytes),
      interrupt: () => this.stop(),
      refuse: (character) => {
        this.notice.textContent =
          `« ${character} » n'a pas été envoyé : le programme lit l'ISO 8859-1, qui n'a pas ce caractère. ` +
          "Les lettres accentuées comme é, à, ç ou ñ y sont ; €, œ et les émojis n'y sont pas.";
      },
      leave,
      log: element("terminal-log"),
    });
    this.stopButton.addEventListener("click", () => this.stop());
    for (const field of this.fileFields) {
      field.addEventListener("input", () => {
        if (this.outputFile && this.outputFile.textContent !== "") {
          this.outputFileNote.textContent = "(périmé : les fichiers d'entrée ont changé depuis ; relancez le programme)";
          this.outputFile.classList.add("stale");
        }
      });
    }
  }

  // listener(type, detail) is told what happens, as the opening comment says.
  listen(listener) {
    this.listeners.push(listener);
  }

  notify(type, detail = {}) {
    for (const listener of this.listeners) listener(type, detail);
  }

  setState(state, text) {
    const running = state === "running" || state === "waiting";
    this.status.textContent = text;
    this.status.dataset.state = state;
    this.stopButton.disabled = !(running || state === "paused");
    this.terminal.accept(running);
    this.notify("state", { state });
  }

  // What a run starts from: { args, files }, the command line and the input
  // files' bytes by name; or null after saying on the page why they cannot be
  // given to the program. Nothing else changes then: the terminal keeps what
  // it shows.
  inputs() {
    // The command-line words typed in the argument field, split at blanks as
    // a shell does with words without quotes.
    const words = this.argumentField ? this.argumentField.value.split(/\s+/).filter((word) => word !== "") : [];
    const args = [this.program, ...words];
    // The WASI host hands arguments over in UTF-8, so only ASCII ones arrive
    // as the program's own byte for byte.
    if (args.some((word) => /[^\x20-\x7e]/.test(word))) {
      this.notice.textContent =
        "L'argument ne peut contenir que des caractères ASCII (des chiffres, un signe, un point) : le programme n'a pas été lancé.";
      this.argumentField.focus();
      return null;
    }
    const files = {};
    for (const field of this.fileFields) {
      const bytes = latin1Bytes(field.value);
      if (bytes === null) {
        this.notice.textContent = `${field.dataset.file} contient un caractère hors de l'ISO 8859-1, que le programme ne peut pas lire : il n'a pas été lancé.`;
        field.focus();
        return null;
      }
      files[field.dataset.file] = bytes;
    }
    return { args, files };
  }

  // Stops the run under way, if any; reason, when given, is the status that
  // says it has stopped.
  stop(reason = null) {
    if (!this.current) return;
    this.current.reason = reason;
    this.current.run.stop();
  }

  // Runs the program, in place of the run under way. module: the compiled
  // program, a promise of it, or a function that makes that promise, given
  // a say(text) that shows text as the status while this run is the page's
  // latest (a build's stages); inputs: as inputs() gives them; lines: the
  // lines typed in an earlier run of the same steps, which the program reads
  // first, each shown where the program reads it as it was shown when typed,
  // and to which each line typed now is added; clock: the calendar clock's
  // readings (ProgramRun); steps: the step mode's imports; label: the status
  // while the program runs; waiting(): told each time the program waits for
  // a line, once its output is on the screen; makeRun(options): makes the run
  // from ProgramRun's options, module being what the promise gave (a changed
  // program runs in a Worker instead, compiler.js). Resolves to the run's
  // outcome (as ProgramRun.run gives it, or { failure }) once its end is
  // shown, or to null when another run has taken its place.
  async run({
    module,
    inputs,
    lines = [],
    clock = [],
    steps = null,
    label = "Programme en cours.",
    waiting = () => {},
    makeRun = (options) => new ProgramRun(options),
  }) {
    const number = ++this.runs;
    this.stop();
    this.current = null;
    this.clear();
    this.notify("start", { number });
    let compiled;
    try {
      const say = (text) => number === this.runs && this.setState("compiling", text);
      compiled = await (typeof module === "function" ? module(say) : module);
    } catch (e) {
      if (number === this.runs) this.setState("failed", `Le programme n'a pas pu être chargé : ${e.message}`);
      return null;
    }
    // Another run asked for while the program was loading goes on alone.
    if (number !== this.runs) return null;

    const replayed = lines.length;
    let taken = 0;
    const input = new TerminalInput(lines, (line) => {
      taken += 1;
      if (taken <= replayed && line.length > 0) this.shown = this.terminal.writeText(latin1Text(line).replace(/\n/g, "\r\n"));
    });
    const run = makeRun({
      module: compiled,
      args: inputs.args,
      input,
      output: (bytes) => this.show(bytes),
      error: (bytes) => this.showError(bytes),
      files: inputs.files,
      clock,
      steps,
      waiting: (yes) => {
        if (!yes) {
          this.setState("running", label);
          return;
        }
        this.shown.then(() => {
          if (this.current?.run !== run) return;
          this.notify("waiting");
          this.setState("waiting", "Le programme attend une ligne : tapez-la dans le terminal, puis Entrée.");
          waiting();
        });
      },
    });
    this.lastRun = run;
    this.current = {
      run,
      type: (bytes) => {
        lines.push(bytes);
        run.input.push(bytes);
      },
    };
    this.notify("run", { run });
    this.setState("running", label);
    let outcome;
    try {
      outcome = await run.run();
    } catch (e) {
      outcome = { failure: e };
    }
    // A stopped program's output may still be on its way to the screen; the
    // page says at once that it is stopped.
    if (!outcome.stopped) await this.shown;
    if (this.current?.run !== run) return null;
    const { reason } = this.current;
    this.current = null;
    if (outcome.trap) await this.terminal.writeText(`\r\n${trapLine(outcome)}\r\n`);
    this.showFile(run.outputFiles());
    if (outcome.stopped && reason) this.setState("stopped", reason);
    else this.ended(outcome);
    this.notify("end", { outcome, run, steps });
    return outcome;
  }

  // The files of the working directory of the run under way, or of the last
  // run, as the program has written them so far: { name: bytes }.
  outputFiles() {
    return this.lastRun ? this.lastRun.outputFiles() : {};
  }

  // Clears what the previous run left on the page.
  clear() {
    this.notice.textContent = "";
    this.errors.textContent = "";
    this.errors.hidden = true;
    if (this.outputFile) {
      this.outputFile.textContent = "";
      this.outputFile.classList.remove("stale");
      this.outputFileNote.textContent = "";
    }
    this.terminal.reset();
  }

  // Shows what the program writes on its standard output; the promise
  // resolves once it is on the screen.
  show(bytes) {
    const copy = bytes.slice();
    this.shown = this.terminal.write(copy);
    this.notify("output", { bytes: copy, shown: this.shown });
    return this.shown;
  }

  // Shows what the program writes on its standard error, under the terminal.
  showError(bytes) {
    this.errors.textContent += latin1Text(bytes);
    this.errors.hidden = false;
    this.notify("error", { bytes: bytes.slice() });
  }

  // Shows the merged file that the run has left, for a page that has one.
  showFile(files) {
    if (this.outputFile && files[this.outputFile.dataset.file] !== undefined) {
      this.outputFile.textContent = latin1Text(files[this.outputFile.dataset.file]);
    }
  }

  ended(outcome) {
    if (outcome.failure) this.setState("failed", `Le programme s'est arrêté sur une erreur de la page : ${outcome.failure.message}`);
    else this.setState(outcome.stopped ? "stopped" : "ended", endingStatus(outcome));
  }

  // Runs the program as run() does, but beside the page: nothing shown,
  // nothing typed, the page's run untouched; for the step mode's replays.
  // started(run) is given the run, which it may stop. Resolves to the
  // outcome, or to { failure } on an error of the page.
  async quietRun({ module, inputs, lines = [], clock = [], steps = null, started = () => {}, makeRun = (options) => new ProgramRun(options) }) {
    const run = makeRun({
      module,
      args: inputs.args,
      input: new TerminalInput(lines),
      output: () => {},
      error: () => {},
      files: inputs.files,
      clock,
      steps,
    });
    started(run);
    try {
      return await run.run();
    } catch (e) {
      return { failure: e };
    }
  }
}
