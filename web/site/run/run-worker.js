// The Worker in which a program that the student has changed runs. Such a
// program may loop for ever without reading anything, and a program in the
// page's own thread would then freeze the page; a Worker that loops is ended
// from outside (Worker.terminate), so "Arrêter" always works. The program
// runs here exactly as a shipped one runs in the page (runner.js): the same
// WASI host, the same resumable read, the same clock and files. What it
// writes and the lines typed go through messages:
//
//   page → worker  { start: { wasm, args, lines: [bytes], files: { name: bytes }, clock, now } }
//   page → worker  { line: bytes }
//   worker → page  { output: bytes }  { error: bytes }  { waiting: yes }
//   worker → page  { end: outcome | { failure: text }, files: { name: bytes }, clock }
//
// where outcome is the run's, as ProgramRun gives it (endings.js), and a
// failure is an error of the page's own code.

import { joined } from "../../bytes.mjs";
import { ProgramRun, TerminalInput } from "./runner.js";

let input = null;

// What the program writes on a descriptor, sent to the page at most every
// few milliseconds: a program that writes without end would otherwise send
// more messages than the page can take, and the page would stop answering.
// What is held is sent before the program waits for a line, and at its end.
const FLUSH_MILLISECONDS = 20;
const held = { output: [], error: [] };
let lastSent = 0;
function send() {
  for (const [stream, chunks] of Object.entries(held)) {
    if (chunks.length === 0) continue;
    const bytes = joined(chunks);
    chunks.length = 0;
    self.postMessage({ [stream]: bytes }, [bytes.buffer]);
  }
  lastSent = performance.now();
}
function hold(stream, bytes) {
  // Standard output and error keep their order: one is sent before the
  // other is held.
  const other = stream === "output" ? "error" : "output";
  if (held[other].length > 0) send();
  held[stream].push(bytes.slice());
  if (performance.now() - lastSent >= FLUSH_MILLISECONDS) send();
}

self.onmessage = async ({ data }) => {
  if (data.line) {
    input?.push(data.line);
    return;
  }
  const { wasm, args, lines, files, clock, now } = data.start;
  // The calendar clock runs from the page's reading of it.
  const offset = now - Date.now();
  const workerNow = Date.now;
  Date.now = () => workerNow() + offset;
  input = new TerminalInput(lines);
  const run = new ProgramRun({
    module: await WebAssembly.compile(wasm),
    args,
    input,
    output: (bytes) => hold("output", bytes),
    error: (bytes) => hold("error", bytes),
    files,
    waiting: (yes) => {
      send();
      self.postMessage({ waiting: yes });
    },
    clock,
  });
  let end;
  try {
    end = await run.run();
  } catch (e) {
    end = { failure: e.message };
  }
  send();
  self.postMessage({ end, files: run.outputFiles(), clock: run.clock });
};
