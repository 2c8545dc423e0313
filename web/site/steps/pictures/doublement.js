// doublement1: the powers of two.

import { element, emptyPicture, group, pointerUp, read, text, width } from "./svg.js";

export const reads = [
  { name: "PUISS", type: "integer" },
  { name: "I", type: "integer" },
];

const superscripts = "⁰¹²³⁴⁵⁶⁷⁸⁹";

function power(exponent) {
  return `2${[...String(exponent)].map((digit) => superscripts[digit]).join("")}`;
}

// PUISS as a bar on a scale of the powers of two, from 2⁰ up to 2¹⁵ (as far
// as a 16-bit PUISS goes, further if PUISS does), each power a step of the
// same length: each doubling of PUISS moves the bar's end one step on. I is
// written above. A PUISS below 1 has no place on the scale.
export function draw(snapshot) {
  const kind = "doublement";
  const v = read(snapshot, reads);
  if (v.PUISS === undefined) return emptyPicture(kind, "PUISS n'est pas encore là.");
  const value = v.PUISS.value;
  const values = [`PUISS = ${value}`, v.I === undefined ? "" : `I = ${v.I.value}`].filter((part) => part !== "");
  const exponent = value >= 1 ? Math.log2(value) : undefined;
  const last = Math.max(15, Math.ceil(exponent ?? 0));
  const left = 20;
  const right = width - 20;
  const x = (e) => left + ((right - left) * e) / last;
  const top = 40;
  const barHeight = 30;
  const axis = top + barHeight + 6;

  const parts = [text(8, 18, values.join(" · "), { class: "strong" })];
  parts.push(element("line", { x1: x(0), y1: axis, x2: x(last), y2: axis, class: "axis" }));
  for (let e = 0; e <= last; e++) {
    parts.push(
      group(
        { class: "tick", "data-exponent": e },
        element("line", { x1: x(e), y1: axis, x2: x(e), y2: axis + 4, class: "axis" }),
        text(x(e), axis + 16, power(e), { class: "small muted", "text-anchor": "middle" }),
      ),
    );
  }
  if (exponent !== undefined) {
    parts.push(
      group(
        { class: "power current", "data-value": value },
        element("rect", { x: x(0), y: top, width: x(exponent) - x(0), height: barHeight }),
        text(x(exponent), top - 4, String(value), { class: "small", "text-anchor": "middle" }),
      ),
      pointerUp(x(exponent), axis + 22),
      text(x(exponent), axis + 42, "PUISS", { class: "small strong", "text-anchor": "middle" }),
    );
  }

  let place = "PUISS est en dessous de 1 : pas de place sur l'échelle.";
  if (exponent !== undefined) {
    const below = Math.floor(exponent);
    place = Number.isInteger(exponent) ? `PUISS est à ${power(exponent)}.` : `PUISS est entre ${power(below)} et ${power(below + 1)}.`;
  }
  const label = `${values.join(", ")}. Échelle des puissances de 2, de ${power(0)} = 1 à ${power(last)} = ${2 ** last} : ${place}`;
  return { kind, height: axis + 50, label, body: parts.join("\n") + "\n" };
}
