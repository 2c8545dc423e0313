// The compiler in the page, for the programs a student changes: loaded the
// first time it is needed, from the site's folder compilateur/, which a
// teacher may leave out of the site.
//
// A page opened from disk may run classic scripts but neither fetch files nor
// start a Worker from a file. So the compiler comes as classic scripts:
// compilateur/compilateur.js gives the code of the two Workers and
// the index of the compiler's files, and compilateur/morceau-N.js the files
// themselves, all laid end to end and cut into pieces of base64 of about
// 10 MB (one script per file would be slower to load, and the largest file
// is 70 MB). Each Worker is started from a Blob URL made of its code, which
// both browsers allow from disk. The pieces go to the compiler's Worker as
// they load, where they are decoded and put together. A served page reads
// the same scripts as text instead of running them (loadPart).
//
// A changed program then runs in a Worker of its own (run-worker.js), which
// "Arrêter" ends whatever the program does; WorkerRun below gives the page
// the same interface as a run in the page's thread (runner.js).

import { fromBase64, joined } from "../bytes.mjs";
import { loadScript } from "./load-script.js";

const FOLDER = "compilateur";
const PARALLEL_PIECES = 3;

// A Worker made from its code, a classic script in base64.
function workerFrom(base64) {
  const url = URL.createObjectURL(new Blob([fromBase64(base64)], { type: "text/javascript" }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

// What a script of the compiler part hands over. Served, the script is
// fetched as text and what it holds taken out of it (fromText), many times
// faster than running a script of megabytes; from disk, where fetch() is
// refused, the script runs, and handed() gives what it left.
async function loadPart(name, fromText, handed) {
  if (location.protocol === "http:" || location.protocol === "https:") {
    const response = await fetch(`${FOLDER}/${name}`);
    if (!response.ok) throw new Error(`${name} : ${response.status}`);
    return fromText(await response.text());
  }
  await loadScript(`${FOLDER}/${name}`);
  return handed();
}

// Thrown when the site has no compiler.
export class CompilerMissing extends Error {}

let loading = null;

// Loads the compiler once; progress(text) is told how far it is, in French.
// Resolves to a Compiler, or rejects with CompilerMissing when the site has
// no compilateur/ folder.
export function loadCompiler(progress = () => {}) {
  loading ??= (async () => {
    progress("Chargement du compilateur…");
    // Scripts added before the page's load event would hold it back, and the
    // browser would show the page loading for as long as the compiler does.
    if (document.readyState !== "complete") await new Promise((resolve) => window.addEventListener("load", resolve, { once: true }));
    let part;
    try {
      part = await loadPart("compilateur.js", (script) => JSON.parse(script.slice(script.indexOf("=") + 1, script.lastIndexOf(";"))), () => window.exercicesCompiler);
    } catch {
      throw new CompilerMissing(
        "« Modifier » a besoin du compilateur, qui n'est pas dans ce site : le dossier compilateur/ en a été retiré.",
      );
    }
    const { index, compilerWorker, runWorker } = part;
    const worker = workerFrom(compilerWorker);
    const compiler = new Compiler(worker, runWorker);
    worker.postMessage({ index });
    // A few pieces load at once: one is read while another is decoded.
    let loaded = 0;
    let next = 0;
    progress("Chargement du compilateur : 0 %");
    const loadPieces = async () => {
      while (next < index.pieces) {
        const piece = next++;
        const text = await loadPart(
          `morceau-${piece}.js`,
          (script) => script.slice(script.indexOf('"') + 1, script.lastIndexOf('"')),
          () => {
            const text = window.exercicesCompiler.pieces[piece];
            delete window.exercicesCompiler.pieces[piece];
            return text;
          },
        );
        worker.postMessage({ piece, text });
        loaded += Math.min(index.pieceSize, index.size - piece * index.pieceSize);
        progress(`Chargement du compilateur : ${Math.round((100 * loaded) / index.size)} %`);
      }
    };
    await Promise.all(Array.from({ length: PARALLEL_PIECES }, loadPieces));
    progress("Préparation du compilateur…");
    await compiler.ready;
    return compiler;
  })();
  loading.catch(() => (loading = null));
  return loading;
}

export class Compiler {
  constructor(worker, runWorker) {
    this.worker = worker;
    this.runWorker = runWorker;
    this.builds = new Map();
    this.progress = () => {};
    this.ready = new Promise((resolve, reject) => {
      worker.onerror = (event) => reject(new Error(event.message || "le compilateur n'a pas démarré"));
      worker.onmessage = ({ data }) => {
        if (data.loaded) resolve();
        else if (data.prepared !== undefined) this.prepared.get(data.prepared)?.();
        else if (data.progress) this.progress(data.progress);
        else if (data.built !== undefined) {
          this.builds.get(data.built)(data);
          this.builds.delete(data.built);
        }
      };
    });
    this.next = 0;
    this.prepared = new Map();
  }

  // Makes beforehand what the builds of a program (its name) need, which
  // takes a few seconds the first time; resolves when it is done.
  prepare(program) {
    return new Promise((resolve) => {
      this.prepared.set(program, resolve);
      this.worker.postMessage({ prepare: program });
    });
  }

  // Builds a program (its name) from its own files (path → text). Resolves
  // to { ok, wasm, diagnostics } (compile.js), and with steps, to the
  // program of the step mode, { ok, wasm, table, diagnostics };
  // progress(text) is told each stage. ahead: built while the student types,
  // ahead of a "Lancer" that will find it (compile.js); it tells nothing of
  // its stages, and rejects once a build of another text is asked for.
  async build(program, files, progress = () => {}, steps = false, ahead = false) {
    const id = this.next++;
    const encoder = new TextEncoder();
    const bytes = Object.fromEntries(Object.entries(files).map(([name, text]) => [name, encoder.encode(text)]));
    if (!ahead) this.progress = progress;
    const result = await new Promise((resolve) => {
      this.builds.set(id, resolve);
      this.worker.postMessage({ build: id, program, files: bytes, steps, ahead });
    });
    if (result.failure) throw new Error(result.failure);
    return result;
  }

  // A run of a built program in a Worker of its own; options as ProgramRun's
  // (runner.js), with the module's bytes as wasm and the files as bytes.
  run(options) {
    return new WorkerRun(workerFrom(this.runWorker), options);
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

// What a trap of the program means, in French.
function trapText({ name, message }) {
  if (/unreachable/i.test(message)) return "le programme s'est arrêté de lui-même (abort), par exemple faute de mémoire";
  if (/out of bounds/i.test(message)) return "accès à la mémoire hors de ses limites";
  if (/divide by zero|division by zero/i.test(message)) return "division entière par zéro";
  if (/call stack|too much recursion/i.test(message)) return "trop d'appels imbriqués (une récursion sans fin ?)";
  if (/memory/i.test(message)) return "mémoire épuisée";
  return `erreur d'exécution (${name} : ${message})`;
}

// The exit status of a program ended by a trap: that of a native program
// that aborts.
export const TRAP_STATUS = 134;

// A run in a Worker, with ProgramRun's interface: run() resolves to
// { status } when the program ends, { stopped: true } after stop(), and, after
// a trap, { status: TRAP_STATUS, trap: French text }; files are the files of
// the working directory after the run, as a Map of name → { data }.
export class WorkerRun {
  constructor(worker, { wasm, args, output: show, error, files = {}, waiting = () => {}, clock = [] }) {
    this.worker = worker;
    // The output comes as fast as the program writes it; while the screen
    // is still drawing what came before, what comes meanwhile is held and
    // given as one piece, so that the page does as many writes as it can
    // draw, however much the program writes.
    let drawing = null;
    let waitingOutput = [];
    const output = (bytes) => {
      waitingOutput.push(bytes);
      if (drawing) return drawing;
      const next = () => {
        const chunks = waitingOutput;
        waitingOutput = [];
        return Promise.resolve(show(joined(chunks))).then(() => (waitingOutput.length > 0 && !this.stopped ? next() : (drawing = null)));
      };
      drawing = next();
      return drawing;
    };
    let after = Promise.resolve();
    const later = (action) => {
      after = after.then(() => drawing).then(action);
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
        if (data.output) output(data.output);
        else if (data.error) error(data.error);
        // The program waits, or ends, once what it wrote before is shown.
        else if (data.waiting !== undefined) later(() => waiting(data.waiting));
        else if (data.end) {
          this.files = data.files;
          this.clock = data.clock;
          worker.terminate();
          later(() => resolve(data.end.trap ? { status: TRAP_STATUS, trap: trapText(data.end.trap) } : data.end));
        }
      };
      worker.onerror = (event) => {
        worker.terminate();
        resolve({ status: TRAP_STATUS, trap: trapText({ name: "Error", message: event.message ?? "" }) });
      };
    });
    // The Worker's calendar clock is set to the page's, which a test may
    // have fixed.
    worker.postMessage({ start: { wasm, args, files, clock, now: Date.now() } });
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
