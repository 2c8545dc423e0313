// What a host of the WebAssembly programs (the page, web/site/run/runner.js, and
// Node, web/wasi-run.mjs) and the programs agree on, besides WASI: how an
// import suspends the program, and what the step mode's step() answers.
//
// An import of the program cannot wait: the host's thread must return to its
// event loop to receive a typed line or a click. The build has passed the
// programs through binaryen's asyncify, which lets an import stop the
// program and resume it later. The import starts an "unwind": every function
// returns up to _start, saving its locals and where it was on a stack in
// the buffer that the program exports as exercices_asyncify_data. Once the
// host has what the import waited for, it starts a "rewind" and calls _start
// again, which goes back down the same calls, restoring the locals, into the
// import, which this time goes on. Only _start and the asyncify functions are
// called: in a WASI command every other export would run the constructors
// again.
//
// The buffer opens with two pointers, where the saved data goes next and
// where the buffer ends, which the program sets itself
// (web/support/wasi_host.cc): a rewind takes back everything the unwind has
// saved, so the first pointer is where it started once the program runs
// again, and the host needs neither the buffer's size nor to write into it.

// The answer of the step mode's step(site), bits that the program tests
// (web/support/host_protocol.h): report the variables, pause.
export const STEP_REPORT = 1;
export const STEP_PAUSE = 2;

// The import exercices.first_site of a step module, for a program's table
// of sites ({ files, sites }, its files' sites laid end to end): where the
// sites of the file whose path the program names (its bytes in memory)
// begin in the table. A file that the table does not list begins past its
// end, where no site has a place.
export function firstSites(table) {
  const first = new Map();
  table.sites.forEach((site, index) => {
    if (site && !first.has(table.files[site[0]])) first.set(table.files[site[0]], index);
  });
  const decoder = new TextDecoder();
  return (memory, path, length) => first.get(decoder.decode(new Uint8Array(memory.buffer, path, length))) ?? table.sites.length;
}

const UNWINDING = 1;
const REWINDING = 2;

// A program instance whose imports may suspend it. The host calls run()
// until it returns null; each import that waits calls resuming() first and,
// when that is false, suspend(what) and returns at once.
export class Suspendable {
  constructor(exports) {
    this.exports = exports;
    this.suspended = false;
    this.awaited = null;
  }

  // In an import: true when the program is coming back into it after a
  // wait, the rewind then over.
  resuming() {
    if (this.exports.asyncify_get_state() !== REWINDING) return false;
    this.exports.asyncify_stop_rewind();
    return true;
  }

  // In an import: suspends the program; run() returns what, which the host
  // awaits or calls before running it again.
  suspend(what) {
    this.awaited = what;
    this.exports.asyncify_start_unwind(this.exports.exercices_asyncify_data.value);
  }

  // Runs the program from its start, or resumes it where it was suspended,
  // until it returns (null) or an import suspends it (what that import gave
  // suspend()). A program that ends by proc_exit throws, as the WASI host
  // makes it.
  run() {
    if (this.suspended) this.exports.asyncify_start_rewind(this.exports.exercices_asyncify_data.value);
    this.suspended = false;
    this.exports._start();
    if (this.exports.asyncify_get_state() !== UNWINDING) return null;
    this.exports.asyncify_stop_unwind();
    this.suspended = true;
    return this.awaited;
  }
}
