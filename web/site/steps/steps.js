// The step mode, "Pas à pas": the program runs statement by statement, the
// statement about to run highlighted in the source, its variables in the
// "Variables" panel and, for some exercises, a picture of the algorithm.
//
// It runs a second build of the program (bin/NAME.steps.js, loaded when the
// mode is first asked for) whose statements each begin with a call to the
// page, step(site), the site naming the statement's place in the source: its
// number in the program's table, whose files' sites the program finds with
// first_site(path).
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

import { STEP_PAUSE, STEP_REPORT, firstSites } from "../../host-protocol.mjs";
import { decodeRecords, snapshotOf } from "../../steps/records.mjs";
import { loadScript } from "../load-script.js";
import { pictureOf } from "./pictures/index.js";
import { compileProgram } from "../run/runner.js";
import { latin1Text } from "../run/terminal.js";
import { showVariables } from "./variables.js";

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
  const src = `bin/${program}.steps.js`;
  return loadScript(src).then(() => {
    if (!loaded()) throw new Error(`${src} est incomplet`);
    return loaded();
  });
}

// Where site is in the sources, from the table of sites: { file, line,
// column, endLine, endColumn }, or null for a site of no file the page shows.
function placeOf(table, site) {
  const place = table.sites[site];
  if (!place) return null;
  const [file, line, column, endLine, endColumn] = place;
  return { file: table.files[file], line, column, endLine, endColumn };
}

// The step mode's imports for one run of its program (runner.js), and the
// steering of that run: it pauses at step target (reporting the variables
// there and at the step before, so that the page can mark what the last step
// changed), then wherever next() and continue() send it. paused(stepper) is
// told of each pause.
class Stepper {
  constructor({ table, target, breakpoints, paused }) {
    this.table = table;
    this.firstSite = firstSites(table);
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
  }

  step(site) {
    const count = ++this.count;
    this.site = site;
    if (count === this.stopAt) {
      this.pausing = "step";
      return STEP_REPORT | STEP_PAUSE;
    }
    if (count === this.reportAt) return STEP_REPORT;
    if (this.continuing) {
      if (this.breakpoints[site] === 1) {
        this.pausing = "step";
        return STEP_REPORT | STEP_PAUSE;
      }
      if ((count & 1023) === 0 && performance.now() > this.deadline) {
        this.pausing = "breathe";
        return STEP_PAUSE;
      }
    }
    return 0;
  }

  variables(memory, records, count) {
    this.previous = this.snapshot;
    this.snapshot = snapshotOf({ step: this.count, site: this.site, table: this.table, frames: decodeRecords(memory, records, count) });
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
}

export class StepMode {
  // program: the page's program; session: its runs (session.js);
  // lineNumbers: its source listings (line-numbers.js); stops: the lines
  // marked for "Continuer", { isMarked(file, line), onChange(changed) },
  // those of the listings unless the page says otherwise.
  // changedProgram(progress): the program as "Modifier" has changed it,
  // compiled for the mode ({ wasm, table, declared }: declared the names of
  // the variables it reports), undefined for the worked
  // example's, null when it does not compile; markStep(place): marks the
  // statement in the editor, giving its line's text, or undefined when the
  // sources are not being edited.
  constructor({ program, session, lineNumbers, stops = lineNumbers, changedProgram = async () => undefined, markStep = () => undefined }) {
    this.program = program;
    this.session = session;
    this.lineNumbers = lineNumbers;
    this.stops = stops;
    this.changedProgram = changedProgram;
    this.markStep = markStep;
    const element = (id) => document.getElementById(id);
    this.controls = element("step-controls");
    this.nextButton = element("step-next");
    this.backButton = element("step-back");
    this.continueButton = element("step-continue");
    this.counter = element("step-counter");
    this.said = element("step-line");
    this.panel = element("variables");
    this.variablesList = element("variables-list");
    this.figure = element("picture");
    this.picture = pictureOf(this.program);
    this.stepper = null;
    this.table = null;
    this.module = null;
    this.entries = 0;
    this.loading = false;
    // The program runs again until its next pause: the status says so, not
    // the pause it has left.
    const going = () => session.setState("running", "Programme en cours, pas à pas.");
    this.nextButton.addEventListener("click", () => {
      if (!this.stepper?.resume) return;
      going();
      this.stepper.next();
    });
    this.continueButton.addEventListener("click", () => {
      if (!this.stepper?.resume) return;
      session.notify("continue");
      going();
      this.stepper.continue();
    });
    this.backButton.addEventListener("click", () => this.back());
    stops.onChange(() => {
      if (this.stepper) this.stepper.breakpoints = this.breakpoints();
    });
  }

  // One byte per site, 1 for the sites on marked lines.
  breakpoints() {
    const flags = new Uint8Array(this.table ? this.table.sites.length : 0);
    this.table?.sites.forEach((place, site) => {
      if (place && this.stops.isMarked(this.table.files[place[0]], place[1])) flags[site] = 1;
    });
    return flags;
  }

  // Starts the mode: the program paused before its first statement. given,
  // for a case of "Vérifier": { inputs, lines, clock } that the run starts
  // from instead of the page's.
  async enter(given = null) {
    const inputs = given ? given.inputs : this.session.inputs();
    if (inputs === null) return;
    // A run asked for while the mode loads (a "Lancer", another "Pas à
    // pas") takes its place: this one then neither says nor starts anything.
    const entry = ++this.entries;
    const runs = this.session.runs;
    const latest = () => entry === this.entries && runs === this.session.runs;
    const say = (state, text) => latest() && this.session.setState(state, text);
    say("loading", "Chargement du pas à pas…");
    this.loading = true;
    try {
      // A program changed in "Modifier" is compiled for the mode each time;
      // the worked example's comes from its script, once.
      const changed = await this.changedProgram((text) => say("loading", text));
      if (!latest()) return;
      if (changed === null) {
        say("failed", "Le programme modifié ne compile pas : voyez « Compilation ».");
        return;
      }
      if (changed) {
        this.table = changed.table;
        this.declared = new Set(changed.declared);
        this.module = await WebAssembly.compile(changed.wasm);
        this.changed = true;
      } else if (!this.module || this.changed) {
        const loaded = await loadStepProgram(this.program);
        this.table = loaded.table;
        this.module = await compileProgram(loaded.wasm);
        this.changed = false;
      }
    } catch (e) {
      say("failed", `Le pas à pas n'a pas pu être chargé : ${e.message}`);
      return;
    } finally {
      if (entry === this.entries) this.loading = false;
    }
    if (!latest()) return;
    this.inputs = inputs;
    // The lines typed and the clock's readings, shared by the runs of the
    // mode, which make the same run again.
    this.lines = given ? [...given.lines] : [];
    this.clock = given ? [...given.clock] : [];
    this.controls.hidden = false;
    this.panel.hidden = false;
    // The controls, the terminal and the variables in view, the statement
    // above them scrolled away.
    document.getElementById("run-title").scrollIntoView({ block: "start" });
    this.start(1);
  }

  // Leaves the mode, for a plain run.
  leave() {
    this.entries += 1;
    this.loading = false;
    this.stepper = null;
    this.controls.hidden = true;
    this.panel.hidden = true;
    this.showPlace(null);
  }

  // The sources being edited have changed: the mode, whose marks are the
  // running program's lines, ends, its run stopped, and says why.
  sourcesEdited() {
    if (this.controls.hidden && !this.loading) return;
    const running = this.session.current !== null;
    this.leave();
    const why = "le code a changé depuis son lancement. « Pas à pas » relance le programme modifié.";
    if (running) this.session.stop(`Pas à pas arrêté : ${why}`);
    else this.session.setState("stopped", `Pas à pas quitté : ${why}`);
  }

  // Runs the program afresh, to pause at step target.
  async start(target) {
    const session = this.session;
    const stepper = new Stepper({
      table: this.table,
      target,
      breakpoints: this.breakpoints(),
      paused: (paused) => {
        session.shown.then(() => {
          if (this.stepper === paused) this.pause(paused);
        });
      },
    });
    this.stepper = stepper;
    this.setButtons(false);
    const outcome = await session.run({
      module: this.module,
      inputs: this.inputs,
      lines: this.lines,
      clock: this.clock,
      steps: stepper,
      label: "Programme en cours, pas à pas.",
      waiting: () => {
        if (this.stepper !== stepper) return;
        this.setButtons(false);
        this.counter.textContent = `étape ${stepper.count}`;
        session.terminal.focus();
      },
    });
    if (outcome === null || this.stepper !== stepper) return;
    this.setButtons(false, stepper.count > 1);
    if (outcome.stopped) return;
    // The last statement's variables: reported already when it was reached
    // step by step, otherwise gathered by running to it again, unseen.
    let last = stepper.snapshot && stepper.snapshot.step === stepper.count ? stepper.snapshot : null;
    if (!last && stepper.count > 0) last = await this.replayUnseen(stepper.count);
    if (this.stepper !== stepper || !last) return;
    this.display({ ...last, ended: true }, null, stepper.count);
  }

  // Runs the program to step target without showing anything, beside the
  // session's run; resolves to its snapshot there. It runs as "Continuer"
  // does, letting the page breathe, so that a long replay never holds it.
  async replayUnseen(target) {
    let snapshot = null;
    let run = null;
    const stepper = new Stepper({
      table: this.table,
      target,
      breakpoints: new Uint8Array(this.table.sites.length),
      paused: (paused) => {
        snapshot = paused.snapshot;
        run.stop();
        paused.go();
      },
    });
    stepper.continuing = true;
    stepper.deadline = performance.now() + SLICE_MILLISECONDS;
    const outcome = await this.session.quietRun({
      module: this.module,
      inputs: this.inputs,
      lines: this.lines,
      clock: this.clock,
      steps: stepper,
      started: (started) => (run = started),
    });
    return outcome.failure ? null : snapshot;
  }

  back() {
    const stepper = this.stepper;
    if (!stepper || stepper.count <= 1) return;
    const target = stepper.count - (stepper.resume ? 1 : 0);
    this.start(Math.max(1, target));
  }

  setButtons(paused, canGoBack = this.stepper && this.stepper.count > 1) {
    this.nextButton.disabled = !paused;
    this.continueButton.disabled = !paused;
    this.backButton.disabled = !canGoBack;
  }

  pause(stepper) {
    this.session.setState("paused", `En pause avant l'étape ${stepper.count}.`);
    this.setButtons(true);
    const previous = stepper.previous && stepper.previous.step === stepper.count - 1 ? stepper.previous : null;
    this.display(stepper.snapshot, previous, stepper.count);
  }

  // Shows a snapshot, marking what changed since previous, and the picture
  // of it and of the files of the working directory as the program has
  // written them so far (a Map of names to shim Files).
  display(snapshot, previous, count) {
    this.counter.textContent = snapshot.ended ? `étape ${count}, fin du programme` : `étape ${count}`;
    this.showPlace(snapshot.ended ? null : placeOf(this.table, snapshot.site));
    this.showSnapshot(snapshot, previous);
  }

  // What the program holds at a step, in the Variables panel and the
  // exercise's picture.
  showSnapshot(snapshot, previous) {
    showVariables(this.variablesList, snapshot, previous);
    // A picture of a changed program that no longer declares a variable the
    // picture reads says so, rather than drawing the program as it was.
    const removed = this.picture && this.changed ? this.picture.reads.filter(({ name }) => !this.declared.has(name)) : [];
    if (removed.length > 0) {
      const sentence = document.createElement("p");
      sentence.className = "picture-missing";
      const names = removed.map(({ name }) => name).join(", ");
      sentence.textContent = `Pas de dessin : il lit ${names}, que le programme modifié ne déclare plus.`;
      this.figure.replaceChildren(sentence);
      this.figure.hidden = false;
    } else if (this.picture) {
      // The files of the working directory as the program has written them
      // so far: the step build flushes them at every step it reports.
      const texts = {};
      for (const [name, bytes] of Object.entries(this.session.outputFiles())) texts[name] = latin1Text(bytes);
      this.figure.innerHTML = this.picture.draw(snapshot, texts).svg;
      this.figure.hidden = false;
    }
  }

  // Shows the statement about to run in the listing, and says it beside the
  // controls, where it is seen on a narrow screen too: its line, the part
  // that runs marked.
  showPlace(place) {
    // In "Modifier", the line is marked in the editor of its file instead.
    const edited = this.markStep(place);
    if (edited !== undefined) {
      this.lineNumbers.showCurrent(null);
      this.said.hidden = place === null;
      if (place === null) return;
      const code = document.createElement("code");
      code.textContent = edited.trim();
      this.said.replaceChildren(`Ligne ${place.line} de ${place.file} : `, code);
      return;
    }
    const line = this.lineNumbers.showCurrent(place);
    this.said.hidden = line === null;
    if (line === null) return;
    const characters = [...line.querySelector("code").textContent];
    const to = place.endLine === place.line ? place.endColumn - 1 : characters.length;
    const part = document.createElement("mark");
    part.textContent = characters.slice(place.column - 1, to).join("");
    const code = document.createElement("code");
    code.append(characters.slice(0, place.column - 1).join("").trimStart(), part, characters.slice(to).join("").trimEnd());
    this.said.replaceChildren(`Ligne ${place.line} de ${place.file} : `, code);
  }
}
