// Builds a program that a student has changed, as the site's build builds the
// shipped ones (web/toolchain/build.mjs), with the same steps
// (web/toolchain/toolchain.mjs), flags and layout: each of the program's own
// sources compiled, linked with its libraries, made resumable. A program
// compiled here from unchanged sources is the module the site ships, byte
// for byte. It runs where the compiler runs, in the compiler's Worker
// (compiler-worker.js) or under Node, and is handed the tools.
//
// The libraries of the program's own directory (the merge's key and files,
// the search of motif2) are the student's to change, so they are compiled
// here from the editor's text once changed; those of common/ and web/, and
// the others while unchanged, come compiled by the site's build, as
// objects.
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

import { InstrumentError, instrument } from "../steps/instrument.mjs";
import { ToolchainError, precompilable, sameBytes, standardHeader, standardHeaders, toolchain } from "../toolchain/toolchain.mjs";

// Thrown when clang or the linker ends on a fault of its own (a trap, a
// stack exhausted) instead of an exit with a status.
export class CompilerCrash extends Error {
  constructor(error) {
    super(String(error?.message ?? error));
    this.name = "CompilerCrash";
  }
}

// Whether clang refused a compilation for its precompiled header, not for
// the source.
const refused = (error) => error instanceof ToolchainError && /precompiled file|PCH file|AST file/.test(error.diagnostics ?? "");

// The tools' steps, with what is not a ToolchainError thrown as a
// CompilerCrash.
async function step(action) {
  try {
    return await action();
  } catch (error) {
    if (error instanceof ToolchainError) throw error;
    throw new CompilerCrash(error);
  }
}

export class Builder {
  // tools: { runClang, binaryen }. build: the site build's description of
  // the programs and libraries (its build.json). files: the project's files
  // that a compilation may include besides the program's own, by path, as
  // bytes. objects: the site build's objects of the shared libraries, by
  // source path. store: where the precompiled headers made are kept for
  // the next pages, { get(key), put(key, bytes) } (header-store.js), or
  // null.
  constructor(tools, { build, files, objects, store = null }) {
    this.tools = toolchain(tools);
    this.store = store;
    this.description = build;
    this.files = files;
    this.objects = objects;
    // Precompiled headers by flags and headers, as promises.
    this.headers = new Map();
    // How many of them this builder made itself, not finding them in the
    // store (the browser tests read it).
    this.headersMade = 0;
    // The compilations done, by source and flags: the files they read and
    // what they gave.
    this.compiled = new Map();
  }

  load(progress) {
    return this.tools.load(progress);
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
        if (kept) return { ...standardHeader(headers, kept), key };
        this.headersMade += 1;
        // The files that the flags may include (the step runtime's header)
        // are the site's.
        const bytes = await step(() => this.tools.precompileHeader({ headers, flags, files: this.files }));
        // Kept before it is used: a page closed or reloaded at once, which
        // ends its Worker, still leaves it to the next.
        await this.store?.put(key, bytes).catch(() => {});
        return { ...standardHeader(headers, bytes), key };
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

  // Forgets a precompiled header that clang refused, here and in the store:
  // the next build that needs it makes it again.
  async forget(header) {
    this.headers.delete(header.key);
    await this.store?.drop(header.key).catch(() => {});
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

  // Whether a source and the project's files it reads are the site's: its
  // object is then the site's build's.
  unchanged(source, files) {
    const found = standardHeaders(source, files);
    return Boolean(found) && found.read.every((file) => sameBytes(files[file], this.files[file]));
  }

  // Builds a program (its name) from its own files (path → bytes): resolves
  // to { ok, wasm, diagnostics }, diagnostics being the compiler's text,
  // warnings included, and wasm null when a unit does not compile or the
  // link fails. progress(text) is told each stage, in French.
  async build(name, own, progress = () => {}) {
    const program = this.program(name);
    const work = new Work(this, { ...this.files, ...own }, progress);
    const objects = [];
    for (const source of program.sources) objects.push(await work.compile(source, program.flags));
    return work.module({ objects, archives: [], libraries: program.libraries, own, linkFlags: program.linkFlags, waits: program.waits });
  }

  // Builds the program of the step mode from its own files, as the site's
  // build does: each of its sources parsed, instrumented
  // (web/steps/instrument.mjs), and the copies compiled and linked with the
  // step runtime. Resolves to { ok, wasm, table, declared, diagnostics }:
  // table is the instrumenter's table of sites, its files those of the step
  // mode, and declared the names of the variables its steps report.
  async buildSteps(name, own, progress = () => {}) {
    const program = this.program(name);
    const { steps } = program;
    const files = { ...this.files, ...own };
    const work = new Work(this, files, progress);
    const units = steps.sources.map((source) => this.description.instrumented.find((unit) => unit.source === source));
    // The plain compilations come first, as in the site's build: they check
    // the changed sources, which the syntax trees below would not (done
    // already when the program was run unchanged since).
    for (const unit of units) if (!this.unchanged(unit.source, files)) await work.compile(unit.source, unit.flags);
    if (!work.ok) return { ok: false, wasm: null, table: null, diagnostics: work.diagnostics };
    const parsed = [];
    for (const unit of units) {
      progress(`Analyse de ${unit.source}…`);
      // The tree is parsed with the precompiled header whatever the
      // source's #include lines: the compilation above has checked them,
      // and without it the tree would hold the standard headers too, and
      // take minutes.
      const found = standardHeaders(unit.source, files);
      const parse = async () => {
        const header = found ? await this.header(found.headers, unit.flags) : null;
        try {
          return await step(() => this.tools.syntaxTree({ source: unit.source, flags: unit.flags, files, header: header ?? undefined }));
        } catch (error) {
          // A kept header that clang refuses is made again.
          if (!(header && refused(error))) throw error;
          await this.forget(header);
          return null;
        }
      };
      const ast = (await parse()) ?? (await parse());
      parsed.push({ path: unit.source, text: new TextDecoder().decode(files[unit.source]), ast });
    }
    let instrumented;
    try {
      instrumented = instrument(parsed);
    } catch (error) {
      if (!(error instanceof InstrumentError)) throw error;
      // A construct that the step mode cannot follow: said as the
      // compiler's messages are, at its place ("file:line:column: text").
      const refusal = /^([^:]+(?::\d+:\d+)?): (.*)$/s.exec(error.message);
      const text = refusal ? `${refusal[1]}: error: pas à pas: ${refusal[2]}` : `error: pas à pas: ${error.message}`;
      return { ok: false, wasm: null, table: null, diagnostics: `${work.diagnostics}${text}\n` };
    }
    const { copies, table, variables } = instrumented;
    const copyFiles = { ...files };
    for (const copy of copies) copyFiles[`steps/${copy.path}`] = new TextEncoder().encode(copy.text);
    const copyWork = new Work(this, copyFiles, progress);
    copyWork.diagnostics = work.diagnostics;
    const objects = [];
    const others = [];
    for (const unit of units) {
      // The copy is compiled with its source's precompiled header: the step
      // runtime's header, which its flags include before it, changes nothing
      // of it.
      const object = await copyWork.compile(`steps/${unit.source}`, unit.copyFlags, await this.headerFor(unit.source, unit.flags, files));
      (program.sources.includes(unit.source) ? objects : others).push(object);
    }
    const result = await copyWork.module({
      objects,
      archives: others.length > 0 ? [others] : [],
      libraries: steps.libraries,
      own: {},
      linkFlags: program.linkFlags,
      waits: steps.waits,
    });
    return { ...result, table, declared: variables };
  }

  program(name) {
    const program = this.description.programs.find((entry) => entry.name === name);
    if (!program) throw new Error(`aucun programme ${name}`);
    return program;
  }
}

// One build's compilations and link: what the compiler said so far, and
// whether every step worked.
class Work {
  constructor(builder, files, progress) {
    this.builder = builder;
    this.tools = builder.tools;
    this.files = files;
    this.progress = progress;
    this.diagnostics = "";
    this.ok = true;
  }

  // The object of a source, { path, bytes }, or null when it does not
  // compile. header: the precompiled header to compile it with, when it is
  // not its own (an instrumented copy is compiled with its source's).
  async compile(source, flags, header) {
    this.progress(`Compilation de ${source.replace(/^steps\//, "")}…`);
    header = header === undefined ? await this.builder.headerFor(source, flags, this.files) : header;
    const key = JSON.stringify([source, flags, header?.text ?? null]);
    const done = this.builder.compiled.get(key);
    let result;
    if (done && done.read.every(([file, bytes]) => sameBytes(this.files[file], bytes))) result = done.result;
    try {
      if (!result) {
        try {
          result = await step(() => this.tools.compile({ source, flags, files: this.files, header: header ?? undefined }));
        } catch (error) {
          // A precompiled header that clang refuses (damaged where it was
          // kept) is forgotten, and the source compiled without it.
          if (!(header && refused(error))) throw error;
          await this.builder.forget(header);
          return this.compile(source, flags, null);
        }
        this.builder.compiled.set(key, { read: result.dependencies.map((file) => [file, this.files[file]]), result });
      }
      if (result.diagnostics) this.diagnostics += `${result.diagnostics}\n`;
      return { path: source, bytes: result.object };
    } catch (error) {
      if (!(error instanceof ToolchainError)) throw error;
      this.diagnostics += `${error.diagnostics ?? error.message}\n`;
      this.ok = false;
      return null;
    }
  }

  // Links the objects with the libraries as the site's build lays them:
  // those linked whole after the program's objects, the others as groups an
  // object is taken from when the program needs it. The libraries of the
  // program's own directory are compiled from own; the others' objects come
  // from the site's build. Then makes the module resumable.
  async module({ objects, archives, libraries, own, linkFlags, waits }) {
    const whole = [...objects];
    const groups = [...archives];
    for (const name of libraries) {
      const library = this.builder.description.libraries[name];
      const compiled = [];
      for (const source of library.sources) {
        const shipped = this.builder.objects[source];
        if (shipped && (!(source in own) || this.builder.unchanged(source, this.files))) compiled.push({ path: source, bytes: shipped });
        else if (source in own) compiled.push(await this.compile(source, library.flags));
        else throw new Error(`l'objet de ${source} manque au compilateur du site`);
      }
      if (library.link === "objects") whole.push(...compiled);
      else groups.push(compiled);
    }
    if (!this.ok) return { ok: false, wasm: null, diagnostics: this.diagnostics };
    this.progress("Édition des liens…");
    let linked;
    try {
      linked = await step(() => this.tools.link({ objects: whole, archives: groups, flags: linkFlags }));
    } catch (error) {
      if (!(error instanceof ToolchainError)) throw error;
      return { ok: false, wasm: null, diagnostics: this.diagnostics + (error.diagnostics ?? error.message) };
    }
    this.progress("Préparation de l'exécution…");
    return { ok: true, wasm: await step(async () => this.tools.makeResumable(linked, waits)), diagnostics: this.diagnostics };
  }
}
