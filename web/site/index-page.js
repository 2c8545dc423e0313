// The index page: the line about "Modifier", which the teacher's setting
// (reglages.js) takes away with "Modifier" itself, and "Effacer mes
// modifications", which clears every change the site's pages keep in this
// browser once the student has confirmed it, naming the programs first.

import { clearKept, keptPrograms, modifierOffered } from "./modifier/kept-changes.js";

const element = (id) => document.getElementById(id);

if (!modifierOffered()) element("modify-line").hidden = true;

const clear = element("clear-kept");
const confirmation = element("clear-confirmation");
const question = element("clear-question");
const status = element("clear-status");

clear.addEventListener("click", () => {
  const programs = keptPrograms();
  if (programs.length === 0) {
    status.textContent = "Ce navigateur ne garde aucune modification de ces exercices.";
    return;
  }
  status.textContent = "";
  question.textContent = `Effacer les modifications que ce navigateur garde pour ${programs.join(", ")} ? Elles seront perdues.`;
  confirmation.hidden = false;
  element("clear-yes").focus();
});

element("clear-yes").addEventListener("click", () => {
  const programs = keptPrograms();
  clearKept();
  confirmation.hidden = true;
  status.textContent = `Modifications effacées (${programs.join(", ") || "aucune"}) : chaque page montre de nouveau l'exemple corrigé.`;
  clear.focus();
});

element("clear-no").addEventListener("click", () => {
  confirmation.hidden = true;
  status.textContent = "Rien n'a été effacé.";
  clear.focus();
});
