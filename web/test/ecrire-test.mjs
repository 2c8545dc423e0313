// "Écrire" and "Vérifier" under Node: where the first difference of two
// outputs is and how it is said; the skeleton and the data of a case found
// by their lines' text; and the site's build step refusing a declaration or
// a case it cannot make the expected output of, saying which.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { ecrireFor, parseDeclarations } from "../ecrire-build.mjs";
import { describeDifference, firstDifference } from "../site/ecrire/differences.js";
import { replaceData, skeleton } from "../site/ecrire/ecriture.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const wasmBuild = path.join(root, "build/wasm");

test("the first difference of two outputs, in French", () => {
  const cases = [
    { expected: "a\nb\n", obtained: "a\nb\n", said: null },
    { expected: "ab\ncd\n", obtained: "ab\ncx\n", said: "ligne 2, colonne 2 : « d » attendu, « x » obtenu." },
    { expected: " 1 fois 7\n", obtained: "1 fois 7\n", said: "ligne 1, colonne 1 : une espace attendu, « 1 » obtenu." },
    { expected: "ab\n", obtained: "ab", said: "ligne 1, colonne 3 : elle s'arrête là, il fallait encore la fin de ligne." },
    { expected: "ab\n", obtained: "ab\nc\n", said: "ligne 2, colonne 1 : elle devait s'arrêter là, elle continue par « c »." },
    { expected: "x\n", obtained: "", said: "ligne 1, colonne 1 : elle s'arrête là, il fallait encore « x »." },
    { expected: "a\n\nb\n", obtained: "a\nb\n", said: "ligne 2, colonne 1 : la fin de ligne attendu, « b » obtenu." },
    { expected: "é\n", obtained: "e\n", said: "ligne 1, colonne 1 : « é » attendu, « e » obtenu." },
  ];
  for (const { expected, obtained, said } of cases) {
    const difference = firstDifference(expected, obtained);
    assert.equal(difference && describeDifference(difference, "la sortie").replace(/^Première différence dans la sortie, /, ""), said, JSON.stringify([expected, obtained]));
  }
  const { expectedLine, obtainedLine } = firstDifference("ab\ncd\nef\n", "ab\ncx\n");
  assert.deepEqual([expectedLine, obtainedLine], ["cd", "cx"]);
});

test("the part to write and a case's data are found by their lines' text", () => {
  const source = "int main() {\n    int a = 1;\n    for (;;) {\n        a++;\n    }\n    return a;\n}\n";
  const part = { first: ["for (;;) {"], last: ["a++;", "}"], comment: "Écrivez la boucle." };
  assert.equal(skeleton(source, part), "int main() {\n    int a = 1;\n    // Écrivez la boucle.\n    return a;\n}\n");
  assert.throws(() => skeleton(source, { ...part, first: ["while (a) {"] }), /first lines .* not in the source/);
  assert.throws(() => skeleton(source, { ...part, last: ["a--;"] }), /last lines .* not after its first lines/);
  assert.throws(() => skeleton(source + source, part), /twice/);
  assert.equal(replaceData(source, ["int a = 1;"], ["int a = 5;", "a = a * 2;"]), source.replace("int a = 1;", "int a = 5;\n    a = a * 2;"));
  assert.equal(replaceData(source, ["int a = 2;"], ["int a = 5;"]), null);
});

test("enonce.md declarations, and the mistakes in them said", () => {
  const text = (cas) =>
    "# T\n\nÉnoncé.\n\n## Écrire d/p.cc\n\nÉcrivez.\n\n```début\nx\n```\n\n```fin\ny\n```\n\n## Cas\n\n```cas\n" + cas + "\n```\n";
  const { parts, cases } = parseDeclarations(text("titre : t\nargument : 1 2\nligne : a b\nligne :\nfichier f :\n| un\n|\ngraine : 5"), "e");
  assert.deepEqual(parts["d/p.cc"], { first: ["x"], last: ["y"], comment: "Écrivez.", data: null });
  assert.deepEqual(cases, [{ title: "t", args: ["1", "2"], lines: ["a b", ""], files: { f: "un\n\n" }, data: null, clock: { seconds: 5 } }]);
  for (const [cas, message] of [
    ["argument : 1", /needs a line "titre/],
    ["titre : t\ncouleur : bleu", /unknown key "couleur"/],
    ["titre : t\nhorloge : demain", /horloge is YYYY-MM-DD/],
    ["titre : t\n| perdu", /outside a file/],
  ]) {
    assert.throws(() => parseDeclarations(text(cas), "e"), message);
  }
});

// The build step on a program of the site's WebAssembly build (make web).
const program = JSON.parse(fs.readFileSync(path.join(wasmBuild, "programs.json"), "utf8")).find(({ name }) => name === "doublement1");
const declarations = parseDeclarations(fs.readFileSync(path.join(root, "doublement/enonce.md"), "utf8"), "doublement/enonce.md");
const declaredCase = (data) => ({ title: "t", args: [], lines: [], files: {}, data, clock: null });
const refuse = () => {
  throw new Error("not compiled here");
};

test("the build step makes each case's expected output from the worked example", async () => {
  const compiled = [];
  const compile = async (name, files) => {
    compiled.push(files);
    return fs.readFileSync(path.join(wasmBuild, "bin", `${name}.wasm`));
  };
  const made = await ecrireFor(program, { ...declarations, cases: [declaredCase(null), declaredCase(["PUISS = 3;"])] }, wasmBuild, compile);
  assert.match(made.expected[0].stdout, /^ 1         2\n/);
  assert.equal(made.expected[0].status, 0);
  assert.match(compiled[0]["doublement/doublement1.cc"], /\n {4}PUISS = 3;\n/, "the data in place of the initialisation");
  assert.doesNotMatch(made.skeleton, /PUISS = PUISS \+ PUISS/);
});

test("a case whose expected output cannot be made stops the build, saying which", async () => {
  const failing = [
    [{ ...declarations, cases: [declaredCase(["PUISS = 3;"])] }, refuse, /case 1 \(t\), doublement1: the worked example with the case's data does not build: not compiled here/],
    [
      { ...declarations, parts: { "doublement/doublement1.cc": { ...declarations.parts["doublement/doublement1.cc"], data: { file: "doublement/doublement1.cc", lines: ["PUISS = 7;"] } } }, cases: [declaredCase(["PUISS = 3;"])] },
      refuse,
      /case 1 \(t\), doublement1: the lines of the block données are not in doublement\/doublement1.cc/,
    ],
    [{ ...declarations, parts: { "doublement/doublement1.cc": { ...declarations.parts["doublement/doublement1.cc"], first: ["PUISS = 2;"] } } }, refuse, /Écrire doublement\/doublement1.cc": the first lines/],
    [
      { ...declarations, parts: { "doublement/doublement1.cc": { ...declarations.parts["doublement/doublement1.cc"], data: { file: "doublement/doublement1.cc", lines: ["PUISS = PUISS + PUISS;"] } } } },
      refuse,
      /Écrire doublement\/doublement1.cc": the lines of the block données are in the part to write/,
    ],
    [{ ...declarations, cases: [] }, refuse, /no case to check doublement1/],
    // A worked example that traps on the case: a module that is no program.
    [{ ...declarations, cases: [declaredCase(["PUISS = 3;"])] }, async () => new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]), /case 1 \(t\), doublement1: the worked example stopped on an error/],
  ];
  for (const [given, compile, message] of failing) await assert.rejects(ecrireFor(program, given, wasmBuild, compile), message);
});
