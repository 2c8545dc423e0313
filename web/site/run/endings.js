// How a run of a program ends, and what the page says of it, for every run:
// the worked example's and a changed program's, plain or step by step, in
// the page's thread or in a Worker. A run's outcome is one of
//
//   { status }                      the program ended, with its exit status
//   { stopped: true }               "Arrêter" (or Ctrl-C) ended it
//   { status: TRAP_STATUS, trap, message }
//                                   the program trapped: trap is one of the
//                                   kinds of TRAPS, message the browser's
//                                   own words
//
// and this module alone turns it into French.

// The exit status of a program ended by a trap: that of a native program
// that aborts.
export const TRAP_STATUS = 134;

// What each kind of trap means, in French.
const TRAPS = {
  memory: "mémoire épuisée : le programme a demandé plus de mémoire que les 4 Go qu'un programme a dans le navigateur",
  stack: "trop d'appels imbriqués : la pile d'appels du navigateur est pleine (une récursion sans fin ?)",
  abort: "le programme s'est interrompu lui-même (abort, ou un endroit du code qu'il ne devait jamais atteindre, comme la fin d'une fonction qui doit rendre une valeur)",
  bounds: "accès à la mémoire hors de ses limites (un indice ou un pointeur en dehors de ce qui existe)",
  divide: "division entière par zéro",
  overflow: "débordement d'une division entière, ou réel trop grand pour l'entier qui le reçoit",
  call: "appel d'une fonction par un pointeur qui n'en désigne aucune",
  other: "erreur d'exécution",
};

// What libc++ writes on standard error before it aborts, under
// -fno-exceptions, when operator new finds no memory.
const NO_MEMORY = "bad_alloc";

// Room that memory exhausted leaves no more of, in pages of 64 KiB: a
// program whose allocation failed while its memory could still grow by as
// much asked for more than the rest at once.
const ROOM_PAGES = 1024;

// The kind of trap of an error thrown by a WebAssembly program, or null for
// an error of the page's own code. memory is the program's memory, and
// lastError the text of its last write on standard error.
export function trapOf(error, memory, lastError = "") {
  const message = String(error?.message ?? "");
  const isStack = /call stack|too much recursion/i.test(message);
  if (!(error instanceof WebAssembly.RuntimeError) && !isStack) return null;
  if (isStack) return "stack";
  if (/unreachable/i.test(message)) return lastError.includes(NO_MEMORY) || !canGrow(memory) ? "memory" : "abort";
  if (/out of bounds/i.test(message)) return "bounds";
  if (/divide by zero|division by zero/i.test(message)) return "divide";
  if (/overflow|unrepresentable/i.test(message)) return "overflow";
  if (/signature|null function|indirect call|table index/i.test(message)) return "call";
  return "other";
}

// Whether memory may still grow by ROOM_PAGES: after a trap, the program
// is over, and what it grows by is never used.
function canGrow(memory) {
  if (!memory) return true;
  try {
    memory.grow(ROOM_PAGES);
    return true;
  } catch {
    return false;
  }
}

// The line the terminal shows after a trap.
export function trapLine(outcome) {
  const text = TRAPS[outcome.trap] ?? TRAPS.other;
  const detail = outcome.trap in TRAPS && outcome.trap !== "other" ? "" : ` (le navigateur dit : « ${outcome.message} »)`;
  return `Erreur d'exécution : ${text}${detail}.`;
}

// The status line at the end of a run.
export function endingStatus(outcome) {
  if (outcome.stopped) return "Programme arrêté.";
  if (outcome.trap) return `Programme arrêté par une erreur d'exécution, code de sortie ${outcome.status} : voyez le terminal.`;
  return `Programme terminé, code de sortie ${outcome.status}.`;
}
