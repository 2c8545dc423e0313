// The compiler's Worker: clang, lld and binaryen.js work here, away from the
// page's thread, which stays free to draw and to answer keys while a build
// takes seconds. Once the page has handed over the compiler's part
// (compiler-files.js), the Worker loads the compiler, says { loaded: true },
// then does the page's builds one at a time:
//
//   page → worker  { prepare: name }
//   worker → page  { prepared: name }
//   page → worker  { build: id, program: name, files: { path: bytes }, steps, ahead }
//   worker → page  { progress: text }
//   worker → page  { built: id, ok, wasm, table, diagnostics }  or  { built: id, failure: text }
//
// prepare makes beforehand what the program's builds will need
// (compile.js, Builder.preparations); steps asks for the program of the step
// mode, with its table of sites; ahead, a build made while the student
// types, which a build waited for goes before and a newer one cancels.

import { folder, listen } from "./compiler-files.js";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { Builder } from "./compile.js";
import { headerStore } from "./header-store.js";

const progress = (text) => self.postMessage({ progress: text });
const [files, objects, built, compilerFiles] = await Promise.all([folder("files"), folder("objects"), folder("build"), folder("compiler")]);
const json = (name) => JSON.parse(new TextDecoder().decode(built[name]));
const compiler = Object.entries(compilerFiles)
  .map(([name, data]) => `${name} ${data.length}`)
  .join(", ");
let store = null;
try {
  store = headerStore(compiler);
} catch {
  // No IndexedDB here.
}
const builder = new Builder({ runClang, binaryen }, { build: json("build.json"), reads: json("reads.json"), files, objects, store });
await builder.load(() => {});
self.postMessage({ loaded: true });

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
    self.postMessage({ built: data.build, failure: String(e.message ?? e) });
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

listen((data) => {
  if (data.prepare !== undefined) {
    preparations.push(...builder.preparations(data.prepare), async () => self.postMessage({ prepared: data.prepare }));
    work();
  } else if (data.build !== undefined) buildOne(data);
});
