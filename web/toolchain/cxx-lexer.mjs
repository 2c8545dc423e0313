// The tokens of a C++ text: enough of C++'s lexical rules to tell its
// comments and its string and character literals (raw strings included)
// from its code, in which brackets, semicolons and "#include" lines are the
// program's. The instrumenter (web/steps/instrument.mjs) reads statements
// with it, and the toolchain (toolchain.mjs) the #include lines of a source.
//
//   tokens(bytes) -> [{ start, end, kind }]
//
// bytes: the text in UTF-8; start and end are byte offsets. kind is
// "comment", "literal" (a string or character literal), "number" (a
// preprocessing number, digit separators included), "word" (an identifier
// or keyword) or "punctuation" (one character). White space is no token.
// Line splices (a backslash before a line end) are not read: a caller that
// meets one reads the text as it would without them.

export class LexError extends Error {
  constructor(message, offset) {
    super(message);
    this.name = "LexError";
    this.offset = offset;
  }
}

const SPACE = new Set([0x20, 0x09, 0x0a, 0x0b, 0x0c, 0x0d]);
const isDigit = (byte) => byte >= 0x30 && byte <= 0x39;
const isWord = (byte) =>
  byte !== undefined && ((byte >= 0x41 && byte <= 0x5a) || (byte >= 0x61 && byte <= 0x7a) || isDigit(byte) || byte === 0x5f || byte === 0x24 || byte >= 0x80);
const code = (character) => character.charCodeAt(0);

function indexOf(bytes, ascii, from) {
  const pattern = [...ascii].map(code);
  outer: for (let i = from; i + pattern.length <= bytes.length; i++) {
    for (let j = 0; j < pattern.length; j++) {
      if (bytes[i + j] !== pattern[j]) continue outer;
    }
    return i;
  }
  return -1;
}

// The end of a string or character literal that opens at i. One that is not
// closed on its line (an apostrophe in text that #if 0 leaves out) ends
// there, as clang's lexer ends it.
function quoted(bytes, i) {
  const quote = bytes[i];
  for (i++; i < bytes.length && bytes[i] !== 0x0a; i++) {
    if (bytes[i] === 0x5c) i++;
    else if (bytes[i] === quote) return i + 1;
  }
  return i;
}

// The end of a raw string R"delimiter(...)delimiter" whose quote is at i.
function rawString(bytes, i) {
  const open = indexOf(bytes, "(", i);
  const delimiter = `)${new TextDecoder().decode(bytes.subarray(i + 1, open))}"`;
  const end = open < 0 ? -1 : indexOf(bytes, delimiter, open + 1);
  if (end < 0) throw new LexError("a raw string is not closed", i);
  return end + delimiter.length;
}

const LITERAL_PREFIX = /^(u8|u|U|L)?R?$/;

export function tokens(bytes) {
  const n = bytes.length;
  const found = [];
  let i = 0;
  while (i < n) {
    const c = bytes[i];
    const start = i;
    let kind;
    if (SPACE.has(c)) {
      i++;
      continue;
    }
    if (c === code("/") && bytes[i + 1] === code("/")) {
      while (i < n && bytes[i] !== 0x0a) i++;
      kind = "comment";
    } else if (c === code("/") && bytes[i + 1] === code("*")) {
      const end = indexOf(bytes, "*/", i + 2);
      i = end < 0 ? n : end + 2;
      kind = "comment";
    } else if (isDigit(c) || (c === code(".") && isDigit(bytes[i + 1]))) {
      // Exponent signs and digit separators belong to the number.
      i++;
      for (;;) {
        if ([..."eEpP"].map(code).includes(bytes[i]) && (bytes[i + 1] === code("+") || bytes[i + 1] === code("-"))) i += 2;
        else if (bytes[i] === code("'") && isWord(bytes[i + 1])) i += 2;
        else if (isWord(bytes[i]) || bytes[i] === code(".")) i++;
        else break;
      }
      kind = "number";
    } else if (isWord(c)) {
      while (isWord(bytes[i])) i++;
      kind = "word";
      const prefix = new TextDecoder().decode(bytes.subarray(start, i));
      if ((bytes[i] === code('"') || bytes[i] === code("'")) && LITERAL_PREFIX.test(prefix)) {
        i = prefix.endsWith("R") && bytes[i] === code('"') ? rawString(bytes, i) : quoted(bytes, i);
        kind = "literal";
      }
    } else if (c === code('"') || c === code("'")) {
      i = quoted(bytes, i);
      kind = "literal";
    } else {
      i++;
      kind = "punctuation";
    }
    found.push({ start, end: i, kind });
  }
  return found;
}
