// What the browser tests and the benchmark read of a page where nothing a
// person sees gives it exactly, gathered in window.programPage from what the
// session tells (session.js): the state of the run ("loading", "ready"
// when nothing has run, "running", "waiting", "paused", "ended", "stopped",
// "failed"); how many runs have started and how many times the current one
// has waited for input; its
// standard output (its first megabyte) and error as ISO 8859-1 text, its exit status and the
// files it has left; the terminal's text, scrollback included; when the
// page's first output reached the screen; once "Modifier" has its compiler
// ready, how many precompiled headers it made rather than found kept by an
// earlier page (modifier.js); and, for the benchmark, the memory
// of the last run's program and, after a run in the step mode, its steps and
// when "Continuer" and its end came.

import { latin1Text } from "./run/terminal.js";

const STDOUT_KEPT = 1 << 20;

export function exposeToTests(session, modifier) {
  let run = null;
  let continued = null;
  const probe = {
    state: "loading",
    runs: 0,
    waits: 0,
    stdout: "",
    stderr: "",
    status: null,
    files: {},
    firstOutput: null,
    stepsRun: null,
    screen: () => session.terminal.screenText(),
    headersMade: () => modifier.headersMade,
    programMemory: () => run?.memory?.buffer.byteLength ?? 0,
  };
  window.programPage = probe;
  const told = {
    start({ number }) {
      Object.assign(probe, { runs: number, waits: 0, stdout: "", stderr: "", status: null, files: {} });
    },
    run(detail) {
      run = detail.run;
    },
    state({ state }) {
      probe.state = state;
    },
    output({ bytes, shown }) {
      // A program that writes without end must not fill the page's memory:
      // the first STDOUT_KEPT characters are kept, more than any check reads.
      if (probe.stdout.length < STDOUT_KEPT) probe.stdout += latin1Text(bytes.subarray(0, STDOUT_KEPT - probe.stdout.length));
      if (probe.runs === 1 && probe.firstOutput === null) {
        probe.firstOutput = 0;
        shown.then(() => (probe.firstOutput = performance.now()));
      }
    },
    error({ bytes }) {
      probe.stderr += latin1Text(bytes);
    },
    waiting() {
      probe.waits += 1;
    },
    continue() {
      continued = performance.now();
    },
    end({ outcome, run, steps }) {
      if (!outcome.stopped && !outcome.failure) probe.status = outcome.status;
      probe.files = Object.fromEntries(Object.entries(run.outputFiles()).map(([name, bytes]) => [name, latin1Text(bytes)]));
      if (steps) probe.stepsRun = { steps: steps.count, continued, ended: performance.now() };
    },
  };
  session.listen((type, detail) => told[type]?.(detail));
}
