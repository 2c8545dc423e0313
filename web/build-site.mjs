// Assembles the static web site of the exercises: an index, one page per
// program with its source beside a terminal that runs it, the programs
// compiled to WebAssembly, and the scripts and style sheets the pages load,
// the libraries among them copied from node_modules. Any static file server
// serves the result; nothing is fetched from another site.
//
//   node web/build-site.mjs [WASM_BUILD [SITE]]
//
// WASM_BUILD is the directory of the WebAssembly build (default build/wasm),
// whose programs.json lists the programs and their sources; SITE is where
// the site goes (default build/web), emptied first.

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);
const [wasmBuild = path.join(root, "build/wasm"), site = path.join(root, "build/web")] = process.argv.slice(2);

// What a page offers besides the terminal, by exercise directory: the
// currency programs take the amount as an optional argument, the merge
// programs read triFus.f1 and triFus.f2 and write triFus.f3.
const takesArgument = new Set(["monnaie"]);
const mergesFiles = new Set(["interclassement"]);

// The example of the merge, the inputs a merge page starts with.
const exampleFiles = {
  "triFus.f1": "1 abricot\n2 cerise\n3 melon\n",
  "triFus.f2": "4 banane\n5 cerise\n6 kiwi\n7 prune\n8 raisin\n",
};

// The modules are copied under names ending in .js: static servers that do
// not know .mjs serve such files with a type that browsers refuse for a
// module.
const libraries = [
  { from: "@xterm/xterm", to: "lib/xterm", files: ["lib/xterm.mjs", "css/xterm.css", "LICENSE"] },
  {
    from: "@bjorn3/browser_wasi_shim",
    to: "lib/browser_wasi_shim",
    files: ["dist/*.js", "LICENSE-APACHE", "LICENSE-MIT"],
  },
];

// The page's own modules, in the order they are loaded; with the libraries'
// modules (all they have) the browser is told to fetch them all at once.
const siteModules = ["site/page.js", "site/runner.js", "site/terminal.js", "site/local-time.js"];

function fail(message) {
  console.error(`build-site: ${message}`);
  process.exit(1);
}

function copy(from, to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
}

// Copies a library's files from node_modules; a name ending in "*.js" stands
// for the JavaScript files of that directory.
function copyLibrary({ from, to, files }) {
  const packageDirectory = path.join(web, "node_modules", from);
  if (!fs.existsSync(packageDirectory)) fail(`${packageDirectory} is missing: run npm ci --prefix web`);
  for (const file of files) {
    if (file.endsWith("/*.js")) {
      const directory = path.join(packageDirectory, path.dirname(file));
      for (const name of fs.readdirSync(directory).filter((name) => name.endsWith(".js"))) {
        copy(path.join(directory, name), path.join(site, to, name));
      }
    } else {
      copy(path.join(packageDirectory, file), path.join(site, to, path.basename(file).replace(/\.mjs$/, ".js")));
    }
  }
}

function escape(text) {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// The rows of the table of exercises in README.md: directory, programs and
// what the exercise is, with the code spans of the text made HTML.
function readmeExercises() {
  const exercises = new Map();
  const readme = fs.readFileSync(path.join(root, "README.md"), "utf8");
  for (const line of readme.split("\n")) {
    const cells = line.match(/^\| `([A-Za-z]+)\/` \|[^|]*\| (.*) \|$/);
    if (cells) {
      exercises.set(cells[1], escape(cells[2]).replace(/`([^`]*)`/g, "<code>$1</code>"));
    }
  }
  return exercises;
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

// C++ source as HTML, its comments, texts, preprocessor lines, numbers and
// keywords each in a span of its own class.
function highlight(source) {
  const token =
    /(\/\/[^\n]*|\/\*[\s\S]*?\*\/)|("(?:[^"\\\n]|\\.)*"\w*|'(?:[^'\\\n]|\\.)*')|(^[ \t]*#[^\n]*)|(\b\d[\w.']*)|(\b[A-Za-z_]\w*)/gm;
  let html = "";
  let last = 0;
  for (const match of source.matchAll(token)) {
    html += escape(source.slice(last, match.index));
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
    html += kind ? `<span class="${kind}">${escape(text)}</span>` : escape(text);
  }
  return html + escape(source.slice(last));
}

function sourceBlock(file, open) {
  const text = fs.readFileSync(path.join(root, file), "utf8");
  return `<details class="source"${open ? " open" : ""}>
<summary>${escape(file)}</summary>
<pre><code>${highlight(text)}</code></pre>
</details>`;
}

function head(title, extra = "") {
  return `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(title)}</title>
<link rel="icon" href="data:,">
${extra}<link rel="stylesheet" href="site/style.css">
</head>`;
}

function programPage(program, exercise, modules) {
  // The program is fetched and compiled while the page's modules load;
  // page.js takes it from there. compileStreaming fails when the server does
  // not give .wasm files their type, and page.js then compiles the bytes.
  const preloads = [
    `<script>
window.programModule = WebAssembly.compileStreaming(fetch("bin/${program.name}.wasm")).catch(() => null);
</script>`,
    `<link rel="stylesheet" href="lib/xterm/xterm.css">`,
    ...modules.map((module) => `<link rel="modulepreload" href="${module}">`),
  ].join("\n");
  const argument = takesArgument.has(program.directory)
    ? `<p class="controls"><label>Command-line argument <input id="arguments" size="16" placeholder="none" spellcheck="false"></label>
<span class="hint">the amount in francs; leave it empty and the program asks for it. Then press Run again.</span></p>\n`
    : "";
  const files = mergesFiles.has(program.directory)
    ? `<section class="files">
${Object.entries(exampleFiles)
  .map(
    ([name, text]) =>
      `<label><span>${name}</span><textarea data-file="${name}" rows="6" spellcheck="false">${escape(text)}</textarea></label>`,
  )
  .join("\n")}
<div><span>triFus.f3, the output</span><pre id="output-file" data-file="triFus.f3"></pre></div>
<p class="hint">Edit the two input files, each sorted by its second word, then press Run again.</p>
</section>\n`
    : "";
  const sources = [
    ...program.sources.map((file) => sourceBlock(file, true)),
    ...(program.library || []).map((file) => sourceBlock(file, false)),
  ].join("\n");
  return `${head(`${program.name} — Exercices d'algorithmique`, preloads + "\n")}
<body>
<header>
<a href="index.html">All exercises</a>
<h1>${program.name}</h1>
<p>${exercise}</p>
</header>
<main data-program="${program.name}" data-wasm="bin/${program.name}.wasm">
<section class="run">
${argument}<div id="terminal"></div>
<p id="notice" role="alert"></p>
<pre id="errors" hidden title="standard error"></pre>
<p class="controls"><span id="status" role="status">Loading.</span>
<button id="run" type="button">Run again</button> <button id="stop" type="button" disabled>Stop</button></p>
<p class="hint">Enter sends the line, Backspace erases, Ctrl-D ends the input (on an empty line), Ctrl-C stops the program.</p>
${files}</section>
<section class="sources">
${sources}
</section>
</main>
<script type="module" src="site/page.js"></script>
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
      return `<tr><td>${links}</td><td>${exercises.get(directory)}</td></tr>`;
    })
    .join("\n");
  return `${head("Exercices d'algorithmique")}
<body class="index">
<header>
<h1>Exercices d'algorithmique</h1>
<p>The worked examples of an introductory algorithms course, each a small console program that talks French.
Each page shows the program's source beside a terminal that runs it, in this browser, compiled to WebAssembly
from the same source. Series 1 programs end in 1, series 2 in 2.</p>
</header>
<main>
<table>
<thead><tr><th>Programs</th><th>Exercise</th></tr></thead>
<tbody>
${rows}
</tbody>
</table>
</main>
</body>
</html>
`;
}

const listFile = path.join(wasmBuild, "programs.json");
if (!fs.existsSync(listFile)) fail(`${listFile} is missing: build the programs first (cmake --workflow --preset web)`);
const programs = JSON.parse(fs.readFileSync(listFile, "utf8"));
const exercises = readmeExercises();
for (const { directory } of programs) {
  if (!exercises.has(directory)) fail(`README.md's table of exercises has no row for ${directory}/`);
}

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });
for (const library of libraries) copyLibrary(library);
for (const name of fs.readdirSync(path.join(web, "site"))) {
  copy(path.join(web, "site", name), path.join(site, "site", name));
}
copy(path.join(web, "local-time.mjs"), path.join(site, "site", "local-time.js"));
const modules = [
  ...siteModules,
  ...libraries.flatMap(({ to }) =>
    fs
      .readdirSync(path.join(site, to))
      .filter((name) => name.endsWith(".js"))
      .map((name) => `${to}/${name}`),
  ),
];
for (const program of programs) {
  const wasm = path.join(wasmBuild, "bin", `${program.name}.wasm`);
  if (!fs.existsSync(wasm)) fail(`${wasm} is missing`);
  copy(wasm, path.join(site, "bin", `${program.name}.wasm`));
  fs.writeFileSync(path.join(site, `${program.name}.html`), programPage(program, exercises.get(program.directory), modules));
}
fs.writeFileSync(path.join(site, "index.html"), indexPage(programs, exercises));
console.log(`build-site: ${programs.length} program pages in ${path.relative(process.cwd(), site) || "."}`);
