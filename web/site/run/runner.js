// Runs one of the exercise programs, a WASI command compiled to WebAssembly,
// in the page's own thread.
//
// The program reads standard input with a blocking fd_read, but a page cannot
// block: it must return to the browser to receive the keys the user types.
// When the program asks for input and no line has been typed yet, fd_read
// suspends it (asyncify, web/host-protocol.mjs): the program returns from
// every call up to _start, the page awaits a line, and then resumes the
// program, which goes back down the same calls into fd_read, which now finds
// the line.
//
// The program of the step mode has one more import that waits, pause, which
// the same mechanism suspends before a statement until the page says "go
// on" (steps.js).

import { ConsoleStdout, Fd, File, PreopenDirectory, WASI, WASIProcExit, wasi } from "@bjorn3/browser_wasi_shim";
import { fromBase64 } from "../../bytes.mjs";
import { Suspendable } from "../../host-protocol.mjs";
import { utcOffset } from "../../local-time.mjs";
import { TRAP_STATUS, trapOf } from "./endings.js";

// Standard input as a terminal delivers it: the typed lines in order, each
// given out by reads of its own (a read never returns bytes of two lines),
// and an empty entry for each Ctrl-D typed on an empty line, which the next
// read returns as zero bytes, the end of input, once. consumed(line) is told
// of each line as a read takes it whole.
export class TerminalInput extends Fd {
  constructor(lines = [], consumed = () => {}) {
    super();
    this.lines = [...lines];
    this.consumed = consumed;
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
        this.consumed(this.lines.shift());
        this.lineDone = true;
      }
      return { ret: 0, data: new Uint8Array() };
    }
    const data = line.slice(0, size);
    if (data.length === line.length) {
      this.consumed(this.lines.shift());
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

// A program as its script hands it over, its bytes in base64, compiled.
export function compileProgram(base64) {
  return WebAssembly.compile(fromBase64(base64));
}

// One run of a program. module is a compiled WebAssembly.Module; args the
// command line, program name first; input a TerminalInput; output(bytes) and
// error(bytes) receive what the program writes on descriptors 1 and 2; files
// gives the bytes of the files in the working directory by name;
// waiting(yes) is told when the program starts and stops waiting for input.
// clock is the list of the calendar clock's readings, in milliseconds: the
// program's n-th reading gets the n-th entry, and one read beyond the list is
// taken from the browser's clock and added to it, so that runs given the same
// list read the same times.
// steps, for the program of the step mode, gives its imports: step(site),
// variables(memory, records, count), firstSite(memory, path, length) and
// paused(), a promise of the moment to go on. run() resolves to the run's outcome (endings.js): { status } when
// the program ends (status: its exit status), { stopped: true } after
// stop(), { status: TRAP_STATUS, trap, message } when it traps; it rejects
// only on an error of the page's own code.
export class ProgramRun {
  constructor({ module, args, input, output, error, files = {}, waiting = () => {}, clock = [], steps = null }) {
    this.module = module;
    this.waitingChanged = waiting;
    this.input = input;
    this.steps = steps;
    this.clock = clock;
    this.clockReads = 0;
    const contents = new Map(Object.entries(files).map(([name, bytes]) => [name, new File(bytes)]));
    this.directory = new PreopenDirectory(".", contents);
    // Without debug: false the shim logs every call to the console.
    // The last write on standard error tells a failed allocation from
    // another abort.
    this.lastError = "";
    const errorWritten = (bytes) => {
      this.lastError = String.fromCharCode(...bytes.subarray(0, 200));
      error(bytes);
    };
    this.wasi = new WASI(args, [], [input, new ConsoleStdout(output), new ConsoleStdout(errorWritten), this.directory], {
      debug: false,
    });
    this.stopped = false;
    this.wakeStopped = null;
  }

  // The bytes of the files of the working directory, by name: after the
  // run, those it has left.
  outputFiles() {
    const files = {};
    for (const [name, file] of this.directory.dir.contents) files[name] = file.data;
    return files;
  }

  stop() {
    this.stopped = true;
    if (this.input.wake) this.input.wake();
    if (this.wakeStopped) this.wakeStopped();
  }

  // The calendar clock in milliseconds, as the list of readings gives it.
  now() {
    const index = this.clockReads++;
    if (index >= this.clock.length) this.clock.push(Date.now());
    return this.clock[index];
  }

  async run() {
    let program = null;
    const host = this.wasi.wasiImport;
    const input = this.input;

    const fd_read = (fd, iovs, iovsLength, nread) => {
      if (fd === 0) {
        if (!program.resuming() && !input.ready) {
          program.suspend(() => this.inputTyped());
          return 0;
        }
        input.beginRead();
      }
      return host.fd_read(fd, iovs, iovsLength, nread);
    };
    const clock_time_get = (id, precision, time) => {
      if (id !== wasi.CLOCKID_REALTIME) return host.clock_time_get(id, precision, time);
      new DataView(this.memory.buffer).setBigUint64(time, BigInt(this.now()) * 1000000n, true);
      return 0;
    };
    const own = { utc_offset: (seconds) => utcOffset(seconds) };
    if (this.steps) {
      const steps = this.steps;
      own.step = (site) => steps.step(site);
      own.variables = (records, count) => steps.variables(this.memory, records, count);
      own.first_site = (path, length) => steps.firstSite(this.memory, path, length);
      own.pause = () => {
        if (!program.resuming()) program.suspend(() => this.paused());
      };
    }
    const instance = await WebAssembly.instantiate(this.module, {
      wasi_snapshot_preview1: { ...host, fd_read, clock_time_get },
      exercices: own,
    });
    this.memory = instance.exports.memory;
    this.wasi.inst = instance;
    program = new Suspendable(instance.exports);

    for (;;) {
      let awaited;
      try {
        awaited = program.run();
      } catch (e) {
        if (e instanceof WASIProcExit) return { status: e.code };
        const trap = trapOf(e, this.memory, this.lastError);
        if (trap === null) throw e;
        return { status: TRAP_STATUS, trap, message: e.message };
      }
      if (awaited === null) return { status: 0 };
      if (this.stopped) return { stopped: true };
      await awaited();
      if (this.stopped) return { stopped: true };
    }
  }

  async inputTyped() {
    this.waitingChanged(true);
    await this.input.whenReady();
    this.waitingChanged(false);
  }

  // A pause of the step mode, which stop() ends too.
  paused() {
    return new Promise((resolve) => {
      this.wakeStopped = resolve;
      this.steps.paused().then(resolve);
    });
  }
}
