// The page's side of the compiler's Worker (web/site/modifier/compiler.js),
// under Node, with a stand-in for the Worker that answers only when the
// test says so: a Worker busy with a step of the compiler answers nothing.
//
//   node --test web/test/compiler-test.mjs

import assert from "node:assert/strict";
import { test } from "node:test";
import { Compiler } from "../site/modifier/compiler.js";

function standIn() {
  const worker = {
    sent: [],
    postMessage(message) {
      this.sent.push(message);
    },
    terminate() {},
    answer(data) {
      this.onmessage({ data: { built: this.sent.at(-1).build, ...data } });
    },
  };
  return { worker, compiler: new Compiler(worker, "") };
}

const program = "doublement1";
const text = { "doublement/doublement1.cc": "int main() {}\n", "doublement/aide.h": "#pragma once\n" };
const sameText = { "doublement/aide.h": "#pragma once\n", "doublement/doublement1.cc": "int main() {}\n" };

test("a build finished before from the same files is answered by the page while the Worker is busy", async () => {
  const { worker, compiler } = standIn();
  const first = compiler.build(program, text);
  assert.equal(worker.sent.length, 1);
  worker.answer({ ok: true, wasm: new Uint8Array([0, 0x61, 0x73, 0x6d]), diagnostics: "avertissement" });
  const built = await first;

  // The Worker answers nothing from now on.
  const again = await compiler.build(program, sameText);
  assert.equal(worker.sent.length, 1, "the same text asks the Worker nothing");
  assert.deepEqual([...again.wasm], [0, 0x61, 0x73, 0x6d]);
  assert.equal(again.diagnostics, "avertissement");
  built.wasm[0] = 9;
  assert.equal((await compiler.build(program, text)).wasm[0], 0, "each caller has its own module");

  compiler.build(program, text, () => {}, true);
  compiler.build(program, { ...text, "doublement/doublement1.cc": "int main() { }\n" });
  assert.equal(worker.sent.length, 3, "the step mode's build and another text go to the Worker");
});

test("a build made ahead serves the Lancer of the same text; a refused one is answered again, a failed one asked again", async () => {
  const { worker, compiler } = standIn();
  const ahead = compiler.build(program, text, () => {}, false, true);
  worker.answer({ ok: true, wasm: new Uint8Array([1]), diagnostics: "" });
  await ahead;
  assert.deepEqual([...(await compiler.build(program, text)).wasm], [1]);
  assert.equal(worker.sent.length, 1);

  const wrong = { "doublement/doublement1.cc": "int main() {\n" };
  const refused = compiler.build(program, wrong);
  worker.answer({ ok: false, wasm: null, diagnostics: "doublement/doublement1.cc:1:13: error: expected '}'" });
  await refused;
  const told = await compiler.build(program, wrong);
  assert.equal(worker.sent.length, 2);
  assert.deepEqual([told.ok, told.wasm], [false, null]);
  assert.match(told.diagnostics, /expected '}'/);

  const crashing = { "doublement/doublement1.cc": "int main() { return 1; }\n" };
  const failed = compiler.build(program, crashing);
  worker.answer({ failure: { crash: true, cancelled: false, detail: "unreachable" } });
  await assert.rejects(failed);
  compiler.build(program, crashing);
  assert.equal(worker.sent.length, 4, "a build that failed is built again");

  const cancelled = compiler.build(program, wrong, () => {}, true, true);
  worker.answer({ failure: { crash: false, cancelled: true, detail: "build cancelled" } });
  await assert.rejects(cancelled, (error) => error.cancelled === true);
  compiler.build(program, wrong, () => {}, true);
  assert.equal(worker.sent.length, 6, "a build made ahead and cancelled is built when asked for");
});
