// The compiler's Worker: clang, lld and binaryen.js work here, away from the
// page's thread, which stays free to draw and to answer keys while a build
// takes seconds. Once the page has handed over the compiler's part
// (compiler-files.js), the Worker loads the compiler, says { loaded: true },
// then does the page's builds one at a time:
//
//   page → worker  { build: id, program: name, files: { path: bytes }, steps }
//   worker → page  { progress: text }
//   worker → page  { built: id, ok, wasm, table, diagnostics }  or  { built: id, failure: text }
//
// steps asks for the program of the step mode, with its table of sites.

import { folder, listen } from "./compiler-files.js";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { Builder } from "./compile.js";

const progress = (text) => self.postMessage({ progress: text });
const [files, objects, [build], headers] = await Promise.all([folder("files"), folder("objects"), folder("build").then(Object.values), folder("header")]);
// The precompiled header, { path, text, bytes }, when the part has one.
const [headerPath] = Object.keys(headers).filter((name) => !name.endsWith(".pch"));
const header = headerPath ? { path: headerPath, text: headers[headerPath], bytes: headers[`${headerPath}.pch`] } : null;
const builder = new Builder({ runClang, binaryen }, { build: JSON.parse(new TextDecoder().decode(build)), files, objects, header });
await builder.load(() => {});
self.postMessage({ loaded: true });

let queue = Promise.resolve();
listen((data) => {
  if (data.build === undefined) return;
  queue = queue.then(async () => {
    try {
      const result = await (data.steps ? builder.buildSteps : builder.build).call(builder, data.program, data.files, progress);
      self.postMessage({ built: data.build, ...result }, result.wasm ? [result.wasm.buffer] : []);
    } catch (e) {
      self.postMessage({ built: data.build, failure: String(e.message ?? e) });
    }
  });
});
