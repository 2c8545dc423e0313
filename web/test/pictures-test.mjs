// Tests of the step mode's pictures (web/site/pictures.js): snapshots made by
// hand from the programs' sources, at the states a student steps through,
// and what each picture draws and says of them. Every picture is parsed as
// XML, so a text that is not escaped fails the test that draws it.
//
//   node --test web/test/

import assert from "node:assert/strict";
import fs from "node:fs";
import { describe, test } from "node:test";
import { drawPicture, hasPicture } from "../site/pictures.js";

// Snapshots

// The records of the variables of a table { name: value }: numbers are
// integers, strings texts, booleans booleans, arrays arrays; { points: [frame,
// name] } is a pointer.
function variables(table) {
  return Object.entries(table).map(([name, value]) => {
    if (typeof value === "number") return { name, type: "i32", value };
    if (typeof value === "boolean") return { name, type: "bool", value };
    if (typeof value === "string") return { name, type: "text", value };
    if (Array.isArray(value)) return { name, type: "array", element: "i32", value };
    if (value.points) return { name, type: "pointer", value: { frame: value.points[0], name: value.points[1] } };
    return { name, type: "opaque", value: value.opaque };
  });
}

// A snapshot whose frames are the program-level variables, then the named
// frames in the order given (the running routine last).
function snapshot({ globals = {}, frames = {}, ended = false }) {
  return {
    step: 1,
    ended,
    file: "",
    line: 1,
    frames: [
      { name: null, variables: variables(globals) },
      ...Object.entries(frames).map(([name, table]) => ({ name, variables: variables(table) })),
    ],
  };
}

// Reading the markup

const entities = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'" };

function unescape(text) {
  assert.doesNotMatch(text, /&(?!amp;|lt;|gt;|quot;|#39;)/, `a bare & in ${JSON.stringify(text)}`);
  assert.doesNotMatch(text, /[\x00-\x08\x0b\x0c\x0e-\x1f]/, `a control character in ${JSON.stringify(text)}`);
  return text.replace(/&(amp|lt|gt|quot|#39);/g, (entity) => entities[entity]);
}

// The element tree of markup, { name, attrs, children } with texts as
// strings; fails unless the markup is well formed.
function parse(markup) {
  const root = { name: "#root", attrs: {}, children: [] };
  const stack = [root];
  const token = /<(\/?)([\w:-]+)((?:\s+[\w:-]+="[^"<]*")*)\s*(\/?)>|([^<]+)/y;
  while (token.lastIndex < markup.length) {
    const at = token.lastIndex;
    const match = token.exec(markup);
    assert.ok(match, `not well formed at ${JSON.stringify(markup.slice(at, at + 60))}`);
    const [, closing, name, attributeText, selfClosing, content] = match;
    if (content !== undefined) {
      stack.at(-1).children.push(unescape(content));
    } else if (closing) {
      assert.equal(stack.pop().name, name, "tags not matched");
    } else {
      const attrs = {};
      for (const [, key, value] of attributeText.matchAll(/([\w:-]+)="([^"]*)"/g)) attrs[key] = unescape(value);
      const node = { name, attrs, children: [] };
      stack.at(-1).children.push(node);
      if (!selfClosing) stack.push(node);
    }
  }
  assert.equal(stack.length, 1, "an element is not closed");
  const elements = root.children.filter((child) => typeof child !== "string");
  assert.equal(elements.length, 1);
  return elements[0];
}

function textOf(node) {
  return typeof node === "string" ? node : node.children.map(textOf).join("");
}

function classes(node) {
  return (node.attrs.class ?? "").split(" ");
}

// The elements under node (node included) that have every class given.
function all(node, ...wanted) {
  const found = [];
  const visit = (n) => {
    if (typeof n === "string") return;
    if (wanted.every((c) => classes(n).includes(c))) found.push(n);
    n.children.forEach(visit);
  };
  visit(node);
  return found;
}

function child(node, name) {
  return node.children.find((c) => typeof c !== "string" && c.name === name);
}

function number(node, attribute) {
  return Number(node.attrs[attribute]);
}

// Draws the picture and checks what every picture must be: a well-formed
// SVG element that scales (a viewBox, no size), an image whose accessible
// name and title are its label.
function draw(program, state, context) {
  const picture = drawPicture(program, state, context);
  assert.ok(picture, `${program} drew nothing`);
  const svg = parse(picture.svg);
  assert.equal(svg.name, "svg");
  assert.match(svg.attrs.viewBox, /^0 0 \d+(\.\d+)? \d+(\.\d+)?$/);
  assert.equal(svg.attrs.width, undefined);
  assert.equal(svg.attrs.height, undefined);
  assert.equal(svg.attrs.role, "img");
  assert.equal(svg.attrs["aria-label"], picture.label);
  assert.equal(svg.children.find((c) => typeof c !== "string").name, "title");
  assert.equal(textOf(child(svg, "title")), picture.label);
  return { svg, label: picture.label };
}

// Which programs

test("the eight programs of the issue have a picture, the five others none", () => {
  const programs = {
    repartition1: true,
    repartition2: true,
    interclassement2: true,
    interclassement3: true,
    motif2: true,
    plusGrand1: true,
    plusGrand2: true,
    doublement1: true,
    produits1: false,
    produits2: false,
    monnaie1: false,
    monnaie2: false,
    accueil2: false,
  };
  for (const [program, expected] of Object.entries(programs)) {
    assert.equal(hasPicture(program), expected, program);
    if (!expected) assert.equal(drawPicture(program, snapshot({}), {}), null, program);
  }
  assert.equal(drawPicture("repartition1", null, {}), null);
});

// repartition1, repartition2

// The variables of the distribution, tables of size entries (11 in
// repartition1, 10 in repartition2), with the portions given per machine as
// [task, duration].
function distribution(size, portions, more = {}) {
  const table = () => Array.from({ length: size }, () => 0);
  const counts = table();
  const numbers = Array.from({ length: size }, table);
  const durations = Array.from({ length: size }, table);
  portions.forEach((list, index) => {
    counts[index + 1] = list.length;
    list.forEach(([task, duration], k) => {
      numbers[index + 1][k + 1] = task;
      durations[index + 1][k + 1] = duration;
    });
  });
  return {
    NBMACHINES: 3,
    NBTACHES: 6,
    DUREETACHE: [0, 5, 3, 4, 5, 2, 5, ...Array(size - 7).fill(0)],
    SOMDUREE: 24,
    DUREEMAX: 5,
    DUREEMIN: 8,
    NBTACHE: counts,
    MACHINETACHENUMERO: numbers,
    MACHINETACHEDUREE: durations,
    ...more,
  };
}

const finalPortions = [
  [
    [1, 5],
    [2, 3],
  ],
  [
    [3, 4],
    [4, 4],
  ],
  [
    [4, 1],
    [5, 2],
    [6, 5],
  ],
];

const finalLabel =
  "Durée minimale : 8 h. Machine 1 : tâche 1 de 0 à 5 h, tâche 2 de 5 à 8 h ; " +
  "machine 2 : tâche 3 de 0 à 4 h, tâche 4 de 4 à 8 h ; " +
  "machine 3 : tâche 4 de 0 à 1 h, tâche 5 de 1 à 3 h, tâche 6 de 3 à 8 h. " +
  "La tâche 4 est coupée : elle est sur les machines 2 et 3.";

describe("repartition", () => {
  const ends = [
    ["repartition1", snapshot({ globals: distribution(11, finalPortions, { MACHINECOUR: 4 }), ended: true })],
    ["repartition2", snapshot({ frames: { main: distribution(10, finalPortions, { MACHINECOUR: 4 }) }, ended: true })],
  ];

  for (const [program, state] of ends) {
    test(`${program} at the end: three machines filled to the minimal duration, task 4 on two`, () => {
      const { svg, label } = draw(program, state);
      assert.equal(label, finalLabel);
      const portions = all(svg, "portion");
      assert.deepEqual(
        portions.map((p) => [p.attrs["data-machine"], p.attrs["data-task"], p.attrs["data-start"], p.attrs["data-end"]]),
        [
          ["1", "1", "0", "5"],
          ["1", "2", "5", "8"],
          ["2", "3", "0", "4"],
          ["2", "4", "4", "8"],
          ["3", "4", "0", "1"],
          ["3", "5", "1", "3"],
          ["3", "6", "3", "8"],
        ],
      );
      for (const p of portions) {
        const task = p.attrs["data-task"];
        assert.equal(textOf(child(p, "text")), task, "each bar is labelled with its task");
        assert.ok(classes(p).includes(`task-${task}`), "each bar is coloured by its task");
        assert.equal(classes(p).includes("cut"), task === "4", `task ${task}: only the cut task is marked so`);
      }
      // The bars are to scale: one hour is as wide everywhere, and each
      // machine's last bar ends at the line of the minimal duration.
      const bound = child(all(svg, "bound")[0], "line");
      const origin = number(child(portions[0], "rect"), "x");
      const hour = (number(bound, "x1") - origin) / 8;
      for (const p of portions) {
        const rect = child(p, "rect");
        const hours = p.attrs["data-end"] - p.attrs["data-start"];
        assert.ok(Math.abs(number(rect, "width") - hours * hour) < 0.02, "width proportional to the duration");
        if (p.attrs["data-end"] === "8") {
          assert.ok(Math.abs(number(rect, "x") + number(rect, "width") - number(bound, "x1")) < 0.02);
        }
      }
    });
  }

  test("the bars appear as the wrap-around assigns them", () => {
    const cases = [
      {
        name: "machine 1 full, nothing else yet",
        portions: [[[1, 5], [2, 3]], [], []],
        label:
          "Durée minimale : 8 h. Machine 1 : tâche 1 de 0 à 5 h, tâche 2 de 5 à 8 h ; " +
          "machine 2 : aucune tâche ; machine 3 : aucune tâche.",
      },
      {
        name: "task 4 just cut",
        portions: [[[1, 5], [2, 3]], [[3, 4], [4, 4]], [[4, 1]]],
        label:
          "Durée minimale : 8 h. Machine 1 : tâche 1 de 0 à 5 h, tâche 2 de 5 à 8 h ; " +
          "machine 2 : tâche 3 de 0 à 4 h, tâche 4 de 4 à 8 h ; machine 3 : tâche 4 de 0 à 1 h. " +
          "La tâche 4 est coupée : elle est sur les machines 2 et 3.",
      },
    ];
    for (const c of cases) {
      const { svg, label } = draw("repartition1", snapshot({ globals: distribution(11, c.portions) }));
      assert.equal(label, c.label, c.name);
      assert.equal(all(svg, "portion").length, c.portions.flat().length, c.name);
    }
  });

  test("a slot counted in NBTACHE but not yet filled is not drawn", () => {
    const globals = distribution(11, [[[1, 5]], [], []]);
    globals.NBTACHE[1] = 2;
    const { svg, label } = draw("repartition1", snapshot({ globals }));
    assert.equal(all(svg, "portion").length, 1);
    assert.match(label, /Machine 1 : tâche 1 de 0 à 5 h ;/);
  });

  test("before the minimal duration is computed, the picture says so", () => {
    const cases = [
      ["repartition1", snapshot({ globals: distribution(11, [[], [], []], { DUREEMIN: 0 }) })],
      ["repartition2", snapshot({ frames: { main: distribution(10, [[], [], []], { DUREEMIN: -21846 }) } })],
    ];
    for (const [program, state] of cases) {
      const { svg, label } = draw(program, state);
      assert.equal(label, "La durée minimale n'est pas encore calculée.", program);
      assert.equal(all(svg, "portion").length, 0);
    }
  });
});

// interclassement2, interclassement3

const example = { "triFus.f1": "1 abricot\n2 cerise\n3 melon\n", "triFus.f2": "4 banane\n5 cerise\n6 kiwi\n7 prune\n8 raisin\n" };
// A blank line, upper and lower case, accented keys and a tie.
const edited = { "triFus.f1": "\n3 Ananas\n1 abricot\n4 pêche\n", "triFus.f2": "2 cerise\n5 cerise\n6 épi\n" };

function mergeState(values, ended = false) {
  return snapshot({
    globals: { nomFic1: "triFus.f1", nomFic2: "triFus.f2", nomFic3: "triFus.f3", fin1: false, fin2: false, ...values },
    frames: { main: {} },
    ended,
  });
}

// triFus.f3 as drawn: each written line's tag and text.
function drawnOutput(svg) {
  return all(svg, "written").map((row) => textOf(child(row, "text")));
}

function inputRows(svg, file, state) {
  return all(svg, "input-line", state)
    .filter((row) => row.attrs["data-file"] === String(file))
    .map((row) => Number(row.attrs["data-line"]));
}

describe("interclassement", () => {
  // Whole runs: the end state shows triFus.f3 as the program writes it. The
  // expected files are those that interclassement_test.cc checks against
  // the programs, but for the edited pair and the last case, worked out by
  // hand from the rules of each program.
  const runs = [
    {
      name: "example",
      files: example,
      interclassement3: [
        " (fic1) 1 abricot",
        " (fic2) 4 banane",
        " (fic2) 5 cerise",
        " (fic1) 2 cerise",
        " (fic2) 6 kiwi",
        " (fic1) 3 melon",
        " (fic2) 7 prune",
        " [fic2] 8 raisin",
      ],
      interclassement2: [
        " (fic1) 1 abricot",
        " (fic2) 4 banane",
        " (fic1) 2 cerise",
        " (fic2) 5 cerise",
        " (fic2) 6 kiwi",
        " (fic1) 3 melon",
        " (fic2) 7 prune",
        " [fic2] 8 raisin",
      ],
    },
    {
      // interclassement2: "" < "cerise" and "Ananas" < "abricot" < "cerise"
      // < "pêche" < "épi" (A 65, a 97, c 99, p 112, é 233). interclassement3
      // drops the blank line, which still loses its comparison with "cerise".
      name: "edited pair",
      files: edited,
      interclassement3: [
        " (fic1) 3 Ananas",
        " (fic1) 1 abricot",
        " (fic2) 2 cerise",
        " (fic2) 5 cerise",
        " (fic1) 4 pêche",
        " (fic2) 6 épi",
      ],
      interclassement2: [
        " (fic1) ",
        " (fic1) 3 Ananas",
        " (fic1) 1 abricot",
        " (fic2) 2 cerise",
        " (fic2) 5 cerise",
        " (fic1) 4 pêche",
        " (fic2) 6 épi",
      ],
    },
    {
      name: "file 1 empty",
      files: { "triFus.f1": "", "triFus.f2": "4 banane\n5 cerise\n6 kiwi\n" },
      interclassement3: [" (fic2) 4 banane", " [fic2] 5 cerise", " [fic2] 6 kiwi"],
      interclassement2: [" (fic2) 4 banane", " [fic2] 5 cerise", " [fic2] 6 kiwi"],
    },
    {
      name: "both empty",
      files: { "triFus.f1": "", "triFus.f2": "" },
      interclassement3: [],
      interclassement2: [],
    },
    {
      name: "single line with the greatest key",
      files: { "triFus.f1": "9 zeste\n", "triFus.f2": example["triFus.f2"] },
      interclassement3: [" (fic2) 4 banane", " (fic2) 5 cerise", " (fic2) 6 kiwi", " (fic2) 7 prune", " (fic2) 8 raisin", " (fic1) 9 zeste"],
      interclassement2: [" (fic2) 4 banane", " (fic2) 5 cerise", " (fic2) 6 kiwi", " (fic2) 7 prune", " (fic2) 8 raisin", " (fic1) 9 zeste"],
    },
    {
      name: "blank line copied after the end",
      files: { "triFus.f1": "1 a\n", "triFus.f2": "2 b\n\n" },
      interclassement3: [" (fic1) 1 a", " (fic2) 2 b"],
      interclassement2: [" (fic1) 1 a", " (fic2) 2 b", " [fic2] "],
    },
    {
      name: "file 1 empty, file 2 begins blank",
      files: { "triFus.f1": "", "triFus.f2": "\n1 b\n" },
      interclassement3: [" [fic2] 1 b"],
      interclassement2: [" (fic2) ", " [fic2] 1 b"],
    },
    {
      name: "one-word lines come first",
      files: { "triFus.f1": "un\n2 b\n", "triFus.f2": "deux\n3 a\n" },
      interclassement3: [" (fic2) deux", " (fic1) un", " (fic2) 3 a", " (fic1) 2 b"],
      interclassement2: [" (fic1) un", " (fic2) deux", " (fic2) 3 a", " (fic1) 2 b"],
    },
    {
      name: "keys equal on twenty characters",
      files: { "triFus.f1": "1 abcdefghijklmnopqrstB\n", "triFus.f2": "2 abcdefghijklmnopqrstA\n3 abcdefghijklmnopqrstC\n" },
      interclassement3: [" (fic2) 2 abcdefghijklmnopqrstA", " (fic2) 3 abcdefghijklmnopqrstC", " (fic1) 1 abcdefghijklmnopqrstB"],
      interclassement2: [" (fic1) 1 abcdefghijklmnopqrstB", " (fic2) 2 abcdefghijklmnopqrstA", " [fic2] 3 abcdefghijklmnopqrstC"],
    },
    {
      name: "last line without a line end",
      files: { "triFus.f1": "1 abricot\n3 melon", "triFus.f2": "2 banane" },
      interclassement3: [" (fic1) 1 abricot", " (fic2) 2 banane", " (fic1) 3 melon"],
      interclassement2: [" (fic1) 1 abricot", " (fic2) 2 banane", " (fic1) 3 melon"],
    },
    {
      // Word 1 of the first line is empty, its key "b"; a tab belongs to a
      // word, so the second line's key is "y".
      name: "blanks before and between the words",
      files: { "triFus.f1": "  b  zz\n", "triFus.f2": "1\tx y\n" },
      interclassement3: [" (fic1)   b  zz", " (fic2) 1\tx y"],
      interclassement2: [" (fic1)   b  zz", " (fic2) 1\tx y"],
    },
  ];

  for (const program of ["interclassement2", "interclassement3"]) {
    test(`${program} at the end of a run shows triFus.f3 as the program writes it`, () => {
      for (const run of runs) {
        const expected = run[program];
        const state = mergeState({ nbl3: expected.length, fin1: true, fin2: true }, true);
        const { svg } = draw(program, state, { files: run.files });
        assert.deepEqual(
          drawnOutput(svg).map((line) => line.replace(/\u2409/g, "\t")),
          expected,
          run.name,
        );
        for (const row of all(svg, "written")) {
          const tag = row.attrs["data-tag"];
          assert.ok(classes(row).includes(`from-f${tag[5]}`), `${run.name}: ${tag} coloured by its file`);
          assert.equal(classes(row).includes("copied"), tag[1] === "[", `${run.name}: ${tag} copied or placed`);
        }
        assert.equal(all(svg, "held").length, 0, `${run.name}: both files ended, no line held`);
      }
    });
  }

  test("triFus.f3 grows with nbl3", () => {
    for (const written of [0, 1, 5]) {
      const state = mergeState({ nbl1: 2, nbl2: 5, nbl3: written });
      const { svg } = draw("interclassement3", state, { files: example });
      assert.equal(all(svg, "written").length, written);
    }
  });

  test("after a few steps the lines held are those nbl1 and nbl2 name, their keys compared", () => {
    // interclassement2 has written 1 abricot and 4 banane and holds 2 cerise
    // and 5 cerise; its ligne1 and ligne2 are records, not texts.
    const state = mergeState({ nbl1: 2, nbl2: 2, nbl3: 2, ligne1: { opaque: "Ligne" }, ligne2: { opaque: "Ligne" } });
    const { svg, label } = draw("interclassement2", state, { files: example });
    assert.deepEqual(inputRows(svg, 1, "held"), [2]);
    assert.deepEqual(inputRows(svg, 2, "held"), [2]);
    assert.deepEqual(inputRows(svg, 1, "passed"), [1]);
    assert.deepEqual(inputRows(svg, 2, "passed"), [1]);
    assert.deepEqual(inputRows(svg, 2, "waiting"), [3, 4, 5]);
    for (const row of all(svg, "input-line")) {
      assert.equal(textOf(row).startsWith("✓"), classes(row).includes("passed"), "the lines read are ticked, not only greyed");
    }
    assert.deepEqual(
      all(svg, "held").map((row) => all(row, "key").map(textOf)),
      [["cerise"], ["cerise"]],
    );
    assert.equal(all(svg, "comparison")[0].attrs["data-sign"], "=");
    assert.deepEqual(drawnOutput(svg), [" (fic1) 1 abricot", " (fic2) 4 banane"]);
    assert.equal(
      label,
      "triFus.f1, 3 lignes, nbl1 = 2 : ligne 2 en main, « 2 cerise », clé « cerise ». " +
        "triFus.f2, 5 lignes, nbl2 = 2 : ligne 2 en main, « 5 cerise », clé « cerise ». " +
        "Clés comparées : « cerise » = « cerise ». " +
        "triFus.f3, 2 lignes écrites : (fic1) 1 abricot ; (fic2) 4 banane.",
    );
  });

  test("interclassement3 holds a blank line it does not count, and a line read before its count", () => {
    const cases = [
      {
        name: "first reads: file 1 holds its blank line 1",
        values: { nbl1: 0, nbl2: 1, nbl3: 0, ligne1: "", ligne2: "2 cerise" },
        held: [[1], [1]],
        sign: "<",
        says: "triFus.f1, 4 lignes, nbl1 = 0 : ligne 1 en main, vide, clé vide.",
      },
      {
        name: "3 Ananas read, not yet counted",
        values: { nbl1: 0, nbl2: 1, nbl3: 0, ligne1: "3 Ananas", ligne2: "2 cerise" },
        held: [[2], [1]],
        sign: "<",
        says: "triFus.f1, 4 lignes, nbl1 = 0 : ligne 2 en main, « 3 Ananas », clé « Ananas ».",
      },
      {
        name: "3 Ananas counted",
        values: { nbl1: 1, nbl2: 1, nbl3: 0, ligne1: "3 Ananas", ligne2: "2 cerise" },
        held: [[2], [1]],
        sign: "<",
        says: "Clés comparées : « Ananas » < « cerise ».",
      },
      {
        name: "pêche against cerise",
        values: { nbl1: 3, nbl2: 1, nbl3: 2, ligne1: "4 pêche", ligne2: "2 cerise" },
        held: [[4], [1]],
        sign: ">",
        says: "Clés comparées : « pêche » > « cerise ».",
      },
      {
        name: "file 1 ended, 6 épi left",
        values: { nbl1: 3, nbl2: 3, nbl3: 5, ligne1: "", ligne2: "6 épi", fin1: true },
        held: [[], [3]],
        sign: undefined,
        says: "triFus.f1, 4 lignes, nbl1 = 3 : fin du fichier atteinte.",
      },
    ];
    for (const c of cases) {
      const { svg, label } = draw("interclassement3", mergeState(c.values), { files: edited });
      assert.deepEqual([inputRows(svg, 1, "held"), inputRows(svg, 2, "held")], c.held, c.name);
      assert.equal(all(svg, "comparison")[0]?.attrs["data-sign"], c.sign, c.name);
      assert.ok(label.includes(c.says), `${c.name}: ${label}`);
    }
  });

  test("texts of the files are escaped and their control characters shown", () => {
    const files = { "triFus.f1": '1 <a&"b>\n', "triFus.f2": "2 z\0y\n" };
    const state = mergeState({ nbl1: 1, nbl2: 1, nbl3: 2, fin1: true, fin2: true }, true);
    const { svg, label } = draw("interclassement2", state, { files });
    assert.deepEqual(drawnOutput(svg), [' (fic1) 1 <a&"b>', " (fic2) 2 z\u2400y"]);
    assert.ok(label.includes('(fic1) 1 <a&"b>'));
  });

  test("a line too long for the picture is cut there, and whole in the text", () => {
    const long = "1 b" + "x".repeat(100);
    const state = mergeState({ nbl1: 1, nbl2: 0, nbl3: 1, fin1: true, fin2: true }, true);
    const { svg, label } = draw("interclassement3", state, { files: { "triFus.f1": long + "\n", "triFus.f2": "" } });
    const [drawn] = drawnOutput(svg);
    assert.ok(drawn.endsWith("…") && drawn.length < 60, drawn);
    assert.ok(label.includes(long));
  });

  test("without the files, the picture says it cannot draw them", () => {
    const { label } = draw("interclassement3", mergeState({ nbl1: 0, nbl2: 0, nbl3: 0 }), {});
    assert.equal(label, "Les fichiers triFus.f1 et triFus.f2 ne sont pas connus.");
  });
});

// motif2

const fixedText = "A STRING SEARCHING EXAMPLE CONSISTING OF...";

function codes(text) {
  return [0, ...[...text].map((c) => c.charCodeAt(0))];
}

// main's variables, and recherche's frame when i and j are given.
function searchState({ P = "STING", A = fixedText, position = 0, i, j, ended = false }) {
  const main = { P, A, tabP: codes(P), tabA: codes(A), M: P.length, N: A.length, k: A.length + 1, position };
  const frames = { main };
  if (i !== undefined) {
    frames.recherche = { tabP: { points: ["main", "tabP"] }, M: P.length, tabA: { points: ["main", "tabA"] }, N: A.length, i, j };
  }
  return snapshot({ frames, ended });
}

function patternCells(svg) {
  return all(svg, "pattern-cell").map((cell) => [Number(cell.attrs["data-position"]), classes(cell).slice(1).join(" ")]);
}

describe("motif2", () => {
  test("at the end, the pattern sits under the text where it was found", () => {
    for (const state of [searchState({ position: 33, ended: true }), searchState({ position: 33 })]) {
      const { svg, label } = draw("motif2", state);
      assert.deepEqual(patternCells(svg), [
        [33, "equal"],
        [34, "equal"],
        [35, "equal"],
        [36, "equal"],
        [37, "equal"],
      ]);
      assert.deepEqual(
        all(svg, "text-cell", "ruled-out").map((cell) => Number(cell.attrs["data-position"])),
        Array.from({ length: 32 }, (_, k) => k + 1),
      );
      assert.equal(all(svg, "text-cell").length, 43);
      assert.equal(all(svg, "relation").map(textOf).join(""), "=====");
      assert.ok(label.includes("Motif trouvé à la position 33."), label);
      assert.ok(label.endsWith("Positions 1 à 32 écartées."), label);
    }
  });

  test("inside recherche, the attempt at i - j + 1 with its compared pairs", () => {
    const cases = [
      {
        name: "ST of STRING matched, I against R",
        i: 5,
        j: 3,
        cells: [
          [3, "equal"],
          [4, "equal"],
          [5, "different current"],
          [6, "waiting"],
          [7, "waiting"],
        ],
        says: "Essai à la position 3 : i = 5, j = 3. Paires comparées : S = S, T = T, I ≠ R. Positions 1 à 2 écartées.",
      },
      {
        name: "first comparison",
        i: 1,
        j: 1,
        cells: [
          [1, "different current"],
          [2, "waiting"],
          [3, "waiting"],
          [4, "waiting"],
          [5, "waiting"],
        ],
        says: "Essai à la position 1 : i = 1, j = 1. Paires comparées : S ≠ A.",
      },
      {
        name: "a blank compared",
        i: 2,
        j: 1,
        cells: [
          [2, "different current"],
          [3, "waiting"],
          [4, "waiting"],
          [5, "waiting"],
          [6, "waiting"],
        ],
        says: "Paires comparées : S ≠ espace. Position 1 écartée.",
      },
      {
        name: "found, j past the pattern",
        i: 38,
        j: 6,
        cells: [
          [33, "equal"],
          [34, "equal"],
          [35, "equal"],
          [36, "equal"],
          [37, "equal"],
        ],
        says: "Motif trouvé à la position 33 : i = 38, j = 6.",
      },
    ];
    for (const c of cases) {
      const { svg, label } = draw("motif2", searchState({ i: c.i, j: c.j }));
      assert.deepEqual(patternCells(svg), c.cells, c.name);
      assert.ok(label.includes(c.says), `${c.name}: ${label}`);
    }
  });

  test("the text runs out under the pattern", () => {
    const { svg, label } = draw("motif2", searchState({ P: "CD", A: "ABC", i: 4, j: 2 }));
    assert.deepEqual(patternCells(svg), [
      [3, "equal"],
      [4, "waiting"],
    ]);
    assert.ok(label.includes("Le texte est épuisé à la position 3 : i = 4, j = 2."), label);
  });

  test("before the search, and before recherche sets i and j, nothing is compared", () => {
    const cases = [
      ["main, position not set", searchState({ position: 0 }), "La recherche n'a pas encore commencé."],
      ["main, position holding another number", searchState({ position: 12 }), "La recherche n'a pas encore commencé."],
      ["recherche, i and j not set", searchState({ i: -1094795586, j: 32767 }), "La recherche commence."],
    ];
    for (const [name, state, says] of cases) {
      const { svg, label } = draw("motif2", state);
      assert.ok(label.includes(says), `${name}: ${label}`);
      assert.equal(all(svg, "ruled-out").length, 0, name);
      assert.equal(all(svg, "relation").length, 0, name);
    }
  });

  test("a pattern not found rules out every position", () => {
    const { svg, label } = draw("motif2", searchState({ P: "XY", A: "ABC", position: 0, ended: true }));
    assert.equal(all(svg, "text-cell", "ruled-out").length, 3);
    assert.ok(label.includes("Motif non trouvé : position = 0."), label);
  });
});

// plusGrand1, plusGrand2

// An array of fifteen drawn values, the greatest, 20, at 2 and 4.
const drawn = [13, 20, 17, 20, 11, 18, 12, 19, 10, 15, 16, 14, 13, 12, 11];

function array(size, values) {
  return [0, ...values, ...Array(size - 1 - values.length).fill(0)];
}

describe("plusGrand", () => {
  const ends = [
    ["plusGrand1", (values) => snapshot({ globals: values, ended: true }), 101],
    ["plusGrand2", (values) => snapshot({ frames: { main: values }, ended: true }), 50],
  ];
  for (const [program, state, size] of ends) {
    test(`${program} at the end: fifteen bars, the greatest marked, its count`, () => {
      const values = { NBELT: 15, INDB: 16, MONT: array(size, drawn), VALMAX: 20, NBMAX: 2, ELTCOURANT: 12 };
      const { svg, label } = draw(program, state(values));
      const bars = all(svg, "element", "value");
      assert.deepEqual(
        bars.map((bar) => Number(bar.attrs["data-value"])),
        drawn,
      );
      assert.deepEqual(
        all(svg, "greatest").map((bar) => Number(bar.attrs["data-index"])),
        [2, 4],
      );
      assert.equal(all(svg, "hatch").length, 2, "the greatest bars are hatched too");
      for (const bar of bars) {
        const rect = all(bar, "bar")[0];
        assert.ok(Math.abs(number(rect, "height") - 8 * bar.attrs["data-value"]) < 0.02, "height proportional to the value");
      }
      assert.equal(all(svg, "current").length, 0, "INDB is past the array");
      assert.equal(
        label,
        `Tableau MONT, 15 éléments : ${drawn.join(", ")}. ELTCOURANT = 12. ` +
          "VALMAX = 20, NBMAX = 2 ; éléments égaux à VALMAX : 2 et 4.",
      );
    });
  }

  test("while the array fills, the values not yet drawn are empty outlines", () => {
    const values = { NBELT: 15, INDB: 4, MONT: array(101, drawn.slice(0, 3)), VALMAX: 0, NBMAX: 0, ELTCOURANT: 0 };
    const { svg, label } = draw("plusGrand1", snapshot({ globals: values }));
    assert.equal(all(svg, "element", "value").length, 3);
    assert.equal(all(svg, "element", "unset").length, 12);
    assert.equal(all(svg, "greatest").length, 0);
    assert.ok(label.startsWith("Tableau MONT, 15 éléments : 13, 20, 17, ?, ?,"), label);
    assert.ok(label.endsWith("INDB = 4 : élément 4, valeur ?. VALMAX n'est pas encore fixé."), label);
  });

  test("during the pass, the element at INDB is marked under its bar", () => {
    const values = { NBELT: 15, INDB: 3, MONT: array(50, drawn), VALMAX: 20, NBMAX: 1, ELTCOURANT: 17 };
    const { svg, label } = draw("plusGrand2", snapshot({ frames: { main: values } }));
    const current = all(svg, "current");
    assert.deepEqual(
      current.map((bar) => bar.attrs["data-index"]),
      ["3"],
    );
    const rect = all(current[0], "bar")[0];
    const middle = number(rect, "x") + number(rect, "width") / 2;
    const pointer = all(svg, "pointer")[0];
    assert.match(pointer.attrs.d, new RegExp(`^M${Math.round(middle * 100) / 100} `), "the pointer is under bar 3");
    assert.ok(label.includes("INDB = 3 : élément 3, valeur 17. ELTCOURANT = 17. VALMAX = 20, NBMAX = 1"), label);
  });

  test("before NBELT is set, the picture says so", () => {
    const { label } = draw("plusGrand1", snapshot({ globals: { NBELT: 0, INDB: 0, MONT: array(101, []) } }));
    assert.equal(label, "Le nombre d'éléments NBELT n'est pas encore fixé.");
  });
});

// doublement1

describe("doublement1", () => {
  test("the powers so far as bars, each twice as high as the one before", () => {
    const cases = [
      { PUISS: 1024, I: 11, values: [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024] },
      { PUISS: 8, I: 3, values: [2, 4, 8] },
      { PUISS: 4, I: 3, values: [2, 4] },
      { PUISS: 2, I: 1, values: [2] },
    ];
    for (const c of cases) {
      const { svg, label } = draw("doublement1", snapshot({ globals: { PUISS: c.PUISS, I: c.I } }));
      const bars = all(svg, "power");
      assert.deepEqual(
        bars.map((bar) => Number(bar.attrs["data-value"])),
        c.values,
      );
      assert.deepEqual(
        bars.map((bar) => textOf(bar.children[1])),
        c.values.map(String),
      );
      const heights = bars.map((bar) => number(child(bar, "rect"), "height"));
      for (let k = 1; k < heights.length; k++) assert.ok(Math.abs(heights[k] - 2 * heights[k - 1]) < 0.02);
      assert.deepEqual(
        all(svg, "current").map((bar) => bar.attrs["data-value"]),
        [String(c.PUISS)],
      );
      assert.ok(label.startsWith(`PUISS = ${c.PUISS}, I = ${c.I}. Puissances de 2 calculées : ${c.values.join(", ")}`), label);
    }
  });

  test("before the first doubling there is no bar", () => {
    const cases = [
      [{ PUISS: 0, I: 0 }, "PUISS n'a pas encore de valeur."],
      [{ PUISS: 1, I: 0 }, "Aucune puissance calculée : PUISS = 1."],
      [{ PUISS: 1, I: 1 }, "Aucune puissance calculée : PUISS = 1, I = 1."],
    ];
    for (const [globals, expected] of cases) {
      const { svg, label } = draw("doublement1", snapshot({ globals }));
      assert.equal(label, expected);
      assert.equal(all(svg, "power").length, 0);
    }
  });
});

// Colours

// WCAG 2.1 contrast ratio of two colours #rrggbb.
function contrast(a, b) {
  const luminance = (hex) => {
    const [r, g, b] = hex
      .match(/[0-9a-f]{2}/gi)
      .map((h) => parseInt(h, 16) / 255)
      .map((v) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

test("the pictures' colours have the contrast of WCAG 2.1 AA", () => {
  const css = fs.readFileSync(new URL("../site/pictures.css", import.meta.url), "utf8");
  const colour = Object.fromEntries([...css.matchAll(/--picture-([\w-]+):\s*(#[0-9a-f]{6})/gi)].map(([, name, value]) => [name, value]));
  const fillsUnderText = [
    "paper",
    ...Array.from({ length: 10 }, (_, k) => `task-${k + 1}`),
    "file-1",
    "file-2",
    "output",
    "held",
    "equal",
    "different",
  ];
  // Text: 4.5:1; muted text sits on the paper and on a held line.
  const pairs = [
    ...fillsUnderText.map((fill) => ["ink", fill, 4.5]),
    ["muted", "paper", 4.5],
    ["muted", "held", 4.5],
    // Lines that carry meaning (hatching, outlines, axes): 3:1.
    ["line", "paper", 3],
    ["muted", "paper", 3],
    ["ink", "line", 4.5],
  ];
  for (const [foreground, background, least] of pairs) {
    assert.ok(colour[foreground] && colour[background], `--picture-${foreground} and --picture-${background}`);
    const ratio = contrast(colour[foreground], colour[background]);
    assert.ok(ratio >= least, `${foreground} on ${background}: ${ratio.toFixed(2)}:1, below ${least}:1`);
  }
});
