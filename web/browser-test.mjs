// The pages of the site in real browsers, as node:test cases. Headless
// Chromium and Firefox open each program's page, type a dialogue into its
// terminal as a user would, and the test compares what the page shows with
// what the native program gives for the same input: the screen with that of
// the program at a Linux terminal, standard output and error byte for byte
// with those of the program on pipes, the error text shown under the
// terminal, the exit status, and the merged file. A page opened from disk
// must run as well. In Chromium, each page is then checked as a keyboard and
// screen reader user meets it (axe-core among others), with the controls
// that say what they do, and the step mode (testing/step-checks.mjs).
//
//   node [--test-name-pattern=PATTERN] web/browser-test.mjs [SITE [NATIVE_BIN]]
//
// SITE is the built site (default build/web, from make web), NATIVE_BIN the
// native programs (default build/release/bin, from make release). Each
// browser's checks are a suite named after it, so "Chromium" or "Firefox"
// as the pattern runs one browser's; a pattern that matches titles runs
// those checks only.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { chromiumBrowser, firefoxBrowser, serve } from "./testing/browsers.mjs";
import { atTerminal, screenLines, throughPipes } from "./testing/native.mjs";
import { stepChecks, stepsFromDisk } from "./testing/step-checks.mjs";
import { classroomChecks } from "./testing/classroom-checks.mjs";
import { failureChecks } from "./testing/failure-checks.mjs";
import { changeChecks, firefox, modifierChecks } from "./testing/modifier-checks.mjs";
import { ecrireChecks, ecrireFirefox } from "./testing/ecrire-checks.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const [site = path.join(root, "build/web"), nativeBin = path.join(root, "build/release/bin")] = process.argv
  .slice(2)
  .map((directory) => path.resolve(directory));

// The example of the merge, which the merge pages start with.
const example = Object.fromEntries(
  ["triFus.f1", "triFus.f2"].map((name) => [name, fs.readFileSync(path.join(root, "interclassement/exemple", name), "latin1")]),
);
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
  // The line as edited is what the screen shows: an erased character is
  // blanked out, not only stepped over, and Backspace on an empty line
  // erases nothing of the prompt.
  { title: "produits1 with a typing error erased", program: "produits1", steps: ["1x\x7f5\n"] },
  { title: "produits1 with its last characters erased", program: "produits1", steps: ["75x\x7f\x7f\n"] },
  { title: "produits2 with Backspace on an empty line", program: "produits2", steps: ["\x7f\x7f12\n"] },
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

async function until(tab, condition, argument, what, timeout = 10000) {
  try {
    await tab.waitFor(condition, argument, timeout);
  } catch {
    const state = await tab.evaluate(() => window.programPage && window.programPage.state);
    throw new Error(`the page never ${what} (state: ${state})`);
  }
}

// In the page: whether run number runs has ended.
const ended = (runs) =>
  ["ended", "failed", "stopped"].includes(window.programPage.state) && window.programPage.runs === runs;

// In the page: whether run number runs waits for input for the waits-th time.
const waiting = ([runs, waits]) =>
  window.programPage.runs === runs && window.programPage.state === "waiting" && window.programPage.waits === waits;

// In the page: whether its first run is over or waits for input.
const firstRunSettled = () =>
  window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state);

// Types a step of a dialogue: "\n" is Enter, "\x04" Ctrl-D, "\x7f" Backspace.
async function typeStep(tab, step) {
  for (const piece of step.match(/[\n\x04\x7f]|[^\n\x04\x7f]+/g)) {
    if (piece === "\n") await tab.press("Enter");
    else if (piece === "\x04") await tab.press("Control+d");
    else if (piece === "\x7f") await tab.press("Backspace");
    else await tab.type(piece);
  }
}

// The text of the page's standard error as the page shows it: nothing while
// it is hidden.
const shownErrors = (tab) =>
  tab.evaluate(() => {
    const errors = document.getElementById("errors");
    return errors.checkVisibility() ? errors.textContent : "";
  });

// What the page's run of a dialogue gives, at address url; in the step mode,
// a run started with "Pas à pas" and taken to its end with "Continuer".
async function pageRun(browser, url, dialogue, clock, stepMode = false) {
  const tab = await browser.open(`${url}/${dialogue.program}.html`, {
    zone: dialogue.zone ?? "UTC",
    clock: dialogue.clock ? clock * 1000 + 500 : null,
  });
  try {
    await until(tab, firstRunSettled, null, "ran");
    // The page runs the program once on its own; with an argument or files
    // the test runs it again with them.
    let runs = 1;
    if (dialogue.args) await tab.fill("Argument", dialogue.args.join(" "));
    for (const [name, text] of Object.entries(dialogue.files ?? {})) await tab.fill(name, text);
    if (stepMode) {
      await tab.click("Pas à pas");
      runs = 2;
      await until(tab, () => window.programPage.state === "paused", null, "paused before the first statement");
      await tab.click("Continuer");
    } else if (dialogue.args || dialogue.files) {
      await tab.click("Lancer");
      runs = 2;
    }
    await tab.focusTerminal();
    let waits = 0;
    for (const step of dialogue.steps ?? []) {
      waits += 1;
      await until(tab, waiting, [runs, waits], `asked for ${JSON.stringify(step)}`);
      await typeStep(tab, step);
    }
    await until(tab, ended, runs, "ended the program");
    const result = await tab.evaluate(() => ({ ...window.programPage, screen: window.programPage.screen() }));
    result.notice = await tab.evaluate(() => document.getElementById("notice").textContent);
    result.errorsShown = await shownErrors(tab);
    result.problems = tab.problems;
    return result;
  } finally {
    await tab.close();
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
  same("standard errors (native, shown under the terminal)", pipes.error, shown.errorsShown);
  assert.equal(shown.status, pipes.status, "exit statuses (native, page) differ");
  if (dialogue.files) same("triFus.f3 (native, page)", pipes.files["triFus.f3"], shown.files["triFus.f3"] ?? "");
  const refused = (dialogue.steps ?? []).join("").match(/[^\0-\xff]/u);
  if (refused) {
    assert.match(shown.notice, new RegExp(`${refused[0]}.*ISO 8859-1`), "the page did not say why it refused a character");
  }
}

// Each page as a keyboard and screen reader user meets it: in French, no
// violation that axe-core finds, Tab and Escape leave the terminal for the
// run controls, and the program's output in the accessibility tree.
async function pageAsMet(browser, url, name) {
  const tab = await browser.open(`${url}/${name}.html`);
  try {
    assert.equal(await tab.evaluate(() => document.documentElement.lang), "fr", "the page's language");
    if (name !== "index") {
      await until(tab, firstRunSettled, null, "ran");
      for (const label of ["Lancer", "Pas à pas", "Arrêter"]) assert.equal(await tab.button(label).count(), 1, `a button "${label}"`);
      // The terminal has the focus after a run starts; Tab leaves it.
      await tab.focusTerminal();
      await tab.press("Tab");
      assert.equal(await tab.evaluate(() => !!document.activeElement.closest("#terminal")), false, "Tab left the terminal");
      await tab.focusTerminal();
      await tab.press("Shift+Tab");
      assert.equal(await tab.evaluate(() => document.activeElement.closest("#controls") !== null), true, "Shift+Tab reached the run controls");
      await tab.focusTerminal();
      await tab.press("Escape");
      assert.equal(await tab.evaluate(() => document.activeElement.textContent), "Lancer", "Escape moved to Lancer");
      const first = (await tab.evaluate(() => window.programPage.stdout)).split("\n")[0].trim();
      await until(tab, (line) => document.querySelector("[role=log]").textContent.includes(line), first, "mirrored its output");
      const log = await tab.page.getByRole("log", { name: "Sortie du terminal" }).ariaSnapshot();
      assert.ok(first !== "" && log.includes(first.replace(/\s+/g, " ")), `the accessibility tree holds the output ("${first}")`);
    }
    await tab.page.addScriptTag({ path: path.join(root, "web/node_modules/axe-core/axe.min.js") });
    const violations = await tab.evaluate(async () =>
      (await window.axe.run()).violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
    );
    assert.deepEqual(violations, [], "axe-core's violations");
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await tab.close();
  }
}

// Ctrl+C with text selected copies it, and the program goes on waiting; a
// text pasted with Ctrl+V is typed, its line ends Enter.
async function copyAndPaste(browser, url, nativeProgram) {
  const tab = await browser.open(`${url}/produits1.html`);
  try {
    await tab.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await until(tab, waiting, [1, 1], "asked for a number");
    // The prompt selected with the mouse, on the first row.
    const screen = await tab.page.locator("#terminal .xterm-screen").boundingBox();
    const rows = await tab.evaluate(() => document.querySelectorAll("#terminal .xterm-rows > div").length);
    const middle = screen.y + screen.height / rows / 2;
    await tab.page.mouse.move(screen.x + 2, middle);
    await tab.page.mouse.down();
    await tab.page.mouse.move(screen.x + 150, middle, { steps: 5 });
    await tab.page.mouse.up();
    await tab.press("Control+C");
    assert.equal(await tab.evaluate(() => navigator.clipboard.readText()), " Donner un entier ", "Ctrl+C copied the selection");
    assert.equal(await tab.evaluate(() => window.programPage.state), "waiting", "Ctrl+C with a selection left the program waiting");
    // Two lines pasted at once: both echoed at once, as at a terminal,
    // then read one after the other.
    const pasted = "douze\n7\n";
    await tab.evaluate((text) => navigator.clipboard.writeText(text), pasted);
    await tab.focusTerminal();
    await tab.press("Control+V");
    await until(tab, ended, 1, "ended the program");
    const native = await atTerminal(nativeProgram, { steps: [pasted] });
    same("screens (native, page)", screenLines(native.screen), await tab.evaluate(() => window.programPage.screen()));
    assert.match(await tab.evaluate(() => window.programPage.stdout), / Table de 7\n/);
  } finally {
    await tab.close();
  }
}

// Ctrl+C with nothing selected interrupts the program, the screen then as
// at a terminal; Stop does too, and Lancer runs it again.
async function interrupt(browser, url, nativeProgram) {
  const tab = await browser.open(`${url}/produits2.html`);
  try {
    await until(tab, waiting, [1, 1], "waited for input");
    await tab.focusTerminal();
    await tab.press("Control+C");
    await until(tab, () => window.programPage.state === "stopped", null, "stopped the program on Ctrl+C");
    const native = await atTerminal(nativeProgram, { steps: ["\x03"] });
    same("screens (native, page) after Ctrl+C", screenLines(native.screen), await tab.evaluate(() => window.programPage.screen()));
    await tab.click("Lancer");
    await until(tab, waiting, [2, 1], "ran the program again");
    await tab.click("Arrêter");
    await until(tab, () => window.programPage.state === "stopped", null, "stopped the program");
  } finally {
    await tab.close();
  }
}

// After its run, motif2's answer, on its first line, is still in view in
// the terminal: the terminal has grown with the output.
async function motifAnswerInView(browser, url) {
  const tab = await browser.open(`${url}/motif2.html`);
  try {
    await until(tab, ended, 1, "ended the program");
    // The answer is wider than the terminal: it takes two rows.
    const rows = (await tab.page.locator("#terminal .xterm-rows").innerText()).split("\n").map((row) => row.trim());
    const answer = rows.findIndex((row) => row.startsWith("STING vue dans A STRING SEARCHING EXAMPLE"));
    assert.ok(answer >= 0 && rows[answer + 1] === "on 33", `the answer is among the rows drawn:\n${rows.slice(0, 3).join("\n")}`);
  } finally {
    await tab.close();
  }
}

// Enter in the argument field runs the program; an argument that cannot be
// given leaves the terminal as it was, with a notice.
async function argumentField(browser, url) {
  const tab = await browser.open(`${url}/monnaie1.html`);
  try {
    await until(tab, waiting, [1, 1], "asked for the amount");
    await tab.fill("Argument", "100");
    await tab.press("Enter");
    await until(tab, ended, 2, "ran with the argument");
    const before = await tab.evaluate(() => window.programPage.screen());
    assert.match(before.join("\n"), /^ 1\.000000000000000E\+002 Francs font/);
    await tab.fill("Argument", "€5");
    await tab.click("Lancer");
    assert.match(await tab.evaluate(() => document.getElementById("notice").textContent), /ASCII/);
    assert.deepEqual(await tab.evaluate(() => window.programPage.screen()), before, "the terminal kept the last run");
    assert.equal(await tab.evaluate(() => window.programPage.runs), 2, "no run started");
  } finally {
    await tab.close();
  }
}

// Editing an input file marks the merged file out of date.
async function staleOutput(browser, url) {
  const tab = await browser.open(`${url}/interclassement2.html`);
  try {
    await until(tab, ended, 1, "merged the example");
    assert.match(await tab.evaluate(() => document.getElementById("output-file").textContent), /\(fic1\) 1 abricot/);
    await tab.fill("triFus.f1", "1 abricot\n");
    assert.match(await tab.evaluate(() => document.getElementById("output-file-note").textContent), /périmé/);
  } finally {
    await tab.close();
  }
}

// The site opened from disk: produits1 runs to its end, as the native one.
async function fromDisk(browser, nativeProgram) {
  const tab = await browser.open(`file://${site}/produits1.html`);
  try {
    await until(tab, waiting, [1, 1], "asked for a number");
    await tab.focusTerminal();
    await typeStep(tab, "7\n");
    await until(tab, ended, 1, "ended the program");
    const native = throughPipes(nativeProgram, { input: "7\n" });
    same("standard outputs (native, page from disk)", native.output, await tab.evaluate(() => window.programPage.stdout));
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await tab.close();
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

// The programs whose pages the site holds.
const names = fs
  .readdirSync(site)
  .filter((name) => name.endsWith(".html") && name !== "index.html")
  .map((name) => name.replace(/\.html$/, ""))
  .sort();
const server = await serve(site);
after(() => server.close());
const native = (name) => path.join(nativeBin, name);

for (const [name, start] of [
  ["Chromium", chromiumBrowser],
  ["Firefox", firefoxBrowser],
]) {
  describe(name, () => {
    // Started by the first check that runs, so that a pattern that leaves
    // none of a browser's checks does not start it.
    let started = null;
    const browser = () => (started ??= start());
    after(async () => started && (await started).close());
    const check = (title, run) => test(title, async () => run(await browser()));

    for (const dialogue of dialogues) {
      check(dialogue.title ?? dialogue.program, async (browser) => {
        const runs = await nativeRuns(dialogue);
        compare(dialogue, runs, await pageRun(browser, server.url, dialogue, runs.clock));
      });
    }
    for (const dialogue of dialogues) {
      check(`${dialogue.title ?? dialogue.program}, in steps`, async (browser) => {
        const runs = await nativeRuns(dialogue);
        compare(dialogue, runs, await pageRun(browser, server.url, dialogue, runs.clock, true));
      });
    }
    check("produits1 from disk (file://)", (browser) => fromDisk(browser, native("produits1")));
    check("the step mode from disk (file://)", (browser) => stepsFromDisk(browser, server.url, site));
    for (const [title, run] of modifierChecks) check(title, (browser) => run(browser, server.url, site));
    for (const [title, run, browsers] of classroomChecks) {
      if (browsers.includes(name)) check(`Modifier: ${title}`, (browser) => run(browser, server.url, site));
    }
    for (const [title, run] of failureChecks) check(title, (browser) => run(browser, server.url, site));
    for (const [title, run, program] of changeChecks) {
      if (name === "Chromium" || firefox.includes(program)) check(title, (browser) => run(browser, server.url, site));
    }
    for (const [title, run, program] of ecrireChecks) {
      if (name === "Chromium" || ecrireFirefox.includes(program)) check(title, (browser) => run(browser, server.url, site));
    }
    if (name !== "Chromium") return;
    for (const page of ["index", ...names]) {
      check(`${page} in French, by keyboard and screen reader`, (browser) => pageAsMet(browser, server.url, page));
    }
    check("Ctrl+C copies a selection, Ctrl+V pastes lines", (browser) => copyAndPaste(browser, server.url, native("produits1")));
    check("Ctrl+C and Arrêter interrupt, Lancer runs again", (browser) => interrupt(browser, server.url, native("produits2")));
    check("motif2's answer stays in view", (browser) => motifAnswerInView(browser, server.url));
    check("the argument field", (browser) => argumentField(browser, server.url));
    check("triFus.f3 out of date once an input is edited", (browser) => staleOutput(browser, server.url));
    for (const [title, run] of stepChecks) check(title, (browser) => run(browser, server.url, site));
  });
}
