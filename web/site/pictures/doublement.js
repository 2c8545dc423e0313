// doublement1: the powers of two.

import { element, emptyPicture, group, pointerUp, read, text, width, within } from "./svg.js";

export const reads = [
  { name: "PUISS", type: "integer" },
  { name: "I", type: "integer" },
];


const superscripts = "⁰¹²³⁴⁵⁶⁷⁸⁹";

function power(exponent) {
  return `2${[...String(exponent)].map((digit) => superscripts[digit]).join("")}`;
}

// PUISS holds 2^(I - 1) when a pass begins and 2^I once the pass has doubled
// it, so the powers computed so far are 2, 4, ... up to PUISS. They are drawn
// as bars on the scale of the greatest, each one twice as high as the one
// before, in ten places, one per pass of the loop; the bar of PUISS is
// marked.
export function draw(snapshot) {
  const kind = "doublement";
  const v = read(snapshot, reads);
  const value = within(v.PUISS?.value, 1, 2 ** 15);
  if (value === undefined || !Number.isInteger(Math.log2(value))) {
    return emptyPicture(kind, "PUISS n'a pas encore de valeur.");
  }
  const pass = within(v.I?.value, 1, 11);
  const count = Math.log2(value);
  const passes = 10;
  const values = [`PUISS = ${value}`, pass === undefined ? "" : `I = ${pass}`].filter((part) => part !== "");
  if (count === 0) return emptyPicture(kind, `Aucune puissance calculée : ${values.join(", ")}.`);
  const left = 12;
  const slot = (width - 2 * left) / Math.max(passes, count);
  const barWidth = slot - 8;
  const top = 48;
  const base = top + 170;
  const parts = [text(8, 18, values.join(" · "), { class: "strong" })];
  parts.push(element("line", { x1: left, y1: base, x2: width - left, y2: base, class: "axis" }));
  for (let e = 1; e <= count; e++) {
    const amount = 2 ** e;
    const height = (170 * amount) / value;
    const x = left + slot * (e - 1) + 4;
    parts.push(
      group(
        { class: `power${e === count ? " current" : ""}`, "data-exponent": e, "data-value": amount },
        element("rect", { x, y: base - height, width: barWidth, height }),
        text(x + barWidth / 2, base - height - 5, String(amount), { class: "small", "text-anchor": "middle" }),
        text(x + barWidth / 2, base + 16, power(e), { class: "small muted", "text-anchor": "middle" }),
      ),
    );
  }
  const lastMiddle = left + slot * (count - 1) + slot / 2;
  parts.push(pointerUp(lastMiddle, base + 22), text(lastMiddle, base + 42, "PUISS", { class: "small strong", "text-anchor": "middle" }));

  const amounts = Array.from({ length: count }, (_, e) => String(2 ** (e + 1)));
  const label =
    `${values.join(", ")}. Puissances de 2 calculées : ${amounts.join(", ")}` +
    (count > 1 ? " ; chacune est le double de la précédente." : ".");
  return { kind, height: base + 50, label, body: parts.join("\n") + "\n" };
}
