// The compiler's Worker: clang, lld and binaryen.js work here, away from the
// page's thread, which stays free to draw and to answer keys while a build
// takes seconds. Once the page has handed over the compiler's part
// (compiler-files.js), the Worker loads the compiler, says { loaded: true },
// or { failed: { start: text } } when it cannot start, then does the page's
// builds one at a time:
//
//   page → worker  { prepare: name }
//   worker → page  { prepared: name, headersMade }
//   page → worker  { build: id, program: name, files: { path: bytes }, steps, ahead }
//   worker → page  { progress: text }
//   worker → page  { built: id, ok, wasm, table, diagnostics }  or  { built: id, failure: { crash, detail } }
//
// prepare makes beforehand what the program's builds will need
// (compile.js, Builder.preparations); headersMade is how many precompiled
// headers the Worker has made itself so far, not finding them kept by an
// earlier page; steps asks for the program of the step mode, with its table
// of sites; ahead, a build made while the student types, which a build
// waited for goes before and a newer one cancels.

import { folder, givenKey, listen } from "./compiler-files.js";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { Builder, Cancelled, CompilerCrash } from "./compile.js";
import { headerStore } from "./header-store.js";

const progress = (text) => self.postMessage({ progress: text });

// The SHA-256 of the compiler's files and of the project's files its
// headers may include, which the kept headers are tied to (header-store.js);
// null where the browser computes none (a page neither served over HTTPS
// nor from this computer), and then nothing is kept. A served page's comes
// with the files (compiler-files.js), computed by the site's build.
async function digest(files) {
  if (!globalThis.crypto?.subtle) return null;
  const hex = (buffer) => [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
  const each = [];
  for (const name of Object.keys(files).sort()) each.push(`${name} ${hex(await crypto.subtle.digest("SHA-256", files[name]))}\n`);
  return hex(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(each.join(""))));
}

// The Worker's start. Its failure is told to the page by a message: a
// rejection here reaches no error handler of the page.
async function start() {
  const [files, objects, built, compilerFiles, given] = await Promise.all([folder("files"), folder("objects"), folder("build"), folder("compiler"), givenKey]);
  const json = (name) => JSON.parse(new TextDecoder().decode(built[name]));
  const builder = new Builder({ runClang, binaryen }, { build: json("build.json"), reads: json("reads.json"), steps: json("step-units.json"), files, objects });
  const tied = { ...compilerFiles, "build.json": built["build.json"], ...Object.fromEntries(Object.entries(files).map(([name, data]) => [`files/${name}`, data])) };
  const [key] = await Promise.all([given && globalThis.crypto?.subtle ? given : digest(tied), builder.load(() => {})]);
  try {
    if (key) builder.store = headerStore(key);
  } catch {
    // No IndexedDB here.
  }
  return builder;
}

let builder;
try {
  builder = await start();
  self.postMessage({ loaded: true });
} catch (e) {
  self.postMessage({ failed: { start: String(e?.message ?? e) } });
}

// What to make beforehand, one after the other. A build starts as soon as
// it is asked for: the builder runs the compiler's steps one at a time, a
// build's before those of the preparations still to come.
const preparations = [];
let working = false;

async function buildOne(data) {
  try {
    const result = await (data.steps ? builder.buildSteps : builder.build).call(builder, data.program, data.files, data.ahead ? () => {} : progress, { ahead: data.ahead });
    self.postMessage({ built: data.build, ...result }, result.wasm ? [result.wasm.buffer] : []);
  } catch (e) {
    // A build made ahead that a newer text cancelled (Cancelled); clang or
    // the linker ended on a fault of its own (CompilerCrash), or the build
    // on one of its own.
    self.postMessage({ built: data.build, failure: { cancelled: e instanceof Cancelled, crash: e instanceof CompilerCrash, detail: String(e?.message ?? e) } });
  }
}

async function work() {
  if (working) return;
  working = true;
  while (preparations.length > 0) {
    try {
      await preparations.shift()();
    } catch {
      // What could not be made beforehand is made, or fails, when a build
      // needs it.
    }
  }
  working = false;
}

if (builder) listen((data) => {
  if (data.prepare !== undefined) {
    preparations.push(...builder.preparations(data.prepare), async () => self.postMessage({ prepared: data.prepare, headersMade: builder.headersMade }));
    work();
  } else if (data.build !== undefined) buildOne(data);
});
