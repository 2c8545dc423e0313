// The site's compiler part, compilateur/, for "Modifier" (web/site/compiler.js
// loads it and says how): the compiler's files (@yowasp/clang's WebAssembly
// modules and the tar of its headers and libraries), the shared sources that
// a changed program includes (common/ and the host's support), and the
// shared routines already compiled, all laid end to end and cut into classic
// scripts of base64; and compilateur.js, their index and the code of the
// compiler's Worker and of the Worker that runs a changed program, in base64
// too. A teacher
// may remove the folder: the pages then say that "Modifier" needs it.
//
// The shared routines are compiled here, under Node, by the compiler the
// page uses (web/site/compile.js), once: the result is kept in
// WASM_BUILD/page-compiler/ and made again when a shared source changes.

import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);
const clang = path.join(web, "node_modules/@yowasp/clang/gen");
// The size of a piece before base64: pieces of 10 MB load fastest from disk.
const PIECE_SIZE = 10 * 1024 * 1024;

// The shared sources, by path from the top of the tree: the headers and
// sources of common/ that the WebAssembly build compiles (not the tests,
// nor the native console host), and the host's support.
function sharedSources() {
  const files = {};
  for (const name of fs.readdirSync(path.join(root, "common"), { recursive: true }).sort()) {
    if (!/\.(h|cc)$/.test(name) || /_test\.cc$/.test(name) || name === path.join("console", "host.cc")) continue;
    files[path.join("common", name)] = new Uint8Array(fs.readFileSync(path.join(root, "common", name)));
  }
  for (const name of ["wasi_console.cc", "wasi_host.cc"]) {
    files[`web/support/${name}`] = new Uint8Array(fs.readFileSync(path.join(web, "support", name)));
  }
  return files;
}

// The shared routines compiled by the page's compiler, from the cache when
// their sources have not changed.
async function prebuilt(shared, cache) {
  const hash = crypto.createHash("sha256");
  for (const [name, bytes] of Object.entries(shared)) hash.update(name).update(bytes);
  hash.update(fs.readFileSync(path.join(web, "site/compile.js")));
  const key = hash.digest("hex");
  const names = ["libcommon.a", "wasi_host.o"];
  if (fs.existsSync(path.join(cache, "key")) && fs.readFileSync(path.join(cache, "key"), "utf8") === key) {
    return Object.fromEntries(names.map((name) => [name, new Uint8Array(fs.readFileSync(path.join(cache, name)))]));
  }
  console.log("compiler-part: compiling the shared routines with the page's compiler (once)");
  const { runClang, runLLVM } = await import("@yowasp/clang");
  const { default: binaryen } = await import("binaryen");
  const { Builder } = await import("./site/compile.js");
  const objects = await new Builder({ runClang, runLLVM, binaryen }, shared).sharedObjects();
  fs.mkdirSync(cache, { recursive: true });
  for (const name of names) fs.writeFileSync(path.join(cache, name), objects[name]);
  fs.writeFileSync(path.join(cache, "key"), key);
  return objects;
}

async function bundle(entry, format) {
  const result = await esbuild.build({
    entryPoints: [path.join(web, "site", entry)],
    bundle: true,
    format,
    minify: true,
    target: "es2022",
    legalComments: "none",
    write: false,
    logLevel: "warning",
    // The compiler finds its files relative to its script, which a Worker
    // made from a Blob does not have; compiler-files.js answers by name.
    define: { "import.meta.url": '"https://compilateur.invalid/"' },
    // Their imports of Node's modules are made only under Node.
    external: ["node:*"],
  });
  return result.outputFiles[0].text;
}

// Writes SITE/compilateur/; wasmBuild is where the shared routines' cache is.
export async function writeCompilerPart(site, wasmBuild) {
  const folder = path.join(site, "compilateur");
  fs.mkdirSync(folder, { recursive: true });
  const shared = sharedSources();
  const files = [
    ...fs
      .readdirSync(clang)
      .filter((name) => name.endsWith(".wasm") || name.endsWith(".tar"))
      .sort()
      .map((name) => [`compiler/${name}`, fs.readFileSync(path.join(clang, name))]),
    ...Object.entries(shared).map(([name, bytes]) => [`shared/${name}`, bytes]),
    ...Object.entries(await prebuilt(shared, path.join(wasmBuild, "page-compiler"))).map(([name, bytes]) => [
      `prebuilt/${name}`,
      bytes,
    ]),
  ];
  const size = files.reduce((sum, [, bytes]) => sum + bytes.length, 0);
  const all = Buffer.alloc(size);
  const entries = [];
  let offset = 0;
  for (const [name, bytes] of files) {
    all.set(bytes, offset);
    entries.push({ name, offset, length: bytes.length });
    offset += bytes.length;
  }
  const pieces = Math.ceil(size / PIECE_SIZE);
  for (let piece = 0; piece < pieces; piece++) {
    const text = all.subarray(piece * PIECE_SIZE, (piece + 1) * PIECE_SIZE).toString("base64");
    fs.writeFileSync(
      path.join(folder, `morceau-${piece}.js`),
      `window.exercicesCompiler.pieces[${piece}] = "${text}";\n`,
    );
  }
  const index = { size, pieceSize: PIECE_SIZE, pieces, files: entries };
  // The code of the Workers goes in base64: binaryen.js holds its data in
  // strings of control characters, which JSON would write six bytes each.
  const code = async (entry, format) => Buffer.from(await bundle(entry, format)).toString("base64");
  const compilerWorker = await code("compiler-worker.js", "esm");
  const runWorker = await code("run-worker.js", "iife");
  fs.writeFileSync(
    path.join(folder, "compilateur.js"),
    `window.exercicesCompiler = ${JSON.stringify({ index, compilerWorker, runWorker, pieces: {} })};\n`,
  );
  const licences = [
    ["@yowasp/clang", "LICENSE.txt"],
    ["binaryen", "LICENSE"],
  ]
    .filter(([library, file]) => fs.existsSync(path.join(web, "node_modules", library, file)))
    .map(([library, file]) => `${library} (${file})\n\n${fs.readFileSync(path.join(web, "node_modules", library, file), "utf8")}`);
  fs.writeFileSync(
    path.join(folder, "LISEZMOI.txt"),
    "Le compilateur C++ des pages (clang, lld et la bibliothèque C++ pour WebAssembly, et binaryen),\n" +
      "dont « Modifier » a besoin. Sans ce dossier, les pages marchent, mais on ne peut plus y modifier les programmes.\n\n" +
      licences.join("\n\n"),
  );
}
