// Builds the WebAssembly programs and their step modules, as the web build's
// build.json lists them (cmake/Wasm.cmake writes it at the configure step),
// with the steps and the build of a program of web/toolchain/toolchain.mjs,
// the ones a page runs:
//
//   node web/toolchain/build.mjs BUILD
//
// BUILD is the build tree (build/wasm). Everything is written there:
// bin/NAME.wasm and bin/NAME.steps.wasm; steps/, the instrumented copies of
// the programs' own sources, steps.json, the site table
// (web/steps/instrument.mjs), and step-units.json, each copy's part of it;
// dependencies.json, for each program the files
// of the project that the compilations of its own sources read, from which
// the site learns which shared routines a program uses; reads.json, for
// each source compiled, the files of the project that its compilation read,
// from which a page tells an unchanged source (web/site/modifier/compile.js); and under
// toolchain/, the objects, the syntax trees and what was last built from
// what.
//
// The compiler takes about two seconds to load, and a compilation one to
// five: the steps run in worker threads, as many as
// CMAKE_BUILD_PARALLEL_LEVEL says (as many as there are processors by
// default), each loading the compiler once, and only when there is something
// to do. A step is run again only when its result is missing or what it was
// made from changed: its flags, the compiler's or binaryen's version, the
// steps of toolchain.mjs, or the content of a file it read (cache.json
// records, for each result, the files it read and a hash of all that). So a
// second build with nothing changed loads no compiler at all.
//
// The compilations are those of the native build: without a precompiled
// header, so that a source that misses an #include fails here as it does
// with g++, and so that the page's compilations with one
// (web/site/modifier/compile.js) can be checked against them. A precompiled header
// of the standard headers that a source includes serves only its syntax
// tree for the instrumenter, which would take minutes and gigabytes without
// it; the copies it guides are compiled without it.

import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import { buildFiles, instrumentedCopies, plainModule, standardHeader, standardHeaders, stepModule, stepTable } from "./toolchain.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const buildDirectory = path.resolve(process.argv[2] ?? path.join(root, "build/wasm"));
const work = path.join(buildDirectory, "toolchain");
const build = JSON.parse(fs.readFileSync(path.join(buildDirectory, "build.json"), "utf8"));
const compilerVersion = JSON.parse(
  fs.readFileSync(path.join(root, "web/node_modules/@yowasp/clang/package.json"), "utf8"),
).version;
const binaryenVersion = JSON.parse(fs.readFileSync(path.join(root, "web/node_modules/binaryen/package.json"), "utf8")).version;
// The steps themselves: a change to toolchain.mjs makes everything again.
const toolchainHash = createHash("sha256")
  .update(fs.readFileSync(new URL("./toolchain.mjs", import.meta.url)))
  .digest("hex");
const tools = { compilerVersion, binaryenVersion, toolchainHash };

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

// --- The files ---------------------------------------------------------------

// The files that a compilation may read, by their path from the top: those
// that build.json lists for the programs and libraries.
const projectFiles = Object.fromEntries(buildFiles(build).map((file) => [file, new Uint8Array(fs.readFileSync(path.join(root, file)))]));

// The bytes of the files that results are made from: the project's, and the
// build's own results (paths under the build tree, "bin/…", "toolchain/…").
const contents = new Map(Object.entries(projectFiles));
function bytesOf(file) {
  if (!contents.has(file)) {
    const full = path.join(buildDirectory, file);
    contents.set(file, fs.existsSync(full) ? new Uint8Array(fs.readFileSync(full)) : null);
  }
  return contents.get(file);
}
function writeResult(file, bytes) {
  const full = path.join(buildDirectory, file);
  fs.mkdirSync(path.dirname(full), { recursive: true });
  fs.writeFileSync(full, bytes);
  contents.set(file, bytes);
}

// --- What was built from what ------------------------------------------------

const cacheFile = path.join(work, "cache.json");
fs.mkdirSync(work, { recursive: true });
const cache = fs.existsSync(cacheFile) ? JSON.parse(fs.readFileSync(cacheFile, "utf8")) : {};
const hash = (...parts) => {
  const digest = createHash("sha256");
  for (const part of parts) digest.update(part ?? "\0missing\0").update("\0");
  return digest.digest("hex");
};
const keyOf = (description, inputs) =>
  hash(JSON.stringify(description), ...inputs.flatMap((file) => [file, bytesOf(file)]));

let ran = 0;
// Makes the result (a path under the build tree) with make() unless it is up
// to date. description: what besides files the result depends on; inputs:
// the files it is made from, known beforehand; make() returns its bytes and
// the files it found it read. Returns the result's bytes.
async function result(file, description, inputs, make) {
  const record = cache[file];
  if (record && bytesOf(file) && record.key === keyOf(description, record.inputs)) return bytesOf(file);
  const snapshot = new Map(inputs.map((input) => [input, bytesOf(input)]));
  const { bytes, read = [] } = await make();
  const all = [...new Set([...inputs, ...read])];
  // The key is that of the files as they were read, should one change meanwhile.
  for (const [input, bytes] of snapshot) contents.set(input, bytes);
  cache[file] = { key: keyOf(description, all), inputs: all };
  writeResult(file, bytes);
  // Recorded at once, so that a build stopped halfway keeps what it made.
  fs.writeFileSync(cacheFile, `${JSON.stringify(cache, null, 1)}\n`);
  ran += 1;
  return bytes;
}

// --- The workers ------------------------------------------------------------

const parallel = Math.max(1, Number(process.env.CMAKE_BUILD_PARALLEL_LEVEL) || os.availableParallelism());
const workers = [];
const idle = [];
const queue = [];
const pending = new Map();
let nextId = 0;

function startWorker() {
  const worker = new Worker(new URL("./build-worker.mjs", import.meta.url));
  worker.on("message", ({ id, value, error }) => {
    const { resolve, reject } = pending.get(id);
    pending.delete(id);
    if (error !== undefined) reject(new Error(error));
    else resolve(value);
    idle.push(worker);
    dispatch();
  });
  worker.on("error", (error) => fail(`a worker stopped: ${error.stack ?? error}`));
  workers.push(worker);
  idle.push(worker);
}

function dispatch() {
  while (queue.length > 0) {
    if (idle.length === 0 && workers.length < parallel) startWorker();
    if (idle.length === 0) return;
    const worker = idle.pop();
    const task = queue.shift();
    pending.set(task.id, task);
    worker.postMessage({ id: task.id, step: task.step, options: task.options });
  }
}

// Runs a step of the toolchain (its name and options) in a worker.
function run(step, options) {
  return new Promise((resolve, reject) => {
    queue.push({ id: nextId++, step, options, resolve, reject });
    dispatch();
  });
}

// --- The steps ---------------------------------------------------------------

const once = (map, key, make) => {
  if (!map.has(key)) map.set(key, make());
  return map.get(key);
};

function report(what, diagnostics) {
  if (diagnostics) console.error(`${what}:\n${diagnostics}`);
}

// The object of a source of the project, compiled with the given flags; a
// source compiled with two sets of flags would need two objects.
const objects = new Map();
const objectFlags = new Map();
function objectOf(source, flags) {
  const known = objectFlags.get(source);
  if (known && JSON.stringify(known) !== JSON.stringify(flags)) fail(`${source} is compiled with two sets of flags`);
  objectFlags.set(source, flags);
  const file = `toolchain/objects/${source}.o`;
  return once(objects, file, () =>
    result(file, { tools, flags }, [source], async () => {
      const { object, dependencies, diagnostics } = await run("compile", { source, flags, files: projectFiles });
      report(source, diagnostics);
      return { bytes: object, read: dependencies };
    }).then((bytes) => ({ path: source, bytes })),
  );
}

// The files of the project that an object's compilation read.
const readBy = (file) => cache[file].inputs.filter((input) => !input.startsWith("toolchain/") && !input.startsWith("bin/"));

// A program linked and made resumable, the result "output".
function linkedModule({ output, objects, archives, linkFlags, waits }) {
  // Which objects are linked whole and which as a library matters too.
  const layout = { whole: objects.map(({ path }) => path), archives: archives.map((group) => group.map(({ path }) => path)) };
  const inputs = [...layout.whole, ...layout.archives.flat()].map((source) => `toolchain/objects/${source}.o`);
  return result(output, { tools, linkFlags, waits, layout }, inputs, async () => ({
    bytes: await run("module", { objects, archives, flags: linkFlags, waits, what: `linking ${output}` }),
  }));
}

// --- The step modules --------------------------------------------------------

// The precompiled header of a set of standard headers, made once for the
// flags; under toolchain/headers/, named by what it is made of.
const madeHeaders = new Map();
const headerFile = (headers, flags) => `toolchain/headers/${hash(JSON.stringify([flags, headers])).slice(0, 16)}.pch`;
function precompiledHeader(headers, flags) {
  const file = headerFile(headers, flags);
  return once(madeHeaders, file, () =>
    result(file, { tools, flags, headers }, [], async () => ({ bytes: await run("precompileHeader", { headers, flags }) })).then((bytes) =>
      standardHeader(headers, bytes),
    ),
  );
}

// The syntax tree of an instrumented source, parsed with the precompiled
// header of the standard headers it includes, as a page parses a changed
// program (web/site/modifier/compile.js); its JSON is kept under toolchain/trees/.
async function syntaxTree(unit) {
  const file = `toolchain/trees/${unit.source}.json`;
  const found = standardHeaders(unit.source, projectFiles);
  if (!found) fail(`${unit.source}: its #include lines are not read by standardHeaders`);
  const header = found.headers.length > 0 ? await precompiledHeader(found.headers, unit.flags) : undefined;
  const inputs = readBy(`toolchain/objects/${unit.source}.o`);
  const bytes = await result(file, { tools, flags: unit.flags, headers: found.headers }, [...inputs, ...(header ? [headerFile(found.headers, unit.flags)] : [])], async () => ({
    bytes: new TextEncoder().encode(JSON.stringify(await run("syntaxTree", { source: unit.source, flags: unit.flags, files: projectFiles, header }))),
  }));
  return JSON.parse(new TextDecoder().decode(bytes));
}

// The objects of an instrumented copy, once it is written under steps/.
const copyObjects = new Map();
function copyObjectOf(copy, flags) {
  const file = `toolchain/objects/${copy}.o`;
  return once(copyObjects, file, () =>
    result(file, { tools, flags }, [copy], async () => {
      const files = { ...projectFiles, [copy]: bytesOf(copy) };
      const { object, dependencies, diagnostics } = await run("compile", { source: copy, flags, files });
      report(copy, diagnostics);
      return { bytes: object, read: dependencies };
    }).then((bytes) => ({ path: copy, bytes })),
  );
}

// Where the steps of toolchain.mjs find what they are made from: the
// project's files, and the results above, each made once and kept.
const resolver = {
  object: ({ source, flags, copyOf }) => (copyOf ? copyObjectOf(source, flags) : objectOf(source, flags)),
  // The plain compilations come first: they check the sources, and tell
  // which files each reads.
  check: async (unit) => Boolean(await objectOf(unit.source, unit.flags)),
  tree: syntaxTree,
  text: (source) => projectFiles[source],
  module: linkedModule,
};

// Writes a result of the build unless it holds those bytes already.
function writeChanged(file, bytes) {
  const old = bytesOf(file);
  if (!old || Buffer.compare(old, bytes) !== 0) writeResult(file, bytes);
}

// The instrumented copies of every program's step sources, written under
// steps/ when they change; the site table, their tables laid end to end;
// and each copy's own part of it, by source (step-units.json), with which
// a page that builds a changed program takes the copies of the sources
// left unchanged as they are (web/compiler-part.mjs).
async function instrumentAll() {
  const copies = await instrumentedCopies(build, build.instrumented.map((unit) => unit.source), resolver);
  for (const copy of copies) writeChanged(copy.path, copy.bytes);
  const json = (value) => new TextEncoder().encode(`${JSON.stringify(value)}\n`);
  writeChanged("steps.json", json(stepTable(copies).table));
  writeChanged("step-units.json", json(Object.fromEntries(copies.map(({ source, sites, variables }) => [source, { sites, variables }]))));
  return copies;
}

// --- Everything --------------------------------------------------------------

const started = performance.now();
try {
  const stepModules = instrumentAll().then((copies) =>
    Promise.all(build.programs.filter((program) => program.steps).map((program) => stepModule(build, program.name, copies, resolver))),
  );
  await Promise.all([...build.programs.map((program) => plainModule(build, program.name, resolver)), stepModules]);
} catch (error) {
  fail(error.message);
} finally {
  for (const worker of workers) worker.terminate();
}

// dependencies.json: for each program, the files of the project that the
// compilations of its own sources read (its directory's libraries included).
const dependencies = {};
for (const program of build.programs) {
  const own = [...program.sources, ...(program.steps?.sources ?? [])];
  dependencies[program.name] = [...new Set(own.flatMap((source) => readBy(`toolchain/objects/${source}.o`)))];
}
// Writes a file of the build tree unless it holds that text already.
function writeIfChanged(name, text) {
  const file = path.join(buildDirectory, name);
  if (!fs.existsSync(file) || fs.readFileSync(file, "utf8") !== text) fs.writeFileSync(file, text);
}
writeIfChanged("dependencies.json", `${JSON.stringify(dependencies, null, 1)}\n`);
// reads.json: for each source the build compiled, the files of the project
// that its compilation read, from which a page that builds a changed
// program tells the sources whose objects are still the site's.
const reads = {};
for (const [source] of objectFlags) reads[source] = readBy(`toolchain/objects/${source}.o`);
writeIfChanged("reads.json", `${JSON.stringify(reads, null, 1)}\n`);
console.log(`build.mjs: ${ran} step${ran === 1 ? "" : "s"} run in ${((performance.now() - started) / 1000).toFixed(1)} s`);
