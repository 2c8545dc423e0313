// The French sentences beside the compiler's messages: each beginner's
// mistake below is compiled by the compiler the page uses, with the site
// build's flags, and the page's reading of what it says must name the file and line
// of the mistake and give the sentence that explains it. The compiler's
// messages change between its versions; this is where such a change shows.

import assert from "node:assert/strict";
import fs from "node:fs";
import test from "node:test";
import { runClang } from "@yowasp/clang";
import { parseDiagnostics } from "../site/diagnostics.js";

// The flags of the site's build, which the page compiles with
// (build/wasm/build.json, from make web).
const compileFlags = JSON.parse(fs.readFileSync(new URL("../../build/wasm/build.json", import.meta.url), "utf8")).programs[0].flags;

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
  { name: "accolade", source: "int main() {\n  if (true) {\n    return 1;\n}\n", line: 4, says: "accolade fermante" },
  { name: "types", source: "int main() {\n  int n = \"dix\";\n  return n;\n}\n", line: 2, says: "types ne correspondent pas" },
  { name: "return", source: "int f(int n) {\n  if (n > 0) return 1;\n}\nint main() { return f(1); }\n", line: 3, says: "« return »" },
  { name: "arguments", source: "int f(int a, int b) { return a + b; }\nint main() {\n  return f(1);\n}\n", line: 3, says: "arguments" },
  { name: "egal", source: "int main() {\n  int n = 0;\n  if (n = 1) return 1;\n  return 0;\n}\n", line: 3, says: "« == »" },
  { name: "guillemet", source: 'const char* t = "abc;\nint main() { return 0; }\n', line: 1, says: "guillemets" },
];

// What the compiler says about one file, an error or a warning; it stops at
// the first file that does not compile, so each mistake is compiled on its
// own.
async function diagnose(name, source) {
  let output = "";
  await runClang(["clang++", ...compileFlags, "-fsyntax-only", name], { [name]: new TextEncoder().encode(source) }, {
      decodeASCII: false,
      stdout: () => {},
      stderr: (bytes) => (output += bytes ? new TextDecoder().decode(bytes) : ""),
      fetchProgress: () => {},
    },
  ).catch((exit) => assert.ok(exit.code > 0, exit));
  return output;
}

test("each beginner's mistake is found at its line, with its French sentence", async () => {
  for (const { name, source, line, says } of mistakes) {
    const output = await diagnose(`${name}.cc`, source);
    const found = parseDiagnostics(output);
    const explained = found.find((diagnostic) => diagnostic.explanation?.includes(says));
    assert.ok(explained, `${name}: no sentence saying "${says}" for\n${output}`);
    assert.deepEqual([explained.file, explained.line], [`${name}.cc`, line], explained.text);
    assert.ok(explained.text.startsWith(`${name}.cc:${line}:`), `${name}: the compiler's own text is kept`);
  }
});

test("the linker's undefined name is explained once, and the closing counts are not diagnostics", () => {
  const output = [
    "wasm-ld: error: prog.o: undefined symbol: ecrire(int)",
    "wasm-ld: error: prog.o: undefined symbol: ecrire(int)",
    "clang++: error: linker command failed with exit code 1 (use -v to see invocation)",
    "In file included from a.cc:1:",
    "b.h:3:9: warning: unused variable 'k' [-Wunused-variable]",
    "    3 |     int k;",
    "      |         ^",
    "1 warning generated.",
  ].join("\n");
  const diagnostics = parseDiagnostics(output);
  assert.equal(diagnostics.length, 2);
  const [undefinedName, unused] = diagnostics;
  assert.equal(undefinedName.file, null);
  assert.match(undefinedName.explanation, /« ecrire\(int\) » est appelé mais n'est défini nulle part/);
  assert.deepEqual([unused.file, unused.line, unused.severity, unused.message], ["b.h", 3, "warning", "unused variable 'k'"]);
  assert.equal(unused.text, "In file included from a.cc:1:\nb.h:3:9: warning: unused variable 'k' [-Wunused-variable]\n    3 |     int k;\n      |         ^");
  assert.match(unused.explanation, /« k » est déclarée mais ne sert jamais/);
});
