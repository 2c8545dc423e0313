// What the site's build makes for "Écrire" and "Vérifier": the part of each
// program that the student writes and the exercise's cases, read from the
// sections of its enonce.md after the statement, and the worked example's
// output on each case, which the page compares the student's with.
//
// A section "## Écrire FILE" declares the part of FILE to write: its
// paragraph is the comment that takes the part's place, a fenced block
// "début" holds the part's first lines and a block "fin" its last lines,
// found by their text (site/ecriture.js); a block "données [FILE]" holds the
// initialisation that a case may replace, in FILE (by default the one
// written). A section "## Cas" holds the cases, each a fenced block "cas" of
// lines "clé : valeur":
//
//   titre : what the case tries (required)
//   argument : the words of the command line
//   ligne : a line typed, without its line end (as many as typed)
//   fichier NAME :   then the file's lines, each behind "| "
//   données :        then the lines put in place of the initialisation
//   graine : the calendar clock, in seconds since 1970 (the random seed)
//   horloge : YYYY-MM-DD HH:MM:SS, the clock as local time
//
// The expected output is the worked example's WebAssembly module run under
// Node (wasi-run.mjs) on the case, standard input ending after its lines;
// for a case with data, the worked example with the data in place, compiled
// as the page compiles a changed program (site/compile.js).

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { partOf, replaceData, skeleton } from "./site/ecrire/ecriture.js";

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);

// How long the worked example may run on a case at build time.
const RUN_SECONDS = 20;

// An Error whose message says where in which enonce.md.
class DeclarationError extends Error {}

function parseCase(lines, where) {
  const found = { title: null, args: [], lines: [], files: {}, data: null, clock: null };
  let into = null;
  for (const line of lines) {
    if (line.startsWith("|")) {
      if (!into) throw new DeclarationError(`${where}: a line "| …" outside a file or the data: ${JSON.stringify(line)}`);
      into.push(line.replace(/^\| ?/, ""));
      continue;
    }
    if (line.trim() === "") continue;
    const match = /^([^:]+?)\s*:\s?(.*)$/.exec(line);
    if (!match) throw new DeclarationError(`${where}: not a line "clé : valeur": ${JSON.stringify(line)}`);
    const [, key, value] = match;
    into = null;
    const file = /^fichier\s+(\S+)$/.exec(key);
    if (key === "titre") found.title = value.trim();
    else if (key === "argument") found.args = value.split(/\s+/).filter(Boolean);
    else if (key === "ligne") found.lines.push(value);
    else if (file) into = found.files[file[1]] = [];
    else if (key === "données") into = found.data = [];
    else if (key === "graine") found.clock = { seconds: Number(value) };
    else if (key === "horloge") {
      const parts = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)$/.exec(value.trim());
      if (!parts) throw new DeclarationError(`${where}: horloge is YYYY-MM-DD HH:MM:SS, not ${JSON.stringify(value)}`);
      found.clock = { local: parts.slice(1).map(Number) };
    } else throw new DeclarationError(`${where}: unknown key ${JSON.stringify(key)}`);
  }
  if (!found.title) throw new DeclarationError(`${where}: a case needs a line "titre : …"`);
  if (found.clock?.seconds !== undefined && !Number.isInteger(found.clock.seconds)) throw new DeclarationError(`${where}: graine is a whole number of seconds`);
  found.files = Object.fromEntries(Object.entries(found.files).map(([name, fileLines]) => [name, fileLines.map((l) => `${l}\n`).join("")]));
  return found;
}

// The declarations of an exercise's enonce.md (its text; where names it in
// messages): { parts: { FILE: { first, last, comment, data: { file, lines }
// | null } }, cases: [...] }. Throws a DeclarationError saying what is wrong.
export function parseDeclarations(text, where) {
  const parts = {};
  let cases = [];
  for (const section of text.split(/^## /m).slice(1)) {
    const heading = section.slice(0, section.indexOf("\n")).trim();
    const body = section.slice(section.indexOf("\n") + 1);
    const blocks = [...body.matchAll(/^```([^\n]*)\n([\s\S]*?)^```[ \t]*$/gm)].map(([, info, content]) => ({
      info: info.trim().split(/\s+/),
      lines: content.replace(/\n$/, "").split("\n"),
    }));
    const prose = body.replace(/^```[^\n]*\n[\s\S]*?^```[ \t]*$/gm, "").replace(/\s+/g, " ").trim();
    const block = (name) => blocks.find(({ info }) => info[0] === name);
    const write = /^Écrire\s+`?([^`\s]+)`?$/.exec(heading);
    if (write) {
      const file = write[1];
      const [first, last] = ["début", "fin"].map((name) => block(name)?.lines ?? null);
      if (!first || !last) throw new DeclarationError(`${where}: "## Écrire ${file}" needs a block \`\`\`début and a block \`\`\`fin`);
      if (!prose) throw new DeclarationError(`${where}: "## Écrire ${file}" needs a paragraph saying what to write`);
      const data = block("données");
      parts[file] = { first, last, comment: prose, data: data ? { file: data.info[1] ?? file, lines: data.lines } : null };
    } else if (heading === "Cas") {
      cases = blocks.filter(({ info }) => info[0] === "cas").map(({ lines }, index) => parseCase(lines, `${where}, case ${index + 1}`));
    } else {
      throw new DeclarationError(`${where}: unknown section "## ${heading}" (Écrire FILE, or Cas)`);
    }
  }
  return { parts, cases };
}

// The calendar clock of a case at build time, where the worked example runs
// at UTC: its seconds since 1970, or undefined.
function caseSeconds(clock) {
  if (!clock) return undefined;
  if (clock.seconds !== undefined) return clock.seconds;
  const [year, month, day, hours, minutes, seconds] = clock.local;
  return Date.UTC(year, month - 1, day, hours, minutes, seconds) / 1000;
}

const latin1 = (text, what) => {
  if (/[^\0-\xff]/.test(text)) throw new DeclarationError(`${what} has a character outside ISO 8859-1`);
  return Buffer.from(text, "latin1");
};

// The worked example's run on a case: { stdout, stderr, status, files },
// the texts as ISO 8859-1 strings, files those the run wrote or changed.
// wasm is the module's path. Throws when the run does not end by itself.
export function runCase(wasm, testCase, where) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-cas-"));
  try {
    for (const [name, text] of Object.entries(testCase.files)) fs.writeFileSync(path.join(folder, name), latin1(text, `${where}: ${name}`));
    const seconds = caseSeconds(testCase.clock);
    const run = spawnSync(process.execPath, [path.join(web, "wasi-run.mjs"), wasm, ...testCase.args], {
      cwd: folder,
      input: latin1(testCase.lines.map((line) => `${line}\n`).join(""), `${where}: a line`),
      env: { PATH: process.env.PATH, TZ: "UTC", ...(seconds === undefined ? {} : { FIXED_CLOCK: String(seconds) }) },
      timeout: RUN_SECONDS * 1000,
      maxBuffer: 16 * 1024 * 1024,
    });
    if (run.error || run.status === null) throw new Error(`${where}: the worked example did not end within ${RUN_SECONDS} s (${run.error?.message ?? run.signal})`);
    const stderr = run.stderr.toString("latin1");
    if (stderr.includes("wasi-run.mjs:")) throw new Error(`${where}: the worked example stopped on an error: ${stderr.trim()}`);
    const files = {};
    for (const name of fs.readdirSync(folder).sort()) {
      const text = fs.readFileSync(path.join(folder, name), "latin1");
      if (testCase.files[name] !== text) files[name] = text;
    }
    return { stdout: run.stdout.toString("latin1"), stderr, status: run.status, files };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// What a program's page gets for "Écrire": { file, skeleton, data, cases,
// expected }, or throws an Error saying which declaration or which case
// failed. program is its entry of programs.json; declarations those of its
// exercise; compile(program, files) resolves to the module's bytes of the
// program built from its own files changed (path → text), or throws.
export async function ecrireFor(program, declarations, wasmBuild, compile) {
  const where = `${program.directory}/enonce.md`;
  const files = program.sources.filter((file) => file in declarations.parts);
  if (files.length !== 1) throw new Error(`${where}: ${program.name} needs one section "## Écrire FILE" for one of ${program.sources.join(", ")}`);
  const file = files[0];
  const part = declarations.parts[file];
  const source = (name) => fs.readFileSync(path.join(root, name), "utf8");
  let made;
  try {
    partOf(source(file), part.first, part.last);
    made = skeleton(source(file), part);
  } catch (e) {
    throw new Error(`${where}, "## Écrire ${file}": ${e.message}`);
  }
  if (part.data && !program.sources.includes(part.data.file)) throw new Error(`${where}: the data's file ${part.data.file} is not one of ${program.name}'s`);
  // The student's program gets a case's data where the skeleton has the
  // initialisation: one inside the part to write would fail every such case.
  const hasData = (text) => replaceData(text, part.data.lines, part.data.lines) !== null;
  if (part.data?.file === file && hasData(source(file)) && !hasData(made)) {
    throw new Error(`${where}, "## Écrire ${file}": the lines of the block données are in the part to write, where no case can replace them`);
  }
  if (declarations.cases.length === 0) throw new Error(`${where}: no case to check ${program.name} on ("## Cas")`);
  const expected = [];
  for (const [index, testCase] of declarations.cases.entries()) {
    const here = `${where}, case ${index + 1} (${testCase.title}), ${program.name}`;
    let wasm = path.join(wasmBuild, "bin", `${program.name}.wasm`);
    let folder = null;
    if (testCase.data) {
      if (!part.data) throw new Error(`${here}: the case gives data, but "## Écrire ${file}" declares no block \`\`\`données`);
      const changed = replaceData(source(part.data.file), part.data.lines, testCase.data);
      if (changed === null) throw new Error(`${here}: the lines of the block données are not in ${part.data.file}`);
      let bytes;
      try {
        bytes = await compile(program.name, { [part.data.file]: changed });
      } catch (e) {
        throw new Error(`${here}: the worked example with the case's data does not build: ${e.message}`);
      }
      folder = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-donnees-"));
      wasm = path.join(folder, `${program.name}.wasm`);
      fs.writeFileSync(wasm, bytes);
    }
    try {
      expected.push(runCase(wasm, testCase, here));
    } finally {
      if (folder) fs.rmSync(folder, { recursive: true, force: true });
    }
  }
  return { file, skeleton: made, data: part.data, cases: declarations.cases, expected };
}

// A compile(program, files) for ecrireFor: the page's own build of a
// changed program, run under Node with the site's compiler part.
export async function pageCompiler(wasmBuild) {
  const [{ runClang }, { default: binaryen }, { compilerPartFiles }, { Builder }] = await Promise.all([
    import("@yowasp/clang"),
    import("binaryen"),
    import("./compiler-part.mjs"),
    import("./site/modifier/compile.js"),
  ]);
  let builder = null;
  return async (name, changed) => {
    builder ??= new Builder({ runClang, binaryen }, compilerPartFiles(wasmBuild));
    const program = JSON.parse(fs.readFileSync(path.join(wasmBuild, "programs.json"), "utf8")).find((entry) => entry.name === name);
    const own = Object.fromEntries(
      program.sources.map((source) => [source, new Uint8Array(changed[source] !== undefined ? Buffer.from(changed[source]) : fs.readFileSync(path.join(root, source)))]),
    );
    const result = await builder.build(name, own);
    if (!result.ok) throw new Error(result.diagnostics.trim());
    return result.wasm;
  };
}
