// Assembles the static web site of the exercises: an index, and one page per
// program with the exercise's statement, a terminal that runs the program,
// and its source. Any static file server serves the result, and it works as
// well opened from disk (file://), where a page may run scripts but not fetch
// files: each page loads two classic scripts, the page's code bundled with
// its libraries (site/exercices.js) and the program, its bytes in base64
// (bin/NAME.js); the program of the step mode comes the same way
// (bin/NAME.steps.js), when the student asks for it. At the top of the site
// are a read-me for the teacher (LISEZMOI.txt) and the teacher's settings
// (reglages.js), a classic script that every page loads first. The site is
// also packed into one zip file to hand out.
//
//   node web/build-site.mjs [WASM_BUILD [SITE]]
//
// WASM_BUILD is the directory of the WebAssembly build (default build/wasm),
// whose programs.json lists the programs and their sources, step-units.json the
// places of their statements, dependencies.json the files each program's
// compilations read and build.json the source beside each header; SITE is
// where the site goes (default build/web), emptied first, and SITE.zip the
// zip file.

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";
import { writeCompilerPart } from "./compiler-part.mjs";
import { ecrireFor, pageCompiler, parseDeclarations } from "./ecrire-build.mjs";
import { siteTable } from "./steps/instrument.mjs";

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);
const [wasmBuild = path.join(root, "build/wasm"), site = path.join(root, "build/web")] = process.argv.slice(2).map((directory) => path.resolve(directory));

// What a page offers besides the terminal, by exercise directory: the
// currency programs take the amount as an optional argument, the merge
// programs read triFus.f1 and triFus.f2 and write triFus.f3.
const takesArgument = new Set(["monnaie"]);
const mergesFiles = new Set(["interclassement"]);
// The example that a merge page starts with.
const exampleDirectory = path.join(root, "interclassement/exemple");
const exampleFiles = ["triFus.f1", "triFus.f2"];

function fail(message) {
  console.error(`build-site: ${message}`);
  process.exit(1);
}

function escape(text) {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// The statement of an exercise, its enonce.md: a title line "# …", then
// paragraphs separated by empty lines, in which `code` and **strong** are
// marked, up to the sections "## …" that declare "Écrire" (ecrire-build.mjs).
function statement(directory) {
  const file = path.join(root, directory, "enonce.md");
  if (!fs.existsSync(file)) fail(`${directory}/enonce.md is missing: each exercise states itself there`);
  const [first, ...rest] = fs.readFileSync(file, "utf8").split(/^## /m)[0].trim().split(/\n\s*\n/);
  if (!first.startsWith("# ")) fail(`${directory}/enonce.md must start with a title line "# …"`);
  const inline = (text) =>
    escape(text.replace(/\s*\n\s*/g, " "))
      .replace(/`([^`]+)`/g, "<code>$1</code>")
      .replace(/\*\*([^*]+)\*\*/g, "<strong>$1</strong>");
  const paragraphs = rest.map((paragraph) => `<p>${inline(paragraph)}</p>`);
  return { title: first.slice(2).trim(), summary: paragraphs[0] ?? "", paragraphs };
}

const keywords = new Set(
  (
    "alignas alignof auto bool break case catch char char8_t class const consteval constexpr constinit " +
    "const_cast continue decltype default delete do double else enum explicit extern false float for " +
    "friend goto if inline int long mutable namespace new noexcept nullptr operator private protected " +
    "public register reinterpret_cast requires return short signed sizeof static static_assert " +
    "static_cast struct switch template this throw true try typedef typename union unsigned using " +
    "virtual void volatile while"
  ).split(" "),
);

// C++ source cut into pieces, each { text, kind }: comments, texts,
// preprocessor lines, numbers and keywords have a kind, the rest none.
function tokens(source) {
  const token =
    /(\/\/[^\n]*|\/\*[\s\S]*?\*\/)|("(?:[^"\\\n]|\\.)*"\w*|'(?:[^'\\\n]|\\.)*')|(^[ \t]*#[^\n]*)|(\b\d[\w.']*)|(\b[A-Za-z_]\w*)/gm;
  const pieces = [];
  let last = 0;
  for (const match of source.matchAll(token)) {
    pieces.push({ text: source.slice(last, match.index), kind: null });
    last = match.index + match[0].length;
    const [text, comment, literal, directive, number, word] = match;
    const kind = comment
      ? "comment"
      : literal
        ? "string"
        : directive
          ? "directive"
          : number
            ? "number"
            : word && keywords.has(word)
              ? "keyword"
              : null;
    pieces.push({ text, kind });
  }
  pieces.push({ text: source.slice(last), kind: null });
  return pieces;
}

// A source file as a listing of numbered lines; a piece that spans lines (a
// comment) is cut at each line end. In the files that the step mode steps
// through, each line number is a button that marks the line for its
// "Continuer".
function listing(file, marks) {
  const lines = [[]];
  for (const { text, kind } of tokens(fs.readFileSync(path.join(root, file), "utf8").replace(/\n$/, ""))) {
    text.split("\n").forEach((part, index) => {
      if (index > 0) lines.push([]);
      if (part !== "") lines[lines.length - 1].push(kind ? `<span class="${kind}">${escape(part)}</span>` : escape(part));
    });
  }
  const number = (n) =>
    marks
      ? `<button type="button" class="line-number" tabindex="-1" aria-pressed="false" aria-label="Marquer la ligne ${n} de ${escape(file)}">${n}</button>`
      : `<span class="line-number" aria-hidden="true">${n}</span>`;
  return lines
    .map((pieces, index) => `<div class="line" data-line="${index + 1}">${number(index + 1)}<code>${pieces.join("") || " "}</code></div>`)
    .join("\n");
}

function sourceBlock(file, open, marks) {
  return `<details class="source"${open ? " open" : ""}>
<summary>${escape(file)}</summary>
<div class="listing" data-file="${escape(file)}">
${listing(file, marks)}
</div>
</details>`;
}

function head(title) {
  return `<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(title)}</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="lib/xterm/xterm.css">
<link rel="stylesheet" href="site/style.css">
<link rel="stylesheet" href="site/pictures.css">
</head>`;
}

function argumentControl() {
  return `<label for="arguments">Argument</label>
<input id="arguments" name="arguments" size="12" spellcheck="false" autocomplete="off" aria-describedby="arguments-hint">`;
}

function filesSection() {
  const boxes = exampleFiles.map((name) => {
    const text = fs.readFileSync(path.join(exampleDirectory, name), "latin1");
    return `<div class="file"><label for="file-${name}">${name}</label><textarea id="file-${name}" data-file="${name}" rows="6" spellcheck="false">${escape(text)}</textarea></div>`;
  });
  return `<section class="files" aria-labelledby="files-title">
<h2 id="files-title">Les fichiers</h2>
<p class="hint">Modifiez les deux fichiers d'entrée, chacun trié selon son deuxième mot, puis lancez le programme : il écrit triFus.f3.</p>
${boxes.join("\n")}
<div class="file"><span id="output-file-title">triFus.f3, le résultat</span> <span id="output-file-note" class="stale-note"></span>
<pre id="output-file" data-file="triFus.f3" tabindex="0" aria-labelledby="output-file-title output-file-note"></pre></div>
</section>`;
}

// "Modifier", and the original text of the sources it lets the student
// change (site/modifier.js): the program's own files, not those of common/.
function modifyControl(program) {
  const texts = Object.fromEntries(program.sources.map((file) => [file, fs.readFileSync(path.join(root, file), "utf8")]));
  return `<button id="modify" type="button">Modifier</button>
<p class="hint modify-hint">« Modifier » rend modifiables les fichiers de l'exercice (pas ceux de common/) ; « Lancer » compile alors le programme modifié dans cette page, sans réseau. « Télécharger » enregistre les fichiers modifiés, « Ouvrir » les recharge. Dans l'éditeur, F9 ou un clic sur le numéro d'une ligne y pose un arrêt pour « Continuer ».</p>
<script type="application/json" id="original-sources">${JSON.stringify(texts).replace(/</g, "\\u003c")}</script>`;
}

// "Écrire", and what it needs in the page (site/ecrire.js): the skeleton,
// the cases and the worked example's outputs on them.
function writeControl(program) {
  return `<button id="write" type="button">Écrire</button>
<p class="hint">« Écrire » vous donne le programme sans la partie de l'algorithme, à écrire vous-même ; « Vérifier » le lance sur les cas de l'exercice et le compare à l'exemple corrigé. « Télécharger » enregistre votre texte, « Ouvrir » le recharge.</p>
<script type="application/json" id="ecrire-data">${JSON.stringify(ecrire.get(program.name)).replace(/</g, "\\u003c")}</script>`;
}

function programPage(program, exercise) {
  const argument = takesArgument.has(program.directory);
  const sources = [
    ...program.sources.map((file) => sourceBlock(file, true, program.stepSources.includes(file))),
    ...sharedFiles(program).map((file) => sourceBlock(file, false, false)),
  ].join("\n");
  return `${head(`${program.name} : ${exercise.title} — Exercices d'algorithmique`)}
<body>
<header>
<nav aria-label="Navigation"><a href="index.html">Tous les exercices</a></nav>
<h1>${program.name} <span class="subtitle">${escape(exercise.title)}</span></h1>
</header>
<main data-program="${program.name}">
<div class="work">
<section class="statement" aria-label="Énoncé">
${exercise.paragraphs.join("\n")}
</section>
<section class="run" aria-labelledby="run-title">
<h2 id="run-title">Exécution</h2>
<form id="controls" class="controls">
${argument ? argumentControl() + "\n" : ""}<button id="run" type="submit">Lancer</button>
<button id="step" type="button">Pas à pas</button>
<button id="stop" type="button" disabled>Arrêter</button>
</form>
${argument ? `<p id="arguments-hint" class="hint">La somme en francs, donnée au programme comme argument ; Entrée ou « Lancer » le lance. Laissez-la vide et le programme la demande.</p>\n` : ""}<div id="step-controls" class="controls" role="group" aria-label="Commandes du pas à pas" hidden>
<button id="step-back" type="button" disabled>Précédent</button>
<button id="step-next" type="button" disabled>Suivant</button>
<button id="step-continue" type="button" disabled>Continuer</button>
<span id="step-counter">étape 0</span>
</div>
<p id="step-line" hidden></p>
<p id="status" role="status">Chargement…</p>
<p id="notice" role="alert"></p>
<div id="terminal"></div>
<div id="terminal-log" class="visually-hidden" role="log" aria-label="Sortie du terminal"></div>
<p class="hint">Dans le terminal : Entrée envoie la ligne, Retour arrière efface, Ctrl+D termine l'entrée (sur une ligne vide), Ctrl+C interrompt le programme ou copie le texte sélectionné, Ctrl+V colle. Tab ou Échap sort du terminal.</p>
<pre id="errors" hidden aria-label="Sortie d'erreur"></pre>
</section>
<div id="step-panel" class="step-panel">
<figure id="picture" hidden></figure>
<section id="variables" aria-label="Variables" hidden>
<h2>Variables</h2>
<div id="variables-list"></div>
</section>
</div>
${mergesFiles.has(program.directory) ? filesSection() + "\n" : ""}</div>
<section class="sources" aria-label="Code source" tabindex="0">
<h2>Code source</h2>
${modifyControl(program)}
${writeControl(program)}
<p class="hint">En pas à pas, cliquez sur le numéro d'une ligne pour que « Continuer » s'y arrête. Au clavier, les flèches passent d'un numéro à l'autre, Entrée marque la ligne.</p>
${sources}
</section>
</main>
<script src="reglages.js"></script>
<script src="bin/${program.name}.js"></script>
<script src="site/exercices.js"></script>
</body>
</html>
`;
}

function indexPage(programs, exercises) {
  const directories = [...new Set(programs.map((program) => program.directory))];
  const rows = directories
    .map((directory) => {
      const links = programs
        .filter((program) => program.directory === directory)
        .map((program) => `<a href="${program.name}.html">${program.name}</a>`)
        .join(" ");
      const exercise = exercises.get(directory);
      return `<tr><td>${links}</td><td><strong>${escape(exercise.title)}</strong>${exercise.summary}</td></tr>`;
    })
    .join("\n");
  return `${head("Exercices d'algorithmique")}
<body class="index">
<header>
<h1>Exercices d'algorithmique</h1>
<p>Les exemples corrigés d'un cours d'introduction à l'algorithmique : chacun est un petit programme qui parle français.
Chaque page donne l'énoncé, fait tourner le programme dans ce navigateur, pas à pas si vous le voulez, et montre son code.
Les programmes dont le nom finit par 1 sont ceux de la série 1 (entiers de 16 bits, affichage ligne par ligne),
ceux qui finissent par 2 ou 3 ceux de la série 2 (entiers de 32 bits, bibliothèque standard du C ou du C++).</p>
<p id="modify-line">Sur chaque page, « Modifier » rend le programme modifiable et le compile dans ce navigateur, sans réseau, et « Écrire » vous fait écrire l'algorithme de l'exercice, que « Vérifier » lance sur ses cas ; tous deux ont besoin du dossier compilateur/ du site.</p>
</header>
<main>
<table>
<caption class="visually-hidden">Les exercices et leurs programmes</caption>
<thead><tr><th scope="col">Programmes</th><th scope="col">Exercice</th></tr></thead>
<tbody>
${rows}
</tbody>
</table>
<section class="kept" aria-labelledby="kept-title">
<h2 id="kept-title">Vos modifications</h2>
<p>Ce navigateur garde les programmes que vous avez modifiés et ce que vous avez écrit dans « Écrire », pour la prochaine visite. Sur un ordinateur partagé, effacez-les en partant.</p>
<button id="clear-kept" type="button">Effacer mes modifications</button>
<div id="clear-confirmation" role="group" aria-labelledby="clear-question" hidden>
<p id="clear-question"></p>
<button id="clear-yes" type="button">Effacer</button>
<button id="clear-no" type="button">Annuler</button>
</div>
<p id="clear-status" role="status"></p>
</section>
</main>
<script src="reglages.js"></script>
<script src="site/accueil.js"></script>
</body>
</html>
`;
}

// A script that hands a value over to the page in a global object.
const handOver = (table, name, value) => `(window.${table} ||= {})[${JSON.stringify(name)}] = ${JSON.stringify(value)};\n`;

// The step table of a program: the files whose statements it steps through,
// and their sites laid end to end in that order, each [file (an index into
// files), line, column, end line, end column], as the page lays them for a
// program it builds (web/site/modifier/compile.js); the step module asks
// where each file's sites begin (web/steps/step.h).
function stepTable(program, units) {
  return siteTable(program.stepSources.map((file) => ({ path: file, sites: units[file].sites.map((site) => site.slice(0, 4)) })));
}

// The files of common/ that a program uses: the headers that its
// compilations read (dependencies.json), each followed by its source file
// (the pairs of build.json).
function sharedFiles(program) {
  const files = [];
  for (const file of dependencies[program.name] ?? fail(`dependencies.json has no ${program.name}`)) {
    if (!file.startsWith("common/")) continue;
    for (const shared of [file, build.headers[file]]) {
      if (shared && !files.includes(shared)) files.push(shared);
    }
  }
  return files;
}

// A file that the WebAssembly build writes, as JSON.
function buildOutput(name) {
  const file = path.join(wasmBuild, name);
  if (!fs.existsSync(file)) fail(`${file} is missing: build the programs first (cmake --workflow --preset web)`);
  return JSON.parse(fs.readFileSync(file, "utf8"));
}

const programs = buildOutput("programs.json");
const units = buildOutput("step-units.json");
const build = buildOutput("build.json");
const dependencies = buildOutput("dependencies.json");
const exercises = new Map(programs.map(({ directory }) => [directory, statement(directory)]));
for (const name of exampleFiles) {
  if (!fs.existsSync(path.join(exampleDirectory, name))) fail(`${path.join(exampleDirectory, name)} is missing`);
}
// "Écrire" of each program, with the worked example's output on each case.
const ecrire = new Map();
{
  let compile = null;
  const compileLater = async (name, changed) => (await (compile ??= pageCompiler(wasmBuild)))(name, changed);
  for (const program of programs) {
    try {
      const text = fs.readFileSync(path.join(root, program.directory, "enonce.md"), "utf8");
      ecrire.set(program.name, await ecrireFor(program, parseDeclarations(text, `${program.directory}/enonce.md`), wasmBuild, compileLater));
    } catch (e) {
      fail(e.message);
    }
  }
}

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(path.join(site, "bin"), { recursive: true });
fs.mkdirSync(path.join(site, "lib/xterm"), { recursive: true });
fs.mkdirSync(path.join(site, "site"), { recursive: true });

const xterm = path.join(web, "node_modules/@xterm/xterm");
if (!fs.existsSync(xterm)) fail(`${xterm} is missing: run npm ci --prefix web`);
fs.copyFileSync(path.join(xterm, "css/xterm.css"), path.join(site, "lib/xterm/xterm.css"));
for (const name of fs.readdirSync(path.join(web, "site")).filter((name) => name.endsWith(".css"))) {
  fs.copyFileSync(path.join(web, "site", name), path.join(site, "site", name));
}
// The page's modules and the libraries they import, as one classic script,
// with the libraries' licences beside it.
await esbuild.build({
  entryPoints: [path.join(web, "site/page.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  legalComments: "none",
  outfile: path.join(site, "site/exercices.js"),
  logLevel: "warning",
});
// The editor of "Modifier", loaded when the student first chooses it.
await esbuild.build({
  entryPoints: [path.join(web, "site/modifier/editor.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  legalComments: "none",
  outfile: path.join(site, "site/editeur.js"),
  logLevel: "warning",
});
// The index page's script.
await esbuild.build({
  entryPoints: [path.join(web, "site/index-page.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  legalComments: "none",
  outfile: path.join(site, "site/accueil.js"),
  logLevel: "warning",
});
await writeCompilerPart(site, wasmBuild);
const licences = [
  ["@xterm/xterm", "LICENSE"],
  ...["view", "state", "language", "commands", "lang-cpp", "lint", "search", "autocomplete"].map((name) => [`@codemirror/${name}`, "LICENSE"]),
  ...["@lezer/common", "@lezer/lr", "@lezer/cpp", "@lezer/highlight", "crelt", "style-mod", "w3c-keyname", "@marijn/find-cluster-break"].map(
    (name) => [name, "LICENSE"],
  ),
  ["@bjorn3/browser_wasi_shim", "LICENSE-MIT"],
  ["@bjorn3/browser_wasi_shim", "LICENSE-APACHE"],
]
  .map(([library, file]) => `${library} (${file})\n\n${fs.readFileSync(path.join(web, "node_modules", library, file), "utf8")}`)
  .join("\n\n");
fs.writeFileSync(path.join(site, "site/exercices.licences.txt"), licences);

for (const program of programs) {
  const wasm = path.join(wasmBuild, "bin", `${program.name}.wasm`);
  if (!fs.existsSync(wasm)) fail(`${wasm} is missing`);
  fs.writeFileSync(
    path.join(site, "bin", `${program.name}.js`),
    handOver("exercicesPrograms", program.name, fs.readFileSync(wasm).toString("base64")),
  );
  const stepWasm = path.join(wasmBuild, program.steps);
  if (!fs.existsSync(stepWasm)) fail(`${stepWasm} is missing`);
  fs.writeFileSync(
    path.join(site, "bin", `${program.name}.steps.js`),
    handOver("exercicesStepPrograms", program.name, {
      wasm: fs.readFileSync(stepWasm).toString("base64"),
      table: stepTable(program, units),
    }),
  );
  fs.writeFileSync(path.join(site, `${program.name}.html`), programPage(program, exercises.get(program.directory)));
}
fs.writeFileSync(path.join(site, "index.html"), indexPage(programs, exercises));

// The teacher's read-me, with the size of the compiler's folder as this
// build has it, and the settings.
function folderBytes(folder) {
  return fs
    .readdirSync(folder, { withFileTypes: true })
    .reduce((sum, entry) => sum + (entry.isDirectory() ? folderBytes(path.join(folder, entry.name)) : fs.statSync(path.join(folder, entry.name)).size), 0);
}
const readMe = fs.readFileSync(path.join(web, "handout/LISEZMOI.txt"), "utf8");
fs.writeFileSync(path.join(site, "LISEZMOI.txt"), readMe.replace("{taille}", String(Math.round(folderBytes(path.join(site, "compilateur")) / 1e6))));
fs.copyFileSync(path.join(web, "handout/reglages.js"), path.join(site, "reglages.js"));

// The zip to hand out: the site's folder, renamed after the course.
const zip = `${site}.zip`;
const folder = "exercices-algorithmique";
const staging = fs.mkdtempSync(path.join(path.dirname(site), ".zip-"));
fs.cpSync(site, path.join(staging, folder), { recursive: true });
fs.rmSync(zip, { force: true });
const packed = spawnSync("cmake", ["-E", "tar", "cf", zip, "--format=zip", folder], { cwd: staging, stdio: "inherit" });
fs.rmSync(staging, { recursive: true, force: true });
if (packed.status !== 0) fail(`could not write ${zip}`);
console.log(
  `build-site: ${programs.length} program pages in ${path.relative(process.cwd(), site) || "."}, and ${path.relative(process.cwd(), zip)}`,
);
