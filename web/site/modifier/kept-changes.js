// What the pages keep of a student's work in the browser, and the
// teacher's settings, as the site's pages share them.
//
// A program's changed files are kept in localStorage under keptKey(program)
// (modifier.js), the text a student writes in "Écrire" under
// writtenKey(program) (ecrire.js), and the moment of the last change of
// each under keptTimeKey and writtenTimeKey: on a lab machine the next
// student may find them, and the page says when they were made. The
// settings come from reglages.js at the top of the site, a classic script
// that a teacher edits (it works from disk, where a page may not fetch a
// file), which sets window.exercicesReglages; a site without it has the
// defaults.

const PREFIX = "exercices:modifications:";
const TIME_PREFIX = "exercices:modifie-le:";
const WRITTEN_PREFIX = "exercices:ecriture:";
const WRITTEN_TIME_PREFIX = "exercices:ecrit-le:";
const PREFIXES = [PREFIX, TIME_PREFIX, WRITTEN_PREFIX, WRITTEN_TIME_PREFIX];

export const keptKey = (program) => PREFIX + program;
export const keptTimeKey = (program) => TIME_PREFIX + program;
export const writtenKey = (program) => WRITTEN_PREFIX + program;
export const writtenTimeKey = (program) => WRITTEN_TIME_PREFIX + program;

// Whether the pages compile anything, "Modifier" and "Écrire" alike (both
// need the site's compilateur/): true unless the settings say
// modifier: false.
export function modifierOffered() {
  return window.exercicesReglages?.modifier !== false;
}

// The keys of localStorage that this site's pages keep a student's work
// under.
function keptKeys() {
  const keys = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (PREFIXES.some((prefix) => key.startsWith(prefix))) keys.push(key);
    }
  } catch {
    // A browser that refuses storage keeps nothing.
  }
  return keys;
}

const programsUnder = (prefix) =>
  keptKeys()
    .filter((key) => key.startsWith(prefix))
    .map((key) => key.slice(prefix.length))
    .sort();

// The programs whose changes are kept, sorted.
export function keptPrograms() {
  return programsUnder(PREFIX);
}

// The programs for which a text written in "Écrire" is kept, sorted.
export function writtenPrograms() {
  return programsUnder(WRITTEN_PREFIX);
}

// Removes every kept change and written text of the site.
export function clearKept() {
  for (const key of keptKeys()) localStorage.removeItem(key);
}

// Notes now as the moment of the program's last change, or forgets it;
// key is keptTimeKey by default, writtenTimeKey for a written text.
export function noteKeptTime(program, changed, key = keptTimeKey) {
  try {
    if (changed) localStorage.setItem(key(program), new Date().toISOString());
    else localStorage.removeItem(key(program));
  } catch {
    // As for the changes themselves: nothing kept, nothing said.
  }
}

// The moment of the program's last kept change (or, with writtenTimeKey,
// written text), as a Date, or null.
export function keptTime(program, key = keptTimeKey) {
  try {
    const value = localStorage.getItem(key(program));
    const date = value === null ? null : new Date(value);
    return date && !Number.isNaN(date.getTime()) ? date : null;
  } catch {
    return null;
  }
}
