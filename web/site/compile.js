// Builds a program that a student has changed, as the site's build builds the
// shipped ones (web/toolchain/build.mjs), with the same build of a program
// (web/toolchain/toolchain.mjs), flags and layout: each of the program's own
// sources compiled, linked with its libraries, made resumable. This file says
// where the build's inputs come from: the editor's text, the site's build,
// or what the page made before. A program
// compiled here from unchanged sources is the module the site ships, byte
// for byte. It runs where the compiler runs, in the compiler's Worker
// (compiler-worker.js) or under Node, and is handed the tools.
//
// The libraries of the program's own directory (the merge's key and files,
// the search of motif2) are the student's to change, so they are compiled
// here from the editor's text once changed; those of common/ and web/, and
// the others while unchanged, come compiled by the site's build, as
// objects. A source is unchanged when every file its compilation read in
// the site's build (clang's dependency list, reads.json) is as it was.
//
// A compilation takes a few seconds, nearly all of them spent in the
// standard headers. So the builder makes, once for each set of standard
// headers that a source includes, a precompiled header of them, and
// compiles a source with it whenever that is the same compilation as
// without it (toolchain.mjs, standardHeaders): when the source's #include
// lines come before its code and the project's headers it reads are the
// site's own. Otherwise, say when a header of the program's directory was
// changed, the source is compiled without, as the site's build compiles
// every source: a precompiled header must never let a source compile that
// lacks an #include. A source compiled before from the same files is not
// compiled again.

import { declaredNames } from "../steps/instrument.mjs";
import {
  ToolchainError,
  instrumentedCopies,
  plainModule,
  precompilable,
  programOf,
  sameBytes,
  standardHeader,
  standardHeaders,
  stepModule,
  toolchain,
} from "../toolchain/toolchain.mjs";

export class Builder {
  // tools: { runClang, binaryen }. build: the site build's description of
  // the programs and libraries (its build.json). files: the project's files
  // that a compilation may include besides the program's own, by path, as
  // bytes. objects: the site build's objects of the shared libraries, by
  // source path; reads: for each source that the site's build compiled, the
  // files of the project its compilation read (its reads.json). store:
  // where the precompiled headers made are kept for the next pages,
  // { get(key), put(key, bytes) } (header-store.js), or null.
  constructor(tools, { build, files, objects, reads = {}, store = null }) {
    this.tools = toolchain(tools);
    this.store = store;
    this.description = build;
    this.files = files;
    this.objects = objects;
    this.reads = reads;
    // Precompiled headers by flags and headers, as promises.
    this.headers = new Map();
    // The compilations done, by source and flags: the files they read and
    // what they gave.
    this.compiled = new Map();
    // The compiler's steps run one at a time: the end of the last one asked.
    this.queue = Promise.resolve();
  }

  load(progress) {
    return this.tools.load(progress);
  }

  // Runs step() once the steps asked before have ended.
  serial(step) {
    const done = this.queue.then(step);
    this.queue = done.catch(() => {});
    return done;
  }

  // The precompiled header of the standard headers (a sorted list) for the
  // flags, made the first time it is asked for; null when there are none,
  // or when they do not compile (the source's compilation then says why).
  header(headers, flags) {
    if (headers.length === 0) return Promise.resolve(null);
    const key = JSON.stringify([flags, headers]);
    if (!this.headers.has(key)) {
      const make = async () => {
        const kept = await this.store?.get(key).catch(() => undefined);
        if (kept) return standardHeader(headers, kept);
        // The files that the flags may include (the step runtime's header)
        // are the site's.
        const bytes = await this.serial(() => this.tools.precompileHeader({ headers, flags, files: this.files }));
        this.store?.put(key, bytes).catch(() => {});
        return standardHeader(headers, bytes);
      };
      this.headers.set(
        key,
        make().catch((error) => {
          if (error instanceof ToolchainError) return null;
          throw error;
        }),
      );
    }
    return this.headers.get(key);
  }

  // The precompiled header a source is compiled with, from these files, or
  // null: see the top of this file.
  async headerFor(source, flags, files) {
    const headers = precompilable(source, files, this.files);
    return headers ? this.header(headers, flags) : null;
  }

  // What to make beforehand for a program's builds: the precompiled headers
  // of its sources as the site has them (those of its directory's
  // libraries are compiled only once changed, and their headers made
  // then). A list of functions that each make one, for the caller to run
  // when it has nothing else to do.
  preparations(name) {
    const program = this.program(name);
    return program.sources.map((source) => () => this.headerFor(source, program.flags, this.files));
  }

  // Whether a source that the site's build compiled reads, from these
  // files, the very files it read there: its object is then the site's.
  unchanged(source, files) {
    const read = this.reads[source];
    return Boolean(read) && read.every((file) => sameBytes(files[file], this.files[file]));
  }

  // Builds a program (its name) from its own files (path → bytes): resolves
  // to { ok, wasm, diagnostics }, diagnostics being the compiler's text,
  // warnings included, and wasm null when a unit does not compile or the
  // link fails. progress(text) is told each stage, in French.
  async build(name, own, progress = () => {}) {
    const work = new Work(this, { ...this.files, ...own }, own, progress);
    const wasm = await plainModule(this.description, name, work);
    return { ok: Boolean(wasm), wasm, diagnostics: work.diagnostics };
  }

  // Builds the program of the step mode from its own files, as the site's
  // build does: each of its sources parsed, instrumented
  // (web/steps/instrument.mjs), and the copies compiled and linked with the
  // step runtime. Resolves to { ok, wasm, table, declared, diagnostics }:
  // table is the instrumenter's table of sites, its files those of the
  // step mode; declared the names of the variables the sources declare.
  async buildSteps(name, own, progress = () => {}) {
    const work = new Work(this, { ...this.files, ...own }, own, progress);
    const instrumented = await instrumentedCopies(this.description, this.program(name).steps.sources, work);
    if (!instrumented) return { ok: false, wasm: null, table: null, diagnostics: work.diagnostics };
    const { copies, table, trees } = instrumented;
    const declared = [...new Set([...trees.values()].flatMap((ast) => [...declaredNames(ast)]))];
    const wasm = await stepModule(this.description, name, copies, work);
    return { ok: Boolean(wasm), wasm, table, declared, diagnostics: work.diagnostics };
  }

  program(name) {
    try {
      return programOf(this.description, name);
    } catch {
      throw new Error(`aucun programme ${name}`);
    }
  }
}

// One build: where its inputs come from (the resolver that the toolchain's
// build of a program asks, toolchain.mjs), what the compiler said so far.
class Work {
  constructor(builder, files, own, progress) {
    this.builder = builder;
    this.tools = builder.tools;
    this.files = files;
    this.own = own;
    this.progress = progress;
    this.diagnostics = "";
  }

  // The object of a source, { path, bytes }, or null when it does not
  // compile. The libraries of the program's own directory are compiled from
  // its files once changed; the others' objects come from the site's build.
  // An instrumented copy is compiled with its source's precompiled header:
  // the step runtime's header, which its flags include before it, changes
  // nothing of it.
  async object({ source, flags, library, copyOf, bytes }) {
    if (library) {
      const shipped = this.builder.objects[source];
      if (shipped && (!(source in this.own) || this.builder.unchanged(source, this.files))) return { path: source, bytes: shipped };
      if (!(source in this.own)) throw new Error(`l'objet de ${source} manque au compilateur du site`);
    }
    const files = copyOf ? { ...this.files, [source]: bytes } : this.files;
    const header = await this.builder.headerFor(copyOf ?? source, copyOf ? this.builder.description.instrumented.find((unit) => unit.source === copyOf).flags : flags, this.files);
    return this.builder.serial(() => this.compile(source, flags, files, header));
  }

  async compile(source, flags, files, header) {
    this.progress(`Compilation de ${source.replace(/^steps\//, "")}…`);
    const key = JSON.stringify([source, flags, header?.text ?? null]);
    const done = this.builder.compiled.get(key);
    let result;
    if (done && done.read.every(([file, bytes]) => sameBytes(files[file], bytes))) result = done.result;
    try {
      if (!result) {
        result = await this.tools.compile({ source, flags, files, header: header ?? undefined });
        this.builder.compiled.set(key, { read: result.dependencies.map((file) => [file, files[file]]), result });
      }
      if (result.diagnostics) this.diagnostics += `${result.diagnostics}\n`;
      return { path: source, bytes: result.object };
    } catch (error) {
      if (!(error instanceof ToolchainError)) throw error;
      this.diagnostics += `${error.diagnostics ?? error.message}\n`;
      return null;
    }
  }

  // The plain compilations come first, as in the site's build: they check
  // the changed sources, which the syntax trees would not (done already
  // when the program was run unchanged since).
  async check(unit) {
    if (this.builder.unchanged(unit.source, this.files)) return true;
    return Boolean(await this.object({ source: unit.source, flags: unit.flags }));
  }

  // The tree is parsed with the precompiled header whatever the source's
  // #include lines: the compilation before has checked them, and without it
  // the tree would hold the standard headers too, and take minutes.
  async tree(unit) {
    const found = standardHeaders(unit.source, this.files);
    const header = found ? await this.builder.header(found.headers, unit.flags) : null;
    return this.builder.serial(() => {
      this.progress(`Analyse de ${unit.source}…`);
      return this.tools.syntaxTree({ source: unit.source, flags: unit.flags, files: this.files, header: header ?? undefined });
    });
  }

  text(source) {
    return this.files[source];
  }

  // Links the program and makes it resumable; null when the link fails.
  module({ objects, archives, linkFlags, waits }) {
    return this.builder.serial(async () => {
      this.progress("Édition des liens…");
      let linked;
      try {
        linked = await this.tools.link({ objects, archives, flags: linkFlags });
      } catch (error) {
        if (!(error instanceof ToolchainError)) throw error;
        this.diagnostics += error.diagnostics ?? error.message;
        return null;
      }
      this.progress("Préparation de l'exécution…");
      return this.tools.makeResumable(linked, waits);
    });
  }
}
