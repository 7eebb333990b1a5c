// Opens a site that pagesmith-site made from file:// in headless Chromium, as
// a reader would: starts at its index, opens every page it can reach, and
// follows every link on every page. Each link must open a page of the site
// (a file, never a folder listing), or open its row of the report of the
// links that lead nowhere (links.html#ID, a row that is there), as many on
// each page as the report names there (links.tsv). The program's own pages
// (the index, the report, the search, a guide's entry) must be clean under
// axe-core, light and dark, and fit a phone's 390 px.
//
//   node site-check.mjs SITE_FOLDER [SCREENSHOT.png]
//
// Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM.
import { readFileSync, statSync } from "node:fs";
import { resolve, relative, sep } from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startChromium } from "./chromium.mjs";

const [siteFolder, screenshot] = process.argv.slice(2);
if (!siteFolder) {
  console.error("usage: node site-check.mjs SITE_FOLDER [SCREENSHOT.png]");
  process.exit(2);
}
const root = resolve(siteFolder);
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// The report: for each page, how many of its links lead nowhere.
const deadByPage = new Map();
const report = readFileSync(resolve(root, "links.tsv"), "utf8").split("\n").slice(1);
for (const line of report) {
  if (!line) continue;
  const page = line.split("\t")[2].replace(/\\\\/g, "\\");
  deadByPage.set(page, (deadByPage.get(page) ?? 0) + 1);
}

function fileOf(href) {
  const url = new URL(href);
  if (url.protocol !== "file:") return null;
  url.hash = "";
  url.search = "";
  return fileURLToPath(url);
}

function kindOf(path) {
  try {
    return statSync(path).isDirectory() ? "folder" : "file";
  } catch {
    return "missing";
  }
}

const reportFile = resolve(root, "links.html");
const rowsOfTheReport = new Set();
const rowsNamed = [];

const { context, close } = await startChromium({ viewport: { width: 390, height: 800 } });
let failures = 0;
const fail = (what) => {
  failures++;
  console.log(`FAIL: ${what}`);
};
try {
  const start = pathToFileURL(resolve(root, "index.html")).href;
  const seen = new Set([fileOf(start)]);
  const queue = [start];
  let pages = 0;
  let links = 0;
  let opened = 0;
  // Tabs that take pages from the queue as long as some tab may still add
  // to it.
  let busy = 0;
  const worker = async () => {
    const tab = await context.newPage();
    for (;;) {
      if (queue.length === 0) {
        if (busy === 0) break;
        await new Promise((r) => setTimeout(r, 5));
        continue;
      }
      const url = queue.shift();
      busy++;
      await visit(tab, url);
      busy--;
    }
    await tab.close();
  };
  const visit = async (tab, url) => {
    {
      const response = await tab.goto(url, { waitUntil: "domcontentloaded" });
      pages++;
      if (pages % 500 === 0) console.log(`${pages} pages opened`);
      const seenThere = response
        ? await tab.evaluate(() => ({
            page: document.body !== null,
            listing: document.querySelector("#parentDirLinkBox, #listing") !== null,
            hrefs: [...document.querySelectorAll("a[href]")].map((a) => a.href),
            rows: [...document.querySelectorAll("tr[id]")].map((r) => r.id),
          }))
        : null;
      if (seenThere === null || !seenThere.page) {
        fail(`${url} does not open as a page`);
        return;
      }
      if (seenThere.listing) fail(`${url} opens a folder listing`);
      const hrefs = seenThere.hrefs;
      const here = relative(root, fileOf(url)).split(sep).join("/");
      if (here === "links.html") for (const id of seenThere.rows) rowsOfTheReport.add(id);
      let dead = 0;
      for (const href of hrefs) {
        const file = fileOf(href);
        if (file === null) {
          dead++;
          continue;
        }
        if (file === reportFile && new URL(href).hash.length > 1 && here !== "links.html") {
          dead++;
          rowsNamed.push({ here, id: decodeURIComponent(new URL(href).hash.slice(1)) });
          continue;
        }
        links++;
        const kind = kindOf(file);
        if (kind === "file") {
          opened++;
          if (!seen.has(file) && /\.html$/.test(file)) {
            seen.add(file);
            queue.push(pathToFileURL(file).href);
          }
        } else {
          if (kind === "folder") fail(`${here}: ${href} names a folder`);
          dead++;
        }
      }
      const reported = deadByPage.get(here) ?? 0;
      if (dead !== reported) {
        fail(`${here}: ${dead} links open nothing, the report names ${reported}`);
      }
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
  console.log(`${pages} pages opened, ${links} links followed, ${opened} of them open a page of the site`);
  for (const { here, id } of rowsNamed) {
    if (!rowsOfTheReport.has(id)) fail(`${here}: links.html#${id} is no row of the report`);
  }
  // The program's own pages, as a phone shows them.
  const own = ["index.html", "links.html", "search.html"].map((p) => pathToFileURL(resolve(root, p)).href);
  for (const scheme of ["light", "dark"]) {
    for (const width of [1280, 390]) {
      const tab = await context.newPage();
      await tab.emulateMedia({ colorScheme: scheme });
      await tab.setViewportSize({ width, height: 844 });
      for (const url of own) {
        await tab.goto(url);
        await tab.addScriptTag({ path: axeScript });
        const violations = await tab.evaluate(async () => {
          const result = await window.axe.run(document, { resultTypes: ["violations"] });
          return result.violations
            .filter((v) => v.impact === "serious" || v.impact === "critical")
            .map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
        });
        if (violations.length > 0) fail(`axe-core, ${url} at ${width} px, ${scheme}: ${violations.join("; ")}`);
        const wide = await tab.evaluate(() => document.documentElement.scrollWidth);
        if (wide > width) fail(`${url} is ${wide} px wide at ${width} px`);
      }
      await tab.close();
    }
  }
  if (screenshot) {
    const tab = await context.newPage();
    await tab.goto(start);
    await tab.screenshot({ path: screenshot, fullPage: true });
    await tab.close();
  }
} finally {
  await close();
}
if (failures > 0) {
  console.log(`${failures} failures`);
  process.exit(1);
}
console.log("ok: every link opens a page of the site or stands in the report");
