// Réglages du site, pour l'enseignant (voir LISEZMOI.txt).
//
// modifier : true montre « Modifier » et « Écrire » sur les pages des
// programmes ; false les cache tous deux (ils ont besoin du même
// compilateur), et les pages ne lancent plus que les exemples corrigés.
window.exercicesReglages = {
  modifier: true,
};
