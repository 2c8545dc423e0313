// Reads the markup of a picture of the step mode (web/site/steps/pictures/) in a
// test: parses it, failing unless it is well formed, with every text escaped
// and no control character, and finds elements by their classes.
import assert from "node:assert/strict";

const entities = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'" };

function unescape(text) {
  assert.doesNotMatch(text, /&(?!amp;|lt;|gt;|quot;|#39;)/, `a bare & in ${JSON.stringify(text)}`);
  assert.doesNotMatch(text, /[\x00-\x08\x0b\x0c\x0e-\x1f]/, `a control character in ${JSON.stringify(text)}`);
  return text.replace(/&(amp|lt|gt|quot|#39);/g, (entity) => entities[entity]);
}

// The element tree of markup, { name, attrs, children } with texts as
// strings; its one top element.
export function parse(markup) {
  const root = { name: "#root", attrs: {}, children: [] };
  const stack = [root];
  const token = /<(\/?)([\w:-]+)((?:\s+[\w:-]+="[^"<]*")*)\s*(\/?)>|([^<]+)/y;
  while (token.lastIndex < markup.length) {
    const at = token.lastIndex;
    const match = token.exec(markup);
    assert.ok(match, `not well formed at ${JSON.stringify(markup.slice(at, at + 60))}`);
    const [, closing, name, attributeText, selfClosing, content] = match;
    if (content !== undefined) {
      stack.at(-1).children.push(unescape(content));
    } else if (closing) {
      assert.equal(stack.pop().name, name, "tags not matched");
    } else {
      const attrs = {};
      for (const [, key, value] of attributeText.matchAll(/([\w:-]+)="([^"]*)"/g)) attrs[key] = unescape(value);
      const node = { name, attrs, children: [] };
      stack.at(-1).children.push(node);
      if (!selfClosing) stack.push(node);
    }
  }
  assert.equal(stack.length, 1, "an element is not closed");
  const elements = root.children.filter((child) => typeof child !== "string");
  assert.equal(elements.length, 1);
  return elements[0];
}

export function textOf(node) {
  return typeof node === "string" ? node : node.children.map(textOf).join("");
}

export function classes(node) {
  return (node.attrs.class ?? "").split(" ");
}

// The elements under node (node included) that have every class given.
export function all(node, ...wanted) {
  const found = [];
  const visit = (n) => {
    if (typeof n === "string") return;
    if (wanted.every((c) => classes(n).includes(c))) found.push(n);
    n.children.forEach(visit);
  };
  visit(node);
  return found;
}

export function child(node, name) {
  return node.children.find((c) => typeof c !== "string" && c.name === name);
}

// The lines of triFus.f3 that a merge picture shows, as written.
export function writtenLines(svg) {
  return all(svg, "written").map((row) => textOf(child(row, "text")));
}
