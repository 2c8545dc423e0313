// The compiler in the page, for the programs a student changes: loaded the
// first time it is needed, from the site's folder compilateur/, which a
// teacher may leave out of the site.
//
// A served page starts the compiler's Worker from its script,
// compilateur/compilateur-worker.js, and hands it the index of the folder's
// plain files (index.json), which the Worker fetches itself
// (compiler-files.js): the browser keeps them, and the compiled code of the
// compiler's WebAssembly modules, for the next visit.
//
// A page opened from disk may run classic scripts but neither fetch files nor
// start a Worker from a file. So the compiler comes there as classic scripts:
// compilateur/compilateur.js gives the code of the two Workers and
// the index of the compiler's files, and compilateur/morceau-N.js the files
// themselves, all laid end to end and cut into pieces of base64 of about
// 10 MB (one script per file would be slower to load, and the largest file
// is 70 MB). Each Worker is started from a Blob URL made of its code, which
// both browsers allow from disk. The pieces go to the compiler's Worker as
// they load, where they are decoded and put together.
//
// A changed program then runs in a Worker of its own (run-worker.js), which
// "Arrêter" ends whatever the program does; WorkerRun below gives the page
// the same interface as a run in the page's thread (runner.js).

import { BuildFailure, buildFailed, compilerCrash, folderMissing, pieceMissing, pieceShort, pieceTimeout, workerDied, workerStart } from "./build-failures.js";
import { fromBase64 } from "../../bytes.mjs";
import { loadScript } from "../load-script.js";

const FOLDER = "compilateur";
const served = () => location.protocol === "http:" || location.protocol === "https:";
const PARALLEL_PIECES = 3;
// How long a script of the compiler part (13 MB), and then the compiler's
// start, may take before the page gives up: more than a slow school
// network or computer takes, less than for ever.
const PIECE_TIMEOUT = 600000;
const START_TIMEOUT = 300000;
// How many finished builds, the last asked for, the page keeps.
const KEPT_RESULTS = 8;

// A Worker made from its code, a classic script in base64.
function workerFrom(base64) {
  const url = URL.createObjectURL(new Blob([fromBase64(base64)], { type: "text/javascript" }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

// Rejects with failure() if promise has not settled within milliseconds.
function within(promise, milliseconds, failure) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new BuildFailure(failure())), milliseconds)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// What a file of the compiler part hands over. Served, the file is
// fetched as text and what it holds taken out of it (fromText); from disk,
// where fetch() is refused, it is a script that runs, and handed() gives
// what it left. Rejects with a BuildFailure that names the file, its
// missing set when the file is not there.
async function loadPart(name, fromText, handed) {
  const failure = (message, missing = false) => Object.assign(new BuildFailure(message), { missing });
  const timely = (promise, otherwise) =>
    within(promise, PIECE_TIMEOUT, () => pieceTimeout(name)).catch((error) => {
      throw error instanceof BuildFailure ? error : otherwise;
    });
  if (served()) {
    const response = await timely(fetch(`${FOLDER}/${name}`), failure(pieceMissing(name)));
    if (!response.ok) throw failure(pieceMissing(name, response.status), response.status === 404);
    return fromText(await timely(response.text(), failure(pieceShort(name))));
  }
  // A script that is not there and one that does not run are told apart
  // no further from disk.
  await timely(loadScript(`${FOLDER}/${name}`), failure(pieceMissing(name), true));
  return handed();
}

// Thrown when the site has no compiler.
export class CompilerMissing extends Error {}

let loading = null;

// Loads the compiler once; progress(text) is told how far it is, in French.
// Resolves to a Compiler, or rejects with CompilerMissing when the site has
// no compilateur/ folder, or with a BuildFailure that says which of its
// files or what of the compiler's start failed; the compiler's Worker is
// then ended. A compiler whose Worker has died is loaded again.
export function loadCompiler(progress = () => {}) {
  loading ??= (async () => {
    progress("Chargement du compilateur…");
    // Scripts added before the page's load event would hold it back, and the
    // browser would show the page loading for as long as the compiler does.
    if (document.readyState !== "complete") await new Promise((resolve) => window.addEventListener("load", resolve, { once: true }));
    if (served()) return fromServer(progress);
    let part;
    try {
      part = await loadPart("compilateur.js", (script) => JSON.parse(script.slice(script.indexOf("=") + 1, script.lastIndexOf(";"))), () => window.exercicesCompiler);
    } catch (error) {
      if (error.missing) throw new CompilerMissing(folderMissing());
      throw error instanceof BuildFailure ? error : new BuildFailure(pieceShort("compilateur.js"));
    }
    if (!part?.index || !part.compilerWorker || !part.runWorker) throw new BuildFailure(pieceShort("compilateur.js"));
    const { index, compilerWorker, runWorker } = part;
    let worker;
    try {
      worker = workerFrom(compilerWorker);
    } catch (error) {
      console.warn("compilateur :", error);
      throw new BuildFailure(workerStart());
    }
    const compiler = new Compiler(worker, () => workerFrom(runWorker));
    worker.postMessage({ index });
    // A few pieces load at once: one is read while another is decoded.
    let loaded = 0;
    let next = 0;
    progress("Chargement du compilateur : 0 %");
    const loadPieces = async () => {
      while (next < index.pieces && !compiler.dead) {
        const piece = next++;
        const name = `morceau-${piece}.js`;
        const text = await loadPart(
          name,
          (script) => script.slice(script.indexOf('"') + 1, script.lastIndexOf('"')),
          () => {
            const text = window.exercicesCompiler.pieces[piece];
            delete window.exercicesCompiler.pieces[piece];
            return text;
          },
        );
        if (compiler.dead) return;
        // A piece that is not whole would leave the compiler waiting for
        // the bytes it lacks.
        const size = Math.min(index.pieceSize, index.size - piece * index.pieceSize);
        if (typeof text !== "string" || text.length !== 4 * Math.ceil(size / 3)) throw new BuildFailure(pieceShort(name));
        worker.postMessage({ piece, text });
        loaded += size;
        progress(`Chargement du compilateur : ${Math.round((100 * loaded) / index.size)} %`);
      }
    };
    try {
      await Promise.all(Array.from({ length: PARALLEL_PIECES }, loadPieces));
      progress("Préparation du compilateur…");
      await within(compiler.ready, START_TIMEOUT, () => workerStart());
    } catch (error) {
      compiler.fail(error);
      throw error;
    }
    return compiler;
  })();
  const started = loading;
  const forget = () => {
    if (loading === started) loading = null;
  };
  started.then((compiler) => compiler.died.then(forget), forget);
  return started;
}

// The compiler of a served page, from the plain files of compilateur/.
async function fromServer(progress) {
  let index;
  try {
    index = await loadPart("index.json", JSON.parse);
  } catch (error) {
    if (error.missing) throw new CompilerMissing(folderMissing());
    throw error instanceof BuildFailure ? error : new BuildFailure(pieceShort("index.json"));
  }
  if (!Array.isArray(index?.files)) throw new BuildFailure(pieceShort("index.json"));
  const script = "compilateur-worker.js";
  let worker;
  try {
    worker = new Worker(`${FOLDER}/${script}`);
  } catch (error) {
    console.warn("compilateur :", error);
    throw new BuildFailure(workerStart());
  }
  const compiler = new Compiler(worker, () => new Worker(`${FOLDER}/programme-worker.js`), script);
  let waiting = [...new Set(index.files.map(({ file }) => file))];
  compiler.loading = ({ loading, waiting: files }) => {
    waiting = files;
    progress(loading < 1 ? `Chargement du compilateur : ${Math.round(100 * loading)} %` : "Préparation du compilateur…");
  };
  progress("Chargement du compilateur : 0 %");
  worker.postMessage({ served: index });
  try {
    await within(compiler.ready, PIECE_TIMEOUT + START_TIMEOUT, () => (waiting.length > 0 ? pieceTimeout(waiting[0]) : workerStart()));
  } catch (error) {
    compiler.fail(error);
    throw error;
  }
  return compiler;
}

// The compiler's Worker, seen from the page. Its start, its builds and
// what it prepares all fail with a BuildFailure once the Worker fails: it
// said it could not start, a piece it was sent was not whole, or it threw
// or died. The Worker is then ended, and died resolves.
//
// runWorker() starts the Worker of a changed program's run; script is the
// name of the compiler's Worker's script in compilateur/ when it was
// started from one, so that a script that cannot be had is told as such.
export class Compiler {
  constructor(worker, runWorker, script = null) {
    this.worker = worker;
    this.runWorker = runWorker;
    this.loading = () => {};
    this.builds = new Map();
    // The results of the builds finished, by what they were built from.
    this.finished = new Map();
    this.prepared = new Map();
    this.progress = () => {};
    this.next = 0;
    this.dead = null;
    this.died = new Promise((resolve) => (this.buried = resolve));
    let started = false;
    this.ready = new Promise((resolve, reject) => {
      this.refuse = reject;
      worker.onerror = (event) => {
        event.preventDefault?.();
        console.warn("compilateur :", event.message);
        if (started || !script) {
          this.fail(new BuildFailure(started ? workerDied() : workerStart()));
          return;
        }
        // A Worker whose script did not load says no more than one that
        // failed: the server is asked for the script to tell them apart.
        fetch(`${FOLDER}/${script}`, { method: "HEAD", cache: "no-store" })
          .then((response) => (response.ok ? workerStart() : pieceMissing(script, response.status)), () => pieceMissing(script))
          .then((text) => this.fail(new BuildFailure(text)));
      };
      worker.onmessageerror = () => this.fail(new BuildFailure(workerDied()));
      worker.onmessage = ({ data }) => {
        if (data.loaded) {
          started = true;
          resolve();
        } else if (data.failed) {
          const { piece, file, status, short, start } = data.failed;
          if (start) console.warn("compilateur :", start);
          const text = piece !== undefined ? pieceShort(`morceau-${piece}.js`) : file === undefined ? workerStart() : short ? pieceShort(file) : pieceMissing(file, status);
          this.fail(new BuildFailure(text));
        } else if (data.loading !== undefined) this.loading(data);
        else if (data.prepared !== undefined) {
          this.prepared.get(data.prepared)?.resolve(data.headersMade);
          this.prepared.delete(data.prepared);
        } else if (data.progress) this.progress(data.progress);
        else if (data.built !== undefined) {
          this.builds.get(data.built)?.resolve(data);
          this.builds.delete(data.built);
        }
      };
    });
    this.ready.catch(() => {});
  }

  // Ends the Worker on a failure: what waits for it rejects with error.
  fail(error) {
    if (this.dead) return;
    this.dead = error;
    this.worker.terminate();
    this.refuse(error);
    for (const waiting of [...this.builds.values(), ...this.prepared.values()]) waiting.reject(error);
    this.builds.clear();
    this.prepared.clear();
    this.buried();
  }

  // A promise of what the Worker answers under id in waiting, rejected if
  // the Worker fails first.
  answer(waiting, id, message) {
    if (this.dead) return Promise.reject(this.dead);
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      this.worker.postMessage(message);
    });
  }

  // Makes beforehand what the builds of a program (its name) need, which
  // takes a few seconds the first time; resolves when it is done, to how
  // many precompiled headers the Worker has made itself so far rather than
  // found kept by an earlier page.
  prepare(program) {
    return this.answer(this.prepared, program, { prepare: program });
  }

  // Builds a program (its name) from its own files (path → text). Resolves
  // to { ok, wasm, diagnostics } (compile.js), and with steps, to the
  // program of the step mode, { ok, wasm, table, diagnostics };
  // progress(text) is told each stage. ahead: built while the student types,
  // ahead of a "Lancer" that will find it (compile.js); it tells nothing of
  // its stages, and rejects with Cancelled once a build of another text is
  // asked for. Rejects with a BuildFailure when the compiler fails.
  // A build finished before from the same files is answered here, at once:
  // the Worker's thread is taken for as long as a step of the compiler runs
  // (the warm-up, a build made ahead), and would answer only after it.
  async build(program, files, progress = () => {}, steps = false, ahead = false) {
    const key = JSON.stringify([program, steps, Object.entries(files).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))]);
    const own = (result) => ({ ...result, wasm: result.wasm && result.wasm.slice() });
    const kept = this.finished.get(key);
    if (kept) {
      this.finished.delete(key);
      this.finished.set(key, kept);
      return own(kept);
    }
    const id = this.next++;
    const encoder = new TextEncoder();
    const bytes = Object.fromEntries(Object.entries(files).map(([name, text]) => [name, encoder.encode(text)]));
    if (!ahead) this.progress = progress;
    const result = await this.answer(this.builds, id, { build: id, program, files: bytes, steps, ahead });
    if (result.failure?.cancelled) throw Object.assign(new Error("build made ahead, cancelled by a newer text"), { cancelled: true });
    if (result.failure) {
      console.warn("compilateur :", result.failure.detail);
      throw new BuildFailure(result.failure.crash ? compilerCrash() : buildFailed());
    }
    this.finished.set(key, result);
    while (this.finished.size > KEPT_RESULTS) this.finished.delete(this.finished.keys().next().value);
    return own(result);
  }

  // A run of a built program in a Worker of its own; options as ProgramRun's
  // (runner.js), with the module's bytes as wasm and the files as bytes.
  run(options) {
    return new WorkerRun(this.runWorker(), options);
  }
}

// What the page gives a run's typed lines to: push(bytes).
class WorkerInput {
  constructor(worker) {
    this.worker = worker;
  }

  push(bytes) {
    this.worker.postMessage({ line: bytes });
  }
}

// A run in a Worker, with ProgramRun's interface and outcomes (endings.js):
// a trap ends it as it ends a run in the page. The lines of input it starts
// with go to the Worker before the program starts (a line read there is not
// shown again: a changed program's plain run starts with none). It runs no
// program of the step mode, whose pauses are steered from the page's thread
// (steps.js). files are the files of the working directory after the run,
// as a Map of name → { data }.
export class WorkerRun {
  constructor(worker, { wasm, args, input, output: show, error, files = {}, waiting = () => {}, clock = [], steps = null }) {
    if (steps) throw new Error("WorkerRun runs no program of the step mode");
    this.worker = worker;
    // The program waits, or ends, once what it wrote before is shown: the
    // terminal draws at its own pace, and cuts what it cannot draw in time
    // (terminal.js), so the output goes to it as it comes.
    let shown = Promise.resolve();
    let after = Promise.resolve();
    const later = (action) => {
      after = after.then(() => shown).then(action);
    };
    this.input = new WorkerInput(worker);
    this.clock = clock;
    this.files = files;
    this.stopped = false;
    this.ended = new Promise((resolve) => {
      this.end = resolve;
      worker.onmessage = ({ data }) => {
        // Messages the Worker sent before it was ended may still come.
        if (this.stopped) return;
        if (data.output) shown = show(data.output);
        else if (data.error) error(data.error);
        else if (data.waiting !== undefined) later(() => waiting(data.waiting));
        else if (data.end) {
          this.files = data.files;
          this.clock = data.clock;
          worker.terminate();
          later(() => resolve(data.end.failure ? { failure: new Error(data.end.failure) } : data.end));
        }
      };
      worker.onerror = (event) => {
        worker.terminate();
        resolve({ failure: new Error(event.message || "le Worker du programme s'est arrêté") });
      };
    });
    // The Worker's calendar clock is set to the page's, which a test may
    // have fixed.
    worker.postMessage({ start: { wasm, args, lines: input ? [...input.lines] : [], files, clock, now: Date.now() } });
  }

  run() {
    return this.ended;
  }

  // The files of the working directory, { name: bytes }: those the program
  // started from until it has ended.
  outputFiles() {
    return this.files;
  }

  stop() {
    this.stopped = true;
    this.worker.terminate();
    this.end({ stopped: true });
  }
}
