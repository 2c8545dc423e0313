// The site's compiler part, compilateur/, for "Modifier" (web/site/modifier/compiler.js
// loads it and says how): the compiler's files (@yowasp/clang's WebAssembly
// modules and the tar of its headers and libraries); the project's files
// that a changed program may include; the objects of the libraries and of
// the step sources' instrumented copies, as the site's build compiled them
// (build/wasm/toolchain/objects/), each copy's part of the site table, and
// that build's description of the programs (build.json), so that the page
// builds a program as the site's build does (web/site/modifier/compile.js). The
// precompiled headers that speed up its compilations are made in the page,
// once the compiler is loaded: they would weigh more to download than to
// make. A teacher may remove the folder: the pages then say that "Modifier"
// needs it.
//
// Each file is there twice, for the two ways a page is opened. For a page
// opened from disk, which may run scripts but not fetch files, all are laid
// end to end and cut into classic scripts of base64 (morceau-N.js), and
// compilateur.js holds their index and the code of the compiler's Worker
// and of the Worker that runs a changed program, in base64 too. For a
// served page, they are plain files: the compiler's own under their own
// names, so that its WebAssembly modules are compiled as they download and
// the browser keeps the compiled code for the next visit; the project's
// laid end to end in projet.bin; index.json says where each one is; and
// the two Workers are scripts of their own (compilateur-worker.js,
// programme-worker.js), which the browser keeps as well.

import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";
import { buildFiles } from "./toolchain/toolchain.mjs";

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);
const clang = path.join(web, "node_modules/@yowasp/clang/gen");
// The size of a piece before base64: pieces of 10 MB load fastest from disk.
const PIECE_SIZE = 10 * 1024 * 1024;

// The project's files that a changed program's compilation may read, by
// path from the top of the tree: those that build.json lists for the
// programs of the pages (those with a step mode) and their libraries.
function projectFiles(build) {
  const files = buildFiles(build, build.programs.filter((program) => program.steps));
  return Object.fromEntries(files.map((file) => [file, fs.readFileSync(path.join(root, file))]));
}

// The objects of the libraries, by source path, and those of the
// instrumented copies of the step sources, by the copy's path (steps/SOURCE).
function builtObjects(build, wasmBuild) {
  const objects = {};
  const sources = [
    ...Object.values(build.libraries).flatMap((library) => library.sources),
    ...build.instrumented.map((unit) => `steps/${unit.source}`),
  ];
  for (const source of sources) {
    const object = path.join(wasmBuild, "toolchain/objects", `${source}.o`);
    if (!fs.existsSync(object)) throw new Error(`${object} is missing: build the programs first`);
    objects[source] = fs.readFileSync(object);
  }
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

// What the page's builder is given besides the compiler (web/site/modifier/compile.js):
// the site build's description, the project's files, the objects of the
// libraries and of the step sources' copies, all as bytes, the files that
// each compilation of the site's build read (reads.json), and each copy's
// part of the site table (step-units.json).
export function compilerPartFiles(wasmBuild) {
  const buildText = fs.readFileSync(path.join(wasmBuild, "build.json"));
  const build = JSON.parse(buildText);
  const readsText = fs.readFileSync(path.join(wasmBuild, "reads.json"));
  const unitsText = fs.readFileSync(path.join(wasmBuild, "step-units.json"));
  const bytes = (entries) => Object.fromEntries(Object.entries(entries).map(([name, data]) => [name, new Uint8Array(data)]));
  return {
    build,
    buildText,
    reads: JSON.parse(readsText),
    readsText,
    steps: JSON.parse(unitsText),
    unitsText,
    files: bytes(projectFiles(build)),
    objects: bytes(builtObjects(build, wasmBuild)),
  };
}

// The plain files of a served page: files is [name, bytes] as the index of
// the pieces names them. The compiler's files (compiler/NAME) are written
// as NAME, the others end to end in projet.bin. index.json gives, for
// each, the file it is in, where and its length, and the key that the
// precompiled headers kept in the browser are tied to (header-store.js):
// the digest of the compiler's files, the build's description and the
// project's files, which the Worker computes from the pieces the same way.
function writeServedFiles(folder, files) {
  const sha = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");
  const entries = [];
  const project = [];
  let offset = 0;
  for (const [name, bytes] of files) {
    if (name.startsWith("compiler/")) {
      const file = name.slice("compiler/".length);
      fs.writeFileSync(path.join(folder, file), bytes);
      entries.push({ name, file, offset: 0, length: bytes.length });
    } else {
      project.push(bytes);
      entries.push({ name, file: "projet.bin", offset, length: bytes.length });
      offset += bytes.length;
    }
  }
  fs.writeFileSync(path.join(folder, "projet.bin"), Buffer.concat(project));
  const tied = files
    .filter(([name]) => name.startsWith("compiler/") || name.startsWith("files/") || name === "build/build.json")
    .map(([name, bytes]) => [name.startsWith("files/") ? name : name.replace(/^(compiler|build)\//, ""), bytes])
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  const key = sha(tied.map(([name, bytes]) => `${name} ${sha(bytes)}\n`).join(""));
  fs.writeFileSync(path.join(folder, "index.json"), JSON.stringify({ key, files: entries }));
}

// Writes SITE/compilateur/ from the WebAssembly build in wasmBuild.
export async function writeCompilerPart(site, wasmBuild) {
  const folder = path.join(site, "compilateur");
  fs.mkdirSync(folder, { recursive: true });
  const part = compilerPartFiles(wasmBuild);
  const files = [
    ...fs
      .readdirSync(clang)
      .filter((name) => name.endsWith(".wasm") || name.endsWith(".tar"))
      .sort()
      .map((name) => [`compiler/${name}`, fs.readFileSync(path.join(clang, name))]),
    ...Object.entries(part.files).map(([name, bytes]) => [`files/${name}`, bytes]),
    ...Object.entries(part.objects).map(([name, bytes]) => [`objects/${name}`, bytes]),
    ["build/build.json", part.buildText],
    ["build/reads.json", part.readsText],
    ["build/step-units.json", part.unitsText],
  ];
  writeServedFiles(folder, files);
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
  // Both are classic scripts: Chromium starts no module Worker from a Blob
  // in a page opened from disk. The compiler's, which waits at its top level
  // (binaryen.js starts asynchronously), is bundled as a module, which has
  // no import or export left once bundled, and runs in an async function.
  const base64 = (code) => Buffer.from(code).toString("base64");
  const compilerWorker = base64(`(async () => {\n${await bundle("modifier/compiler-worker.js", "esm")}\n})();\n`);
  const runWorker = base64(await bundle("run/run-worker.js", "iife"));
  fs.writeFileSync(
    path.join(folder, "compilateur.js"),
    `window.exercicesCompiler = ${JSON.stringify({ index, compilerWorker, runWorker, pieces: {} })};\n`,
  );
  fs.writeFileSync(path.join(folder, "compilateur-worker.js"), Buffer.from(compilerWorker, "base64"));
  fs.writeFileSync(path.join(folder, "programme-worker.js"), Buffer.from(runWorker, "base64"));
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
      "@yowasp/clang (clang, lld, libc++, la bibliothèque C de WASI) : licence Apache 2.0 avec les exceptions de LLVM.\n\n" +
      licences.join("\n\n"),
  );
}
