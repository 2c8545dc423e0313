// The page builds a changed program as the site's build builds the shipped
// one: compiled in the page from its unchanged sources, every program must
// give byte for byte the module of the site (build/wasm/bin/NAME.wasm, from
// make web), and its step module (NAME.steps.wasm). The build runs here
// under Node through the module that the page's compiler Worker runs
// (web/site/modifier/compile.js), with the files and objects that the site's
// compiler part ships.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { compilerPartFiles } from "../compiler-part.mjs";
import { Builder, Cancelled } from "../site/modifier/compile.js";
import { pictureOf } from "../site/steps/pictures/index.js";
import { standardHeaders } from "../toolchain/toolchain.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const wasmBuild = path.join(root, "build/wasm");
const { build, files, objects, reads, steps } = compilerPartFiles(wasmBuild);
const builder = new Builder({ runClang, binaryen }, { build, files, objects, reads, steps });
// What the page gives as the program's own files: its sources, as the page
// lists them (programs.json).
const programs = JSON.parse(fs.readFileSync(path.join(wasmBuild, "programs.json"), "utf8"));

// The page compiles with precompiled headers of the standard headers, which
// the site's build does not: the modules must be the same all the same.
for (const program of programs) {
  test(`${program.name} compiled as the page does is the module the site ships`, async () => {
    const own = Object.fromEntries(program.sources.map((source) => [source, new Uint8Array(fs.readFileSync(path.join(root, source)))]));
    const result = await builder.build(program.name, own);
    assert.ok(result.ok, result.diagnostics);
    const shipped = fs.readFileSync(path.join(wasmBuild, "bin", `${program.name}.wasm`));
    assert.ok(Buffer.from(result.wasm).equals(shipped), `${program.name}: ${result.wasm.length} bytes against ${shipped.length} shipped`);
  });
}

// The step mode's copies too: each copy that the build made, compiled as the
// page compiles the copy of a changed source, with a precompiled header, must
// give the build's object.
test("every instrumented copy compiled as the page does is the object of the site's build", async () => {
  for (const unit of build.instrumented) {
    const copy = `steps/${unit.source}`;
    const text = new Uint8Array(fs.readFileSync(path.join(wasmBuild, copy)));
    const header = await builder.headerFor(unit.source, unit.flags, files);
    assert.equal(Boolean(header), standardHeaders(unit.source, files).headers.length > 0, `${unit.source}: with a precompiled header when it includes a standard one`);
    const { object } = await builder.tools.compile({ source: copy, flags: unit.copyFlags, files: { ...files, [copy]: text }, header: header ?? undefined });
    const built = fs.readFileSync(path.join(wasmBuild, "toolchain/objects", `${copy}.o`));
    assert.ok(Buffer.from(object).equals(built), `${copy}: ${object.length} bytes against ${built.length} built`);
  }
});

// The site table's parts of a program's step sources, laid end to end: the
// table of its step module.
const siteTable = JSON.parse(fs.readFileSync(path.join(wasmBuild, "steps.json"), "utf8"));
const tableOf = (program) => ({
  files: program.stepSources,
  sites: program.stepSources.flatMap((file, index) =>
    siteTable.sites.filter(([at]) => siteTable.files[at] === file).map(([, ...place]) => [index, ...place])),
});

// A builder whose compilations and parses are listed as "compile SOURCE" and
// "parse SOURCE".
function watched() {
  const fresh = new Builder({ runClang, binaryen }, { build, files, objects, reads, steps });
  const made = [];
  for (const [step, word] of [["compile", "compile"], ["syntaxTree", "parse"]]) {
    const original = fresh.tools[step];
    fresh.tools[step] = (options) => {
      made.push(`${word} ${options.source}`);
      return original(options);
    };
  }
  return { fresh, made };
}

const ownFiles = (program) => Object.fromEntries(program.sources.map((source) => [source, new Uint8Array(fs.readFileSync(path.join(root, source)))]));

// From unchanged sources, the page takes the site's copies as they are:
// nothing checked, parsed or compiled, and the module and table are the
// site's.
test("every step module built from unchanged sources is the site's, with the site's table, and nothing compiled", async () => {
  const { fresh, made } = watched();
  for (const program of programs) {
    const result = await fresh.buildSteps(program.name, ownFiles(program));
    assert.ok(result.ok, result.diagnostics);
    const shipped = fs.readFileSync(path.join(wasmBuild, "bin", `${program.name}.steps.wasm`));
    assert.ok(Buffer.from(result.wasm).equals(shipped), `${program.name}: ${result.wasm.length} bytes against ${shipped.length} shipped`);
    assert.deepEqual(result.table, tableOf(program), program.name);
  }
  assert.deepEqual(made, []);
});

// A change to one file of motif2 makes that file's copy only, the other
// taken from the site; a change to the other file then makes that one's,
// the first file's copy kept from the build before. A comment added at the
// end moves no site: the table stays the site's.
test("after a change to one file, the step build makes that file's copy only, and keeps it for the next", async () => {
  const program = programs.find(({ name }) => name === "motif2");
  const { fresh, made } = watched();
  const commented = (file) => new Uint8Array([...files[file], ...new TextEncoder().encode("// changé\n")]);
  const first = await fresh.buildSteps(program.name, { ...ownFiles(program), "motif/motif2.cc": commented("motif/motif2.cc") });
  assert.ok(first.ok, first.diagnostics);
  assert.deepEqual(made.splice(0), ["compile motif/motif2.cc", "parse motif/motif2.cc", "compile steps/motif/motif2.cc"]);
  assert.deepEqual(first.table, tableOf(program));
  const second = await fresh.buildSteps(program.name, {
    ...ownFiles(program),
    "motif/motif2.cc": commented("motif/motif2.cc"),
    "motif/recherche.cc": commented("motif/recherche.cc"),
  });
  assert.ok(second.ok, second.diagnostics);
  assert.deepEqual(made, ["compile motif/recherche.cc", "parse motif/recherche.cc", "compile steps/motif/recherche.cc"]);
  assert.deepEqual(second.table, first.table);
});

// A header of the program's directory changed, then changed again: the
// second build compiles what reads the header again, rather than taking the
// objects of the first from the builder's cache, and gives the module that a
// builder that never saw the first change gives.
test("a header changed twice is compiled each time", async () => {
  const program = programs.find(({ name }) => name === "interclassement2");
  const header = "interclassement/cle.h";
  const own = Object.fromEntries(program.sources.map((source) => [source, new Uint8Array(fs.readFileSync(path.join(root, source)))]));
  const original = new TextDecoder().decode(own[header]);
  const withLength = (length) => {
    const text = original.replace("longueurCle = 20;", `longueurCle = ${length};`);
    assert.notEqual(text, original, `${header} holds longueurCle = 20;`);
    return { ...own, [header]: new TextEncoder().encode(text) };
  };
  const first = await builder.build(program.name, withLength(3));
  const second = await builder.build(program.name, withLength(1));
  const fresh = await new Builder({ runClang, binaryen }, { build, files, objects, reads }).build(program.name, withLength(1));
  for (const result of [first, second, fresh]) assert.ok(result.ok, result.diagnostics);
  assert.ok(!Buffer.from(second.wasm).equals(Buffer.from(first.wasm)), "the second change made another module");
  assert.ok(Buffer.from(second.wasm).equals(Buffer.from(fresh.wasm)), "the second change's module is the one a fresh builder makes");
});

// The step mode parses a source with the project's headers precompiled
// while they are the site's: once one is changed, the parse must read the
// changed one, which declares what the changed source uses.
test("the step build of a program whose header was changed parses the changed header", async () => {
  const program = programs.find(({ name }) => name === "interclassement2");
  const header = "interclassement/cle.h";
  const source = "interclassement/interclassement2.cc";
  const own = Object.fromEntries(program.sources.map((file) => [file, new Uint8Array(fs.readFileSync(path.join(root, file)))]));
  const add = (file, line) => new TextEncoder().encode(`${new TextDecoder().decode(own[file])}${line}\n`);
  const fresh = new Builder({ runClang, binaryen }, { build, files, objects, reads, steps });
  const result = await fresh.buildSteps(program.name, {
    ...own,
    [header]: add(header, "constexpr int ajoutEssai = 7;"),
    [source]: add(source, "static_assert(ajoutEssai == 7);"),
  });
  assert.ok(result.ok, result.diagnostics);
});

// The step build of a changed program says which variables it reports: its
// own files' only, not those that the headers of common/ declare, so that a
// picture sees a variable renamed. motif2's picture reads recherche's i,
// a name that common/ declares too.
test("the step build of motif2 with i renamed no longer reports i, which its picture reads", async () => {
  const program = programs.find(({ name }) => name === "motif2");
  const source = "motif/recherche.cc";
  const own = Object.fromEntries(program.sources.map((file) => [file, new Uint8Array(fs.readFileSync(path.join(root, file)))]));
  own[source] = new TextEncoder().encode(new TextDecoder().decode(own[source]).replace(/\bi\b/g, "posA"));
  const result = await builder.buildSteps(program.name, own);
  assert.ok(result.ok, result.diagnostics);
  assert.ok(result.declared.includes("posA") && result.declared.includes("j"), `reported: ${result.declared}`);
  assert.deepEqual(
    pictureOf("motif2").reads.map(({ name }) => name).filter((name) => !result.declared.includes(name)),
    ["i"],
  );
});

// A source of the program's directory keeps the site's object while every
// file that its compilation read in the site's build is as it was there.
test("a source is unchanged when the files its compilation read are", () => {
  const edited = (file) => ({ ...files, [file]: new Uint8Array([...files[file], 0x0a]) });
  const cases = [
    ["nothing changed", "interclassement/fichiers.cc", files, true],
    ["the source itself", "interclassement/fichiers.cc", edited("interclassement/fichiers.cc"), false],
    ["a header of its directory it read", "interclassement/fichiers.cc", edited("interclassement/fichiers.h"), false],
    ["a header of common/ it read", "interclassement/fichiers.cc", edited("common/latin1.h"), false],
    ["a header it did not read", "interclassement/cle.cc", edited("common/latin1.h"), true],
    ["the program's main source", "interclassement/cle.cc", edited("interclassement/interclassement2.cc"), true],
  ];
  for (const [what, source, given, expected] of cases) assert.equal(builder.unchanged(source, given), expected, what);
  assert.equal(builder.unchanged("nulle/part.cc", files), false, "a source the site's build did not compile");
});

// A source that the student changed is compiled with the flags that keep a
// loop with no effect as written (which changes its object), and with the
// precompiled header that the site's flags made: clang takes that header,
// and gives the object it gives without it. A change that uses what it does
// not include still fails.
test("a changed source is compiled to keep a loop with no effect, with the site's precompiled header, and still needs its #include", async () => {
  const fresh = new Builder({ runClang, binaryen }, { build, files, objects, reads });
  const file = "doublement/doublement1.cc";
  const program = programs.find(({ name }) => name === "doublement1");
  const flags = build.programs.find(({ name }) => name === "doublement1").flags;
  const changed = (from, to) => {
    const text = new TextDecoder().decode(files[file]);
    assert.ok(text.includes(from), `${file} holds ${from}`);
    return { [file]: new TextEncoder().encode(text.replace(from, to)) };
  };
  const compiled = [];
  const compile = fresh.tools.compile;
  fresh.tools.compile = async (options) => {
    const result = await compile(options);
    compiled.push({ options, result });
    return result;
  };
  const built = await fresh.build(program.name, changed("PUISS = 1;", "PUISS = 1; I = 1; while (I <= 10) PUISS = PUISS + PUISS;"));
  assert.ok(built.ok, built.diagnostics);
  assert.equal(compiled.length, 1, "compiled once, the header taken");
  const [{ options, result }] = compiled;
  assert.ok(options.header, "with the precompiled header");
  assert.deepEqual([...fresh.headers.keys()].map((key) => JSON.parse(key)[0]), [flags], "the header made with the site's flags");
  assert.notDeepEqual(options.flags, flags, "compiled with flags of its own");
  const without = await compile({ ...options, header: undefined });
  assert.ok(Buffer.from(result.object).equals(Buffer.from(without.object)), "the same object without the header");
  const asTheSite = await compile({ ...options, flags, header: undefined });
  assert.ok(!Buffer.from(asTheSite.object).equals(Buffer.from(result.object)), "the site's flags make another object of the loop");

  const missing = await fresh.build(program.name, changed("PUISS = 1;", "PUISS = 1; std::cout << PUISS;"));
  assert.equal(missing.ok, false);
  assert.match(missing.diagnostics, /doublement1\.cc:\d+:\d+: error: no (member named 'cout' in namespace 'std'|type named)/);
});

// The builds a page asks for while the student types and presses "Lancer".
test("a build is kept by its text, a build made ahead is dropped for another text, and one waited for goes first", async () => {
  const fresh = new Builder({ runClang, binaryen }, { build, files, objects, reads });
  const file = "doublement/doublement1.cc";
  const own = (comment) => ({ [file]: new Uint8Array([...files[file], ...new TextEncoder().encode(`// ${comment}\n`)]) });
  const ahead = fresh.build("doublement1", own("a"), () => {}, { ahead: true });
  const waited = fresh.build("doublement1", own("b"));
  await assert.rejects(ahead, Cancelled);
  const built = await waited;
  assert.ok(built.ok, built.diagnostics);
  const told = [];
  const again = await fresh.build("doublement1", own("b"), (stage) => told.push(stage));
  assert.deepEqual(told, [], "the same text again is built once");
  assert.ok(Buffer.from(again.wasm).equals(Buffer.from(built.wasm)));

  // The warming of the preparations, then a build waited for: the compiler
  // takes the latter's compilation first.
  const compiled = [];
  const compile = fresh.tools.compile;
  fresh.tools.compile = (options) => {
    compiled.push(new TextDecoder().decode(options.files[file]).endsWith("// c\n") ? "waited" : "warm");
    return compile(options);
  };
  const warming = fresh.preparations("doublement1").at(-1)();
  assert.ok((await fresh.build("doublement1", own("c"))).ok);
  await warming;
  assert.deepEqual(compiled.slice(0, 2), ["waited", "warm"]);
});
