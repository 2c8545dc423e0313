// The Worker in which a program that the student has changed runs. Such a
// program may loop for ever without reading anything, and a program in the
// page's own thread would then freeze the page; a Worker that loops is ended
// from outside (Worker.terminate), so "Arrêter" always works. The program
// runs here exactly as a shipped one runs in the page (runner.js): the same
// WASI host, the same resumable read, the same clock and files. What it
// writes and the lines typed go through messages:
//
//   page → worker  { start: { wasm, args, files: { name: bytes }, clock, now } }
//   page → worker  { line: bytes }
//   worker → page  { output: bytes }  { error: bytes }  { waiting: yes }
//   worker → page  { end: { status } | { trap: { name, message } }, files: { name: bytes }, clock }

import { File } from "@bjorn3/browser_wasi_shim";
import { ProgramRun, TerminalInput } from "./runner.js";

let input = null;

self.onmessage = async ({ data }) => {
  if (data.line) {
    input?.push(data.line);
    return;
  }
  const { wasm, args, files, clock, now } = data.start;
  // The calendar clock runs from the page's reading of it.
  const offset = now - Date.now();
  const workerNow = Date.now;
  Date.now = () => workerNow() + offset;
  input = new TerminalInput();
  const run = new ProgramRun({
    module: await WebAssembly.compile(wasm),
    args,
    input,
    output: (bytes) => self.postMessage({ output: bytes.slice() }),
    error: (bytes) => self.postMessage({ error: bytes.slice() }),
    files: new Map(Object.entries(files).map(([name, bytes]) => [name, new File(bytes)])),
    waiting: (yes) => self.postMessage({ waiting: yes }),
    clock,
  });
  let end;
  try {
    end = await run.run();
  } catch (e) {
    end = { trap: { name: e.name, message: e.message } };
  }
  const left = {};
  for (const [name, file] of run.files) if (file.data) left[name] = file.data;
  self.postMessage({ end, files: left, clock: run.clock });
};
