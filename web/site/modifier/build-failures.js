// What the student reads when a stage of a changed program's build fails
// without the program being at fault: the compiler's folder, its pieces, its
// Worker, clang itself, the browser's storage. Each text says what happened
// and what the student can do, in French; each stage's failure is one of
// these, wherever it is found. A text is written to follow "… n'a pas pu
// être chargé : ", as the page's status line gives it. What the program's
// own mistakes give goes to "Compilation" instead (diagnostics.js). The
// English details of a fault go to the browser's console, for whoever
// looks after the site.

const reload = "Rechargez la page ; si cela recommence, demandez à l'enseignant de remettre le dossier compilateur/ du site en entier.";

// The site has no compilateur/ folder.
export const folderMissing = () =>
  "« Modifier » et « Écrire » ont besoin du compilateur, qui n'est pas dans ce site : le dossier compilateur/ en a été retiré. Demandez à l'enseignant de le remettre.";

// A file of compilateur/ that could not be read: status is the server's
// answer (404…), or null when there was none.
export const pieceMissing = (name, status = null) =>
  `le fichier compilateur/${name} n'a pas pu être lu${status ? ` (réponse ${status} du serveur)` : ""}. ${reload}`;

// A file of compilateur/ that came, but not whole.
export const pieceShort = (name) => `le fichier compilateur/${name} est incomplet ou abîmé. ${reload}`;

// A file of compilateur/ that did not come in time.
export const pieceTimeout = (name) => `le fichier compilateur/${name} n'est pas arrivé à temps. ${reload}`;

// The compiler's Worker did not start.
export const workerStart = () => `le compilateur n'a pas pu démarrer. ${reload}`;

// The compiler's Worker stopped while it built or prepared.
export const workerDied = () =>
  "le compilateur s'est arrêté pendant son travail (mémoire du navigateur épuisée ?). La modification est gardée : « Lancer » le redémarre ; si cela recommence, rechargez la page.";

// clang or the linker stopped on a fault of its own instead of answering.
export const compilerCrash = () =>
  `le compilateur a planté sur ce programme, au lieu de dire ce qui ne va pas. Une construction trop profonde pour lui (une très longue expression, une récursion de modèles) en est souvent la cause : simplifiez la ligne modifiée, puis « Lancer » à nouveau.`;

// The build stopped on a fault that is neither the program's nor clang's.
export const buildFailed = () =>
  `la compilation s'est arrêtée sur une erreur imprévue. La modification est gardée : « Lancer » la compile à nouveau ; si cela recommence, rechargez la page.`;

// The browser refuses to keep the change (storage full or refused).
export const storageRefused = () =>
  "Ce navigateur refuse de garder la modification (stockage plein ou interdit) : elle sera perdue si la page est fermée ou rechargée. « Télécharger » l'enregistre dans un fichier.";

// A failure of one of these stages: its message is one of the texts above.
export class BuildFailure extends Error {
  constructor(message) {
    super(message);
    this.name = "BuildFailure";
  }
}
