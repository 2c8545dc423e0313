// The instrumenter (instrument.mjs) on a sample of the statements it steps.
//
// instrument_test_sample.cc is instrumented as the web build instruments the
// exercises, from its syntax tree as clang for WebAssembly dumps it (npm
// @yowasp/clang, with a precompiled header of the standard header it
// includes). Then the sample and its copy are compiled with the same clang,
// the copy with the step runtime (step.cc), and both run here under the WASI
// shim the page uses, the copy with a host that asks for the variables at
// every step. The copy must print what the sample prints, a __LINE__
// included, so that no line of it moved; take the steps that the rules
// give, in order, each named by its line, the text of its site (the table's
// columns, in characters) and its kind; and report at chosen steps the
// variables in scope there, with their values.
//
//   node --test web/steps/instrument_test.mjs

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { ConsoleStdout, File, OpenFile, WASI } from "@bjorn3/browser_wasi_shim";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { firstSites } from "../host-protocol.mjs";
import { standardHeader, toolchain } from "../toolchain/toolchain.mjs";
import { lineOf } from "../testing/lines.mjs";
import { instrument } from "./instrument.mjs";
import { decodeRecords } from "./records.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const SAMPLE = "web/steps/instrument_test_sample.cc";
const FLAGS = ["--target=wasm32-wasip1", "-std=c++20", "-fno-exceptions", "-Wall", "-Wextra", "-Wpedantic", "-I."];

const tools = toolchain({ runClang, binaryen });
const project = (path) => readFileSync(root + path);

// Compiles and links sources into a program; any diagnostic fails the test,
// warnings included.
async function program(sources, flags, files, linkFlags = []) {
  const objects = [];
  for (const source of sources) {
    const { object, diagnostics } = await tools.compile({ source, flags, files });
    assert.equal(diagnostics, "", `compiling ${source}`);
    objects.push({ path: source, bytes: object });
  }
  return tools.link({ objects, flags: [...FLAGS, ...linkFlags] });
}

// The sample's syntax tree, its copy, the site table, and both programs.
async function build() {
  const files = {
    [SAMPLE]: project(SAMPLE),
    "web/steps/step.h": project("web/steps/step.h"),
    "web/steps/step.cc": project("web/steps/step.cc"),
    "web/support/host_protocol.h": project("web/support/host_protocol.h"),
  };
  const header = standardHeader(["cstdio"], await tools.precompileHeader({ headers: ["cstdio"], flags: FLAGS }));
  const ast = await tools.syntaxTree({ source: SAMPLE, flags: FLAGS, files, header });
  const unit = { path: SAMPLE, text: readFileSync(root + SAMPLE, "utf8"), ast };
  const { copies, table, variables } = instrument([unit]);
  assert.deepEqual(copies.map(({ path }) => path), [SAMPLE]);
  files["copy.cc"] = new TextEncoder().encode(copies[0].text);

  const plain = await program([SAMPLE], FLAGS, files);
  // The runtime's imports are the host's, given when the module is instantiated.
  const stepped = await program(["copy.cc", "web/steps/step.cc"], [...FLAGS, "-include", "web/steps/step.h"], files, [
    "-Wl,--allow-undefined",
  ]);
  return { unit, table, variables, plain, stepped };
}

// Runs a module: its status, output and error, and for a step module the
// steps, each with its site and the variables that the host asked for.
function run(wasm, table) {
  const decoder = new TextDecoder();
  let output = "";
  let error = "";
  const steps = [];
  const wasi = new WASI(["sample"], [], [
    new OpenFile(new File([])),
    new ConsoleStdout((bytes) => { output += decoder.decode(bytes, { stream: true }); }),
    new ConsoleStdout((bytes) => { error += decoder.decode(bytes, { stream: true }); }),
  ]);
  let memory;
  const firstSite = table ? firstSites(table) : null;
  const host = {
    step(site) {
      steps.push({ site, frames: null });
      return 1;
    },
    variables(records, count) {
      steps.at(-1).frames = decodeRecords(memory, records, count);
    },
    pause() {
      throw new Error("a pause that the host did not ask for");
    },
    first_site: (path, length) => firstSite(memory, path, length),
  };
  const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {
    wasi_snapshot_preview1: wasi.wasiImport,
    exercices: host,
  });
  memory = instance.exports.memory;
  const status = wasi.start(instance);
  return { outcome: { status, output, error }, steps };
}

// A step as the tests name it: a text of its line, the text of its site, its
// kind; and its variables, frame by frame, as "name=value" words (an
// array's elements joined by commas, a pointer's value that of what it
// points to), the program's frame first.
function describe({ site, frames }, table, lines) {
  const shown = (value, frames) => {
    if (Array.isArray(value)) return value.join(",");
    if (value === null || typeof value !== "object") return String(value);
    // A pointer: the text it points to, or the value it points to in the
    // frame and variable it names.
    if ("text" in value) return JSON.stringify(value.text);
    const target = frames.find((frame) => frame.name === value.frame).variables.find((variable) => variable.name === value.name);
    return shown(value.index === undefined ? target.value : [value.index].flat().reduce((at, index) => at[index], target.value), frames);
  };
  const [, line, column, endLine, endColumn, kind] = table.sites[site];
  assert.equal(endLine, line, `site ${site} on one line`);
  const text = [...lines[line - 1]].slice(column - 1, endColumn - 1).join("");
  const variables = frames.map((frame) =>
    [frame.name ?? "", ...frame.variables.map(({ name, value }) => `${name}=${shown(value, frames)}`)].join(" "));
  return { line, text, kind, variables };
}

const built = build();

// The steps of add(), called on a line of main.
const ADD = [["void add", "total += n;", "statement"], ["void add", "}", "end"]];
// The three passes of "do add(i); while (--i > 1);", from i = 4.
const DO = [["do add(i)", "add(i);", "statement"], ...ADD, ["do add(i)", "--i > 1", "condition"]];

const EXPECTED = [
  ["int i = 0;", "int i = 0;", "statement"],
  // for (;;) with nothing in its header: only its body's steps, to the break.
  ...Array(3).fill(["for (;;)", "++i > 2", "condition"]),
  ["for (;;)", "break;", "statement"],
  // for (; i < 4;): the condition at each evaluation.
  ["for (; i < 4;)", "i < 4", "condition"], ["for (; i < 4;)", "i++;", "statement"],
  ["for (; i < 4;)", "i < 4", "condition"],
  ...DO, ...DO, ...DO,
  // A while condition at each evaluation, the last one false.
  ["while (i < 3)", "i < 3", "condition"], ["while (i < 3)", "i++;", "statement"],
  ["while (i < 3)", "i < 3", "condition"], ["while (i < 3)", "i++;", "statement"],
  ["while (i < 3)", "i < 3", "condition"],
  // The else if is stepped at its own condition.
  ["if (total > 100)", "total > 100", "condition"], ["if (total > 100)", "total > 5", "condition"],
  ["if (total > 100)", "add(1);", "statement"], ...ADD,
  // for (int k = 0; k < 2; k++): the initialisation, then the condition
  // and the increment at each evaluation.
  ["for (int k", "int k = 0", "statement"],
  ["for (int k", "k < 2", "condition"], ["for (int k", "k", "condition"],
  ["for (int k", "add(10);", "statement"], ...ADD, ["for (int k", "k++", "increment"],
  ["for (int k", "k < 2", "condition"], ["for (int k", "k", "condition"],
  ["for (int k", "add(k);", "statement"], ...ADD, ["for (int k", "k++", "increment"],
  ["for (int k", "k < 2", "condition"],
  ["int values[]", "int values[] = {1, 2};", "statement"],
  // A range-for is stepped once, its body at each pass.
  ["for (int v", "for (int v : values)", "statement"],
  ["for (int v", "add(v);", "statement"], ...ADD, ["for (int v", "add(v);", "statement"], ...ADD,
  ["int tries", "int tries = 0;", "statement"],
  // After a label, where the goto lands.
  ["again:", "++tries < 2", "condition"], ["again:", "goto again;", "statement"],
  ["again:", "++tries < 2", "condition"],
  // Two statements on a line, the second after accented letters.
  ["déjà", 'const char* word = "déjà";', "statement"], ["déjà", "add(word[0] == 'd');", "statement"], ...ADD,
  // After the case label that the switch jumps to; a function that ends
  // with a return has no step at its closing brace.
  ["int two", "int two = pick(2);", "statement"], ["switch (n)", "n", "condition"],
  ["case 2:", "return 10;", "return"],
  ["int three", "int three = pick(3);", "statement"], ["switch (n)", "n", "condition"],
  ["default:", "break;", "statement"], ["return -1;", "return -1;", "return"],
  ["std::printf", "std::printf(\"%s %d %d %d %d %d\\n\", word, total, two, three, tries, __LINE__);", "statement"],
  ["return 0;", "return 0;", "return"],
];

test("the copy prints what the sample prints and takes the steps of the rules, in order", async () => {
  const { unit, table, plain, stepped } = await built;
  const { outcome: expected } = run(plain);
  const output = `déjà 25 10 -1 2 ${lineOf(SAMPLE, "__LINE__")}\n`;
  assert.deepEqual(expected, { status: 0, output, error: "" });
  const { outcome, steps } = run(stepped, table);
  assert.deepEqual(outcome, expected);

  const lines = unit.text.split("\n");
  assert.deepEqual(
    steps.map((step) => {
      const { line, text, kind } = describe(step, table, lines);
      return [line, text, kind];
    }),
    EXPECTED.map(([line, text, kind]) => [lineOf(SAMPLE, line), text, kind]),
  );
  assert.deepEqual(table.files, [SAMPLE]);
});

// A file's copy depends on its own source alone: instrumented after another
// file, the sample gives the same copy, its sites come after the other's in
// the program's table, and linked with the other's copy it takes the same
// steps, which the runtime finds there through the host's first_site.
const OTHER = "web/steps/other.cc";
const OTHER_TEXT = "int twice(int n) {\n  int result = n + n;\n  return result;\n}\n";

test("a file's copy and its sites are its own, whichever files come before it in the program", async () => {
  const { unit, table, stepped } = await built;
  const files = { [OTHER]: new TextEncoder().encode(OTHER_TEXT) };
  const other = { path: OTHER, text: OTHER_TEXT, ast: await tools.syntaxTree({ source: OTHER, flags: FLAGS, files }) };
  const alone = instrument([unit]);
  const both = instrument([other, unit]);
  assert.equal(both.copies[1].text, alone.copies[0].text);
  assert.deepEqual(both.table.files, [OTHER, SAMPLE]);
  const others = both.table.sites.filter(([file]) => file === 0).length;
  assert.deepEqual(both.table.sites.slice(0, others).map(([, line, , , , kind]) => [line, kind]), [[2, "statement"], [3, "return"]]);
  assert.deepEqual(both.table.sites.slice(others), table.sites.map(([, ...place]) => [1, ...place]));

  files[`${OTHER}.copy.cc`] = new TextEncoder().encode(both.copies[0].text);
  files["copy.cc"] = new TextEncoder().encode(both.copies[1].text);
  Object.assign(files, Object.fromEntries(["web/steps/step.h", "web/steps/step.cc", "web/support/host_protocol.h"].map((path) => [path, project(path)])));
  const linked = await program([`${OTHER}.copy.cc`, "copy.cc", "web/steps/step.cc"], [...FLAGS, "-include", "web/steps/step.h"], files, [
    "-Wl,--allow-undefined",
  ]);
  const places = (wasm, given) => run(wasm, given).steps.map(({ site }) => given.sites[site].slice(1));
  assert.deepEqual(places(linked, both.table), places(stepped, table));
});

const asLatin1 = (text) => String.fromCharCode(...new TextEncoder().encode(text));

// Chosen steps, by the text of their line and site and which time the run
// reaches that site, and the variables reported there.
const VARIABLES = [
  // The variables of the whole file come first, from the first step on.
  ["int i = 0;", "int i = 0;", 1, [" total=0", "main"]],
  ["while (i < 3)", "i < 3", 1, [" total=9", "main i=1"]],
  ["for (int k", "k < 2", 2, [" total=20", "main i=3 k=1"]],
  // A caller's frame shows the variables of the statement that calls.
  ["void add", "total += n;", 8, [" total=22", "main i=3 values=1,2 v=2", "add n=2"]],
  // The values left at the end of a function.
  ["void add", "}", 8, [" total=24", "main i=3 values=1,2 v=2", "add n=2"]],
  // A pointer to a constant text shows the text, its bytes (UTF-8 in this
  // sample) read as ISO 8859-1, as the programs' texts are.
  ["return 0;", "return 0;", 1, [" total=25", `main i=3 values=1,2 tries=2 word=${JSON.stringify(asLatin1("déjà"))} two=10 three=-1`]],
];

test("the steps report the variables in scope, the parameters and those of the file", async () => {
  const { unit, table, variables: named, stepped } = await built;
  const lines = unit.text.split("\n");
  const { steps: reports } = run(stepped, table);
  // The names the instrumenter gives are those the run reports.
  const reported = new Set(reports.flatMap(({ frames }) => frames.flatMap((frame) => frame.variables.map(({ name }) => name))));
  assert.deepEqual(named, [...reported].sort());
  const steps = reports.map((step) => describe(step, table, lines));
  for (const [line, text, occurrence, variables] of VARIABLES) {
    const found = steps.filter((step) => step.line === lineOf(SAMPLE, line) && step.text === text);
    assert.ok(found.length >= occurrence, `${text} reached ${found.length} times`);
    assert.deepEqual(found[occurrence - 1].variables, variables, `${text}, time ${occurrence}`);
  }
});

// A form whose steps the instrumenter cannot place stops it with the place
// and the reason, rather than giving a copy that steps something else.
const UNHANDLED = `int f();
int inIf() { if (int x = f()) return x; return 0; }
int inWhile() { while (int x = f()) return x; return 0; }
int inFor() { for (; int x = f();) return x; return 0; }
int withInitialisation() { if (int x = f(); x > 0) return x; return 0; }
int constant() { if constexpr (true) return 1; else return 0; }
`;

test("a condition it cannot step stops it, with the place and the reason", async () => {
  const ast = await tools.syntaxTree({
    source: "unhandled.cc",
    flags: FLAGS,
    files: { "unhandled.cc": new TextEncoder().encode(UNHANDLED) },
  });
  for (const [name, message] of [
    ["inIf", "unhandled.cc:2:14: a declaration or an initialisation in a condition is not handled"],
    ["inWhile", "unhandled.cc:3:17: a declaration or an initialisation in a condition is not handled"],
    ["inFor", "unhandled.cc:4:22: a declaration in a condition is not handled"],
    ["withInitialisation", "unhandled.cc:5:28: a declaration or an initialisation in a condition is not handled"],
    ["constant", "unhandled.cc:6:18: if constexpr is not handled"],
  ]) {
    const unit = { path: "unhandled.cc", text: UNHANDLED, ast: { ...ast, inner: ast.inner.filter((d) => d.name === name) } };
    assert.throws(() => instrument([unit]), { name: "InstrumentError", message }, name);
  }
});

test("a text that is not the one the tree was made from stops it", async () => {
  const { unit } = await built;
  assert.throws(() => instrument([{ ...unit, text: `// ${"é".repeat(40)}\n${unit.text}` }]), {
    name: "InstrumentError",
    message: /^web\/steps\/instrument_test_sample\.cc:\d+:\d+: the text is not the one the syntax tree was made from$/,
  });
});
