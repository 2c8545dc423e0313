// The step mode, "Pas à pas": the program runs statement by statement, the
// statement about to run highlighted in the source, its variables in the
// "Variables" panel and, for some exercises, a picture of the algorithm.
//
// It runs a second build of the program (bin/NAME.steps.js, loaded when the
// mode is first asked for) whose statements each begin with a call to the
// page, step(site), the site naming the statement's place in the source.
// step() answers whether to report the variables and whether to pause: a
// pause suspends the program as a read of standard input does (runner.js)
// until the student presses a button. "Suivant" runs one statement;
// "Continuer" runs on without reporting, pausing only to let the page
// breathe every few milliseconds, until a line marked in the source, the
// end, or a read that has no line yet.
//
// Going back is going forward again: "Précédent" runs the program afresh to
// the step before, with the same argument, files, clock readings and typed
// lines, which makes the same run. Nothing of the run is kept but the lines
// typed and the clock's readings, so a run of millions of steps takes no more
// memory than one of ten.

import { File } from "@bjorn3/browser_wasi_shim";
import { drawPicture, hasPicture } from "./pictures.js";
import { ProgramRun, TerminalInput, compileProgram } from "./runner.js";
import { latin1Text } from "./terminal.js";
import { decodeVariables, showVariables } from "./variables.js";

const REPORT = 1;
const PAUSE = 2;
// How long "Continuer" runs before it lets the page handle its events.
const SLICE_MILLISECONDS = 10;

// Lets the browser handle what is waiting (clicks, drawing) and resolves
// soon after; quicker than setTimeout, which waits at least 4 ms once nested.
function breathe() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

// Loads bin/NAME.steps.js, which hands over the program of the step mode and
// its table of sites in window.exercicesStepPrograms.
function loadStepProgram(program) {
  const loaded = () => window.exercicesStepPrograms && window.exercicesStepPrograms[program];
  if (loaded()) return Promise.resolve(loaded());
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = `bin/${program}.steps.js`;
    script.onload = () => (loaded() ? resolve(loaded()) : reject(new Error(`${script.src} est incomplet`)));
    script.onerror = () => reject(new Error(`${script.src} n'a pas pu être chargé`));
    document.body.append(script);
  });
}

// One run of the program of the step mode, up to its end or until it is
// stopped. It pauses at step target (reporting the variables there and at the
// step before, so that the page can mark what the last step changed), then
// wherever the controls send it.
class StepRun {
  constructor({ module, table, inputs, lines, clock, target, breakpoints, output, error, consumed, waiting, paused }) {
    this.table = table;
    this.count = 0;
    this.site = -1;
    this.stopAt = target;
    this.reportAt = target - 1;
    this.continuing = false;
    this.deadline = 0;
    this.breakpoints = breakpoints;
    this.snapshot = null;
    this.previous = null;
    this.onPause = paused;
    this.resume = null;
    const files = new Map(Object.entries(inputs.files).map(([name, bytes]) => [name, new File(bytes)]));
    this.input = new TerminalInput(lines, consumed);
    this.run = new ProgramRun({
      module,
      args: inputs.args,
      input: this.input,
      output,
      error,
      files,
      clock,
      waiting,
      steps: this,
    });
  }

  step(site) {
    const count = ++this.count;
    this.site = site;
    if (count === this.stopAt) {
      this.pausing = "step";
      return REPORT | PAUSE;
    }
    if (count === this.reportAt) return REPORT;
    if (this.continuing) {
      if (this.breakpoints[site] === 1) {
        this.pausing = "step";
        return REPORT | PAUSE;
      }
      if ((count & 1023) === 0 && performance.now() > this.deadline) {
        this.pausing = "breathe";
        return PAUSE;
      }
    }
    return 0;
  }

  variables(memory, records, count) {
    this.previous = this.snapshot;
    const place = this.table.sites[this.site];
    this.snapshot = {
      step: this.count,
      ended: false,
      site: this.site,
      file: place ? this.table.files[place[0]] : null,
      line: place ? place[1] : 0,
      frames: decodeVariables(memory, records, count),
    };
  }

  // Where the program waits once it has paused.
  paused() {
    if (this.pausing === "breathe") {
      return breathe().then(() => {
        this.deadline = performance.now() + SLICE_MILLISECONDS;
      });
    }
    this.continuing = false;
    return new Promise((resolve) => {
      this.resume = resolve;
      this.onPause(this);
    });
  }

  // Goes on from a pause: one step, or on until something stops it.
  next() {
    this.stopAt = this.count + 1;
    this.go();
  }

  continue() {
    this.continuedAt = performance.now();
    this.stopAt = 0;
    this.continuing = true;
    this.deadline = performance.now() + SLICE_MILLISECONDS;
    this.go();
  }

  go() {
    const resume = this.resume;
    this.resume = null;
    if (resume) resume();
  }

  stop() {
    this.run.stop();
  }
}

export class StepMode {
  // page gives what the step mode shares with the plain run (page.js).
  constructor(page) {
    this.page = page;
    this.program = page.program;
    const element = (id) => document.getElementById(id);
    this.controls = element("step-controls");
    this.nextButton = element("step-next");
    this.backButton = element("step-back");
    this.continueButton = element("step-continue");
    this.counter = element("step-counter");
    this.panel = element("variables");
    this.variablesList = element("variables-list");
    this.figure = element("picture");
    this.run = null;
    this.table = null;
    this.module = null;
    // The lines the student has marked, by file and line number.
    this.marked = new Set();
    this.nextButton.addEventListener("click", () => this.run?.resume && this.run.next());
    this.continueButton.addEventListener("click", () => this.run?.resume && this.run.continue());
    this.backButton.addEventListener("click", () => this.back());
    for (const number of document.querySelectorAll(".source button.line-number")) {
      number.addEventListener("click", () => this.mark(number));
    }
    this.roveLineNumbers();
  }

  // The line numbers are one stop of the Tab key: the arrow keys, Home and
  // End move between them, Enter or Space marks the line.
  roveLineNumbers() {
    const numbers = [...document.querySelectorAll(".source button.line-number")];
    if (numbers.length === 0) return;
    numbers[0].tabIndex = 0;
    const shown = (number) => number.closest("details")?.open !== false;
    document.querySelector(".sources").addEventListener("keydown", (event) => {
      const index = numbers.indexOf(event.target);
      if (index < 0) return;
      const moves = { ArrowDown: 1, ArrowUp: -1, Home: -numbers.length, End: numbers.length };
      if (!(event.key in moves)) return;
      event.preventDefault();
      const step = Math.sign(moves[event.key]);
      let next = Math.min(Math.max(index + moves[event.key], 0), numbers.length - 1);
      while (!shown(numbers[next]) && next + step >= 0 && next + step < numbers.length) next += step;
      if (!shown(numbers[next])) return;
      numbers[index].tabIndex = -1;
      numbers[next].tabIndex = 0;
      numbers[next].focus();
    });
  }

  // Marks or unmarks the line of a line number for "Continuer".
  mark(number) {
    const line = number.closest(".line");
    const key = `${line.closest(".listing").dataset.file}:${line.dataset.line}`;
    const marked = !this.marked.has(key);
    if (marked) this.marked.add(key);
    else this.marked.delete(key);
    number.setAttribute("aria-pressed", String(marked));
    line.classList.toggle("marked", marked);
    if (this.run) this.run.breakpoints = this.breakpoints();
  }

  // One byte per site, 1 for the sites on marked lines.
  breakpoints() {
    const flags = new Uint8Array(this.table ? this.table.sites.length : 0);
    if (this.table) {
      this.table.sites.forEach((place, site) => {
        if (place && this.marked.has(`${this.table.files[place[0]]}:${place[1]}`)) flags[site] = 1;
      });
    }
    return flags;
  }

  // Starts the mode: the program paused before its first statement.
  async enter() {
    const inputs = this.page.runInputs();
    if (inputs === null) return;
    this.page.setState("loading", "Chargement du pas à pas…");
    try {
      // A program changed in "Modifier" is compiled for the mode each time;
      // the worked example's comes from its script, once.
      const changed = await this.page.changedProgram((text) => this.page.setState("loading", text));
      if (changed === null) {
        this.page.setState("failed", "Le programme modifié ne compile pas : voyez « Compilation ».");
        return;
      }
      if (changed) {
        this.table = changed.table;
        this.module = await WebAssembly.compile(changed.wasm);
        this.changed = true;
      } else if (!this.module || this.changed) {
        const loaded = await loadStepProgram(this.program);
        this.table = loaded.table;
        this.module = await compileProgram(loaded.wasm);
        this.changed = false;
      }
    } catch (e) {
      this.page.setState("failed", `Le pas à pas n'a pas pu être chargé : ${e.message}`);
      return;
    }
    this.inputs = inputs;
    this.lines = [];
    // The clock's readings, shared by the runs of the session.
    this.clock = [];
    this.controls.hidden = false;
    this.panel.hidden = false;
    // The controls, the terminal and the variables in view, the statement
    // above them scrolled away.
    document.getElementById("run-title").scrollIntoView({ block: "start" });
    this.start(1);
  }

  // Leaves the mode, for a plain run.
  leave() {
    if (this.run) this.run.stop();
    this.run = null;
    this.controls.hidden = true;
    this.panel.hidden = true;
    this.highlight(null);
  }

  // A run of the session's program, with its argument, files, typed lines
  // and clock, to pause at step target; handlers as StepRun takes them.
  newRun(target, handlers) {
    const { module, table, inputs, lines, clock } = this;
    return new StepRun({ module, table, inputs, lines, clock, target, ...handlers });
  }

  // Runs the program afresh, to pause at step target.
  async start(target) {
    const page = this.page;
    if (this.run) this.run.stop();
    page.clearRun();
    let shown = Promise.resolve();
    const replaying = this.lines.length;
    let taken = 0;
    const run = this.newRun(target, {
      breakpoints: this.breakpoints(),
      output: (bytes) => (shown = page.show(bytes)),
      error: (bytes) => page.showError(bytes),
      // A line typed in an earlier run of the same steps shows where the
      // program reads it, as it showed when it was typed.
      consumed: (line) => {
        taken += 1;
        if (taken <= replaying && line.length > 0) {
          const text = latin1Text(line);
          shown = page.terminal.writeText(text.replace(/\n/g, "\r\n"));
        }
      },
      waiting: (yes) => {
        if (!yes) {
          page.setState("running", "Programme en cours, pas à pas.");
          return;
        }
        shown.then(() => {
          if (this.run !== run) return;
          this.setButtons(false);
          this.counter.textContent = `étape ${run.count}`;
          page.waitForLine();
          page.terminal.focus();
        });
      },
      paused: (paused) => {
        shown.then(() => {
          if (this.run === paused) this.show(paused);
        });
      },
    });
    this.run = run;
    const controller = {
      run: run.run,
      type: (bytes) => {
        this.lines.push(bytes);
        run.input.push(bytes);
      },
      stop: () => run.stop(),
    };
    page.begin(controller);
    this.setButtons(false);
    page.setState("running", "Programme en cours, pas à pas.");
    let outcome;
    try {
      outcome = await run.run.run();
    } catch (e) {
      outcome = { failure: e };
    }
    await shown;
    page.end(controller);
    if (this.run !== run) return;
    page.page.stepsRun = { steps: run.count, continued: run.continuedAt, ended: performance.now() };
    page.showFiles(run.run.files);
    page.ended(outcome);
    this.setButtons(false, run.count > 1);
    if (outcome.stopped) return;
    // The last statement's variables: reported already when it was reached
    // step by step, otherwise gathered by running to it again, unseen.
    let last = run.snapshot && run.snapshot.step === run.count ? run.snapshot : null;
    if (!last && run.count > 0) last = await this.replayUnseen(run.count);
    if (this.run !== run || !last) return;
    this.display({ ...last, ended: true }, null, run.count);
  }

  // Runs the program to step target without showing anything; resolves to
  // its snapshot there.
  async replayUnseen(target) {
    let snapshot = null;
    const run = this.newRun(target, {
      breakpoints: new Uint8Array(this.table.sites.length),
      output: () => {},
      error: () => {},
      consumed: () => {},
      waiting: () => {},
      paused: (paused) => {
        snapshot = paused.snapshot;
        paused.stop();
        paused.go();
      },
    });
    try {
      await run.run.run();
    } catch {
      return null;
    }
    return snapshot;
  }

  back() {
    const run = this.run;
    if (!run || run.count <= 1) return;
    const target = run.count - (run.resume ? 1 : 0);
    this.start(Math.max(1, target));
  }

  setButtons(paused, canGoBack = this.run && this.run.count > 1) {
    this.nextButton.disabled = !paused;
    this.continueButton.disabled = !paused;
    this.backButton.disabled = !canGoBack;
  }

  show(run) {
    this.page.setState("paused", `En pause avant l'étape ${run.count}.`);
    this.setButtons(true);
    this.display(run.snapshot, run.previous && run.previous.step === run.count - 1 ? run.previous : null, run.count);
  }

  display(snapshot, previous, count) {
    this.counter.textContent = snapshot.ended ? `étape ${count}, fin du programme` : `étape ${count}`;
    this.highlight(snapshot.ended ? null : snapshot);
    showVariables(this.variablesList, snapshot, previous);
    if (hasPicture(this.program)) {
      const files = {};
      for (const [name, bytes] of Object.entries(this.inputs.files)) files[name] = latin1Text(bytes);
      const picture = drawPicture(this.program, snapshot, { files });
      this.figure.hidden = !picture;
      if (picture) this.figure.innerHTML = picture.svg;
    }
    this.page.page.step = snapshot;
  }

  // Marks the line of the statement about to run, brings it into view, and
  // says it beside the controls, where it is seen on a narrow screen too.
  highlight(snapshot) {
    for (const line of document.querySelectorAll('.source .line[aria-current="step"]')) line.removeAttribute("aria-current");
    const said = document.getElementById("step-line");
    said.hidden = true;
    // In "Modifier", the line is marked in the editor of its file.
    const edited = this.page.markStep(snapshot?.file ? snapshot : null);
    if (!snapshot || !snapshot.file) return;
    if (edited !== undefined) {
      const code = document.createElement("code");
      code.textContent = edited.trim();
      said.replaceChildren(`Ligne ${snapshot.line} de ${snapshot.file} : `, code);
      said.hidden = false;
      return;
    }
    const line = document.querySelector(`.listing[data-file="${snapshot.file}"] .line[data-line="${snapshot.line}"]`);
    if (!line) return;
    line.setAttribute("aria-current", "step");
    const code = document.createElement("code");
    code.textContent = line.querySelector("code").textContent.trim();
    said.replaceChildren(`Ligne ${snapshot.line} de ${snapshot.file} : `, code);
    said.hidden = false;
    const details = line.closest("details");
    if (details) details.open = true;
    // Beside the terminal, the source scrolls on its own: only it moves, so
    // that the terminal and the variables stay where they are.
    const pane = document.querySelector(".sources");
    if (pane.scrollHeight > pane.clientHeight && getComputedStyle(pane).overflowY === "auto") {
      const top = line.getBoundingClientRect().top - pane.getBoundingClientRect().top;
      if (top < 0 || top + line.offsetHeight > pane.clientHeight) pane.scrollTop += top - pane.clientHeight / 3;
    } else {
      line.scrollIntoView({ block: "nearest" });
    }
  }
}
