// The browser test's checks of what "Modifier" does when a stage of a
// build fails, each [title, test(browser, url, site)], run by
// web/browser-test.mjs. Each fault is made as a test can make it: a server
// of the site that answers a file of compilateur/ with a 404 or cuts it
// short, a copy of the site on disk with a piece removed or cut, changes the compiler's Worker so that its start fails, it dies on
// a build or finds no IndexedDB, or makes the page's localStorage refuse
// every change; a header kept in IndexedDB is damaged in place. Each is
// checked as a student meets it: the French text that says what happened,
// the change still in the editor, and the page still able to run a
// program. The student's own mistakes that the compiler or the step
// mode's instrumenter refuses are checked in "Compilation" too.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after } from "node:test";
import { fileURLToPath } from "node:url";
import { compileTimeout, done, ended, modify, replaceAll, state, until } from "./modifier-checks.mjs";

const root = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));
const program = "doublement1";
const file = "doublement/doublement1.cc";
const statement = "writeLine(FORMAT(I, 2), FORMAT(PUISS, 10));";

// The compiler's Worker, changed: code run before its own.
const beforeWorker = (name, read, before) => (name === "compilateur/compilateur-worker.js" ? { body: Buffer.concat([Buffer.from(before), read(null)]) } : undefined);

// The first half of a file: one cut short on the way.
const half = (read) => {
  const bytes = read(null);
  return { body: bytes.subarray(0, Math.floor(bytes.length / 2)) };
};

// Each fault: what the server answers for a file of the site (its path
// under the site, and read(encoding) its contents, text by default), or
// undefined to serve it as it is.
const faults = {
  "sans-compilateur": (name) => (name.startsWith("compilateur/") ? { status: 404 } : undefined),
  "module-404": (name) => (name === "compilateur/llvm.core.wasm" ? { status: 404 } : undefined),
  "module-court": (name, read) => (name === "compilateur/llvm.core.wasm" ? half(read) : undefined),
  "projet-court": (name, read) => (name === "compilateur/projet.bin" ? half(read) : undefined),
  "script-404": (name) => (name === "compilateur/compilateur-worker.js" ? { status: 404 } : undefined),
  // The description of the programs moved out of its folder: the Worker's
  // start finds none, and fails at its top level.
  demarrage: (name, read) => (name === "compilateur/index.json" ? { body: read().replace('"build/build.json"', '"ailleurs/build.json"') } : undefined),
  // The Worker throws, as one that fails does, on a build whose files hold
  // the word "panne".
  panne: (name, read) =>
    beforeWorker(
      name,
      read,
      'self.addEventListener("message", ({ data }) => { if (data.build !== undefined && Object.values(data.files).some((bytes) => new TextDecoder().decode(bytes).includes("panne"))) throw new Error("panne"); });\n',
    ),
  "sans-indexeddb": (name, read) => beforeWorker(name, read, 'IDBFactory.prototype.open = function () { throw new DOMException("refusé", "SecurityError"); };\n'),
  // A server that does not know the type of .wasm files.
  "sans-type-wasm": (name, read) => (name.endsWith(".wasm") ? { body: read(null), type: "application/octet-stream" } : undefined),
  "stockage-plein": (name, read) =>
    name.endsWith(".html")
      ? {
          body: read().replace(
            "<head>",
            '<head>\n<script>Storage.prototype.setItem = function () { throw new DOMException("plein", "QuotaExceededError"); };</script>',
          ),
        }
      : undefined,
  // The site as it is, at an address of its own: its own storage.
  entetes: () => undefined,
};

// A server of the site with the faults: the site with fault F is at
// /F/. Started by the first check that needs it.
let server = null;
function faultServer(site) {
  server ??= new Promise((resolve) => {
    const listening = http.createServer((request, response) => {
      const [, fault, ...rest] = decodeURIComponent(new URL(request.url, "http://localhost").pathname).split("/");
      const name = path.posix.normalize(rest.join("/"));
      const full = path.join(site, name);
      if (!(fault in faults) || name.startsWith("..") || !fs.statSync(full, { throwIfNoEntry: false })?.isFile()) {
        response.writeHead(404).end();
        return;
      }
      const answer = faults[fault](name, (encoding = "utf8") => fs.readFileSync(full, encoding));
      const type = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" }[path.extname(name)];
      if (answer?.status) {
        response.writeHead(answer.status).end();
        return;
      }
      response.writeHead(200, { "content-type": answer?.type ?? type ?? "application/octet-stream", "cache-control": "no-store" });
      if (answer) response.end(answer.body);
      else fs.createReadStream(full).pipe(response);
    });
    listening.listen(0, "127.0.0.1", () => resolve({ url: `http://127.0.0.1:${listening.address().port}`, close: () => new Promise((closed) => listening.close(closed)) }));
  });
  return server;
}
after(async () => server && (await (await server).close()));

// axe-core finds nothing to say of the page as it is.
async function accessible(tab) {
  await tab.page.addScriptTag({ path: path.join(root, "web/node_modules/axe-core/axe.min.js") });
  const violations = await tab.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
  assert.deepEqual(violations, []);
}

const status = (tab) => tab.evaluate(() => document.getElementById("status").textContent);
const modifyStatus = (tab) => tab.evaluate(() => document.getElementById("modify-status").textContent);
const editorText = (tab) => tab.evaluate((file) => document.querySelector(`.editor[data-file="${file}"] .cm-content`).innerText, file);

// Opens doublement1 on the site with the fault, in "Modifier", its loop's
// line changed.
const modified = 'writeLine("Modifié"_latin1);';
async function faulty(browser, site, fault, replacement = modified) {
  const { url } = await faultServer(site);
  const tab = await modify(browser, `${url}/${fault}`, program);
  await replaceAll(tab, file, statement, replacement);
  return tab;
}

// The worked example runs as before, once the changed line is put back:
// the page is still usable.
async function originalRuns(tab, runs, changed) {
  await replaceAll(tab, file, changed, statement);
  await tab.click("Lancer");
  await until(tab, ended, runs, "ran the worked example", compileTimeout);
  assert.equal(await state(tab), "ended", await status(tab));
  assert.match(await tab.evaluate(() => window.programPage.stdout), /1024/);
}

// A part of compilateur/ that the page cannot have: "Lancer" says in
// French which part and what to do, in the status lines, at once and each
// time it is pressed again; the change stays in the editor.
const missing = (file, status) =>
  new RegExp(
    `^Le programme n'a pas pu être chargé : le fichier compilateur/${file.replace(/\./g, "\\.")} n'a pas pu être lu${status ? ` \\(réponse ${status} du serveur\\)` : ""}\\. Rechargez la page ; si cela recommence, demandez à l'enseignant de remettre le dossier compilateur/ du site en entier\\.$`,
  );
const short = (file) => new RegExp(`^Le programme n'a pas pu être chargé : le fichier compilateur/${file.replace(/\./g, "\\.")} est incomplet ou abîmé\\. Rechargez la page`);
const loadFaults = [
  ["sans-compilateur", /^Le programme n'a pas pu être chargé : « Modifier » et « Écrire » ont besoin du compilateur, qui n'est pas dans ce site : le dossier compilateur\/ en a été retiré\. Demandez à l'enseignant de le remettre\.$/],
  ["module-404", missing("llvm.core.wasm", 404)],
  ["module-court", short("llvm.core.wasm")],
  ["projet-court", short("projet.bin")],
  // Firefox reports, as an error of the page, the Worker it did not start.
  ["script-404", missing("compilateur-worker.js", 404), /^Loading Worker from .*compilateur-worker\.js.* was blocked/],
  ["demarrage", /^Le programme n'a pas pu être chargé : le compilateur n'a pas pu démarrer\. Rechargez la page/],
];

// The same from disk, where the compiler comes as scripts of base64: the
// site copied, one of its scripts removed or cut short.
const diskFaults = [
  ["morceau-absent", (folder) => fs.rmSync(path.join(folder, "morceau-1.js")), missing("morceau-1.js")],
  [
    "morceau-court",
    (folder) => {
      const text = fs.readFileSync(path.join(folder, "morceau-1.js"), "latin1");
      fs.rmSync(path.join(folder, "morceau-1.js"));
      fs.writeFileSync(path.join(folder, "morceau-1.js"), `${text.slice(0, 4 * Math.floor(text.length / 8))}";\n`, "latin1");
    },
    short("morceau-1.js"),
  ],
];

// A copy of the site made of links to its files, in a folder to remove.
function siteCopy(site) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-site-"));
  const copied = spawnSync("cp", ["-al", `${site}/.`, copy]);
  assert.equal(copied.status, 0, String(copied.stderr));
  return copy;
}

// The page says said, at "Lancer" and each time it is pressed again, in
// both status lines; the change stays in the editor, and the worked
// example still runs. The page reports no error, but for what the browser
// says itself (browserSays).
async function unavailable(tab, fault, said, browserSays = null) {
  for (const runs of [2, 3]) {
    await tab.click("Lancer");
    await until(tab, ended, runs, `gave up the build (${fault})`, compileTimeout);
    assert.equal(await state(tab), "failed", fault);
    assert.match(await status(tab), said, fault);
    const modifier = await modifyStatus(tab);
    assert.equal(modifier, (await status(tab)).replace(/^Le programme n'a pas pu être chargé : (.)/, (_, first) => first.toUpperCase()), fault);
  }
  assert.match(await editorText(tab), /writeLine\("Modifié"_latin1\);/, `${fault}: the change is kept`);
  assert.equal(await tab.evaluate(() => document.getElementById("compilation").hidden), true, `${fault}: no compiler's text to show`);
  await originalRuns(tab, 4, modified);
  assert.deepEqual(
    tab.problems.filter((problem) => !browserSays?.test(problem)),
    [],
    "errors in the page",
  );
}

async function compilerUnavailableFromDisk(browser, url, site) {
  for (const [fault, damage, said] of diskFaults) {
    const copy = siteCopy(site);
    damage(path.join(copy, "compilateur"));
    const tab = await modify(browser, `file://${copy}`, program);
    try {
      await replaceAll(tab, file, statement, modified);
      await unavailable(tab, fault, said);
    } finally {
      await done(tab);
      fs.rmSync(copy, { recursive: true, force: true });
    }
  }
}

async function compilerUnavailable(browser, url, site) {
  for (const [fault, said, browserSays] of loadFaults) {
    const tab = await faulty(browser, site, fault);
    try {
      await unavailable(tab, fault, said, browserSays);
    } finally {
      await done(tab);
    }
  }
}

// The compiler's Worker dies during a build: that build fails in French,
// the next "Lancer" starts a new Worker, which builds and runs the change.
async function workerDies(browser, url, site) {
  const tab = await faulty(browser, site, "panne", 'writeLine("panne"_latin1);');
  try {
    await tab.click("Lancer");
    await until(tab, ended, 2, "gave up the build", compileTimeout);
    assert.equal(await state(tab), "failed");
    assert.match(await status(tab), /^Le programme n'a pas pu être chargé : le compilateur s'est arrêté pendant son travail .*« Lancer » le redémarre/);
    assert.match(await editorText(tab), /writeLine\("panne"_latin1\);/, "the change is kept");
    await replaceAll(tab, file, 'writeLine("panne"_latin1);', 'writeLine("en marche"_latin1);');
    await tab.click("Lancer");
    await until(tab, ended, 3, "ran the change on a new compiler", compileTimeout);
    assert.equal(await state(tab), "ended", await status(tab));
    assert.match(await tab.evaluate(() => window.programPage.stdout), /^en marche\n/);
  } finally {
    await done(tab);
  }
}

// The kept headers' database, from the page: each header with whether its
// digest is that of its bytes; with damage, each header's bytes are
// damaged first, their digests left as they were.
const keptHeaders = (tab, damage = false) =>
  tab.evaluate(
    (damage) =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open("exercices-compilateur");
        request.onerror = () => reject(request.error);
        request.onsuccess = async () => {
          const database = request.result;
          if (!database.objectStoreNames.contains("entetes")) return resolve([]);
          const read = (mode) => database.transaction("entetes", mode).objectStore("entetes");
          const values = await new Promise((done) => (read("readonly").getAll().onsuccess = ({ target }) => done(target.result)));
          const keys = await new Promise((done) => (read("readonly").getAllKeys().onsuccess = ({ target }) => done(target.result)));
          const found = [];
          for (const [index, value] of values.entries()) {
            if (damage) {
              value.bytes = value.bytes.map((byte, at) => (at > 1000 && at % 7 === 0 ? byte ^ 0x55 : byte));
              await new Promise((done) => (read("readwrite").put(value, keys[index]).onsuccess = done));
            }
            const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", value.bytes));
            found.push(digest.every((byte, at) => byte === value.digest[at]));
          }
          database.close();
          resolve(found);
        };
      }),
    damage,
  );

// A header damaged in IndexedDB: the next page's build finds it wrong,
// makes it again and runs the change; what is kept is whole again.
async function damagedHeader(browser, url, site) {
  const tab = await faulty(browser, site, "entetes");
  try {
    await until(tab, () => /prêt/.test(document.getElementById("modify-status").textContent), null, "loaded the compiler", compileTimeout);
    for (let tries = 0; (await keptHeaders(tab)).length === 0; tries++) {
      assert.ok(tries < 100, "a header is kept");
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.ok((await keptHeaders(tab, true)).every((whole) => !whole), "the headers are damaged");
    // The page comes back in "Modifier", and runs the change it kept when
    // asked.
    await tab.goto(tab.page.url());
    await until(tab, () => window.programPage.state === "ready", null, "came back with the change");
    await tab.click("Lancer");
    await until(tab, ended, 1, "ran the change", compileTimeout);
    assert.equal(await state(tab), "ended", await status(tab));
    assert.match(await tab.evaluate(() => window.programPage.stdout), /^Modifié\n/);
    // Found damaged when read, the header was made again before the
    // build, and kept.
    for (let headers = await keptHeaders(tab), tries = 0; headers.length === 0 || !headers.every((whole) => whole); headers = await keptHeaders(tab), tries++) {
      assert.ok(tries < 100, `the damaged header is made again and kept (${headers})`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  } finally {
    await tab.evaluate(() => indexedDB.deleteDatabase("exercices-compilateur")).catch(() => {});
    await done(tab);
  }
}

// No IndexedDB in the compiler's Worker: the headers are made for this
// page only; a server that sends the compiler's modules with a type other
// than application/wasm: they are compiled from their bytes. The change
// runs either way.
async function noIndexedDB(browser, url, site) {
  for (const fault of ["sans-indexeddb", "sans-type-wasm"]) {
    const tab = await faulty(browser, site, fault);
    try {
      await tab.click("Lancer");
      await until(tab, ended, 2, `ran the change (${fault})`, compileTimeout);
      assert.equal(await state(tab), "ended", `${fault}: ${await status(tab)}`);
      assert.match(await tab.evaluate(() => window.programPage.stdout), /^Modifié\n/, fault);
    } finally {
      await done(tab);
    }
  }
}

// localStorage refuses every change: the page says so once, in French,
// offers "Télécharger", and edits on.
async function storageFull(browser, url, site) {
  const tab = await faulty(browser, site, "stockage-plein");
  try {
    const notices = () =>
      tab.evaluate(() => [...document.querySelectorAll('[role="alert"]')].filter((node) => !node.hidden && node.textContent).map((node) => node.textContent));
    await replaceAll(tab, file, 'writeLine("Modifié"_latin1);', 'writeLine("Encore"_latin1);');
    assert.deepEqual(await notices(), [
      "Ce navigateur refuse de garder la modification (stockage plein ou interdit) : elle sera perdue si la page est fermée ou rechargée. « Télécharger » l'enregistre dans un fichier.",
    ]);
    assert.ok(await tab.evaluate(() => [...document.querySelectorAll("button")].some((button) => button.textContent === "Télécharger" && !button.hidden)), "Télécharger is offered");
    assert.match(await editorText(tab), /writeLine\("Encore"_latin1\);/);
    await accessible(tab);
  } finally {
    await done(tab);
  }
}

// The student's mistakes, each made in the editor of one page, "Lancer"
// (or "Pas à pas") pressed, then the line put back: what "Compilation"
// shows first, the place as a button to the line (or as text, for the
// linker's), the French sentence, the focus on it, and the line marked.
// from: the text changed (the loop's line unless said); at: the text of
// the line the mistake is shown at, or null for none.
const mistakes = [
  { what: "writeLine of a C string", change: 'writeLine("Fin");', at: 'writeLine("Fin");', says: "_latin1" },
  { what: "writeLine of an int", change: "int K = I; writeLine(K);", at: "writeLine(K);", says: "std::int16_t" },
  { what: "std::cout without its header", change: "std::cout << PUISS;", at: "std::cout << PUISS;", says: "#include <iostream>" },
  {
    what: "a routine declared and never defined",
    from: "int main() {",
    change: "void doubler();\nint main() {\n    doubler();",
    place: "Erreur : à l'édition des liens",
    says: "« doubler() » est appelé mais n'est défini nulle part",
    axe: true,
  },
  {
    what: "a declaration in a condition, in the step mode",
    change: `if (int x = PUISS) PUISS = x; ${statement}`,
    steps: true,
    at: "if (int x = PUISS)",
    says: "« Pas à pas » ne suit pas une déclaration dans une condition",
  },
];

// The search panel's fields take a line end as \n.
const typed = (text) => text.replace(/\n/g, "\\n");

async function studentMistakes(browser, url) {
  const tab = await modify(browser, url, program);
  try {
    for (const { what, from = statement, change, steps, place, at, says, axe } of mistakes) {
      await replaceAll(tab, file, typed(from), typed(change));
      await tab.click(steps ? "Pas à pas" : "Lancer");
      await until(
        tab,
        (says) => window.programPage.state === "failed" && document.querySelector("#compilation .diagnostic.error .explanation")?.textContent.includes(says),
        says,
        `refused ${what}`,
        compileTimeout,
      );
      const shown = await tab.evaluate(() => {
        const first = document.querySelector("#compilation .diagnostic.error");
        const focused = document.activeElement;
        return {
          place: first.querySelector(".place").textContent,
          button: first.querySelector(".place").tagName === "BUTTON",
          explanation: first.querySelector(".explanation")?.textContent ?? "",
          focused: first.contains(focused) || focused === document.getElementById("compilation"),
          marked: [...document.querySelectorAll(".editor .cm-lintRange-error, .editor .cm-lintPoint-error")].map((mark) => mark.closest(".cm-line").textContent),
          lines: [...document.querySelectorAll(".editor .cm-line")].map((line) => line.textContent),
          status: document.getElementById("status").textContent,
        };
      });
      if (at) {
        const line = shown.lines.findIndex((text) => text.includes(at)) + 1;
        assert.equal(shown.place, `Erreur : ${file}, ligne ${line}`, what);
        assert.ok(shown.button, `${what}: the place takes the cursor to the line`);
        assert.ok(shown.marked.some((text) => text.includes(at)), `${what}: the line is marked (${shown.marked})`);
      } else {
        assert.equal(shown.place, place, what);
      }
      assert.ok(shown.explanation.includes(says), `${what}: ${shown.explanation}`);
      assert.ok(shown.focused, `${what}: the focus is on the first error`);
      assert.match(shown.status, /ne compile pas|voyez « Compilation »/, what);
      if (axe) await accessible(tab);
      await replaceAll(tab, file, typed(change), typed(from));
    }
    // clang itself fails on a recursion too deep for its stack.
    const deep = "template <int N> struct A { static const int v = A<N - 1>::v + 1; };\ntemplate <> struct A<0> { static const int v = 0; };\nint main() {\n    PUISS = A<1000>::v;";
    await replaceAll(tab, file, "int main() {", typed(deep));
    await tab.click("Lancer");
    const runs = 1 + mistakes.filter(({ steps }) => !steps).length + 1;
    await until(tab, (runs) => window.programPage.runs === runs && window.programPage.state === "failed", runs, "gave up on clang's crash", compileTimeout);
    assert.match(await tab.evaluate(() => document.getElementById("status").textContent), /^Le programme n'a pas pu être chargé : le compilateur a planté sur ce programme/);
  } finally {
    await done(tab);
  }
}

export const failureChecks = [
  ["Modifier: a compiler that cannot be had is said in French, which part and what to do", compilerUnavailable],
  ["Modifier: from disk, a piece of the compiler that cannot be had is said in French", compilerUnavailableFromDisk],
  ["Modifier: a compiler's Worker that dies fails its build, and the next build starts a new one", workerDies],
  ["Modifier: a header damaged in IndexedDB is made again", damagedHeader],
  ["Modifier: without IndexedDB, or from a server that does not know .wasm, the change compiles and runs", noIndexedDB],
  ["Modifier: localStorage full is said once, with Télécharger", storageFull],
  ["Modifier: the student's mistakes shown at their lines with French sentences", studentMistakes],
];
