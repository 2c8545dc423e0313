// The browser test's checks of what a class meets around "Modifier", each
// [title, test(browser, url, site)], run by web/browser-test.mjs: the
// teacher's read-me and setting, a change kept on a shared machine and all
// changes cleared, the exercise's files saved and loaded back, and the
// editor following the course's files. Firefox runs those whose behaviour
// differs between browsers (storage, files chosen and read).

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { done, goTo, modify, replaceAll, revert, settled, until } from "./modifier-checks.mjs";

const root = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));
const source = (file) => fs.readFileSync(path.join(root, file), "utf8");
const text = (tab, id) => tab.evaluate((id) => document.getElementById(id)?.textContent, id);
const visible = (tab, id) => tab.evaluate((id) => document.getElementById(id)?.checkVisibility() ?? false, id);
// The text in the editor of file, line by line as drawn (the editor grows
// with its text, so it draws every line).
const editorText = (tab, file) =>
  tab.evaluate((file) => [...document.querySelectorAll(`.editor[data-file="${file}"] .cm-line`)].map((line) => line.textContent).join("\n"), file);
// The line of the cursor in the editor that has the focus.
const cursorLine = (tab) => tab.evaluate(() => document.activeElement.querySelector(".cm-activeLine")?.textContent);

// The zip handed out: its read-me, at the top of the site's folder, says
// how to open the site, what "Modifier" and "Écrire" need with the
// folder's real size, and how to switch them off with the very line that
// reglages.js holds.
async function readMe(browser, url, site) {
  const zip = `${site}.zip`;
  const unzip = (...args) => spawnSync("unzip", args, { encoding: "utf8" });
  assert.equal(unzip("-t", "-q", zip).status, 0);
  const shipped = unzip("-p", zip, "exercices-algorithmique/LISEZMOI.txt").stdout;
  assert.equal(shipped, fs.readFileSync(path.join(site, "LISEZMOI.txt"), "utf8"), "the zip's read-me is the site's");
  for (const said of ["index.html", "python3 -m http.server", "compilateur/", "Effacer mes modifications", "« Écrire »", "« Vérifier »"]) assert.ok(shipped.includes(said), `the read-me says ${said}`);
  const size = Number(/compilateur\/ de ce site \(environ (\d+) Mo\)/.exec(shipped)?.[1]);
  const listed = unzip("-Z", "-l", zip).stdout.split("\n").filter((line) => line.includes("exercices-algorithmique/compilateur/"));
  const bytes = listed.reduce((sum, line) => sum + Number(line.trim().split(/\s+/)[3]), 0);
  assert.equal(size, Math.round(bytes / 1e6), "the compiler's size");
  const settings = unzip("-p", zip, "exercices-algorithmique/reglages.js").stdout;
  assert.ok(settings.includes("modifier: true,") && shipped.includes("    modifier: true,\n") && shipped.includes("    modifier: false,\n"), "the read-me's switch is reglages.js's line");
}

// These checks compile nothing, so their pages are refused the compiler's
// part: loading it would take most of their time, and changes nothing they
// look at.
async function withoutCompiler(tab) {
  const refused = (address) => String(address).includes("/compilateur/");
  if (tab.page.route) await tab.page.route(refused, (route) => route.abort());
  else {
    await tab.page.setRequestInterception(true);
    tab.page.on("request", (request) => (refused(request.url()) ? request.abort() : request.continue()));
  }
}

// "Modifier" chosen on a program's page, as modify() does, without the
// compiler.
async function modifyOnly(browser, url, program) {
  const tab = await browser.open(`${url}/${program}.html`, { shared: true });
  await withoutCompiler(tab);
  await until(tab, settled, 1, "ran the program");
  await tab.click("Modifier");
  await until(tab, () => document.querySelector(".editor .cm-content"), null, "showed the editor");
  return tab;
}

// Types a character into the editor of "Écrire", opening it first: a text
// the browser keeps.
async function write(tab) {
  await tab.click("Écrire");
  await until(tab, () => document.querySelector("#ecrire .cm-content"), null, "showed the editor of Écrire");
  await tab.page.click("#ecrire .cm-content");
  await tab.type("x");
}

// reglages.js as the read-me says to switch "Modifier" off: the program
// pages have neither "Modifier" nor "Écrire", and run the worked example
// though a change and a written text are kept, and the index page says
// nothing of them.
async function switchedOff(browser, url, site) {
  const file = "doublement/doublement1.cc";
  const tab = await modifyOnly(browser, url, "doublement1");
  try {
    await replaceAll(tab, file, "I <= 10;", "I <= 11;");
    await write(tab);
    const off = fs.readFileSync(path.join(site, "reglages.js"), "utf8").replace("modifier: true,", "modifier: false,");
    await tab.page.route("**/reglages.js", (route) => route.fulfill({ body: off, contentType: "text/javascript" }));
    await tab.goto(`${url}/doublement1.html`);
    await until(tab, settled, 1, "ran the worked example");
    assert.match(await tab.evaluate(() => window.programPage.stdout), /10 +1024\n$/, "the worked example ran");
    for (const name of ["Modifier", "Écrire", "Vérifier"]) assert.equal(await tab.page.getByRole("button", { name }).count(), 0, `no ${name}`);
    assert.equal(await tab.evaluate(() => document.querySelector(".editor")), null, "no editor");
    assert.equal(await visible(tab, "kept-note"), false);
    await tab.goto(`${url}/index.html`);
    assert.equal(await visible(tab, "modify-line"), false, "the index page's line on Modifier");
    await tab.page.unroute("**/reglages.js");
    await tab.goto(`${url}/index.html`);
    assert.match(await text(tab, "modify-line"), /compilateur\//);
  } finally {
    await done(tab);
  }
}

// What the page says of its run, and what ran: nothing, on a page opened
// with a student's work kept.
async function nothingRan(tab) {
  const page = await tab.evaluate(() => ({ ...window.programPage, status: document.getElementById("status").textContent }));
  assert.deepEqual([page.state, page.runs, page.stdout], ["ready", 0, ""], "nothing ran");
  assert.match(page.status, /Rien n'a été lancé/);
}

// A change kept from a student before, and a text written in "Écrire" on
// another page: each page says so and when, runs nothing until asked, and
// offers to go back ("Revenir à l'original", "Recommencer"); the index
// page's "Effacer mes modifications" names both, keeps them on "Annuler",
// and clears them on "Effacer", after which the pages run the worked
// examples again.
async function keptAndCleared(browser, url) {
  const file = "doublement/doublement1.cc";
  const tab = await modifyOnly(browser, url, "doublement1");
  try {
    await tab.evaluate(() => localStorage.clear());
    await replaceAll(tab, file, "I <= 10;", "I <= 11;");
    await tab.goto(`${url}/repartition1.html`);
    await until(tab, settled, 1, "ran repartition1");
    await write(tab);
    await tab.goto(`${url}/doublement1.html`);
    await until(tab, () => document.querySelector(".editor .cm-content"), null, "opened the editor");
    const today = await tab.evaluate(() => new Date().toLocaleDateString("fr-FR", { dateStyle: "long" }));
    const note = await text(tab, "kept-note");
    assert.ok(note.includes(`faite le ${today}`) && note.includes("quelqu'un d'autre"), note);
    await nothingRan(tab);
    assert.match(await editorText(tab, file), /I <= 11;/);
    assert.equal(await visible(tab, "revert"), true, "Revenir à l'original is offered");

    await tab.goto(`${url}/repartition1.html`);
    await until(tab, () => document.querySelector("#ecrire .cm-content"), null, "opened Écrire");
    const written = await text(tab, "ecrire-kept-note");
    assert.ok(written.includes(`écrit le ${today}`) && written.includes("quelqu'un d'autre"), written);
    await nothingRan(tab);
    assert.equal(await visible(tab, "ecrire-kept-note"), true);

    await tab.goto(`${url}/index.html`);
    await tab.click("Effacer mes modifications");
    const question = await text(tab, "clear-question");
    assert.ok(question.includes("les modifications de doublement1") && question.includes("le texte écrit dans « Écrire » pour repartition1"), question);
    await tab.click("Annuler");
    assert.equal(await visible(tab, "clear-confirmation"), false);
    await tab.click("Effacer mes modifications");
    await tab.click("Effacer");
    assert.match(await text(tab, "clear-status"), /^Effacé : les modifications de doublement1 et le texte écrit dans « Écrire » pour repartition1\./);
    await tab.click("Effacer mes modifications");
    assert.match(await text(tab, "clear-status"), /ne garde aucune modification ni aucun texte/);

    await tab.goto(`${url}/doublement1.html`);
    await until(tab, settled, 1, "ran the worked example");
    assert.match(await tab.evaluate(() => window.programPage.stdout), /10 +1024\n$/);
    assert.equal(await tab.evaluate(() => document.querySelector(".editor")), null, "no editor once cleared");
    await tab.goto(`${url}/repartition1.html`);
    await until(tab, settled, 1, "ran the worked example of repartition1");
    assert.equal(await tab.evaluate(() => document.querySelector(".editor")), null, "no Écrire once cleared");
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

// Chooses files for "Ouvrir", as a person does in the dialogue the button
// opens.
async function choose(tab, files) {
  if (tab.page.waitForEvent) {
    const [chooser] = await Promise.all([tab.page.waitForEvent("filechooser"), tab.click("Ouvrir")]);
    await chooser.setFiles(files);
  } else {
    await (await tab.page.$("#open-files")).uploadFile(...files);
  }
}

const motif = { main: "motif/motif2.cc", search: "motif/recherche.cc" };
const motifChanges = [
  [motif.main, 'P = "STING";', 'P = "EXAMPLE";'],
  [motif.search, "return", "return /* ici */"],
];
const changedText = (file) => motifChanges.filter(([name]) => name === file).reduce((text, [, from, to]) => text.replaceAll(from, to), source(file));

// motif2 with two files changed: "Télécharger" saves one zip, which unzip
// finds sound and which holds the two changed files at their places in the
// project; with one file changed it saves that file. "Ouvrir" takes the zip
// back into the editors, and refuses a file of another name, loading none.
async function saveAndOpen(browser, url) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-classe-"));
  const tab = await modifyOnly(browser, url, "motif2");
  try {
    for (const [file, from, to] of motifChanges) await replaceAll(tab, file, from, to);
    const [download] = await Promise.all([tab.page.waitForEvent("download"), tab.click("Télécharger")]);
    assert.equal(download.suggestedFilename(), "motif2-modifie.zip");
    const zip = path.join(folder, "motif2-modifie.zip");
    await download.saveAs(zip);
    const tested = spawnSync("unzip", ["-t", zip], { encoding: "utf8" });
    assert.equal(tested.status, 0, tested.stdout + tested.stderr);
    const unzipped = path.join(folder, "unzipped");
    assert.equal(spawnSync("unzip", ["-q", zip, "-d", unzipped]).status, 0);
    assert.deepEqual(fs.readdirSync(unzipped, { recursive: true }).sort(), ["motif", motif.main, motif.search].sort());
    for (const file of [motif.main, motif.search]) assert.equal(fs.readFileSync(path.join(unzipped, file), "utf8"), changedText(file), file);

    await revert(tab);
    await choose(tab, [zip]);
    await until(tab, () => /Ouvert/.test(document.getElementById("files-status").textContent), null, "opened the zip");
    for (const file of [motif.main, motif.search]) assert.equal(await editorText(tab, file), changedText(file), `${file} loaded back`);
    assert.equal(await text(tab, "changed-files"), `Fichiers modifiés : ${motif.main}, ${motif.search}.`);

    const other = path.join(folder, "motif3.cc");
    fs.writeFileSync(other, "int main() {}\n");
    await choose(tab, [other]);
    await until(tab, () => /motif3\.cc/.test(document.getElementById("files-status").textContent), null, "refused motif3.cc");
    assert.match(await text(tab, "files-status"), /« motif3\.cc » n'est pas un fichier de cet exercice, qui a : motif2\.cc, recherche\.h, recherche\.cc\. Rien n'a été ouvert\./);
    assert.equal(await editorText(tab, motif.main), changedText(motif.main), "nothing loaded");

    await revert(tab);
    await replaceAll(tab, motif.main, 'P = "STING";', 'P = "EXAMPLE";');
    const [single] = await Promise.all([tab.page.waitForEvent("download"), tab.click("Télécharger")]);
    assert.equal(single.suggestedFilename(), "motif2.cc");
    await single.saveAs(path.join(folder, "motif2.cc"));
    assert.equal(fs.readFileSync(path.join(folder, "motif2.cc"), "utf8"), changedText(motif.main));
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// "Ouvrir" in Firefox: a zip made by another tool (compressed, the files
// under other folders) and a file chosen alone are loaded by their names.
async function openInFirefox(browser, url) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-classe-"));
  const tab = await modifyOnly(browser, url, "motif2");
  try {
    const work = path.join(folder, "maison");
    fs.mkdirSync(work);
    fs.writeFileSync(path.join(work, "motif2.cc"), changedText(motif.main));
    fs.writeFileSync(path.join(work, "recherche.cc"), changedText(motif.search));
    assert.equal(spawnSync("zip", ["-q", "-9", "-r", path.join(folder, "travail.zip"), "maison"], { cwd: folder }).status, 0);
    await choose(tab, [path.join(folder, "travail.zip")]);
    await until(tab, () => /Ouvert/.test(document.getElementById("files-status").textContent), null, "opened the zip");
    for (const file of [motif.main, motif.search]) assert.equal(await editorText(tab, file), changedText(file), `${file} loaded`);
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The first line of a file's code that opens a block at its end, and that
// no other line of the file repeats.
function blockLine(file) {
  const lines = source(file).split("\n");
  return lines.find((line) => /\{$/.test(line) && !/^\s*(\/\/|\*)/.test(line) && lines.filter((other) => other.includes(line.trim())).length === 1);
}

// In each program's source files, Enter at the end of a line that opens a
// block starts a line indented by four spaces more, as the files are; and
// "{" typed again where its block's closing brace is still there is not
// closed a second time.
async function indentation(browser, url) {
  const programs = JSON.parse(fs.readFileSync(path.join(root, "build/wasm/programs.json"), "utf8"));
  const tab = await browser.open(`${url}/index.html`);
  await withoutCompiler(tab);
  const seen = new Set();
  try {
    for (const program of programs) {
      const files = program.sources.filter((file) => file.endsWith(".cc") && !seen.has(file));
      if (files.length === 0) continue;
      await tab.goto(`${url}/${program.name}.html`);
      await tab.click("Modifier");
      await until(tab, () => document.querySelector(".editor .cm-content"), null, "showed the editor");
      for (const file of files) {
        seen.add(file);
        const line = blockLine(file);
        await goTo(tab, file, line.trim());
        await tab.press("End");
        await tab.press("Backspace");
        await tab.type("{");
        assert.equal(await cursorLine(tab), line, `${file}: "{" retyped`);
        await tab.press("Enter");
        await tab.type("x");
        assert.equal(await cursorLine(tab), `${/^ */.exec(line)[0]}    x`, `${file}: the line after "${line.trim()}"`);
      }
    }
    assert.deepEqual(tab.problems, [], "errors in the page");
  } finally {
    await done(tab);
  }
}

// Each check with the browsers it runs in.
export const classroomChecks = [
  ["the zip's read-me for the teacher", readMe, ["Chromium"]],
  ["reglages.js switches Modifier off", switchedOff, ["Chromium"]],
  ["a kept change or written text is said and not run, and Effacer mes modifications clears both", keptAndCleared, ["Chromium", "Firefox"]],
  ["Télécharger saves a zip of the changed files, Ouvrir loads it back", saveAndOpen, ["Chromium"]],
  ["Ouvrir loads a zip made elsewhere", openInFirefox, ["Firefox"]],
  ["the editor indents by four spaces and closes no brace twice", indentation, ["Chromium"]],
];
