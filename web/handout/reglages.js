// Réglages du site, pour l'enseignant (voir LISEZMOI.txt).
//
// modifier : true montre « Modifier » sur les pages des programmes ; false le
// cache, et les pages ne lancent plus que les exemples corrigés.
window.exercicesReglages = {
  modifier: true,
};
