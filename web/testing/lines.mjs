// Finds a line of a source of the project by its text, so that a test that
// names a line of a worked example (a mark, a step, a stop) keeps naming the
// same statement when comments are added or reworded above it.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../../", import.meta.url));

// lineOf(file, text, occurrence = 1): the number, from 1, of the line of
// `file` (relative to the project root) on which `text` appears for the
// `occurrence`-th time. A text that is not there, or not that many times,
// throws: a test must not silently name another line.
export function lineOf(file, text, occurrence = 1) {
  const lines = readFileSync(root + file, "utf8").split("\n");
  let seen = 0;
  for (let index = 0; index < lines.length; index++) {
    if (lines[index].includes(text) && ++seen === occurrence) return index + 1;
  }
  throw new Error(`${file}: "${text}" found ${seen} time(s), not ${occurrence}`);
}

// locationOf(file, text, occurrence = 1): "file:line:column" of that text,
// the column counted in characters from 1, as the step modules' site table
// and the instrumenter's messages give them.
export function locationOf(file, text, occurrence = 1) {
  const line = lineOf(file, text, occurrence);
  const source = readFileSync(root + file, "utf8").split("\n")[line - 1];
  return `${file}:${line}:${[...source.slice(0, source.indexOf(text))].length + 1}`;
}
