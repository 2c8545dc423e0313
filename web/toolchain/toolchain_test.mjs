// The toolchain's steps on small units, under Node:
//
//   node --test web/toolchain/toolchain_test.mjs
//
// The flags are the web build's own (build.json's for the shared routines)
// when a build tree is given in WASM_BUILD, a copy of them otherwise.

import assert from "node:assert/strict";
import fs from "node:fs";
import { before, test } from "node:test";
import { WASI } from "node:wasi";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { ToolchainError, precompilable, standardHeader, standardHeaders, toolchain } from "./toolchain.mjs";

const buildFile = process.env.WASM_BUILD && `${process.env.WASM_BUILD}/build.json`;
const flags = buildFile
  ? JSON.parse(fs.readFileSync(buildFile, "utf8")).libraries.common.flags
  : ["--target=wasm32-wasip1", "-I.", "-fno-exceptions", "-O3", "-DNDEBUG", "-Wall", "-Wextra", "-Wpedantic", "-std=c++20"];
const linkFlags = ["--target=wasm32-wasip1", "-fno-exceptions", "-O3"];

const tools = toolchain({ runClang, binaryen });
const text = (string) => new TextEncoder().encode(string);

before(() => tools.load());

// A unit that includes a header of the project and a standard header.
const files = {
  "lib/compte.h": text("#pragma once\n#include <cstdio>\nint compte(const char* texte);\n"),
  "lib/compte.cc": text('#include "lib/compte.h"\nint compte(const char* texte) { return std::printf("%s\\n", texte); }\n'),
  "prog/main.cc": text('#include "lib/compte.h"\nint main() { return compte("bonjour") == 8 ? 0 : 1; }\n'),
};

test("a compilation gives the object and the project's files it read", async () => {
  const { object, dependencies } = await tools.compile({ source: "lib/compte.cc", flags, files });
  assert.deepEqual([...object.subarray(0, 4)], [0, 0x61, 0x73, 0x6d]);
  assert.deepEqual(dependencies, ["lib/compte.cc", "lib/compte.h"]);
});

test("a compilation that fails throws the compiler's diagnostics", async () => {
  // No precompiled header: a standard header that the unit does not include
  // stays unknown, as with the native compiler.
  const unit = { "seul.cc": text("#include <cstdint>\nint main() {\n  std::printf(\"x\");\n}\n") };
  await assert.rejects(tools.compile({ source: "seul.cc", flags, files: unit }), (error) => {
    assert.ok(error instanceof ToolchainError);
    assert.match(error.diagnostics, /seul\.cc:3:\d+: error: no member named 'printf' in namespace 'std'/);
    return true;
  });
});

test("a linked program, made resumable, runs and exports the controls of asyncify", async () => {
  const objects = [];
  for (const source of ["prog/main.cc", "lib/compte.cc"]) {
    objects.push({ path: source, bytes: (await tools.compile({ source, flags, files })).object });
  }
  const [main, library] = objects;
  const linked = await tools.link({ objects: [main], archives: [[library]], flags: linkFlags });
  const resumable = tools.makeResumable(linked, ["wasi_snapshot_preview1.fd_read"]);
  const module = await WebAssembly.compile(resumable);
  const exports = WebAssembly.Module.exports(module).map(({ name }) => name);
  for (const name of ["asyncify_start_unwind", "asyncify_stop_unwind", "asyncify_start_rewind", "asyncify_stop_rewind"]) {
    assert.ok(exports.includes(name), `${name} is exported`);
  }

  const output = `${fs.mkdtempSync("/tmp/toolchain-test-")}/stdout`;
  const fd = fs.openSync(output, "w");
  const wasi = new WASI({ version: "preview1", stdout: fd, returnOnExit: true });
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  assert.equal(wasi.start(instance), 0);
  fs.closeSync(fd);
  assert.equal(fs.readFileSync(output, "utf8"), "bonjour\n");
});

const cstdio = async () => standardHeader(["cstdio"], await tools.precompileHeader({ headers: ["cstdio"], flags }));

test("with the precompiled standard headers, a syntax tree holds the unit's own declarations", async () => {
  const tree = await tools.syntaxTree({ source: "lib/compte.cc", flags, files, header: await cstdio() });
  const names = tree.inner.filter((node) => !node.isImplicit && node.name).map((node) => node.name);
  assert.deepEqual(names, ["compte", "compte"]);
});

test("a unit compiled with the precompiled header of what it includes is the unit compiled without", async () => {
  const header = await cstdio();
  const plain = await tools.compile({ source: "lib/compte.cc", flags, files });
  const quick = await tools.compile({ source: "lib/compte.cc", flags, files, header });
  assert.ok(Buffer.from(quick.object).equals(Buffer.from(plain.object)));
  assert.deepEqual(quick.dependencies, plain.dependencies);
  // A unit that lacks the #include is refused with the header of what it
  // includes, as without.
  const lacking = { "seul.cc": text("#include <cstdint>\nint main() {\n  std::printf(\"x\");\n}\n") };
  const { headers } = standardHeaders("seul.cc", lacking);
  assert.deepEqual(headers, ["cstdint"]);
  const own = standardHeader(headers, await tools.precompileHeader({ headers, flags }));
  await assert.rejects(tools.compile({ source: "seul.cc", flags, files: lacking, header: own }), /no member named 'printf'/);
});

test("the standard headers a source includes, through the project's headers, and when a precompiled header is the same compilation", () => {
  const originals = {
    "p/aide.h": text("#pragma once\n#include <cstdio>\n#include \"p/outil.h\"\nvoid aide();\n"),
    "p/outil.h": text("#pragma once\n#include <string>\n#include <cstdint>\n"),
    "p/main.cc": text("// Le programme.\n\n#include <vector>\n#include \"aide.h\"\n/* puis */ #include <cmath>\nint main() {}\n"),
  };
  assert.deepEqual(standardHeaders("p/main.cc", originals), {
    headers: ["cmath", "cstdint", "cstdio", "string", "vector"],
    read: ["p/main.cc", "p/aide.h", "p/outil.h"],
  });
  const main = (source) => ({ ...originals, "p/main.cc": text(source) });
  const cases = [
    ["the worked example", originals, ["cmath", "cstdint", "cstdio", "string", "vector"]],
    ["its code changed", main("#include <vector>\n#include \"aide.h\"\nint main() { return 1; }\n"), ["cstdint", "cstdio", "string", "vector"]],
    ["an #include in a comment after the code", main("#include <cstdio>\nint main() {}\n// #include <string>\n"), ["cstdio"]],
    ["a text that looks like an #include", main('#include <cstdio>\nconst char* t = "\\n#include <string>";\n'), ["cstdio"]],
    ["an #include after the code", main("#include <cstdio>\nint x;\n#include <string>\n"), null],
    ["a macro defined before an #include", main("#define NDEBUG\n#include <cassert>\n"), null],
    ["a header named by a macro", main("#define H <cstdio>\n#include H\n"), null],
    ["a header that is not there", main('#include "p/absent.h"\n'), null],
    ["a raw string that holds an #include line", main('#include <cstdio>\nconst char* t = R"(\n#include <string>\n)";\n'), ["cstdio"]],
    ["a raw string not closed", main('#include <cstdio>\nconst char* t = R"(x;\n'), null],
    ["a line continued", main("#include <cstdio>\n// \\\nint x;\n"), null],
    ["the first header of the project changed", { ...originals, "p/aide.h": text("#pragma once\n#include \"p/outil.h\"\nvoid aide();\n") }, null],
    ["a header it reads through another changed", { ...originals, "p/outil.h": text("#pragma once\n#include <cstdint>\n") }, null],
  ];
  for (const [what, files, expected] of cases) assert.deepEqual(precompilable("p/main.cc", files, originals), expected, what);
});
