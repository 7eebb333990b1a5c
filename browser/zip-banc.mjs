// The web page's figures for its site and its zip, in headless Chromium:
// for each input, the run as a whole (conversions, then the site of them
// all), the making of the site alone (the page's "pagesmith-site" measure),
// and the zip from the click to the download; the median of RUNS runs each.
//
//   node zip-banc.mjs WEB_FOLDER [RUNS] [GUIDES_FOLDER]
//
// The inputs: the guides of GUIDES_FOLDER (its files, picked together), and
// a generated guide of 200,000 nodes (50 MB) that links each node to the
// next.
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serveWebPage } from "./banc.mjs";
import { startChromium } from "./chromium.mjs";

const [webFolder, runsText = "3", guidesFolder] = process.argv.slice(2);
if (!webFolder) {
  console.error("usage: node zip-banc.mjs WEB_FOLDER [RUNS] [GUIDES_FOLDER]");
  process.exit(2);
}
const runs = Number(runsText);
const work = mkdtempSync(join(tmpdir(), "pagesmith-zip-banc-"));
const large = join(work, "large.guide");
let text = '@database large.guide\n@node Main "Large"\n@{"Node1" link Node1}\n@endnode\n';
for (let n = 1; n < 200000; n++) {
  text += `@node Node${n} "Node ${n}"\n${"text of the node, ".repeat(12)}\n@{"next" link Node${n + 1}} @{"main" link Main}\n@endnode\n`;
}
writeFileSync(large, text);
const inputs = [];
if (guidesFolder) {
  const files = readdirSync(guidesFolder)
    .map((n) => join(guidesFolder, n))
    .filter((p) => statSync(p).isFile());
  inputs.push([`${files.length} guides of ${guidesFolder}`, files]);
}
inputs.push([`a guide of 200,000 nodes (${(statSync(large).size / 1e6).toFixed(0)} MB)`, [large]]);

const { origin, server } = await serveWebPage(webFolder);
const { context, close } = await startChromium({ acceptDownloads: true, serviceWorkers: "block" });
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  for (const [what, files] of inputs) {
    const figures = { run: [], site: [], zip: [] };
    for (let r = 0; r < runs; r++) {
      const page = await context.newPage();
      await page.goto(`${origin}/index.html`);
      const start = Date.now();
      await page.setInputFiles("#fichier", files);
      await page.waitForFunction(() => document.body.dataset.etat === "converti", null, { timeout: 600000 });
      figures.run.push((Date.now() - start) / 1000);
      // A page without a site (an earlier version, to compare) has no such
      // measure.
      figures.site.push(
        await page.evaluate(() => (performance.getEntriesByName("pagesmith-site").pop()?.duration ?? NaN) / 1000),
      );
      const clicked = Date.now();
      const [download] = await Promise.all([
        page.waitForEvent("download", { timeout: 600000 }),
        page.click("#telecharger"),
      ]);
      await download.path();
      figures.zip.push((Date.now() - clicked) / 1000);
      await page.close();
    }
    console.log(
      `${what}: run ${median(figures.run).toFixed(1)} s, of which the site ${median(figures.site).toFixed(1)} s; ` +
        `zip ${median(figures.zip).toFixed(1)} s (median of ${runs})`,
    );
  }
} finally {
  await close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
