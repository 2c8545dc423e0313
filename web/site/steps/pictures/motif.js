// motif2: the brute-force search.

import { element, emptyPicture, group, quoted, read, text, visible, within } from "./svg.js";

export const reads = [
  { name: "P", type: "text", frame: "main" },
  { name: "A", type: "text", frame: "main" },
  { name: "position", type: "integer", frame: "main" },
  { name: "i", type: "integer", frame: "recherche" },
  { name: "j", type: "integer", frame: "recherche" },
];

const cellsPerRow = 15;
const cellWidth = 24;

// The text A in cells, numbered from 1, and the pattern P in cells under it.
// Inside recherche, P is placed so that its character j lies under the
// character i of A, the two that the search looks at, both marked. Once
// recherche has returned, P is placed from main's position when that names
// a place in A.
export function draw(snapshot) {
  const kind = "motif";
  const v = read(snapshot, reads);
  const pattern = v.P?.value;
  const subject = v.A?.value;
  if (pattern === undefined || subject === undefined || subject === "") {
    return emptyPicture(kind, "Le texte A et le motif P ne sont pas encore fixés.");
  }
  const M = pattern.length;
  const N = subject.length;
  const searching = snapshot.frames.some((frame) => frame.name === "recherche");
  const i = within(v.i?.value, 1, N + 1);
  const j = within(v.j?.value, 1, M + 1);
  let start;
  let caption;
  if (searching) {
    if (i !== undefined && j !== undefined && i - j + 1 >= 1) {
      start = i - j + 1;
      caption = `Dans recherche : i = ${i}, j = ${j}`;
    } else {
      caption = "Dans recherche : i et j ne sont pas encore fixés";
    }
  } else {
    const position = v.position?.value;
    caption = position === undefined ? "" : `Dans main : position = ${position}`;
    if (within(position, 1, N) !== undefined) start = position;
  }
  // The characters the search looks at, while both i and j are within A and
  // P: A's at i and P's at j.
  const looked = searching && start !== undefined && i <= N && j <= M;

  const cells = Math.max(N, start === undefined ? 0 : start + M - 1);
  const blocks = Math.ceil(cells / cellsPerRow);
  const blockHeight = 96;
  const top = 30;
  const cellX = (k) => 22 + ((k - 1) % cellsPerRow) * cellWidth;
  const blockY = (k) => top + Math.floor((k - 1) / cellsPerRow) * blockHeight;
  const parts = [text(8, 18, caption, { class: "strong" })];
  for (let b = 0; b < blocks; b++) {
    parts.push(text(8, top + b * blockHeight + 32, "A", { class: "strong" }));
    parts.push(text(8, top + b * blockHeight + 62, "P", { class: "strong" }));
  }
  for (let k = 1; k <= N; k++) {
    parts.push(
      group(
        { class: `text-cell${looked && k === i ? " current" : ""}`, "data-position": k },
        text(cellX(k) + cellWidth / 2, blockY(k) + 10, String(k), { class: "tiny muted", "text-anchor": "middle" }),
        element("rect", { x: cellX(k), y: blockY(k) + 14, width: cellWidth, height: 26, class: "cell" }),
        characterText(subject[k - 1], cellX(k) + cellWidth / 2, blockY(k) + 32),
      ),
    );
  }
  if (start !== undefined) {
    for (let p = 1; p <= M; p++) {
      const k = start + p - 1;
      parts.push(
        group(
          { class: `pattern-cell${looked && p === j ? " current" : ""}`, "data-position": k, "data-index": p },
          element("rect", { x: cellX(k), y: blockY(k) + 44, width: cellWidth, height: 26, class: "cell" }),
          characterText(pattern[p - 1], cellX(k) + cellWidth / 2, blockY(k) + 62),
          text(cellX(k) + cellWidth / 2, blockY(k) + 86, String(p), { class: "tiny muted", "text-anchor": "middle" }),
        ),
      );
    }
  }

  let label = `Texte A : ${quoted(visible(subject))} ; motif P : ${quoted(visible(pattern))}.`;
  if (caption !== "") label += ` ${caption}.`;
  if (start !== undefined) {
    label += ` P est placé sous A à partir de la position ${start}.`;
    if (looked) {
      label += ` Le caractère ${j} de P, ${characterName(pattern[j - 1])}, est sous le caractère ${i} de A, ${characterName(subject[i - 1])}.`;
    }
  }
  return { kind, height: top + blocks * blockHeight, label, body: parts.join("\n") + "\n" };
}

// A character in its cell; a blank shows as ␣.
function characterText(character, x, y) {
  if (character === " ") return text(x, y, "␣", { class: "mono muted", "text-anchor": "middle" });
  return text(x, y, visible(character), { class: "mono", "text-anchor": "middle" });
}

function characterName(character) {
  return character === " " ? "espace" : quoted(visible(character));
}
