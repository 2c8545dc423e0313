// What "Modifier" costs a visitor, in headless Chromium and Firefox: the weight of the
// compiler part (compilateur/) as shipped, gzipped and with brotli; the
// median time from "Modifier" to the compiler being ready, served and opened
// from disk, at a first visit and at the next in the same browser profile; for each program, after a one-character change (a blank at the
// end of its first line), the time from "Lancer" to its first output (or to
// its first question) and from "Pas à pas" to the pause before the first
// statement, with the stages of both builds; "Lancer" again, and "Lancer"
// pressed 4 s after a keystroke; the compilations against the same under
// Node; and the peak memory of the tab and of the browser meanwhile. Each
// browser's figures come in turn, both by default, or those of the browsers
// named by --browser (chromium, firefox, or both comma-separated). Every
// tab starts from clean storage: Firefox's tabs share a profile, whose
// precompiled headers are dropped first.
//
//   node web/modifier-benchmark.mjs [--browser=NAME,...] [SITE [LOADS [PROGRAM,...]]]

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { compilerPartFiles } from "./compiler-part.mjs";
import { Builder } from "./site/modifier/compile.js";
import { chromiumBrowser, firefoxBrowser, launchProfile, serve } from "./testing/browsers.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const options = process.argv.slice(2).filter((argument) => argument.startsWith("--"));
const [siteArgument, loadsArgument, programsArgument] = process.argv.slice(2).filter((argument) => !argument.startsWith("--"));
const site = path.resolve(siteArgument ?? path.join(root, "build/web"));
const loads = Number(loadsArgument ?? 3);
const timeout = 300000;
const starts = { chromium: chromiumBrowser, firefox: firefoxBrowser };
const chosen = (options.find((option) => option.startsWith("--browser="))?.slice(10) ?? "chromium,firefox").split(",");
for (const name of chosen) {
  if (!starts[name]) {
    console.error(`modifier-benchmark: no browser ${name} (chromium, firefox)`);
    process.exit(2);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const megabytes = (bytes) => (bytes / 1024 / 1024).toFixed(1);
const seconds = (milliseconds) => (milliseconds / 1000).toFixed(1);

// Whether a process is a tab's: Chromium's renderers, Firefox's content
// processes of web pages, in which the page's Workers run too.
const tabProcess = (pid) => {
  // Firefox's fork server gives its processes one argument, words and all.
  const words = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/).filter(Boolean);
  return words.includes("--type=renderer") || (words.includes("-contentproc") && words.at(-1) === "tab");
};

// The resident memory of the browser's processes (those this one started,
// and theirs), sampled until stopped: the peak of their sum, and that of the
// largest tab's process, the one tab open.
function memoryWatch() {
  let peak = 0;
  let tab = 0;
  const sample = () => {
    const parents = new Map();
    for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    }
    const ours = new Set([String(process.pid)]);
    for (let grown = true; grown; ) {
      grown = false;
      for (const [pid, parent] of parents) {
        if (!ours.has(pid) && ours.has(parent)) grown = ours.add(pid) && true;
      }
    }
    ours.delete(String(process.pid));
    let total = 0;
    for (const pid of ours) {
      const match = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8"));
      if (match) {
        total += Number(match[1]) * 1024;
        if (tabProcess(pid)) tab = Math.max(tab, Number(match[1]) * 1024);
      }
    }
    peak = Math.max(peak, total);
  };
  const timer = setInterval(() => {
    try {
      sample();
    } catch {
      // A process that ended between the listing and the reading.
    }
  }, 250);
  return { stop: () => (clearInterval(timer), { peak, tab }) };
}

// Waits until condition holds in the tab's page, looking every 20 ms.
const until = (browser, tab, condition, argument = null) =>
  browser.name === "Firefox"
    ? tab.page.waitForFunction(condition, { timeout, polling: 20 }, argument)
    : tab.page.waitForFunction(condition, argument, { timeout, polling: 20 });

// A tab on the address, its first run over, and no precompiled header kept
// in its browser.
async function open(browser, address) {
  const tab = await browser.open(address);
  await tab.evaluate(async () => {
    try {
      for (const { name } of await indexedDB.databases()) {
        await new Promise((done) => Object.assign(indexedDB.deleteDatabase(name), { onsuccess: done, onerror: done, onblocked: done }));
      }
    } catch {
      // A page whose browser keeps nothing for it (from disk) has nothing kept.
    }
  });
  await until(browser, tab, () => window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state));
  return tab;
}

// Chooses "Modifier" and waits for the compiler to be ready; returns the
// time from the press to the compiler loaded, then ready (the precompiled
// headers of the program made), in milliseconds.
async function modify(browser, tab) {
  const started = Date.now();
  await tab.click("Modifier");
  await until(browser, tab, () => /Préparation des en-têtes|prêt/.test(document.getElementById("modify-status")?.textContent));
  const loaded = Date.now() - started;
  await until(browser, tab, () => /prêt/.test(document.getElementById("modify-status")?.textContent));
  return { loaded, ready: Date.now() - started };
}

// "Modifier" → ready at address in a browser whose profile is kept, as a
// visitor's is: the first visit, then the next, the page opened again in a
// new tab of the same profile, which finds what it kept of the first: the
// HTTP cache, the compiled code of the compiler's modules, the precompiled
// header in IndexedDB. Between them the first tab stays open 5 s, as a
// student reads before changing anything, and is closed. Chromium's tabs
// of the benchmark have profiles of their own, so its visits are made in
// one kept on disk; Firefox's share one, whose precompiled headers the
// first visit drops.
async function visits(browser, address) {
  const visit = async (tab) => {
    try {
      const times = await modify(browser, tab);
      await new Promise((done) => setTimeout(done, 5000));
      return times;
    } finally {
      await tab.close();
    }
  };
  const settled = () => window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state);
  if (browser.name === "Firefox") {
    const first = await visit(await open(browser, address));
    const next = await browser.open(address);
    await until(browser, next, settled);
    return { first, next: await visit(next) };
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-profile-"));
  const context = await launchProfile(profile);
  try {
    const tab = async () => {
      const page = await context.newPage();
      await page.goto(address);
      const opened = { page, click: (name) => page.getByRole("button", { name, exact: true }).click(), close: () => page.close() };
      await until(browser, opened, settled);
      return opened;
    };
    const first = await visit(await tab());
    return { first, next: await visit(await tab()) };
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A blank typed at the end of the first line of the first editor.
async function typeBlank(tab) {
  await tab.page.click(".editor .cm-content");
  await tab.press("Control+Home");
  await tab.press("End");
  await tab.type(" ");
}

// A page with its program changed and the compiler ready.
async function changed(browser, address) {
  const tab = await open(browser, address);
  await modify(browser, tab);
  await typeBlank(tab);
  return tab;
}

// Records in the page the texts of the status line as they come, each with
// the time it came: the compiler's Worker says each stage of a build there
// (compile.js), so the times between them are the stages'.
function watchStages(tab) {
  return tab.evaluate(() => {
    const status = document.getElementById("status");
    window.benchmarkStages = [[performance.now(), "pressed"]];
    window.benchmarkObserver?.disconnect();
    window.benchmarkObserver = new MutationObserver(() => {
      if (status.textContent !== window.benchmarkStages.at(-1)[1]) window.benchmarkStages.push([performance.now(), status.textContent]);
    });
    window.benchmarkObserver.observe(status, { childList: true, characterData: true, subtree: true });
  });
}

// The stages of a build and run from the press, as [stage, milliseconds]:
// each status text's time until the next one, the last until the first
// output or pause.
async function stages(tab) {
  const recorded = await tab.evaluate(() => [...window.benchmarkStages, [window.benchmarkFirst, "first output"]]);
  const stage = (text) =>
    /^Compilation de /.test(text) ? `compile ${text.slice(15, -1)}` : /^Analyse de /.test(text) ? `parse ${text.slice(11, -1)}` :
    /^Édition des liens/.test(text) ? "link" : /^Préparation de l'exécution/.test(text) ? "binaryen" : /^Compilation…|^Compilation du programme/.test(text) ? "to the compiler" :
    text === "pressed" ? "press" : "instantiate, run";
  return recorded.slice(0, -1).map(([time, text], index) => [stage(text), recorded[index + 1][0] - time]);
}

// The first output or question of run 2, or the step mode's pause, seen in
// the page.
const firstSeen = (condition) => `(${condition}) && (window.benchmarkFirst ??= performance.now())`;

// From the button to the first output or question of run 2, and to the
// first pause of the step mode, in milliseconds, with their stages; then
// "Lancer" again with the same text, and "Lancer" pressed 4 s after one
// more keystroke, which the page builds meanwhile.
async function firstOutput(browser, address) {
  const tab = await changed(browser, address);
  const started = async (runs) => {
    await until(browser, tab, firstSeen(`window.programPage.runs === ${runs} && (window.programPage.stdout !== "" || ["waiting", "ended", "failed"].includes(window.programPage.state))`));
    await until(browser, tab, () => ["waiting", "ended", "failed"].includes(window.programPage.state));
  };
  const timed = async (button, seen) => {
    await tab.evaluate(() => delete window.benchmarkFirst);
    await watchStages(tab);
    const start = await tab.evaluate(() => performance.now());
    await tab.click(button);
    await seen();
    return { time: (await tab.evaluate(() => window.benchmarkFirst)) - start, stages: await stages(tab) };
  };
  try {
    const run = await timed("Lancer", () => started(2));
    const step = await timed("Pas à pas", () => until(browser, tab, firstSeen('window.programPage.state === "paused"')));
    await tab.click("Arrêter");
    await until(browser, tab, () => !["paused", "running"].includes(window.programPage.state));
    const runs = await tab.evaluate(() => window.programPage.runs);
    const again = await timed("Lancer", () => started(runs + 1));
    await typeBlank(tab);
    await new Promise((resolve) => setTimeout(resolve, 4000));
    const typed = await timed("Lancer", () => started(runs + 2));
    return { run: run.time, step: step.time, again: again.time, typed: typed.time, runStages: run.stages, stepStages: step.stages };
  } finally {
    await tab.close();
  }
}

// The stages with the same name one after the other are one.
const stageText = (list) =>
  list
    .reduce((merged, [stage, milliseconds]) => {
      if (merged.at(-1)?.[0] === stage) merged.at(-1)[1] += milliseconds;
      else merged.push([stage, milliseconds]);
      return merged;
    }, [])
    .map(([stage, milliseconds]) => `${stage} ${seconds(milliseconds)}`)
    .join(", ");
const compileTime = (list) => list.filter(([stage]) => stage.startsWith("compile ")).reduce((sum, [, milliseconds]) => sum + milliseconds, 0);

// The same build under Node, with the same one-character change, after the
// same preparations: the time of its compilations, in milliseconds.
async function nodeCompile(builder, program) {
  for (const prepare of builder.preparations(program.name)) await prepare();
  const [file] = program.sources;
  const text = fs.readFileSync(path.join(root, file), "utf8");
  const own = { [file]: new TextEncoder().encode(text.replace("\n", " \n")) };
  const told = [];
  await builder.build(program.name, own, (stage) => told.push([performance.now(), stage]));
  told.push([performance.now(), "end"]);
  return told.slice(0, -1).reduce((sum, [time, stage], index) => sum + (stage.startsWith("Compilation de ") ? told[index + 1][0] - time : 0), 0);
}

const part = path.join(site, "compilateur");
if (!fs.existsSync(part)) {
  console.error(`modifier-benchmark: ${part} is missing: run make web first`);
  process.exit(1);
}
let raw = 0;
let gzip = 0;
let brotli = 0;
for (const name of fs.readdirSync(part)) {
  const bytes = fs.readFileSync(path.join(part, name));
  raw += bytes.length;
  gzip += zlib.gzipSync(bytes).length;
  brotli += zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9 } }).length;
}
console.log(`The compiler part: ${megabytes(raw)} MB as shipped, ${megabytes(gzip)} MB gzipped, ${megabytes(brotli)} MB with brotli.\n`);

const programs = programsArgument?.split(",") ?? JSON.parse(fs.readFileSync(path.join(root, "build/wasm/programs.json"), "utf8")).map((program) => program.name);
const server = await serve(site);
// The compilations of each program's first "Lancer" in the page, by
// browser's name, then by program.
const pageCompiles = new Map();
try {
  for (const name of chosen) {
    const browser = await starts[name]();
    const watch = memoryWatch();
    const compiles = new Map();
    pageCompiles.set(browser.name, compiles);
    console.log(`--- ${browser.name}\n`);
    try {
      const ready = { served: [], disk: [] };
      for (let i = 0; i < loads; i++) {
        ready.served.push(await visits(browser, `${server.url}/doublement1.html`));
        ready.disk.push(await visits(browser, `file://${site}/doublement1.html`));
      }
      const after = (where, visit, what) => seconds(median(ready[where].map((run) => run[visit][what])));
      const targets = { served: { first: 10, next: 4 }, disk: { first: 20, next: 20 } };
      console.log(`"Modifier" on doublement1 → the compiler loaded, then ready to compile (its precompiled header made or found), median of ${loads}:`);
      for (const [where, label] of [["served", "served"], ["disk", "from disk"]]) {
        for (const visit of ["first", "next"]) {
          console.log(
            `  ${label}, ${visit} visit: loaded ${after(where, visit, "loaded")} s, ready ${after(where, visit, "ready")} s (target ≤ ${targets[where][visit]} s)`,
          );
        }
      }
      console.log();
      const table = [["program", "Lancer → first output (s)", "Pas à pas → first step (s)", "Lancer again (s)", "Lancer 4 s after typing (s)"]];
      const breakdown = [];
      for (const program of programs) {
        const { run, step, again, typed, runStages, stepStages } = await firstOutput(browser, `${server.url}/${program}.html`);
        table.push([program, seconds(run), seconds(step), seconds(again), seconds(typed)]);
        breakdown.push(`${program}, Lancer: ${stageText(runStages)}\n${program}, Pas à pas: ${stageText(stepStages)}`);
        compiles.set(program, compileTime(runStages));
      }
      const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
      for (const row of table) console.log(row.map((cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join("  "));
      console.log(`\nThe stages, in seconds:\n${breakdown.join("\n")}`);
    } finally {
      const memory = watch.stop();
      console.log(`\nPeak memory: the tab's process (with its Workers) ${megabytes(memory.tab)} MB; all the browser's processes ${megabytes(memory.peak)} MB.\n`);
      await browser.close();
    }
  }
  const builder = new Builder({ runClang, binaryen }, compilerPartFiles(path.join(root, "build/wasm")));
  await builder.load();
  const shown = JSON.parse(fs.readFileSync(path.join(root, "build/wasm/programs.json"), "utf8"));
  console.log("The compilations of that first Lancer in the page's compiler Worker against the same under Node:");
  for (const program of programs) {
    const node = await nodeCompile(builder, shown.find((entry) => entry.name === program));
    const pages = [...pageCompiles].map(([name, compiles]) => `${name} ${seconds(compiles.get(program))} s, ${(compiles.get(program) / node).toFixed(2)}×`);
    console.log(`${program}: Node ${seconds(node)} s; ${pages.join("; ")}`);
  }
} finally {
  await server.close();
}
