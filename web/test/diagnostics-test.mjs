// The French sentences beside the compiler's messages: each beginner's
// mistake below is compiled by the compiler the page uses, with the site
// build's flags and the project's shared files, and the page's reading of
// what it says must name the file and line of the mistake and give the
// sentence that explains it. Every entry of the table of sentences is met
// by one of them: the compiler's messages change between its versions, and
// this is where such a change shows. The builds' own failures (a link, the
// step mode's instrumenter, a kept header damaged) run through the page's
// builder.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { compilerPartFiles } from "../compiler-part.mjs";
import { Builder } from "../site/modifier/compile.js";
import { explanations, parseDiagnostics, studentPlace } from "../site/modifier/diagnostics.js";
import { tree } from "../toolchain/toolchain.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// The flags of the site's build, which the page compiles with
// (build/wasm/build.json, from make web), and the files it ships.
const part = compilerPartFiles(path.join(root, "build/wasm"));
const compileFlags = part.build.programs[0].flags;
const write = '#include "common/console/output.h"\nint main() {\n';

// Each mistake: a file, the line of the mistake in it, and words the
// sentence must contain.
const mistakes = [
  { name: "point-virgule", source: "int main() {\n  int x = 3\n  return x;\n}\n", line: 2, says: "point-virgule" },
  { name: "non-declare", source: "int main() {\n  return total;\n}\n", line: 2, says: "« total » n'est déclaré nulle part" },
  {
    name: "faute-de-frappe",
    source: "int calculer(int n) { return n; }\nint main() {\n  return calculr(2);\n}\n",
    line: 3,
    says: "« calculer »",
  },
  { name: "type-inconnu", source: "int main() {\n  Entier x = 1;\n  return x;\n}\n", line: 2, says: "« Entier » n'est pas un type connu" },
  { name: "cout", source: '#include "common/console/output.h"\nint main() {\n  std::cout << 3;\n}\n', line: 3, says: "#include <iostream>" },
  { name: "espace-std", source: "#include <cstdint>\nint main() {\n  std::printf(\"x\");\n}\n", line: 3, says: "« std::printf » n'est pas déclaré" },
  { name: "membre", source: '#include "common/chaine.h"\nint main() {\n  Chaine c;\n  return c.lenght();\n}\n', line: 4, says: "« Chaine » n'a pas de membre « lenght »" },
  { name: "surcharge", source: "void f(int);\nvoid f(double);\nint main() {\n  f(\"x\");\n}\n", line: 4, says: "Aucune fonction « f »" },
  // An error in common/ that the student's line caused is placed there.
  { name: "texte-c", source: `${write}  writeLine("Fin");\n}\n`, line: 3, says: '"Fin"_latin1' },
  { name: "invite-c", source: `${write}  const char* t = "x";\n  writePrompt(t);\n}\n`, line: 4, says: "_latin1" },
  { name: "entier", source: `${write}  int K = 3;\n  writeLine(K);\n}\n`, line: 4, says: "std::int16_t" },
  { name: "reel", source: `${write}  float K = 3;\n  writeLine(K);\n}\n`, line: 4, says: "d'aucun de ces types" },
  { name: "accolade", source: "int main() {\n  if (true) {\n    return 1;\n}\n", line: 4, says: "accolade fermante" },
  { name: "accolade-de-trop", source: "int main() {\n  return 0;\n}\n}\n", line: 4, says: "il y en a une de trop" },
  { name: "parenthese", source: "int main() {\n  return (1;\n}\n", line: 2, says: "parenthèse fermante" },
  { name: "expression", source: "int main() {\n  int x = ;\n  return x;\n}\n", line: 2, says: "Il manque une valeur" },
  { name: "types", source: "int main() {\n  int n = \"dix\";\n  return n;\n}\n", line: 2, says: "types ne correspondent pas" },
  { name: "return", source: "int f(int n) {\n  if (n > 0) return 1;\n}\nint main() { return f(1); }\n", line: 3, says: "« return »" },
  { name: "arguments", source: "int f(int a, int b) { return a + b; }\nint main() {\n  return f(1);\n}\n", line: 3, says: "« f » prend 2 arguments, mais cet appel en donne 1" },
  { name: "pointeur", source: "int main() {\n  int (*g)(int) = nullptr;\n  return g();\n}\n", line: 3, says: "Le nombre d'arguments" },
  { name: "deux-fois", source: "int main() {\n  int x = 1;\n  int x = 2;\n  return x;\n}\n", line: 3, says: "« x » est déclaré deux fois" },
  { name: "en-tete", source: "#include <cstdoi>\nint main() {}\n", line: 1, says: "« cstdoi »" },
  { name: "en-tete-du-projet", source: '#include "outil.h"\nint main() {}\n', line: 1, says: "« outil.h »" },
  { name: "egal", source: "int main() {\n  int n = 0;\n  if (n = 1) return 1;\n  return 0;\n}\n", line: 3, says: "« == »" },
  { name: "guillemet", source: 'const char* t = "abc;\nint main() { return 0; }\n', line: 1, says: "guillemets" },
  { name: "non-initialisee", source: "int main() {\n  int x;\n  return x;\n}\n", line: 3, says: "« x » est lu avant" },
  { name: "inutilisee", source: "int main() {\n  int x = 1;\n}\n", line: 2, says: "« x » est déclarée mais ne sert jamais" },
  { name: "resultat", source: "int main() {\n  int x = 1;\n  x + 1;\n  return x;\n}\n", line: 3, says: "Ce calcul ne sert à rien" },
];

const text = (string) => new TextEncoder().encode(string);

// What the compiler says about one file, an error or a warning; it stops at
// the first file that does not compile, so each mistake is compiled on its
// own.
async function diagnose(name, source) {
  let output = "";
  await runClang(["clang++", ...compileFlags, "-fsyntax-only", name], tree({ ...part.files, [name]: text(source) }), {
      decodeASCII: false,
      stdout: () => {},
      stderr: (bytes) => (output += bytes ? new TextDecoder().decode(bytes) : ""),
      fetchProgress: () => {},
    },
  ).catch((exit) => assert.ok(exit.code > 0, exit));
  return output;
}

// The messages that the table's sentences were given for: the builder's
// cases below add the linker's and the instrumenter's.
const met = [];

test("each beginner's mistake is found at its line, with its French sentence", async () => {
  for (const { name, source, line, says } of mistakes) {
    const file = `p/${name}.cc`;
    const output = await diagnose(file, source);
    const found = parseDiagnostics(output).map((diagnostic) => ({ ...diagnostic, ...studentPlace(diagnostic, [file]) }));
    const explained = found.find((diagnostic) => diagnostic.explanation?.includes(says));
    assert.ok(explained, `${name}: no sentence saying "${says}" for\n${output}`);
    assert.deepEqual([explained.file, explained.line], [file, line], explained.text);
    assert.ok(explained.text.includes(`${file}:${line}:`), `${name}: the compiler's own text is kept`);
    met.push(explained.message);
  }
});

test("the linker's undefined name is explained once, messages without a place kept, and the closing counts are not diagnostics", () => {
  const output = [
    "wasm-ld: error: prog.o: undefined symbol: ecrire(int)",
    "wasm-ld: error: prog.o: undefined symbol: ecrire(int)",
    "clang++: error: linker command failed with exit code 1 (use -v to see invocation)",
    "In file included from a.cc:1:",
    "b.h:3:9: warning: unused variable 'k' [-Wunused-variable]",
    "    3 |     int k;",
    "      |         ^",
    "1 warning generated.",
    "clang++: error: no such file or directory: 'c.cc'",
    "fatal error: file 'toolchain/standard.h.pch' is not a valid PCH file",
  ].join("\n");
  const diagnostics = parseDiagnostics(output);
  assert.equal(diagnostics.length, 4);
  const [undefinedName, unused, ...unplaced] = diagnostics;
  assert.deepEqual(
    unplaced.map(({ file, line, severity, message, linker }) => [file, line, severity, message, linker]),
    [
      [null, null, "error", "no such file or directory: 'c.cc'", false],
      [null, null, "error", "file 'toolchain/standard.h.pch' is not a valid PCH file", false],
    ],
  );
  assert.equal(undefinedName.file, null);
  assert.match(undefinedName.explanation, /« ecrire\(int\) » est appelé mais n'est défini nulle part/);
  assert.deepEqual([unused.file, unused.line, unused.severity, unused.message], ["b.h", 3, "warning", "unused variable 'k'"]);
  assert.equal(unused.text, "In file included from a.cc:1:\nb.h:3:9: warning: unused variable 'k' [-Wunused-variable]\n    3 |     int k;\n      |         ^");
  assert.match(unused.explanation, /« k » est déclarée mais ne sert jamais/);
});

// The page's builder, as the compiler's Worker runs it, on doublement1.
const program = "doublement1";
const source = "doublement/doublement1.cc";
const original = fs.readFileSync(path.join(root, source), "utf8");
const changed = (from, to) => {
  assert.ok(original.includes(from), from);
  return { [source]: text(original.replace(from, to)) };
};

test("a routine declared and never defined: the linker's message, with no line, explained", async () => {
  const builder = new Builder({ runClang, binaryen }, part);
  const result = await builder.build(program, changed("int main() {", "void doubler();\nint main() {\n    doubler();"));
  assert.equal(result.ok, false);
  const [missing, ...others] = parseDiagnostics(result.diagnostics);
  assert.deepEqual(others, [], result.diagnostics);
  assert.deepEqual([missing.file, missing.line, missing.linker], [null, null, true]);
  assert.match(missing.explanation, /« doubler\(\) » est appelé mais n'est défini nulle part/);
  met.push(missing.message);
});

test("a construct the step mode cannot follow is refused at its line, in French; the plain build takes it", async () => {
  const builder = new Builder({ runClang, binaryen }, part);
  const cases = [
    ["if (int x = …)", "PUISS = 1;", "PUISS = 1;\n    if (int x = PUISS) PUISS = x;", "déclaration dans une condition"],
    ["if constexpr", "PUISS = 1;", "PUISS = 1;\n    if constexpr (true) PUISS = 1;", "ne sait pas suivre cette construction"],
  ];
  for (const [what, from, to, says] of cases) {
    const own = changed(from, to);
    assert.equal((await builder.build(program, own)).ok, true, what);
    const result = await builder.buildSteps(program, own);
    assert.equal(result.ok, false, what);
    const [refused] = parseDiagnostics(result.diagnostics);
    const line = original.replace(from, to).split("\n").findIndex((text) => text.includes(to.split("\n")[1].trim())) + 1;
    assert.deepEqual([refused.file, refused.line, refused.severity], [source, line, "error"], `${what}: ${result.diagnostics}`);
    assert.ok(refused.explanation?.includes(says), `${what}: ${refused.explanation}`);
    met.push(refused.message);
  }
});

test("every sentence of the table is given for a message that clang, the linker or the instrumenter writes", () => {
  for (const [pattern] of explanations) assert.ok(met.some((message) => pattern.test(message)), `no mistake above meets ${pattern}`);
});

// A kept header damaged where it is kept, but whose check passes: clang
// refuses it, the build is done without it, and the store drops it.
test("a kept precompiled header that clang refuses is dropped, and the build done without it", async () => {
  const kept = new Map();
  const dropped = [];
  const store = {
    get: async (key) => kept.get(key),
    put: async (key, bytes) => kept.set(key, bytes),
    drop: async (key) => {
      dropped.push(key);
      kept.delete(key);
    },
  };
  const own = { [source]: text(original) };
  const first = new Builder({ runClang, binaryen }, { ...part, store });
  assert.equal((await first.build(program, own)).ok, true);
  assert.ok(kept.size > 0, "the header made is kept");
  for (const [key, bytes] of kept) kept.set(key, bytes.map((byte, index) => (index > 1000 && index % 7 === 0 ? byte ^ 0x55 : byte)));
  const damaged = [...kept.keys()];
  const next = new Builder({ runClang, binaryen }, { ...part, store });
  const result = await next.build(program, changed("PUISS = 1;", "PUISS = 2;"));
  assert.equal(result.ok, true, result.diagnostics);
  assert.deepEqual(dropped, damaged);
});
