// What the pictures of the step mode share: reading the variables a picture
// declares from a snapshot, and writing SVG markup.
//
// A picture module exports reads, the variables it reads, and draw(snapshot,
// files), which gives { kind, height, label, body, empty }: the picture's
// kind (its class), height in the common width, text alternative, inner
// markup, and whether it is only a sentence saying what is still to come.
// Each entry of reads is { name, type, frame }: type one of "integer" (a
// scalar of 8 to 32 bits), "bool", "text", "integer[]" and "integer[][]" (an
// array of integers of one or two dimensions); frame the function whose
// frame holds the variable, null for the program's variables, or left out
// for the innermost frame that has one of that name. A picture reads the
// snapshot only through read(), which gives each declared variable found
// with its type, so that a Node check can run each step module and see that
// every variable a picture reads is there (web/steps/steps_test.mjs).
//
// The markup carries classes, not colours: pictures.css gives them. Each
// picture has a viewBox and no size of its own, so it scales to its box.

export const width = 400;

const integers = ["i8", "u8", "i16", "u16", "i32", "u32"];

// Whether variable has the type of a declaration.
export function matches(variable, type) {
  const nested = Array.isArray(variable.value?.[0]);
  switch (type) {
    case "integer":
      return integers.includes(variable.type);
    case "integer[]":
      return variable.type === "array" && integers.includes(variable.element) && !nested;
    case "integer[][]":
      return variable.type === "array" && integers.includes(variable.element) && nested;
    default:
      return variable.type === type;
  }
}

// The frame that holds a declared variable, or undefined.
export function frameOf(snapshot, { name, frame }) {
  const frames = snapshot.frames;
  if (frame === undefined) return frames.findLast((f) => f.variables.some((v) => v.name === name));
  return frames.findLast((f) => f.name === frame);
}

// The variables of reads in snapshot, by name: each the snapshot's variable
// (its value, and its address in the program's memory), or undefined when
// the variable is not there or has another type.
export function read(snapshot, reads) {
  const found = {};
  for (const declaration of reads) {
    const variable = frameOf(snapshot, declaration)?.variables.find((v) => v.name === declaration.name);
    found[declaration.name] = variable && matches(variable, declaration.type) ? variable : undefined;
  }
  return found;
}

// value when it is an integer from low to high, else undefined.
export function within(value, low, high) {
  return Number.isInteger(value) && value >= low && value <= high ? value : undefined;
}

// Markup

export function round(n) {
  return Math.round(n * 100) / 100;
}

export function escapeXml(text) {
  return String(text).replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c],
  );
}

// A program's text as shown: each control character, which would not show
// (or, for most of them, is not allowed in SVG at all), becomes a visible
// sign: the control pictures ␀ to ␟ and ␡, and � for the codes 128 to 159.
export function visible(text) {
  return text.replace(/[\x00-\x1f\x7f-\x9f]/g, (c) => {
    const code = c.charCodeAt(0);
    if (code < 0x20) return String.fromCharCode(0x2400 + code);
    return code === 0x7f ? "\u2421" : "\ufffd";
  });
}

function attributes(list) {
  return Object.entries(list)
    .filter(([, value]) => value !== undefined && value !== null && value !== false)
    .map(([name, value]) => ` ${name}="${escapeXml(typeof value === "number" ? round(value) : value)}"`)
    .join("");
}

// An element with the given attributes; content is markup.
export function element(name, list, content) {
  return content === undefined ? `<${name}${attributes(list)}/>` : `<${name}${attributes(list)}>${content}</${name}>`;
}

export function text(x, y, content, list = {}) {
  return element("text", { x, y, ...list }, escapeXml(content));
}

export function group(list, ...parts) {
  return element("g", list, parts.join(""));
}

// A triangle pointing right whose tip is at (x, y).
export function pointerRight(x, y, className = "pointer") {
  return element("path", { d: `M${round(x)} ${round(y)}l-8 -5v10z`, class: className });
}

// A triangle pointing up whose tip is at (x, y).
export function pointerUp(x, y, className = "pointer") {
  return element("path", { d: `M${round(x)} ${round(y)}l-5 8h10z`, class: className });
}

// The picture of a state that has nothing to draw yet: the sentence alone.
export function emptyPicture(kind, sentence) {
  return { kind, height: 44, label: sentence, body: text(width / 2, 27, sentence, { "text-anchor": "middle" }), empty: true };
}

export function quoted(content) {
  return `« ${content} »`;
}

export function plural(count, singular, pluralForm = `${singular}s`) {
  return `${count} ${count === 1 ? singular : pluralForm}`;
}

// "1, 2 et 3".
export function enumeration(items) {
  return items.length < 2 ? items.join("") : `${items.slice(0, -1).join(", ")} et ${items.at(-1)}`;
}

// Steps of 1, 2 or 5 times a power of ten, so that an axis from 0 to end has
// at most ten of them.
export function tickStep(end) {
  for (let power = 1; ; power *= 10) {
    for (const step of [1, 2, 5]) if (end / (step * power) <= 10) return step * power;
  }
}

// The whole <svg> element of a drawn picture, labelled by its text
// alternative (also its title).
export function svgOf({ kind, height, label, body }) {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" class="picture picture-${kind}" viewBox="0 0 ${width} ${round(height)}"` +
    ` role="img" aria-label="${escapeXml(label)}">\n<title>${escapeXml(label)}</title>\n${body}</svg>`
  );
}
