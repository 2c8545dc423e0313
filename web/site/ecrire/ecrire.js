// "Écrire": the student writes the exercise's algorithm. The page holds the
// program's skeleton (the worked example with the part to write replaced by
// a comment saying what to write, made by the site's build from the
// exercise's enonce.md) in the JSON script element #ecrire-data, with the
// exercise's cases and the worked example's outputs on them. "Écrire" puts
// that file in an editor of its own, the editor of "Modifier"; "Lancer" and
// "Pas à pas" then run the student's program: the worked example's other
// files with the student's text in place of that one. "Vérifier"
// (verifier.js) runs it on the cases.
//
// The student's text is kept in localStorage under a key of its own, apart
// from the changes of "Modifier", so that neither overwrites the other
// (kept-changes.js). A page that finds a text kept enters "Écrire" by
// itself and says since when, since on a shared machine it may be another
// student's; the page then runs nothing until the student asks. The
// teacher's setting that takes "Modifier" away takes "Écrire" too: both
// need the site's compiler. "Télécharger" saves the text as its file,
// "Ouvrir" loads that file back (exercise-files.js).

import { loadScript } from "../load-script.js";
import { readChosenFiles, saveFiles } from "../modifier/exercise-files.js";
import { keptTime, modifierOffered, noteKeptTime, writtenKey, writtenTimeKey } from "../modifier/kept-changes.js";
import { buildProgram, preparedCompiler, showDiagnostics } from "../modifier/modifier.js";
import { Verifier } from "./verifier.js";

function make(tag, attributes = {}, text = "") {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text) element.textContent = text;
  return element;
}

function loadEditor() {
  if (window.exercicesEditor) return Promise.resolve(window.exercicesEditor);
  return loadScript("site/editeur.js").then(() => window.exercicesEditor);
}

export class Ecrire {
  // program: its name; button: "Écrire"; modifier: the page's Modifier,
  // whose "Modifier" is not offered while the student writes; stepCase(case,
  // inputs): "Pas à pas sur le cas N".
  constructor({ program, button, modifier, stepCase }) {
    this.program = program;
    this.button = button;
    this.modifier = modifier;
    this.active = false;
    this.editor = null;
    this.compiler = null;
    this.stopsChanged = () => {};
    this.edited = () => {};
    this.openedWithKept = false;
    if (!modifierOffered()) {
      button.hidden = true;
      button.nextElementSibling.hidden = true;
      return;
    }
    this.data = JSON.parse(document.getElementById("ecrire-data").textContent);
    const originals = document.getElementById("original-sources");
    this.originals = originals ? JSON.parse(originals.textContent) : {};
    this.file = this.data.file;
    this.key = writtenKey(program);
    this.text = this.stored() ?? this.data.skeleton;

    const base = this.file.split("/").pop();
    this.section = make("section", { id: "ecrire", "aria-labelledby": "ecrire-title" });
    this.section.hidden = true;
    const bar = make("div", { class: "controls" });
    this.verifyButton = make("button", { type: "button" }, "Vérifier");
    const restart = make("button", { type: "button" }, "Recommencer");
    const solution = make("button", { type: "button" }, "Voir la solution");
    const download = make("button", { type: "button" }, "Télécharger");
    const open = make("button", { type: "button" }, "Ouvrir");
    this.chooser = make("input", { type: "file", accept: ".cc,.h,.zip", "aria-label": `Fichier ${base} à ouvrir` });
    this.chooser.hidden = true;
    const quit = make("button", { type: "button" }, "Quitter « Écrire »");
    bar.append(this.verifyButton, restart, solution, download, open, this.chooser, quit);
    this.keptNote = make("p", { id: "ecrire-kept-note", class: "kept-note" });
    this.keptNote.hidden = true;
    this.status = make("p", { id: "ecrire-status", role: "status" });
    // The editor's box is made when the student first enters "Écrire".
    this.box = null;
    this.compilation = make("section", { id: "ecrire-compilation", "aria-labelledby": "ecrire-compilation-title", tabindex: "-1" });
    this.compilation.append(make("h3", { id: "ecrire-compilation-title" }, "Compilation"), make("ol", { class: "diagnostics" }));
    this.compilation.hidden = true;
    const results = make("div", { id: "verification" });
    this.section.append(
      make("h2", { id: "ecrire-title" }, `Écrire : ${this.file}`),
      make(
        "p",
        { class: "hint" },
        `Écrivez la partie de ${base} qu'indique le commentaire. « Lancer » et « Pas à pas » lancent votre programme ; « Vérifier » le lance sur chacun des cas de l'exercice.`,
      ),
      this.keptNote,
      bar,
      this.status,
      this.compilation,
      results,
    );
    button.nextElementSibling.after(this.section);

    this.verifier = new Verifier({
      program,
      data: this.data,
      region: results,
      build: (files, progress) => this.build(progress, { files }),
      say: (text) => this.say(text),
      stepCase,
    });
    this.verifyButton.addEventListener("click", () => this.verifier.verify(this.files()));
    restart.addEventListener("click", () => {
      if (this.text !== this.data.skeleton && !window.confirm("Recommencer efface votre texte et redonne le programme à écrire. Continuer ?")) return;
      this.setText(this.data.skeleton);
      this.say("Le programme à écrire est revenu tel qu'au départ.");
    });
    solution.addEventListener("click", () => {
      if (!window.confirm("Voir la solution remplace votre texte par l'exemple corrigé. Continuer ?")) return;
      this.setText(this.originals[this.file]);
      this.say("Voici l'exemple corrigé ; « Recommencer » redonne le programme à écrire.");
    });
    download.addEventListener("click", () => {
      const saved = saveFiles(program, { [this.file]: this.text });
      this.say(`${saved} est enregistré dans vos téléchargements ; « Ouvrir » le recharge ici.`);
    });
    open.addEventListener("click", () => this.chooser.click());
    this.chooser.addEventListener("change", () => {
      const chosen = [...this.chooser.files];
      this.chooser.value = "";
      this.open(chosen);
    });
    quit.addEventListener("click", () => this.leave());
    button.addEventListener("click", () => this.enter());
    if (this.stored() !== null) {
      this.openedWithKept = true;
      this.sayKept();
      this.enter();
    }
  }

  // The page opens with a kept text: says so, since when, and that nothing
  // has run.
  sayKept() {
    const time = keptTime(this.program, writtenTimeKey);
    const when = time ? `écrit le ${time.toLocaleString("fr-FR", { dateStyle: "long", timeStyle: "short" })}` : "écrit à une date inconnue";
    this.keptNote.textContent =
      `Ce navigateur gardait un texte de ce programme, ${when}, peut-être par quelqu'un d'autre sur cet ordinateur. ` +
      "Rien n'a été lancé : « Lancer » ou « Vérifier » le compile et le lance, « Recommencer » redonne le programme à écrire.";
    this.keptNote.hidden = false;
  }

  // Loads a chosen file (or a zip holding it) in place of the text, as one
  // change that undo takes back; a file of another name loads nothing, and
  // the status says why.
  async open(chosen) {
    let texts;
    try {
      texts = await readChosenFiles(chosen, [this.file]);
    } catch (e) {
      this.say(e.message);
      return;
    }
    this.setText(texts[this.file]);
    this.say(`Ouvert : ${this.file.split("/").pop()}.`);
  }

  stored() {
    try {
      const text = localStorage.getItem(this.key);
      return typeof text === "string" ? text : null;
    } catch {
      return null;
    }
  }

  keep() {
    const written = this.text !== this.data.skeleton;
    try {
      if (written) localStorage.setItem(this.key, this.text);
      else localStorage.removeItem(this.key);
    } catch {
      // A browser that keeps nothing still lets the student write.
    }
    noteKeptTime(this.program, written, writtenTimeKey);
    if (!written) this.keptNote.hidden = true;
  }

  setText(text) {
    this.editor.replace(text);
    this.text = text;
    this.keep();
    this.showDiagnostics([]);
  }

  // The student's program: the worked example's own files, with the
  // student's text for the file to write.
  files(text = this.text) {
    return { ...this.originals, [this.file]: text };
  }

  say(text) {
    this.status.textContent = text;
  }

  async enter() {
    if (this.active) return;
    this.active = true;
    this.button.disabled = true;
    this.modifier.button.disabled = true;
    this.section.hidden = false;
    if (!this.editor) {
      this.box ??= make("div", { class: "editor", "data-file": this.file });
      this.status.after(this.box);
      this.say("Chargement de l'éditeur…");
      let editors;
      try {
        editors = await loadEditor();
      } catch (e) {
        this.say(e.message);
        return;
      }
      this.editor = editors.createEditor(this.box, {
        text: this.text,
        label: `Code source de ${this.file}, à écrire`,
        changed: (text) => {
          this.text = text;
          this.keep();
          this.edited();
        },
        stopped: (line, on) => {
          this.say(on ? `Arrêt posé à la ligne ${line} : « Continuer » s'y arrêtera.` : `Arrêt retiré de la ligne ${line}.`);
          this.stopsChanged();
        },
      });
      this.say("");
    }
    this.section.scrollIntoView({ block: "start" });
    this.prepareCompiler().catch(() => {});
  }

  leave() {
    this.active = false;
    this.section.hidden = true;
    this.button.disabled = false;
    this.modifier.button.disabled = this.modifier.active;
    this.button.focus();
  }

  prepareCompiler() {
    return preparedCompiler(this, "Le compilateur est prêt : « Lancer » compile votre programme, puis le lance ; « Vérifier » le lance sur les cas.");
  }

  // Compiles the student's program (or files, the student's program with a
  // case's data), as Modifier.build does: { wasm, table, declared,
  // compiler }, or null when it does not compile (Compilation says why).
  async build(progress, { steps = false, files = this.files() } = {}) {
    return buildProgram(this, files, progress, {
      steps,
      compiling: "Compilation de votre programme…",
      refused: "Votre programme ne compile pas : voyez « Compilation ».",
    });
  }

  // The compiler's messages, listed and marked in the editor as "Modifier"
  // shows them; those of the other files have no editor to go to.
  showDiagnostics(diagnostics) {
    showDiagnostics(this.compilation, this.editor ? { [this.file]: this.editor } : {}, diagnostics);
  }

  stopsIn(file) {
    return this.active && this.editor && file === this.file ? new Set(this.editor.stops()) : undefined;
  }

  // Calls edited() whenever the student's text changes.
  onEdit(edited) {
    this.edited = edited;
  }

  onStopsChange(changed) {
    this.stopsChanged = changed;
  }

  // The step mode's line marked in the editor; as Modifier.markStep.
  markStep(snapshot) {
    if (!this.active || !this.editor) return undefined;
    const marked = this.editor.markStep(snapshot && snapshot.file === this.file ? snapshot.line : null);
    if (marked !== null) return marked;
    return undefined;
  }
}
