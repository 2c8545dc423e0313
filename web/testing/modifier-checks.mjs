// The browser test's checks of "Modifier", each [title, test(browser, url,
// site)], run by web/browser-test.mjs in Chromium and Firefox. A student's
// change is typed in the editor as a person makes one, with the editor's own
// search and replace; the program the page compiles and runs must then print
// byte for byte what the native program built by g++ from the same changed
// sources prints.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { lineOf } from "./lines.mjs";
import { throughPipes } from "./native.mjs";

const root = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));
const axe = path.join(root, "web/node_modules/axe-core/axe.min.js");
// Loading the compiler and compiling take seconds, more on a busy machine.
export const compileTimeout = 180000;

const example = Object.fromEntries(
  ["triFus.f1", "triFus.f2"].map((name) => [name, fs.readFileSync(path.join(root, "interclassement/exemple", name), "latin1")]),
);

// One change per program: in file, every occurrence of text becomes
// replacement. input: what is typed once the program waits; files: the
// working directory's files; clock: the output depends on the clock.
const changes = [
  { program: "repartition1", file: "repartition/repartition1.cc", text: "DUREETACHE[3] = 4;", replacement: "DUREETACHE[3] = 9;" },
  { program: "repartition2", file: "repartition/repartition2.cc", text: "DUREETACHE[3] = 4;", replacement: "DUREETACHE[3] = 9;" },
  { program: "interclassement3", file: "interclassement/interclassement3.cc", text: '" (fic1) "', replacement: '" (un)   "', files: example },
  { program: "interclassement2", file: "interclassement/interclassement2.cc", text: '" (fic1) "', replacement: '" (un)   "', files: example },
  { program: "motif2", file: "motif/motif2.cc", text: 'P = "STING";', replacement: 'P = "EXAMPLE";' },
  // The libraries of the program's directory: the key read from the line's
  // start, and the position found one further.
  { program: "interclassement3", file: "interclassement/cle.cc", text: "return {debut, ", replacement: "return {ligne.data(), ", files: example },
  { program: "motif2", file: "motif/recherche.cc", text: "return i - M;", replacement: "return i - M + 1;" },
  { program: "plusGrand1", file: "plusGrand/plusGrand1.cc", text: "NBELT = 15;", replacement: "NBELT = 9;", clock: true },
  { program: "plusGrand2", file: "plusGrand/plusGrand2.cc", text: "NBELT = 15;", replacement: "NBELT = 9;", clock: true },
  { program: "produits1", file: "produits/produits1.cc", text: "INDB <= 10;", replacement: "INDB <= 12;", input: "7\n" },
  { program: "produits2", file: "produits/produits2.cc", text: "indice <= 10;", replacement: "indice <= 12;", input: "7\n" },
  { program: "monnaie1", file: "monnaie/monnaie1.cc", text: "TAUX = 6.55957;", replacement: "TAUX = 7.5;", input: "100\n" },
  { program: "monnaie2", file: "monnaie/monnaie2.cc", text: "taux = 6.55957;", replacement: "taux = 7.5;", input: "100\n" },
  { program: "doublement1", file: "doublement/doublement1.cc", text: "I <= 10;", replacement: "I <= 14;" },
  { program: "accueil2", file: "accueil/accueil2.cc", text: '" au revoir "', replacement: '" a bientot "', input: "anne\n", clock: true },
];

export const state = (tab) => tab.evaluate(() => window.programPage.state);

export async function until(tab, condition, argument, what, timeout = 10000) {
  try {
    await tab.waitFor(condition, argument, timeout);
  } catch {
    const status = await tab.evaluate(() => document.getElementById("status").textContent);
    const modify = await tab.evaluate(() => document.getElementById("modify-status")?.textContent);
    throw new Error(`the page never ${what} (state ${await state(tab)}: ${status}; ${modify})`);
  }
}

const settled = (runs) => window.programPage?.runs === runs && !["loading", "running", "compiling"].includes(window.programPage.state);
export const ended = (runs) => window.programPage.runs === runs && ["ended", "failed", "stopped"].includes(window.programPage.state);
const waiting = (runs) => window.programPage.runs === runs && window.programPage.state === "waiting";

// Closes a check's tab. What its pages kept in localStorage stays there,
// whether the check passed or not: the next tab clears it before its first
// page runs (browsers.mjs), so that no check starts from another's change.
export const done = (tab) => tab.close();

// Resolves to whether promise settles within milliseconds.
const within = (promise, milliseconds) =>
  Promise.race([promise.then(() => true), new Promise((resolve) => setTimeout(() => resolve(false), milliseconds))]);

// Waits until the compiler of "Modifier" is ready, its precompiled headers
// made or found; resolves to how many it made (hooks.js).
async function compilerReady(tab, what = "had its compiler ready") {
  await until(tab, () => window.programPage.headersMade() !== null, null, what, compileTimeout);
  return tab.evaluate(() => window.programPage.headersMade());
}

// Opens a program's page and chooses "Modifier" once its first run is over.
// The tabs share the precompiled headers that the pages keep in IndexedDB,
// as a student's tabs do; each starts with localStorage cleared.
export async function modify(browser, url, program, options = {}) {
  const tab = await browser.open(`${url}/${program}.html`, { ...options, shared: true });
  await until(tab, settled, 1, "ran the program");
  await tab.click("Modifier");
  await until(tab, () => document.querySelector(".editor .cm-content"), null, "showed the editor");
  return tab;
}

// Opens the search panel of the editor of file with text to find in it;
// returns the editor's selector.
async function search(tab, file, text) {
  const editor = `.editor[data-file="${file}"]`;
  await tab.page.click(`${editor} .cm-content`);
  await tab.press("Control+f");
  await tab.page.click(`${editor} .cm-search input[name=search]`);
  await tab.press("Control+a");
  await tab.type(text);
  return editor;
}

// The value that "Variables" shows for name, without its changed mark.
async function shownValue(tab, name) {
  const rows = await tab.evaluate(() => [...document.querySelectorAll("#variables tr")].map((row) => row.innerText.split("\t")));
  return rows.find(([shown]) => shown === name)?.[1].replace(/\s*\(vient de changer\)/, "").trim();
}

// Replaces every occurrence of text in the editor of file, through the
// editor's search panel (Ctrl+F, the fields "Chercher" and "Remplacer",
// "tout remplacer").
export async function replaceAll(tab, file, text, replacement) {
  const editor = await search(tab, file, text);
  await tab.page.click(`${editor} .cm-search input[name=replace]`);
  await tab.press("Control+a");
  await tab.type(replacement);
  await tab.page.click(`${editor} .cm-search button[name=replaceAll]`);
  await tab.press("Escape");
}

// Builds the program natively with g++ from its sources, with the changed
// files in place of the originals, and the native build's shared routines.
// Resolves to the program's path, in a folder to remove.
function nativeBuild(program, files, releaseBuild) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-modifier-"));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.join(folder, path.dirname(name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), text);
  }
  const units = program.sources.filter((name) => name.endsWith(".cc")).map((name) => (files[name] ? path.join(folder, name) : path.join(root, name)));
  const binary = path.join(folder, program.name);
  const build = spawnSync(
    "g++",
    ["-std=c++20", "-O2", "-ffp-contract=off", "-fno-exceptions", `-I${folder}`, `-I${root}`, ...units, path.join(releaseBuild, "common/libcommon.a"), "-o", binary],
    { encoding: "utf8" },
  );
  assert.equal(build.status, 0, `g++ failed:\n${build.stderr}`);
  return { binary, folder };
}

function programs() {
  return JSON.parse(fs.readFileSync(path.join(root, "build/wasm/programs.json"), "utf8"));
}

// The native run of the changed program; for a program that reads the
// clock, run again until it reads it in one second.
function nativeRun(binary, change) {
  for (let tries = 0; tries < 5; tries++) {
    const run = throughPipes(binary, { input: change.input ?? "", files: change.files ?? {}, env: { TZ: "UTC" } });
    const [start, end] = run.interval.map((milliseconds) => Math.floor(milliseconds / 1000));
    if (!change.clock || start === end) return { ...run, second: start };
  }
  throw new Error("the native run never read the clock in one second");
}

async function changedRun(browser, url, change) {
  const program = programs().find((entry) => entry.name === change.program);
  const original = fs.readFileSync(path.join(root, change.file), "utf8");
  assert.ok(original.includes(change.text), `${change.file} has ${change.text}`);
  const { binary, folder } = nativeBuild(program, { [change.file]: original.replaceAll(change.text, change.replacement) }, path.join(root, "build/release"));
  let native;
  try {
    native = nativeRun(binary, change);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  const tab = await modify(browser, url, change.program, { clock: change.clock ? native.second * 1000 + 500 : null });
  try {
    await replaceAll(tab, change.file, change.text, change.replacement);
    const changed = await tab.evaluate(() => document.getElementById("changed-files").textContent);
    assert.equal(changed, `Fichiers modifiés : ${change.file}.`);
    for (const [name, text] of Object.entries(change.files ?? {})) await tab.fill(name, text);
    await tab.click("Lancer");
    if (change.input) {
      await until(tab, waiting, 2, "asked for input", compileTimeout);
      await tab.focusTerminal();
      for (const piece of change.input.match(/\n|[^\n]+/g)) await (piece === "\n" ? tab.press("Enter") : tab.type(piece));
    }
    await until(tab, ended, 2, "ended the changed program", compileTimeout);
    const shown = await tab.evaluate(() => ({ ...window.programPage }));
    assert.equal(shown.state, "ended", await tab.evaluate(() => document.getElementById("status").textContent));
    assert.equal(shown.stdout, native.output, "standard output");
    assert.equal(shown.stderr, native.error, "standard error");
    assert.equal(shown.status, native.status, "exit status");
    if (native.files["triFus.f3"] !== undefined) assert.equal(shown.files["triFus.f3"], native.files["triFus.f3"], "triFus.f3");
    assert.notEqual(native.output + (native.files["triFus.f3"] ?? ""), "", "the change shows in the output");
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

// A missing semicolon: the program does not run, the Compilation region
// names the file and line with the French sentence and the compiler's text,
// the first error has the focus and takes the cursor to its line, which the
// editor marks.
async function compileError(browser, url) {
  const file = "doublement/doublement1.cc";
  const statement = "PUISS = 1;";
  const line = lineOf(file, statement);
  const tab = await modify(browser, url, "doublement1");
  try {
    await replaceAll(tab, file, statement, "PUISS = 1");
    await tab.click("Lancer");
    await until(tab, ended, 2, "gave up the run", compileTimeout);
    assert.equal(await state(tab), "failed");
    assert.equal(await tab.evaluate(() => window.programPage.stdout), "", "nothing ran");
    const region = await tab.evaluate(() => {
      const region = document.querySelector('section[aria-labelledby="compilation-title"]');
      return {
        hidden: region.hidden,
        name: document.getElementById("compilation-title").textContent,
        first: region.querySelector(".diagnostic.error .place")?.textContent,
        explanation: region.querySelector(".diagnostic.error .explanation")?.textContent,
        text: region.querySelector(".diagnostic.error .compiler-text")?.textContent,
        focused: document.activeElement === region.querySelector(".diagnostic.error button"),
      };
    });
    assert.equal(region.hidden, false);
    assert.equal(region.name, "Compilation");
    // clang places a missing semicolon at the end of the statement's line.
    assert.equal(region.first, `Erreur : ${file}, ligne ${line}`);
    assert.match(region.explanation, /point-virgule/);
    assert.match(region.text, new RegExp(`^${file}:${line}:\\d+: error: expected ';'`));
    assert.ok(region.focused, "the first error has the focus");
    await tab.press("Enter");
    const cursor = await tab.evaluate(() => {
      const content = document.activeElement.closest(".cm-content");
      // A mistake at the end of a line is a point there, not a range.
      const marks = document.querySelectorAll(".editor .cm-lintRange-error, .editor .cm-lintPoint-error");
      const marked = [...marks].map((mark) => mark.closest(".cm-line").textContent);
      return { inEditor: Boolean(content), line: document.querySelector(".editor .cm-activeLine")?.textContent, marked };
    });
    assert.ok(cursor.inEditor, "Enter on the error takes the focus to the editor");
    assert.match(cursor.line, /PUISS = 1\s*$/);
    assert.ok(cursor.marked.some((text) => text.includes("PUISS = 1")), `the line is marked: ${cursor.marked}`);
    // A stop on another line: its mark and the error's differ in shape in
    // the margin and in the names a screen reader is given in the text.
    await goTo(tab, file, "PUISS = PUISS + PUISS;");
    await tab.press("F9");
    const marks = await tab.evaluate(() => ({
      names: [...document.querySelectorAll(".editor .cm-content [role=img]")].map((mark) => [mark.closest(".cm-line").textContent.trim(), mark.getAttribute("aria-label")]),
      stop: document.querySelector(".editor .cm-stops .cm-gutterElement span")?.textContent,
      error: getComputedStyle(document.querySelector(".editor .cm-lint-marker-error"), "::before").content,
    }));
    assert.deepEqual(
      marks.names.map(([line, name]) => [line, name.replace(/^(Erreur : expected ';').*/s, "$1")]),
      [
        ["PUISS = 1", "Erreur : expected ';'"],
        ["PUISS = PUISS + PUISS;", "Arrêt"],
      ],
    );
    assert.deepEqual([marks.stop, marks.error], ["●", '"✖"'], "the marks' shapes");
  } finally {
    await done(tab);
  }
}

// A pause in typing has the changed program built while the student goes on
// reading: the status says so, the focus stays in the editor, a keystroke
// makes the build void, and "Lancer" runs what was built for the text.
async function builtWhileTyping(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modify(browser, url, "doublement1");
  const ahead = () => tab.evaluate(() => document.getElementById("build-ahead").textContent);
  try {
    await until(tab, () => /prêt/.test(document.getElementById("modify-status").textContent), null, "made the compiler ready", compileTimeout);
    await replaceAll(tab, file, "I <= 10;", "I <= 12;");
    await tab.page.click(`.editor[data-file="${file}"] .cm-content`);
    await until(tab, () => /compilé/.test(document.getElementById("build-ahead").textContent), null, "built the change", compileTimeout);
    assert.equal(await ahead(), "Programme modifié compilé : « Lancer » le lance aussitôt.");
    assert.ok(await tab.evaluate(() => Boolean(document.activeElement.closest(".editor"))), "the focus stays in the editor");
    await tab.press("End");
    await tab.type(" ");
    assert.equal(await ahead(), "", "a keystroke makes the build void");
    await tab.click("Lancer");
    await until(tab, ended, 2, "ran the change", compileTimeout);
    assert.match(await tab.evaluate(() => window.programPage.stdout), /4096/);
  } finally {
    await done(tab);
  }
}

// Times "Arrêter" in the page, from the press to the status that says the
// run has stopped: what the browser's driver adds to deliver the click to a
// busy page is not the page's.
async function timedStop(tab, what) {
  await tab.evaluate(() => {
    window.stopTimes = {};
    if (window.stopTimer) return;
    window.stopTimer = true;
    const status = document.getElementById("status");
    document.getElementById("stop").addEventListener("click", () => (window.stopTimes.pressed ??= performance.now()), { capture: true });
    new MutationObserver(() => {
      if (status.dataset.state === "stopped") window.stopTimes.stopped ??= performance.now();
    }).observe(status, { attributes: true });
  });
  // Pressed from the keyboard: a click from the driver waits for the page
  // to draw frames first, which a page busy with the loop's output on a
  // loaded machine may not do for tens of seconds, while it takes a key at
  // once (the browser handles input before drawing).
  await tab.evaluate(() => [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Arrêter").focus());
  await tab.press("Enter");
  await until(tab, () => window.programPage.state === "stopped", null, `stopped ${what}`, 30000);
  const { pressed, stopped } = await tab.evaluate(() => window.stopTimes);
  assert.ok(stopped - pressed < 1000, `${what}: stopped ${Math.round(stopped - pressed)} ms after Arrêter was pressed`);
}

// Starts the changed program, plain or in the step mode (on with
// "Continuer" from its first step), and waits until it runs.
async function startChanged(tab, steps) {
  const runs = await tab.evaluate(() => window.programPage.runs);
  if (steps) {
    await tab.click("Pas à pas");
    await until(tab, (runs) => window.programPage.runs > runs && window.programPage.state === "paused", runs, "paused at the first step", compileTimeout);
    await tab.click("Continuer");
  } else {
    await tab.click("Lancer");
  }
  await until(tab, (runs) => window.programPage.runs > runs && window.programPage.state !== "compiling", runs, "ran the change", compileTimeout);
}

// Endless loops, one that writes without end and one that writes nothing,
// plain and in the step mode: the page draws all along, its memory stays
// bounded, and "Arrêter" ends the loop within a second, and a plain run's
// Worker with it. The bounds other than that second are those of a page
// that never answers, not of a quick one: a busy machine takes its time.
async function endlessLoops(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modify(browser, url, "doublement1");
  const loops = [
    // The loop's step leaves I at 1: it writes its lines for ever.
    { what: "a loop that writes", text: "I++) {", replacement: "I + 1) {", writes: true },
    { what: "a loop that writes nothing", text: "PUISS = 1;", replacement: "PUISS = 1; for (volatile int k = 0; ; k = k + 1) {}", only: "plain" },
    // A loop with no effect, which the optimizer may take for one that
    // ends: it runs as written, in both modes.
    { what: "a loop with no effect", text: "PUISS = 1;", replacement: "PUISS = 1; I = 1; while (I <= 10) PUISS = PUISS + PUISS;" },
  ];
  try {
    for (const loop of loops) {
      await replaceAll(tab, file, loop.text, loop.replacement);
      for (const steps of [false, true]) {
        if (loop.only && loop.only !== (steps ? "steps" : "plain")) continue;
        const what = `${loop.what}${steps ? ", in steps" : ""}`;
        // Where the browser tells the page's Workers: a plain run's is the
        // one that starts after the compiler's.
        let runWorker = null;
        if (tab.workers && !steps) {
          if (tab.workers().length === 0) await tab.page.waitForEvent("worker", { timeout: compileTimeout });
          runWorker = tab.page.waitForEvent("worker", { timeout: compileTimeout });
        }
        await startChanged(tab, steps);
        const worker = await runWorker;
        const workerClosed = worker && new Promise((resolve) => worker.on("close", resolve));
        if (loop.writes) await until(tab, () => window.programPage.stdout.length > 1000, null, `wrote (${what})`, compileTimeout);
        // The page's heap, sampled as it runs: garbage comes and goes, what
        // the page keeps raises the least of the samples.
        const heap = [];
        const sampling = setInterval(() => tab.evaluate(() => performance.memory?.usedJSHeapSize).then((size) => heap.push(size), () => {}), 200);
        // A page whose thread the program holds draws nothing: the answer
        // would never come.
        try {
          for (let frame = 0; frame < 4; frame++) {
            const drawn = tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(true), 1000))));
            assert.ok(await Promise.race([drawn, new Promise((resolve) => setTimeout(() => resolve(false), 20000))]), `${what}: the page draws`);
          }
        } finally {
          clearInterval(sampling);
        }
        assert.equal(await state(tab), "running", what);
        if (heap[0] !== undefined) {
          const least = (samples) => Math.min(...samples);
          const grown = least(heap.slice(heap.length / 2)) - least(heap.slice(0, heap.length / 2));
          assert.ok(grown < 30e6, `${what}: the page keeps ${Math.round(grown / 1e6)} MB more after 2 s`);
        }
        await timedStop(tab, what);
        if (worker) assert.ok(await within(workerClosed, 20000), `${what}: the run's Worker ended`);
      }
      await replaceAll(tab, file, loop.replacement, loop.text);
    }
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

// A program that traps and one that asks for memory without end: each ends
// with the exit status of a program that aborts and a French line in the
// terminal that names what happened, the same in both modes; the page runs
// the next program as before.
async function traps(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modify(browser, url, "doublement1");
  const cases = [
    // I is 0 there, which the volatile read hides from the optimizer.
    { what: "a division by zero", replacement: "PUISS = 1; PUISS = 100 / *(volatile std::int16_t*)&I;", words: /^Erreur d'exécution : division entière par zéro\.$/ },
    // The volatile store keeps the optimizer from leaving the allocations
    // out.
    { what: "memory exhausted", replacement: "PUISS = 1; char* p; for (;;) *(char* volatile*)&p = new char[1 << 24];", words: /^Erreur d'exécution : mémoire épuisée/ },
  ];
  const ending = () =>
    tab.evaluate(() => ({
      status: window.programPage.status,
      said: document.getElementById("status").textContent,
      line: window.programPage.screen().find((line) => line.startsWith("Erreur d'exécution")),
    }));
  try {
    for (const c of cases) {
      await replaceAll(tab, file, "PUISS = 1;", c.replacement);
      const endings = [];
      for (const steps of [false, true]) {
        await startChanged(tab, steps);
        await until(tab, () => window.programPage.state === "ended", null, `ended ${c.what}`, compileTimeout);
        const shown = await ending();
        assert.equal(shown.status, 134, c.what);
        assert.match(shown.line ?? "", c.words, c.what);
        assert.doesNotMatch(shown.line, c.what === "memory exhausted" ? /abort/ : /mémoire/, c.what);
        assert.match(shown.said, /erreur d'exécution, code de sortie 134/, c.what);
        endings.push(shown);
      }
      assert.deepEqual(endings[1], endings[0], `${c.what}: the same ending in both modes`);
      await replaceAll(tab, file, c.replacement, "PUISS = 1;");
    }
    await tab.click("Lancer");
    await until(tab, () => window.programPage.state === "ended" && window.programPage.status === 0, null, "ran the worked example", compileTimeout);
    assert.match(await tab.evaluate(() => window.programPage.stdout), /10 +1024\n$/);
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

// The step mode on a changed program: a variable the student adds is in
// "Variables" with the values the changed program gives it, and the
// current statement is marked in the editor.
async function stepsOfChange(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modify(browser, url, "doublement1");
  try {
    await replaceAll(tab, file, "std::int16_t PUISS, I;", "std::int16_t PUISS, I, NBPAS;");
    await replaceAll(tab, file, "PUISS = PUISS + PUISS;", "PUISS = PUISS + PUISS; NBPAS = NBPAS + 3;");
    await tab.click("Pas à pas");
    await until(tab, () => window.programPage.state === "paused", null, "paused at the first step", compileTimeout);
    // The first pass: PUISS = 1, the loop's start and test, then the line
    // that doubles PUISS and adds to NBPAS, twice stepped.
    const marked = [];
    const values = [];
    for (let step = 1; step <= 6; step++) {
      await until(tab, (n) => window.programPage.state === "paused" && document.getElementById("step-counter").textContent === `étape ${n}`, step, `paused at step ${step}`);
      marked.push(await tab.evaluate(() => document.querySelector('.editor .cm-step[aria-current="step"]')?.textContent.trim()));
      values.push(await shownValue(tab, "NBPAS"));
      await tab.click("Suivant");
    }
    assert.deepEqual(marked.slice(0, 4), ["PUISS = 1;", "for (I = 1; I <= 10; I++) {", "for (I = 1; I <= 10; I++) {", "PUISS = PUISS + PUISS; NBPAS = NBPAS + 3;"]);
    assert.deepEqual(values, ["0", "0", "0", "0", "0", "3"], "NBPAS as the changed program sets it");
    // An edit while the program runs step by step makes the marked lines
    // another program's: the step mode ends, and says why.
    await tab.page.click(`.editor[data-file="${file}"] .cm-content`);
    await tab.press("Control+Home");
    await tab.type("// Ma version.");
    await tab.press("Enter");
    await until(tab, () => window.programPage.state === "stopped", null, "stopped the step run");
    const after = await tab.evaluate(() => ({
      status: document.getElementById("status").textContent,
      marked: document.querySelector('.editor .cm-step[aria-current="step"]')?.textContent ?? null,
      controls: document.getElementById("step-controls").hidden,
    }));
    assert.deepEqual(after, { status: "Pas à pas arrêté : le code a changé depuis son lancement. « Pas à pas » relance le programme modifié.", marked: null, controls: true });
    // Back to the worked example, "Pas à pas" steps it, not the change.
    await revert(tab);
    await tab.click("Pas à pas");
    await until(tab, () => window.programPage.state === "paused" && window.programPage.runs === 3, null, "paused the worked example", compileTimeout);
    assert.notEqual(await shownValue(tab, "PUISS"), undefined, "PUISS in Variables");
    assert.equal(await shownValue(tab, "NBPAS"), undefined, "NBPAS, which the worked example does not declare, in Variables");
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

// A picture reads the program's variables: with PUISS renamed, doublement1's
// picture says that it has nothing to draw, rather than drawing PUISS as it
// was; with PUISS kept, it draws.
async function removedVariable(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modify(browser, url, "doublement1");
  try {
    const picture = () => tab.evaluate(() => ({ svg: document.querySelector("#picture svg") !== null, text: document.getElementById("picture").innerText }));
    await tab.click("Pas à pas");
    await until(tab, () => window.programPage.state === "paused", null, "paused at the first step", compileTimeout);
    assert.equal((await picture()).svg, true, "the picture of the program unchanged");
    await replaceAll(tab, file, "PUISS", "VALEUR2");
    await tab.click("Pas à pas");
    await until(tab, () => window.programPage.state === "paused" && document.getElementById("step-counter").textContent === "étape 1", null, "paused at the first step", compileTimeout);
    await until(tab, () => !document.getElementById("picture").hidden && document.querySelector("#picture svg") === null, null, "the picture replaced by a sentence");
    assert.match((await picture()).text, /PUISS, que le programme modifié ne déclare plus/);
  } finally {
    await done(tab);
  }
}

// Clicks with the mouse in the middle of an element of the page: the first
// that matches the selector and whose text is text, scrolled into view.
async function clickOn(tab, selector, text) {
  const box = await tab.evaluate(
    ([selector, text]) =>
      new Promise((resolve) => {
        const node = [...document.querySelectorAll(selector)].find((element) => element.textContent.trim() === text);
        node?.scrollIntoView({ block: "center" });
        // Measured once the scrolled page is drawn.
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const rectangle = node?.getBoundingClientRect();
            resolve(rectangle && { x: rectangle.x + rectangle.width / 2, y: rectangle.y + rectangle.height / 2 });
          }),
        );
      }),
    [selector, text],
  );
  assert.ok(box, `nothing to click: ${selector} "${text}"`);
  await tab.page.mouse.click(box.x, box.y);
}

// Puts the editor's cursor on the first occurrence of text in file, with the
// editor's search (Ctrl+F, Enter, Escape), as a person does.
async function goTo(tab, file, text) {
  await search(tab, file, text);
  await tab.press("Enter");
  await tab.press("Escape");
}

// Presses "Revenir à l'original" and answers its question yes.
export async function revert(tab) {
  await tab.click("Revenir à l'original");
  await tab.click("Oui, revenir à l'original");
}

// A stop set in the editor of a changed program: F9 on a line marks it, the
// stop moves with its line when a line is added above, and "Continuer"
// stops there at each pass, on the changed program's lines; a click on the
// line's number takes it away, and "Continuer" then goes to the end.
async function editorStops(browser, url) {
  const file = "doublement/doublement1.cc";
  const double = "PUISS = PUISS + PUISS;";
  const tab = await modify(browser, url, "doublement1");
  const status = () => tab.evaluate(() => document.getElementById("modify-status").textContent);
  const paused = (before) =>
    until(tab, (before) => window.programPage.state === "paused" && document.getElementById("step-counter").textContent !== before, before, "paused again", compileTimeout);
  const counter = () => tab.evaluate(() => document.getElementById("step-counter").textContent);
  const current = () => tab.evaluate(() => document.querySelector('.editor .cm-step[aria-current="step"]')?.textContent.trim());
  try {
    // The status line says where a stop is set, once the compiler has said
    // there how far it has loaded.
    await compilerReady(tab);
    await goTo(tab, file, double);
    await tab.press("F9");
    assert.equal(await status(), `Arrêt posé à la ligne ${lineOf(file, double)} de doublement1.cc : « Continuer » s'y arrêtera.`);
    // A line added at the top: the stop goes down with its line, which is
    // the changed program's.
    await tab.page.click(`.editor[data-file="${file}"] .cm-content`);
    await tab.press("Control+Home");
    await tab.type("// Ma version.");
    await tab.press("Enter");
    const line = lineOf(file, double) + 1;
    await tab.click("Pas à pas");
    await until(tab, () => window.programPage.state === "paused", null, "paused at the first step", compileTimeout);
    for (const value of ["1", "2"]) {
      const before = await counter();
      await tab.click("Continuer");
      await paused(before);
      assert.equal(await current(), double);
      assert.equal(await shownValue(tab, "PUISS"), value, "PUISS before it doubles");
    }
    await clickOn(tab, `.editor[data-file="${file}"] .cm-lineNumbers .cm-gutterElement`, String(line));
    assert.equal(await status(), `Arrêt retiré de la ligne ${line} de doublement1.cc.`);
    await tab.click("Continuer");
    await until(tab, () => window.programPage.state === "ended", null, "ended the program");
    assert.match(await tab.evaluate(() => window.programPage.stdout), /10 +1024\n$/);
  } finally {
    await done(tab);
  }
}

// "Télécharger" saves the changed file; "Revenir à l'original" asks first,
// gives back the worked example, and can be undone; pressed while a change
// compiles, the run that follows ends with its own status, which the build
// that went on does not take over. A change survives a reload, which opens
// the editor by itself and takes the precompiled header that the page
// before kept; axe-core finds nothing to say of the page in "Modifier", the
// question open too.
async function revertAndReload(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modify(browser, url, "doublement1");
  const text = () => tab.evaluate(() => document.querySelector(".editor .cm-content").textContent);
  const changedFiles = () => tab.evaluate(() => document.getElementById("changed-files").textContent);
  const question = () => tab.evaluate(() => document.getElementById("revert-dialog").open);
  const axeViolations = async () => {
    if (!tab.page.addScriptTag) return [];
    await tab.page.addScriptTag({ path: axe });
    return tab.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
  };
  try {
    await replaceAll(tab, file, "I <= 10;", "I <= 11;");
    if (tab.download) {
      const changed = fs.readFileSync(path.join(root, file), "utf8").replaceAll("I <= 10;", "I <= 11;");
      assert.equal(await tab.download("Télécharger"), changed, "the file downloaded");
    }
    await compilerReady(tab);
    await tab.goto(`${url}/doublement1.html`);
    await until(tab, () => document.querySelector(".editor .cm-content"), null, "opened the editor after the reload");
    assert.equal(await compilerReady(tab, "had its compiler ready after the reload"), 0, "precompiled headers made again after the reload");
    assert.match(await text(), /I <= 11;/);
    assert.equal(await changedFiles(), `Fichiers modifiés : ${file}.`);
    assert.deepEqual(await axeViolations(), []);
    // No: the change stays.
    await tab.click("Revenir à l'original");
    assert.equal(await question(), true, "Revenir à l'original asks first");
    assert.deepEqual(await axeViolations(), [], "the question");
    await tab.click("Non, garder ma modification");
    assert.equal(await question(), false);
    assert.match(await text(), /I <= 11;/);
    // Yes, then undone.
    await tab.click("Revenir à l'original");
    await tab.click("Oui, revenir à l'original");
    assert.match(await text(), /I <= 10;/);
    assert.match(await changedFiles(), /Aucun fichier modifié/);
    await tab.click("Annuler le retour à l'original");
    assert.match(await text(), /I <= 11;/);
    assert.equal(await changedFiles(), `Fichiers modifiés : ${file}.`);
    // Reverted while the change compiles, then run.
    await tab.click("Lancer");
    await until(tab, () => window.programPage.runs === 1 && window.programPage.state === "compiling", null, "compiled the change");
    await tab.click("Revenir à l'original");
    await tab.click("Oui, revenir à l'original");
    await tab.click("Lancer");
    await until(tab, settled, 2, "ran the worked example");
    const said = "Programme terminé, code de sortie 0.";
    assert.equal(await tab.evaluate(() => document.getElementById("status").textContent), said);
    // The build of the change goes on in the compiler, and says in the bar
    // of "Modifier" when it is over: its stages must not have taken the
    // status over.
    await until(tab, () => document.getElementById("modify-status").textContent === "", null, "finished the change's build", compileTimeout);
    assert.equal(await tab.evaluate(() => document.getElementById("status").textContent), said);
    await tab.goto(`${url}/doublement1.html`);
    await until(tab, settled, 1, "ran the worked example after the reload");
    assert.equal(await tab.evaluate(() => document.querySelector(".editor")), null, "no editor once reverted");
  } finally {
    await done(tab);
  }
}

// The site opened from disk, where the compiler comes as classic scripts
// and its Worker from a Blob: a change to doublement1 compiled and run.
const fromDisk = (browser, url, site) => changedRun(browser, `file://${site}`, changes.find((change) => change.program === "doublement1"));

export const modifierChecks = [
  ["Modifier: doublement1 changed from disk (file://)", fromDisk],
  ["Modifier: a compile error marked at its line, in French", compileError],
  ["Modifier: Arrêter ends endless loops, writing or not, in both modes", endlessLoops],
  ["Modifier: traps and memory exhausted end alike in both modes, in French", traps],
  ["Modifier: the change built while the student types", builtWhileTyping],
  ["Modifier: the step mode of a changed program, with a variable added", stepsOfChange],
  ["Modifier: a stop set in the editor stops Continuer on the changed lines", editorStops],
  ["Modifier: a picture whose variable the student removed says so", removedVariable],
  ["Modifier: Revenir à l'original, and a reload keeping the change", revertAndReload],
];

// The table of changes, one per program, each compared with g++'s build of
// the same changed sources: the browser test runs it whole in Chromium, and
// in Firefox for the programs named by firefox (the compiler in the page is
// the same code in both; what differs is the page around it).
export const firefox = ["monnaie1", "interclassement2"];
export const changeChecks = changes.map((change) => [
  `Modifier: ${change.program} changed (${change.replacement}) prints what g++ builds`,
  (browser, url) => changedRun(browser, url, change),
  change.program,
]);

// What the classroom's checks share with these (testing/classroom-checks.mjs).
export { goTo, settled };
