// Tests of the step mode's pictures (web/site/steps/pictures/): snapshots made by
// hand from the programs' sources, at the states a student steps through,
// and what each picture draws and says of them. Every picture is parsed as
// XML, so a text that is not escaped fails the test that draws it.
//
//   node --test web/test/pictures-test.mjs

import assert from "node:assert/strict";
import fs from "node:fs";
import { describe, test } from "node:test";
import { pictureOf } from "../site/steps/pictures/index.js";
import { snapshotOf } from "../steps/records.mjs";
import { all, child, classes, parse, textOf, writtenLines } from "../testing/svg.mjs";

function number(node, attribute) {
  return Number(node.attrs[attribute]);
}

// Snapshots

// The variables of a table { name: value }, as web/steps/records.mjs gives
// them: numbers are 32-bit integers, strings texts, booleans booleans, arrays
// arrays; { points: [frame, name] } is a pointer; { text, address } a text
// at that address; { opaque } an opaque value.
function variables(table) {
  return Object.entries(table).map(([name, value]) => {
    if (typeof value === "number") return { name, type: "i32", value };
    if (typeof value === "boolean") return { name, type: "bool", value };
    if (typeof value === "string") return { name, type: "text", value };
    if (Array.isArray(value)) return { name, type: "array", element: "i32", value };
    if (value.points) return { name, type: "pointer", element: "i32", value: { frame: value.points[0], name: value.points[1] } };
    if (value.text !== undefined) return { name, type: "text", value: value.text, address: value.address };
    return { name, type: "opaque", value: value.opaque };
  });
}

// A snapshot whose frames are the program-level variables, then the named
// frames in the order given (the running routine last).
function snapshot({ globals = {}, frames = {}, ended = false }) {
  return snapshotOf({
    step: 1,
    ended,
    frames: [
      { name: null, variables: variables(globals) },
      ...Object.entries(frames).map(([name, table]) => ({ name, variables: variables(table) })),
    ],
  });
}

// Draws the picture and checks what every picture must be: a well-formed
// SVG element that scales (a viewBox, no size), an image whose accessible
// name and title are its label.
function draw(program, state, files) {
  const picture = pictureOf(program).draw(state, files);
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

test("the eight programs with an algorithm to draw have a picture, the five others none", () => {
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
    assert.equal(pictureOf(program) !== null, expected, program);
  }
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
      // What a student reads: each machine's name and its tasks, the hours
      // of the axis, its unit, and the bound.
      assert.deepEqual(texts(svg), [
        "machine 1",
        "1",
        "2",
        "machine 2",
        "3",
        "4",
        "machine 3",
        "4",
        "5",
        "6",
        "0",
        "1",
        "2",
        "3",
        "4",
        "5",
        "6",
        "7",
        "8",
        "heures",
        "DUREEMIN = 8",
      ]);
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

  test("the time axis is labelled in hours from 0 to DUREEMIN, or to the end of a longer row", () => {
    const cases = [
      { name: "bound 8", bound: 8, portions: finalPortions, labels: [0, 1, 2, 3, 4, 5, 6, 7, 8] },
      { name: "bound 20, steps of 2", bound: 20, portions: [[[1, 5]], [], []], labels: [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20] },
      { name: "a row past the bound", bound: 4, portions: [[[1, 5]], [], []], labels: [0, 1, 2, 3, 4, 5] },
    ];
    for (const c of cases) {
      const { svg } = draw("repartition1", snapshot({ globals: distribution(11, c.portions, { DUREEMIN: c.bound }) }));
      const ticks = all(svg, "tick");
      assert.deepEqual(
        ticks.map((tick) => Number(textOf(tick))),
        c.labels,
        c.name,
      );
      // Each label stands under its hour: the bound's line and the end of
      // the first bar are at their hours' ticks.
      const at = (hour) => number(child(ticks.find((tick) => tick.attrs["data-time"] === String(hour)), "line"), "x1");
      const bound = child(all(svg, "bound")[0], "line");
      assert.ok(Math.abs(number(bound, "x1") - at(c.bound)) < 0.02, c.name);
      const bar = child(all(svg, "portion")[0], "rect");
      const hour = (at(c.labels[1]) - at(0)) / c.labels[1];
      assert.ok(Math.abs(number(bar, "x") - at(0)) < 0.02 && Math.abs(number(bar, "width") - 5 * hour) < 0.02, c.name);
      assert.equal(textOf(all(svg, "bound")[0]), `DUREEMIN = ${c.bound}`, c.name);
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

// The merge's variables: ligne1 and ligne2 as texts at addresses 1000 and
// 2000, mot1 and mot2 at the addresses given (a view into the line when it
// lies within it).
function mergeState({ ligne1 = "", ligne2 = "", mot1 = ["", 0], mot2 = ["", 0], ...values }, ended = false) {
  return snapshot({
    globals: {
      ligne1: { text: ligne1, address: 1000 },
      ligne2: { text: ligne2, address: 2000 },
      mot1: { text: mot1[0], address: mot1[1] },
      mot2: { text: mot2[0], address: mot2[1] },
      nbl1: 0,
      nbl2: 0,
      nbl3: 0,
      fin1: false,
      fin2: false,
      ...values,
    },
    frames: { main: {} },
    ended,
  });
}

// The classes of triFus.f3's rows that pictures.css gives a fill.
const filled = new Set(
  [...fs.readFileSync(new URL("../site/pictures.css", import.meta.url), "utf8").matchAll(/([^{}]+)\{([^}]*)\}/g)]
    .filter(([, , body]) => /(^|[;\s])fill:/.test(body))
    .flatMap(([, selectors]) => [...selectors.matchAll(/\.written\.([\w-]+) rect/g)].map(([, kind]) => kind)),
);

describe("interclassement", () => {
  test("triFus.f3 is drawn as the program has written it, each line coloured by the file its tag names", () => {
    const cases = [
      { name: "not created yet", output: undefined, lines: [], says: "triFus.f3 n'est pas encore créé." },
      { name: "created, empty", output: "", lines: [], says: "triFus.f3 : aucune ligne écrite." },
      {
        name: "placed, copied, a blank line and a line being written",
        output: " (fic1) 1 abricot\n (fic2) \n [fic2] 8 raisin\n (fic1) 3 mel",
        lines: [" (fic1) 1 abricot", " (fic2) ", " [fic2] 8 raisin", " (fic1) 3 mel"],
        says: "triFus.f3, 4 lignes écrites : (fic1) 1 abricot ; (fic2)  ; [fic2] 8 raisin ; (fic1) 3 mel.",
      },
      { name: "a line of no file's tag", output: "autre chose\n", lines: ["autre chose"], says: "triFus.f3, 1 ligne écrite : autre chose." },
      {
        name: "a tag of the student's own",
        output: " (un)   1 abricot\n [fic2] 8 raisin\n",
        lines: [" (un)   1 abricot", " [fic2] 8 raisin"],
        says: "triFus.f3, 2 lignes écrites : (un)   1 abricot ; [fic2] 8 raisin.",
      },
    ];
    for (const c of cases) {
      for (const program of ["interclassement2", "interclassement3"]) {
        const files = c.output === undefined ? example : { ...example, "triFus.f3": c.output };
        const { svg, label } = draw(program, mergeState({ nbl3: 7 }), files);
        assert.deepEqual(writtenLines(svg), c.lines, c.name);
        assert.ok(label.endsWith(c.says), `${c.name}: ${label}`);
        const heading = all(svg, "strong").map(textOf).at(-1);
        assert.equal(heading, c.output === undefined ? "triFus.f3 : nbl3 = 7 (pas encore créé)" : "triFus.f3 : nbl3 = 7", c.name);
        for (const row of all(svg, "written")) {
          const [, bracket, file] = /^ ([([])fic([12])/.exec(textOf(row)) ?? [];
          const kinds = classes(row).filter((name) => name !== "written");
          assert.deepEqual(kinds, [file ? `from-f${file}` : "untagged", bracket === "[" ? "copied" : ""].filter((name) => name !== ""), `${c.name}: ${textOf(row)}`);
          // A row with no fill of its own would be drawn black, its text
          // unreadable.
          assert.ok(kinds.some((kind) => filled.has(kind)), `${c.name}: ${textOf(row)} has a fill in pictures.css`);
        }
      }
    }
  });

  test("the line each file's variables hold, its key underlined where the view lies in it", () => {
    const cases = [
      {
        name: "keys within their lines",
        values: { ligne1: "2 cerise", mot1: ["cerise", 1002], ligne2: "5 cerise", mot2: ["cerise", 2002], nbl1: 2, nbl2: 2 },
        held: [["2 ", "cerise"], ["5 ", "cerise"]],
        says: "triFus.f1, 3 lignes, nbl1 = 2 : ligne1 « 2 cerise », mot1 « cerise ». triFus.f2, 5 lignes, nbl2 = 2 : ligne2 « 5 cerise », mot2 « cerise ».",
      },
      {
        name: "a key read before the line changed, elsewhere in memory",
        values: { ligne1: "3 melon", mot1: ["cerise", 5000], ligne2: "", mot2: ["", 0], nbl1: 3, fin2: true },
        held: [["3 melon"], ["ligne2 vide"]],
        says: "triFus.f1, 3 lignes, nbl1 = 3 : ligne1 « 3 melon », mot1 « cerise ». triFus.f2, 5 lignes, nbl2 = 0, fin du fichier : ligne2 vide, mot2 vide.",
      },
      {
        name: "a key that would run past its line",
        values: { ligne1: "2 ceri", mot1: ["cerise", 1002] },
        held: [["2 ceri"], ["ligne2 vide"]],
        says: "ligne1 « 2 ceri », mot1 « cerise »",
      },
    ];
    for (const c of cases) {
      const { svg, label } = draw("interclassement2", mergeState(c.values), example);
      const held = [1, 2].map((file) => all(svg, "held").filter((g) => g.attrs["data-file"] === String(file)));
      assert.deepEqual(
        held.map((groups) => groups.flatMap((g) => child(g, "text").children.filter((t) => typeof t !== "string").map(textOf))),
        c.held,
        c.name,
      );
      assert.deepEqual(
        held.map((groups) => groups.flatMap((g) => all(g, "key").map(textOf))),
        c.held.map((spans) => (spans.length === 2 ? [spans[1]] : [])),
        `${c.name}: the key`,
      );
      assert.ok(label.includes(c.says), `${c.name}: ${label}`);
    }
    // What a student reads above the lines: each file's name, its count and
    // whether it has ended, the line held and its key.
    const { svg } = draw("interclassement3", mergeState(cases[1].values), example);
    assert.deepEqual(texts(svg).slice(0, 4), ["triFus.f1", "nbl1 = 3", "3 melon", "mot1 = « cerise »"]);
    const second = texts(svg).indexOf("triFus.f2");
    assert.deepEqual(texts(svg).slice(second, second + 4), ["triFus.f2", "nbl2 = 0, fin du fichier", "ligne2 vide", "mot2 = (vide)"]);
  });

  test("the input files are listed line by line, a blank line said so", () => {
    const files = { "triFus.f1": "\n1 a\n", "triFus.f2": "2 b" };
    const { svg } = draw("interclassement3", mergeState({}), files);
    assert.deepEqual(
      all(svg, "input-line").map((row) => [row.attrs["data-file"], row.attrs["data-line"], textOf(row)]),
      [
        ["1", "1", "1(ligne vide)"],
        ["1", "2", "21 a"],
        ["2", "1", "12 b"],
      ],
    );
  });

  test("texts of the files are escaped and their control characters shown", () => {
    const files = { ...example, "triFus.f3": ' (fic1) 1 <a&"b>\n (fic2) 2 z\0y\n' };
    const { svg, label } = draw("interclassement2", mergeState({ ligne1: "1 <a&\"b>" }), files);
    assert.deepEqual(writtenLines(svg), [' (fic1) 1 <a&"b>', " (fic2) 2 z\u2400y"]);
    assert.ok(label.includes('(fic1) 1 <a&"b>'));
    assert.ok(label.includes('ligne1 « 1 <a&"b> »'));
  });

  test("a line too long for the picture is cut there, and whole in the text", () => {
    const long = " (fic1) 1 b" + "x".repeat(100);
    const { svg, label } = draw("interclassement3", mergeState({}), { ...example, "triFus.f3": long + "\n" });
    const [drawn] = writtenLines(svg);
    assert.ok(drawn.endsWith("…") && drawn.length < 60, drawn);
    assert.ok(label.includes(long.slice(1)));
  });

  test("without the input files, the picture says it cannot draw them", () => {
    const { label } = draw("interclassement3", mergeState({}), {});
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

function cells(svg, kind) {
  return all(svg, kind).map((cell) => [Number(cell.attrs["data-position"]), textOf(cell).replace(/^\d+/, "").replace(/\d+$/, ""), classes(cell).includes("current")]);
}

describe("motif2", () => {
  test("inside recherche, P[j] under A[i], both marked", () => {
    const cases = [
      {
        name: "ST of STRING passed, I under R",
        i: 5,
        j: 3,
        start: 3,
        says: "Dans recherche : i = 5, j = 3. P est placé sous A à partir de la position 3. Le caractère 3 de P, « I », est sous le caractère 5 de A, « R ».",
      },
      { name: "first look", i: 1, j: 1, start: 1, says: "Le caractère 1 de P, « S », est sous le caractère 1 de A, « A »." },
      { name: "a blank", i: 2, j: 1, start: 2, says: "Le caractère 1 de P, « S », est sous le caractère 2 de A, espace." },
      { name: "j past the pattern", i: 38, j: 6, start: 33, says: "Dans recherche : i = 38, j = 6. P est placé sous A à partir de la position 33." },
    ];
    for (const c of cases) {
      const { svg, label } = draw("motif2", searchState({ i: c.i, j: c.j }));
      assert.deepEqual(
        cells(svg, "pattern-cell"),
        [..."STING"].map((character, p) => [c.start + p, character, p + 1 === c.j && c.i <= fixedText.length]),
        c.name,
      );
      assert.deepEqual(
        cells(svg, "text-cell").filter(([, , current]) => current).map(([position]) => position),
        c.i <= fixedText.length && c.j <= 5 ? [c.i] : [],
        c.name,
      );
      assert.ok(label.includes(c.says), `${c.name}: ${label}`);
      if (c.j > 5) assert.ok(!label.includes("est sous"), label);
      // What a student reads: the caption, A and P before each row of
      // cells, the positions of A over its characters, and P's indices under
      // its own.
      const read = texts(svg);
      assert.equal(read[0], `Dans recherche : i = ${c.i}, j = ${c.j}`, c.name);
      assert.deepEqual(read.slice(1, 3), ["A", "P"], c.name);
      assert.deepEqual(read.slice(7, 9), ["1", "A"], `${c.name}: position 1, its character`);
      assert.deepEqual(read.slice(-2), ["G", "5"], `${c.name}: P's last character, its index`);
    }
  });

  test("in main, P is placed from position when it names a place in A", () => {
    const cases = [
      ["found", searchState({ position: 33, ended: true }), 33, "Dans main : position = 33. P est placé sous A à partir de la position 33."],
      ["not found", searchState({ position: 0, ended: true }), undefined, "Dans main : position = 0."],
      ["recherche, i and j not set", searchState({ i: -1094795586, j: 32767 }), undefined, "Dans recherche : i et j ne sont pas encore fixés."],
    ];
    for (const [name, state, start, says] of cases) {
      const { svg, label } = draw("motif2", state);
      assert.deepEqual(
        cells(svg, "pattern-cell").map(([position]) => position),
        start === undefined ? [] : [start, start + 1, start + 2, start + 3, start + 4],
        name,
      );
      assert.equal(cells(svg, "text-cell").length, 43, name);
      assert.ok(label.endsWith(says), `${name}: ${label}`);
      assert.equal(all(svg, "current").length, 0, name);
    }
  });
});

// plusGrand1, plusGrand2

// An array of fifteen drawn values, the greatest, 20, at 2 and 4.
const drawn = [13, 20, 17, 20, 11, 18, 12, 19, 10, 15, 16, 14, 13, 12, 11];

function array(size, values) {
  return [0, ...values, ...Array(size - 1 - values.length).fill(0)];
}

// The texts of a picture, in the order drawn.
function texts(svg) {
  return svg.children.filter((node) => typeof node !== "string" && node.name !== "title").flatMap((node) => all(node).filter((n) => n.name === "text").map(textOf));
}

describe("plusGrand", () => {
  const ends = [
    ["plusGrand1", (values) => snapshot({ globals: values, ended: true }), 101],
    ["plusGrand2", (values) => snapshot({ frames: { main: values }, ended: true }), 50],
  ];
  for (const [program, state, size] of ends) {
    test(`${program} at the end: fifteen bars to scale, VALMAX across them, the counts written`, () => {
      const values = { NBELT: 15, INDB: 16, MONT: array(size, drawn), VALMAX: 20, NBMAX: 2, ELTCOURANT: 12 };
      const { svg, label } = draw(program, state(values));
      const bars = all(svg, "element", "value");
      assert.deepEqual(
        bars.map((bar) => Number(bar.attrs["data-value"])),
        drawn,
      );
      const base = number(all(svg, "axis")[0], "y1");
      for (const bar of bars) {
        const rect = all(bar, "bar")[0];
        assert.ok(Math.abs(number(rect, "height") - 8 * bar.attrs["data-value"]) < 0.02, "height proportional to the value");
        assert.ok(Math.abs(number(rect, "y") + number(rect, "height") - base) < 0.02, "standing on the axis");
      }
      const line = all(svg, "max-line")[0];
      assert.ok(Math.abs(number(line, "y1") - (base - 8 * 20)) < 0.02, "the VALMAX line at 20");
      assert.equal(all(svg, "current").length, 0, "INDB is past the array");
      // What a student reads: the header, the scale 0, 10, 20, each bar's
      // value over it and its index under it.
      assert.deepEqual(texts(svg), [
        "VALMAX = 20 · NBMAX = 2 · ELTCOURANT = 12",
        "0",
        "10",
        "20",
        ...drawn.flatMap((value, n) => [String(value), String(n + 1)]),
      ]);
      assert.equal(label, `Tableau MONT, 15 éléments : ${drawn.join(", ")}. ELTCOURANT = 12. VALMAX = 20, NBMAX = 2.`);
    });
  }

  test("while the array fills, the zeros at its end are empty outlines, and VALMAX is what the program holds", () => {
    const values = { NBELT: 15, INDB: 4, MONT: array(101, drawn.slice(0, 3)), VALMAX: 0, NBMAX: 0, ELTCOURANT: 0 };
    const { svg, label } = draw("plusGrand1", snapshot({ globals: values }));
    assert.equal(all(svg, "element", "value").length, 3);
    assert.equal(all(svg, "element", "unset").length, 12);
    const base = number(all(svg, "axis")[0], "y1");
    assert.ok(Math.abs(number(all(svg, "max-line")[0], "y1") - base) < 0.02, "VALMAX = 0 on the axis");
    assert.deepEqual(texts(svg).slice(0, 1), ["VALMAX = 0 · NBMAX = 0 · ELTCOURANT = 0"]);
    assert.ok(label.startsWith("Tableau MONT, 15 éléments : 13, 20, 17, ?, ?,"), label);
    assert.ok(label.endsWith("INDB = 4 : élément 4, valeur ?. ELTCOURANT = 0. VALMAX = 0, NBMAX = 0."), label);
  });

  test("values that a changed program draws from another range are drawn to their own scale", () => {
    const cases = [
      // [values, the scale written, the height of 1 in the picture]
      [[5, 100, 40, 0, 75], ["0", "50", "100"], 160 / 100],
      [[-30, 10, 0, 30], ["-30", "0", "15", "30"], 160 / 60],
    ];
    for (const [shown, scale, unit] of cases) {
      const values = { NBELT: shown.length, INDB: 1, MONT: array(101, shown), VALMAX: Math.max(...shown), NBMAX: 1, ELTCOURANT: shown[0] };
      const { svg, label } = draw("plusGrand1", snapshot({ globals: values }));
      const bars = all(svg, "element", "value");
      assert.deepEqual(bars.map((bar) => Number(bar.attrs["data-value"])), shown, "a zero inside the array is a value");
      const zero = number(all(svg, "axis")[0], "y1");
      for (const bar of bars) {
        const rect = all(bar, "bar")[0];
        const value = Number(bar.attrs["data-value"]);
        assert.ok(Math.abs(number(rect, "height") - unit * Math.abs(value)) < 0.02, `${value}: height to scale`);
        assert.ok(Math.abs((value < 0 ? number(rect, "y") : number(rect, "y") + number(rect, "height")) - zero) < 0.02, `${value}: from the axis`);
      }
      assert.ok(Math.abs(number(all(svg, "max-line")[0], "y1") - (zero - unit * values.VALMAX)) < 0.02, "the VALMAX line");
      assert.deepEqual(texts(svg).slice(1, 1 + scale.length), scale);
      assert.ok(label.startsWith(`Tableau MONT, ${shown.length} éléments : ${shown.join(", ")}.`), label);
    }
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
    assert.equal(texts(svg).at(-1), "INDB");
    assert.ok(label.includes("INDB = 3 : élément 3, valeur 17. ELTCOURANT = 17. VALMAX = 20, NBMAX = 1."), label);
  });

  test("before NBELT is set, the picture says so", () => {
    const { label } = draw("plusGrand1", snapshot({ globals: { NBELT: 0, INDB: 0, MONT: array(101, []) } }));
    assert.equal(label, "Le nombre d'éléments NBELT n'est pas encore fixé.");
  });
});

// doublement1

describe("doublement1", () => {
  test("PUISS on the scale of the powers of two, each doubling one step on", () => {
    const cases = [
      { PUISS: 1, I: 0, at: 0, last: 15, place: "PUISS est à 2⁰." },
      { PUISS: 8, I: 3, at: 3, last: 15, place: "PUISS est à 2³." },
      { PUISS: 1024, I: 11, at: 10, last: 15, place: "PUISS est à 2¹⁰." },
      { PUISS: 12, I: 2, at: Math.log2(12), last: 15, place: "PUISS est entre 2³ et 2⁴." },
      { PUISS: 100000, I: 1, at: Math.log2(100000), last: 17, place: "PUISS est entre 2¹⁶ et 2¹⁷." },
    ];
    for (const c of cases) {
      const { svg, label } = draw("doublement1", snapshot({ globals: { PUISS: c.PUISS, I: c.I } }));
      const ticks = all(svg, "tick");
      assert.deepEqual(
        ticks.map((tick) => textOf(tick)),
        Array.from({ length: c.last + 1 }, (_, e) => `2${[...String(e)].map((d) => "⁰¹²³⁴⁵⁶⁷⁸⁹"[d]).join("")}`),
        `${c.PUISS}: the scale`,
      );
      const tickX = (e) => number(child(ticks[e], "line"), "x1");
      const bar = child(all(svg, "power")[0], "rect");
      const end = number(bar, "x") + number(bar, "width");
      assert.ok(Math.abs(number(bar, "x") - tickX(0)) < 0.02, `${c.PUISS}: the bar starts at 2⁰`);
      assert.ok(Math.abs(end - (tickX(0) + ((tickX(c.last) - tickX(0)) * c.at) / c.last)) < 0.02, `${c.PUISS}: the bar ends at its place`);
      assert.deepEqual(texts(svg).slice(0, 1), [`PUISS = ${c.PUISS} · I = ${c.I}`]);
      assert.deepEqual(texts(svg).slice(-2), [String(c.PUISS), "PUISS"]);
      assert.ok(label.startsWith(`PUISS = ${c.PUISS}, I = ${c.I}. Échelle des puissances de 2, de 2⁰ = 1 à `), label);
      assert.ok(label.endsWith(c.place), label);
    }
  });

  test("a PUISS below 1 has no bar", () => {
    const { svg, label } = draw("doublement1", snapshot({ globals: { PUISS: 0, I: 0 } }));
    assert.equal(all(svg, "power").length, 0);
    assert.ok(label.endsWith("PUISS est en dessous de 1 : pas de place sur l'échelle."), label);
    assert.equal(draw("doublement1", snapshot({ globals: {} })).label, "PUISS n'est pas encore là.");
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
  ];
  // Text: 4.5:1; muted text sits on the paper and on a held line.
  const pairs = [
    ...fillsUnderText.map((fill) => ["ink", fill, 4.5]),
    ["muted", "paper", 4.5],
    ["muted", "held", 4.5],
    // Lines that carry meaning (outlines, axes): 3:1.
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
