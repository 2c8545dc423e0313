// The numbered lines of a page's source listings, as the step mode uses
// them. In the files that the step mode steps through, each line number is a
// button that marks its line, for "Continuer" to stop there. The numbers are
// one stop of the Tab key: the arrow keys, Home and End move between the
// numbers of the open listings, and Enter or Space, a button's own keys,
// mark the line. The statement about to run is shown on its line: the line
// is the current step (aria-current="step") and the part of it that runs is
// marked, a for's start, test and step each in turn, and the listing
// scrolls to bring it into view.

export class LineNumbers {
  // sources: the element that holds the listings (.listing[data-file], each
  // line a .line[data-line] with its number and its <code>).
  constructor(sources) {
    this.sources = sources;
    // The lines the student has marked, as "file:line".
    this.marked = new Set();
    this.changed = () => {};
    this.numbers = [...sources.querySelectorAll(".line button.line-number")];
    for (const number of this.numbers) number.addEventListener("click", () => this.toggle(number));
    if (this.numbers.length > 0) this.numbers[0].tabIndex = 0;
    sources.addEventListener("keydown", (event) => this.move(event));
  }

  // Calls changed() whenever a line is marked or unmarked.
  onChange(changed) {
    this.changed = changed;
  }

  isMarked(file, line) {
    return this.marked.has(`${file}:${line}`);
  }

  toggle(number) {
    const line = number.closest(".line");
    const key = `${line.closest(".listing").dataset.file}:${line.dataset.line}`;
    const marked = !this.marked.has(key);
    if (marked) this.marked.add(key);
    else this.marked.delete(key);
    number.setAttribute("aria-pressed", String(marked));
    line.classList.toggle("marked", marked);
    this.changed();
  }

  // The arrow keys, Home and End on a line number: the focus moves to
  // another number, skipping those of closed listings.
  move(event) {
    const numbers = this.numbers;
    const index = numbers.indexOf(event.target);
    if (index < 0) return;
    const moves = { ArrowDown: 1, ArrowUp: -1, Home: -numbers.length, End: numbers.length };
    if (!(event.key in moves)) return;
    event.preventDefault();
    const shown = (number) => number.closest("details")?.open !== false;
    const step = Math.sign(moves[event.key]);
    let next = Math.min(Math.max(index + moves[event.key], 0), numbers.length - 1);
    while (!shown(numbers[next]) && next + step >= 0 && next + step < numbers.length) next += step;
    if (!shown(numbers[next])) return;
    numbers[index].tabIndex = -1;
    numbers[next].tabIndex = 0;
    numbers[next].focus();
  }

  // Shows the statement about to run, place = { file, line, column, endLine,
  // endColumn } (lines and columns from 1, in characters, the end column
  // just after the statement), or nothing for null. Returns the statement's
  // first line, or null when the listings do not hold it.
  showCurrent(place) {
    for (const line of this.sources.querySelectorAll('.line[aria-current="step"]')) line.removeAttribute("aria-current");
    for (const mark of this.sources.querySelectorAll("mark.step-part")) {
      const code = mark.parentElement.closest("code");
      mark.replaceWith(...mark.childNodes);
      code.normalize();
    }
    if (!place) return null;
    const listing = [...this.sources.querySelectorAll(".listing")].find((node) => node.dataset.file === place.file);
    const lineOf = (number) => listing?.querySelector(`.line[data-line="${number}"]`);
    const first = lineOf(place.line);
    if (!first) return null;
    first.setAttribute("aria-current", "step");
    for (let number = place.line; number <= place.endLine; number++) {
      const code = lineOf(number)?.querySelector("code");
      if (!code) break;
      const from = number === place.line ? place.column : [...code.textContent].findIndex((c) => c.trim() !== "") + 1;
      markColumns(code, from, number === place.endLine ? place.endColumn : Infinity);
    }
    const details = first.closest("details");
    if (details) details.open = true;
    this.scrollTo(first);
    return first;
  }

  // Beside the terminal, the listings scroll on their own: only they move,
  // so that the terminal and the variables stay where they are.
  scrollTo(line) {
    const pane = this.sources;
    if (pane.scrollHeight > pane.clientHeight && getComputedStyle(pane).overflowY === "auto") {
      const top = line.getBoundingClientRect().top - pane.getBoundingClientRect().top;
      if (top < 0 || top + line.offsetHeight > pane.clientHeight) pane.scrollTop += top - pane.clientHeight / 3;
    } else {
      line.scrollIntoView({ block: "nearest" });
    }
  }
}

// Wraps the characters of code from column from to before column to in
// <mark class="step-part"> elements, one per piece of text (the listing's
// colours make several).
function markColumns(code, from, to) {
  const texts = [];
  const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node);
  let column = 1;
  for (const text of texts) {
    const characters = [...text.data];
    const start = column;
    column += characters.length;
    const first = Math.max(from, start);
    const last = Math.min(to, column);
    if (first >= last) continue;
    // Offsets in the text's UTF-16 units of the columns first and last.
    const offset = (at) => characters.slice(0, at - start).join("").length;
    let inside = text;
    if (first > start) inside = text.splitText(offset(first));
    if (last < column) inside.splitText(offset(last) - offset(first));
    const mark = document.createElement("mark");
    mark.className = "step-part";
    inside.replaceWith(mark);
    mark.append(inside);
  }
}
