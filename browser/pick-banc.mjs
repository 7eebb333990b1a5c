// The web page given a folder of 5,000 guides (banc.mjs's archiveGuides)
// in each of the ways a user gives one: the folder input, which hands the
// page the folder's every file at once; the browser's folder picker
// (showDirectoryPicker), which the page walks itself, here answered with a
// folder of the page's private file system, the same kind of handle; and a
// drop. For each, the longest task of the page from the moment the folder is
// given to the first guide's conversion, and that time; each way in a fresh
// browser context, RUNS times (3), with the median and the range.
//
//   node pick-banc.mjs WEB_FOLDER [RUNS]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { answerPickerWith, archiveGuides, filesForPicker, serveWebPage } from "./banc.mjs";
import { startBrowser } from "./chromium.mjs";

const [webFolder, runs = "3"] = process.argv.slice(2);
if (!webFolder) {
  console.error("usage: node pick-banc.mjs WEB_FOLDER [RUNS]");
  process.exit(2);
}
const work = mkdtempSync(join(tmpdir(), "pagesmith-pick-"));
const folder = join(work, "generated");
for (const [path, text] of archiveGuides()) {
  mkdirSync(dirname(join(folder, path)), { recursive: true });
  writeFileSync(join(folder, path), text, "latin1");
}

const files = filesForPicker(folder);

// The ways to give the folder: each starts once the page is ready.
const ways = {
  "folder input": (page) => page.setInputFiles("#dossier", folder),
  "folder picker": (page) => page.click("#depot-dossier"),
  drop: async (page) => {
    const box = await page.locator("#depot").boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    const cdp = await page.context().newCDPSession(page);
    for (const type of ["dragEnter", "dragOver", "drop"])
      await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
    await cdp.detach();
  },
};

const { origin, server } = await serveWebPage(webFolder);
const browser = await startBrowser();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  for (const [name, give] of Object.entries(ways)) {
    const longest = [];
    const times = [];
    for (let r = 0; r < Number(runs); r++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, serviceWorkers: "block" });
      await context.addInitScript(() => {
        window.checkTasks = [];
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) window.checkTasks.push({ startTime: e.startTime, duration: e.duration });
        }).observe({ type: "longtask", buffered: true });
      });
      const page = await context.newPage();
      await page.goto(`${origin}/index.html`);
      // The folder written a few hundred files at a time: the page takes
      // no message of the whole archive's size.
      if (name === "folder picker")
        for (let i = 0; i < files.length; i += 500)
          await page.evaluate(answerPickerWith, ["generated", files.slice(i, i + 500)]);
      await page.waitForTimeout(500);
      await page.evaluate(() => {
        window.checkMark = performance.now();
      });
      await give(page);
      const began = await page
        .waitForFunction(() => document.getElementById("avance-texte").textContent.startsWith("Converting"), null, {
          timeout: 120000,
        })
        .then(() => true)
        .catch(() => false);
      if (!began) {
        await context.close();
        break;
      }
      const [at, task] = await page.evaluate(() => [
        performance.now() - window.checkMark,
        Math.max(0, ...window.checkTasks.filter((t) => t.startTime >= window.checkMark).map((t) => t.duration)),
      ]);
      times.push(at);
      longest.push(task);
      await context.close();
    }
    if (times.length === 0) {
      console.log(`${name}: no guide converting within 120 s (a page that takes no folder this way)`);
      continue;
    }
    const range = (xs) => `${Math.min(...xs).toFixed(0)} to ${Math.max(...xs).toFixed(0)}`;
    console.log(
      `${name}: longest task ${median(longest).toFixed(0)} ms (${range(longest)}), ` +
        `first guide converting after ${median(times).toFixed(0)} ms (${range(times)})`,
    );
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
