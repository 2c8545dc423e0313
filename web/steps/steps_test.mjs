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
// source says they hold there.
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

// A variable in one line: its name, kind and value. Arrays show their shape,
// then their rows in brackets, each without the zeros that end it, and
// without the rows of zeros that end the array. A pointer shows the variable
// it points to, as FRAME.NAME, the frame's function named but for the
// program's variables.
function describe(variable, frames) {
  const { name, kind } = variable;
  switch (kind) {
    case "TEXT":
      return `${name} TEXT ${JSON.stringify(variable.value)}`;
    case "CTEXT":
      return `${name} CTEXT[${variable.capacity}] ${JSON.stringify(variable.value)}`;
    case "ARRAY": {
      const width = variable.columns || variable.length;
      const rows = [];
      for (let i = 0; i < variable.values.length; i += width) rows.push(variable.values.slice(i, i + width));
      const trimmed = rows.map((row) => row.slice(0, row.findLastIndex((value) => value !== 0) + 1));
      while (trimmed.length > 0 && trimmed.at(-1).length === 0) trimmed.pop();
      const shape = variable.columns ? `[${variable.length}][${variable.columns}]` : `[${variable.length}]`;
      return [`${name} ${variable.element}${shape}`, ...trimmed.map((row) => `[${row.join(" ")}]`)].join(" ");
    }
    case "POINTER": {
      let target = "elsewhere";
      if (variable.address === 0) target = "null";
      for (const frame of frames) {
        for (const other of frame.variables) {
          if (other !== variable && other.kind !== "POINTER" && other.address === variable.address) {
            target = frame.function ? `${frame.function}.${other.name}` : other.name;
          }
        }
      }
      return `${name} POINTER ${variable.element ?? "?"} -> ${target}`;
    }
    case "OPAQUE":
      return `${name} OPAQUE ${variable.value}`;
    default:
      return `${name} ${kind} ${variable.value}`;
  }
}

// At the Nth step on a line of a source (EXERCICES_STEPS_SHOW), the frames,
// the program's first (named ""), each with its variables in order: a name
// alone where the value is not checked (a variable not yet set, a buffer that
// is too long to write out).
const views = [
  {
    title: "doublement1's variables are those of the whole program, 16-bit",
    program: "doublement1",
    at: "doublement/doublement1.cc:18:3",
    frames: [
      ["", ["PUISS I16 8", "I I16 3"]],
      ["main", []],
    ],
  },
  {
    title: "doublement1 at the end of main",
    program: "doublement1",
    at: "doublement/doublement1.cc:20",
    frames: [
      ["", ["PUISS I16 1024", "I I16 11"]],
      ["main", []],
    ],
  },
  {
    title: "repartition1's arrays of durations, at the bound's computation and at the end",
    program: "repartition1",
    at: "repartition/repartition1.cc:32",
    frames: [
      [
        "",
        [
          "NBMACHINES I16 3",
          "NBTACHES I16 6",
          "DUREETACHE I16[11] [0 5 3 4 5 2 5]",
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
          "NBTACHE I16[11]",
          "MACHINETACHENUMERO I16[11][11]",
          "MACHINETACHEDUREE I16[11][11]",
        ],
      ],
      ["main", []],
    ],
  },
  {
    title: "repartition1's portions at the end: tasks 1 and 2, 3 and part of 4, the rest of 4, 5 and 6",
    program: "repartition1",
    at: "repartition/repartition1.cc:95",
    frames: [
      [
        "",
        [
          "NBMACHINES",
          "NBTACHES",
          "DUREETACHE",
          "SOMDUREE I16 24",
          "DUREEMAX I16 5",
          "DUREEMIN I16 8",
          "INDTACHE",
          "DUREECOUR",
          "MACHINECOUR",
          "TEMPSPRIS",
          "RESTETEMPS",
          "TACHECOUR",
          "INDMACHINE",
          "NBTACHECOUR",
          "NBTACHE I16[11] [0 2 2 3]",
          "MACHINETACHENUMERO I16[11][11] [] [0 1 2] [0 3 4] [0 4 5 6]",
          "MACHINETACHEDUREE I16[11][11] [] [0 5 3] [0 4 4] [0 1 2 5]",
        ],
      ],
      ["main", []],
    ],
  },
  {
    title: "motif2's search sees main's arrays through its parameters",
    program: "motif2",
    at: "motif/recherche.cc:14",
    frames: [
      ["", []],
      [
        "main",
        [
          'P TEXT "STING"',
          'A TEXT "A STRING SEARCHING EXAMPLE CONSISTING OF..."',
          "tabP I32[250] [0 83 84 73 78 71]",
          "tabA",
          "M I32 5",
          "N I32 43",
          "k I32 44",
          "position",
        ],
      ],
      [
        "recherche",
        ["tabP POINTER I32 -> main.tabP", "M I32 5", "tabA POINTER I32 -> main.tabA", "N I32 43", "i I32 1", "j I32 1"],
      ],
    ],
  },
  {
    title: "interclassement2's line is the text read, its key a view into it",
    program: "interclassement2",
    files: example,
    at: "interclassement/interclassement2.cc:100",
    frames: [
      [
        "",
        [
          "nomProgramme",
          'nomFic1 TEXT "triFus.f1"',
          'nomFic2 TEXT "triFus.f2"',
          'nomFic3 TEXT "triFus.f3"',
          'ligne1 TEXT "1 abricot"',
          'ligne2 TEXT ""',
          'mot1 TEXT ""',
          'mot2 TEXT ""',
          "nbl1 I32 0",
          "nbl2 I32 0",
          "nbl3 I32 0",
          "fic1 OPAQUE fichier",
          "fic2 OPAQUE fichier",
          "fic3 OPAQUE fichier",
          "fin1 BOOL false",
          "fin2 BOOL false",
        ],
      ],
      ["main", []],
    ],
  },
  {
    title: "interclassement2's read of a line, under main",
    program: "interclassement2",
    files: example,
    at: "interclassement/interclassement2.cc:67:2",
    frames: [
      ["", ["nomProgramme", "nomFic1", "nomFic2", "nomFic3", 'ligne1 TEXT "1 abricot"', 'ligne2 TEXT "4 banane"', "mot1", "mot2", "nbl1 I32 1", "nbl2", "nbl3", "fic1", "fic2", "fic3", "fin1", "fin2"]],
      ["main", []],
      ["bonneLecture", ['ligne TEXT "4 banane"', "fichier OPAQUE fichier", 'nom TEXT "triFus.f2"', "lus I32 9"]],
    ],
  },
  {
    title: "interclassement3's files are streams of main",
    program: "interclassement3",
    files: example,
    at: "interclassement/interclassement3.cc:85",
    frames: [
      ["", ["nomProgramme", "nomFic1", "nomFic2", "nomFic3", 'ligne1 TEXT "1 abricot"', 'ligne2 TEXT ""', "mot1", "mot2", "nbl1 I32 0", "nbl2", "nbl3", "fin1 BOOL false", "fin2"]],
      ["main", ["fic1 OPAQUE fichier", "fic2 OPAQUE fichier", "fic3 OPAQUE fichier"]],
    ],
  },
  {
    title: "produits1's line is a series-1 text",
    program: "produits1",
    input: "abc\n7\n",
    at: "produits/produits1.cc:28",
    frames: [
      ["", ['CHNBCHOISI TEXT "7"', "NBCHOISI I16 0", "INDB I16 0", "PRODUIT I16 0", 'FIND TEXT ""', 'FPRO TEXT ""']],
      ["main", []],
    ],
  },
  {
    title: "produits2's line is a character array",
    program: "produits2",
    input: "abc\n7\n",
    at: "produits/produits2.cc:34",
    frames: [
      ["", []],
      ["main", ['ligne CTEXT[250] "7\\n"', "chaineIndice", "chaineProduit", "nombre", "produit", "indice", "lue BOOL true"]],
    ],
  },
  {
    title: "monnaie1's amounts are doubles, the rounded one 16-bit",
    program: "monnaie1",
    args: ["100"],
    at: "monnaie/monnaie1.cc:41",
    frames: [
      ["", ["TAUX F64 6.55957", "MNTF F64 100", "MNTE F64 15.244901723741037", "MNTA I16 15"]],
      ["main", []],
    ],
  },
  {
    title: "monnaie2's amounts are single-precision",
    program: "monnaie2",
    args: ["100"],
    at: "monnaie/monnaie2.cc:64",
    frames: [
      ["", []],
      ["main", ["argc I32 2", "argv POINTER ? -> elsewhere", "taux F64 6.55957", "francs F32 100", "euros F32 15.244901657104492", "arrondi"]],
    ],
  },
  {
    title: "accueil2's maju changes main's name through its parameter",
    program: "accueil2",
    input: "jean",
    env: clock,
    at: "accueil/accueil2.cc:18:3",
    frames: [
      ["", []],
      ["main", ['nom CTEXT[250] "Jean"']],
      ["maju", ["texte POINTER I8 -> main.nom", "i I32 1"]],
    ],
  },
];

for (const { title, program, at, frames, ...demo } of views) {
  test(title, () => {
    const { log } = run(`${program}.steps.wasm`, { ...demo, env: { ...demo.env, EXERCICES_STEPS_SHOW: at } });
    assert.ok(log.shown, `no step at ${at}`);
    const seen = log.shown.map((frame) => [
      frame.function ?? "",
      frame.variables.map((variable, i) => {
        const expected = frames.find(([name]) => name === (frame.function ?? ""))?.[1][i] ?? "";
        return expected.includes(" ") ? describe(variable, log.shown) : variable.name;
      }),
    ]);
    assert.deepEqual(seen, frames);
  });
}
