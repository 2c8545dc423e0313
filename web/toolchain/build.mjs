// Builds the WebAssembly programs and their step modules, as the web build's
// build.json lists them (cmake/Wasm.cmake writes it at the configure step),
// with the steps of web/toolchain/toolchain.mjs, the ones a page runs:
//
//   node web/toolchain/build.mjs BUILD
//
// BUILD is the build tree (build/wasm). Everything is written there:
// bin/NAME.wasm and bin/NAME.steps.wasm; steps/, the instrumented copies of
// the programs' own sources, and steps.json, the site table
// (web/steps/instrument.mjs); dependencies.json, for each program the files
// of the project that the compilations of its own sources read, from which
// the site learns which shared routines a program uses; and under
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
// (web/site/compile.js) can be checked against them. A precompiled header
// of the standard headers that a source includes serves only its syntax
// tree for the instrumenter, which would take minutes and gigabytes without
// it; the copies it guides are compiled without it.

import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import { instrument } from "../steps/instrument.mjs";
import { standardHeader, standardHeaders } from "./toolchain.mjs";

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

// The files that a compilation may read: every header and source of the
// directories that the build's sources are in, by their path from the top.
const sources = new Set([
  ...Object.values(build.libraries).flatMap((library) => library.sources),
  ...build.programs.flatMap((program) => program.sources),
]);
const projectFiles = {};
for (const directory of new Set([...sources].map((source) => path.dirname(source)))) {
  for (const name of fs.readdirSync(path.join(root, directory))) {
    if (/\.(h|cc)$/.test(name)) {
      projectFiles[`${directory}/${name}`] = new Uint8Array(fs.readFileSync(path.join(root, directory, name)));
    }
  }
}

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

async function libraryObjects(name) {
  const library = build.libraries[name];
  if (!library) fail(`build.json names no library ${name}`);
  return Promise.all(library.sources.map((source) => objectOf(source, library.flags)));
}

// Links a program's objects with its libraries and makes it resumable.
async function module(output, { objects: own, archives, libraries, linkFlags, waits }) {
  const groups = [...archives];
  const whole = [...own];
  for (const name of libraries) {
    const objects = await libraryObjects(name);
    if (build.libraries[name].link === "objects") whole.push(...objects);
    else groups.push(objects);
  }
  // Which objects are linked whole and which as a library matters too.
  const layout = { whole: whole.map(({ path }) => path), archives: groups.map((group) => group.map(({ path }) => path)) };
  const inputs = [...layout.whole, ...layout.archives.flat()].map((source) => `toolchain/objects/${source}.o`);
  return result(output, { tools, linkFlags, waits, layout }, inputs, async () => ({
    bytes: await run("module", { objects: whole, archives: groups, flags: linkFlags, waits, what: `linking ${output}` }),
  }));
}

// --- The plain programs ------------------------------------------------------

async function plainProgram(program) {
  const own = await Promise.all(program.sources.map((source) => objectOf(source, program.flags)));
  return module(program.output, { objects: own, archives: [], libraries: program.libraries, linkFlags: program.linkFlags, waits: program.waits });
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
// program (web/site/compile.js); its JSON is kept under toolchain/trees/.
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

// The instrumented copies, written under steps/ when they change, and the
// site table.
async function instrumentAll() {
  // The plain compilations come first: they check the sources, and tell
  // which files each reads.
  await Promise.all(build.instrumented.map((unit) => objectOf(unit.source, unit.flags)));
  const units = await Promise.all(
    build.instrumented.map(async (unit) => ({
      path: unit.source,
      text: new TextDecoder().decode(projectFiles[unit.source]),
      ast: await syntaxTree(unit),
    })),
  );
  const { copies, table } = instrument(units);
  for (const copy of copies) {
    const file = `steps/${copy.path}`;
    const bytes = new TextEncoder().encode(copy.text);
    const old = bytesOf(file);
    if (!old || Buffer.compare(old, bytes) !== 0) writeResult(file, bytes);
  }
  const tableText = new TextEncoder().encode(`${JSON.stringify(table)}\n`);
  const oldTable = bytesOf("steps.json");
  if (!oldTable || Buffer.compare(oldTable, tableText) !== 0) writeResult("steps.json", tableText);
  return new Map(copies.map((copy) => [copy.path, `steps/${copy.path}`]));
}

// The object of an instrumented copy.
const copyObjects = new Map();
function copyObjectOf(copies, source) {
  const unit = build.instrumented.find((entry) => entry.source === source);
  if (!unit || !copies.has(source)) fail(`no instrumented copy of ${source}`);
  const copy = copies.get(source);
  const file = `toolchain/objects/${copy}.o`;
  return once(copyObjects, file, () =>
    result(file, { tools, flags: unit.copyFlags }, [copy], async () => {
      const files = { ...projectFiles, [copy]: bytesOf(copy) };
      const { object, dependencies, diagnostics } = await run("compile", { source: copy, flags: unit.copyFlags, files });
      report(copy, diagnostics);
      return { bytes: object, read: dependencies };
    }).then((bytes) => ({ path: copy, bytes })),
  );
}

async function stepModule(copies, program) {
  const { steps } = program;
  const own = await Promise.all(steps.sources.filter((source) => program.sources.includes(source)).map((source) => copyObjectOf(copies, source)));
  const others = await Promise.all(steps.sources.filter((source) => !program.sources.includes(source)).map((source) => copyObjectOf(copies, source)));
  return module(steps.output, {
    objects: own,
    archives: others.length > 0 ? [others] : [],
    libraries: steps.libraries,
    linkFlags: program.linkFlags,
    waits: steps.waits,
  });
}

// --- Everything --------------------------------------------------------------

const started = performance.now();
try {
  const stepModules = instrumentAll().then((copies) =>
    Promise.all(build.programs.filter((program) => program.steps).map((program) => stepModule(copies, program))),
  );
  await Promise.all([...build.programs.map(plainProgram), stepModules]);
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
const dependenciesText = `${JSON.stringify(dependencies, null, 1)}\n`;
const dependenciesFile = path.join(buildDirectory, "dependencies.json");
if (!fs.existsSync(dependenciesFile) || fs.readFileSync(dependenciesFile, "utf8") !== dependenciesText) {
  fs.writeFileSync(dependenciesFile, dependenciesText);
}
console.log(`build.mjs: ${ran} step${ran === 1 ? "" : "s"} run in ${((performance.now() - started) / 1000).toFixed(1)} s`);
