// Opens a site that pagesmith-site made from file:// in headless Chromium, as
// a reader would: starts at its index, opens every page it can reach, and
// follows every link on every page. Each link must open a page of the site
// (a file, never a folder listing), or stand in the report of the links that
// lead nowhere (links.tsv), as many on each page as the report names there.
//
//   node site-check.mjs SITE_FOLDER [SCREENSHOT.png]
//
// Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM.
import { readFileSync, statSync } from "node:fs";
import { resolve, relative, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startChromium } from "./chromium.mjs";

const [siteFolder, screenshot] = process.argv.slice(2);
if (!siteFolder) {
  console.error("usage: node site-check.mjs SITE_FOLDER [SCREENSHOT.png]");
  process.exit(2);
}
const root = resolve(siteFolder);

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
  const worker = async () => {
    const tab = await context.newPage();
    while (queue.length > 0) {
      const url = queue.shift();
      const response = await tab.goto(url);
      pages++;
      if (!response || !(await tab.evaluate(() => document.body !== null))) {
        fail(`${url} does not open as a page`);
        continue;
      }
      if (await tab.evaluate(() => document.querySelector("#parentDirLinkBox, #listing") !== null)) {
        fail(`${url} opens a folder listing`);
      }
      const hrefs = await tab.$$eval("a[href]", (as) => as.map((a) => a.href));
      const here = relative(root, fileOf(url)).split(sep).join("/");
      let dead = 0;
      for (const href of hrefs) {
        const file = fileOf(href);
        if (file === null) {
          dead++;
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
    await tab.close();
  };
  await Promise.all([worker(), worker(), worker(), worker()]);
  console.log(`${pages} pages opened, ${links} links followed, ${opened} of them open a page of the site`);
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
