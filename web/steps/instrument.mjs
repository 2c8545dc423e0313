// Writes the copies of an exercise's own sources that the step mode runs, and
// the table of their sites.
//
//   instrumentFile(unit) -> { path, text, sites, variables }
//   instrument(units) -> { copies: [{ path, text }], table: { files, sites }, variables }
//   siteTable(parts) -> { files, sites }
//
// Each unit is { path, text, ast }: the source's path relative to the project
// root, its text, and clang's syntax tree of it as JSON (clang++ -Xclang
// -ast-dump=json -fsyntax-only, with the flags the web build compiles it with).
// In the copy, every statement of every function defined in that file is
// preceded by a call of the step runtime (web/steps/step.h, which the build
// brings in with -include): it names the file and the statement's site, a
// number among the file's sites, and carries a lambda that captures by
// reference the variables in scope there, the parameters included, so that
// the runtime can report them. The call is inserted on the line of its
// statement, and nothing else is inserted with a line break, so the copy's
// line numbers are those of the source that the page shows.
//
// Where the statements are comes from the tree; what the tree does not keep
// comes from the text itself, split into tokens here: the parentheses of a
// condition, the empty parts of a for header, the semicolon that ends a
// statement. The rules:
//
// - A statement alone under if, else, for, while or do is put in braces, so
//   that the call and the statement stay one statement there.
// - A condition is stepped each time it is evaluated, inside its parentheses:
//   while (c) becomes while ((step, c)); so are those of if, for, do and
//   switch. An else if therefore gets its own step, at its condition.
// - A for header's three parts: the initialisation is stepped before the for,
//   the condition at each evaluation, the increment at each evaluation.
// - After a case or default label, the step comes after the label, where the
//   jump lands.
// - Each function body opens with a frame object, and ends with a step at its
//   closing brace when its last statement is not a return, so that the values
//   left at the end of the function can be seen.
// - The variables declared outside any function in the file are reported by
//   an object appended after the file's last line, and the file's runtime
//   object, which names its path, is defined there too.
//
// A file's sites are numbered from 0 in that file alone, so that its copy
// depends on nothing but its own source: instrumentFile gives them, each
// [line, column, end line, end column, kind], lines and columns from 1 as in
// the source, columns counted in characters, the end column that just after
// the site's last character. The kinds are "statement", "return",
// "condition", "increment" and "end" (a function's closing brace). Its
// variables are the names, sorted, of the variables that the copy reports:
// those in scope at one of its sites, and those of its file; the
// declarations of the headers it includes are not among them.
//
// A program's table lays the tables of its files end to end, in the order
// of its step sources: it lists the files, and one entry per site, [file
// index, line, column, end line, end column, kind], numbered from 0 across
// them all. The step runtime asks the host where each file's sites begin
// (step.h), so the host finds a step's site in it by the number the step
// gives; instrument does the same for the units given, variables being then
// those of all of them.
//
// The tree gives byte offsets into the file, in UTF-8; the work is done on the
// text's bytes and the positions converted to characters at the end. Its
// declarations from included headers are left alone: the JSON dump marks every
// location in an included file with "includedFrom", and a macro's with the
// place it was expanded at, which is the one used here. The module is a pure
// function of its arguments, with nothing of Node in it, so that a page can
// run it as well as the build.

import { LexError, tokens } from "../toolchain/cxx-lexer.mjs";

const RUNTIME = "exercices_steps";
const FRAME = "exercices_steps_frame";
const RECORDS = "exercices_steps_records";
const FILE = "exercices_steps_file";

// The statements whose first token is their keyword; one that starts
// elsewhere comes from a macro and is stepped whole.
const KEYWORDS = {
  IfStmt: "if",
  WhileStmt: "while",
  DoStmt: "do",
  ForStmt: "for",
  CXXForRangeStmt: "for",
  SwitchStmt: "switch",
  CaseStmt: "case",
  DefaultStmt: "default",
};

const FUNCTIONS = new Set([
  "FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl",
]);
const METHODS = new Set(["CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"]);
const SCOPES = new Set(["NamespaceDecl", "LinkageSpecDecl"]);

const OPENING = new Set(["(", "[", "{"]);
const CLOSING = new Set([")", "]", "}"]);

export function instrumentFile({ path, text, ast }) {
  const instrumenter = new Instrumenter(new Source(path, text));
  const programVariables = [];
  walkDeclarations(ast, instrumenter, programVariables, [], null);
  for (const [name] of programVariables) instrumenter.reported.add(name);
  const appended = [];
  if (instrumenter.sites.length) appended.push(`namespace { constinit ${RUNTIME}::File ${FILE}(${JSON.stringify(path)}); }`);
  if (programVariables.length) {
    const adds = programVariables.map(([name, qualified]) => `${RECORDS}.add("${name}", ${qualified});`).join(" ");
    appended.push(`static ${RUNTIME}::ProgramVariables exercices_steps_program_variables(` +
      `[](${RUNTIME}::Records& ${RECORDS}) { ${adds} });`);
  }
  return { path, text: instrumenter.copy(appended), sites: instrumenter.sites, variables: [...instrumenter.reported].sort() };
}

export function siteTable(parts) {
  return {
    files: parts.map(({ path }) => path),
    sites: parts.flatMap(({ sites }, index) => sites.map((site) => [index, ...site])),
  };
}

export function instrument(units) {
  const parts = units.map(instrumentFile);
  return {
    copies: parts.map(({ path, text }) => ({ path, text })),
    table: siteTable(parts),
    variables: [...new Set(parts.flatMap(({ variables }) => variables))].sort(),
  };
}

// A node's children, without the empty places the dump writes as {}.
function children(node) {
  return (node.inner ?? []).filter((child) => child.kind);
}

function last(list) {
  return list[list.length - 1];
}

// A location of the dump where the file's text has it: a macro's is where the
// macro was expanded.
function expansion(location) {
  return location.expansionLoc ?? location;
}

// Whether a declaration is written in the unit's own file, not in a header it
// includes.
function inFile(node) {
  const location = expansion(node.loc ?? {});
  return location.offset !== undefined && !location.includedFrom && !node.isImplicit;
}

// The UTF-8 bytes of a source, its lines, and its tokens by byte offset,
// comments left out (web/toolchain/cxx-lexer.mjs): brackets and semicolons
// in comments and literals are not the program's.
class Source {
  constructor(path, text) {
    this.path = path;
    this.bytes = new TextEncoder().encode(text);
    this.lineStarts = [0];
    for (let i = 0; i < this.bytes.length; i++) {
      if (this.bytes[i] === 0x0a) this.lineStarts.push(i + 1);
    }
    let found;
    try {
      found = tokens(this.bytes).filter(({ kind }) => kind !== "comment");
    } catch (error) {
      if (!(error instanceof LexError)) throw error;
      throw new InstrumentError(`${this.where(error.offset)}: ${error.message}`);
    }
    this.starts = found.map(({ start }) => start);
    this.ends = found.map(({ end }) => end);
    this.spellings = found.map(({ start, end }) => this.text(start, end));
  }

  text(start, end) {
    return new TextDecoder().decode(this.bytes.subarray(start, end));
  }

  // The line and the column, in characters, of a byte offset.
  position(offset) {
    let low = 0;
    let high = this.lineStarts.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (this.lineStarts[middle] <= offset) low = middle + 1;
      else high = middle;
    }
    let column = 1;
    for (let i = this.lineStarts[low - 1]; i < offset; i++) {
      if ((this.bytes[i] & 0xc0) !== 0x80) column++;
    }
    return [low, column];
  }

  where(offset) {
    const [line, column] = this.position(offset);
    return `${this.path}:${line}:${column}`;
  }

  // The index of the first token that starts at or after offset.
  tokenAfter(offset) {
    let low = 0;
    let high = this.starts.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (this.starts[middle] < offset) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  // The index of the parenthesis, bracket or brace that closes token i.
  closing(i) {
    let depth = 0;
    for (let j = i; j < this.spellings.length; j++) {
      if (OPENING.has(this.spellings[j])) depth++;
      else if (CLOSING.has(this.spellings[j]) && --depth === 0) return j;
    }
    throw new InstrumentError(`${this.where(this.starts[i])}: ${this.spellings[i]} is never closed`);
  }
}

export class InstrumentError extends Error {
  constructor(message) {
    super(message);
    this.name = "InstrumentError";
  }
}

// Instruments one file: collects the insertions, its sites, and the names
// of the variables that its steps report.
class Instrumenter {
  constructor(source) {
    this.source = source;
    this.sites = [];
    this.reported = new Set();
    // At one offset, the closing texts go first, innermost (the latest made)
    // first, then the opening ones in the order made.
    this.insertions = [];
  }

  // The edits.

  insert(offset, text) {
    this.insertions.push({ offset, closing: false, order: this.insertions.length, text });
  }

  insertClosing(offset, text) {
    this.insertions.push({ offset, closing: true, order: -this.insertions.length, text });
  }

  copy(appended) {
    const sorted = [...this.insertions].sort((a, b) =>
      a.offset - b.offset || Number(b.closing) - Number(a.closing) || a.order - b.order);
    const bytes = this.source.bytes;
    const decoder = new TextDecoder();
    const parts = [];
    let from = 0;
    for (const { offset, text } of sorted) {
      parts.push(decoder.decode(bytes.subarray(from, offset)), text);
      from = offset;
    }
    parts.push(decoder.decode(bytes.subarray(from)));
    let result = parts.join("");
    if (appended.length) {
      if (result && !result.endsWith("\n")) result += "\n";
      result += appended.map((line) => `${line}\n`).join("");
    }
    return result;
  }

  // Where a node of the tree is, in byte offsets: its start, and the end of
  // its last token.

  start(node) {
    const offset = expansion(node.range?.begin ?? {}).offset;
    if (offset === undefined) throw this.unplaced(node);
    return offset;
  }

  // A node whose last token comes from a macro ends where the macro's use
  // ends: after its arguments if it has any. The tree gives only the start
  // of the use.
  end(node) {
    const location = node.range?.end ?? {};
    const end = expansion(location);
    if (end.offset === undefined) throw this.unplaced(node);
    if (location.expansionLoc) {
      const name = this.source.tokenAfter(end.offset);
      if (this.source.spellings[name + 1] === "(") return this.source.ends[this.source.closing(name + 1)];
    }
    return end.offset + end.tokLen;
  }

  unplaced(node) {
    return new InstrumentError(`${this.source.path}: a ${node.kind} without a place in the source`);
  }

  fail(offset, message) {
    return new InstrumentError(`${this.source.where(offset)}: ${message}`);
  }

  // Sites and steps.

  site(kind, start, end) {
    const [line, column] = this.source.position(start);
    const [endLine, endColumn] = this.source.position(end);
    this.sites.push([line, column, endLine, endColumn, kind]);
    return this.sites.length - 1;
  }

  // The call of the runtime for a new site, as C++ text.
  step(kind, start, end, scopes) {
    const number = this.site(kind, start, end);
    const visible = new Set();
    for (const scope of scopes) {
      for (const name of scope) {
        visible.delete(name); // a name declared again hides the earlier one
        visible.add(name);
      }
    }
    for (const name of visible) this.reported.add(name);
    let variables;
    if (visible.size) {
      const adds = [...visible].map((name) => `${RECORDS}.add("${name}", ${name});`).join(" ");
      variables = `[&](${RUNTIME}::Records& ${RECORDS}) { ${adds} }`;
    } else {
      variables = `[](${RUNTIME}::Records&) {}`;
    }
    return `${RUNTIME}::step(${FRAME}, ${FILE}, ${number}, ${variables})`;
  }

  stepBefore(node, kind, scopes) {
    const start = this.start(node);
    this.insert(start, this.step(kind, start, this.endOf(node), scopes) + "; ");
  }

  // Steps the expression between two tokens at each evaluation.
  stepBetween(openToken, closeToken, kind, scopes) {
    const first = openToken + 1;
    const lastToken = closeToken - 1;
    if (first > lastToken) return;
    const start = this.source.starts[first];
    const end = this.source.ends[lastToken];
    this.insert(start, "(" + this.step(kind, start, end, scopes) + ", ");
    this.insertClosing(end, ")");
  }

  // The offset just after a statement, its semicolon included.
  endOf(node) {
    const endsWithStatement = node.kind === "LabelStmt" ||
      (node.kind in KEYWORDS && node.kind !== "DoStmt" && this.keywordStarts(node));
    if (endsWithStatement) return this.endOf(last(children(node)));
    const end = this.end(node);
    if (node.kind === "CompoundStmt" || this.source.bytes[end - 1] === 0x3b) return end;
    const after = this.source.tokenAfter(end);
    if (this.source.spellings[after] === ";") return this.source.ends[after];
    throw this.fail(end, "no semicolon after the statement");
  }

  keywordStarts(node) {
    return this.source.spellings[this.source.tokenAfter(this.start(node))] === KEYWORDS[node.kind];
  }

  // A statement's children inside its parentheses, and those after.
  parts(node, openToken, closeToken) {
    const inside = [];
    const after = [];
    for (const child of children(node)) {
      const start = this.start(child);
      if (start < this.source.starts[openToken]) continue;
      (start < this.source.ends[closeToken] ? inside : after).push(child);
    }
    return [inside, after];
  }

  parentheses(node) {
    const keyword = this.source.tokenAfter(this.start(node));
    const openToken = keyword + 1;
    if (this.source.spellings[openToken] !== "(") {
      throw this.fail(this.start(node),
        `${this.source.spellings[keyword]} ${this.source.spellings[openToken]} is not handled`);
    }
    return [openToken, this.source.closing(openToken)];
  }

  singleCondition(node, inside) {
    if (inside.length !== 1 || inside[0].kind === "DeclStmt" || inside[0].kind === "VarDecl") {
      throw this.fail(this.start(node), "a declaration or an initialisation in a condition is not handled");
    }
  }

  // Functions and statements.

  function(node, body, className) {
    const parameters = children(node).filter((c) => c.kind === "ParmVarDecl" && c.name).map((c) => c.name);
    const opening = this.start(body);
    const closing = expansion(body.range.end).offset;
    if (this.source.bytes[opening] !== 0x7b || this.source.bytes[closing] !== 0x7d) {
      throw this.fail(opening, "the text is not the one the syntax tree was made from");
    }
    const name = this.functionName(node, className).replaceAll("\\", "\\\\").replaceAll('"', '\\"');
    this.insert(opening + 1, ` ${RUNTIME}::Frame ${FRAME}("${name}");`);
    const declared = this.block(body, [parameters]);
    const statements = children(body);
    if (!statements.length || last(statements).kind !== "ReturnStmt") {
      this.insert(closing, this.step("end", closing, closing + 1, [parameters, declared]) + "; ");
    }
  }

  // The function's name as written, after its class's name if any: the class
  // that holds the definition, or the one that qualifies a definition written
  // outside it.
  functionName(node, className) {
    const source = this.source;
    const start = expansion(node.loc).offset;
    const nameToken = source.tokenAfter(start);
    let i = nameToken;
    while (i < source.spellings.length && source.spellings[i] !== "(") i++;
    if (i === source.spellings.length) throw this.fail(start, "no parenthesis after the function's name");
    let name = source.text(start, source.starts[i]).split(/\s+/).filter(Boolean).join(" ");
    if (METHODS.has(node.kind)) name = `${className ?? this.qualifier(nameToken, start)}::${name}`;
    return name;
  }

  // The class named before the :: that precedes token i, its template
  // arguments skipped.
  qualifier(i, offset) {
    const spellings = this.source.spellings;
    if (spellings[i - 1] !== ":" || spellings[i - 2] !== ":") {
      throw this.fail(offset, "a member function defined outside its class without its class's name");
    }
    let j = i - 3;
    if (spellings[j] === ">") {
      for (let depth = 0; j >= 0; j--) {
        if (spellings[j] === ">") depth++;
        else if (spellings[j] === "<" && --depth === 0) break;
      }
      j--;
    }
    return spellings[j];
  }

  // Instruments a compound statement; returns the names it declares.
  block(compound, scopes) {
    const declared = [];
    for (const child of children(compound)) {
      this.statement(child, [...scopes, declared]);
      if (child.kind === "DeclStmt") declared.push(...variables(child));
    }
    return declared;
  }

  // A statement under if, else, for, while or do, put in braces if alone.
  body(node, scopes) {
    if (node.kind === "CompoundStmt") {
      this.block(node, scopes);
      return;
    }
    this.insert(this.start(node), "{ ");
    this.insertClosing(this.endOf(node), " }");
    this.statement(node, scopes);
  }

  statement(node, scopes) {
    const kind = node.kind;
    if (kind === "CompoundStmt") this.block(node, scopes);
    else if (kind in KEYWORDS && this.keywordStarts(node)) this[kind](node, scopes);
    else if (kind === "LabelStmt") this.statement(last(children(node)), scopes);
    else if (kind === "ReturnStmt") this.stepBefore(node, "return", scopes);
    else this.stepBefore(node, "statement", scopes);
  }

  IfStmt(node, scopes) {
    const [openToken, closeToken] = this.parentheses(node);
    const [inside, after] = this.parts(node, openToken, closeToken);
    this.singleCondition(node, inside);
    this.stepBetween(openToken, closeToken, "condition", scopes);
    this.body(after[0], scopes);
    if (after.length === 2) {
      const otherwise = after[1];
      if (otherwise.kind === "IfStmt" && this.keywordStarts(otherwise)) this.statement(otherwise, scopes);
      else this.body(otherwise, scopes);
    }
  }

  WhileStmt(node, scopes) {
    const [openToken, closeToken] = this.parentheses(node);
    const [inside, after] = this.parts(node, openToken, closeToken);
    this.singleCondition(node, inside);
    this.stepBetween(openToken, closeToken, "condition", scopes);
    this.body(after[0], scopes);
  }

  DoStmt(node, scopes) {
    const body = children(node)[0];
    this.body(body, scopes);
    const keyword = this.source.tokenAfter(this.endOf(body));
    if (this.source.spellings[keyword] !== "while") {
      throw this.fail(this.endOf(body), "no while after the body of the do");
    }
    const openToken = keyword + 1;
    this.stepBetween(openToken, this.source.closing(openToken), "condition", scopes);
  }

  SwitchStmt(node, scopes) {
    this.WhileStmt(node, scopes);
  }

  CaseStmt(node, scopes) {
    this.statement(last(children(node)), scopes);
  }

  DefaultStmt(node, scopes) {
    this.CaseStmt(node, scopes);
  }

  // The parts of the header are told apart by the header's two semicolons,
  // since the tree leaves out the empty ones.
  ForStmt(node, scopes) {
    const source = this.source;
    const [openToken, closeToken] = this.parentheses(node);
    const semicolons = [];
    for (let i = openToken + 1; i < closeToken; i++) {
      if (OPENING.has(source.spellings[i])) i = source.closing(i);
      else if (source.spellings[i] === ";") semicolons.push(i);
    }
    if (semicolons.length !== 2) throw this.fail(this.start(node), "a for header without two semicolons");
    const [first, second] = semicolons;
    const loop = [];
    let body = null;
    for (const child of children(node)) {
      const start = this.start(child);
      if (start < source.starts[first]) {
        if (child.kind === "DeclStmt") loop.push(...variables(child));
      } else if (start > source.starts[closeToken]) {
        body = child;
      } else if (source.starts[second] > start && start > source.starts[first]) {
        if (child.kind === "DeclStmt" || child.kind === "VarDecl") {
          throw this.fail(start, "a declaration in a condition is not handled");
        }
      }
    }
    if (first > openToken + 1) {
      const init = this.step("statement", source.starts[openToken + 1], source.ends[first - 1], scopes);
      this.insert(this.start(node), init + "; ");
    }
    this.stepBetween(first, second, "condition", [...scopes, loop]);
    this.stepBetween(second, closeToken, "increment", [...scopes, loop]);
    this.body(body, [...scopes, loop]);
  }

  // The range is evaluated once, before the loop; the loop variable is in
  // scope in the body. The tree's children are the implicit variables of the
  // loop, then the loop variable's declaration, then the body.
  CXXForRangeStmt(node, scopes) {
    const [, closeToken] = this.parentheses(node);
    const start = this.start(node);
    this.insert(start, this.step("statement", start, this.source.ends[closeToken], scopes) + "; ");
    const parts = children(node);
    const declaration = parts[parts.length - 2];
    const loop = declaration?.kind === "DeclStmt" ? variables(declaration) : [];
    this.body(last(parts), [...scopes, loop]);
  }
}

function variables(declaration) {
  return children(declaration).filter((c) => c.kind === "VarDecl" && c.name).map((c) => c.name);
}

// The body of a function's definition, or null.
function bodyOf(node) {
  const body = children(node).find((c) => c.kind.endsWith("Stmt"));
  return body?.kind === "CompoundStmt" ? body : null;
}

// Instruments the functions defined in the file and collects the variables
// declared outside any function, by qualified name. className is that of the
// class whose members these are, if any.
function walkDeclarations(node, instrumenter, programVariables, namespaces, className) {
  for (const child of children(node)) {
    if (!inFile(child)) continue;
    const kind = child.kind;
    if (SCOPES.has(kind)) {
      const inner = kind === "NamespaceDecl" && child.name ? [...namespaces, child.name] : namespaces;
      walkDeclarations(child, instrumenter, programVariables, inner, null);
    } else if (kind === "CXXRecordDecl") {
      walkDeclarations(child, instrumenter, [], namespaces, child.name ?? "");
    } else if (kind === "ClassTemplateDecl") {
      const pattern = children(child).find((c) => c.kind === "CXXRecordDecl");
      if (pattern) walkDeclarations(pattern, instrumenter, [], namespaces, child.name);
    } else if (FUNCTIONS.has(kind) || kind === "FunctionTemplateDecl") {
      const pattern = kind === "FunctionTemplateDecl" ? children(child).find((c) => FUNCTIONS.has(c.kind)) : child;
      const body = pattern && bodyOf(pattern);
      if (body) instrumenter.function(pattern, body, className);
    } else if (kind === "VarDecl" && child.name && className === null && !child.parentDeclContextId &&
               !(child.storageClass === "extern" && !child.init)) {
      programVariables.push([child.name, [...namespaces, child.name].join("::")]);
    }
  }
}
