// Reads the variables that a step module reports (web/steps/step.h) into the
// frames of a snapshot, the one shape that the "Variables" panel, the
// pictures and the Node checks of the step modules all read.
//
// During its import exercices.variables(records, count), the module's memory
// holds at address records count records of five little-endian 32-bit words:
// kind, name, address, count and extra. A record of kind FRAME starts the
// variables of a frame: first those of the whole program (no name), then
// those of each active function, outermost first. Every other record says
// where a variable's value lies in memory and how to read it; the value is
// read here, before the import returns and the program goes on.
//
// decodeRecords(memory, records, count) gives the frames:
//
//   [{ name, variables: [{ name, type, value, address, ... }] }]
//
// a frame's name being its function's, null for the program's variables. A
// variable's type and value are:
//   "bool": true or false;
//   "i8", "u8", "i16", "u16", "i32", "u32": a number, signed or not as the
//     type says, of that many bits;
//   "i64", "u64": a BigInt, so that no digit is lost;
//   "f32", "f64": a number, a single-precision one as the program holds it;
//   "text": a string, its bytes as ISO 8859-1 characters; a character array
//     (capacity, its size) holds its text up to its first zero byte;
//   "array": the elements (element, their scalar type) indexed as the source
//     indexes them, from 0: for two dimensions an array of rows;
//   "pointer": what it points to (element, the scalar type it points to, or
//     null): { frame, name } for the start of a variable's value (frame null
//     for the program's), with index as well for a place further in (an
//     element's index, [row, column] in two dimensions, a character's in a
//     text); { text } for a character pointer to a text outside every
//     variable, such as a string literal, read up to its zero byte; null for
//     a null pointer or one that points to nothing known;
//   "opaque": the word that says what the variable is ("fichier").
// address is where the value lies in the program's memory, for a pointer
// the address it holds; an opaque variable has none. Two variables whose
// values overlap are the same storage seen twice (a text that is a view into
// another).
//
// A record that cannot come from the runtime (an unknown kind, a name or a
// value outside the memory) throws an Error.
//
// snapshotOf({ step, frames, site, table, ended }) makes the snapshot of a
// step from them, as every reader takes it:
//
//   { step, ended, site, file, line, frames }
//
// step being the step's number from 1, ended whether the program has ended
// there, site the instrumenter's number of the statement about to run (-1
// when there is none), file and line its place by the table of sites
// (null and 0 without one), and frames as decodeRecords gives them.

// The kinds of records, by their code in step.h.
const kinds = [
  null,
  "FRAME",
  "bool",
  "i8",
  "u8",
  "i16",
  "u16",
  "i32",
  "u32",
  "i64",
  "u64",
  "f32",
  "f64",
  "TEXT",
  "CTEXT",
  "ARRAY",
  "POINTER",
  "OPAQUE",
];

const sizes = { bool: 1, i8: 1, u8: 1, i16: 2, u16: 2, i32: 4, u32: 4, i64: 8, u64: 8, f32: 4, f64: 8 };

// The longest text a character pointer is followed for.
const POINTED_TEXT_LIMIT = 4096;

function readScalar(view, type, address) {
  switch (type) {
    case "bool":
      return view.getUint8(address) !== 0;
    case "i8":
      return view.getInt8(address);
    case "u8":
      return view.getUint8(address);
    case "i16":
      return view.getInt16(address, true);
    case "u16":
      return view.getUint16(address, true);
    case "i32":
      return view.getInt32(address, true);
    case "u32":
      return view.getUint32(address, true);
    case "i64":
      return view.getBigInt64(address, true);
    case "u64":
      return view.getBigUint64(address, true);
    case "f32":
      return view.getFloat32(address, true);
    case "f64":
      return view.getFloat64(address, true);
  }
}

// Each byte as the character of the same code, in pieces small enough to be
// passed as arguments.
function latin1(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode(...bytes.subarray(i, i + 4096));
  return text;
}

export function decodeRecords(memory, records, count) {
  const bytes = new Uint8Array(memory.buffer);
  const view = new DataView(memory.buffer);
  const within = (address, length, what) => {
    if (address + length > bytes.length) throw new Error(`${what} lies outside the memory`);
  };
  const nameAt = (address) => {
    const end = bytes.indexOf(0, address);
    if (address === 0 || end < 0) throw new Error(`no name at ${address}`);
    return latin1(bytes.subarray(address, end));
  };

  within(records, count * 20, "the records");
  const frames = [];
  // Where each variable's value lies, for the pointers: [start, end, frame,
  // variable, element size, columns].
  const places = [];
  const pointers = [];
  for (let i = 0; i < count; i++) {
    const [code, name, address, length, extra] = [0, 4, 8, 12, 16].map((at) => view.getUint32(records + 20 * i + at, true));
    const kind = kinds[code];
    if (kind === undefined || kind === null) throw new Error(`record ${i} has the unknown kind ${code}`);
    if (kind === "FRAME") {
      if ((frames.length === 0) !== (name === 0)) throw new Error(`record ${i} starts a frame out of order`);
      frames.push({ name: name === 0 ? null : nameAt(name), variables: [] });
      continue;
    }
    if (frames.length === 0) throw new Error(`record ${i} comes before any frame`);
    const frame = frames.at(-1);
    const variable = { name: nameAt(name) };
    frame.variables.push(variable);
    if (kind in sizes) {
      within(address, sizes[kind], variable.name);
      Object.assign(variable, { type: kind, value: readScalar(view, kind, address), address });
      places.push([address, address + sizes[kind], frame, variable, 0, 0]);
    } else if (kind === "TEXT" || kind === "CTEXT") {
      within(address, length, variable.name);
      let text = bytes.subarray(address, address + length);
      if (kind === "CTEXT" && text.indexOf(0) >= 0) text = text.subarray(0, text.indexOf(0));
      Object.assign(variable, { type: "text", value: latin1(text), address });
      if (kind === "CTEXT") variable.capacity = length;
      places.push([address, address + length, frame, variable, 1, 0]);
    } else if (kind === "ARRAY") {
      const element = kinds[extra % 256];
      if (!(element in sizes)) throw new Error(`${variable.name} is an array of kind ${extra % 256}`);
      const columns = Math.floor(extra / 256);
      const size = sizes[element];
      const elements = length * (columns || 1);
      within(address, elements * size, variable.name);
      const values = Array.from({ length: elements }, (_, k) => readScalar(view, element, address + k * size));
      const value = columns === 0 ? values : Array.from({ length }, (_, row) => values.slice(row * columns, (row + 1) * columns));
      Object.assign(variable, { type: "array", element, value, address });
      places.push([address, address + elements * size, frame, variable, size, columns]);
    } else if (kind === "POINTER") {
      const element = extra === 0 ? null : kinds[extra];
      if (element !== null && !(element in sizes)) throw new Error(`${variable.name} points to kind ${extra}`);
      Object.assign(variable, { type: "pointer", element, value: null, address });
      pointers.push(variable);
    } else {
      Object.assign(variable, { type: "opaque", value: nameAt(address) });
    }
  }

  // A pointer names the variable whose value holds the place it points to;
  // a value's start comes before a place inside another value.
  for (const pointer of pointers) {
    if (pointer.address === 0) continue;
    const start = places.find(([begin, , , variable]) => begin === pointer.address && variable !== pointer);
    const inside = places.find(([begin, end, , , size]) => begin < pointer.address && pointer.address < end && (pointer.address - begin) % size === 0);
    if (start || inside) {
      const [begin, , frame, variable, size, columns] = start ?? inside;
      pointer.value = { frame: frame.name, name: variable.name };
      if (!start) {
        const offset = (pointer.address - begin) / size;
        pointer.value.index = columns === 0 ? offset : [Math.floor(offset / columns), offset % columns];
      }
    } else if (pointer.element === "i8" || pointer.element === "u8") {
      const end = bytes.subarray(pointer.address, pointer.address + POINTED_TEXT_LIMIT).indexOf(0);
      if (end >= 0) pointer.value = { text: latin1(bytes.subarray(pointer.address, pointer.address + end)) };
    }
  }
  return frames;
}

export function snapshotOf({ step, frames, site = -1, table = null, ended = false }) {
  const place = table?.sites[site];
  return { step, ended, site, file: place ? table.files[place[0]] : null, line: place ? place[1] : 0, frames };
}
