// The terminal of a program page: an xterm.js screen with the line editing of
// a Unix terminal in its usual mode. Typed characters are echoed and kept
// until Enter, which hands the line over with its line feed; Backspace
// removes the last one; Ctrl-D hands over what is typed without a line feed,
// and on an empty line the end of input. The programs speak ISO 8859-1: the
// typed text is encoded to it, and their output decoded from it.
//
// The page around it is used by keyboard too. Tab and Shift+Tab leave the
// terminal as they leave any field, and Escape moves to the next control;
// Ctrl+V pastes, and Ctrl+C copies when text is selected, interrupting the
// program only when nothing is. The screen grows with the output, up to the
// height of the window, so that a run that fits the window is seen whole.
// A program may write far faster than a screen can draw: the output is
// handed to xterm.js a piece at a time, one piece a frame, and what waits
// beyond a bound is cut from its start. The bound is more than the history
// and the screen can hold, so what the screen shows in the end is what it
// would show had it drawn everything; the page only skips drawing lines that
// would scroll out of the history before anyone could read them.
// For screen readers, the rows are mirrored as text in a log, a live region
// that reads new output aloud. (xterm.js's own screen reader mode would do
// it too, but it drops characters typed through the browser's text input,
// accented letters among them.)

import { Terminal } from "@xterm/xterm";

// The bytes of text in ISO 8859-1, or null when a character is outside it.
export function latin1Bytes(text) {
  const bytes = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code > 0xff) return null;
    bytes.push(code);
  }
  return Uint8Array.from(bytes);
}

export function latin1Text(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return text;
}

// The fewest rows the screen shows, empty or not.
const MINIMUM_ROWS = 8;
// The rows of history above the screen.
const SCROLLBACK = 2000;
// The most output handed to xterm.js in one frame, and the most that waits
// to be drawn: SCROLLBACK rows of 80 columns and a screen of rows are far
// less than HELD_LIMIT.
const PIECE = 32768;
const HELD_LIMIT = 262144;

// Resolves at the next frame, or soon in a tab that draws no frames.
function nextFrame() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 50);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}

export class LineTerminal {
  // element: where the screen goes; send(bytes) receives each finished line
  // (an empty array for the end of input); interrupt() is called on Ctrl-C;
  // refuse(character) when a typed character has no ISO 8859-1 byte;
  // leave() when Escape is pressed; log: the element that mirrors the rows.
  constructor(element, { send, interrupt, refuse, leave, log }) {
    this.element = element;
    this.log = log;
    // How many rows of the buffer the log holds, the cursor's row apart.
    this.mirrored = 0;
    this.mirrorPending = false;
    this.send = send;
    this.interrupt = interrupt;
    this.refuse = refuse;
    this.line = "";
    this.accepting = false;
    // What waits to be drawn, in order from held[head]: { data: bytes or
    // text, resolve }, heldSize bytes or characters in all; a reset starts a
    // new generation, and a piece of the one before still in xterm.js's
    // hands is cleared once drawn.
    this.held = [];
    this.head = 0;
    this.heldSize = 0;
    this.drawing = false;
    this.generation = 0;
    this.terminal = new Terminal({
      cols: 80,
      rows: MINIMUM_ROWS,
      convertEol: true,
      cursorBlink: true,
      scrollback: SCROLLBACK,
      fontFamily: "DejaVu Sans Mono, Menlo, Consolas, monospace",
      fontSize: 13,
      // A link that a program writes (OSC 8) is asked about in French before
      // it is opened, in a new tab that cannot reach this page.
      linkHandler: {
        activate(event, uri) {
          if (window.confirm(`Ouvrir ${uri} dans un nouvel onglet ?\n\nAttention : ce lien vient du programme, il peut mener n'importe où.`)) {
            window.open(uri, "_blank", "noopener,noreferrer");
          }
        },
      },
    });
    this.terminal.open(element);
    this.terminal.textarea.setAttribute("aria-label", "Terminal : la sortie du programme, et la ligne à lui envoyer");
    this.terminal.onData((data) => this.typed(data));
    this.terminal.attachCustomKeyEventHandler((event) => {
      if (event.key === "Tab") return false;
      if (event.key === "Escape") {
        if (event.type === "keydown") leave();
        return false;
      }
      if (event.type !== "keydown") return true;
      const control = event.ctrlKey && !event.altKey && !event.metaKey;
      // The browser pastes into xterm.js's text field, which types the text.
      if (control && event.key.toLowerCase() === "v") return false;
      // With text selected, the browser's copy takes it; without, Ctrl-C
      // goes on to the program as the interrupt.
      if (control && event.key.toLowerCase() === "c" && this.terminal.hasSelection()) return false;
      return true;
    });
    this.terminal.onWriteParsed(() => {
      this.fit();
      this.scheduleMirror();
    });
    window.addEventListener("resize", () => this.fit());
  }

  focus() {
    this.terminal.focus();
  }

  // Writes bytes of the program's output; resolves once they are on screen,
  // or cut (see the opening comment).
  write(bytes) {
    return this.hold(bytes);
  }

  // Writes text that is already decoded (an echo replayed, for example).
  writeText(text) {
    return this.hold(text);
  }

  hold(data) {
    return new Promise((resolve) => {
      this.held.push({ data, resolve });
      this.heldSize += data.length;
      this.cut();
      if (!this.drawing) this.draw();
    });
  }

  // Drops the oldest output that waits beyond HELD_LIMIT.
  cut() {
    while (this.heldSize > HELD_LIMIT) {
      const first = this.held[this.head];
      const over = this.heldSize - HELD_LIMIT;
      if (first.data.length > over) {
        first.data = first.data.slice(over);
        this.heldSize -= over;
        break;
      }
      this.heldSize -= first.data.length;
      this.held[this.head++] = null;
      first.resolve();
    }
    if (this.head > 1024 && this.head * 2 > this.held.length) {
      this.held = this.held.slice(this.head);
      this.head = 0;
    }
  }

  // Hands what waits to xterm.js, a piece a frame, until nothing waits.
  async draw() {
    this.drawing = true;
    while (this.head < this.held.length) {
      const generation = this.generation;
      const first = this.held[this.head];
      const piece = first.data.slice(0, PIECE);
      first.data = first.data.slice(piece.length);
      this.heldSize -= piece.length;
      const done = first.data.length === 0;
      if (done) this.held[this.head++] = null;
      await new Promise((resolve) => this.terminal.write(typeof piece === "string" ? piece : latin1Text(piece), resolve));
      if (done) first.resolve();
      if (generation !== this.generation) {
        this.clearScreen();
        continue;
      }
      if (this.head < this.held.length) await nextFrame();
    }
    this.held = [];
    this.head = 0;
    this.drawing = false;
  }

  // Clears the screen and any half-typed line, for a new run; what waited to
  // be drawn is dropped.
  reset() {
    this.line = "";
    for (let i = this.head; i < this.held.length; i++) this.held[i].resolve();
    this.held = [];
    this.head = 0;
    this.heldSize = 0;
    this.generation += 1;
    this.clearScreen();
  }

  clearScreen() {
    this.terminal.reset();
    this.terminal.resize(80, MINIMUM_ROWS);
    this.log.replaceChildren();
    this.mirrored = 0;
  }

  scheduleMirror() {
    if (this.mirrorPending) return;
    this.mirrorPending = true;
    setTimeout(() => {
      this.mirrorPending = false;
      this.mirror();
    }, 50);
  }

  // Adds the lines finished since the last time to the log, one paragraph
  // each (a line that the screen's width folds over several rows is joined
  // again), and shows the cursor's line, a prompt for example, as the last.
  mirror() {
    const buffer = this.terminal.buffer.active;
    const cursorRow = buffer.baseY + buffer.cursorY;
    const current = this.log.lastElementChild?.classList.contains("current") ? this.log.lastElementChild : null;
    if (current) current.remove();
    // The line that starts at row, and the row after it.
    const line = (row) => {
      let text = buffer.getLine(row)?.translateToString(true) ?? "";
      let next = row + 1;
      while (buffer.getLine(next)?.isWrapped) text += buffer.getLine(next++).translateToString(true);
      return [text, next];
    };
    const paragraph = (text) => {
      const node = document.createElement("p");
      node.textContent = text;
      return node;
    };
    for (;;) {
      const [text, next] = line(this.mirrored);
      if (next > cursorRow) {
        if (text !== "") this.log.append(Object.assign(paragraph(text), { className: "current" }));
        break;
      }
      this.log.append(paragraph(text));
      this.mirrored = next;
    }
    while (this.log.childElementCount > SCROLLBACK) this.log.firstElementChild.remove();
  }

  // Gives the screen as many rows as the text on it needs, the cursor's row
  // included, but no more than the window holds.
  fit() {
    const buffer = this.terminal.buffer.active;
    const used = buffer.baseY + buffer.cursorY + 1;
    const screen = this.element.querySelector(".xterm-screen");
    const rowHeight = screen && screen.clientHeight > 0 ? screen.clientHeight / this.terminal.rows : 17;
    const fitting = Math.max(MINIMUM_ROWS, Math.floor((window.innerHeight - 16) / rowHeight));
    const rows = Math.min(Math.max(MINIMUM_ROWS, used), fitting);
    if (rows !== this.terminal.rows) this.terminal.resize(80, rows);
  }

  // Takes keys and shows the cursor while a program runs; once it has ended,
  // neither.
  accept(yes) {
    this.accepting = yes;
    this.terminal.write(yes ? "\x1b[?25h" : "\x1b[?25l");
  }

  typed(data) {
    // Keys typed while no program runs go nowhere; escape sequences (arrows,
    // function keys) have no meaning here.
    if (!this.accepting || data.startsWith("\x1b")) return;
    // A pasted text comes as one piece; its line ends are Enter.
    for (const character of data.replace(/\r\n?/g, "\r")) {
      if (character === "\r" || character === "\n") {
        this.terminal.write("\r\n");
        this.hand(this.line + "\n");
      } else if (character === "\x7f" || character === "\b") {
        if (this.line.length > 0) {
          this.line = this.line.slice(0, -1);
          this.terminal.write("\b \b");
        }
      } else if (character === "\x04") {
        if (this.line.length > 0) this.hand(this.line);
        else this.send(new Uint8Array());
      } else if (character === "\x03") {
        this.terminal.write("^C\r\n");
        this.line = "";
        this.interrupt();
      } else if (character >= " " || character === "\t") {
        if (latin1Bytes(character) === null) {
          this.refuse(character);
        } else {
          this.line += character;
          this.terminal.write(character);
        }
      }
    }
  }

  hand(text) {
    this.line = "";
    this.send(latin1Bytes(text));
  }

  // The text on the screen and in its scrollback, one string per line, each
  // line folded by the screen's width joined again, blanks at the ends of
  // lines and empty lines at the end left out.
  screenText() {
    const buffer = this.terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++) {
      const row = buffer.getLine(i);
      const text = row.translateToString(false);
      if (row.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    while (lines.length > 0 && lines[lines.length - 1].trimEnd() === "") lines.pop();
    return lines.map((line) => line.trimEnd());
  }
}
