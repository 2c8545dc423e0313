// Reads the variables that a step module reports (web/steps/step.h): during
// its import exercices.variables(records, count), the module's memory holds
// at address records count records of five little-endian 32-bit words, kind,
// name, address, count and extra. A record of kind FRAME starts the variables
// of a frame: first those of the whole program (no name), then those of each
// active function, outermost first. Every other record says where a
// variable's value lies in memory and how to read it; the value is read here,
// before the import returns and the program goes on.
//
// decodeRecords(memory, records, count) gives the frames as
// [{ function, variables: [{ name, kind, address, ... }] }], function null
// for the program's, each variable with the address of its value (but for
// OPAQUE) and the fields of its kind:
//   scalars (BOOL, I8 ... F64): value (a BigInt for I64 and U64);
//   TEXT: value, the text with its bytes as ISO 8859-1 characters;
//   CTEXT: value, up to the first zero byte, and capacity;
//   ARRAY: element (a scalar kind), length, columns (0 for one dimension) and
//     values, the elements in order (rows after rows);
//   POINTER: address is the pointer's value; element (null when it points to
//     no scalar) and target, the value it points to, undefined when it
//     points outside the memory;
//   OPAQUE: value, the word that says what the variable is ("fichier").
// A record that cannot come from the runtime (an unknown kind, a name or a
// value outside the memory) throws an Error.

export const kinds = [
  null,
  "FRAME",
  "BOOL",
  "I8",
  "U8",
  "I16",
  "U16",
  "I32",
  "U32",
  "I64",
  "U64",
  "F32",
  "F64",
  "TEXT",
  "CTEXT",
  "ARRAY",
  "POINTER",
  "OPAQUE",
];

const sizes = { BOOL: 1, I8: 1, U8: 1, I16: 2, U16: 2, I32: 4, U32: 4, I64: 8, U64: 8, F32: 4, F64: 8 };

function readScalar(view, kind, address) {
  switch (kind) {
    case "BOOL":
      return view.getUint8(address) !== 0;
    case "I8":
      return view.getInt8(address);
    case "U8":
      return view.getUint8(address);
    case "I16":
      return view.getInt16(address, true);
    case "U16":
      return view.getUint16(address, true);
    case "I32":
      return view.getInt32(address, true);
    case "U32":
      return view.getUint32(address, true);
    case "I64":
      return view.getBigInt64(address, true);
    case "U64":
      return view.getBigUint64(address, true);
    case "F32":
      return view.getFloat32(address, true);
    case "F64":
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
  for (let i = 0; i < count; i++) {
    const [code, name, address, length, extra] = [0, 4, 8, 12, 16].map((at) => view.getUint32(records + 20 * i + at, true));
    const kind = kinds[code];
    if (kind === undefined || kind === null) throw new Error(`record ${i} has the unknown kind ${code}`);
    if (kind === "FRAME") {
      if ((frames.length === 0) !== (name === 0)) throw new Error(`record ${i} starts a frame out of order`);
      frames.push({ function: name === 0 ? null : nameAt(name), variables: [] });
      continue;
    }
    if (frames.length === 0) throw new Error(`record ${i} comes before any frame`);
    const variable = { name: nameAt(name), kind };
    if (kind !== "OPAQUE") variable.address = address;
    if (kind in sizes) {
      within(address, sizes[kind], variable.name);
      variable.value = readScalar(view, kind, address);
    } else if (kind === "TEXT") {
      within(address, length, variable.name);
      variable.value = latin1(bytes.subarray(address, address + length));
    } else if (kind === "CTEXT") {
      within(address, length, variable.name);
      const text = bytes.subarray(address, address + length);
      const end = text.indexOf(0);
      variable.value = latin1(end < 0 ? text : text.subarray(0, end));
      variable.capacity = length;
    } else if (kind === "ARRAY") {
      variable.element = kinds[extra % 256];
      if (!(variable.element in sizes)) throw new Error(`${variable.name} is an array of kind ${extra % 256}`);
      variable.length = length;
      variable.columns = Math.floor(extra / 256);
      const size = sizes[variable.element];
      const elements = length * (variable.columns || 1);
      within(address, elements * size, variable.name);
      variable.values = Array.from({ length: elements }, (_, k) => readScalar(view, variable.element, address + k * size));
    } else if (kind === "POINTER") {
      variable.element = extra === 0 ? null : kinds[extra];
      if (variable.element !== null && !(variable.element in sizes)) {
        throw new Error(`${variable.name} points to kind ${extra}`);
      }
      const size = sizes[variable.element] ?? 1;
      if (address !== 0 && address + size <= bytes.length) {
        variable.target = variable.element === null ? bytes[address] : readScalar(view, variable.element, address);
      }
    } else {
      variable.value = nameAt(address);
    }
    frames.at(-1).variables.push(variable);
  }
  return frames;
}
