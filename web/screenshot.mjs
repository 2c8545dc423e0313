// Takes the pictures of the README's web section, in headless Chromium:
// web/screenshot.png, produits1 after a wrong number and a right one;
// web/screenshot-pas-a-pas.png, repartition1 in the step mode; and under
// web/pictures/, each exercise's picture at the end of a run in steps.
//
//   node web/screenshot.mjs [SITE]
//   pngquant --quality 60-90 --force --ext .png web/*.png web/pictures/*.png
//
// pngquant (Debian's package of that name) makes the pictures several times
// smaller, with no difference a reader sees.

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "./testing/browsers.mjs";
import { lineOf } from "./testing/lines.mjs";

const web = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] ?? path.join(web, "../build/web"));

const settled = () => window.programPage?.runs >= 1 && !["loading", "running"].includes(window.programPage.state);
const paused = () => window.programPage.state === "paused";

async function open(browser, server, program, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage({ viewport });
  await page.goto(`${server.url}/${program}.html`);
  await page.waitForFunction(settled);
  return page;
}

const server = await serve(site);
const browser = await launch();
try {
  let page = await open(browser, server, "produits1", { width: 1280, height: 760 });
  for (const line of ["douze", "12"]) {
    await page.waitForFunction(() => window.programPage.state === "waiting");
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction(() => window.programPage.state === "ended");
  await page.screenshot({ path: path.join(web, "screenshot.png") });
  await page.close();

  page = await open(browser, server, "repartition1");
  await page.getByRole("button", { name: "Pas à pas" }).click();
  await page.waitForFunction(paused);
  // The wrap-around: the next machine once one is full.
  const wrap = lineOf("repartition/repartition1.cc", "MACHINECOUR = MACHINECOUR + 1;", 2);
  await page.getByRole("button", { name: `Marquer la ligne ${wrap} de repartition/repartition1.cc`, exact: true }).click();
  await page.getByRole("button", { name: "Continuer" }).click();
  await page.waitForFunction(() => window.programPage.state === "paused" && document.getElementById("step-counter").textContent !== "étape 1");
  await page.getByRole("button", { name: "Suivant" }).click();
  await page.waitForFunction(paused);
  await page.screenshot({ path: path.join(web, "screenshot-pas-a-pas.png") });
  await page.close();

  fs.mkdirSync(path.join(web, "pictures"), { recursive: true });
  for (const program of ["repartition1", "interclassement2", "motif2", "plusGrand1", "doublement1"]) {
    page = await open(browser, server, program, { width: 1280, height: 1000 });
    await page.getByRole("button", { name: "Pas à pas" }).click();
    await page.waitForFunction(paused);
    await page.getByRole("button", { name: "Continuer" }).click();
    await page.waitForFunction(() => /fin du programme/.test(document.getElementById("step-counter").textContent));
    await page.locator("#picture").screenshot({ path: path.join(web, "pictures", `${program}.png`) });
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
