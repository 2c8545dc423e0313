// The compiler part that the site's build writes (web/compiler-part.mjs)
// gives a served page and a page from disk the same files: every file that
// index.json places in a plain file holds, there, the bytes that the
// base64 pieces hold at the place their own index gives, and the two
// Workers' scripts are the code that compilateur.js carries. The part is
// written from build/wasm (make web) into a temporary folder.

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { writeCompilerPart } from "../compiler-part.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-part-"));
test.after(() => fs.rmSync(site, { recursive: true, force: true }));
await writeCompilerPart(site, path.join(root, "build/wasm"));
const folder = path.join(site, "compilateur");
const script = fs.readFileSync(path.join(folder, "compilateur.js"), "utf8");
const part = JSON.parse(script.slice(script.indexOf("=") + 1, script.lastIndexOf(";")));
const pieces = Buffer.concat(
  Array.from({ length: part.index.pieces }, (_, piece) => {
    const text = fs.readFileSync(path.join(folder, `morceau-${piece}.js`), "latin1");
    return Buffer.from(text.slice(text.indexOf('"') + 1, text.lastIndexOf('"')), "base64");
  }),
);
const served = JSON.parse(fs.readFileSync(path.join(folder, "index.json"), "utf8"));

test("each file is in a plain file, with the bytes of the pieces", () => {
  assert.equal(pieces.length, part.index.size);
  const fromDisk = new Map(part.index.files.map(({ name, offset, length }) => [name, pieces.subarray(offset, offset + length)]));
  assert.deepEqual(served.files.map(({ name }) => name).sort(), [...fromDisk.keys()].sort());
  const plain = new Map();
  for (const { name, file, offset, length } of served.files) {
    if (!plain.has(file)) plain.set(file, fs.readFileSync(path.join(folder, file)));
    assert.ok(plain.get(file).subarray(offset, offset + length).equals(fromDisk.get(name)), name);
  }
  // The compiler's own files under their names, as its runtime asks for them.
  for (const name of ["llvm.core.wasm", "llvm-resources.tar"]) assert.ok(plain.get(name)?.equals(fromDisk.get(`compiler/${name}`)), name);
  assert.match(served.key, /^[0-9a-f]{64}$/);
});

test("the Workers' scripts are the code that compilateur.js carries", () => {
  for (const [file, code] of [
    ["compilateur-worker.js", part.compilerWorker],
    ["programme-worker.js", part.runWorker],
  ]) {
    assert.ok(fs.readFileSync(path.join(folder, file)).equals(Buffer.from(code, "base64")), file);
  }
});
