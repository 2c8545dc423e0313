// "Modifier": the listings of the exercise's own sources become code editors
// (editor.js, loaded then), and "Lancer" compiles the changed program in the
// page (compiler.js) before running it. The shared files of common/ stay
// listings: the student changes the exercise, not the library.
//
// The page holds the original sources (a JSON script element,
// #original-sources, path → text). The changes are kept in the browser's
// localStorage, per program, so that they survive a reload: a page that
// finds some enters "Modifier" by itself. What the compiler says goes to the
// "Compilation" region, each diagnostic with its file and line, the
// compiler's text and, for the common mistakes, a French sentence
// (diagnostics.js), and is marked on its line in the editor.

import { CompilerMissing, loadCompiler } from "./compiler.js";
import { parseDiagnostics } from "./diagnostics.js";
import { loadScript } from "./load-script.js";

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

export class Modifier {
  // program: its name; button: "Modifier"; compilationPlace: the element
  // after which the "Compilation" region goes.
  constructor({ program, button, compilationPlace }) {
    this.program = program;
    this.button = button;
    this.key = `exercices:modifications:${program}`;
    const originals = document.getElementById("original-sources");
    this.originals = originals ? JSON.parse(originals.textContent) : {};
    this.texts = { ...this.originals, ...this.stored() };
    this.editors = {};
    this.active = false;
    this.compiler = null;
    this.stopsChanged = () => {};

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
    this.revertButton.addEventListener("click", () => this.revert());
    const bar = make("div", { class: "modify-bar" });
    bar.append(this.changedList, this.revertButton, this.status, this.aheadStatus);
    button.after(bar);
    this.bar = bar;
    bar.hidden = true;

    this.compilation = make("section", { id: "compilation", "aria-labelledby": "compilation-title", tabindex: "-1" });
    this.compilation.append(make("h2", { id: "compilation-title" }, "Compilation"), make("ol", { class: "diagnostics" }));
    this.compilation.hidden = true;
    compilationPlace.after(this.compilation);

    button.addEventListener("click", () => this.enter());
    if (this.changed) this.enter();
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
      // A browser that keeps nothing (storage full or refused) still edits.
    }
    this.changedList.textContent = changed.length
      ? `Fichiers modifiés : ${changed.join(", ")}.`
      : "Aucun fichier modifié : c'est l'exemple corrigé.";
    this.revertButton.hidden = !changed.length;
    for (const [name, { download }] of Object.entries(this.editors)) download.hidden = !changed.includes(name);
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
      const download = make("button", { type: "button", class: "download" }, `Télécharger ${base}`);
      download.addEventListener("click", () => this.download(name));
      listing.hidden = true;
      listing.after(box, download);
      const view = editor.createEditor(box, {
        text: this.texts[name],
        label: `Code source de ${name}, modifiable`,
        changed: (text) => {
          this.texts[name] = text;
          this.changes();
          this.buildAhead();
        },
        // The lines marked in the listing stay marked in the editor.
        stops: [...listing.querySelectorAll(".line.marked")].map((line) => Number(line.dataset.line)),
        stopped: (line, on) => {
          this.say(on ? `Arrêt posé à la ligne ${line} de ${base} : « Continuer » s'y arrêtera.` : `Arrêt retiré de la ligne ${line} de ${base}.`);
          this.stopsChanged();
        },
      });
      this.editors[name] = { ...view, download };
    }
    this.changes();
    this.prepareCompiler().catch(() => {});
  }

  // Loads the compiler, saying how far it is; rejects, after saying why,
  // when it cannot be had.
  prepareCompiler() {
    this.loaded ??= loadCompiler((text) => this.say(text));
    this.loaded.catch(() => (this.loaded = null));
    this.compiler ??= this.loaded.then(
      async (compiler) => {
        this.say("Préparation des en-têtes de la bibliothèque standard…");
        await compiler.prepare(this.program);
        this.say("Le compilateur est prêt : « Lancer » compile le programme modifié, puis le lance.");
        return compiler;
      },
      (e) => {
        this.say(e instanceof CompilerMissing ? e.message : `Le compilateur n'a pas pu être chargé : ${e.message}`);
        this.compiler = null;
        throw e;
      },
    );
    return this.compiler;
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

  revert() {
    for (const [name, editor] of Object.entries(this.editors)) {
      if (this.texts[name] !== this.originals[name]) editor.replace(this.originals[name]);
      editor.mark([]);
    }
    this.texts = { ...this.originals };
    this.changes();
    this.showDiagnostics([]);
  }

  download(name) {
    const link = make("a", { download: name.split("/").pop() });
    link.href = URL.createObjectURL(new Blob([this.texts[name]], { type: "text/x-c++src;charset=utf-8" }));
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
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
    // A build needs the compiler loaded, not the preparations for the next
    // builds, which it goes before.
    this.prepareCompiler().catch(() => {});
    const compiler = await this.loaded;
    progress("Compilation du programme modifié…");
    const result = await compiler.build(this.program, { ...this.texts }, progress, steps);
    const diagnostics = parseDiagnostics(result.diagnostics);
    this.showDiagnostics(diagnostics);
    this.say(result.ok ? "" : "Le programme ne compile pas : voyez « Compilation ».");
    if (!result.ok) {
      const first = this.compilation.querySelector(".diagnostic.error button") ?? this.compilation;
      first.focus();
      return null;
    }
    return { wasm: result.wasm, table: result.table, declared: result.declared, compiler };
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
    const list = this.compilation.querySelector("ol");
    list.replaceChildren();
    for (const diagnostic of diagnostics) {
      const item = make("li", { class: `diagnostic ${diagnostic.severity}` });
      const kind = diagnostic.severity === "error" ? "Erreur" : "Avertissement";
      const place = diagnostic.file ? `${diagnostic.file}, ligne ${diagnostic.line}` : "à l'édition des liens";
      const editor = diagnostic.file && this.editors[diagnostic.file];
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
    this.compilation.hidden = diagnostics.length === 0;
    for (const [name, editor] of Object.entries(this.editors)) {
      editor.mark(
        diagnostics
          .filter((diagnostic) => diagnostic.file === name)
          .map(({ line, column, severity, message, explanation }) => ({
            line,
            column,
            severity,
            message: explanation ? `${message}\n${explanation}` : message,
          })),
      );
    }
  }
}
