// The "Variables" panel of the step mode: the frames of a snapshot (as
// decodeRecords gives them, web/steps/records.mjs), the program's variables
// first, then main's and those of the functions it has called, the running
// one last; each variable with its value as the source writes it, and what
// the last step changed marked, for the eye and for screen readers.

// A scalar or a text as the panel writes it: reals in a short decimal form
// with a decimal comma, texts between quotation marks.
function formatScalar(type, value) {
  if (typeof value === "boolean") return value ? "vrai" : "faux";
  if (type === "f32" || type === "f64") {
    if (!Number.isFinite(value)) return String(value);
    return String(Number(value.toPrecision(type === "f32" ? 7 : 12))).replace(".", ",");
  }
  if (type === "text") return `"${value}"`;
  return String(value);
}

// What a pointer points to: a variable, of the frame named when it is a
// function's, an element or character of it, or a text outside every
// variable.
function formatTarget(pointer) {
  const target = pointer.value;
  if (target === null) return pointer.address === 0 ? "pointeur nul" : "→ ?";
  if ("text" in target) return `→ ${formatScalar("text", target.text)}`;
  const index = target.index === undefined ? "" : [target.index].flat().map((i) => `[${i}]`).join("");
  return `→ ${target.name}${index}${target.frame ? ` (de ${target.frame})` : ""}`;
}

const isZero = (value) => (Array.isArray(value) ? value.every(isZero) : value === 0 || value === 0n || value === false);

// The indices of an array (or of the rows of a two-dimensional one) that the
// panel shows: from 1, as the exercises count, up to the last element that
// is not zero (0 too when it is not zero), so that the unused end of a large
// array takes no room.
export function shownIndices(values) {
  let last = 1;
  values.forEach((value, index) => {
    if (!isZero(value)) last = Math.max(last, index);
  });
  const indices = [];
  for (let i = isZero(values[0] ?? 0) ? 1 : 0; i <= Math.min(last, values.length - 1); i++) indices.push(i);
  return indices;
}

// Whether two values are the same, element by element and field by field.
export function sameValue(a, b) {
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => sameValue(item, b[i]));
  }
  if (a !== null && b !== null && typeof a === "object" && typeof b === "object") {
    const keys = Object.keys(a);
    return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && sameValue(a[key], b[key]));
  }
  return Object.is(a, b);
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

function transpose(rows) {
  const width = Math.max(...rows.map((row) => row.length));
  return Array.from({ length: width }, (_, c) => rows.map((row) => row[c]));
}

// An array as a list of its shown elements, or a table of its shown rows and
// columns; before is the array's value at the step before, or null.
function arrayView(variable, before) {
  const values = variable.value;
  const format = (value) => formatScalar(variable.element, value);
  if (values.length > 0 && Array.isArray(values[0])) {
    const rows = shownIndices(values);
    const columns = shownIndices(transpose(values));
    const table = make("table", { class: "array2" });
    table.append(make("tr", {}, make("th", { scope: "col" }, ""), ...columns.map((c) => make("th", { scope: "col" }, `[${c}]`))));
    for (const r of rows) {
      const cells = columns.map((c) => {
        const cell = make("td", {}, format(values[r][c]));
        if (before && !sameValue(before[r]?.[c], values[r][c])) changedMark(cell);
        return cell;
      });
      table.append(make("tr", {}, make("th", { scope: "row" }, `[${r}]`), ...cells));
    }
    return table;
  }
  const list = make("ol", { class: "array" });
  for (const i of shownIndices(values)) {
    const cell = make("li", {}, make("span", { class: "index" }, `[${i}]`), " ", make("span", { class: "value" }, format(values[i])));
    if (before && !sameValue(before[i], values[i])) changedMark(cell);
    list.append(cell);
  }
  return list;
}

function valueView(variable, before) {
  if (variable.type === "array") return arrayView(variable, before?.type === "array" ? before.value : null);
  if (variable.type === "pointer") return make("span", {}, formatTarget(variable));
  if (variable.type === "opaque") return make("span", { class: "opaque" }, `(${variable.value})`);
  return make("span", { class: variable.type === "text" ? "text" : "number" }, formatScalar(variable.type, variable.value));
}

// Fills panel with the frames of snapshot, marking what differs from
// previous (the snapshot of the step before, or null): an array's changed
// elements, any other variable's row. A frame is the same as one of the
// step before when it is the program's, or the same function at the same
// depth.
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
      // A pointer to nothing known changes with the address it holds.
      const moved = variable.type === "pointer" && old?.address !== variable.address;
      const changed = old !== undefined && (old.type !== variable.type || !sameValue(old.value, variable.value) || moved);
      if (changed && variable.type !== "array") changedMark(row.lastChild);
      table.append(row);
    }
    if (frame.variables.length === 0) table.append(make("tr", {}, make("td", {}, "(aucune)")));
    content.push(make("h3", {}, title), table);
  });
  panel.replaceChildren(...content);
}
