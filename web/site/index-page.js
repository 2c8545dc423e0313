// The index page: the line about "Modifier" and "Écrire", which the
// teacher's setting (reglages.js) takes away with them, and "Effacer mes
// modifications", which clears every change and every text written in
// "Écrire" that the site's pages keep in this browser once the student has
// confirmed it, naming the programs first.

import { clearKept, keptPrograms, modifierOffered, writtenPrograms } from "./modifier/kept-changes.js";

const element = (id) => document.getElementById(id);

if (!modifierOffered()) element("modify-line").hidden = true;

const clear = element("clear-kept");
const confirmation = element("clear-confirmation");
const question = element("clear-question");
const status = element("clear-status");

// What the browser keeps, in words: "les modifications de A, B et le texte
// écrit dans « Écrire » pour C", or "" for nothing.
function keptWork() {
  const parts = [];
  const changed = keptPrograms();
  const written = writtenPrograms();
  if (changed.length) parts.push(`les modifications de ${changed.join(", ")}`);
  if (written.length) parts.push(`${written.length > 1 ? "les textes écrits" : "le texte écrit"} dans « Écrire » pour ${written.join(", ")}`);
  return parts.join(" et ");
}

clear.addEventListener("click", () => {
  const kept = keptWork();
  if (!kept) {
    status.textContent = "Ce navigateur ne garde aucune modification ni aucun texte écrit de ces exercices.";
    return;
  }
  status.textContent = "";
  question.textContent = `Effacer ${kept}, que garde ce navigateur ? Tout sera perdu.`;
  confirmation.hidden = false;
  element("clear-yes").focus();
});

element("clear-yes").addEventListener("click", () => {
  const kept = keptWork();
  clearKept();
  confirmation.hidden = true;
  status.textContent = kept
    ? `Effacé : ${kept}. Chaque page montre de nouveau l'exemple corrigé, et « Écrire » le programme à écrire.`
    : "Il n'y avait plus rien à effacer.";
  clear.focus();
});

element("clear-no").addEventListener("click", () => {
  confirmation.hidden = true;
  status.textContent = "Rien n'a été effacé.";
  clear.focus();
});
