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
// This module also takes the page's other messages from the start, since
// the compiler's code takes a while to be ready (binaryen.js starts
// asynchronously): they wait until the Worker listens (listen()).

import { fromBase64 } from "../../bytes.mjs";

let hand;
export const files = new Promise((resolve) => (hand = resolve));

let index = null;
let bytes = null;
let received = 0;
let listener = null;
const waiting = [];

// A piece that does not decode to its size stops the load: the page is told
// ({ failed }) rather than left waiting for bytes that will not come.
self.onmessage = ({ data }) => {
  if (data.index) {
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
  const data = (await folder("compiler"))[name];
  if (!data) return new Response(null, { status: 404 });
  const type = name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream";
  return new Response(data, { headers: { "content-type": type, "content-length": String(data.length) } });
};
