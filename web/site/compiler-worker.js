// The compiler's Worker: clang, lld and binaryen.js work here, away from the
// page's thread, which stays free to draw and to answer keys while a build
// takes seconds. Once the page has handed over the compiler's files
// (compiler-files.js), the Worker says { loaded: true }, loads the compiler,
// then does the page's builds one at a time:
//
//   page → worker  { build: id, files: { path: bytes } }
//   worker → page  { progress: text }
//   worker → page  { built: id, ok, wasm, diagnostics }  or  { built: id, failure: text }

import { folder, listen } from "./compiler-files.js";
import { runClang, runLLVM } from "@yowasp/clang";
import binaryen from "binaryen";
import { Builder } from "./compile.js";

const progress = (text) => self.postMessage({ progress: text });
const shared = await folder("shared");
const prebuilt = await folder("prebuilt");
// The compiler's first run reads its files; a run with no arguments only
// does that.
await runClang(null, {}, { fetchProgress: () => {} });
const builder = new Builder({ runClang, runLLVM, binaryen }, shared, Object.keys(prebuilt).length ? prebuilt : null);
self.postMessage({ loaded: true });

let queue = Promise.resolve();
listen((data) => {
  if (data.build === undefined) return;
  queue = queue.then(async () => {
    try {
      const result = await builder.build(data.files, progress);
      self.postMessage({ built: data.build, ...result }, result.wasm ? [result.wasm.buffer] : []);
    } catch (e) {
      self.postMessage({ built: data.build, failure: String(e.message ?? e) });
    }
  });
});
