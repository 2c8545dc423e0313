// The variables of the step mode: what the program of the step mode reports
// before a statement (read by decodeRecords, web/steps/records.mjs), as the
// snapshot that the "Variables" panel and the pictures show.
//
// In a snapshot, a frame is { name, variables }, the program-level one first
// (name null), then main, then the functions it has called, the running one
// last. A variable is { name, type, value }: type "i16", "f64" … for a
// scalar, its value a number (a boolean for "bool"); "text" with a string;
// "array" with element (the scalar type) and value an array indexed as in
// the source, an array of rows for two dimensions; "pointer" with the
// { frame, name } of the array it points to, or null; "opaque" with the word
// that says what it is ("fichier").

import { decodeRecords } from "../steps/records.mjs";

// A variable as decodeRecords gives it, for a snapshot.
function variableOf(decoded) {
  const { name, kind } = decoded;
  if (kind === "TEXT" || kind === "CTEXT") return { name, type: "text", value: decoded.value };
  if (kind === "OPAQUE") return { name, type: "opaque", value: decoded.value };
  if (kind === "POINTER") return { name, type: "pointer", value: null, address: decoded.address };
  const number = (value) => (typeof value === "bigint" ? Number(value) : value);
  if (kind === "ARRAY") {
    const values = decoded.values.map(number);
    const value =
      decoded.columns === 0
        ? values
        : Array.from({ length: decoded.length }, (_, row) => values.slice(row * decoded.columns, (row + 1) * decoded.columns));
    return { name, type: "array", element: decoded.element.toLowerCase(), value, address: decoded.address };
  }
  return { name, type: kind.toLowerCase(), value: number(decoded.value) };
}

// The frames of a snapshot from the records at address records in memory; a
// pointer is named by the array it points to.
export function decodeVariables(memory, records, count) {
  const frames = decodeRecords(memory, records, count).map((frame) => ({
    name: frame.function,
    variables: frame.variables.map(variableOf),
  }));
  const arrays = new Map();
  for (const frame of frames) {
    for (const variable of frame.variables) {
      if (variable.type === "array") arrays.set(variable.address, { frame: frame.name, name: variable.name });
    }
  }
  for (const frame of frames) {
    for (const variable of frame.variables) {
      if (variable.type === "pointer") variable.value = arrays.get(variable.address) ?? null;
      delete variable.address;
    }
  }
  return frames;
}

// A value as the panel writes it: reals in a short decimal form, texts
// between quotation marks.
function formatScalar(variable, value) {
  if (typeof value === "boolean") return value ? "vrai" : "faux";
  if (typeof value === "number" && (variable.type === "f32" || variable.type === "f64" || variable.element === "f32" || variable.element === "f64")) {
    if (!Number.isFinite(value)) return String(value);
    return String(Number(value.toPrecision(variable.type === "f32" || variable.element === "f32" ? 7 : 12))).replace(".", ",");
  }
  if (variable.type === "text") return `"${value}"`;
  return String(value);
}

const isZero = (value) => (Array.isArray(value) ? value.every(isZero) : value === 0);

// The indices of an array (or of the rows of a two-dimensional one) that the
// panel shows: from 1, as the exercises count, up to the last element that
// is not zero (0 too when it is not zero), so that the unused end of a large
// array takes no room.
function shownIndices(values) {
  let last = 1;
  values.forEach((value, index) => {
    if (!isZero(value)) last = Math.max(last, index);
  });
  const indices = [];
  for (let i = isZero(values[0] ?? 0) ? 1 : 0; i <= Math.min(last, values.length - 1); i++) indices.push(i);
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
    const columns = shownIndices(transpose(values));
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
