// "Télécharger" and "Ouvrir" of "Modifier": the exercise's changed files
// saved to the student's disk, and files loaded back from it.
//
// One changed file is saved as itself. Several go into one zip file whose
// entries keep their paths in the project (motif/motif2.cc, motif/recherche.h):
// unzipped at the top of the project, they take the place of the originals,
// and the project's own make builds the changed program. The zip is written
// here, stored without compression (sources of a few kilobytes gain nothing
// worth a compressor), each entry with its CRC-32 as the format requires.
// "Ouvrir" takes such a zip back, or the files themselves, and accepts only
// the exercise's own file names, so that a file of another exercise is not
// put in place of one of this one by mistake.

const encoder = new TextEncoder();

// The CRC-32 of the zip format (polynomial 0xEDB88320, reflected), by table.
const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// The time and date of an entry, in the form of MS-DOS that zip keeps: local
// time, to two seconds, from 1980.
function dosTime(date) {
  const year = Math.max(date.getFullYear(), 1980);
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// A zip file of entries, each { name, bytes }, stored; names are UTF-8
// (flag bit 11), and the entries say they were made on Unix with the mode
// rw-r--r--, so that unzip gives the files ordinary permissions.
export function storedZip(entries, when = new Date()) {
  const { time, date } = dosTime(when);
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, bytes } of entries) {
    const nameBytes = encoder.encode(name);
    const crc = crc32(bytes);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, 10, true);
    local.setUint16(6, 0x0800, true);
    local.setUint16(8, 0, true);
    local.setUint16(10, time, true);
    local.setUint16(12, date, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, bytes.length, true);
    local.setUint32(22, bytes.length, true);
    local.setUint16(26, nameBytes.length, true);
    local.setUint16(28, 0, true);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, (3 << 8) | 20, true);
    entry.setUint16(6, 10, true);
    entry.setUint16(8, 0x0800, true);
    entry.setUint16(10, 0, true);
    entry.setUint16(12, time, true);
    entry.setUint16(14, date, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, bytes.length, true);
    entry.setUint32(24, bytes.length, true);
    entry.setUint16(28, nameBytes.length, true);
    entry.setUint32(38, (0o100644 << 16) >>> 0, true);
    entry.setUint32(42, offset, true);
    parts.push(new Uint8Array(local.buffer), nameBytes, bytes);
    central.push(new Uint8Array(entry.buffer), nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const centralSize = central.reduce((size, part) => size + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  const zip = new Uint8Array(offset + centralSize + 22);
  let at = 0;
  for (const part of [...parts, ...central, new Uint8Array(end.buffer)]) {
    zip.set(part, at);
    at += part.length;
  }
  return zip;
}

class ZipUnreadable extends Error {}

// The entries of a zip file, each { name, bytes }, folders left out: stored
// entries as written above, and compressed ones (deflate, as a student's own
// zip tool writes them) through the browser's DecompressionStream.
export async function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 0xffff); at--) {
    if (view.getUint32(at, true) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw new ZipUnreadable();
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const decoder = new TextDecoder();
  const entries = [];
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) throw new ZipUnreadable();
    const method = view.getUint16(at + 10, true);
    const size = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + skip;
    if (name.endsWith("/")) continue;
    if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50) throw new ZipUnreadable();
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const data = bytes.subarray(start, start + size);
    if (data.length !== size) throw new ZipUnreadable();
    if (method === 0) entries.push({ name, bytes: data });
    else if (method === 8) {
      const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
      entries.push({ name, bytes: new Uint8Array(await new Response(stream).arrayBuffer()) });
    } else throw new ZipUnreadable();
  }
  return entries;
}

function offer(blob, name) {
  const link = document.createElement("a");
  link.download = name;
  link.href = URL.createObjectURL(blob);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// Saves files (path → text) of program: one as itself, several as
// PROGRAM-modifie.zip. Returns the name of what was saved.
export function saveFiles(program, files) {
  const names = Object.keys(files);
  if (names.length === 1) {
    const name = names[0].split("/").pop();
    offer(new Blob([files[names[0]]], { type: "text/x-c++src;charset=utf-8" }), name);
    return name;
  }
  const name = `${program}-modifie.zip`;
  offer(new Blob([storedZip(names.map((path) => ({ name: path, bytes: encoder.encode(files[path]) })))], { type: "application/zip" }), name);
  return name;
}

// The exercise's file that a chosen file's name stands for, among paths:
// the path itself (an entry of a zip saved here), or the one path whose last
// part it is; undefined for none.
function fileOf(name, paths) {
  if (paths.includes(name)) return name;
  const base = name.split("/").pop();
  const matches = paths.filter((path) => path.split("/").pop() === base);
  return matches.length === 1 ? matches[0] : undefined;
}

// The texts of the files chosen (a FileList or an array of File), each a
// source of the exercise or a zip of them, as path → text of the exercise's
// paths. Rejects with an Error whose message says in French what is wrong
// (a name that is not one of the exercise's files, a text that is not
// UTF-8, a zip that cannot be read); then nothing is to be loaded.
export async function readChosenFiles(chosen, paths) {
  const found = [];
  for (const file of chosen) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (/\.zip$/i.test(file.name)) {
      try {
        found.push(...(await readZip(bytes)));
      } catch {
        throw new Error(`« ${file.name} » n'a pas pu être lu : ce n'est pas une archive zip complète.`);
      }
    } else found.push({ name: file.name, bytes });
  }
  const expected = paths.map((path) => path.split("/").pop()).join(", ");
  const texts = {};
  for (const { name, bytes } of found) {
    const path = fileOf(name, paths);
    if (path === undefined) throw new Error(`« ${name} » n'est pas un fichier de cet exercice, qui a : ${expected}. Rien n'a été ouvert.`);
    try {
      texts[path] = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
      throw new Error(`« ${name} » n'est pas un texte en UTF-8, l'encodage des sources de l'exercice. Rien n'a été ouvert.`);
    }
  }
  if (Object.keys(texts).length === 0) throw new Error("Aucun fichier de l'exercice n'a été choisi.");
  return texts;
}
