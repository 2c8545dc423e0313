// Where an obtained output first differs from the expected one, and how to
// say it in French, for "Vérifier": a student finds the line and the column
// of their output that went wrong, and what was expected there. Texts are
// the programs' bytes as ISO 8859-1 strings, one character a byte.

// The first difference between expected and obtained: null when they are
// the same; otherwise { line, column } (from 1), the line of each text
// there, and what each has from that place on (an empty string where a
// text has ended).
export function firstDifference(expected, obtained) {
  if (expected === obtained) return null;
  let at = 0;
  while (at < expected.length && at < obtained.length && expected[at] === obtained[at]) at++;
  // The texts agree up to at, so the last line end before it is the same
  // in both.
  const start = expected.lastIndexOf("\n", at - 1) + 1;
  return {
    line: (expected.slice(0, start).match(/\n/g) ?? []).length + 1,
    column: at - start + 1,
    expectedLine: expected.slice(start).split("\n")[0],
    obtainedLine: obtained.slice(start).split("\n")[0],
    expectedRest: expected.slice(at),
    obtainedRest: obtained.slice(at),
  };
}

// A character as a sentence names it: the invisible ones by name.
function named(character) {
  if (character === "\n") return "la fin de ligne";
  if (character === " ") return "une espace";
  if (character === "\t") return "une tabulation";
  if (character < " " || character === "\x7f") return `le caractère de code ${character.charCodeAt(0)}`;
  return `« ${character} »`;
}

// What a text has next: its next character.
function next(rest) {
  return named(rest[0]);
}

// The difference in one French sentence, for the output named what (« la
// sortie standard »).
export function describeDifference(difference, what = "la sortie") {
  const { line, column, expectedRest, obtainedRest } = difference;
  const place = `ligne ${line}, colonne ${column}`;
  if (obtainedRest === "") return `Première différence dans ${what}, ${place} : elle s'arrête là, il fallait encore ${next(expectedRest)}.`;
  if (expectedRest === "") return `Première différence dans ${what}, ${place} : elle devait s'arrêter là, elle continue par ${next(obtainedRest)}.`;
  return `Première différence dans ${what}, ${place} : ${next(expectedRest)} attendu, ${next(obtainedRest)} obtenu.`;
}
