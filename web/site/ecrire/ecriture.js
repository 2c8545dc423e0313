// The texts of "Écrire", shared by the site's build and the page: the
// skeleton made from a worked example by leaving out the part the student
// writes, and the data a case puts in place of a program's initialisation.
// Both find their lines by text, not by number: a block of lines is found
// where consecutive lines of the source, without the blanks around them,
// are the block's lines, so that a teacher may copy them with or without
// their indentation.

const lineEnd = /\n/;

function trimmed(lines) {
  return lines.map((line) => line.trim());
}

// The index of the first line at or after from where block (a list of
// lines) is found in lines, or -1.
export function findBlock(lines, block, from = 0) {
  const wanted = trimmed(block);
  const have = trimmed(lines);
  for (let i = from; i + wanted.length <= have.length; i++) {
    if (wanted.every((line, k) => have[i + k] === line)) return i;
  }
  return -1;
}

// Where the part to write is in source: { first, last }, line indexes, the
// part being from the first line of the block first to the last line of
// the first block last at or after it. Throws an Error saying which block
// is not found, or found twice where it must be once.
export function partOf(source, first, last) {
  const lines = source.split(lineEnd);
  const start = findBlock(lines, first);
  if (start < 0) throw new Error(`the first lines of the part to write are not in the source: ${JSON.stringify(first.join("\n"))}`);
  if (findBlock(lines, first, start + 1) >= 0) throw new Error(`the first lines of the part to write are in the source twice: ${JSON.stringify(first.join("\n"))}`);
  const end = findBlock(lines, last, start);
  if (end < 0) throw new Error(`the last lines of the part to write are not after its first lines: ${JSON.stringify(last.join("\n"))}`);
  return { first: start, last: end + last.length - 1 };
}

// A comment's text cut into lines of at most width characters.
function wrap(text, width) {
  const lines = [];
  let line = "";
  for (const word of text.split(/\s+/).filter(Boolean)) {
    if (line && line.length + 1 + word.length > width) {
      lines.push(line);
      line = word;
    } else {
      line = line ? `${line} ${word}` : word;
    }
  }
  if (line) lines.push(line);
  return lines;
}

// The skeleton of source: the part from first to last left out, and in its
// place the comment that says what to write, at the part's indentation.
export function skeleton(source, { first, last, comment }) {
  const lines = source.split(lineEnd);
  const part = partOf(source, first, last);
  const indent = /^\s*/.exec(lines[part.first])[0];
  const said = wrap(comment, Math.max(40, 80 - indent.length - 3)).map((line) => `${indent}// ${line}`);
  return [...lines.slice(0, part.first), ...said, ...lines.slice(part.last + 1)].join("\n");
}

// source with the lines of the block data replaced by the lines
// replacement, these at the indentation of data's first line; null when
// data is not in source.
export function replaceData(source, data, replacement) {
  const lines = source.split(lineEnd);
  const at = findBlock(lines, data);
  if (at < 0) return null;
  const indent = /^\s*/.exec(lines[at])[0];
  return [...lines.slice(0, at), ...replacement.map((line) => (line.trim() ? indent + line.trim() : "")), ...lines.slice(at + data.length)].join("\n");
}
