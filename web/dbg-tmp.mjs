import { chromiumBrowser, serve } from "./test/browser.mjs";
const server = await serve(process.argv[2]);
const b = await chromiumBrowser();
const url = process.argv[3] === "file" ? `file://${process.argv[2]}` : server.url;
const tab = await b.open(`${url}/doublement1.html`);
tab.page.on("console", (m) => console.log("console:", m.text()));
await tab.waitFor(() => window.programPage?.runs === 1 && window.programPage.state === "ended", null, 20000);
const t0 = Date.now();
await tab.click("Modifier");
let last = "";
for (;;) {
  const s = await tab.evaluate(() => document.getElementById("modify-status")?.textContent);
  if (s !== last) { console.log(((Date.now() - t0) / 1000).toFixed(1), s); last = s; }
  if (/prêt|pas pu|besoin/.test(s)) break;
  await new Promise((r) => setTimeout(r, 100));
}
await tab.page.click(".editor .cm-content");
await tab.press("End"); await tab.type(" ");
const t1 = Date.now();
await tab.click("Lancer");
last = "";
for (;;) {
  const s = await tab.evaluate(() => window.programPage.state + " " + document.getElementById("status").textContent);
  if (s !== last) { console.log(((Date.now() - t1) / 1000).toFixed(1), s); last = s; }
  if (/^(ended|failed|stopped)/.test(s)) break;
  await new Promise((r) => setTimeout(r, 100));
}
console.log(await tab.evaluate(() => document.getElementById("compilation").innerText));
console.log(await tab.evaluate(() => window.programPage.stdout));
console.log(tab.problems);
await tab.page.screenshot({ path: "/tmp/mod/shot.png", fullPage: false });
await b.close(); await server.close();
