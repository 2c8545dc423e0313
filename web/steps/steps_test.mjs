// The step modules under Node, through web/wasi-run.mjs, in a fresh
// temporary directory per run.
//
// First, each program's step module, on the program's demo input, gives what
// its plain module gives, byte for byte: standard output and error, exit
// status and the files left in the directory. It does so whatever the
// answer at every step: go on, report the variables (which the runner then
// reads and checks), or report and pause (asyncify unwinds the program and
// the runner resumes it). The three runs take the same steps.
//
// Then the variables that the modules report at chosen steps hold what the
// source says they hold there; every variable that a picture reads is there
// with its type at every step the picture draws; and the merge picture shows
// triFus.f3 as the program has written it at that step.
//
//   node web/steps/steps_test.mjs [WASM_BUILD]
//
// WASM_BUILD is the WebAssembly build (default build/wasm), with bin/,
// programs.json and steps.json.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";

import { pictureOf } from "../site/steps/pictures/index.js";
import { frameOf, matches } from "../site/steps/pictures/svg.js";
import { lineOf } from "../testing/lines.mjs";
import { parse, writtenLines } from "../testing/svg.mjs";

const root = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));
const build = path.resolve(process.argv[2] ?? path.join(root, "build/wasm"));
const programs = JSON.parse(fs.readFileSync(path.join(build, "programs.json"), "utf8"));

const example = {
  "triFus.f1": "1 abricot\n2 cerise\n3 melon\n",
  "triFus.f2": "4 banane\n5 cerise\n6 kiwi\n7 prune\n8 raisin\n",
};
const clock = { FIXED_CLOCK: "1078647942" };

// The runs of each program's demo.sh, with the clock fixed where the output
// depends on it, and a failed run of each merge.
const demoRuns = {
  repartition1: [{}],
  repartition2: [{}],
  interclassement3: [{ files: example }, { files: { "triFus.f1": example["triFus.f1"] } }],
  interclassement2: [{ files: example }, { files: { "triFus.f1": example["triFus.f1"] } }],
  motif2: [{}],
  plusGrand1: [{ env: clock }],
  plusGrand2: [{ env: clock }],
  produits1: [{ input: "abc\n7\n" }],
  produits2: [{ input: "abc\n7\n" }],
  monnaie1: [{ args: ["100"] }, { input: "42\n" }],
  monnaie2: [{ args: ["100"] }, { input: "42\n" }],
  doublement1: [{}],
  accueil2: [
    { input: "h\xe9l\xe8ne\n", env: clock },
    { input: "jean", env: clock },
  ],
};

function filesOf(directory) {
  const files = {};
  for (const name of fs.readdirSync(directory).sort()) {
    files[name] = fs.readFileSync(path.join(directory, name), "latin1");
  }
  return files;
}

// Runs a module; texts are ISO 8859-1. log is what the runner wrote to
// EXERCICES_STEPS_LOG.
function run(module, { args = [], input = "", files = {}, env = {} }) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-steps-"));
  const logFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "exercices-steps-log-")), "log.json");
  try {
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(directory, name), text, "latin1");
    const outside = Object.entries(process.env).filter(([name]) => !name.startsWith("EXERCICES_STEPS"));
    const environment = { ...Object.fromEntries(outside), TZ: "Europe/Paris", EXERCICES_STEPS_LOG: logFile, ...env };
    const result = spawnSync(
      process.execPath,
      [path.join(root, "web/wasi-run.mjs"), path.join(build, "bin", module), ...args],
      { cwd: directory, input: Buffer.from(input, "latin1"), env: environment },
    );
    return {
      output: result.stdout.toString("latin1"),
      error: result.stderr.toString("latin1"),
      status: result.status,
      files: filesOf(directory),
      log: JSON.parse(fs.readFileSync(logFile, "utf8")),
    };
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
    fs.rmSync(path.dirname(logFile), { recursive: true, force: true });
  }
}

test("every program has a demo run", () => {
  assert.deepEqual(
    programs.map(({ name }) => name).filter((name) => !(name in demoRuns)),
    [],
  );
});

for (const { name } of programs) {
  for (const [number, demo] of (demoRuns[name] ?? []).entries()) {
    test(`${name}, demo run ${number + 1}, gives the same in step mode`, () => {
      const { log: _, ...plain } = run(`${name}.wasm`, demo);
      const steps = {};
      for (const answer of ["", "report", "pause"]) {
        const { log, ...outcome } = run(`${name}.steps.wasm`, { ...demo, env: { ...demo.env, EXERCICES_STEPS: answer } });
        assert.deepEqual(outcome, plain, `with EXERCICES_STEPS=${answer}`);
        steps[answer] = log;
      }
      const count = steps[""].steps;
      assert.ok(count > 0);
      assert.deepEqual(steps[""], { steps: count, reports: 0, pauses: 0, shown: null });
      assert.deepEqual(steps.report, { steps: count, reports: count, pauses: 0, shown: null });
      assert.deepEqual(steps.pause, { steps: count, reports: count, pauses: count, shown: null });
    });
  }
}

// The step at which to show the variables: the nth step on the line of file
// that holds text.
function at(file, text, n = 1) {
  return `${file}:${lineOf(file, text)}:${n}`;
}

// The line that closes main, the last line of the file that is "}" alone.
function endOfMain(file, n = 1) {
  const lines = fs.readFileSync(path.join(root, file), "latin1").split("\n");
  return `${file}:${lines.lastIndexOf("}") + 1}:${n}`;
}

// A run of a step module that shows the variables at step where: the
// snapshot there, its frames, and the files then.
function show(program, where, demo = {}) {
  const { log, ...outcome } = run(`${program}.steps.wasm`, { ...demo, env: { ...demo.env, EXERCICES_STEPS_SHOW: where } });
  assert.ok(log.shown, `no step at ${where}`);
  const [file, line] = where.split(":");
  assert.deepEqual([log.shown.file, log.shown.line], [file, Number(line)], "the snapshot's place");
  return { snapshot: log.shown, frames: log.shown.frames, files: log.files, outcome };
}

// A variable in one line: its name, type and value. Arrays show their shape,
// then their rows in brackets, each without the zeros that end it, and
// without the rows of zeros that end the array. A pointer shows what it
// points to, a variable as FRAME.NAME (the frame's function named but for the
// program's variables) with its index, a text in quotes.
function describe(variable) {
  const { name, type, value } = variable;
  switch (type) {
    case "text":
      return `${name} text${variable.capacity ? `[${variable.capacity}]` : ""} ${JSON.stringify(value)}`;
    case "array": {
      const rows = Array.isArray(value[0]) ? value : [value];
      const trimmed = rows.map((row) => row.slice(0, row.findLastIndex((item) => item !== 0) + 1));
      while (trimmed.length > 0 && trimmed.at(-1).length === 0) trimmed.pop();
      const shape = Array.isArray(value[0]) ? `[${value.length}][${value[0].length}]` : `[${value.length}]`;
      return [`${name} ${variable.element}${shape}`, ...trimmed.map((row) => `[${row.join(" ")}]`)].join(" ");
    }
    case "pointer": {
      let target = value === null ? (variable.address === 0 ? "null" : "elsewhere") : "";
      if (value?.text !== undefined) target = JSON.stringify(value.text);
      else if (value) target = `${value.frame ? `${value.frame}.` : ""}${value.name}${value.index === undefined ? "" : `[${value.index}]`}`;
      return `${name} pointer ${variable.element ?? "?"} -> ${target}`;
    }
    default:
      return `${name} ${type} ${value}`;
  }
}

// At a step (at()), the frames, the program's first (named ""), each with
// its variables in order: a name alone where the value is not checked (a
// variable not yet set, a buffer that is too long to write out).
const views = [
  {
    title: "doublement1's variables are those of the whole program, 16-bit",
    program: "doublement1",
    at: at("doublement/doublement1.cc", "writeLine(FORMAT(I, 2), FORMAT(PUISS, 10));", 3),
    frames: [
      ["", ["PUISS i16 8", "I i16 3"]],
      ["main", []],
    ],
  },
  {
    title: "doublement1 at the end of main",
    program: "doublement1",
    at: endOfMain("doublement/doublement1.cc"),
    frames: [
      ["", ["PUISS i16 1024", "I i16 11"]],
      ["main", []],
    ],
  },
  {
    title: "repartition1's arrays of durations, at the bound's computation and at the end",
    program: "repartition1",
    at: at("repartition/repartition1.cc", "SOMDUREE = 0;"),
    frames: [
      [
        "",
        [
          "NBMACHINES i16 3",
          "NBTACHES i16 6",
          "DUREETACHE i16[11] [0 5 3 4 5 2 5]",
          "SOMDUREE",
          "DUREEMAX",
          "DUREEMIN",
          "INDTACHE",
          "DUREECOUR",
          "MACHINECOUR",
          "TEMPSPRIS",
          "RESTETEMPS",
          "TACHECOUR",
          "INDMACHINE",
          "NBTACHECOUR",
          "NBTACHE i16[11]",
          "MACHINETACHENUMERO i16[11][11]",
          "MACHINETACHEDUREE i16[11][11]",
        ],
      ],
      ["main", []],
    ],
  },
  {
    title: "repartition1's portions at the end: tasks 1 and 2, 3 and part of 4, the rest of 4, 5 and 6",
    program: "repartition1",
    at: endOfMain("repartition/repartition1.cc"),
    frames: [
      [
        "",
        [
          "NBMACHINES",
          "NBTACHES",
          "DUREETACHE",
          "SOMDUREE i16 24",
          "DUREEMAX i16 5",
          "DUREEMIN i16 8",
          "INDTACHE",
          "DUREECOUR",
          "MACHINECOUR",
          "TEMPSPRIS",
          "RESTETEMPS",
          "TACHECOUR",
          "INDMACHINE",
          "NBTACHECOUR",
          "NBTACHE i16[11] [0 2 2 3]",
          "MACHINETACHENUMERO i16[11][11] [] [0 1 2] [0 3 4] [0 4 5 6]",
          "MACHINETACHEDUREE i16[11][11] [] [0 5 3] [0 4 4] [0 1 2 5]",
        ],
      ],
      ["main", []],
    ],
  },
  {
    title: "motif2's search sees main's arrays through its parameters",
    program: "motif2",
    at: at("motif/recherche.cc", "if (tabA[i] == tabP[j]) {"),
    frames: [
      ["", []],
      [
        "main",
        [
          'P text "STING"',
          'A text "A STRING SEARCHING EXAMPLE CONSISTING OF..."',
          "tabP i32[250] [0 83 84 73 78 71]",
          "tabA",
          "M i32 5",
          "N i32 43",
          "k i32 44",
          "position",
        ],
      ],
      [
        "recherche",
        ["tabP pointer i32 -> main.tabP", "M i32 5", "tabA pointer i32 -> main.tabA", "N i32 43", "i i32 1", "j i32 1"],
      ],
    ],
  },
  {
    title: "interclassement2's line is the text read, its key a view into it, its name a constant text",
    program: "interclassement2",
    files: example,
    at: at("interclassement/interclassement2.cc", "nbl1++;"),
    frames: [
      [
        "",
        [
          'nomProgramme pointer i8 -> "interclassement2"',
          'nomFic1 text "triFus.f1"',
          'nomFic2 text "triFus.f2"',
          'nomFic3 text "triFus.f3"',
          'ligne1 text "1 abricot"',
          'ligne2 text ""',
          'mot1 text ""',
          'mot2 text ""',
          "nbl1 i32 0",
          "nbl2 i32 0",
          "nbl3 i32 0",
          "fic1 opaque fichier",
          "fic2 opaque fichier",
          "fic3 opaque fichier",
          "fin1 bool false",
          "fin2 bool false",
        ],
      ],
      ["main", []],
    ],
  },
  {
    title: "interclassement2's read of a line, under main",
    program: "interclassement2",
    files: example,
    at: at("interclassement/interclassement2.cc", "    return 1;", 2),
    frames: [
      ["", ["nomProgramme", "nomFic1", "nomFic2", "nomFic3", 'ligne1 text "1 abricot"', 'ligne2 text "4 banane"', "mot1", "mot2", "nbl1 i32 1", "nbl2", "nbl3", "fic1", "fic2", "fic3", "fin1", "fin2"]],
      ["main", []],
      ["bonneLecture", ['ligne text "4 banane"', "fichier opaque fichier", 'nom text "triFus.f2"', "lus i32 9"]],
    ],
  },
  {
    title: "interclassement3's files are streams of main",
    program: "interclassement3",
    files: example,
    at: at("interclassement/interclassement3.cc", "if (ligne1.length() > 0) nbl1++;"),
    frames: [
      ["", ['nomProgramme pointer i8 -> "interclassement3"', "nomFic1", "nomFic2", "nomFic3", 'ligne1 text "1 abricot"', 'ligne2 text ""', "mot1", "mot2", "nbl1 i32 0", "nbl2", "nbl3", "fin1 bool false", "fin2"]],
      ["main", ["fic1 opaque fichier", "fic2 opaque fichier", "fic3 opaque fichier"]],
    ],
  },
  {
    title: "produits1's line is a series-1 text",
    program: "produits1",
    input: "abc\n7\n",
    at: at("produits/produits1.cc", 'writeLine(" le nombre est "_latin1, CHNBCHOISI);'),
    frames: [
      ["", ['CHNBCHOISI text "7"', "NBCHOISI i16 0", "INDB i16 0", "PRODUIT i16 0", 'FIND text ""', 'FPRO text ""']],
      ["main", []],
    ],
  },
  {
    title: "produits2's line is a character array",
    program: "produits2",
    input: "abc\n7\n",
    at: at("produits/produits2.cc", "nombre = static_cast<int>(std::strtol(ligne, nullptr, 10));"),
    frames: [
      ["", []],
      ["main", ['ligne text[250] "7\\n"', "chaineIndice", "chaineProduit", "nombre", "produit", "indice", "lue bool true"]],
    ],
  },
  {
    title: "monnaie1's amounts are doubles, the rounded one 16-bit",
    program: "monnaie1",
    args: ["100"],
    at: at("monnaie/monnaie1.cc", 'writeLine(" et si on arrondit : "_latin1, FORMAT(MNTA, 4), " euros."_latin1);'),
    frames: [
      ["", ["TAUX f64 6.55957", "MNTF f64 100", "MNTE f64 15.244901723741037", "MNTA i16 15"]],
      ["main", []],
    ],
  },
  {
    title: "monnaie1's rounded amount keeps its sign",
    program: "monnaie1",
    args: ["-1000"],
    at: at("monnaie/monnaie1.cc", 'writeLine(" et si on arrondit : "_latin1, FORMAT(MNTA, 4), " euros."_latin1);'),
    frames: [
      ["", ["TAUX", "MNTF f64 -1000", "MNTE", "MNTA i16 -151"]],
      ["main", []],
    ],
  },
  {
    title: "monnaie2's amounts are single-precision",
    program: "monnaie2",
    args: ["100"],
    at: at("monnaie/monnaie2.cc", 'std::fputs(" et si on arrondit : ", stdout);'),
    frames: [
      ["", []],
      ["main", ["argc i32 2", "argv pointer ? -> elsewhere", "taux f64 6.55957", "francs f32 100", "euros f32 15.244901657104492", "arrondi"]],
    ],
  },
  {
    title: "accueil2's maju changes main's name through its parameter",
    program: "accueil2",
    input: "jean",
    env: clock,
    at: at("accueil/accueil2.cc", "if (texte[i] >= 'a' && texte[i] <= 'z')", 3),
    frames: [
      ["", []],
      ["main", ['nom text[250] "Jean"']],
      ["maju", ["texte pointer i8 -> main.nom", "i i32 1"]],
    ],
  },
];

for (const { title, program, at: where, frames, ...demo } of views) {
  test(title, () => {
    const { frames: shown } = show(program, where, demo);
    const seen = shown.map((frame) => [
      frame.name ?? "",
      frame.variables.map((variable, i) => {
        const expected = frames.find(([name]) => name === (frame.name ?? ""))?.[1][i] ?? "";
        return expected.includes(" ") ? describe(variable) : variable.name;
      }),
    ]);
    assert.deepEqual(seen, frames);
  });
}

// Every variable a picture reads is there, with the type it expects, at every
// step of each demo run where the picture draws more than a sentence (and
// the picture draws at some step of the first). A variable of a function
// that main calls may be missing from its frame (before its declaration, or
// while another function runs), but must be found at some step, and wherever
// it is found it has its type.
const called = ({ frame }) => frame !== undefined && frame !== null && frame !== "main";
for (const { name } of programs) {
  const picture = pictureOf(name);
  if (!picture) continue;
  test(`${name}'s picture finds the variables it reads`, () => {
    const found = new Set();
    for (const [number, demo] of demoRuns[name].entries()) {
      const { log } = run(`${name}.steps.wasm`, { ...demo, env: { ...demo.env, EXERCICES_STEPS_SHOW: "all" } });
      let drawn = 0;
      log.shown.forEach((snapshot) => {
        if (picture.draw(snapshot, demo.files ?? {}).empty) return;
        drawn += 1;
        for (const declaration of picture.reads) {
          const variable = frameOf(snapshot, declaration)?.variables.find((v) => v.name === declaration.name);
          const where = `demo run ${number + 1}, step ${snapshot.step}: ${declaration.name}`;
          if (variable) found.add(declaration.name);
          if (called(declaration) && !variable) continue;
          assert.ok(variable, `${where} is missing`);
          assert.ok(matches(variable, declaration.type), `${where} is ${variable.type}, not ${declaration.type}`);
        }
      });
      if (number === 0) assert.ok(drawn > 0, `demo run 1 never drawn`);
    }
    assert.deepEqual(
      picture.reads.map(({ name }) => name).filter((name) => !found.has(name)),
      [],
      "variables never found",
    );
  });
}

// The merge picture at a step shows triFus.f3 as it is on disk then: as many
// lines as the program has counted, written as each statement ends (the step
// module flushes its files at each report); at the end, as the plain module
// leaves it. On the example, and on a pair with blank lines and a key in
// both files.
const mergePairs = {
  example,
  "blank lines and equal keys": { "triFus.f1": "\n1 abricot\n2 cerise\n", "triFus.f2": "\n3 cerise\n4 melon\n" },
};
for (const program of ["interclassement2", "interclassement3"]) {
  const source = `interclassement/${program}.cc`;
  for (const [pair, files] of Object.entries(mergePairs)) {
    test(`${program}'s picture shows triFus.f3 as written, on the ${pair}`, () => {
      const drawn = (snapshot, written) => writtenLines(parse(pictureOf(program).draw(snapshot, written).svg));
      const count = (frames) => frames[0].variables.find((v) => v.name === "nbl3").value;
      const lines = (text) => text.split("\n").slice(0, -1);
      // The loop's test, the second and fourth time, after one line and three
      // have been placed (interclassement3 places blank lines but writes
      // none).
      for (const n of [2, 4]) {
        const { snapshot, frames, files: written } = show(program, at(source, "while (!fin1 && !fin2) {", n), { files });
        const inFile = lines(written["triFus.f3"]);
        assert.equal(inFile.length, count(frames), `at the loop's test number ${n}, the lines counted are in the file`);
        if (n === 4) assert.ok(inFile.length > 0);
        assert.deepEqual(drawn(snapshot, written), inFile);
      }
      const end = show(program, at(source, "    return 0;"), { files });
      const plain = run(`${program}.wasm`, { files });
      assert.equal(end.files["triFus.f3"], plain.files["triFus.f3"]);
      assert.deepEqual(drawn(end.snapshot, end.files), lines(plain.files["triFus.f3"]));
    });
  }
}
