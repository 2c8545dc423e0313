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
    /^no member named '(cout|cin|cerr|endl)' in namespace 'std'/,
    "« std::$1 » est déclaré par l'en-tête <iostream>, que ce fichier n'inclut pas : ajoutez #include <iostream> en tête du fichier.",
  ],
  [
    /^no member named '([^']+)' in namespace '([^']+)'/,
    "« $2::$1 » n'est pas déclaré ici : vérifiez son orthographe, ou ajoutez l'#include de l'en-tête qui le déclare.",
  ],
  [
    /^no member named '([^']+)' in '([^']+)'/,
    "« $2 » n'a pas de membre « $1 » : vérifiez son orthographe (les majuscules comptent).",
  ],
  [
    /^no matching function for call to '([^']+)'/,
    "Aucune fonction « $1 » ne prend ces arguments-là : vérifiez leur nombre et leur type.",
  ],
  // The write statements' static assertions (common/console/output.h).
  [
    /^static assertion failed.*: un texte entre guillemets/,
    "writeLine et writePrompt n'écrivent pas un texte entre guillemets tel quel : écrivez-le suivi de _latin1, comme writeLine(\"Fin\"_latin1).",
  ],
  [
    /^static assertion failed.*: un entier s'écrit en std::int16_t/,
    "writeLine et writePrompt écrivent les entiers de type std::int16_t : déclarez cette variable en std::int16_t, comme les entiers du programme.",
  ],
  [
    /^static assertion failed.*: une instruction d'écriture prend/,
    "writeLine et writePrompt écrivent des textes Chaine, des entiers std::int16_t et des réels double : cette valeur n'est d'aucun de ces types.",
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
  // What the step mode's instrumenter refuses (compile.js says it as
  // "pas à pas: " and its own text).
  [
    /^pas à pas: a declaration (?:or an initialisation )?in a condition/,
    "« Pas à pas » ne suit pas une déclaration dans une condition, comme if (int x = …) : déclarez la variable sur la ligne d'avant, puis testez-la. « Lancer » exécute le programme tel qu'il est.",
  ],
  [
    /^pas à pas: /,
    "« Pas à pas » ne sait pas suivre cette construction : écrivez-la plus simplement pour la suivre pas à pas. « Lancer » exécute le programme tel qu'il est.",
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

// The heading line of a diagnostic: clang's ("file:line:column: error:
// text"), one without a column or a file ("file: error: text", "error:
// text"), and a tool's, the linker's or the driver's ("wasm-ld: error:
// object: text", "clang++: error: text"), which name no file of the
// program.
const heading = /^(?:([^\s:][^:]*?)(?::(\d+):(\d+))?: )?(error|warning|fatal error): (.*)$/;
const tool = /^(?:wasm-ld|clang(?:\+\+)?(?:-\d+)?|lld)$/;
// A note of clang's that follows its diagnostic.
const note = /^([^\s:][^:]*):(\d+):(\d+): note: (.*)$/;

// A file as the program's files name it: clang writes those it found
// through -I. as "./common/…".
const named = (file) => file?.replace(/^(?:\.\/)+/, "") ?? null;

// The diagnostics of the compiler's text, in order, each { file, line,
// column, severity ("error" or "warning"), message, text, explanation,
// notes, linker }: text is the compiler's own lines for it (its heading,
// the source line it quotes, its notes); notes the places its notes name,
// each { file, line, column, message }; file and line are null for a
// message with no place, linker true for the linker's. The lines "In file
// included from …" belong to the diagnostic that follows them. Every
// message is one diagnostic, but the driver's closing "linker command
// failed", which only repeats the linker's.
export function parseDiagnostics(output) {
  const diagnostics = [];
  let pending = [];
  let current = null;
  for (const line of output.split("\n")) {
    const match = heading.exec(line);
    const noted = note.exec(line);
    if (match) {
      const [, where, row, column, severity, message] = match;
      const byTool = where !== undefined && !row && tool.test(where);
      if (byTool && /^linker command failed/.test(message) && diagnostics.length > 0) {
        if (current) current.text += "\n" + line;
        continue;
      }
      let text = message;
      // The linker names the object file before the undefined name.
      const object = /^[^:\s]+\.o: (.*)$/.exec(message);
      if (byTool && object) text = object[1];
      current = {
        file: byTool ? null : named(where),
        line: row ? Number(row) : null,
        column: column ? Number(column) : null,
        severity: severity === "warning" ? "warning" : "error",
        message: text.replace(/ \[-W[^\]]*\]$/, ""),
        text: [...pending, line].join("\n"),
        notes: [],
        linker: byTool && /^(?:wasm-ld|lld)$/.test(where),
      };
      current.explanation = explain(current.message);
      // The linker says the same once per call of a missing routine.
      if (diagnostics.some((diagnostic) => diagnostic.text === current.text)) current = null;
      else diagnostics.push(current);
      pending = [];
    } else if (/^In file included from /.test(line)) {
      pending.push(line);
    } else if (current && line !== "" && !/^\d+ (?:errors?|warnings?)( and \d+ (?:errors?|warnings?))? generated\.$/.test(line)) {
      current.text += "\n" + line;
      if (noted) current.notes.push({ file: named(noted[1]), line: Number(noted[2]), column: Number(noted[3]), message: noted[4] });
    }
  }
  // A call of a routine that has one declaration, with the wrong number of
  // arguments: its one candidate says how many it takes.
  for (const diagnostic of diagnostics) {
    const call = /^no matching function for call to '([^']+)'/.exec(diagnostic.message);
    const counts = diagnostic.notes.map((place) => /^candidate function not viable: requires (?:at least |at most )?(\d+) arguments?, but (\d+) (?:was|were) provided/.exec(place.message));
    if (call && counts.length === 1 && counts[0]) {
      diagnostic.explanation = `« ${call[1]} » prend ${counts[0][1]} argument${counts[0][1] === "1" ? "" : "s"}, mais cet appel en donne ${counts[0][2]} : vérifiez l'appel et la déclaration.`;
    }
  }
  return diagnostics;
}

// Where a diagnostic is shown among the files the student edits (their
// paths): at its own place when it is in one of them; otherwise, for an
// error in a shared file that the student's line caused (a template of
// common/ used with what it does not take), at the first line of theirs
// that clang's notes name as where it was asked for ("requested here",
// "in instantiation of"), with a French hint when the table has none.
// Returns what to change of the diagnostic: nothing, or { file, line,
// column, explanation }.
export function studentPlace(diagnostic, files) {
  if (!diagnostic.file || files.includes(diagnostic.file)) return {};
  const cause = diagnostic.notes?.find((place) => files.includes(place.file) && /requested here|^in instantiation of/.test(place.message));
  if (!cause) return {};
  return {
    file: cause.file,
    line: cause.line,
    column: cause.column,
    explanation:
      diagnostic.explanation ??
      `L'erreur est signalée dans ${diagnostic.file}, que vous ne modifiez pas, mais c'est cette ligne-ci qui la cause : ce qu'elle donne à ${diagnostic.file} n'est pas ce qu'il attend.`,
  };
}
