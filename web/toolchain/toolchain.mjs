// The steps that turn C++ sources into the programs' WebAssembly modules,
// written once for the web build under Node (web/toolchain/build.mjs) and for
// a page that compiles a program itself, so that both make the same module
// from the same sources.
//
// The compiler is clang, lld, libc++ and the WASI C library, themselves
// compiled to WebAssembly (npm @yowasp/clang), and the pass that makes a
// module resumable is binaryen's (npm binaryen). Both run wherever JavaScript
// runs, and this module uses nothing else: no file system, no process. The
// compiler runs in a file system of its own, which each call builds from the
// files it is given, paths relative to the top of the project mapped to
// bytes; it mounts its own headers and libraries at /usr. Every path here is
// relative to the top of the project, as the flags' -I. expects.
//
//   const tools = toolchain({ runClang, binaryen });
//   await tools.load();
//   const { object } = await tools.compile({ source, flags, files });
//
// A step that fails throws a ToolchainError that holds the compiler's
// diagnostics; the warnings of a step that succeeds are in its "diagnostics".
//
// Below the steps, the build of a whole program as build.json describes it
// (plainModule, instrumentedCopies, stepModule), for a resolver that says
// where each of its inputs comes from.

import { joined } from "../bytes.mjs";
import { instrumentFile, siteTable } from "../steps/instrument.mjs";
import { LexError, tokens } from "./cxx-lexer.mjs";

export class ToolchainError extends Error {
  constructor(message, diagnostics) {
    super(diagnostics ? `${message}\n${diagnostics}` : message);
    this.name = "ToolchainError";
    this.diagnostics = diagnostics;
  }
}

const decoder = new TextDecoder();
const encoder = new TextEncoder();

// Paths relative to the top of the project, mapped to bytes, as the nested
// directories that the compiler's file system takes.
export function tree(files) {
  const root = {};
  for (const [path, bytes] of Object.entries(files)) {
    const parts = path.split("/");
    let directory = root;
    for (const part of parts.slice(0, -1)) directory = directory[part] ??= {};
    directory[parts.at(-1)] = bytes;
  }
  return root;
}

// A file of the compiler's file system after a run, by its path.
function fileAt(root, path) {
  let node = root;
  for (const part of path.split("/")) node = node?.[part];
  return node instanceof Uint8Array ? node : undefined;
}

// The files that a compilation read, from the dependency file that -MMD
// writes (make's syntax): those of the project, without the compiler's own
// headers, which -MMD leaves out already as system headers.
function projectDependencies(text) {
  const [, list = ""] = text.replace(/\\\n/g, " ").split(/:\s/, 2);
  return [...new Set(list.split(/\s+/).filter((path) => path !== "" && !path.startsWith("/")))];
}

// The temporary files that the steps name in the compiler's file system.
const work = "toolchain.out";

// --- The standard headers a source includes ----------------------------------
//
// A precompiled header of the standard headers that a source includes saves
// most of its compilation: the source's own code is little beside them. It
// is included before the source's first line, where the source's own
// #include lines would have brought the same headers a few lines later. The
// two are the same compilation when nothing between those lines could see
// the difference: when the source's #include lines come before its code,
// and the project's headers it reads are the ones the site's build compiled
// with and without it (compile.js checks that a student's change keeps to
// this).

// The text with its comments and the inside of its string and character
// literals blanked out, line ends kept, so that each character stays at its
// place; null for a line continued by a backslash, which this does not read,
// or a raw string that is not closed.
function blanked(text) {
  if (/\\\r?\n/.test(text)) return null;
  const bytes = encoder.encode(text);
  const blank = (piece) => piece.replace(/[^\n]/g, " ");
  let out = "";
  let at = 0;
  let found;
  try {
    found = tokens(bytes);
  } catch (error) {
    if (error instanceof LexError) return null;
    throw error;
  }
  for (const { start, end, kind } of found) {
    if (kind !== "comment" && kind !== "literal") continue;
    out += decoder.decode(bytes.subarray(at, start));
    const piece = decoder.decode(bytes.subarray(start, end));
    out += kind === "comment" ? blank(piece) : piece[0] + blank(piece.slice(1, -1)) + (piece.length > 1 ? piece.at(-1) : "");
    at = end;
  }
  return out + decoder.decode(bytes.subarray(at));
}

const includeLine = /^\s*#\s*(?:include|include_next|import)\b/;

// The #include lines of a text, in order, as { quoted, name }; a name that
// is not a plain "…" or <…> (a macro) is given as null.
function includesOf(text) {
  const lines = blanked(text);
  if (lines === null) return null;
  const found = [];
  const original = text.split("\n");
  lines.split("\n").forEach((line, index) => {
    if (!includeLine.test(line)) return;
    // Read where the blanked line has its "#": a comment may come before.
    const named = /^#\s*\w+\s*(?:"([^"]+)"|<([^>]+)>)/.exec(original[index].slice(line.indexOf("#")));
    found.push(named ? { quoted: named[1] !== undefined, name: named[1] ?? named[2] } : { quoted: false, name: null });
  });
  return found;
}

// Whether every #include line of a source comes before its first line of
// code: only blank lines and comments may stand between them.
export function includesFirst(text) {
  const lines = blanked(text);
  if (lines === null) return false;
  let code = false;
  for (const line of lines.split("\n")) {
    if (line.trim() === "") continue;
    if (includeLine.test(line)) {
      if (code) return false;
    } else code = true;
  }
  return true;
}

// The standard headers that a source includes, itself or through the
// project's headers it includes, sorted: { headers, read }, read being the
// project's files it reads, itself first. files: the project's files by path
// from the top (the build's -I.). null when an #include names no file there
// and no standard header, or is written in a way this does not read: the
// compilation alone can say what it means.
export function standardHeaders(source, files) {
  const headers = new Set();
  const read = [];
  const visit = (file) => {
    if (read.includes(file)) return true;
    read.push(file);
    const included = includesOf(decoder.decode(files[file]));
    if (included === null) return false;
    for (const { quoted, name } of included) {
      if (name === null) return false;
      const beside = `${file.slice(0, file.lastIndexOf("/") + 1)}${name}`;
      const project = [quoted ? beside : null, name].find((candidate) => candidate && files[candidate]);
      if (project) {
        if (!visit(project)) return false;
      } else if (quoted) return false;
      else headers.add(name);
    }
    return true;
  };
  return visit(source) ? { headers: [...headers].sort(), read } : null;
}

// Whether two files (bytes, or undefined when missing) are the same file.
export const sameBytes = (a, b) => a !== undefined && b !== undefined && a.length === b.length && a.every((byte, index) => byte === b[index]);

// The standard headers with whose precompiled header a source compiles as it
// does without, or null. files: the files of the compilation; originals:
// those with which compiling with and without was seen to give the same
// object (the site's build and the page's). The source's #include lines
// must come before its code, and the project's headers it reads be
// originals: a header changed could use what a later #include brings, which
// the precompiled header would bring before it.
export function precompilable(source, files, originals) {
  const found = files[source] && standardHeaders(source, files);
  if (!found || !includesFirst(decoder.decode(files[source]))) return null;
  return found.read.slice(1).every((file) => sameBytes(files[file], originals[file])) ? found.headers : null;
}

// The precompiled header of the given standard headers, as a step's
// "header" option takes it, from what precompileHeader made of them. A
// name in double quotes is a file of the project, by its path from the top
// ("common/format.h"), included after the standard headers.
export const standardHeader = (headers, bytes) => ({
  path: "toolchain/standard.h",
  text: headers.map((name) => (name.startsWith('"') ? `#include ${name}\n` : `#include <${name}>\n`)).join(""),
  bytes,
});

export function toolchain({ runClang, binaryen }) {
  // Runs the compiler driver (clang++) on the files; returns the file system
  // after the run, what it wrote on standard output, and its diagnostics.
  async function clang(args, files, what) {
    const chunks = [];
    let diagnostics = "";
    const collect = (into) => (bytes) => {
      if (bytes) into(bytes);
    };
    const options = {
      decodeASCII: false,
      stdout: collect((bytes) => chunks.push(bytes.slice())),
      stderr: collect((bytes) => (diagnostics += decoder.decode(bytes, { stream: true }))),
    };
    let result;
    try {
      result = await runClang(["clang++", ...args], tree(files), options);
    } catch (error) {
      // The compiler's exit with a status (its class Exit); anything else is
      // no diagnostic of the sources.
      if (typeof error?.code !== "number") throw error;
      throw new ToolchainError(`${what} failed`, diagnostics.trim());
    }
    return { result, output: joined(chunks), diagnostics: diagnostics.trim() };
  }

  function written(result, path, what) {
    const bytes = fileAt(result, path);
    if (!bytes) throw new ToolchainError(`${what} wrote no ${path}`);
    return bytes;
  }

  // The precompiled header named by a step's "header" option: the header
  // itself, which the compiler checks against, and what was made of it.
  const headerFiles = (header) =>
    header ? { [header.path]: header.text instanceof Uint8Array ? header.text : new TextEncoder().encode(header.text), [`${header.path}.pch`]: header.bytes } : {};
  const headerFlags = (header) => (header ? ["-include-pch", `${header.path}.pch`] : []);

  return {
    // Fetches and compiles the compiler's modules and unpacks its headers and
    // libraries, which the first step would do otherwise; progress reports
    // { doneLength, totalLength } as they come.
    async load(progress = () => {}) {
      await runClang(null, {}, { fetchProgress: progress });
    },

    // Compiles one source into an object file. flags: the build's flags for
    // that source; files: every file that it may include, itself among them.
    // Returns the object, the files of the project that the compilation read,
    // and the warnings.
    // header: a precompiled header made with the same flags, as
    // { path, text, bytes } (precompileHeader), included before the source.
    async compile({ source, flags, files, header }) {
      const what = `compiling ${source}`;
      // The object on standard output, as the precompiled header below. The
      // compiler writes a file a few bytes at a time, and its file system
      // copies the whole file at each write: -MMD keeps the dependency file
      // to the project's files, a few lines, where -MD would list every
      // standard header too, tens of kilobytes written byte by byte.
      const { result, output, diagnostics } = await clang(
        [...flags, ...headerFlags(header), "-MMD", "-MF", `${work}.d`, "-MT", `${work}.o`, "-c", source, "-o", "-"],
        { ...files, ...headerFiles(header) },
        what,
      );
      if (output.length === 0) throw new ToolchainError(`${what} wrote no object`);
      const dependencies = projectDependencies(decoder.decode(written(result, `${work}.d`, what)));
      return {
        object: output,
        dependencies: dependencies.filter((file) => !header || !file.startsWith(header.path)),
        diagnostics,
      };
    },

    // A precompiled header of the given standard headers (standardHeaders),
    // for the given flags: a unit compiled or parsed with it (option
    // "header", as standardHeader(headers, bytes)) must be given the same
    // flags, -O level included.
    // files: those that the flags name (-include), when they name any.
    async precompileHeader({ headers, flags, files = {} }) {
      const { path, text } = standardHeader(headers);
      const what = `precompiling ${headers.join(" ")}`;
      // On standard output: the compiler's file system grows a file by
      // copying it whole at each write, which for a header of megabytes
      // takes a browser the best part of a minute.
      const { output } = await clang([...flags, "-x", "c++-header", path, "-o", "-"], { ...files, ...headerFiles({ path, text, bytes: new Uint8Array() }) }, what);
      if (output.length === 0) throw new ToolchainError(`${what} wrote nothing`);
      return output;
    },

    // clang's syntax tree of a source, as the object that its JSON dump
    // gives. With a precompiled header of the standard headers that the
    // source includes, the tree holds only the declarations of the source
    // and of the project's headers, and takes a second rather than minutes.
    async syntaxTree({ source, flags, files, header }) {
      const what = `parsing ${source}`;
      const { output } = await clang(
        [...flags, ...headerFlags(header), "-Xclang", "-ast-dump=json", "-fsyntax-only", source],
        { ...files, ...headerFiles(header) },
        what,
      );
      return JSON.parse(decoder.decode(output));
    },

    // Links objects into a program. objects: the objects linked whole, each
    // { path, bytes }; archives: groups of objects of which only those that
    // the program needs are linked, as from a static library; flags: the
    // build's link flags.
    async link({ objects, archives = [], flags, what = "linking" }) {
      const files = {};
      const args = [...flags];
      objects.forEach(({ path, bytes }, index) => {
        const name = `objects/${index}/${path}.o`;
        files[name] = bytes;
        args.push(name);
      });
      archives.forEach((group, groupIndex) => {
        args.push("-Wl,--start-lib");
        group.forEach(({ path, bytes }, index) => {
          const name = `archives/${groupIndex}/${index}/${path}.o`;
          files[name] = bytes;
          args.push(name);
        });
        args.push("-Wl,--end-lib");
      });
      const { result } = await clang([...args, "-o", `${work}.wasm`], files, what);
      return written(result, `${work}.wasm`, what);
    },

    // Makes a linked module resumable: binaryen's asyncify lets the host
    // suspend the program in each of the imports named ("module.name", the
    // read of standard input, the step runtime's pause) and resume it
    // later, and leaves it a plain WASI command otherwise. The module loses
    // its debugging sections. clang has optimized it already: binaryen's
    // optimizer after asyncify would take half as long again, while a
    // student waits, for a module smaller but a program and a step mode no
    // faster.
    makeResumable(bytes, imports) {
      const module = binaryen.readBinary(bytes);
      try {
        binaryen.setDebugInfo(false);
        binaryen.setPassArgument("asyncify-imports", imports.join(","));
        module.runPasses(["asyncify"]);
        binaryen.clearPassArguments();
        module.runPasses(["strip-debug"]);
        if (!module.validate()) throw new ToolchainError("the resumable module does not validate");
        return module.emitBinary();
      } finally {
        module.dispose();
      }
    },
  };
}

// --- The build of a program ------------------------------------------------
//
// What the site's build (build.mjs, under Node) and a page that builds a
// changed program (web/site/modifier/compile.js) both do, from the build's
// description (build.json, which CMake writes): what to compile with which
// flags, how the objects are laid out at the link, and the step mode's
// pipeline. Where each input comes from is the caller's: a resolver, whose
// methods may run at once (the site's build runs them in parallel, a page
// one after the other):
//
//   object({ source, flags, library, copyOf, bytes }) -> { path, bytes }, or
//       null when it does not compile (the resolver keeps what the compiler
//       said). library: the library the source belongs to; copyOf: for an
//       instrumented copy, the source it copies, and bytes the copy's text.
//   check(unit) -> whether a source of the step mode (an entry of
//       build.json's "instrumented") compiles, before it is parsed.
//   tree(unit) -> clang's syntax tree of that source (toolchain.syntaxTree).
//   text(source) -> the source's bytes.
//   module({ output, objects, archives, linkFlags, waits }) -> the program
//       linked and made resumable (toolchain.link, makeResumable), or null.

// The files of the project that builds of the given programs may read: their
// sources and the headers that they and the libraries they link list, the
// step runtime's included. Sorted.
export function buildFiles(description, programs = description.programs) {
  const files = new Set();
  const add = (entry) => {
    for (const file of entry.files) files.add(file);
  };
  for (const program of programs) {
    add(program);
    for (const name of [...program.libraries, ...(program.steps?.libraries ?? [])]) add(libraryOf(description, name));
  }
  return [...files].sort();
}

export function programOf(description, name) {
  const program = description.programs.find((entry) => entry.name === name);
  if (!program) throw new Error(`build.json names no program ${name}`);
  return program;
}

function libraryOf(description, name) {
  const library = description.libraries[name];
  if (!library) throw new Error(`build.json names no library ${name}`);
  return library;
}

function unitOf(description, source) {
  const unit = description.instrumented.find((entry) => entry.source === source);
  if (!unit) throw new Error(`build.json has no instrumented entry for ${source}`);
  return unit;
}

// The program's objects and those of its libraries, laid out for the link:
// the program's own and the objects of object libraries linked whole, the
// other libraries as groups from which only the objects that the program
// needs are taken. Every object is asked for, so that the compiler says all
// that is wrong at once; null, without a link, when one does not compile.
async function linkedModule(description, resolver, { output, objects, archives, libraries, linkFlags, waits }) {
  const whole = [...objects];
  const groups = [...archives];
  for (const name of libraries) {
    const library = libraryOf(description, name);
    const compiled = await Promise.all(library.sources.map((source) => resolver.object({ source, flags: library.flags, library: name })));
    if (library.link === "objects") whole.push(...compiled);
    else groups.push(compiled);
  }
  if ([...whole, ...groups.flat()].includes(null)) return null;
  return resolver.module({ output, objects: whole, archives: groups, linkFlags, waits });
}

// A program's module (bin/NAME.wasm).
export async function plainModule(description, name, resolver) {
  const program = programOf(description, name);
  const objects = await Promise.all(program.sources.map((source) => resolver.object({ source, flags: program.flags })));
  return linkedModule(description, resolver, {
    output: program.output,
    objects,
    archives: [],
    libraries: program.libraries,
    linkFlags: program.linkFlags,
    waits: program.waits,
  });
}

// The instrumented copies of sources (web/steps/instrument.mjs), each made
// from its own source alone: each source checked, then parsed and
// instrumented. Resolves to [{ source, path, bytes, sites, variables }], path
// being where a copy is compiled (steps/SOURCE), sites the table of the
// file's own sites and variables the names of the variables that its copy
// reports, or to null when a source does not compile.
export async function instrumentedCopies(description, sources, resolver) {
  const units = sources.map((source) => unitOf(description, source));
  const checked = await Promise.all(units.map((unit) => resolver.check(unit)));
  if (checked.includes(false)) return null;
  return Promise.all(
    units.map(async (unit) => {
      const text = decoder.decode(await resolver.text(unit.source));
      const { text: copy, sites, variables } = instrumented(unit.source, text, await resolver.tree(unit));
      return { source: unit.source, path: `steps/${unit.source}`, bytes: encoder.encode(copy), sites, variables };
    }),
  );
}

// A file instrumented, kept by the tree and the text it was made from: a
// step build that finds a source's tree as it was (the resolver keeps
// trees by the files they were parsed from) does not instrument it again.
const instrumentedFiles = new WeakMap();
function instrumented(path, text, ast) {
  const kept = instrumentedFiles.get(ast);
  if (kept?.path === path && kept.text === text) return kept.file;
  const file = instrumentFile({ path, text, ast });
  instrumentedFiles.set(ast, { path, text, file });
  return file;
}

// The table of sites of copies given in a program's order (instrumentedCopies,
// or each copy's part as a build shipped it, { source, sites, variables }):
// { table, variables }, the files' sites laid end to end, and the names of
// the variables that the copies report, sorted.
export function stepTable(copies) {
  return {
    table: siteTable(copies.map(({ source, sites }) => ({ path: source, sites }))),
    variables: [...new Set(copies.flatMap(({ variables }) => variables))].sort(),
  };
}

// A program's step module (bin/NAME.steps.wasm), from the copies of its
// step sources (instrumentedCopies; a copy whose object the resolver has
// already may come without its bytes): the copies of its own sources linked
// whole, those of its directory's libraries as one group, with the
// libraries of the step mode.
export async function stepModule(description, name, copies, resolver) {
  const program = programOf(description, name);
  const { steps } = program;
  const objectOf = (source) => {
    const copy = copies.find((entry) => entry.source === source);
    if (!copy) throw new Error(`no instrumented copy of ${source}`);
    return resolver.object({ source: copy.path, flags: unitOf(description, source).copyFlags, copyOf: source, bytes: copy.bytes });
  };
  const own = await Promise.all(steps.sources.filter((source) => program.sources.includes(source)).map(objectOf));
  const others = await Promise.all(steps.sources.filter((source) => !program.sources.includes(source)).map(objectOf));
  return linkedModule(description, resolver, {
    output: steps.output,
    objects: own,
    archives: others.length > 0 ? [others] : [],
    libraries: steps.libraries,
    linkFlags: program.linkFlags,
    waits: steps.waits,
  });
}
