// Loads a classic script of the site, by its path from the page: how a page
// opened from disk, which may run scripts but not fetch files, gets what it
// needs only when a student asks for it (the step mode's program, the
// editor, the compiler's pieces). The element goes once the script has run,
// so that the text of a large script is not kept in the page.
export function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = () => {
      script.remove();
      resolve();
    };
    script.onerror = () => {
      script.remove();
      reject(new Error(`${src} n'a pas pu être chargé`));
    };
    document.body.append(script);
  });
}
