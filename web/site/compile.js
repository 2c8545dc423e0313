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
// here from the editor's text; those of common/ and web/ come compiled by
// the site's build, as objects.

import { declaredNames, instrument } from "../steps/instrument.mjs";
import { ToolchainError, toolchain } from "../toolchain/toolchain.mjs";

export class Builder {
  // tools: { runClang, binaryen }. build: the site build's description of
  // the programs and libraries (its build.json). files: the project's files
  // that a compilation may include besides the program's own, by path, as
  // bytes. objects: the site build's objects of the shared libraries, by
  // source path. header: the precompiled header of the standard headers with
  // which the site's build parses the sources it instruments, { path, text,
  // bytes }, or null.
  constructor(tools, { build, files, objects, header = null }) {
    this.tools = toolchain(tools);
    this.description = build;
    this.files = files;
    this.objects = objects;
    this.header = header;
  }

  load(progress) {
    return this.tools.load(progress);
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
  // step runtime. Resolves to { ok, wasm, table, diagnostics }: table is the
  // instrumenter's table of sites, its files those of the step mode.
  async buildSteps(name, own, progress = () => {}) {
    const program = this.program(name);
    const { steps } = program;
    const files = { ...this.files, ...own };
    const work = new Work(this, files, progress);
    const units = steps.sources.map((source) => this.description.instrumented.find((unit) => unit.source === source));
    // The plain compilations come first, as in the site's build: they check
    // the sources without the precompiled header, which would let a missing
    // #include pass.
    for (const unit of units) await work.compile(unit.source, unit.flags);
    if (!work.ok) return { ok: false, wasm: null, table: null, diagnostics: work.diagnostics };
    const parsed = [];
    for (const unit of units) {
      progress(`Analyse de ${unit.source}…`);
      const ast = await this.tools.syntaxTree({ source: unit.source, flags: unit.flags, files, header: this.header ?? undefined });
      parsed.push({ path: unit.source, text: new TextDecoder().decode(files[unit.source]), ast });
    }
    const { copies, table } = instrument(parsed);
    const declared = [...new Set(parsed.flatMap(({ ast }) => [...declaredNames(ast)]))];
    const copyFiles = { ...files };
    for (const copy of copies) copyFiles[`steps/${copy.path}`] = new TextEncoder().encode(copy.text);
    const copyWork = new Work(this, copyFiles, progress);
    copyWork.diagnostics = work.diagnostics;
    const objects = [];
    const others = [];
    for (const unit of units) {
      const object = await copyWork.compile(`steps/${unit.source}`, unit.copyFlags);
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
    return { ...result, table, declared };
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
  // compile.
  async compile(source, flags) {
    this.progress(`Compilation de ${source.replace(/^steps\//, "")}…`);
    try {
      const result = await this.tools.compile({ source, flags, files: this.files });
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
        if (source in own) compiled.push(await this.compile(source, library.flags));
        else if (this.builder.objects[source]) compiled.push({ path: source, bytes: this.builder.objects[source] });
        else throw new Error(`l'objet de ${source} manque au compilateur du site`);
      }
      if (library.link === "objects") whole.push(...compiled);
      else groups.push(compiled);
    }
    if (!this.ok) return { ok: false, wasm: null, diagnostics: this.diagnostics };
    this.progress("Édition des liens…");
    let linked;
    try {
      linked = await this.tools.link({ objects: whole, archives: groups, flags: linkFlags });
    } catch (error) {
      if (!(error instanceof ToolchainError)) throw error;
      return { ok: false, wasm: null, diagnostics: this.diagnostics + (error.diagnostics ?? error.message) };
    }
    this.progress("Préparation de l'exécution…");
    return { ok: true, wasm: this.tools.makeResumable(linked, waits), diagnostics: this.diagnostics };
  }
}
