// What the browser tests and the benchmark share: a static file server for
// the built site on the loopback interface, and the two browsers the pages
// must work in, Debian's Chromium (driven by playwright-core) and Debian's
// Firefox ESR (driven by puppeteer-core over WebDriver BiDi). Neither tool's
// own browser builds are used: they would be downloaded from outside.
//
// Both browsers are driven through one small interface, a "tab", that acts
// as a person does: it opens an address, clicks a button by its name, fills
// a field by its label, presses keys and reads what is on the page.

import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import puppeteer from "puppeteer-core";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

// Serves the files under directory on 127.0.0.1 at a free port; resolves to
// { url, close }. It answers as a plain static server does, so that the
// browser's caches work as they would with a teacher's: each file with its
// type, .wasm as application/wasm, which WebAssembly.compileStreaming
// requires, and with Last-Modified and an ETag made of its size and time;
// the browser may keep it but asks again each time (no-cache), and a file
// unchanged since is answered 304 without its bytes.
export function serve(directory) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(directory, path.normalize(name === "/" ? "/index.html" : name));
    const stat = file.startsWith(directory + path.sep) ? fs.statSync(file, { throwIfNoEntry: false }) : undefined;
    if (!stat?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = {
      "content-type": types[path.extname(file)] ?? "application/octet-stream",
      "cache-control": "no-cache",
      etag: tag,
      "last-modified": stat.mtime.toUTCString(),
    };
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, { ...headers, "content-length": String(stat.size) });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => server.close(done)),
      }),
    );
  });
}

export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
export const firefoxPath = process.env.FIREFOX ?? "/usr/bin/firefox-esr";

const browserArguments = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Starts headless Chromium; Playwright gives it a fresh profile in a
// temporary directory, which it removes on close. The arguments keep it from
// reaching any site but the test's own server; more may be given.
export function launch(more = []) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [...browserArguments, ...more],
  });
}

// Starts headless Chromium with its profile in directory, which it keeps,
// as a visitor's browser keeps its caches from one visit to the next;
// resolves to its one browser context.
export function launchProfile(directory, more = []) {
  return chromium.launchPersistentContext(directory, {
    executablePath: chromiumPath,
    headless: true,
    args: [...browserArguments, ...more],
  });
}

// A script run in the page before its own, which fixes the calendar clock at
// the given milliseconds since 1970: Date.now() and new Date() give it.
const fixedClock = (milliseconds) => `(() => {
  const Real = Date;
  class Fixed extends Real {
    constructor(...parts) { if (parts.length === 0) super(${milliseconds}); else super(...parts); }
    static now() { return ${milliseconds}; }
  }
  window.Date = Fixed;
})();`;

// A script run in the page before its own, which starts each tab from clean
// storage: what a page of an earlier tab left in localStorage (a student's
// change, which makes a page enter "Modifier" by itself) is cleared before
// the tab's first page runs. A reload and the next pages of the same tab
// keep what it stores, as a visitor's do. The precompiled headers kept in
// IndexedDB stay: a page takes them or makes them, to the same effect.
const cleanStart = `(() => {
  try {
    if (sessionStorage.getItem("exercices-test-tab") === null) {
      localStorage.clear();
      sessionStorage.setItem("exercices-test-tab", "");
    }
  } catch {
    // A document without storage (about:blank) has nothing to clear.
  }
})();`;

// Playwright names keys "Control+d"; Puppeteer presses the modifier itself.
function splitKey(key) {
  const parts = key.split("+");
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// A tab of Chromium: open(url, { zone, clock }) gives one; close() closes
// what it ran in.
function chromiumTab(page, closing) {
  return {
    page,
    goto: (url) => page.goto(url),
    waitFor: (condition, argument, timeout) => page.waitForFunction(condition, argument, { timeout }),
    evaluate: (fn, argument) => page.evaluate(fn, argument),
    button: (name) => page.getByRole("button", { name, exact: true }),
    click: (name) => page.getByRole("button", { name, exact: true }).click(),
    fill: (label, text) => page.getByLabel(label, { exact: true }).fill(text),
    focusTerminal: () => page.getByRole("textbox", { name: /^Terminal/ }).focus(),
    press: (key) => page.keyboard.press(key),
    type: (text) => page.keyboard.type(text),
    // Clicks the button named name and resolves to the text of the file that
    // the click downloads.
    download: async (name) => {
      const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name, exact: true }).click()]);
      return fs.readFileSync(await download.path(), "utf8");
    },
    // The page's Workers, in the order they started, as Playwright gives
    // them (each tells "close" when it is ended).
    workers: () => page.workers(),
    close: closing,
  };
}

// A tab of Firefox, with the same methods. Puppeteer's queries by role walk
// Firefox's whole accessibility tree, seconds on a page with a long source:
// a control is found here by the text of its label or button instead.
function firefoxTab(page) {
  const control = (selector, name) =>
    page.waitForFunction(
      (selector, name) =>
        [...document.querySelectorAll(selector)].find(
          (node) => !node.closest("[hidden]") && (node.labels?.[0]?.textContent.trim() ?? node.textContent.trim()) === name,
        ),
      { timeout: 10000, polling: 50 },
      selector,
      name,
    );
  return {
    page,
    goto: (url) => page.goto(url),
    waitFor: (condition, argument, timeout) => page.waitForFunction(condition, { timeout, polling: 50 }, argument),
    evaluate: (fn, argument) => page.evaluate(fn, argument),
    click: async (name) => (await control("button", name)).click(),
    // The field is emptied and the text typed into it, as a person does.
    fill: async (label, text) => {
      const field = await control("input, textarea", label);
      await field.evaluate((node) => {
        node.focus();
        node.select();
      });
      await page.keyboard.press("Backspace");
      if (text !== "") await page.keyboard.type(text);
    },
    focusTerminal: () => page.evaluate(() => document.querySelector(".xterm-helper-textarea").focus()),
    press: async (key) => {
      const { modifiers, key: last } = splitKey(key);
      for (const modifier of modifiers) await page.keyboard.down(modifier);
      await page.keyboard.press(last);
      for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
    },
    type: (text) => page.keyboard.type(text),
    close: () => page.close(),
  };
}

// The browsers the tests run in, each { name, open(url, options), close() }:
// open resolves to a tab showing url, in the given time zone (an IANA name)
// and with the clock fixed at clock milliseconds when given. Each Chromium
// tab has a profile of its own unless shared is given: the tabs opened with
// shared keep what pages store in IndexedDB for each other, as a visitor's
// tabs do (Firefox's tabs always do). Every tab starts with localStorage
// cleared (cleanStart).
export async function chromiumBrowser() {
  const browser = await launch();
  const shared = new Map();
  return {
    name: "Chromium",
    browser,
    async open(url, { zone = "UTC", clock = null, viewport = { width: 1280, height: 800 }, shared: share = false } = {}) {
      const key = JSON.stringify([zone, viewport]);
      if (share && !shared.has(key)) shared.set(key, browser.newContext({ timezoneId: zone, viewport }));
      const context = share ? await shared.get(key) : await browser.newContext({ timezoneId: zone, viewport });
      const page = await context.newPage();
      await page.addInitScript(cleanStart);
      if (clock !== null) await page.addInitScript(fixedClock(clock));
      const tab = chromiumTab(page, share ? () => page.close() : () => context.close());
      tab.problems = [];
      page.on("pageerror", (error) => tab.problems.push(error.message));
      await page.goto(url);
      return tab;
    },
    close: () => browser.close(),
  };
}

// Firefox takes its time zone from TZ, so there is one Firefox per zone,
// started when first needed.
export async function firefoxBrowser() {
  const browsers = new Map();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-firefox-"));
  const start = (zone) =>
    puppeteer.launch({
      browser: "firefox",
      executablePath: firefoxPath,
      headless: true,
      userDataDir: path.join(profile, zone.replace(/\//g, "-")),
      env: { ...process.env, TZ: zone },
      extraPrefsFirefox: {
        "network.proxy.type": 0,
        "app.update.enabled": false,
        "browser.safebrowsing.malware.enabled": false,
        "browser.safebrowsing.phishing.enabled": false,
      },
    });
  return {
    name: "Firefox",
    async open(url, { zone = "UTC", clock = null, viewport = { width: 1280, height: 800 } } = {}) {
      if (!browsers.has(zone)) browsers.set(zone, start(zone));
      const browser = await browsers.get(zone);
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.evaluateOnNewDocument(cleanStart);
      if (clock !== null) await page.evaluateOnNewDocument(fixedClock(clock));
      const tab = firefoxTab(page);
      tab.problems = [];
      page.on("pageerror", (error) => tab.problems.push(error.message));
      await page.goto(url);
      return tab;
    },
    async close() {
      for (const browser of browsers.values()) await (await browser).close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
