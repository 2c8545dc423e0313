// Takes web/screenshot.png, the picture of a program page in the README:
// produits1 after a wrong number and a right one, in headless Chromium.
//
//   node web/screenshot.mjs [SITE]
//   pngquant --quality 60-90 --force --output web/screenshot.png web/screenshot.png
//
// pngquant (Debian's package of that name) brings the picture from about
// 130 KB to about 15 KB, with no difference a reader sees.

import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "./test/browser.mjs";

const web = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] ?? path.join(web, "../build/web"));

const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 700 } });
  await page.goto(`${server.url}/produits1.html`);
  for (const line of ["douze", "12"]) {
    await page.waitForFunction(() => window.programPage.state === "waiting");
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction(() => window.programPage.state === "ended");
  await page.screenshot({ path: path.join(web, "screenshot.png") });
} finally {
  await browser.close();
  await server.close();
}
