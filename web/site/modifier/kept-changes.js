// What the pages keep of a student's changes in the browser, and the
// teacher's settings, as the site's pages share them.
//
// A program's changed files are kept in localStorage under keptKey(program)
// (modifier.js), and the moment of the last change under keptTimeKey: on a
// lab machine the next student may find them, and the page says when they
// were made. The settings come from reglages.js at the top of the site, a
// classic script that a teacher edits (it works from disk, where a page may
// not fetch a file), which sets window.exercicesReglages; a site without it
// has the defaults.

const PREFIX = "exercices:modifications:";
const TIME_PREFIX = "exercices:modifie-le:";

export const keptKey = (program) => PREFIX + program;
export const keptTimeKey = (program) => TIME_PREFIX + program;

// Whether "Modifier" is offered: true unless the settings say false.
export function modifierOffered() {
  return window.exercicesReglages?.modifier !== false;
}

// The keys of localStorage that this site's pages keep changes under.
function keptKeys() {
  const keys = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key.startsWith(PREFIX) || key.startsWith(TIME_PREFIX)) keys.push(key);
    }
  } catch {
    // A browser that refuses storage keeps nothing.
  }
  return keys;
}

// The programs whose changes are kept, sorted.
export function keptPrograms() {
  return keptKeys()
    .filter((key) => key.startsWith(PREFIX))
    .map((key) => key.slice(PREFIX.length))
    .sort();
}

// Removes every kept change of the site.
export function clearKept() {
  for (const key of keptKeys()) localStorage.removeItem(key);
}

// Notes now as the moment of the program's last change, or forgets it.
export function noteKeptTime(program, changed) {
  try {
    if (changed) localStorage.setItem(keptTimeKey(program), new Date().toISOString());
    else localStorage.removeItem(keptTimeKey(program));
  } catch {
    // As for the changes themselves: nothing kept, nothing said.
  }
}

// The moment of the program's last kept change, as a Date, or null.
export function keptTime(program) {
  try {
    const value = localStorage.getItem(keptTimeKey(program));
    const date = value === null ? null : new Date(value);
    return date && !Number.isNaN(date.getTime()) ? date : null;
  } catch {
    return null;
  }
}
