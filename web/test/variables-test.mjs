// Tests of the "Variables" panel (web/site/steps/variables.js) under Node: it fills
// a stand-in for the page's document, which keeps the elements' tags,
// classes and texts, from snapshots shaped as web/steps/records.mjs gives
// them.
//
//   node --test web/test/variables-test.mjs

import assert from "node:assert/strict";
import { test } from "node:test";
import { snapshotOf } from "../steps/records.mjs";

// The part of the DOM the panel uses.
class Element {
  constructor(tag) {
    this.tag = tag;
    this.className = "";
    this.attributes = {};
    this.children = [];
    this.classList = { add: (name) => (this.className = [...this.className.split(" ").filter(Boolean), name].join(" ")) };
  }
  setAttribute(name, value) {
    this.attributes[name] = value;
  }
  append(...nodes) {
    this.children.push(...nodes);
  }
  replaceChildren(...nodes) {
    this.children = nodes;
  }
  get lastChild() {
    return this.children.at(-1);
  }
  get textContent() {
    return this.children.map((node) => (typeof node === "string" ? node : node.textContent)).join("");
  }
  get classes() {
    return this.className.split(" ").filter(Boolean);
  }
  // The elements under this one with the tag.
  all(tag) {
    return this.children.flatMap((node) => (typeof node === "string" ? [] : [...(node.tag === tag ? [node] : []), ...node.all(tag)]));
  }
}
globalThis.document = { createElement: (tag) => new Element(tag) };
const { showVariables } = await import("../site/steps/variables.js");

const changed = " (vient de changer)";

// The panel's rows for snapshot (after previous): [frame title, [[name, text
// shown, marked as changed]]].
function panel(frames, previousFrames = null) {
  const node = new Element("div");
  showVariables(node, snapshotOf({ step: 2, frames }), previousFrames && snapshotOf({ step: 1, frames: previousFrames }));
  const titles = node.all("h3").map((h) => h.textContent);
  return node.all("table").filter((t) => t.className === "frame").map((table, index) => [
    titles[index],
    table.children.map((row) => {
      const [name, value] = row.children;
      return value ? [name.textContent, value.textContent.replace(changed, ""), value.classes.includes("changed")] : [name.textContent];
    }),
  ]);
}

// The text shown for one variable of the program.
function shown(variable) {
  return panel([{ name: null, variables: [{ name: "x", ...variable }] }])[0][1][0][1];
}

test("each value is shown with its sign, its width and its kind", () => {
  const cases = [
    [{ type: "i16", value: -151 }, "-151"],
    [{ type: "u16", value: 65385 }, "65385"],
    [{ type: "i8", value: -128 }, "-128"],
    [{ type: "u32", value: 4294967295 }, "4294967295"],
    [{ type: "i64", value: -9007199254740993n }, "-9007199254740993"],
    [{ type: "u64", value: 18446744073709551615n }, "18446744073709551615"],
    [{ type: "f64", value: 15.244901723741037 }, "15,2449017237"],
    [{ type: "f32", value: 15.244901657104492 }, "15,2449"],
    [{ type: "f64", value: -0.5 }, "-0,5"],
    [{ type: "f64", value: Infinity }, "Infinity"],
    [{ type: "bool", value: true }, "vrai"],
    [{ type: "bool", value: false }, "faux"],
    [{ type: "text", value: "1 abricot" }, '"1 abricot"'],
    [{ type: "text", value: "Jean", capacity: 250 }, '"Jean"'],
    [{ type: "text", value: "" }, '""'],
    [{ type: "opaque", value: "fichier" }, "(fichier)"],
  ];
  for (const [variable, text] of cases) assert.equal(shown(variable), text, JSON.stringify(variable, (k, v) => (typeof v === "bigint" ? `${v}n` : v)));
});

test("a pointer shows what it points to", () => {
  const cases = [
    [{ frame: "main", name: "nom" }, 1000, "→ nom (de main)"],
    [{ frame: null, name: "PUISS" }, 1000, "→ PUISS"],
    [{ frame: "main", name: "tabP", index: 3 }, 1012, "→ tabP[3] (de main)"],
    [{ frame: null, name: "M", index: [1, 2] }, 1012, "→ M[1][2]"],
    [{ text: "interclassement2" }, 5000, '→ "interclassement2"'],
    [null, 0, "pointeur nul"],
    [null, 5000, "→ ?"],
  ];
  for (const [value, address, text] of cases) assert.equal(shown({ type: "pointer", element: "i8", value, address }), text);
});

test("an array shows its elements from 1 up to the last that is not zero, [0] when it is not zero", () => {
  const mont = [0, 13, 20, 17, 20, 11, 18, 12, 19, 10, 15, 16, 14, 13, 12, 11, ...Array(85).fill(0)];
  const cases = [
    ["fifteen values in 101", mont, Array.from({ length: 15 }, (_, k) => `[${k + 1}] ${mont[k + 1]}`)],
    ["a zero inside", [0, 5, 0, 7, 0], ["[1] 5", "[2] 0", "[3] 7"]],
    ["all zero", [0, 0, 0], ["[1] 0"]],
    ["element 0 set", [-1, 2, 0], ["[0] -1", "[1] 2"]],
    ["the last element set", [0, 0, 0, 9], ["[1] 0", "[2] 0", "[3] 9"]],
  ];
  for (const [name, value, items] of cases) {
    const node = new Element("div");
    showVariables(node, snapshotOf({ step: 1, frames: [{ name: null, variables: [{ name: "MONT", type: "array", element: "i16", value }] }] }), null);
    assert.deepEqual(node.all("li").map((li) => li.textContent), items, name);
  }
});

test("a two-dimensional array shows the rows and columns in use", () => {
  const value = Array.from({ length: 11 }, () => Array(11).fill(0));
  value[1][1] = 1;
  value[3][3] = 6;
  const node = new Element("div");
  showVariables(node, snapshotOf({ step: 1, frames: [{ name: null, variables: [{ name: "M", type: "array", element: "i16", value }] }] }), null);
  const table = node.all("table").find((t) => t.className === "array2");
  assert.deepEqual(
    table.children.map((row) => row.children.map((cell) => cell.textContent)),
    [
      ["", "[1]", "[2]", "[3]"],
      ["[1]", "1", "0", "0"],
      ["[2]", "0", "0", "0"],
      ["[3]", "0", "0", "6"],
    ],
  );
});

test("what the last step changed is marked, and nothing else", () => {
  const frames = (i, j, target, cell, name = "main") => [
    { name: null, variables: [{ name: "I", type: "i16", value: i }] },
    {
      name,
      variables: [
        { name: "tabP", type: "pointer", element: "i32", value: target, address: 1000 },
        { name: "x", type: "f64", value: j },
        { name: "t", type: "array", element: "i32", value: [0, 1, cell] },
      ],
    },
  ];
  const cases = [
    ["nothing changed", frames(1, NaN, { frame: "main", name: "tabP" }, 2), [false, false, false, false], [false, false]],
    ["a scalar", frames(2, NaN, { frame: "main", name: "tabP" }, 2), [true, false, false, false], [false, false]],
    ["a pointer's target", frames(1, NaN, { frame: "main", name: "tabA" }, 2), [false, true, false, false], [false, false]],
    ["an element", frames(1, NaN, { frame: "main", name: "tabP" }, 3), [false, false, false, false], [false, true]],
    ["another function at that depth", frames(2, 1, { frame: "main", name: "tabA" }, 3, "maju"), [true, false, false, false], [false, false]],
  ];
  const before = frames(1, NaN, { frame: "main", name: "tabP" }, 2);
  for (const [name, after, rows, cells] of cases) {
    const node = new Element("div");
    showVariables(node, { frames: after }, { frames: before });
    const marks = node
      .all("tr")
      .filter((row) => row.children[0].tag === "th" && row.children.length === 2 && row.children[1].tag === "td")
      .map((row) => row.children[1].classes.includes("changed"));
    assert.deepEqual(marks, rows, name);
    assert.deepEqual(node.all("li").map((li) => li.classes.includes("changed")), cells, name);
    for (const mark of node.all("span").filter((span) => span.textContent === changed)) {
      assert.equal(mark.className, "visually-hidden", `${name}: the mark is said to screen readers`);
    }
    assert.equal(node.all("span").filter((span) => span.textContent === changed).length, rows.filter(Boolean).length + cells.filter(Boolean).length, name);
  }
  // The first step has nothing to compare with.
  assert.deepEqual(
    panel(before).flatMap(([, rows]) => rows.map((row) => row[2])),
    [false, false, false, false],
  );
});

test("frames are titled, the running function last, an empty function said so", () => {
  const frames = [
    { name: null, variables: [] },
    { name: "main", variables: [] },
    { name: "maju", variables: [{ name: "i", type: "i32", value: 1 }] },
  ];
  assert.deepEqual(panel(frames), [
    ["main", [["(aucune)"]]],
    ["maju (en cours)", [["i", "1", false]]],
  ]);
  assert.deepEqual(panel([{ name: null, variables: [{ name: "I", type: "i16", value: 3 }] }, { name: "main", variables: [] }])[0][0], "Variables du programme");
});
