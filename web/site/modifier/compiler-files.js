// The start of the compiler's Worker (compiler-worker.js), which runs before
// the compiler's own code: it receives the compiler's files and puts in
// place of fetch() one that answers from them.
//
// The compiler fetches its own files (its WebAssembly modules and the tar of
// its headers and libraries) with fetch(), relative to its script. In the
// page they come instead as pieces of base64 that classic scripts hand over
// (compiler.js): the page first sends their index, { size, pieceSize,
// pieces, files: [{ name, offset, length }] }, then each piece as it loads,
// { piece, text }, which is decoded at its place at once. Once all are in,
// the files are there: the compiler's under compiler/, the project's files
// that a changed program may include under files/, the site build's objects
// of the shared routines and of the step sources' copies under objects/,
// and its description of the programs as build/build.json, with the files
// that each of its compilations read as build/reads.json and each copy's
// part of the site table as build/step-units.json.
//
// A served page sends instead the index of the plain files of compilateur/
// (compiler-part.mjs), { served: { key, files: [{ name, file, offset,
// length }] } }, and the Worker, started from its script in that folder,
// fetches them itself. The compiler's WebAssembly modules are compiled as
// they download, from the server's own response, which is what lets the
// browser keep their compiled code for the next visit; the compiler's own
// fetch() of a module is then answered by the module already compiled
// (compileStreaming below), since the response it would be given is made
// anew by the compiler's runtime and would not be kept. The Worker tells
// the page how far it is, { loading: fraction, waiting: [file, ...] }, and
// a file that cannot be had, { failed: { file, status } } (status: the
// server's, or none when there was no answer) or { failed: { file, short:
// true } } when it came damaged or not whole.
//
// This module also takes the page's other messages from the start, since
// the compiler's code takes a while to be ready (binaryen.js starts
// asynchronously): they wait until the Worker listens (listen()).

import { fromBase64 } from "../../bytes.mjs";

let hand;
export const files = new Promise((resolve) => (hand = resolve));
// The key that the kept headers are tied to, as the site's build computed
// it; null when the Worker is to compute it from the files.
let handKey;
export const givenKey = new Promise((resolve) => (handKey = resolve));
// The compiler's modules fetched from the server, by name: promises of
// compiled modules.
const modules = new Map();
const MODULE = "x-exercices-module";
const networkFetch = globalThis.fetch;

let index = null;
let bytes = null;
let received = 0;
let listener = null;
const waiting = [];

// A piece that does not decode to its size stops the load: the page is told
// ({ failed }) rather than left waiting for bytes that will not come.
self.onmessage = ({ data }) => {
  if (data.served) fromServer(data.served);
  else if (data.index) {
    handKey(null);
    index = data.index;
    bytes = new Uint8Array(index.size);
  } else if (data.text !== undefined) {
    const size = Math.min(index.pieceSize, index.size - data.piece * index.pieceSize);
    let piece = null;
    try {
      piece = fromBase64(data.text);
    } catch {
      // Not base64: told below as a piece of the wrong size.
    }
    if (piece?.length !== size) {
      self.postMessage({ failed: { piece: data.piece } });
      return;
    }
    bytes.set(piece, data.piece * index.pieceSize);
    received += piece.length;
    if (received === index.size) {
      hand(Object.fromEntries(index.files.map(({ name, offset, length }) => [name, bytes.subarray(offset, offset + length)])));
    }
  } else if (listener) listener(data);
  else waiting.push(data);
};

// The plain files of a served page, fetched beside this Worker's script.
function fromServer({ key, files: entries }) {
  const failed = (failure) => Object.assign(new Error(failure.file), { failure });
  const answer = async (file) => {
    let response;
    try {
      response = await networkFetch(new URL(file, self.location.href));
    } catch {
      throw failed({ file });
    }
    if (!response.ok) throw failed({ file, status: response.status });
    return response;
  };
  const byFile = new Map();
  for (const entry of entries) byFile.set(entry.file, [...(byFile.get(entry.file) ?? []), entry]);
  const total = entries.reduce((sum, { length }) => sum + length, 0);
  const waiting = new Set(byFile.keys());
  let done = 0;
  const arrived = (file) => {
    waiting.delete(file);
    done += byFile.get(file).reduce((sum, { length }) => sum + length, 0);
    self.postMessage({ loading: done / total, waiting: [...waiting] });
  };
  const got = {};
  const loads = [...byFile].map(async ([file, within]) => {
    if (file.endsWith(".wasm")) {
      // The module whole, or the compile fails: a short or damaged file is
      // no WebAssembly module. A server that does not send it as
      // application/wasm, which compileStreaming requires, still gives
      // the compiler, compiled from its bytes, but kept for no next visit.
      const compiled = answer(file).then((response) => {
        const typed = response.headers.get("content-type")?.split(";")[0].trim() === "application/wasm";
        return (typed ? WebAssembly.compileStreaming(response) : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes))).catch(() => {
          throw failed({ file, short: true });
        });
      });
      modules.set(file, compiled);
      await compiled;
    } else {
      const response = await answer(file);
      let bytes = null;
      try {
        bytes = new Uint8Array(await response.arrayBuffer());
      } catch {
        // Cut off on the way: told below as a file of the wrong size.
      }
      const size = Math.max(...within.map(({ offset, length }) => offset + length));
      if (bytes?.length !== size) throw failed({ file, short: true });
      for (const { name, offset, length } of within) got[name] = bytes.subarray(offset, offset + length);
    }
    arrived(file);
  });
  handKey(key);
  Promise.all(loads).then(
    () => hand(got),
    (error) => self.postMessage({ failed: error.failure ?? { file: "index.json", short: true } }),
  );
}

// The compiler's own compile of a module that this Worker has compiled
// already, told by the answer of fetch() below.
const streaming = WebAssembly.compileStreaming;
WebAssembly.compileStreaming = async (source) => {
  const response = await source;
  const name = response.headers.get(MODULE);
  return name !== null && modules.has(name) ? modules.get(name) : streaming.call(WebAssembly, response);
};

// The files under a folder of the index, by their names below it.
export async function folder(name) {
  const prefix = `${name}/`;
  const all = await files;
  return Object.fromEntries(
    Object.entries(all)
      .filter(([path]) => path.startsWith(prefix))
      .map(([path, data]) => [path.slice(prefix.length), data]),
  );
}

// Hands the page's other messages to handler, those that came first too.
export function listen(handler) {
  listener = handler;
  for (const data of waiting.splice(0)) handler(data);
}

globalThis.fetch = async (url) => {
  const name = String(url).split("/").pop();
  if (modules.has(name)) return new Response(new Uint8Array(0), { headers: { [MODULE]: name } });
  const data = (await folder("compiler"))[name];
  if (!data) return new Response(null, { status: 404 });
  const type = name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";
  return new Response(data, { headers: { "content-type": type, "content-length": String(data.length) } });
};
