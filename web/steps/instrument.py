#!/usr/bin/python3
"""Writes the copies of an exercise's own sources that the step mode runs.

    instrument.py --compile-commands FILE --resource-dir DIR --source-root DIR
                  --output-root DIR --table FILE [--depfile FILE] SOURCE...

Each SOURCE is parsed by clang itself, through libclang (Debian's
python3-clang-14), with the flags that the web build compiles it with (taken
from compile_commands.json), and a copy of it is written under the output root
at the same relative path. In the copy, every statement of every function is
preceded by a call of the step runtime (web/steps/step.h, which the build
brings in with -include): it names the statement's site, a number that points
into the site table, and carries a lambda that captures by reference the
variables in scope there, the parameters included, so that the runtime can
report them. The call is inserted on the line of its statement, and nothing
else is inserted with a line break, so the copy's line numbers are those of
the source that the page shows.

Where the statements are comes from clang's syntax tree; what it does not
keep comes from clang's own tokens: the parentheses of a condition, the empty
parts of a for header, the semicolon that ends a statement. The rules:

- A statement alone under if, else, for, while or do is put in braces, so that
  the call and the statement stay one statement there.
- A condition is stepped each time it is evaluated, inside its parentheses:
  while (c) becomes while ((step, c)); so are those of if, for, do and switch.
  An else if therefore gets its own step, at its condition.
- A for header's three parts: the initialisation is stepped before the for,
  the condition at each evaluation, the increment at each evaluation.
- After a case or default label, the step comes after the label, where the
  jump lands.
- Each function body opens with a frame object, and ends with a step at its
  closing brace when its last statement is not a return, so that the values
  left at the end of the function can be seen.
- The variables declared outside any function in the file are reported by an
  object appended after the file's last line.

The site table (--table, JSON) lists the files, relative to the source root,
in the order given, and one entry per site, numbered from 0 across all
files: [file index, line, column, end line, end column, kind], lines and
columns from 1 as in the source, columns counted in characters, the end
column that just after the site's last character. The kinds are "statement",
"return", "condition", "increment" and "end" (a function's closing brace).

Any diagnostic of the parse stops the instrumenter with status 1: a tree
built from a source that did not compile cleanly (a missing resource
directory gives no error, only a partial tree) would misplace the steps.
"""

import argparse
import bisect
import json
import os
import shlex
import sys

import clang.cindex as clang
from clang.cindex import CursorKind as K

RUNTIME = "exercices_steps"
FRAME = "exercices_steps_frame"
RECORDS = "exercices_steps_records"

# The statements whose first token is their keyword; one that starts
# elsewhere comes from a macro and is stepped whole.
KEYWORDS = {
    K.IF_STMT: "if",
    K.WHILE_STMT: "while",
    K.DO_STMT: "do",
    K.FOR_STMT: "for",
    K.CXX_FOR_RANGE_STMT: "for",
    K.SWITCH_STMT: "switch",
    K.CASE_STMT: "case",
    K.DEFAULT_STMT: "default",
}

FUNCTIONS = {
    K.FUNCTION_DECL,
    K.CXX_METHOD,
    K.CONSTRUCTOR,
    K.DESTRUCTOR,
    K.CONVERSION_FUNCTION,
    K.FUNCTION_TEMPLATE,
}
CLASSES = {K.STRUCT_DECL, K.CLASS_DECL, K.CLASS_TEMPLATE, K.UNION_DECL}
SCOPES = {K.NAMESPACE, K.LINKAGE_SPEC}


class Failure(Exception):
    pass


class Source:
    """A source file's bytes and clang's tokens of it, by byte offset."""

    def __init__(self, path, unit):
        self.path = path
        with open(path, "rb") as f:
            self.bytes = f.read()
        file = unit.get_file(path)
        whole = clang.SourceRange.from_locations(
            clang.SourceLocation.from_offset(unit, file, 0),
            clang.SourceLocation.from_offset(unit, file, len(self.bytes)),
        )
        tokens = [t for t in unit.get_tokens(extent=whole) if t.kind != clang.TokenKind.COMMENT]
        self.starts = [t.extent.start.offset for t in tokens]
        self.ends = [t.extent.end.offset for t in tokens]
        self.spellings = [t.spelling for t in tokens]
        self.line_starts = [0] + [i + 1 for i, byte in enumerate(self.bytes) if byte == ord("\n")]

    def position(self, offset):
        """The line and the column, in characters, of a byte offset."""
        line = bisect.bisect_right(self.line_starts, offset)
        start = self.line_starts[line - 1]
        return line, len(self.bytes[start:offset].decode("utf-8")) + 1

    def where(self, offset):
        line, column = self.position(offset)
        return f"{self.path}:{line}:{column}"

    def token_after(self, offset):
        """The index of the first token that starts at or after offset."""
        return bisect.bisect_left(self.starts, offset)

    def closing(self, i):
        """The index of the parenthesis, bracket or brace that closes token i."""
        depth = 0
        for j in range(i, len(self.spellings)):
            if self.spellings[j] in ("(", "[", "{"):
                depth += 1
            elif self.spellings[j] in (")", "]", "}"):
                depth -= 1
                if depth == 0:
                    return j
        raise Failure(f"{self.where(self.starts[i])}: {self.spellings[i]} is never closed")


class Instrumenter:
    """Instruments one file: collects the insertions and adds its sites to the table."""

    def __init__(self, source, file_index, sites):
        self.source = source
        self.file_index = file_index
        self.sites = sites
        # (offset, closing, order, text): at one offset, closing texts go
        # first, innermost first, then the opening ones in the order made.
        self.insertions = []

    # The edits.

    def insert(self, offset, text):
        self.insertions.append((offset, 0, len(self.insertions), text))

    def insert_closing(self, offset, text):
        self.insertions.append((offset, -1, -len(self.insertions), text))

    def copy(self, program_variables):
        result = bytearray(self.source.bytes)
        for offset, _, _, text in sorted(self.insertions, reverse=True):
            result[offset:offset] = text.encode("utf-8")
        if program_variables:
            if result and not result.endswith(b"\n"):
                result += b"\n"
            result += program_variables.encode("utf-8") + b"\n"
        return bytes(result)

    # Sites and steps.

    def site(self, kind, start, end):
        line, column = self.source.position(start)
        end_line, end_column = self.source.position(end)
        self.sites.append([self.file_index, line, column, end_line, end_column, kind])
        return len(self.sites) - 1

    def step(self, kind, start, end, scopes):
        """The call of the runtime for a new site, as C++ text."""
        number = self.site(kind, start, end)
        visible = {}
        for scope in scopes:
            for name in scope:
                visible.pop(name, None)  # a name declared again hides the earlier one
                visible[name] = name
        if visible:
            adds = " ".join(f'{RECORDS}.add("{name}", {name});' for name in visible)
            variables = f"[&]({RUNTIME}::Records& {RECORDS}) {{ {adds} }}"
        else:
            variables = f"[]({RUNTIME}::Records&) {{}}"
        return f"{RUNTIME}::step({FRAME}, {number}, {variables})"

    def step_before(self, cursor, kind, scopes):
        start = cursor.extent.start.offset
        self.insert(start, self.step(kind, start, self.end_of(cursor), scopes) + "; ")

    def step_between(self, open_token, close_token, kind, scopes):
        """Steps the expression between two tokens at each evaluation."""
        first, last = open_token + 1, close_token - 1
        if first > last:
            return
        start, end = self.source.starts[first], self.source.ends[last]
        self.insert(start, "(" + self.step(kind, start, end, scopes) + ", ")
        self.insert_closing(end, ")")

    def end_of(self, cursor):
        """The offset just after a statement, its semicolon included."""
        ends_with_statement = cursor.kind == K.LABEL_STMT or (
            cursor.kind in KEYWORDS and cursor.kind != K.DO_STMT and self.keyword_starts(cursor))
        if ends_with_statement:
            return self.end_of(list(cursor.get_children())[-1])
        end = cursor.extent.end.offset
        if cursor.kind == K.COMPOUND_STMT or self.source.bytes[end - 1 : end] == b";":
            return end
        after = self.source.token_after(end)
        if after < len(self.source.spellings) and self.source.spellings[after] == ";":
            return self.source.ends[after]
        raise Failure(f"{self.source.where(end)}: no semicolon after the statement")

    def keyword_starts(self, cursor):
        i = self.source.token_after(cursor.extent.start.offset)
        return self.source.spellings[i] == KEYWORDS[cursor.kind]

    def parts(self, cursor, open_token, close_token):
        """A statement's children inside its parentheses, and those after."""
        inside, after = [], []
        for child in cursor.get_children():
            start = child.extent.start.offset
            if start < self.source.starts[open_token]:
                continue
            (inside if start < self.source.ends[close_token] else after).append(child)
        return inside, after

    def parentheses(self, cursor):
        keyword = self.source.token_after(cursor.extent.start.offset)
        open_token = keyword + 1
        if self.source.spellings[open_token] != "(":
            raise Failure(f"{self.source.where(cursor.extent.start.offset)}: "
                          f"{self.source.spellings[keyword]} {self.source.spellings[open_token]} is not handled")
        return open_token, self.source.closing(open_token)

    def single_condition(self, cursor, inside):
        if len(inside) != 1 or inside[0].kind in (K.DECL_STMT, K.VAR_DECL):
            raise Failure(f"{self.source.where(cursor.extent.start.offset)}: "
                          "a declaration or an initialisation in a condition is not handled")

    # Functions and statements.

    def function(self, cursor):
        body = list(cursor.get_children())[-1]
        parameters = [c.spelling for c in cursor.get_children() if c.kind == K.PARM_DECL and c.spelling]
        opening = body.extent.start.offset
        closing = body.extent.end.offset - 1
        name = self.function_name(cursor).replace("\\", "\\\\").replace('"', '\\"')
        self.insert(opening + 1, f' {RUNTIME}::Frame {FRAME}("{name}");')
        declared = self.block(body, [parameters])
        statements = list(body.get_children())
        if not statements or statements[-1].kind != K.RETURN_STMT:
            self.insert(closing, self.step("end", closing, closing + 1, [parameters, declared]) + "; ")

    def function_name(self, cursor):
        """The function's name as written, after its class's name if any."""
        start = cursor.location.offset
        i = self.source.token_after(start)
        while self.source.spellings[i] != "(":
            i += 1
        name = " ".join(self.source.bytes[start : self.source.starts[i]].decode("utf-8").split())
        parent = cursor.semantic_parent
        if parent is not None and parent.kind in CLASSES:
            name = f"{parent.spelling}::{name}"
        return name

    def block(self, compound, scopes):
        """Instruments a compound statement; returns the names it declares."""
        declared = []
        for child in compound.get_children():
            self.statement(child, scopes + [declared])
            if child.kind == K.DECL_STMT:
                declared.extend(variables(child))
        return declared

    def body(self, cursor, scopes):
        """A statement under if, else, for, while or do, put in braces if alone."""
        if cursor.kind == K.COMPOUND_STMT:
            self.block(cursor, scopes)
            return
        self.insert(cursor.extent.start.offset, "{ ")
        self.insert_closing(self.end_of(cursor), " }")
        self.statement(cursor, scopes)

    def statement(self, cursor, scopes):
        kind = cursor.kind
        if kind == K.COMPOUND_STMT:
            self.block(cursor, scopes)
        elif kind in KEYWORDS and self.keyword_starts(cursor):
            getattr(self, kind.name.lower())(cursor, scopes)
        elif kind == K.LABEL_STMT:
            self.statement(list(cursor.get_children())[-1], scopes)
        elif kind == K.RETURN_STMT:
            self.step_before(cursor, "return", scopes)
        else:
            self.step_before(cursor, "statement", scopes)

    def if_stmt(self, cursor, scopes):
        open_token, close_token = self.parentheses(cursor)
        inside, after = self.parts(cursor, open_token, close_token)
        self.single_condition(cursor, inside)
        self.step_between(open_token, close_token, "condition", scopes)
        self.body(after[0], scopes)
        if len(after) == 2:
            otherwise = after[1]
            if otherwise.kind == K.IF_STMT and self.keyword_starts(otherwise):
                self.statement(otherwise, scopes)
            else:
                self.body(otherwise, scopes)

    def while_stmt(self, cursor, scopes):
        open_token, close_token = self.parentheses(cursor)
        inside, after = self.parts(cursor, open_token, close_token)
        self.single_condition(cursor, inside)
        self.step_between(open_token, close_token, "condition", scopes)
        self.body(after[0], scopes)

    def do_stmt(self, cursor, scopes):
        body = list(cursor.get_children())[0]
        self.body(body, scopes)
        keyword = self.source.token_after(self.end_of(body))
        if self.source.spellings[keyword] != "while":
            raise Failure(f"{self.source.where(self.end_of(body))}: no while after the body of the do")
        open_token = keyword + 1
        self.step_between(open_token, self.source.closing(open_token), "condition", scopes)

    def switch_stmt(self, cursor, scopes):
        open_token, close_token = self.parentheses(cursor)
        inside, after = self.parts(cursor, open_token, close_token)
        self.single_condition(cursor, inside)
        self.step_between(open_token, close_token, "condition", scopes)
        self.body(after[0], scopes)

    def case_stmt(self, cursor, scopes):
        self.statement(list(cursor.get_children())[-1], scopes)

    default_stmt = case_stmt

    def for_stmt(self, cursor, scopes):
        """The parts of the header are told apart by the header's two
        semicolons, since clang's tree leaves out the empty ones."""
        source = self.source
        open_token, close_token = self.parentheses(cursor)
        semicolons = []
        i = open_token + 1
        while i < close_token:
            if source.spellings[i] in ("(", "[", "{"):
                i = source.closing(i)
            elif source.spellings[i] == ";":
                semicolons.append(i)
            i += 1
        if len(semicolons) != 2:
            raise Failure(f"{source.where(cursor.extent.start.offset)}: a for header without two semicolons")
        first, second = semicolons
        loop = []
        body = None
        for child in cursor.get_children():
            start = child.extent.start.offset
            if start < source.starts[first]:
                if child.kind == K.DECL_STMT:
                    loop.extend(variables(child))
            elif start > source.starts[close_token]:
                body = child
            elif source.starts[second] > start > source.starts[first]:
                if child.kind in (K.DECL_STMT, K.VAR_DECL):
                    raise Failure(f"{source.where(start)}: a declaration in a condition is not handled")
        if first > open_token + 1:
            start = cursor.extent.start.offset
            init = self.step("statement", source.starts[open_token + 1], source.ends[first - 1], scopes)
            self.insert(start, init + "; ")
        self.step_between(first, second, "condition", scopes + [loop])
        self.step_between(second, close_token, "increment", scopes + [loop])
        self.body(body, scopes + [loop])

    def cxx_for_range_stmt(self, cursor, scopes):
        """The range is evaluated once, before the loop; the loop variable is
        in scope in the body."""
        open_token, close_token = self.parentheses(cursor)
        inside, after = self.parts(cursor, open_token, close_token)
        start = cursor.extent.start.offset
        self.insert(start, self.step("statement", start, self.source.ends[close_token], scopes) + "; ")
        loop = [c.spelling for c in inside if c.kind == K.VAR_DECL and c.spelling]
        self.body(after[-1], scopes + [loop])


def variables(declaration):
    return [c.spelling for c in declaration.get_children() if c.kind == K.VAR_DECL and c.spelling]


def in_file(cursor, path):
    return cursor.location.file is not None and cursor.location.file.name == path


def walk_declarations(cursor, path, instrumenter, program_variables, namespaces=()):
    """Instruments the functions defined in the file and collects the
    variables declared outside any function, by qualified name."""
    for child in cursor.get_children():
        if not in_file(child, path):
            continue
        if child.kind in SCOPES:
            inner = namespaces + ((child.spelling,) if child.kind == K.NAMESPACE and child.spelling else ())
            walk_declarations(child, path, instrumenter, program_variables, inner)
        elif child.kind in CLASSES:
            walk_declarations(child, path, instrumenter, [], namespaces)
        elif child.kind in FUNCTIONS and child.is_definition():
            children = list(child.get_children())
            if children and children[-1].kind == K.COMPOUND_STMT:
                instrumenter.function(child)
        elif child.kind == K.VAR_DECL and child.is_definition() and child.spelling \
                and child.semantic_parent.kind not in CLASSES:
            program_variables.append((child.spelling, "::".join(namespaces + (child.spelling,))))


def compile_arguments(entries, path, resource_dir):
    """The web build's flags for path, without the compiler, the source and
    the output."""
    for entry in entries:
        if os.path.abspath(os.path.join(entry["directory"], entry["file"])) == path:
            words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            break
    else:
        raise Failure(f"{path}: not in the compilation database")
    arguments = []
    words = iter(words[1:])
    for word in words:
        if word in ("-o", "-MF", "-MT", "-MQ"):
            next(words)
        elif word not in ("-c", "-MD", "-MMD") and os.path.abspath(os.path.join(entry["directory"], word)) != path:
            arguments.append(word)
    return arguments + ["-resource-dir", resource_dir]


def write_if_changed(path, data):
    """Writes a file unless it already holds data, so that the build does not
    recompile a copy that has not changed."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--resource-dir", required=True)
    parser.add_argument("--source-root", required=True)
    parser.add_argument("--output-root", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--depfile")
    parser.add_argument("sources", nargs="+")
    options = parser.parse_args()

    with open(options.compile_commands) as f:
        entries = json.load(f)
    index = clang.Index.create()
    files, sites, copies, dependencies = [], [], [], set()
    try:
        for number, name in enumerate(options.sources):
            path = os.path.abspath(name)
            relative = os.path.relpath(path, options.source_root)
            unit = index.parse(path, args=compile_arguments(entries, path, options.resource_dir))
            if unit.diagnostics:
                raise Failure("\n".join(str(d) for d in unit.diagnostics))
            dependencies.add(path)
            dependencies.update(i.include.name for i in unit.get_includes())
            instrumenter = Instrumenter(Source(path, unit), number, sites)
            program_variables = []
            walk_declarations(unit.cursor, path, instrumenter, program_variables)
            appended = None
            if program_variables:
                adds = " ".join(f'{RECORDS}.add("{name}", {qualified});' for name, qualified in program_variables)
                appended = (f"static {RUNTIME}::ProgramVariables exercices_steps_program_variables("
                            f"[]({RUNTIME}::Records& {RECORDS}) {{ {adds} }});")
            files.append(relative)
            copies.append((os.path.join(options.output_root, relative), instrumenter.copy(appended)))
    except Failure as failure:
        print(f"instrument.py: {failure}", file=sys.stderr)
        return 1

    for path, data in copies:
        write_if_changed(path, data)
    table = '{"files": ' + json.dumps(files) + ',\n "sites": [\n'
    table += ",\n".join("  " + json.dumps(site) for site in sites) + "\n]}\n"
    write_if_changed(options.table, table.encode("utf-8"))
    if options.depfile:
        with open(options.depfile, "w") as f:
            f.write(options.table + ": " + " ".join(sorted(dependencies)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
