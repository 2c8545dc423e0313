// A worker thread of web/toolchain/build.mjs: runs the steps of the toolchain
// that the build hands it, one at a time, with the compiler loaded once.

import { parentPort } from "node:worker_threads";
import { runClang } from "@yowasp/clang";
import binaryen from "binaryen";
import { toolchain } from "./toolchain.mjs";

const tools = toolchain({ runClang, binaryen });
const loaded = tools.load();

const steps = {
  compile: (options) => tools.compile(options),
  precompileHeader: (options) => tools.precompileHeader(options),
  syntaxTree: (options) => tools.syntaxTree(options),
  // A program: linked, then made resumable.
  module: async ({ waits, ...options }) => tools.makeResumable(await tools.link(options), waits),
};

parentPort.on("message", async ({ id, step, options }) => {
  try {
    await loaded;
    parentPort.postMessage({ id, value: await steps[step](options) });
  } catch (error) {
    parentPort.postMessage({ id, error: error.message });
  }
});
