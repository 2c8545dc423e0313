// The page builds a changed program as the site's build builds the shipped
// one: compiled in the page from its unchanged sources, every program must
// give byte for byte the module of the site (build/wasm/bin/NAME.wasm, from
// make web), and its step module (NAME.steps.wasm). The build runs here
// under Node through the module that the page's compiler Worker runs
// (web/site/compile.js), with the files and objects that the site's
// compiler part ships.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { compilerPartFiles } from "../compiler-part.mjs";
import { Builder } from "../site/compile.js";
import { pictureOf } from "../site/pictures/index.js";
import { standardHeaders } from "../toolchain/toolchain.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const wasmBuild = path.join(root, "build/wasm");
const { build, files, objects } = compilerPartFiles(wasmBuild);
const builder = new Builder({ runClang, binaryen }, { build, files, objects });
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

// The step mode's copies too: the page numbers a program's steps from 0, the
// site's build across all programs, so their modules differ; each copy that
// the build made, compiled as the page compiles a copy, must give the
// build's object.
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
  const fresh = await new Builder({ runClang, binaryen }, { build, files, objects }).build(program.name, withLength(1));
  for (const result of [first, second, fresh]) assert.ok(result.ok, result.diagnostics);
  assert.ok(!Buffer.from(second.wasm).equals(Buffer.from(first.wasm)), "the second change made another module");
  assert.ok(Buffer.from(second.wasm).equals(Buffer.from(fresh.wasm)), "the second change's module is the one a fresh builder makes");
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
