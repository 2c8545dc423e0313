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

import { InstrumentError } from "../../steps/instrument.mjs";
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
  stepTable,
  toolchain,
} from "../../toolchain/toolchain.mjs";

const decoder = new TextDecoder();

// How many builds, the last asked for, are kept with their modules.
const KEPT_BUILDS = 8;

// The order in which the compiler's steps are run: those of a build that
// the student waits for ("Lancer", "Pas à pas"), then those of a build made
// while the student types, then the building of the program as the site
// has it, made to warm the compiler and keep what the step mode reuses.
const PRIORITY = { waited: 0, ahead: 1, warm: 2 };

// The flags added to the site's for a source whose compilation reads a file
// that the student changed. The optimizer may take a loop with no effect
// for one that ends, and remove it or turn it into a trap: compiled with
// these, it runs as written, until "Arrêter" or a time limit ends it. A
// source left as the site has it keeps the site's flags, and so its object;
// the precompiled headers, made with the site's flags, serve both.
export const CHANGED_FLAGS = ["-fno-finite-loops"];

// What a build made ahead that is no longer wanted is rejected with.
export class Cancelled extends Error {
  constructor() {
    super("build cancelled");
    this.name = "Cancelled";
  }
}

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

// A step of the tools, with what is neither a ToolchainError nor a
// Cancelled thrown as a CompilerCrash.
async function crashes(step) {
  try {
    return await step();
  } catch (error) {
    if (error instanceof ToolchainError || error instanceof Cancelled) throw error;
    throw new CompilerCrash(error);
  }
}

export class Builder {
  // tools: { runClang, binaryen }. build: the site build's description of
  // the programs and libraries (its build.json). files: the project's files
  // that a compilation may include besides the program's own, by path, as
  // bytes. objects: the site build's objects of the shared libraries, by
  // source path, and of the step sources' instrumented copies, by the
  // copy's path (steps/SOURCE); reads: for each source that the site's
  // build compiled, the files of the project its compilation read (its
  // reads.json); steps: for each step source, its copy's part of the site
  // table, { sites, variables } (its step-units.json). store: where the
  // precompiled headers made are kept for the next pages,
  // { get(key), put(key, bytes) } (header-store.js), or null.
  constructor(tools, { build, files, objects, reads = {}, steps = {}, store = null }) {
    this.tools = toolchain(tools);
    this.store = store;
    this.description = build;
    this.files = files;
    this.objects = objects;
    this.reads = reads;
    this.steps = steps;
    // Precompiled headers by flags and headers, as promises.
    this.headers = new Map();
    // How many of them this builder made itself, not finding them in the
    // store (the browser tests read it).
    this.headersMade = 0;
    // The compilations done, by source and flags: the files they read and
    // what they gave.
    this.compiled = new Map();
    // The syntax trees parsed, by source and flags: the files they read and
    // the tree.
    this.trees = new Map();
    // The builds asked for, by what they are built from, as promises of
    // their results; the last few are kept.
    this.results = new Map();
    // The compiler's steps run one at a time, by priority (PRIORITY).
    this.pending = [];
    this.running = false;
    this.scheduled = false;
  }

  load(progress) {
    return this.tools.load(progress);
  }

  // Runs step() once the compiler is free and no step of a higher priority
  // is left, in the order asked among those of one priority. work: what it
  // is for, { priority, cancelled } (a Work), a step no longer wanted being
  // rejected with Cancelled; none is a step waited for.
  serial(step, work = null) {
    return new Promise((resolve, reject) => {
      this.pending.push({ step, work, resolve, reject });
      this.schedule();
    });
  }

  // A step holds the thread for as long as it runs, and the next is chosen
  // only once the messages that came meanwhile are taken: a build waited for
  // among them goes first.
  schedule() {
    if (this.scheduled) return;
    this.scheduled = true;
    setTimeout(() => {
      this.scheduled = false;
      this.nextStep();
    }, 0);
  }

  async nextStep() {
    if (this.running || this.pending.length === 0) return;
    const priority = ({ work }) => work?.priority ?? PRIORITY.waited;
    const first = this.pending.reduce((best, task, index) => (priority(task) < priority(this.pending[best]) ? index : best), 0);
    const [{ step, work, resolve, reject }] = this.pending.splice(first, 1);
    this.running = true;
    try {
      if (work?.cancelled) throw new Cancelled();
      resolve(await crashes(step));
    } catch (error) {
      reject(error);
    } finally {
      this.running = false;
      this.schedule();
    }
  }

  // A build of a program from its own files, made once for the same files:
  // a second "Lancer" with the same text finds it, and one pressed while the
  // same build is made ahead waits for it only. priority: that of its
  // steps (PRIORITY); one made ahead of a "Lancer" while the student types
  // is dropped (rejected with Cancelled) once a build of other files is
  // asked for.
  kept(name, own, steps, progress, priority = PRIORITY.waited) {
    const key = JSON.stringify([name, steps, Object.entries(own).map(([path, bytes]) => [path, decoder.decode(bytes)]).sort()]);
    for (const [other, { work }] of this.results) {
      if (other !== key && work.priority === PRIORITY.ahead) work.cancelled = true;
    }
    let entry = this.results.get(key);
    if (entry && entry.work.cancelled) entry = undefined;
    if (!entry) {
      const work = new Work(this, { ...this.files, ...own }, own, progress, priority);
      const made = steps ? this.makeSteps(name, work) : plainModule(this.description, name, work).then((wasm) => ({ ok: Boolean(wasm), wasm, diagnostics: work.diagnostics }));
      entry = { work, made };
      this.results.set(key, entry);
      made.catch(() => this.results.get(key) === entry && this.results.delete(key));
      while (this.results.size > KEPT_BUILDS) this.results.delete(this.results.keys().next().value);
    } else if (priority < entry.work.priority) {
      entry.work.priority = priority;
      // Waited for from now on, and telling how far it is.
      if (priority === PRIORITY.waited) entry.work.progress = progress;
    }
    // Each caller has its own module: the Worker hands it over to the page.
    return entry.made.then((result) => ({ ...result, wasm: result.wasm && result.wasm.slice() }));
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
        const bytes = await this.serial(() => this.tools.precompileHeader({ headers, flags, files: this.files }));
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

  // The precompiled header a source's syntax tree is parsed with, from
  // these files: that of its standard headers and, while they are the
  // site's, of the project's headers it reads. Their declarations are then
  // left out of the tree, which the instrumenter passes over: the tree of a
  // series-1 program is a tenth as long, and parsed in a seventh of the
  // time. null when the source includes no file this can tell; the
  // standard headers alone when a header of the project was changed, or
  // the whole does not compile (the parse then says why).
  async treeHeaderFor(source, flags, files) {
    const found = standardHeaders(source, files);
    if (!found) return null;
    const project = found.read.slice(1);
    const site = project.length > 0 && project.every((file) => sameBytes(files[file], this.files[file]));
    return (site && (await this.header([...found.headers, ...project.map((file) => `"${file}"`)], flags))) || this.header(found.headers, flags);
  }

  // What to make beforehand for a program's builds: the precompiled headers
  // of its sources as the site has them (those of its directory's
  // libraries are compiled only once changed, and their headers made
  // then), for their compilations and for the syntax trees of the step
  // mode. A list of functions that each make one, for the caller to run
  // when it has nothing else to do.
  // The last one builds the program as the site has it, so that the
  // student's first build is not the browser's first run of the compiler's
  // code. (The step mode of the program as the site has it is the site's
  // own, which the page has.)
  preparations(name) {
    const program = this.program(name);
    const units = this.description.instrumented.filter(({ source }) => program.sources.includes(source) && program.steps?.sources.includes(source));
    return [
      ...program.sources.map((source) => () => this.headerFor(source, program.flags, this.files)),
      ...units.map(({ source, flags }) => () => this.treeHeaderFor(source, flags, this.files)),
      () => this.kept(name, {}, false, () => {}, PRIORITY.warm).catch(() => {}),
    ];
  }

  // Whether a source that the site's build compiled reads, from these
  // files, the very files it read there: its object is then the site's.
  unchanged(source, files) {
    const read = this.reads[source];
    return Boolean(read) && read.every((file) => sameBytes(files[file], this.files[file]));
  }

  // The instrumented copy of a step source as the site's build made it,
  // { object, sites, variables }, when the source is unchanged in these
  // files: a copy depends on nothing but its source and the files its
  // compilation reads, so it is the site's, and neither checked, parsed,
  // instrumented nor compiled here. null otherwise.
  shippedCopy(source, files) {
    const part = this.steps[source];
    const object = this.objects[`steps/${source}`];
    return part && object && this.unchanged(source, files) ? { object, ...part } : null;
  }

  // Builds a program (its name) from its own files (path → bytes): resolves
  // to { ok, wasm, diagnostics }, diagnostics being the compiler's text,
  // warnings included, and wasm null when a unit does not compile or the
  // link fails. progress(text) is told each stage, in French.
  // ahead: made ahead of a "Lancer", while the student types (see kept).
  build(name, own, progress = () => {}, { ahead = false } = {}) {
    return this.kept(name, own, false, progress, ahead ? PRIORITY.ahead : PRIORITY.waited);
  }

  // Builds the program of the step mode from its own files, as the site's
  // build does: each of its sources parsed, instrumented
  // (web/steps/instrument.mjs), and the copies compiled and linked with the
  // step runtime; those of the sources left unchanged are the site's
  // (shippedCopy), and only the others are made here. Resolves to { ok,
  // wasm, table, declared, diagnostics }: table is the table of sites, its
  // files those of the step mode, their sites laid end to end; declared the
  // names of the variables its steps report.
  buildSteps(name, own, progress = () => {}, { ahead = false } = {}) {
    return this.kept(name, own, true, progress, ahead ? PRIORITY.ahead : PRIORITY.waited);
  }

  async makeSteps(name, work) {
    const { sources } = this.program(name).steps;
    let instrumented;
    try {
      instrumented = await instrumentedCopies(this.description, sources.filter((source) => !this.shippedCopy(source, work.files)), work);
    } catch (error) {
      if (!(error instanceof InstrumentError)) throw error;
      // A construct that the step mode cannot follow: said as the
      // compiler's messages are, at its place ("file:line:column: text").
      const refusal = /^([^:]+(?::\d+:\d+)?): (.*)$/s.exec(error.message);
      const text = refusal ? `${refusal[1]}: error: pas à pas: ${refusal[2]}` : `error: pas à pas: ${error.message}`;
      return { ok: false, wasm: null, table: null, diagnostics: `${work.diagnostics}${text}\n` };
    }
    if (!instrumented) return { ok: false, wasm: null, table: null, diagnostics: work.diagnostics };
    const copies = sources.map(
      (source) => instrumented.find((copy) => copy.source === source) ?? { source, path: `steps/${source}`, ...this.steps[source] },
    );
    const { table, variables } = stepTable(copies);
    const wasm = await stepModule(this.description, name, copies, work);
    return { ok: Boolean(wasm), wasm, table, declared: variables, diagnostics: work.diagnostics };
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
  constructor(builder, files, own, progress, priority) {
    this.builder = builder;
    this.tools = builder.tools;
    this.files = files;
    this.own = own;
    this.progress = progress;
    this.priority = priority;
    this.cancelled = false;
    this.diagnostics = "";
    // The files that each source checked read, by source.
    this.read = new Map();
  }

  // The object of a source, { path, bytes }, or null when it does not
  // compile. The libraries of the program's own directory are compiled from
  // its files once changed; the others' objects come from the site's build,
  // as do those of the copies of unchanged sources (shippedCopy).
  // An instrumented copy is compiled with its source's precompiled header:
  // the step runtime's header, which its flags include before it, changes
  // nothing of it. A source, or the source of a copy, that reads a file
  // the student changed is compiled with CHANGED_FLAGS as well.
  async object({ source, flags, library, copyOf, bytes }) {
    const siteCopy = copyOf && this.builder.shippedCopy(copyOf, this.files);
    if (siteCopy) return { path: source, bytes: siteCopy.object };
    if (library) {
      const shipped = this.builder.objects[source];
      if (shipped && (!(source in this.own) || this.builder.unchanged(source, this.files))) return { path: source, bytes: shipped };
      if (!(source in this.own)) throw new Error(`l'objet de ${source} manque au compilateur du site`);
    }
    const files = copyOf ? { ...this.files, [source]: bytes } : this.files;
    const original = copyOf ?? source;
    const header = await this.builder.headerFor(original, copyOf ? this.builder.description.instrumented.find((unit) => unit.source === copyOf).flags : flags, this.files);
    const compiled = this.builder.unchanged(original, this.files) ? flags : [...flags, ...CHANGED_FLAGS];
    return this.builder.serial(() => this.compile(source, compiled, files, header), this);
  }

  async compile(source, flags, files, header) {
    this.progress(`Compilation de ${source.replace(/^steps\//, "")}…`);
    const key = JSON.stringify([source, flags, header?.text ?? null]);
    const done = this.builder.compiled.get(key);
    let result;
    if (done && done.read.every(([file, bytes]) => sameBytes(files[file], bytes))) result = done.result;
    try {
      if (!result) {
        try {
          result = await this.tools.compile({ source, flags, files, header: header ?? undefined });
        } catch (error) {
          // A precompiled header that clang refuses (damaged where it was
          // kept) is forgotten, and the source compiled without it.
          if (!(header && refused(error))) throw error;
          await this.builder.forget(header);
          return this.compile(source, flags, files, null);
        }
        this.builder.compiled.set(key, { read: result.dependencies.map((file) => [file, files[file]]), result });
      }
      this.read.set(source, result.dependencies);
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
    if (this.builder.unchanged(unit.source, this.files)) {
      this.read.set(unit.source, this.builder.reads[unit.source]);
      return true;
    }
    return Boolean(await this.object({ source: unit.source, flags: unit.flags }));
  }

  // The tree is parsed with the precompiled header whatever the source's
  // #include lines: the compilation before has checked them, and without it
  // the tree would hold the standard headers too, and take minutes.
  // A tree parsed, or being parsed, from the same files, those that the
  // source's check read, is not parsed again; a build that waits for a
  // tree being parsed for a build of a lower priority raises its priority.
  async tree(unit) {
    const key = JSON.stringify([unit.source, unit.flags]);
    const done = this.builder.trees.get(key);
    if (done && done.read.every(([file, bytes]) => sameBytes(this.files[file], bytes))) {
      done.owner.priority = Math.min(done.owner.priority, this.priority);
      return done.tree;
    }
    // Its step is no build's own, and never cancelled: the tree serves
    // whichever build of the same files comes next.
    const owner = { priority: this.priority, cancelled: false };
    const parse = async (again) => {
      const header = await this.builder.treeHeaderFor(unit.source, unit.flags, this.files);
      try {
        return await this.builder.serial(() => {
          this.progress(`Analyse de ${unit.source}…`);
          return this.tools.syntaxTree({ source: unit.source, flags: unit.flags, files: this.files, header: header ?? undefined });
        }, owner);
      } catch (error) {
        // A kept header that clang refuses is made again, once.
        if (again || !(header && refused(error))) throw error;
        await this.builder.forget(header);
        return parse(true);
      }
    };
    const tree = parse(false);
    const read = this.read.get(unit.source);
    if (read) {
      const entry = { read: read.map((file) => [file, this.files[file]]), tree, owner };
      this.builder.trees.set(key, entry);
      tree.catch(() => this.builder.trees.get(key) === entry && this.builder.trees.delete(key));
    }
    return tree;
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
    }, this);
  }
}
