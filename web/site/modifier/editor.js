// The code editor of "Modifier": CodeMirror 6 with its C++ mode, line
// numbers, the keys of a code editor (undo, search, indentation, brackets
// closed and matched) and the compiler's diagnostics marked on their lines.
// It follows the file it edits: new lines are indented by the file's own
// unit (four spaces in the course's files), and a bracket typed is closed
// only where the text does not already hold its closing bracket, so that
// retyping the first line of a loop does not add a brace that would close
// it early.
// Tab is left to the page, so that the keyboard can leave the editor, as
// CodeMirror advises for screen-reader and keyboard users; indentation is
// automatic, and Ctrl+] / Ctrl+[ indent by hand.
//
// A line can be marked as a stop for the step mode's "Continuer", as the
// listings' line numbers mark them: F9 marks or unmarks the cursor's line,
// and so does a click on a line's number or in the margin beside it. The
// stops move with the lines they are on as the text is changed. A stop is a
// disc in the margin, an error a cross (a warning a triangle); since
// CodeMirror hides its margins from screen readers, each marked line also
// starts with an empty element that names its marks ("Arrêt", "Erreur : …").
//
// It is bundled as a script of its own (site/editeur.js), which the page
// loads when the student first chooses "Modifier", and which hands over
// createEditor in window.exercicesEditor.

import { autocompletion, closeBrackets, closeBracketsKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { cpp } from "@codemirror/lang-cpp";
import { HighlightStyle, bracketMatching, indentOnInput, indentUnit, syntaxHighlighting } from "@codemirror/language";
import { forEachDiagnostic, lintGutter, lintKeymap, setDiagnostics } from "@codemirror/lint";
import { highlightSelectionMatches, searchKeymap } from "@codemirror/search";
import { tags } from "@lezer/highlight";
import { Compartment, EditorState, Prec, RangeSet, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  GutterMarker,
  ViewPlugin,
  WidgetType,
  drawSelection,
  gutter,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
} from "@codemirror/view";

// CodeMirror's own words, in French.
const phrases = {
  "Go to line": "Aller à la ligne",
  go: "aller",
  Find: "Chercher",
  Replace: "Remplacer",
  next: "suivant",
  previous: "précédent",
  all: "tout",
  "match case": "respecter la casse",
  "by word": "mot entier",
  regexp: "expression régulière",
  replace: "remplacer",
  "replace all": "tout remplacer",
  close: "fermer",
  "current match": "occurrence en cours",
  "on line": "à la ligne",
  Diagnostics: "Diagnostics",
  "No diagnostics": "Aucun diagnostic",
};

// The colours of the listings (style.css), which read well on white:
// CodeMirror's own are too pale for some.
const highlighting = HighlightStyle.define([
  { tag: tags.comment, color: "#5a6068", fontStyle: "italic" },
  { tag: [tags.string, tags.character], color: "#0a6b26" },
  { tag: [tags.processingInstruction, tags.macroName, tags.meta], color: "#7a35a0" },
  { tag: tags.number, color: "#8f4700" },
  { tag: [tags.keyword, tags.controlKeyword, tags.definitionKeyword, tags.modifier, tags.typeName, tags.standard(tags.typeName)], color: "#1a5696", fontWeight: "600" },
  { tag: tags.invalid, color: "#a4161a" },
]);

// The line of the step mode's current statement, marked as the listings
// mark it (aria-current="step").
const setStep = StateEffect.define();
const stepLine = Decoration.line({ attributes: { class: "cm-step", "aria-current": "step" } });
const stepField = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    marks = marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(setStep)) marks = effect.value === null ? Decoration.none : Decoration.set([stepLine.range(effect.value)]);
    }
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// The stops: the starts of their lines, each marked in the margin and on
// its line.
const toggleStop = StateEffect.define({ map: (at, mapping) => mapping.mapPos(at) });
const stopLine = Decoration.line({ attributes: { class: "cm-stop" } });
const stopsField = StateField.define({
  create: () => Decoration.none,
  update(stops, transaction) {
    stops = stops.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(toggleStop)) continue;
      let on = true;
      stops.between(effect.value, effect.value, () => {
        on = false;
      });
      stops = on ? stops.update({ add: [stopLine.range(effect.value)] }) : stops.update({ filter: (from) => from !== effect.value });
    }
    return stops;
  },
  provide: (field) => EditorView.decorations.from(field),
});
const stopMarker = new (class extends GutterMarker {
  toDOM() {
    const mark = document.createElement("span");
    mark.textContent = "●";
    mark.title = "Arrêt";
    return mark;
  }
})();

// The numbers of the lines that have a stop.
function stopLines(state) {
  const lines = [];
  state.field(stopsField).between(0, state.doc.length, (from) => {
    lines.push(state.doc.lineAt(from).number);
  });
  return lines;
}

// Marks or unmarks the stop on the line that starts at from.
function toggleStopAt(view, from) {
  view.dispatch({ effects: toggleStop.of(view.state.doc.lineAt(from).from) });
  return true;
}

const stops = [
  stopsField,
  gutter({
    class: "cm-stops",
    markers: (view) => RangeSet.of(stopLines(view.state).map((number) => stopMarker.range(view.state.doc.line(number).from))),
    initialSpacer: () => stopMarker,
    domEventHandlers: { mousedown: (view, line) => toggleStopAt(view, line.from) },
  }),
  lineNumbers({ domEventHandlers: { mousedown: (view, line) => toggleStopAt(view, line.from) } }),
  keymap.of([{ key: "F9", run: (view) => toggleStopAt(view, view.state.selection.main.head), preventDefault: true }]),
];

// The indentation unit of a text: a tab where more lines start with tabs
// than with spaces, else the step by which a line's indentation most often
// exceeds that of the line before (steps beyond 8 are the alignment of a
// continued line, not a unit), four spaces when there is none.
function indentationOf(text) {
  const steps = new Map();
  let tabs = 0;
  let spaces = 0;
  let previous = 0;
  for (const line of text.split("\n")) {
    const lead = /^[ \t]*/.exec(line)[0];
    // Blank lines and the continued lines of a block comment say nothing.
    if (lead.length === line.length || line[lead.length] === "*") continue;
    if (lead.startsWith("\t")) tabs++;
    else if (lead.length > 0) spaces++;
    const width = lead.replace(/\t/g, "    ").length;
    if (width > previous && width - previous <= 8) steps.set(width - previous, (steps.get(width - previous) ?? 0) + 1);
    previous = width;
  }
  if (tabs > spaces) return "\t";
  const [best] = [...steps].sort(([stepA, countA], [stepB, countB]) => countB - countA || stepA - stepB)[0] ?? [4];
  return " ".repeat(best);
}

// The text of C++ code with its comments, texts and character constants
// blanked out, for counting its brackets.
const codeOnly = (text) => text.replace(/\/\/[^\n]*|\/\*[\s\S]*?\*\/|"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/g, " ");

// An opening bracket typed where the text around it holds more closing
// brackets of its kind than opening ones is typed alone: its closing
// bracket is already there. Elsewhere closeBrackets closes it.
const closing = { "(": ")", "[": "]", "{": "}" };
const typedAlone = Prec.high(
  EditorView.inputHandler.of((view, from, to, text) => {
    const close = closing[text];
    if (!close) return false;
    const code = codeOnly(view.state.doc.sliceString(0, from) + view.state.doc.sliceString(to));
    let balance = 0;
    for (const character of code) {
      if (character === text) balance++;
      else if (character === close) balance--;
    }
    if (balance >= 0) return false;
    view.dispatch({ changes: { from, to, insert: text }, selection: { anchor: from + 1 }, userEvent: "input.type", scrollIntoView: true });
    return true;
  }),
);

// The names of a line's marks, for screen readers: an empty element at the
// line's start, named by its marks.
class MarkNames extends WidgetType {
  constructor(name) {
    super();
    this.name = name;
  }

  eq(other) {
    return other.name === this.name;
  }

  toDOM() {
    const names = document.createElement("span");
    names.className = "cm-mark-names";
    names.setAttribute("role", "img");
    names.setAttribute("aria-label", this.name);
    return names;
  }
}

function markNames(state) {
  const names = new Map();
  const add = (from, name) => {
    const line = state.doc.lineAt(from).from;
    names.set(line, [...(names.get(line) ?? []), name]);
  };
  for (const line of stopLines(state)) add(state.doc.line(line).from, "Arrêt");
  forEachDiagnostic(state, (diagnostic, from) => add(from, `${diagnostic.severity === "error" ? "Erreur" : "Avertissement"} : ${diagnostic.message}`));
  return Decoration.set(
    [...names].map(([from, all]) => Decoration.widget({ widget: new MarkNames(all.join(" ; ")), side: -1 }).range(from)),
    true,
  );
}

const namedMarks = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = markNames(view.state);
    }

    update(update) {
      this.decorations = markNames(update.state);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

// An editor in parent, holding text. label names it for screen readers;
// changed(text) is told of each change. stops: the numbers of the lines
// that start with a stop; stopped(line, on) is told when the student marks
// or unmarks one.
export function createEditor(parent, { text, label, changed, stops: initial = [], stopped = () => {} }) {
  // The stops it starts with are not the student's doing.
  let started = false;
  const indentation = new Compartment();
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        stops,
        highlightActiveLineGutter(),
        history(),
        drawSelection(),
        indentOnInput(),
        syntaxHighlighting(highlighting),
        bracketMatching(),
        closeBrackets(),
        autocompletion({ activateOnTyping: false }),
        highlightActiveLine(),
        highlightSelectionMatches(),
        // Long lines wrap, as in the listings, rather than hide past the edge.
        EditorView.lineWrapping,
        lintGutter(),
        namedMarks,
        typedAlone,
        indentation.of(indentUnit.of(indentationOf(text))),
        stepField,
        cpp(),
        EditorState.phrases.of(phrases),
        EditorView.contentAttributes.of({ "aria-label": label, spellcheck: "false" }),
        keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...lintKeymap]),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) changed(update.state.doc.toString());
          for (const transaction of update.transactions) {
            for (const effect of transaction.effects) {
              if (effect.is(toggleStop) && started) {
                const line = update.state.doc.lineAt(effect.value).number;
                stopped(line, stopLines(update.state).includes(line));
              }
            }
          }
        }),
      ],
    }),
  });
  view.dispatch({ effects: initial.filter((line) => line >= 1 && line <= view.state.doc.lines).map((line) => toggleStop.of(view.state.doc.line(line).from)) });
  started = true;
  return {
    view,
    text: () => view.state.doc.toString(),
    // The numbers of the lines that have a stop, in order.
    stops: () => stopLines(view.state),
    // Puts text in place of the whole content, as one change that undo
    // takes back.
    replace(text) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        effects: indentation.reconfigure(indentUnit.of(indentationOf(text))),
      });
    },
    // Marks the compiler's diagnostics of this file: each { line, column,
    // severity, message }, lines and columns from 1.
    mark(diagnostics) {
      const doc = view.state.doc;
      const marks = diagnostics
        .filter(({ line }) => line >= 1 && line <= doc.lines)
        .map(({ line, column, severity, message }) => {
          const { from, to } = doc.line(line);
          const at = Math.min(from + Math.max((column ?? 1) - 1, 0), to);
          return { from: at, to: at < to ? at + 1 : at, severity, message };
        });
      view.dispatch(setDiagnostics(view.state, marks));
    },
    // Marks the line of the current step, scrolled into view, or none (null);
    // returns the line's text.
    markStep(line) {
      if (line === null || line < 1 || line > view.state.doc.lines) {
        view.dispatch({ effects: setStep.of(null) });
        return null;
      }
      const { from, text } = view.state.doc.line(line);
      view.dispatch({ effects: [setStep.of(from), EditorView.scrollIntoView(from, { y: "center" })] });
      return text;
    },
    // Puts the cursor at a line and column and the focus in the editor.
    focusAt(line, column = 1) {
      const doc = view.state.doc;
      const target = doc.line(Math.min(Math.max(line, 1), doc.lines));
      const at = Math.min(target.from + Math.max(column - 1, 0), target.to);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
    },
  };
}

window.exercicesEditor = { createEditor };
