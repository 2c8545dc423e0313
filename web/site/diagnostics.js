// What the compiler says about a changed program, cut into its diagnostics,
// and for the mistakes a beginner makes most, one French sentence that says
// what it most likely means. The compiler's own text is always kept beside
// it: the sentence is a hint, the compiler's text the fact.

// The compiler's messages, as patterns over the text after "error: " or
// "warning: ", and what they most often mean. $1, $2 stand for the names the
// message quotes. The first pattern that matches gives the sentence, so a
// message that another one contains comes before it.
export const explanations = [
  [
    /^use of undeclared identifier '([^']+)'; did you mean '([^']+)'\?/,
    "« $1 » n'est déclaré nulle part ; le nom le plus proche est « $2 » : une faute de frappe, peut-être (les majuscules comptent).",
  ],
  [
    /^use of undeclared identifier '([^']+)'/,
    "« $1 » n'est déclaré nulle part avant cette ligne : vérifiez son orthographe (les majuscules comptent), ou déclarez-le avant de vous en servir.",
  ],
  [
    /^unknown type name '([^']+)'/,
    "« $1 » n'est pas un type connu : vérifiez son orthographe, ou l'#include qui le déclare.",
  ],
  [
    /^no (?:matching function for call to|member named) '([^']+)'/,
    "Aucune fonction « $1 » ne prend ces arguments-là : vérifiez leur nombre et leur type.",
  ],
  [/^too (?:few|many) arguments to function call/, "Le nombre d'arguments ne correspond pas à la déclaration de la fonction."],
  [/^expected ';'/, "Il manque sans doute un point-virgule « ; » à la fin de l'instruction, juste avant l'endroit indiqué."],
  [/^expected '}'/, "Il manque une accolade fermante « } » : chaque « { » doit avoir la sienne."],
  [/^extraneous closing brace/, "Cette accolade fermante « } » n'a pas d'accolade ouvrante « { » : il y en a une de trop."],
  [/^expected '\)'/, "Il manque une parenthèse fermante « ) »."],
  [/^expected expression/, "Il manque une valeur ou une expression à cet endroit (un opérande, une parenthèse en trop ?)."],
  [/^missing terminating (?:'"'|"'") character/, "Un texte entre guillemets n'est pas refermé sur la même ligne."],
  [
    /^(?:cannot initialize|assigning to|no viable conversion|incompatible|invalid operands to binary expression|cannot convert)/,
    "Les types ne correspondent pas : la valeur donnée n'a pas le type que cet endroit attend.",
  ],
  [
    /^non-void function does not return a value/,
    "Cette fonction doit rendre une valeur, mais elle peut finir sans « return » : ajoutez-le.",
  ],
  [/^redefinition of '([^']+)'/, "« $1 » est déclaré deux fois au même endroit : donnez un autre nom à l'un des deux."],
  [/^'([^']+)' file not found/, "Le fichier « $1 » de l'#include n'existe pas : vérifiez son nom."],
  [
    /^using the result of an assignment as a condition/,
    "« = » donne une valeur à une variable ; pour comparer, écrivez « == ».",
  ],
  [/^variable '([^']+)' is uninitialized when used here/, "« $1 » est lu avant d'avoir reçu une valeur."],
  [/^unused variable '([^']+)'/, "La variable « $1 » est déclarée mais ne sert jamais."],
  [/^expression result unused/, "Ce calcul ne sert à rien : son résultat n'est ni rangé dans une variable ni affiché."],
  [
    /^undefined symbol: (.+)/,
    "« $1 » est appelé mais n'est défini nulle part : une faute de frappe dans son nom, ou une fonction qui manque.",
  ],
];

// The French sentence for a message of the compiler, or null.
export function explain(message) {
  for (const [pattern, sentence] of explanations) {
    const match = pattern.exec(message);
    if (match) return sentence.replace(/\$(\d)/g, (_, n) => match[Number(n)] ?? "");
  }
  return null;
}

// clang's heading line of a diagnostic ("file:line:column: error: text"),
// and the linker's ("wasm-ld: error: object: text").
const heading = /^(?:([^\s:][^:]*):(\d+):(\d+): |wasm-ld: )(error|warning|fatal error): (.*)$/;

// The diagnostics of the compiler's text, in order, each { file, line,
// column, severity ("error" or "warning"), message, text, explanation }:
// text is the compiler's own lines for it (its heading, the source line it
// quotes, its notes); file and line are null for the linker's. The lines
// "In file included from …" belong to the diagnostic that follows them.
export function parseDiagnostics(output) {
  const diagnostics = [];
  let pending = [];
  let current = null;
  for (const line of output.split("\n")) {
    const match = heading.exec(line);
    if (match) {
      const [, file, row, column, severity, message] = match;
      let text = message;
      // The linker names the object file before the undefined name.
      const object = /^[^:\s]+\.o: (.*)$/.exec(message);
      if (!file && object) text = object[1];
      current = {
        file: file ?? null,
        line: row ? Number(row) : null,
        column: column ? Number(column) : null,
        severity: severity === "warning" ? "warning" : "error",
        message: text.replace(/ \[-W[^\]]*\]$/, ""),
        text: [...pending, line].join("\n"),
      };
      current.explanation = explain(current.message);
      // The linker says the same once per call of a missing routine.
      if (diagnostics.some((diagnostic) => diagnostic.text === current.text)) current = { text: "" };
      else diagnostics.push(current);
      pending = [];
    } else if (/^In file included from /.test(line)) {
      pending.push(line);
    } else if (current && line !== "" && !/^\d+ (?:errors?|warnings?)( and \d+ (?:errors?|warnings?))? generated\.$/.test(line)) {
      current.text += "\n" + line;
    }
  }
  return diagnostics;
}
