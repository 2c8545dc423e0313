// The variables of the step mode: what the program of the step mode reports
// before a statement, decoded into a snapshot, and the "Variables" panel that
// shows one.
//
// Before a statement, the program writes one record per variable in scope
// (five 32-bit words: kind, name, address, count, extra) and hands the page
// their address: the page reads each variable's value from the program's
// memory there and then. A record of kind FRAME starts the variables of a
// function, the program-level ones first, then main, then the functions it
// has called, the running one last.

import { latin1Text } from "./terminal.js";

const FRAME = 1;
const TEXT = 13;
const CTEXT = 14;
const ARRAY = 15;
const POINTER = 16;
const OPAQUE = 17;

// The scalar kinds: their name in a snapshot, their size, and how to read one.
const scalars = {
  2: ["bool", 1, (view, at) => view.getUint8(at) !== 0],
  3: ["i8", 1, (view, at) => view.getInt8(at)],
  4: ["u8", 1, (view, at) => view.getUint8(at)],
  5: ["i16", 2, (view, at) => view.getInt16(at, true)],
  6: ["u16", 2, (view, at) => view.getUint16(at, true)],
  7: ["i32", 4, (view, at) => view.getInt32(at, true)],
  8: ["u32", 4, (view, at) => view.getUint32(at, true)],
  9: ["i64", 8, (view, at) => Number(view.getBigInt64(at, true))],
  10: ["u64", 8, (view, at) => Number(view.getBigUint64(at, true))],
  11: ["f32", 4, (view, at) => view.getFloat32(at, true)],
  12: ["f64", 8, (view, at) => view.getFloat64(at, true)],
};

function cString(bytes, at, limit = bytes.length - at) {
  let end = at;
  while (end < at + limit && bytes[end] !== 0) end++;
  return latin1Text(bytes.subarray(at, end));
}

// The frames of a snapshot from the records at address records in memory.
export function decodeVariables(memory, records, count) {
  const view = new DataView(memory.buffer);
  const bytes = new Uint8Array(memory.buffer);
  const frames = [];
  // Where each array starts, to name what a pointer points to.
  const arrays = new Map();
  const pointers = [];
  for (let i = 0; i < count; i++) {
    const at = records + 20 * i;
    const [kind, nameAddress, address, length, extra] = [0, 4, 8, 12, 16].map((offset) => view.getUint32(at + offset, true));
    const name = nameAddress === 0 ? null : cString(bytes, nameAddress);
    if (kind === FRAME) {
      frames.push({ name, variables: [] });
      continue;
    }
    if (frames.length === 0) frames.push({ name: null, variables: [] });
    const frame = frames[frames.length - 1];
    let variable;
    if (scalars[kind]) {
      const [type, , read] = scalars[kind];
      variable = { name, type, value: read(view, address) };
    } else if (kind === TEXT) {
      variable = { name, type: "text", value: latin1Text(bytes.subarray(address, address + length)) };
    } else if (kind === CTEXT) {
      variable = { name, type: "text", value: cString(bytes, address, length) };
    } else if (kind === ARRAY) {
      const [element, size, read] = scalars[extra & 0xff] ?? ["?", 1, () => null];
      const inner = extra >>> 8;
      const row = (start, n) => Array.from({ length: n }, (_, k) => read(view, start + k * size));
      const value =
        inner === 0
          ? row(address, length)
          : Array.from({ length }, (_, k) => row(address + k * inner * size, inner));
      variable = { name, type: "array", element, value };
      arrays.set(address, { frame: frame.name, name });
    } else if (kind === POINTER) {
      variable = { name, type: "pointer", value: null, address };
      pointers.push(variable);
    } else if (kind === OPAQUE) {
      variable = { name, type: "opaque", value: address === 0 ? "" : cString(bytes, address) };
    } else {
      continue;
    }
    frame.variables.push(variable);
  }
  for (const pointer of pointers) {
    pointer.value = arrays.get(pointer.address) ?? null;
    delete pointer.address;
  }
  return frames;
}

// The variable of that name in the innermost frame that has one, the
// program-level ones last; undefined when there is none.
export function lookup(snapshot, name) {
  const frames = snapshot.frames;
  for (let i = frames.length - 1; i >= 0; i--) {
    if (frames[i].name === null) continue;
    const found = frames[i].variables.find((variable) => variable.name === name);
    if (found) return found;
  }
  return frames.find((frame) => frame.name === null)?.variables.find((variable) => variable.name === name);
}

// A value as the panel writes it: reals in a short decimal form, texts
// between quotation marks.
export function formatScalar(variable, value) {
  if (typeof value === "boolean") return value ? "vrai" : "faux";
  if (typeof value === "number" && (variable.type === "f32" || variable.type === "f64" || variable.element === "f32" || variable.element === "f64")) {
    if (!Number.isFinite(value)) return String(value);
    return String(Number(value.toPrecision(variable.type === "f32" || variable.element === "f32" ? 7 : 12))).replace(".", ",");
  }
  if (variable.type === "text") return `"${value}"`;
  return String(value);
}

// The indices of an array that the panel shows: from 1, as the exercises
// count, up to the last element that is not zero (0 too when it is not
// zero), so that the unused end of a large array takes no room.
function shownIndices(values) {
  let last = 1;
  values.forEach((value, index) => {
    if (JSON.stringify(value) !== JSON.stringify(Array.isArray(value) ? value.map(() => 0) : 0)) last = Math.max(last, index);
  });
  const first = JSON.stringify(values[0]) !== JSON.stringify(Array.isArray(values[0]) ? values[0].map(() => 0) : 0) ? 0 : 1;
  const indices = [];
  for (let i = first; i <= Math.min(last, values.length - 1); i++) indices.push(i);
  return indices;
}

function make(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === "class") node.className = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

// A mark that a value has just changed, said to screen readers too.
function changedMark(node) {
  node.classList.add("changed");
  node.append(make("span", { class: "visually-hidden" }, " (vient de changer)"));
  return node;
}

function arrayView(variable, previous) {
  const values = variable.value;
  const before = previous?.type === "array" ? previous.value : null;
  if (values.length > 0 && Array.isArray(values[0])) {
    const rows = shownIndices(values);
    const columns = shownIndices(values.flatMap((row) => row).length ? transpose(values) : []);
    const table = make("table", { class: "array2" });
    table.append(make("tr", {}, make("th", { scope: "col" }, ""), ...columns.map((c) => make("th", { scope: "col" }, `[${c}]`))));
    for (const r of rows) {
      const cells = columns.map((c) => {
        const cell = make("td", {}, formatScalar(variable, values[r][c]));
        if (before && before[r]?.[c] !== values[r][c]) changedMark(cell);
        return cell;
      });
      table.append(make("tr", {}, make("th", { scope: "row" }, `[${r}]`), ...cells));
    }
    return table;
  }
  const list = make("ol", { class: "array" });
  for (const i of shownIndices(values)) {
    const cell = make("li", {}, make("span", { class: "index" }, `[${i}]`), " ", make("span", { class: "value" }, formatScalar(variable, values[i])));
    if (before && before[i] !== values[i]) changedMark(cell);
    list.append(cell);
  }
  return list;
}

function transpose(rows) {
  const width = Math.max(...rows.map((row) => row.length));
  return Array.from({ length: width }, (_, c) => rows.map((row) => row[c]));
}

function valueView(variable, previous) {
  if (variable.type === "array") return arrayView(variable, previous);
  if (variable.type === "pointer") {
    return make("span", {}, variable.value ? `→ ${variable.value.name}${variable.value.frame ? ` (de ${variable.value.frame})` : ""}` : "→ ?");
  }
  if (variable.type === "opaque") return make("span", { class: "opaque" }, `(${variable.value})`);
  return make("span", { class: variable.type === "text" ? "text" : "number" }, formatScalar(variable, variable.value));
}

function sameValue(a, b) {
  return a !== undefined && a.type === b.type && JSON.stringify(a.value) === JSON.stringify(b.value);
}

// Fills panel with the frames of snapshot, marking what differs from
// previous (the snapshot of the step before, or null).
export function showVariables(panel, snapshot, previous) {
  const content = [];
  snapshot.frames.forEach((frame, index) => {
    if (frame.variables.length === 0 && frame.name === null) return;
    const before = previous?.frames.find((other, otherIndex) => other.name === frame.name && (frame.name === null || otherIndex === index));
    const title =
      frame.name === null ? "Variables du programme" : index === snapshot.frames.length - 1 ? `${frame.name} (en cours)` : frame.name;
    const table = make("table", { class: "frame" });
    for (const variable of frame.variables) {
      const old = before?.variables.find((other) => other.name === variable.name);
      const row = make("tr", {}, make("th", { scope: "row" }, variable.name), make("td", {}, valueView(variable, old)));
      if (old && !sameValue(old, variable) && variable.type !== "array") changedMark(row.lastChild);
      table.append(row);
    }
    if (frame.variables.length === 0) table.append(make("tr", {}, make("td", {}, "(aucune)")));
    content.push(make("h3", {}, title), table);
  });
  panel.replaceChildren(...content);
}
