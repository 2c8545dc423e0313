// What "Modifier" costs a visitor, in headless Chromium: the weight of the
// compiler part (compilateur/) as shipped, gzipped and with brotli; the
// median time from "Modifier" to the compiler being ready, served and opened
// from disk; for each program, after a one-character change (a blank at the
// end of its first line), the time from "Lancer" to its first output (or to
// its first question) and from "Pas à pas" to the pause before the first
// statement; and the peak memory of the browser's processes meanwhile.
//
//   node web/modifier-benchmark.mjs [SITE [LOADS]]

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { launch, serve } from "./testing/browsers.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const site = path.resolve(process.argv[2] ?? path.join(root, "build/web"));
const loads = Number(process.argv[3] ?? 3);
const timeout = 300000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const megabytes = (bytes) => (bytes / 1024 / 1024).toFixed(1);
const seconds = (milliseconds) => (milliseconds / 1000).toFixed(1);

// The resident memory of the browser's processes (those this one started,
// and theirs), sampled until stopped; the Workers run inside the page's
// renderer process.
function memoryWatch() {
  let peak = 0;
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
      if (match) total += Number(match[1]) * 1024;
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
  return { stop: () => (clearInterval(timer), peak) };
}

async function open(browser, address) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state), null, { timeout });
  return { page, context };
}

// Chooses "Modifier" and waits for the compiler to be ready; returns the
// time from the press to the compiler loaded, then ready (the precompiled
// headers of the program made), in milliseconds.
async function modify(page) {
  const started = Date.now();
  await page.getByRole("button", { name: "Modifier", exact: true }).click();
  await page.waitForFunction(() => /Préparation des en-têtes|prêt/.test(document.getElementById("modify-status")?.textContent), null, { timeout, polling: 20 });
  const loaded = Date.now() - started;
  await page.waitForFunction(() => /prêt/.test(document.getElementById("modify-status")?.textContent), null, { timeout, polling: 20 });
  return { loaded, ready: Date.now() - started };
}

async function compilerReady(browser, address) {
  const { page, context } = await open(browser, address);
  try {
    return await modify(page);
  } finally {
    await context.close();
  }
}

// A page with its program changed and the compiler ready.
async function changed(browser, address) {
  const { page, context } = await open(browser, address);
  await modify(page);
  await page.locator(".editor .cm-content").first().click();
  await page.keyboard.press("Control+Home");
  await page.keyboard.press("End");
  await page.keyboard.type(" ");
  return { page, context };
}

// From the button to the first output or question of run 2, and to the
// first pause of the step mode, in milliseconds.
async function firstOutput(browser, address) {
  const { page, context } = await changed(browser, address);
  try {
    const started = Date.now();
    await page.getByRole("button", { name: "Lancer", exact: true }).click();
    await page.waitForFunction(
      () => window.programPage.runs === 2 && (window.programPage.stdout !== "" || ["waiting", "ended", "failed"].includes(window.programPage.state)),
      null,
      { timeout, polling: 20 },
    );
    const run = Date.now() - started;
    await page.waitForFunction(() => ["waiting", "ended", "failed"].includes(window.programPage.state), null, { timeout });
    const stepStart = Date.now();
    await page.getByRole("button", { name: "Pas à pas", exact: true }).click();
    await page.waitForFunction(() => window.programPage.state === "paused", null, { timeout, polling: 20 });
    return { run, step: Date.now() - stepStart };
  } finally {
    await context.close();
  }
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

const programs = JSON.parse(fs.readFileSync(path.join(root, "build/wasm/programs.json"), "utf8")).map((program) => program.name);
const server = await serve(site);
const browser = await launch();
const watch = memoryWatch();
try {
  const ready = { served: [], disk: [] };
  for (let i = 0; i < loads; i++) {
    ready.served.push(await compilerReady(browser, `${server.url}/doublement1.html`));
    ready.disk.push(await compilerReady(browser, `file://${site}/doublement1.html`));
  }
  const after = (runs, what) => seconds(median(runs.map((run) => run[what])));
  console.log(
    `After "Modifier" on doublement1 (median of ${loads}): the compiler loaded, served ${after(ready.served, "loaded")} s, ` +
      `from disk ${after(ready.disk, "loaded")} s; ready to compile (its precompiled header made), served ${after(ready.served, "ready")} s, ` +
      `from disk ${after(ready.disk, "ready")} s.\n`,
  );
  const table = [["program", "Lancer → first output (s)", "Pas à pas → first step (s)"]];
  for (const program of programs) {
    const { run, step } = await firstOutput(browser, `${server.url}/${program}.html`);
    table.push([program, seconds(run), seconds(step)]);
  }
  const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
  for (const row of table) console.log(row.map((cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join("  "));
} finally {
  console.log(`\nPeak memory of the browser's processes: ${megabytes(watch.stop())} MB.`);
  await browser.close();
  await server.close();
}
