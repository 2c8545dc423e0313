// The browser test's checks of the step mode ("Pas à pas") and of the
// pictures drawn at each step, each [title, test(browser, url, site)], which
// web/browser-test.mjs runs in Chromium. They read what a student sees: the
// line marked as the current step and the part of it about to run, the step
// counter, the "Variables" region and the picture's elements and text
// alternative. Lines of the sources are named by their text (lines.mjs).

import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { lineOf } from "./lines.mjs";

const axe = path.join(path.dirname(fileURLToPath(import.meta.url)), "../node_modules/axe-core/axe.min.js");

// "file:line" of a text of a source, as currentLine() gives a line.
const at = (file, text, occurrence = 1) => `${file}:${lineOf(file, text, occurrence)}`;

// The button that marks the line of a source holding text.
const markButton = (tab, file, text, occurrence = 1) =>
  tab.page.getByRole("button", { name: `Marquer la ligne ${lineOf(file, text, occurrence)} de ${file}`, exact: true });

const timeout = 10000;

const counter = (tab) => tab.evaluate(() => document.getElementById("step-counter").textContent);
const currentLine = (tab) =>
  tab.evaluate(() => {
    const line = document.querySelector('.source .line[aria-current="step"]');
    return line ? `${line.closest(".listing").dataset.file}:${line.dataset.line}` : null;
  });
// The part of the sources marked as about to run, and the part marked where
// the controls say it.
const currentPart = (tab) =>
  tab.evaluate(() => ({
    listing: [...document.querySelectorAll(".source mark")].map((mark) => mark.textContent).join(""),
    said: document.querySelector("#step-line:not([hidden]) mark")?.textContent ?? null,
  }));

// Waits until the run pauses on the line of file holding text, at another
// step than the one the counter said before.
async function pausedOn(tab, file, text, before) {
  const line = String(lineOf(file, text));
  try {
    await tab.waitFor(
      ([file, line, before]) => {
        const current = document.querySelector('.source .line[aria-current="step"]');
        return (
          window.programPage.state === "paused" &&
          document.getElementById("step-counter").textContent !== before &&
          current?.closest(".listing").dataset.file === file &&
          current.dataset.line === line
        );
      },
      [file, line, before],
      timeout,
    );
  } catch {
    throw new Error(`the run never paused on ${file}:${line} (${await counter(tab)}, at ${await currentLine(tab)})`);
  }
}

// Waits until the run is paused before step n.
async function pausedAt(tab, n) {
  try {
    await tab.waitFor(
      (n) => window.programPage.state === "paused" && document.getElementById("step-counter").textContent === `étape ${n}`,
      n,
      timeout,
    );
  } catch {
    throw new Error(`the run never paused at step ${n} (${await counter(tab)}, state ${await tab.evaluate(() => window.programPage.state)})`);
  }
}

async function endedSteps(tab) {
  await tab.waitFor(() => window.programPage.state === "ended" && /fin du programme/.test(document.getElementById("step-counter").textContent), null, timeout);
}

// The value the "Variables" region shows for name, in the innermost frame
// that has it.
async function shownValue(tab, name) {
  const rows = await tab.page.getByRole("region", { name: "Variables" }).getByRole("row").allInnerTexts();
  const found = rows.reverse().find((row) => row.split("\t")[0] === name);
  assert.ok(found, `the Variables region shows ${name}`);
  return found.split("\t")[1].replace(/\s*\(vient de changer\)/, "").trim();
}

async function openSteps(browser, url, program) {
  const tab = await browser.open(`${url}/${program}.html`);
  await tab.waitFor(() => window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state), null, timeout);
  return tab;
}

// The first steps of doublement1 mark its lines in order, and in each line
// the part about to run; the step counter follows.
async function firstSteps(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await openSteps(browser, url, "doublement1");
  try {
    await tab.click("Pas à pas");
    const header = "for (I = 1; I <= 10; I++) {";
    const body = "PUISS = PUISS + PUISS;";
    const write = "writeLine(FORMAT(I, 2), FORMAT(PUISS, 10));";
    // PUISS = 1, the loop's start and test, its body, its step and test.
    const expected = [
      ["PUISS = 1;", "PUISS = 1;"],
      [header, "I = 1"],
      [header, "I <= 10"],
      [body, body],
      [write, write],
      [header, "I++"],
      [header, "I <= 10"],
      [body, body],
    ];
    // What each step changed, marked in the Variables region: PUISS = 1, the
    // loop's I = 1, nothing (its test), PUISS doubled, nothing (a line
    // written), I++, nothing (the test).
    const changes = ["", "PUISS", "I", "", "PUISS", "", "I", ""];
    const seen = [];
    const changed = [];
    for (let step = 1; step <= expected.length; step++) {
      await pausedAt(tab, step);
      const part = await currentPart(tab);
      assert.equal(part.said, part.listing, `step ${step}: the part said beside the controls is the one marked in the source`);
      seen.push([await currentLine(tab), part.listing]);
      const rows = await tab.page.getByRole("region", { name: "Variables" }).getByRole("row").allInnerTexts();
      changed.push(rows.filter((row) => row.includes("(vient de changer)")).map((row) => row.split("\t")[0]).join(" "));
      if (step < expected.length) await tab.click("Suivant");
    }
    assert.deepEqual(
      seen,
      expected.map(([line, part]) => [at(file, line), part]),
      "the lines of the first steps, and the part of each about to run",
    );
    assert.deepEqual(changed, changes, "the variables marked as changed by the step before");
    assert.deepEqual(tab.problems, []);
  } finally {
    await tab.close();
  }
}

// A variable's value at a step, and again after going forward and back.
async function backAgain(browser, url) {
  const tab = await openSteps(browser, url, "doublement1");
  try {
    await tab.click("Pas à pas");
    for (let step = 1; step < 12; step++) {
      await pausedAt(tab, step);
      await tab.click("Suivant");
    }
    await pausedAt(tab, 12);
    assert.equal(await shownValue(tab, "PUISS"), "4");
    assert.equal(await shownValue(tab, "I"), "3");
    await tab.click("Suivant");
    await pausedAt(tab, 13);
    assert.equal(await shownValue(tab, "PUISS"), "8", "PUISS doubled");
    await tab.click("Précédent");
    await pausedAt(tab, 12);
    assert.equal(await shownValue(tab, "PUISS"), "4", "PUISS back to its value at step 12");
    assert.equal(await currentLine(tab), at("doublement/doublement1.cc", "PUISS = PUISS + PUISS;"));
    const screen = await tab.evaluate(() => window.programPage.screen());
    assert.deepEqual(screen, [" 1         2", " 2         4"], "the terminal shows the output up to step 12");
  } finally {
    await tab.close();
  }
}

// "Continuer" stops at a line marked by clicking its number.
async function markedLine(browser, url) {
  const tab = await openSteps(browser, url, "doublement1");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    const write = "writeLine(FORMAT(I, 2), FORMAT(PUISS, 10));";
    await markButton(tab, "doublement/doublement1.cc", write).click();
    await tab.click("Continuer");
    await pausedAt(tab, 5);
    assert.equal(await currentLine(tab), at("doublement/doublement1.cc", write));
    assert.equal(await shownValue(tab, "I"), "1");
    await tab.click("Continuer");
    await pausedAt(tab, 9);
    assert.equal(await shownValue(tab, "I"), "2");
    await markButton(tab, "doublement/doublement1.cc", write).click();
    await tab.click("Continuer");
    await endedSteps(tab);
  } finally {
    await tab.close();
  }
}

// A marked while line stops Continuer at each test of its condition, the
// condition marked as the part about to run.
async function markedWhile(browser, url) {
  const file = "interclassement/interclassement2.cc";
  const loop = "while (!fin1 && !fin2) {";
  const tab = await openSteps(browser, url, "interclassement2");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    await markButton(tab, file, loop).click();
    const part = () => tab.evaluate(() => document.querySelector('.source .line[aria-current="step"] mark')?.textContent);
    let before = await counter(tab);
    await tab.click("Continuer");
    await pausedOn(tab, file, loop, before);
    assert.equal(await part(), "!fin1 && !fin2", "the while's condition is the part about to run");
    before = await counter(tab);
    await tab.click("Continuer");
    await pausedOn(tab, file, loop, before);
    assert.equal(await part(), "!fin1 && !fin2", "the condition is tested again after one pass");
    await markButton(tab, file, loop).click();
    await tab.click("Continuer");
    await endedSteps(tab);
  } finally {
    await tab.close();
  }
}

// The line numbers by keyboard: the arrow keys move between them, Enter
// marks a line and Space unmarks it, and Continuer stops at the marked line.
async function lineNumbersByKeyboard(browser, url) {
  const file = "doublement/doublement1.cc";
  const header = "for (I = 1; I <= 10; I++) {";
  const tab = await openSteps(browser, url, "doublement1");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    const focused = () => tab.evaluate(() => document.activeElement.getAttribute("aria-label"));
    const label = (text) => `Marquer la ligne ${lineOf(file, text)} de ${file}`;
    await markButton(tab, file, "PUISS = 1;").focus();
    await tab.press("ArrowDown");
    assert.equal(await focused(), label(header), "ArrowDown moved to the next line's number");
    await tab.press("ArrowDown");
    await tab.press("ArrowUp");
    assert.equal(await focused(), label(header), "ArrowUp moved back");
    await tab.press("Enter");
    assert.equal(await markButton(tab, file, header).getAttribute("aria-pressed"), "true", "Enter marked the line");
    await tab.click("Continuer");
    await pausedAt(tab, 2);
    assert.equal(await currentLine(tab), at(file, header));
    await markButton(tab, file, header).focus();
    await tab.press(" ");
    assert.equal(await markButton(tab, file, header).getAttribute("aria-pressed"), "false", "Space unmarked the line");
    await tab.click("Continuer");
    await endedSteps(tab);
  } finally {
    await tab.close();
  }
}

// A dialogue in the step mode: the program reads where it asks, stepping
// and typing together.
async function stepDialogue(browser, url) {
  const tab = await openSteps(browser, url, "produits1");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    await tab.click("Continuer");
    await tab.waitFor(() => window.programPage.state === "waiting", null, timeout);
    await tab.focusTerminal();
    await tab.type("douze");
    await tab.press("Enter");
    await tab.waitFor(() => window.programPage.state === "waiting" && window.programPage.waits === 2, null, timeout);
    await tab.type("7");
    await tab.press("Enter");
    await endedSteps(tab);
    const stdout = await tab.evaluate(() => window.programPage.stdout);
    assert.match(stdout, / nombre incorrect\. Redonner un nombre ENTIER /);
    assert.match(stdout, / Table de 7\n/);
    assert.match(stdout, /\n10 fois 7 = {4}70\n$/);
    // A text's spaces, shown as they are.
    assert.equal(await shownValue(tab, "FPRO"), '"   70"');
  } finally {
    await tab.close();
  }
}

// A merge page with edited files: the variables name the lines in hand, and
// the picture shows the same ones.
async function mergeSteps(browser, url) {
  const tab = await openSteps(browser, url, "interclassement2");
  try {
    await tab.fill("triFus.f1", "1 abricot\n3 melon\n");
    await tab.fill("triFus.f2", "2 banane\n4 kiwi\n");
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    // On to the comparison of the merge loop, twice.
    const file = "interclassement/interclassement2.cc";
    const test = "if (apres(mot1, mot2)) {";
    const comparison = markButton(tab, file, test);
    await comparison.click();
    const held = () =>
      tab.evaluate(() => [...document.querySelectorAll("#picture .held")].map((node) => `${node.dataset.file}:${node.textContent}`));
    let before = await counter(tab);
    await tab.click("Continuer");
    await pausedOn(tab, file, test, before);
    assert.equal(await shownValue(tab, "ligne1"), '"1 abricot"');
    assert.equal(await shownValue(tab, "ligne2"), '"2 banane"');
    assert.deepEqual(await held(), ["1:1 abricot", "2:2 banane"], "the picture shows the lines that ligne1 and ligne2 hold");
    // The page in the step mode, its picture and variables shown, as axe-core
    // sees it.
    await tab.page.addScriptTag({ path: axe });
    const violations = await tab.evaluate(async () =>
      (await window.axe.run()).violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
    );
    assert.deepEqual(violations, [], "axe-core's violations in the step mode");
    before = await counter(tab);
    await tab.click("Continuer");
    await pausedOn(tab, file, test, before);
    await tab.waitFor(() => document.getElementById("variables").innerText.includes("3 melon"), null, timeout);
    assert.equal(await shownValue(tab, "nbl1"), "2");
    assert.deepEqual(await held(), ["1:3 melon", "2:2 banane"], "the picture follows ligne1 to line 2 of triFus.f1");
    await comparison.click();
    await tab.click("Continuer");
    await endedSteps(tab);
    assert.equal(
      await tab.evaluate(() => document.getElementById("output-file").textContent),
      " (fic1) 1 abricot\n (fic2) 2 banane\n (fic2) 4 kiwi\n (fic1) 3 melon\n",
    );
    const written = await tab.evaluate(() => [...document.querySelectorAll("#picture .written")].map((node) => node.dataset.tag.trim()));
    assert.deepEqual(written, ["(fic1)", "(fic2)", "(fic2)", "(fic1)"], "the picture shows the four lines written, by origin");
  } finally {
    await tab.close();
  }
}

// repartition1's chart at the end: three machines each filled to the
// minimal duration, the task cut by the wrap-around on two of them.
async function repartitionPicture(browser, url) {
  const tab = await openSteps(browser, url, "repartition1");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    await tab.click("Continuer");
    await endedSteps(tab);
    const portions = await tab.evaluate(() =>
      [...document.querySelectorAll("#picture .portion")].map((node) => ({
        machine: Number(node.dataset.machine),
        task: Number(node.dataset.task),
        start: Number(node.dataset.start),
        end: Number(node.dataset.end),
      })),
    );
    const bound = Number(await shownValue(tab, "DUREEMIN"));
    assert.equal(bound, 8);
    for (const machine of [1, 2, 3]) {
      const own = portions.filter((portion) => portion.machine === machine);
      assert.equal(Math.max(...own.map((portion) => portion.end)), bound, `machine ${machine} is filled to ${bound}`);
    }
    const cut = [...new Set(portions.map((portion) => portion.task))].filter(
      (task) => new Set(portions.filter((portion) => portion.task === task).map((portion) => portion.machine)).size === 2,
    );
    assert.deepEqual(cut, [4], "task 4 is on two machines");
    const label = await tab.page.getByRole("img").first().getAttribute("aria-label");
    assert.match(label, /Machine 1/);
  } finally {
    await tab.close();
  }
}

// motif2 at the step where the pattern is found: the pattern under the text
// at position 33, no character looked at any more.
async function motifPicture(browser, url) {
  const tab = await openSteps(browser, url, "motif2");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    // The step where recherche returns its result: j has passed M.
    const found = "if (j > M) return i - M;";
    await markButton(tab, "motif/recherche.cc", found).click();
    const before = await counter(tab);
    await tab.click("Continuer");
    await pausedOn(tab, "motif/recherche.cc", found, before);
    assert.equal(await shownValue(tab, "j"), "6");
    assert.equal(await shownValue(tab, "i"), "38");
    const cells = await tab.evaluate(() =>
      [...document.querySelectorAll("#picture .pattern-cell")].map((node) => [Number(node.dataset.position), node.classList.contains("current")]),
    );
    assert.deepEqual(cells, [33, 34, 35, 36, 37].map((position) => [position, false]), "STING under positions 33 to 37, j past it");
    const label = await tab.page.getByRole("img").first().getAttribute("aria-label");
    assert.match(label, /i = 38, j = 6\. P est placé sous A à partir de la position 33\.$/);
  } finally {
    await tab.close();
  }
}

// plusGrand1 at the end: the fifteen bars, VALMAX and NBMAX as the program
// found them.
async function plusGrandPicture(browser, url) {
  const tab = await openSteps(browser, url, "plusGrand1");
  try {
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    await tab.click("Continuer");
    await endedSteps(tab);
    const bars = await tab.evaluate(() =>
      [...document.querySelectorAll("#picture .element")].map((node) => Number(node.dataset.value)),
    );
    const values = bars;
    const greatest = Math.max(...values);
    assert.equal(bars.length, 15);
    assert.equal(await tab.evaluate(() => document.querySelectorAll("#picture .max-line").length), 1, "VALMAX's line across the bars");
    assert.equal(Number(await shownValue(tab, "VALMAX")), greatest);
    assert.equal(Number(await shownValue(tab, "NBMAX")), values.filter((value) => value === greatest).length);
    const label = await tab.page.getByRole("img").first().getAttribute("aria-label");
    assert.match(label, new RegExp(String(greatest)));
  } finally {
    await tab.close();
  }
}

// The step mode of the site opened from disk.
export async function stepsFromDisk(browser, url, site) {
  const tab = await browser.open(`file://${site}/doublement1.html`);
  try {
    await tab.waitFor(() => window.programPage?.state === "ended", null, timeout);
    await tab.click("Pas à pas");
    await pausedAt(tab, 1);
    await tab.click("Suivant");
    await pausedAt(tab, 2);
    assert.equal(await currentLine(tab), at("doublement/doublement1.cc", "for (I = 1; I <= 10; I++) {"));
    assert.deepEqual(tab.problems, []);
  } finally {
    await tab.close();
  }
}

export const stepChecks = [
  ["the first steps of doublement1", firstSteps],
  ["a value at a step, and again after Précédent", backAgain],
  ["a marked line stops Continuer", markedLine],
  ["a marked while line stops Continuer at each test", markedWhile],
  ["the line numbers by keyboard", lineNumbersByKeyboard],
  ["a dialogue in the step mode (produits1)", stepDialogue],
  ["the step mode of a merge page with edited files, and its picture", mergeSteps],
  ["repartition1's chart at the end", repartitionPicture],
  ["motif2's picture where the pattern is found", motifPicture],
  ["plusGrand1's picture at the end", plusGrandPicture],
];
