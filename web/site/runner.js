// Runs one of the exercise programs, a WASI command compiled to WebAssembly,
// in the page's own thread.
//
// The program reads standard input with a blocking fd_read, but a page cannot
// block: it must return to the browser to receive the keys the user types.
// The build has passed the programs through binaryen's asyncify, which lets
// fd_read stop the program and resume it later. When the program asks for
// input and no line has been typed yet, fd_read starts an "unwind": the
// program returns from every function up to _start, saving its locals in a
// buffer the program exports for this. The page then awaits a line, starts a
// "rewind" and calls _start again, which goes back down the same calls,
// restoring the locals, into fd_read, which now finds the line. Only _start
// and the asyncify functions are called: in a WASI command every other export
// would run the constructors again.

import { ConsoleStdout, Fd, PreopenDirectory, WASI, WASIProcExit, wasi } from "../lib/browser_wasi_shim/index.js";
import { localTimeImports } from "./local-time.js";

const UNWINDING = 1;
const REWINDING = 2;
// The size of the buffer that the programs export as exercices_asyncify_data.
const ASYNCIFY_DATA_SIZE = 65536;

// Standard input as a terminal delivers it: the typed lines in order, each
// given out by reads of its own (a read never returns bytes of two lines),
// and an empty entry for each Ctrl-D typed on an empty line, which the next
// read returns as zero bytes, the end of input, once.
export class TerminalInput extends Fd {
  constructor() {
    super();
    this.lines = [];
    this.wake = null;
  }

  push(bytes) {
    this.lines.push(bytes);
    if (this.wake) this.wake();
  }

  get ready() {
    return this.lines.length > 0;
  }

  // Resolves once something is typed, or when stop() is called.
  whenReady() {
    return new Promise((resolve) => {
      this.wake = () => {
        this.wake = null;
        resolve();
      };
    });
  }

  // Called before each fd_read request: the shim may call fd_read below once
  // per buffer of the request, and all of them together make one read.
  beginRead() {
    this.readSome = false;
    this.lineDone = false;
  }

  fd_read(size) {
    const line = this.lines[0];
    if (line === undefined || this.lineDone) return { ret: 0, data: new Uint8Array() };
    if (line.length === 0) {
      if (!this.readSome) {
        this.lines.shift();
        this.lineDone = true;
      }
      return { ret: 0, data: new Uint8Array() };
    }
    const data = line.slice(0, size);
    if (data.length === line.length) {
      this.lines.shift();
      this.lineDone = true;
    } else {
      this.lines[0] = line.subarray(size);
    }
    this.readSome = true;
    return { ret: 0, data };
  }

  fd_fdstat_get() {
    const fdstat = new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0);
    fdstat.fs_rights_base = BigInt(wasi.RIGHTS_FD_READ);
    return { ret: 0, fdstat };
  }
}

// One run of a program. module is a compiled WebAssembly.Module; args the
// command line, program name first; input a TerminalInput; output(bytes) and
// error(bytes) receive what the program writes on descriptors 1 and 2; files
// maps the names of the files in the working directory to shim File objects;
// waiting(yes) is told when the program starts and stops waiting for input.
// run() resolves to { status } when the program ends (status: its exit
// status), to { stopped: true } after stop(), and rejects when the program
// traps.
export class ProgramRun {
  constructor({ module, args, input, output, error, files = new Map(), waiting = () => {} }) {
    this.module = module;
    this.waitingChanged = waiting;
    this.input = input;
    this.directory = new PreopenDirectory(".", files);
    // Without debug: false the shim logs every call to the console.
    this.wasi = new WASI(args, [], [input, new ConsoleStdout(output), new ConsoleStdout(error), this.directory], {
      debug: false,
    });
    this.stopped = false;
  }

  // The files of the working directory after the run, by name.
  get files() {
    return this.directory.dir.contents;
  }

  stop() {
    this.stopped = true;
    if (this.input.wake) this.input.wake();
  }

  async run() {
    let exports = null;
    let data = 0;
    let typed = null;
    const host = this.wasi.wasiImport;
    const input = this.input;
    const fd_read = (fd, iovs, iovsLength, nread) => {
      if (fd === 0) {
        if (exports.asyncify_get_state() === REWINDING) {
          exports.asyncify_stop_rewind();
        } else if (!input.ready) {
          // The buffer starts with where the saved data goes and where it
          // must end; the rest holds the data.
          new Int32Array(exports.memory.buffer, data, 2).set([data + 8, data + ASYNCIFY_DATA_SIZE]);
          exports.asyncify_start_unwind(data);
          typed = input.whenReady();
          return 0;
        }
        input.beginRead();
      }
      return host.fd_read(fd, iovs, iovsLength, nread);
    };
    const instance = await WebAssembly.instantiate(this.module, {
      wasi_snapshot_preview1: { ...host, fd_read },
      ...localTimeImports(),
    });
    exports = instance.exports;
    data = exports.exercices_asyncify_data.value;
    this.wasi.inst = instance;

    for (;;) {
      try {
        exports._start();
      } catch (e) {
        if (e instanceof WASIProcExit) return { status: e.code };
        throw e;
      }
      if (exports.asyncify_get_state() !== UNWINDING) return { status: 0 };
      exports.asyncify_stop_unwind();
      if (this.stopped) return { stopped: true };
      this.waitingChanged(true);
      await typed;
      this.waitingChanged(false);
      if (this.stopped) return { stopped: true };
      exports.asyncify_start_rewind(data);
    }
  }
}
