// "Modifier": the listings of the exercise's own sources become code editors
// (editor.js, loaded then), and "Lancer" compiles the changed program in the
// page (compiler.js) before running it. The shared files of common/ stay
// listings: the student changes the exercise, not the library.
//
// The page holds the original sources (a JSON script element,
// #original-sources, path → text). The changes are kept in the browser's
// localStorage, per program, so that they survive a reload (kept-changes.js):
// a page that finds some enters "Modifier" by itself and says since when the
// change is kept, since on a shared machine it may be another student's;
// the page then runs nothing until the student asks. A browser that refuses
// to keep them is said so once. A teacher's setting (reglages.js) can take
// "Modifier" away. What the compiler says goes to the
// "Compilation" region, each diagnostic with its file and line, the
// compiler's text and, for the common mistakes, a French sentence
// (diagnostics.js), and is marked on its line in the editor.

import { storageRefused } from "./build-failures.js";
import { loadCompiler } from "./compiler.js";
import { parseDiagnostics, studentPlace } from "./diagnostics.js";
import { readChosenFiles, saveFiles } from "./exercise-files.js";
import { keptKey, keptTime, modifierOffered, noteKeptTime } from "./kept-changes.js";
import { loadScript } from "../load-script.js";

const EDITOR_SCRIPT = "site/editeur.js";
// The pause in typing, in milliseconds, after which the changed program is
// built ahead of "Lancer".
const AHEAD_DELAY = 1000;

function loadEditor() {
  if (window.exercicesEditor) return Promise.resolve(window.exercicesEditor);
  return loadScript(EDITOR_SCRIPT).then(() => window.exercicesEditor);
}

function make(tag, attributes = {}, text = "") {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text) element.textContent = text;
  return element;
}

// The compiler of an editing mode (Modifier, or "Écrire"), which keeps it in
// owner.compiler and says how far it is with owner.say: loaded, then its
// precompiled headers made for owner.program, or why it cannot be had. A
// compiler whose Worker has died is loaded again by the next call.
export function preparedCompiler(owner, readyText) {
  if (owner.compiler) return owner.compiler;
  const forget = () => {
    if (owner.compiler !== prepared) return;
    owner.compiler = null;
    owner.loaded = null;
  };
  // Loaded is enough for a build, which goes before the preparations.
  owner.loaded = loadCompiler((text) => owner.say(text));
  const prepared = owner.loaded.then(async (compiler) => {
    compiler.died.then(forget);
    owner.say("Préparation des en-têtes de la bibliothèque standard…");
    owner.headersMade = await compiler.prepare(owner.program);
    owner.say(readyText);
    return compiler;
  });
  prepared.catch((e) => {
    forget();
    owner.say(failureText(e));
  });
  owner.compiler = prepared;
  return prepared;
}

// Why the compiler could not be had or could not build, as a sentence.
export function failureText(e) {
  const text = String(e?.message ?? e);
  return `${text.charAt(0).toUpperCase()}${text.slice(1)}`;
}

// Builds an editing mode's program (owner: Modifier or "Écrire") from files
// (path → text), with steps its program of the step mode, as
// Modifier.build says; what the compiler says goes to owner's Compilation
// region, and owner.say is given compiling while it works, refused when
// the program does not compile, and built (when given) when it does.
export async function buildProgram(owner, files, progress, { steps = false, compiling, refused, built }) {
  // A build needs the compiler loaded, not the preparations for the next
  // builds, which it goes before.
  owner.prepareCompiler().catch(() => {});
  const compiler = await owner.loaded;
  progress(compiling);
  let result;
  try {
    result = await compiler.build(owner.program, files, progress, steps);
  } catch (e) {
    owner.say(failureText(e));
    throw e;
  }
  const diagnostics = parseDiagnostics(result.diagnostics);
  // A build refused without a word is said so, not left as an empty list.
  if (!result.ok && !diagnostics.some((diagnostic) => diagnostic.severity === "error")) {
    diagnostics.push({
      file: null,
      line: null,
      column: null,
      severity: "error",
      message: "",
      text: result.diagnostics.trim(),
      explanation: "Le compilateur a refusé le programme sans dire pourquoi. « Lancer » le compile à nouveau ; si cela recommence, rechargez la page.",
      notes: [],
    });
  }
  owner.showDiagnostics(diagnostics);
  if (!result.ok) {
    owner.say(refused);
    (owner.compilation.querySelector(".diagnostic.error button") ?? owner.compilation).focus();
    return null;
  }
  if (built !== undefined) owner.say(built);
  return { wasm: result.wasm, table: result.table, declared: result.declared, compiler };
}

// Lists the diagnostics in a Compilation region and marks them in the
// editors (path → editor) of an editing mode, "Modifier" or "Écrire".
export function showDiagnostics(compilation, editors, diagnostics) {
  const list = compilation.querySelector("ol");
  list.replaceChildren();
  // An error in a shared file that a line of the student's caused is
  // shown and marked at that line.
  const placed = diagnostics.map((diagnostic) => ({ ...diagnostic, ...studentPlace(diagnostic, Object.keys(editors)) }));
  for (const diagnostic of placed) {
    const item = make("li", { class: `diagnostic ${diagnostic.severity}` });
    const kind = diagnostic.severity === "error" ? "Erreur" : "Avertissement";
    const place = diagnostic.file ? (diagnostic.line ? `${diagnostic.file}, ligne ${diagnostic.line}` : diagnostic.file) : diagnostic.linker ? "à l'édition des liens" : "sans place dans les fichiers";
    const editor = diagnostic.file && diagnostic.line && editors[diagnostic.file];
    if (editor) {
      const go = make("button", { type: "button", class: "place" }, `${kind} : ${place}`);
      go.addEventListener("click", () => editor.focusAt(diagnostic.line, diagnostic.column));
      item.append(go);
    } else {
      item.append(make("span", { class: "place" }, `${kind} : ${place}`));
    }
    if (diagnostic.explanation) item.append(make("p", { class: "explanation" }, diagnostic.explanation));
    item.append(make("pre", { class: "compiler-text", lang: "en" }, diagnostic.text));
    list.append(item);
  }
  compilation.hidden = diagnostics.length === 0;
  for (const [name, editor] of Object.entries(editors)) {
    editor.mark(
      placed
        .filter((diagnostic) => diagnostic.file === name && diagnostic.line)
        .map(({ line, column, severity, message, explanation }) => ({
          line,
          column,
          severity,
          message: explanation ? `${message}\n${explanation}` : message,
        })),
    );
  }
}

export class Modifier {
  // program: its name; button: "Modifier"; compilationPlace: the element
  // after which the "Compilation" region goes.
  constructor({ program, button, compilationPlace }) {
    this.program = program;
    this.button = button;
    this.key = keptKey(program);
    const originals = document.getElementById("original-sources");
    this.originals = originals ? JSON.parse(originals.textContent) : {};
    this.texts = { ...this.originals, ...this.stored() };
    this.editors = {};
    this.active = false;
    this.compiler = null;
    // Once the compiler is ready: how many precompiled headers its Worker
    // made, not finding them kept (hooks.js).
    this.headersMade = null;
    this.stopsChanged = () => {};
    this.edited = () => {};
    // The change that "Revenir à l'original" replaced, which "Annuler"
    // gives back until the next edit.
    this.beforeRevert = null;
    this.restoring = false;

    this.status = make("p", { id: "modify-status", role: "status" });
    // What the compiler does while the student types, apart from the
    // messages above, which it would otherwise hide.
    this.aheadStatus = make("p", { id: "build-ahead", role: "status" });
    this.aheadTimer = null;
    // How many builds were asked for by "Lancer" or "Pas à pas".
    this.waitedBuilds = 0;
    this.changedList = make("p", { id: "changed-files" });
    this.revertButton = make("button", { id: "revert", type: "button" }, "Revenir à l'original");
    this.revertButton.hidden = true;
    this.revertButton.addEventListener("click", () => this.askRevert());
    this.undoButton = make("button", { id: "undo-revert", type: "button" }, "Annuler le retour à l'original");
    this.undoButton.hidden = true;
    this.undoButton.addEventListener("click", () => this.undoRevert());
    this.revertDialog = this.makeRevertDialog();
    // Said once, when the browser first refuses to keep a change.
    this.storageNotice = make("p", { id: "storage-notice", role: "alert" });
    this.storageNotice.hidden = true;
    const bar = make("div", { class: "modify-bar" });
    bar.append(this.changedList, this.revertButton, this.undoButton, this.status, this.aheadStatus, this.storageNotice, this.revertDialog);
    this.addFileControls(bar);
    button.after(bar);
    this.bar = bar;
    bar.hidden = true;

    this.compilation = make("section", { id: "compilation", "aria-labelledby": "compilation-title", tabindex: "-1" });
    this.compilation.append(make("h2", { id: "compilation-title" }, "Compilation"), make("ol", { class: "diagnostics" }));
    this.compilation.hidden = true;
    compilationPlace.after(this.compilation);

    if (!modifierOffered()) {
      this.switchOff();
      return;
    }
    button.addEventListener("click", () => this.enter());
    this.openedWithKept = this.changed;
    if (this.changed) {
      this.sayKept();
      this.enter();
    }
  }

  // The teacher's setting has taken "Modifier" away: the button and its
  // hint are not shown, and the worked example is what runs, whatever the
  // browser keeps.
  switchOff() {
    this.button.hidden = true;
    for (const hint of document.querySelectorAll(".modify-hint")) hint.hidden = true;
    this.texts = { ...this.originals };
    this.openedWithKept = false;
  }

  // The page opens with a kept change: says so, since when, and that
  // nothing has run.
  sayKept() {
    const time = keptTime(this.program);
    const when = time ? `faite le ${time.toLocaleString("fr-FR", { dateStyle: "long", timeStyle: "short" })}` : "faite à une date inconnue";
    this.keptNote.textContent =
      `Ce navigateur gardait une modification de ce programme, ${when}, peut-être par quelqu'un d'autre sur cet ordinateur. ` +
      "Rien n'a été lancé : « Lancer » compile et lance le programme modifié, « Revenir à l'original » rend l'exemple corrigé.";
    this.keptNote.hidden = false;
    this.notedTexts = JSON.stringify(this.changedFiles.map((name) => this.texts[name]));
  }

  // "Télécharger", "Ouvrir" and the note of a kept change, in the bar of
  // "Modifier".
  addFileControls(bar) {
    this.keptNote = make("p", { id: "kept-note", class: "kept-note" });
    this.keptNote.hidden = true;
    this.downloadButton = make("button", { id: "download", type: "button" }, "Télécharger");
    this.downloadButton.hidden = true;
    this.downloadButton.addEventListener("click", () => this.download());
    this.openButton = make("button", { id: "open", type: "button" }, "Ouvrir");
    this.chooser = make("input", { id: "open-files", type: "file", multiple: "", accept: ".cc,.h,.zip" });
    this.chooser.hidden = true;
    this.openButton.addEventListener("click", () => this.chooser.click());
    this.chooser.addEventListener("change", () => {
      const chosen = [...this.chooser.files];
      this.chooser.value = "";
      this.open(chosen);
    });
    // What became of the files saved or opened, apart from the compiler's
    // progress, which would hide it.
    this.fileStatus = make("p", { id: "files-status", role: "status" });
    bar.prepend(this.keptNote);
    this.revertButton.after(this.downloadButton, this.openButton, this.chooser);
    this.status.before(this.fileStatus);
  }

  // After each change: the moment of the change kept, when the texts are not
  // those already noted (entering "Modifier" changes nothing), and the
  // controls that depend on there being a change.
  afterChanges(changed) {
    const texts = JSON.stringify(changed.map((name) => this.texts[name]));
    if (texts !== this.notedTexts) noteKeptTime(this.program, changed.length > 0);
    this.notedTexts = texts;
    this.downloadButton.hidden = !changed.length;
    if (!changed.length) this.keptNote.hidden = true;
  }

  // The stops for "Continuer" in a file being edited, as a Set of line
  // numbers; undefined for a file that is not.
  stopsIn(file) {
    const editor = this.editors[file];
    return editor ? new Set(editor.stops()) : undefined;
  }

  // Calls changed() whenever a stop is marked or unmarked in an editor.
  onStopsChange(changed) {
    this.stopsChanged = changed;
  }

  // Calls edited() whenever the text of an editor changes.
  onEdit(edited) {
    this.edited = edited;
  }

  stored() {
    try {
      const value = JSON.parse(localStorage.getItem(this.key) ?? "{}");
      return Object.fromEntries(Object.entries(value).filter(([name, text]) => name in this.originals && typeof text === "string"));
    } catch {
      return {};
    }
  }

  // The files that differ from the worked example.
  get changedFiles() {
    return Object.keys(this.originals).filter((name) => this.texts[name] !== this.originals[name]);
  }

  get changed() {
    return this.changedFiles.length > 0;
  }

  // Keeps the changes, says which files they are in.
  changes() {
    const changed = this.changedFiles;
    try {
      if (changed.length) localStorage.setItem(this.key, JSON.stringify(Object.fromEntries(changed.map((name) => [name, this.texts[name]]))));
      else localStorage.removeItem(this.key);
    } catch {
      // A browser that keeps nothing (storage full or refused) still edits,
      // and the student is told that the change lives only in the page.
      if (this.storageNotice.hidden) {
        this.storageNotice.textContent = storageRefused();
        this.storageNotice.hidden = false;
      }
    }
    this.changedList.textContent = changed.length
      ? `Fichiers modifiés : ${changed.join(", ")}.`
      : "Aucun fichier modifié : c'est l'exemple corrigé.";
    this.revertButton.hidden = !changed.length;
    this.afterChanges(changed);
  }

  async enter() {
    if (this.active) return;
    this.active = true;
    this.button.disabled = true;
    this.bar.hidden = false;
    this.say("Chargement de l'éditeur…");
    let editor;
    try {
      editor = await loadEditor();
    } catch (e) {
      this.say(e.message);
      this.active = false;
      this.button.disabled = false;
      return;
    }
    for (const name of Object.keys(this.originals)) {
      const listing = document.querySelector(`.listing[data-file="${CSS.escape(name)}"]`);
      if (!listing) continue;
      const box = make("div", { class: "editor", "data-file": name });
      const base = name.split("/").pop();
      listing.hidden = true;
      listing.after(box);
      const view = editor.createEditor(box, {
        text: this.texts[name],
        label: `Code source de ${name}, modifiable`,
        changed: (text) => {
          this.texts[name] = text;
          if (!this.restoring) this.forgetRevert();
          this.changes();
          this.edited();
          this.buildAhead();
        },
        // The lines marked in the listing stay marked in the editor.
        stops: [...listing.querySelectorAll(".line.marked")].map((line) => Number(line.dataset.line)),
        stopped: (line, on) => {
          this.say(on ? `Arrêt posé à la ligne ${line} de ${base} : « Continuer » s'y arrêtera.` : `Arrêt retiré de la ligne ${line} de ${base}.`);
          this.stopsChanged();
        },
      });
      this.editors[name] = view;
    }
    this.changes();
    this.prepareCompiler().catch(() => {});
  }

  // Loads the compiler, saying how far it is; rejects, after saying why,
  // when it cannot be had. A compiler whose Worker has died is loaded
  // again by the next call.
  prepareCompiler() {
    return preparedCompiler(this, "Le compilateur est prêt : « Lancer » compile le programme modifié, puis le lance.");
  }

  say(text) {
    this.status.textContent = text;
  }

  // About a second after the last keystroke, builds the changed program
  // ahead of "Lancer", which then finds it built, or waits only for that
  // build (compile.js); a keystroke before it ends makes it void.
  buildAhead() {
    clearTimeout(this.aheadTimer);
    this.aheadStatus.textContent = "";
    if (!this.changed || !this.compiler) return;
    this.aheadTimer = setTimeout(async () => {
      const texts = { ...this.texts };
      const waited = this.waitedBuilds;
      const current = () => this.waitedBuilds === waited && Object.entries(texts).every(([name, text]) => this.texts[name] === text);
      try {
        const compiler = await this.compiler;
        if (!current()) return;
        this.aheadStatus.textContent = "Compilation du programme modifié pendant que vous écrivez…";
        const result = await compiler.build(this.program, texts, () => {}, false, true);
        if (current()) {
          this.aheadStatus.textContent = result.ok
            ? "Programme modifié compilé : « Lancer » le lance aussitôt."
            : "Le programme modifié ne compile pas : « Lancer » dira pourquoi.";
        }
      } catch {
        // A newer text, or no compiler: nothing is said of this build.
        if (current()) this.aheadStatus.textContent = "";
      }
    }, AHEAD_DELAY);
  }

  // The question that "Revenir à l'original" asks first, a modal dialog.
  makeRevertDialog() {
    const dialog = make("dialog", { id: "revert-dialog", "aria-labelledby": "revert-question", "aria-describedby": "revert-detail" });
    const yes = make("button", { type: "button" }, "Oui, revenir à l'original");
    const no = make("button", { type: "button" }, "Non, garder ma modification");
    yes.addEventListener("click", () => {
      dialog.close();
      this.revert();
    });
    no.addEventListener("click", () => dialog.close());
    dialog.append(make("p", { id: "revert-question" }, "Revenir à l'original ?"), make("p", { id: "revert-detail" }), yes, no);
    return dialog;
  }

  askRevert() {
    const files = this.changedFiles.join(", ");
    this.revertDialog.querySelector("#revert-detail").textContent =
      `Le code que vous avez modifié (${files}) sera remplacé par celui de l'exemple corrigé. ` +
      "Juste après, « Annuler le retour à l'original » vous le rendra.";
    this.revertDialog.showModal();
  }

  // Puts texts (path → text) in the editors, as the student's own change.
  restore(texts) {
    this.restoring = true;
    try {
      for (const [name, editor] of Object.entries(this.editors)) {
        if (editor.text() !== texts[name]) editor.replace(texts[name]);
        editor.mark([]);
      }
    } finally {
      this.restoring = false;
    }
    this.texts = { ...texts };
    this.changes();
    this.showDiagnostics([]);
  }

  revert() {
    const change = { ...this.texts };
    this.restore(this.originals);
    this.beforeRevert = change;
    this.undoButton.hidden = false;
    this.undoButton.focus();
    this.say("Le code est revenu à l'exemple corrigé.");
  }

  undoRevert() {
    if (!this.beforeRevert) return;
    const change = this.beforeRevert;
    this.forgetRevert();
    this.restore(change);
    this.revertButton.focus();
    this.say("Votre modification est rendue.");
  }

  forgetRevert() {
    this.beforeRevert = null;
    this.undoButton.hidden = true;
  }

  // Saves the changed files: one as itself, several as one zip.
  download() {
    const changed = this.changedFiles;
    if (!changed.length) return;
    const saved = saveFiles(this.program, Object.fromEntries(changed.map((name) => [name, this.texts[name]])));
    this.fileStatus.textContent =
      changed.length === 1
        ? `${saved} est enregistré dans vos téléchargements.`
        : `${saved} est enregistré dans vos téléchargements : décompressé à la racine du projet, il remplace ${changed.length} fichiers, et « make » compile le programme modifié.`;
  }

  // Loads chosen files into the editors, each as one change that undo takes
  // back; a file whose name is not one of the exercise's loads nothing, and
  // the page says why.
  async open(chosen) {
    let texts;
    try {
      texts = await readChosenFiles(chosen, Object.keys(this.originals));
    } catch (e) {
      this.fileStatus.textContent = e.message;
      return;
    }
    for (const [name, text] of Object.entries(texts)) {
      if (this.editors[name]) this.editors[name].replace(text);
      else this.texts[name] = text;
    }
    this.changes();
    this.fileStatus.textContent = `Ouvert : ${Object.keys(texts).map((name) => name.split("/").pop()).join(", ")}.`;
  }

  // Compiles the changed program, or with steps its program of the step
  // mode. Resolves to { wasm, table, compiler } (table, of the step mode's
  // sites, as the site's step scripts give it), or to null when it does not
  // compile (the Compilation region says why, and the first error has the
  // focus); rejects when the compiler cannot be had. progress(text) is told
  // each stage.
  async build(progress, { steps = false } = {}) {
    clearTimeout(this.aheadTimer);
    this.aheadStatus.textContent = "";
    this.waitedBuilds += 1;
    return buildProgram(this, { ...this.texts }, progress, {
      steps,
      compiling: "Compilation du programme modifié…",
      refused: "Le programme ne compile pas : voyez « Compilation ».",
      built: "",
    });
  }

  // Marks the step mode's current line in the editor of its file, and in no
  // other; returns that line's text, or undefined when no editor is open.
  markStep(snapshot) {
    if (!this.active) return undefined;
    let text;
    for (const [name, editor] of Object.entries(this.editors)) {
      const marked = editor.markStep(snapshot && snapshot.file === name ? snapshot.line : null);
      if (marked !== null) text = marked;
    }
    return text ?? (snapshot && this.editors[snapshot.file] ? "" : undefined);
  }

  // Lists the diagnostics in the Compilation region and marks them in the
  // editors.
  showDiagnostics(diagnostics) {
    showDiagnostics(this.compilation, this.editors, diagnostics);
  }
}
