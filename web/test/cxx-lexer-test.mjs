// The lexer of C++ text that the instrumenter and the include rule share
// (web/toolchain/cxx-lexer.mjs): a table of texts and the tokens it reads in
// them, as kind and spelling.

import assert from "node:assert/strict";
import test from "node:test";
import { LexError, tokens } from "../toolchain/cxx-lexer.mjs";

const read = (text) => {
  const bytes = new TextEncoder().encode(text);
  return tokens(bytes).map(({ start, end, kind }) => [kind, new TextDecoder().decode(bytes.subarray(start, end))]);
};

test("the tokens of C++ texts", () => {
  const cases = [
    ["words and punctuation", "x+=y;", [["word", "x"], ["punctuation", "+"], ["punctuation", "="], ["word", "y"], ["punctuation", ";"]]],
    ["a line comment ends at its line", "a // b ) ;\nc", [["word", "a"], ["comment", "// b ) ;"], ["word", "c"]]],
    ["a block comment over lines", "a /* ( \n ; */ b", [["word", "a"], ["comment", "/* ( \n ; */"], ["word", "b"]]],
    ["a block comment never closed", "a /* b", [["word", "a"], ["comment", "/* b"]]],
    ["a string with an escaped quote", 'f("a\\"b;")', [["word", "f"], ["punctuation", "("], ["literal", '"a\\"b;"'], ["punctuation", ")"]]],
    ["a character literal", "c = ';'", [["word", "c"], ["punctuation", "="], ["literal", "';'"]]],
    ["an apostrophe not closed ends at its line", "it's\nx", [["word", "it"], ["literal", "'s"], ["word", "x"]]],
    ["digit separators and exponents", "1'000'000 1e+5 .5f 0x1p-3", [["number", "1'000'000"], ["number", "1e+5"], ["number", ".5f"], ["number", "0x1p-3"]]],
    ["prefixed literals", 'u8"é" L\'x\' U"y"', [["literal", 'u8"é"'], ["literal", "L'x'"], ["literal", 'U"y"']]],
    ["a raw string with a delimiter", 'R"x(a )" b)x" ;', [["literal", 'R"x(a )" b)x"'], ["punctuation", ";"]]],
    ["a raw string over lines", 'u8R"(\n#include <x>\n)"', [["literal", 'u8R"(\n#include <x>\n)"']]],
    ["a word ending in R is no raw string", 'FOOR"a"', [["word", "FOOR"], ["literal", '"a"']]],
    ["letters beyond ASCII in a word", "donnée = 1", [["word", "donnée"], ["punctuation", "="], ["number", "1"]]],
  ];
  for (const [what, text, expected] of cases) assert.deepEqual(read(text), expected, what);
});

test("a raw string not closed is an error at its quote", () => {
  assert.throws(() => tokens(new TextEncoder().encode('x = R"(abc')), (error) => error instanceof LexError && error.offset === 5);
});
