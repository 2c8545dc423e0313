// The browser test's checks of "Écrire" and "Vérifier", each [title,
// test(browser, url, site), program], run by web/browser-test.mjs, one per
// program on one page of it (the compiler is loaded once per page). A
// student's text is put in the editor as a paste puts it (the editor's
// own indentation and brackets would reshape typed code), then "Vérifier"
// runs it on the exercise's cases: the worked example passes every case;
// a usual mistake fails the case meant for it, with the first difference
// said in French, and the table is read and used by keyboard; the skeleton
// as given compiles and fails, as does an endless loop, each case ended
// within its second.

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));
const axe = path.join(root, "web/node_modules/axe-core/axe.min.js");
// Loading the compiler and compiling every case take a while on a busy
// machine.
const verifyTimeout = 300000;

const programs = () => JSON.parse(fs.readFileSync(path.join(root, "build/wasm/programs.json"), "utf8"));

// The file of a program that "Écrire" gives to write, as its page says.
async function writtenFile(tab) {
  return tab.evaluate(() => JSON.parse(document.getElementById("ecrire-data").textContent).file);
}

// Closes a tab, leaving nothing of what it wrote in the browser's storage,
// which the tabs share.
async function done(tab) {
  const cleared = tab.evaluate(() => localStorage.clear()).catch(() => {});
  await Promise.race([cleared, new Promise((resolve) => setTimeout(resolve, 3000))]);
  await tab.close();
}

async function openWriting(browser, url, program) {
  const tab = await browser.open(`${url}/${program}.html`, { shared: true });
  await tab.waitFor(() => window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state), null, 20000);
  await tab.click("Écrire");
  await tab.waitFor(() => document.querySelector("#ecrire .editor .cm-content"), null, 20000);
  return tab;
}

// Puts text in place of the editor's whole content.
async function paste(tab, text) {
  await tab.page.click("#ecrire .cm-content");
  await tab.press("Control+a");
  await tab.page.keyboard.insertText(text);
}

// Runs "Vérifier" and resolves to the table's rows as a person reads them:
// { title, result } each, and the summary.
async function verify(tab) {
  await tab.click("Vérifier");
  await tab.waitFor(
    () => {
      const summary = document.querySelector(".verification-summary")?.textContent ?? "";
      return /sur \d+\.|Tous les cas|ne compile pas/.test(summary) && !/…$/.test(summary);
    },
    null,
    verifyTimeout,
  );
  return tab.evaluate(() => ({
    summary: document.querySelector(".verification-summary").textContent,
    rows: [...document.querySelectorAll("table.verification tbody tr")].map((row) => ({
      title: row.querySelector("th").innerText,
      result: row.querySelector(".case-result").innerText,
    })),
  }));
}

const worked = (file) => fs.readFileSync(path.join(root, file), "utf8");

// What axe-core finds in the page as it is.
async function violations(tab) {
  if (!(await tab.evaluate(() => Boolean(window.axe)))) await tab.page.addScriptTag({ path: axe });
  return tab.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
}

// The focused element as a person meets it: its role's tag and its text.
const focused = (tab) => tab.evaluate(() => `${document.activeElement.tagName} ${document.activeElement.textContent.trim()}`);

// The worked example pasted back into "Écrire" passes every case. Where
// the browser's driver pastes no text (Puppeteer's Firefox), "Voir la
// solution" puts it back, once confirmed.
async function workedExamplePasses(tab) {
  if (tab.page.keyboard.insertText) await paste(tab, worked(await writtenFile(tab)));
  else {
    tab.page.once("dialog", (dialog) => dialog.accept());
    await tab.click("Voir la solution");
  }
  const { summary, rows } = await verify(tab);
  assert.match(summary, /^Tous les cas sont justes/, rows.map((row) => `${row.title}: ${row.result}`).join("\n"));
}

// Usual mistakes: in the worked example, text becomes replacement; the case
// titled caseTitle must then fail with its difference shown. audit: axe-core
// is run on the page in "Écrire" and on the table.
const mistakes = [
  {
    program: "repartition1",
    text: "TEMPSPRIS + DUREECOUR <= DUREEMIN",
    replacement: "TEMPSPRIS + DUREECOUR < DUREEMIN",
    caseTitle: "chaque machine remplie juste",
    audit: true,
  },
  { program: "motif2", text: "i = i - j + 2;", replacement: "i = i + 1;", caseTitle: "un faux départ qui chevauche le vrai" },
  { program: "plusGrand2", text: "VALMAX = MONT[NBELT];", replacement: "VALMAX = MONT[1];", caseTitle: "le maximum une seule fois, au dernier élément" },
  { program: "accueil2", text: "texte[i] <= 'z'", replacement: "texte[i] < 'z'", caseTitle: "les lettres a et z" },
];

async function mistakeFails(tab, mistake) {
  const source = worked(await writtenFile(tab));
  assert.ok(source.includes(mistake.text), `the worked example has ${mistake.text}`);
  await paste(tab, source.replace(mistake.text, mistake.replacement));
  if (mistake.audit) assert.deepEqual(await violations(tab), [], "axe-core in Écrire");
  const { rows } = await verify(tab);
  const row = rows.find((entry) => entry.title.includes(mistake.caseTitle));
  assert.ok(row, `a case "${mistake.caseTitle}"`);
  assert.match(row.result, /^Faux/, row.result);
  assert.match(row.result, /Première différence dans .*, ligne \d+, colonne \d+ :/, row.result);
  assert.match(row.result, /\^ ici/, "the column marked under the line");
  assert.equal(await focused(tab), "H3 Vérification", "the focus once verified");
  if (mistake.audit) assert.deepEqual(await violations(tab), [], "axe-core on the table");
  // The case in steps, reached by Tab from the table's heading: the step
  // mode starts on the student's program with the case's input.
  const step = `BUTTON Pas à pas sur le cas ${rows.indexOf(row) + 1}`;
  for (let presses = 0; presses < 100 && (await focused(tab)) !== step; presses++) await tab.press("Tab");
  assert.equal(await focused(tab), step, "Tab reaches the case's Pas à pas");
  await tab.press("Enter");
  await tab.waitFor(() => window.programPage.state === "paused", null, verifyTimeout);
  await tab.click("Continuer");
  await tab.waitFor(() => window.programPage.state === "ended", null, 60000);
}

// The program whose skeleton is checked: one that reads its input, so that
// one compilation serves all its cases (the build checks that the data a
// case replaces is left in every skeleton).
const skeletonProgram = "monnaie2";

// The skeleton compiles and fails every case with a French sentence; an
// endless loop in place of the comment saying what to write is ended in
// each case, which then says so; the text is kept for the next visit,
// apart from "Modifier"'s, "Télécharger" saves it as its file,
// "Recommencer" gives the skeleton again, and "Ouvrir" loads the saved file
// back.
async function skeletonAndLoop(tab, program) {
  // A loop with no effect, which the optimizer may take for one that ends:
  // it runs as written, until the case's time is up.
  const endless = "for (int k = 1; k > 0; k = k * 1) {}";
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-ecrire-"));
  const editorText = () => tab.evaluate(() => document.querySelector("#ecrire .cm-content").innerText);
  try {
    tab.page.once("dialog", (dialog) => dialog.accept());
    await tab.click("Recommencer");
    const file = await writtenFile(tab);
    const skeleton = await tab.evaluate(() => JSON.parse(document.getElementById("ecrire-data").textContent).skeleton);
    let { rows } = await verify(tab);
    assert.ok(rows.length > 0 && rows.every((row) => /^Faux/.test(row.result) && /Première différence|Code de sortie/.test(row.result)), JSON.stringify(rows));
    // The comment's lines are those the worked example does not have.
    const original = new Set(worked(file).split("\n"));
    const lines = skeleton.split("\n");
    const comment = lines.findIndex((line) => !original.has(line) && /^\s*\/\//.test(line));
    assert.ok(comment >= 0, "the skeleton's comment");
    lines.splice(comment, 0, `${/^\s*/.exec(lines[comment])[0]}${endless}`);
    await paste(tab, lines.join("\n"));
    ({ rows } = await verify(tab));
    assert.ok(rows.length > 0 && rows.every((row) => /n'a pas fini en une seconde/.test(row.result)), JSON.stringify(rows));
    const kept = await tab.evaluate((name) => [localStorage.getItem(`exercices:ecriture:${name}`), localStorage.getItem(`exercices:modifications:${name}`)], program);
    assert.ok(kept[0]?.includes(endless) && kept[1] === null, "the text is kept apart from Modifier's changes");
    const [download] = await Promise.all([tab.page.waitForEvent("download"), tab.click("Télécharger")]);
    const saved = path.join(folder, download.suggestedFilename());
    assert.equal(saved, path.join(folder, path.basename(file)), "saved under the file's name");
    await download.saveAs(saved);
    assert.equal(fs.readFileSync(saved, "utf8"), kept[0], "the text saved");
    tab.page.once("dialog", (dialog) => dialog.accept());
    await tab.click("Recommencer");
    assert.equal((await editorText()).includes(endless), false);
    const [chooser] = await Promise.all([tab.page.waitForEvent("filechooser"), tab.click("Ouvrir")]);
    await chooser.setFiles(saved);
    await tab.waitFor(() => /^Ouvert/.test(document.getElementById("ecrire-status").textContent), null, 10000);
    assert.ok((await editorText()).includes(endless), "the saved text loaded back");
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// One check per program, on one page: its worked example passes every
// case; then, for the programs above, the usual mistake fails its case, or
// the skeleton and an endless loop fail.
async function writing(browser, url, program) {
  const tab = await openWriting(browser, url, program);
  try {
    await workedExamplePasses(tab);
    const mistake = mistakes.find((entry) => entry.program === program);
    if (mistake) await mistakeFails(tab, mistake);
    if (program === skeletonProgram) await skeletonAndLoop(tab, program);
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

function title(program) {
  const more = mistakes.some((mistake) => mistake.program === program)
    ? ", a usual mistake fails its case"
    : program === skeletonProgram
      ? ", the skeleton and an endless loop fail in French, the text saved and opened"
      : "";
  return `Écrire: ${program}'s worked example passes its cases${more}`;
}

// The program checked from disk only: its check over HTTP would be the
// same.
const fromDisk = "produits2";

export const ecrireChecks = [
  ...programs()
    .filter(({ name }) => name !== fromDisk)
    .map(({ name }) => [title(name), (browser, url) => writing(browser, url, name), name]),
  [`Écrire from disk (file://): ${fromDisk}'s worked example passes its cases`, (browser, url, site) => writing(browser, `file://${site}`, fromDisk), fromDisk],
];
// The programs whose checks run in Firefox too.
export const ecrireFirefox = ["produits1", "interclassement2"];
