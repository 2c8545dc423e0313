// What the pages of the site cost a visitor, in headless Chromium.
//
// For each page: the weight of everything the browser fetches to show it,
// gzipped, and over cold loads the median time from DOMContentLoaded to the
// program's first output on the screen (its prompt, for the programs that
// ask for something), served and opened from disk.
//
// For each program, its step mode: the weight of its step module, gzipped,
// the time from "Pas à pas" to the pause before the first statement, and how
// long "Continuer" takes to the end of the page's own run; and once, how many
// steps a second it runs on a merge of two files of 10,000 lines each, with
// the page's memory at the end (the JavaScript heap once its garbage is
// collected, and the program's memory).
//
//   node web/benchmark.mjs [SITE [LOADS]]
//
// SITE is the built site (default build/web, from make web).

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { launch, serve } from "./testing/browsers.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const site = path.resolve(process.argv[2] ?? path.join(root, "build/web"));
const loads = Number(process.argv[3] ?? 7);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kilobytes = (bytes) => (bytes / 1024).toFixed(1);
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(path.join(site, file))).length;

function printTable(table) {
  const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
  for (const row of table) {
    console.log(row.map((cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join("  "));
  }
}

// One cold load of a page in a context of its own: the files it fetched
// (served only) and the time from DOMContentLoaded to the first output.
async function load(browser, url, program) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const fetched = new Set();
    page.on("requestfinished", (request) => fetched.add(new URL(request.url()).pathname));
    await page.goto(url, { waitUntil: "load" });
    if (program) await page.waitForFunction(() => window.programPage && window.programPage.firstOutput > 0, null, { timeout: 20000 });
    const times = await page.evaluate(() => ({
      contentLoaded: performance.getEntriesByType("navigation")[0].domContentLoadedEventStart,
      firstOutput: window.programPage ? window.programPage.firstOutput : null,
    }));
    return { fetched, sinceContentLoaded: program ? times.firstOutput - times.contentLoaded : null };
  } finally {
    await context.close();
  }
}

// The step mode of a page: enters it, then runs to the end with "Continuer".
async function stepMode(browser, url, files = null) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.programPage?.runs === 1 && !["loading", "running"].includes(window.programPage.state));
    // Files this large are put in their fields at once, not typed.
    for (const [name, text] of Object.entries(files ?? {})) {
      await page.evaluate(([name, text]) => {
        const field = document.querySelector(`textarea[data-file="${name}"]`);
        field.value = text;
        field.dispatchEvent(new Event("input"));
      }, [name, text]);
    }
    const start = await page.evaluate(() => performance.now());
    await page.getByRole("button", { name: "Pas à pas" }).click();
    await page.waitForFunction(() => window.programPage.state === "paused", null, { timeout: 20000 });
    const enter = (await page.evaluate(() => performance.now())) - start;
    await page.getByRole("button", { name: "Continuer" }).click();
    // The programs that ask for something get an empty line each time.
    for (;;) {
      const state = await page.waitForFunction(
        () => ["ended", "waiting", "failed"].includes(window.programPage.state) && window.programPage.state,
        null,
        { timeout: 120000, polling: 5 },
      );
      if ((await state.jsonValue()) !== "waiting") break;
      await page.getByRole("textbox", { name: /^Terminal/ }).focus();
      await page.keyboard.press("Control+d");
    }
    const run = await page.evaluate(() => window.programPage.stepsRun);
    const steps = run.steps;
    // From the last "Continuer" to the end of the program; the programs that
    // wait for input spend most of it waiting.
    const elapsed = run.ended - run.continued;
    // What stays of the JavaScript heap once the garbage is collected.
    const memory = await page.evaluate(() => {
      window.gc();
      return { heap: performance.memory.usedJSHeapSize, program: window.programPage.programMemory() };
    });
    return { enter, steps, perSecond: (steps * 1000) / elapsed, elapsed, memory };
  } finally {
    await context.close();
  }
}

if (!fs.existsSync(path.join(site, "index.html"))) {
  console.error(`benchmark: ${site} holds no site: run make web first`);
  process.exit(1);
}
const pages = fs
  .readdirSync(site)
  .filter((name) => name.endsWith(".html"))
  .sort((a, b) => (a === "index.html" ? -1 : b === "index.html" ? 1 : a.localeCompare(b)));

const server = await serve(site);
const browser = await launch(["--js-flags=--expose-gc"]);
try {
  const rows = [["page", "KB gzip", "first output after DOMContentLoaded, served ms", "from disk ms"]];
  for (const name of pages) {
    const program = name !== "index.html";
    const served = [];
    const disk = [];
    for (let i = 0; i < loads; i++) {
      served.push(await load(browser, `${server.url}/${name}`, program));
      disk.push(await load(browser, `file://${site}/${name}`, program));
    }
    const weight = [...served[0].fetched].reduce((sum, file) => sum + gzipped(file === "/" ? "index.html" : file.slice(1)), 0);
    const time = (runs) => (program ? median(runs.map((run) => run.sinceContentLoaded)).toFixed(0) : "");
    rows.push([name, kilobytes(weight), time(served), time(disk)]);
  }
  printTable(rows);
  console.log(`Medians of ${loads} cold loads each; gzip at zlib's default level.\n`);

  const stepRows = [["program", "step module KB gzip", "entering ms", "steps", "Continuer to the end ms"]];
  for (const name of pages.filter((page) => page !== "index.html")) {
    const program = name.replace(/\.html$/, "");
    const result = await stepMode(browser, `${server.url}/${name}`);
    stepRows.push([
      program,
      kilobytes(gzipped(`bin/${program}.steps.js`)),
      result.enter.toFixed(0),
      String(result.steps),
      result.elapsed.toFixed(0),
    ]);
  }
  printTable(stepRows);
  console.log("The programs that ask for something get Ctrl-D at each question. Their runs are too short for a");
  console.log("rate of steps; the merge below gives it.");
  const lines = (offset) => Array.from({ length: 10000 }, (_, i) => `${i + 1} cle${String(2 * i + offset).padStart(6, "0")}`).join("\n") + "\n";
  const merge = await stepMode(browser, `${server.url}/interclassement2.html`, { "triFus.f1": lines(0), "triFus.f2": lines(1) });
  console.log(
    `\ninterclassement2 on two files of 10,000 lines: ${merge.steps.toLocaleString("en")} steps in ${merge.elapsed.toFixed(0)} ms, ` +
      `${Math.round(merge.perSecond).toLocaleString("en")} a second; at the end, JavaScript heap ${kilobytes(merge.memory.heap / 1024)} MB, ` +
      `program memory ${kilobytes(merge.memory.program / 1024)} MB.`,
  );
} finally {
  await browser.close();
  await server.close();
}
