// The pages of the site in a real browser. Headless Chromium opens each
// program's page, types a dialogue into its terminal as a user would, and
// the test compares what the page shows with what the native program gives
// for the same input: the screen with that of the program at a Linux
// terminal, standard output and error byte for byte with those of the
// program on pipes, the exit status, and the merged file.
//
//   node web/browser-test.mjs [SITE [NATIVE_BIN]]
//
// SITE is the built site (default build/web, from make web), NATIVE_BIN the
// native programs (default build/release/bin, from make release).

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "./test/browser.mjs";
import { atTerminal, screenLines, throughPipes } from "./test/native.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const [site = path.join(root, "build/web"), nativeBin = path.join(root, "build/release/bin")] = process.argv
  .slice(2)
  .map((directory) => path.resolve(directory));

const example = {
  "triFus.f1": "1 abricot\n2 cerise\n3 melon\n",
  "triFus.f2": "4 banane\n5 cerise\n6 kiwi\n7 prune\n8 raisin\n",
};
// Files typed over the example: accented keys, upper case before lower case,
// a blank line, equal keys in both files.
const edited = {
  "triFus.f1": "\n3 Ananas\n1 abricot\n4 pêche\n",
  "triFus.f2": "2 cerise\n5 cerise\n6 épi\n",
};

// What the user types, step by step: each step is typed once the program
// waits for input. "\n" is Enter, "\x04" Ctrl-D, "\x7f" Backspace. A
// character outside ISO 8859-1 is refused by the page, which says so.
// clock: the output depends on the clock, so the page's clock is set to the
// second of the native run. zone: the browser's and the native program's
// time zone.
const dialogues = [
  { program: "repartition1" },
  { program: "repartition2" },
  { program: "interclassement3", files: example },
  { program: "interclassement2", files: example },
  { title: "interclassement3 merges edited files", program: "interclassement3", files: edited },
  { title: "interclassement2 merges edited files", program: "interclassement2", files: edited },
  { program: "motif2" },
  { program: "plusGrand1", clock: true },
  { program: "plusGrand2", clock: true },
  { title: "produits1 asks again after a wrong number", program: "produits1", steps: ["douze\n", "12\n"] },
  // Once the input has ended, the series-1 input layer asks for no more: one
  // Ctrl-D at the prompt reads as an empty line.
  { title: "produits1 ends at one Ctrl-D at the prompt", program: "produits1", steps: ["\x04"] },
  { title: "produits1 with a typing error erased", program: "produits1", steps: ["1x\x7f5\n"] },
  { title: "produits2 asks again after wrong numbers", program: "produits2", steps: ["abc\n", "3276\n", "-4\n", "25\n"] },
  { title: "produits2 at the end of input", program: "produits2", steps: ["7a\n", "\x04"] },
  { title: "monnaie1 with an argument", program: "monnaie1", args: ["100"] },
  { title: "monnaie1 with an amount typed", program: "monnaie1", steps: ["250\n"] },
  { title: "monnaie1 stops on run-time error 106", program: "monnaie1", steps: ["abc\n"] },
  { title: "monnaie2 with an argument", program: "monnaie2", args: ["-1.52"] },
  { title: "monnaie2 with an amount typed", program: "monnaie2", steps: ["12,5\n"] },
  { program: "doublement1" },
  {
    title: "accueil2 with accents typed, at UTC+14",
    program: "accueil2",
    steps: ["hélène\n"],
    clock: true,
    zone: "Pacific/Kiritimati",
  },
  {
    title: "accueil2 refuses the euro sign, in Los Angeles",
    program: "accueil2",
    steps: ["jean-€\x7fmarc\n"],
    clock: true,
    zone: "America/Los_Angeles",
  },
  {
    // The first Ctrl-D hands the name over without a line feed, and the C
    // library reads on for the rest of the line until the second.
    title: "accueil2 with a name ended by Ctrl-D, in Paris",
    program: "accueil2",
    steps: ["anne\x04", "\x04"],
    clock: true,
    zone: "Europe/Paris",
  },
];

const isLatin1 = (character) => character.codePointAt(0) <= 0xff;

// The bytes that reach a terminal from the steps: the refused characters
// never do.
const terminalSteps = (steps) => steps.map((step) => [...step].filter(isLatin1).join(""));

// The bytes that the program reads: the lines as edited, without the Ctrl-Ds
// (in these dialogues nothing is read after a Ctrl-D on an empty line).
function programInput(steps) {
  let input = "";
  let line = "";
  for (const character of terminalSteps(steps).join("")) {
    if (character === "\x7f") line = line.slice(0, -1);
    else if (character === "\x04") (input += line), (line = "");
    else if (character === "\n") (input += line + "\n"), (line = "");
    else line += character;
  }
  return input + line;
}

const second = (milliseconds) => Math.floor(milliseconds / 1000);

// The native program's runs at a terminal and on pipes. A clock-dependent
// one is run again until both runs read the clock in the same second, which
// is returned as the clock the page gets.
async function nativeRuns(dialogue) {
  const program = path.join(nativeBin, dialogue.program);
  const env = { TZ: dialogue.zone ?? "UTC" };
  for (let attempt = 0; attempt < 10; attempt++) {
    const terminal = await atTerminal(program, { ...dialogue, steps: terminalSteps(dialogue.steps ?? []), env });
    const pipes = throughPipes(program, { ...dialogue, input: programInput(dialogue.steps ?? []), env });
    const seconds = new Set([...terminal.interval, ...pipes.interval].map(second));
    if (!dialogue.clock || seconds.size === 1) return { terminal, pipes, clock: [...seconds][0] };
  }
  throw new Error("the native runs never read the clock in the same second");
}

async function until(page, condition, argument, what) {
  try {
    await page.waitForFunction(condition, argument, { timeout: 10000 });
  } catch {
    const state = await page.evaluate(() => window.programPage && window.programPage.state);
    throw new Error(`the page never ${what} (state: ${state})`);
  }
}

// In the page: whether run number runs has ended.
const ended = (runs) =>
  ["ended", "failed", "stopped"].includes(window.programPage.state) && window.programPage.runs === runs;

// In the page: whether run number runs waits for input for the waits-th time.
const waiting = ([runs, waits]) =>
  window.programPage.runs === runs && window.programPage.state === "waiting" && window.programPage.waits === waits;

async function pageRun(browser, url, dialogue, clock) {
  const context = await browser.newContext({ timezoneId: dialogue.zone ?? "UTC" });
  try {
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    if (dialogue.clock) await page.clock.setFixedTime(clock * 1000 + 500);
    await page.goto(`${url}/${dialogue.program}.html`);
    await until(page, () => window.programPage?.runs === 1 && window.programPage.state !== "running", null, "ran");
    // The page runs the program once on its own; with an argument or files
    // the test runs it again with them.
    let runs = 1;
    if (dialogue.args || dialogue.files) {
      if (dialogue.args) await page.fill("#arguments", dialogue.args.join(" "));
      for (const [name, text] of Object.entries(dialogue.files ?? {})) {
        await page.fill(`textarea[data-file="${name}"]`, text);
      }
      await page.click("#run");
      runs = 2;
    }
    await page.click("#terminal");
    let waits = 0;
    for (const step of dialogue.steps ?? []) {
      waits += 1;
      await until(page, waiting, [runs, waits], `asked for ${JSON.stringify(step)}`);
      for (const piece of step.match(/[\n\x04\x7f]|[^\n\x04\x7f]+/g)) {
        if (piece === "\n") await page.keyboard.press("Enter");
        else if (piece === "\x04") await page.keyboard.press("Control+d");
        else if (piece === "\x7f") await page.keyboard.press("Backspace");
        else await page.keyboard.type(piece);
      }
    }
    await until(page, ended, runs, "ended the program");
    const result = await page.evaluate(() => ({ ...window.programPage, screen: window.programPage.screen() }));
    result.notice = await page.textContent("#notice");
    result.problems = problems;
    return result;
  } finally {
    await context.close();
  }
}

// Fails unless expected and actual, texts or arrays of lines, are equal,
// showing them line by line, the lines as JavaScript strings so that every
// character shows, the first difference marked.
function same(what, expected, actual) {
  const lines = (text) => (Array.isArray(text) ? text : text.split("\n"));
  if (Array.isArray(expected) ? JSON.stringify(expected) === JSON.stringify(actual) : expected === actual) return;
  const [want, got] = [lines(expected), lines(actual)];
  const report = [`${what} differ:`];
  let marked = false;
  for (let i = 0; i < Math.max(want.length, got.length); i++) {
    const equal = want[i] === got[i];
    const mark = !equal && !marked ? ">" : " ";
    if (!equal) marked = true;
    report.push(`${mark} ${String(i + 1).padStart(3)} expected ${JSON.stringify(want[i] ?? null)}`);
    if (!equal) report.push(`${mark}     actual   ${JSON.stringify(got[i] ?? null)}`);
  }
  throw new Error(report.join("\n"));
}

function compare(dialogue, native, shown) {
  const { terminal, pipes } = native;
  assert.deepEqual(shown.problems, [], "errors in the page");
  assert.equal(terminal.status, pipes.status, "the native runs disagree on the exit status");
  assert.equal(terminal.error, pipes.error, "the native runs disagree on standard error");
  assert.equal(shown.state, "ended", `the page's run ${shown.state}`);
  same("screens (native at a terminal, page)", screenLines(terminal.screen), shown.screen);
  same("standard outputs (native, page)", pipes.output, shown.stdout);
  same("standard errors (native, page)", pipes.error, shown.stderr);
  assert.equal(shown.status, pipes.status, "exit statuses (native, page) differ");
  if (dialogue.files) same("triFus.f3 (native, page)", pipes.files["triFus.f3"], shown.files["triFus.f3"] ?? "");
  const refused = (dialogue.steps ?? []).join("").match(/[^\0-\xff]/u);
  if (refused) {
    assert.match(shown.notice, new RegExp(`${refused[0]}.*ISO 8859-1`), "the page did not say why it refused a character");
  }
}

// The page's Stop button ends a program that waits for input.
async function stopButton(browser, url) {
  const page = await browser.newPage();
  try {
    await page.goto(`${url}/produits2.html`);
    await until(page, () => window.programPage.state === "waiting", null, "waited for input");
    await page.click("#stop");
    await until(page, () => window.programPage.state === "stopped", null, "stopped the program");
    await page.click("#run");
    await until(page, waiting, [2, 1], "ran the program again");
  } finally {
    await page.close();
  }
}

for (const [file, make] of [
  [path.join(site, "index.html"), "make web"],
  [path.join(nativeBin, "accueil2"), "make release"],
]) {
  if (!fs.existsSync(file)) {
    console.error(`browser-test: ${file} is missing: run ${make} first`);
    process.exit(1);
  }
}

const server = await serve(site);
const browser = await launch();
let passed = 0;
let failed = 0;
async function check(title, test) {
  try {
    await test();
    passed += 1;
    console.log(`ok - ${title}`);
  } catch (error) {
    failed += 1;
    console.log(`not ok - ${title}\n${error.message.replace(/^/gm, "    ")}`);
  }
}
try {
  for (const dialogue of dialogues) {
    await check(dialogue.title ?? dialogue.program, async () => {
      const native = await nativeRuns(dialogue);
      compare(dialogue, native, await pageRun(browser, server.url, dialogue, native.clock));
    });
  }
  await check("the Stop button ends a program waiting for input", () => stopButton(browser, server.url));
} finally {
  await browser.close();
  await server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 ? 0 : 1;
