// plusGrand1, plusGrand2: the greatest value and its count.

import { element, emptyPicture, group, pointerUp, read, text, width, within } from "./svg.js";

export const reads = [
  { name: "NBELT", type: "integer" },
  { name: "INDB", type: "integer" },
  { name: "MONT", type: "integer[]" },
  { name: "VALMAX", type: "integer" },
  { name: "NBMAX", type: "integer" },
  { name: "ELTCOURANT", type: "integer" },
];

// The NBELT values of MONT as bars, to the scale of the values the program
// holds (from 0, or from the lowest when one is below 0, to the greatest),
// the element at INDB marked by a pointer, VALMAX a dashed line across the
// bars. Which elements equal VALMAX is left to the eye: the program counts
// them (NBMAX) among the elements it has looked at, not among all. As in
// "Variables", the zeros at the end of the array are not drawn yet: a short
// dashed box with a question mark stands in their place.
export function draw(snapshot) {
  const kind = "plusGrand";
  const v = read(snapshot, reads);
  const values = v.MONT?.value;
  const count = values && within(v.NBELT?.value, 1, values.length - 1);
  if (count === undefined) return emptyPicture(kind, "Le nombre d'éléments NBELT n'est pas encore fixé.");
  const held = values.slice(1, count + 1);
  const last = held.findLastIndex((value) => value !== 0);
  const elements = held.map((value, n) => (n <= last && Number.isInteger(value) ? value : undefined));
  const index = within(v.INDB?.value, 1, count);
  const integer = (value) => (Number.isInteger(value) ? value : undefined);
  const greatest = integer(v.VALMAX?.value);
  const times = within(v.NBMAX?.value, 0, count);
  const current = integer(v.ELTCOURANT?.value);
  const drawn = elements.filter((value) => value !== undefined);
  const lowest = Math.min(0, ...drawn);
  const highest = Math.max(lowest + 1, ...drawn);

  const left = 30;
  const slot = (width - left - 10) / count;
  const barWidth = Math.min(slot - 4, 28);
  const top = 44;
  const base = top + 160;
  // Values outside the bars' scale (VALMAX or ELTCOURANT before the
  // program sets them) are written, not drawn.
  const y = (value) => base - (160 * (value - lowest)) / (highest - lowest);
  const zero = y(0);
  const scaled = (value) => value !== undefined && value >= lowest && value <= highest;
  const parts = [];
  const header = [
    greatest === undefined ? "" : `VALMAX = ${greatest}`,
    times === undefined ? "" : `NBMAX = ${times}`,
    current === undefined ? "" : `ELTCOURANT = ${current}`,
  ].filter((part) => part !== "");
  parts.push(text(8, 18, header.join(" · "), { class: "strong" }));
  for (const value of new Set([lowest, 0, Math.round(highest / 2), highest])) {
    parts.push(element("line", { x1: left, y1: y(value), x2: width - 8, y2: y(value), class: value === 0 ? "axis" : "grid" }));
    parts.push(text(left - 5, y(value) + 4, String(value), { class: "small muted", "text-anchor": "end" }));
  }
  elements.forEach((value, n) => {
    const x = left + slot * n + (slot - barWidth) / 2;
    const middle = x + barWidth / 2;
    const classes = ["element", value === undefined ? "unset" : "value", n + 1 === index ? "current" : ""];
    parts.push(
      group(
        { class: classes.filter((c) => c !== "").join(" "), "data-index": n + 1, "data-value": value },
        value === undefined
          ? element("rect", { x, y: zero - 24, width: barWidth, height: 24, class: "empty-bar" })
          : element("rect", { x, y: Math.min(y(value), zero), width: barWidth, height: Math.abs(zero - y(value)), class: "bar" }),
        value === undefined
          ? text(middle, zero - 8, "?", { class: "small", "text-anchor": "middle" })
          : text(middle, Math.min(y(value), zero) - 4, String(value), { class: "small", "text-anchor": "middle" }),
        text(middle, base + 14, String(n + 1), { class: "small muted", "text-anchor": "middle" }),
      ),
    );
  });
  if (scaled(greatest)) {
    parts.push(element("line", { x1: left, y1: y(greatest), x2: width - 8, y2: y(greatest), class: "max-line" }));
  }
  if (index !== undefined) {
    const middle = left + slot * (index - 1) + slot / 2;
    parts.push(pointerUp(middle, base + 19), text(middle, base + 40, "INDB", { class: "small strong", "text-anchor": "middle" }));
  }

  const shownValues = elements.map((value) => (value === undefined ? "?" : String(value)));
  let label = `Tableau MONT, ${count} éléments : ${shownValues.join(", ")}.`;
  if (elements.includes(undefined)) label += " (? : pas encore tiré.)";
  if (index !== undefined) {
    label += ` INDB = ${index} : élément ${index}, valeur ${shownValues[index - 1]}.`;
  }
  if (current !== undefined) label += ` ELTCOURANT = ${current}.`;
  if (greatest !== undefined) label += ` VALMAX = ${greatest}${times === undefined ? "" : `, NBMAX = ${times}`}.`;
  return { kind, height: base + 48, label, body: parts.join("\n") + "\n" };
}
