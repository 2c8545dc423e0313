// Tests of the reader of the step modules' records (web/steps/records.mjs) on
// a memory laid out by hand: each kind of value as the snapshot gives it,
// what pointers point to, and the records no runtime writes. The step
// modules themselves are checked in web/steps/steps_test.mjs.
//
//   node --test web/test/records-test.mjs

import assert from "node:assert/strict";
import { test } from "node:test";
import { decodeRecords } from "../steps/records.mjs";

const codes = { FRAME: 1, bool: 2, i8: 3, u8: 4, i16: 5, u16: 6, i32: 7, u32: 8, i64: 9, u64: 10, f32: 11, f64: 12, TEXT: 13, CTEXT: 14, ARRAY: 15, POINTER: 16, OPAQUE: 17 };

// A memory of 64 KiB: bytes(address, list) and text(address, string) write
// into it; records(list) writes the records [kind, name, address, count,
// extra] (a name as a string, written at 40000 on) at 60000 and decodes them.
function memory() {
  const buffer = new ArrayBuffer(65536);
  const bytes = new Uint8Array(buffer);
  const view = new DataView(buffer);
  let names = 40000;
  const text = (address, string) => {
    bytes.set([...string].map((c) => c.charCodeAt(0)), address);
    bytes[address + string.length] = 0;
    return address;
  };
  const decode = (list) => {
    list.forEach(([kind, name, address = 0, count = 0, extra = 0], i) => {
      let at = 0;
      if (name !== null) {
        at = text(names, name);
        names += name.length + 1;
      }
      [codes[kind] ?? kind, at, address, count, extra].forEach((word, k) => view.setUint32(60000 + 20 * i + 4 * k, word, true));
    });
    return decodeRecords({ buffer }, 60000, list.length);
  };
  return { bytes, view, text, decode };
}

test("each scalar is read with its sign and width", () => {
  const m = memory();
  m.view.setUint32(100, 0xffffff69, true); // -151 in 32 bits, 65385 in the low 16, 105 in the low 8
  m.view.setBigInt64(200, -9007199254740993n, true);
  m.view.setFloat32(300, 15.244901657104492, true);
  m.view.setFloat64(400, -0.5, true);
  m.bytes[500] = 2;
  const frames = m.decode([
    ["FRAME", null],
    ["i8", "a", 100],
    ["u8", "b", 100],
    ["i16", "c", 100],
    ["u16", "d", 100],
    ["i32", "e", 100],
    ["u32", "f", 100],
    ["i64", "g", 200],
    ["u64", "h", 200],
    ["f32", "i", 300],
    ["f64", "j", 400],
    ["bool", "k", 500],
  ]);
  assert.deepEqual(
    frames[0].variables.map(({ name, type, value, address }) => [name, type, value, address]),
    [
      ["a", "i8", 105, 100],
      ["b", "u8", 105, 100],
      ["c", "i16", -151, 100],
      ["d", "u16", 65385, 100],
      ["e", "i32", -151, 100],
      ["f", "u32", 4294967145, 100],
      ["g", "i64", -9007199254740993n, 200],
      ["h", "u64", 18437736874454810623n, 200],
      ["i", "f32", 15.244901657104492, 300],
      ["j", "f64", -0.5, 400],
      ["k", "bool", true, 500],
    ],
  );
});

test("texts, character arrays, arrays and opaque values", () => {
  const m = memory();
  m.bytes.set([0x31, 0x20, 0x70, 0xea, 0, 0x78], 100); // "1 pê", a zero, "x"
  [1, 2, 3, 4, 5, 6].forEach((n, k) => m.view.setInt16(200 + 2 * k, -n, true));
  m.text(300, "fichier");
  const frames = m.decode([
    ["FRAME", null],
    ["FRAME", "main"],
    ["TEXT", "ligne", 100, 6],
    ["CTEXT", "nom", 100, 250],
    ["ARRAY", "t", 200, 6, codes.i16],
    ["ARRAY", "m", 200, 2, codes.i16 + 256 * 3],
    ["OPAQUE", "fic", 300],
  ]);
  assert.deepEqual(frames, [
    { name: null, variables: [] },
    {
      name: "main",
      variables: [
        { name: "ligne", type: "text", value: "1 p\xea\0x", address: 100 },
        { name: "nom", type: "text", value: "1 p\xea", address: 100, capacity: 250 },
        { name: "t", type: "array", element: "i16", value: [-1, -2, -3, -4, -5, -6], address: 200 },
        { name: "m", type: "array", element: "i16", value: [[-1, -2, -3], [-4, -5, -6]], address: 200 },
        { name: "fic", type: "opaque", value: "fichier" },
      ],
    },
  ]);
});

test("a pointer names what it points to", () => {
  const m = memory();
  m.text(100, "Jean");
  m.text(3000, "interclassement2");
  m.bytes[4000] = 0x41; // a character with no zero after it in reach
  m.bytes.fill(0x41, 4000, 4000 + 5000);
  const frames = m.decode([
    ["FRAME", null],
    ["i16", "PUISS", 500],
    ["POINTER", "nomProgramme", 3000, 0, codes.i8],
    ["FRAME", "main"],
    ["CTEXT", "nom", 100, 250],
    ["ARRAY", "tabP", 1000, 250, codes.i32],
    ["ARRAY", "M", 2000, 4, codes.i16 + 256 * 5],
    ["FRAME", "maju"],
    ["POINTER", "texte", 100, 0, codes.i8],
    ["POINTER", "milieu", 102, 0, codes.i8],
    ["POINTER", "p", 500, 0, codes.i16],
    ["POINTER", "tab", 1000, 0, codes.i32],
    ["POINTER", "element", 1012, 0, codes.i32],
    ["POINTER", "cell", 2014, 0, codes.i16],
    ["POINTER", "half", 1013, 0, codes.i32],
    ["POINTER", "nul", 0, 0, codes.i8],
    ["POINTER", "long", 4000, 0, codes.i8],
    ["POINTER", "argv", 3000, 0, 0],
  ]);
  assert.deepEqual(
    frames.flatMap((frame) => frame.variables.filter((v) => v.type === "pointer").map((v) => [v.name, v.element, v.value])),
    [
      ["nomProgramme", "i8", { text: "interclassement2" }],
      ["texte", "i8", { frame: "main", name: "nom" }],
      ["milieu", "i8", { frame: "main", name: "nom", index: 2 }],
      ["p", "i16", { frame: null, name: "PUISS" }],
      ["tab", "i32", { frame: "main", name: "tabP" }],
      ["element", "i32", { frame: "main", name: "tabP", index: 3 }],
      ["cell", "i16", { frame: "main", name: "M", index: [1, 2] }],
      ["half", "i32", null],
      ["nul", "i8", null],
      ["long", "i8", null],
      ["argv", null, null],
    ],
  );
});

test("records no runtime writes are refused", () => {
  const cases = [
    ["an unknown kind", [["FRAME", null], [99, "x", 100]], /unknown kind 99/],
    ["a variable before any frame", [["i32", "x", 100]], /before any frame/],
    ["a function's frame first", [["FRAME", "main"]], /out of order/],
    ["a value past the memory", [["FRAME", null], ["i32", "x", 65534]], /x lies outside the memory/],
    ["an array of texts", [["FRAME", null], ["ARRAY", "x", 100, 2, codes.TEXT]], /array of kind 13/],
    ["a pointer to a text kind", [["FRAME", null], ["POINTER", "x", 100, 0, codes.ARRAY]], /points to kind 15/],
  ];
  for (const [name, list, message] of cases) assert.throws(() => memory().decode(list), message, name);
});
