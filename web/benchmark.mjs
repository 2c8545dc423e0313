// What the pages of the site cost a visitor: for each page, the weight of
// everything the browser fetches to show it, as served and gzipped, and over
// ten cold loads in headless Chromium the median time from the start of the
// navigation to DOMContentLoaded and to the program's first output on the
// screen (its prompt, for the programs that ask for something).
//
//   node web/benchmark.mjs [SITE [LOADS]]
//
// SITE is the built site (default build/web, from make web).

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { launch, serve } from "./test/browser.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const site = path.resolve(process.argv[2] ?? path.join(root, "build/web"));
const loads = Number(process.argv[3] ?? 10);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const kilobytes = (bytes) => (bytes / 1024).toFixed(1);

// One cold load of the page in a context of its own, with nothing cached.
// Resolves to the files fetched and the two times, in milliseconds.
async function load(browser, url, program) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const fetched = new Set();
    page.on("requestfinished", (request) => fetched.add(new URL(request.url()).pathname));
    await page.goto(url, { waitUntil: "load" });
    if (program) {
      await page.waitForFunction(() => window.programPage && window.programPage.firstOutput > 0, null, { timeout: 20000 });
    }
    const times = await page.evaluate(() => ({
      contentLoaded: performance.getEntriesByType("navigation")[0].domContentLoadedEventStart,
      firstOutput: window.programPage ? window.programPage.firstOutput : null,
    }));
    return { fetched, ...times };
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
const browser = await launch();
const rows = [];
try {
  for (const name of pages) {
    const program = name !== "index.html";
    const runs = [];
    for (let i = 0; i < loads; i++) runs.push(await load(browser, `${server.url}/${name}`, program));
    let raw = 0;
    let gzipped = 0;
    let wasm = 0;
    for (const file of runs[0].fetched) {
      const bytes = fs.readFileSync(path.join(site, file === "/" ? "index.html" : file));
      raw += bytes.length;
      gzipped += zlib.gzipSync(bytes).length;
      if (file.endsWith(".wasm")) wasm = bytes.length;
    }
    const contentLoaded = median(runs.map((run) => run.contentLoaded));
    const firstOutput = program ? median(runs.map((run) => run.firstOutput)) : null;
    rows.push({ name, files: runs[0].fetched.size, raw, gzipped, wasm, contentLoaded, firstOutput });
  }
} finally {
  await browser.close();
  await server.close();
}

const table = [
  ["page", "files", "KB", "KB gzip", "of which wasm KB", "DOMContentLoaded ms", "first output ms", "difference ms"],
  ...rows.map((row) => [
    row.name,
    String(row.files),
    kilobytes(row.raw),
    kilobytes(row.gzipped),
    row.wasm ? kilobytes(row.wasm) : "",
    row.contentLoaded.toFixed(0),
    row.firstOutput === null ? "" : row.firstOutput.toFixed(0),
    row.firstOutput === null ? "" : (row.firstOutput - row.contentLoaded).toFixed(0),
  ]),
];
const widths = table[0].map((_, column) => Math.max(...table.map((row) => row[column].length)));
for (const row of table) {
  console.log(row.map((cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join("  "));
}
console.log(`Medians of ${loads} cold loads each; gzip at zlib's default level; times from the start of the navigation.`);
