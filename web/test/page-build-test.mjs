// The page builds a changed program as the site's build builds the shipped
// one: compiled in the page from its unchanged sources, every program must
// give byte for byte the module of the site (build/wasm/bin/NAME.wasm, from
// make web). The build runs here under Node through the module that the
// page's compiler Worker runs (web/site/compile.js), with the files and
// objects that the site's compiler part ships.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { compilerPartFiles } from "../compiler-part.mjs";
import { Builder } from "../site/compile.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const wasmBuild = path.join(root, "build/wasm");
const { build, files, objects } = compilerPartFiles(wasmBuild);
const builder = new Builder({ runClang, binaryen }, { build, files, objects });
// What the page gives as the program's own files: its sources, as the page
// lists them (programs.json).
const programs = JSON.parse(fs.readFileSync(path.join(wasmBuild, "programs.json"), "utf8"));

for (const program of programs) {
  test(`${program.name} compiled as the page does is the module the site ships`, async () => {
    const own = Object.fromEntries(program.sources.map((source) => [source, new Uint8Array(fs.readFileSync(path.join(root, source)))]));
    const result = await builder.build(program.name, own);
    assert.ok(result.ok, result.diagnostics);
    const shipped = fs.readFileSync(path.join(wasmBuild, "bin", `${program.name}.wasm`));
    assert.ok(Buffer.from(result.wasm).equals(shipped), `${program.name}: ${result.wasm.length} bytes against ${shipped.length} shipped`);
  });
}
