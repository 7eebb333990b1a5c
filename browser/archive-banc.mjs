// The web page holding an archive: a folder of real guides copied into
// subfolders until it holds about 2,000, and a generated folder of 5,000
// guides, each picked as a folder and converted to the end, then brought
// back after a reload. For each: the time of the run, the peak memory of
// the browser's processes (their resident size, summed), the longest task
// of the page, and what the page said.
//
//   node archive-banc.mjs WEB_FOLDER [GUIDES_FOLDER] [COPIES]
//
// Without GUIDES_FOLDER, the generated folder alone. COPIES (14) is how many
// subfolders the real guides are copied into. Not run in CI: each folder
// takes minutes.
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { archiveGuides, serveWebPage } from "./banc.mjs";
import { startBrowserProcess } from "./chromium.mjs";

const [webFolder, corpus, copies = "14"] = process.argv.slice(2);
if (!webFolder) {
  console.error("usage: node archive-banc.mjs WEB_FOLDER [GUIDES_FOLDER] [COPIES]");
  process.exit(2);
}
const work = mkdtempSync(join(tmpdir(), "pagesmith-archive-"));

// The real guides, in COPIES subfolders of one folder.
function realFolder() {
  const folder = join(work, "real");
  for (let i = 0; i < Number(copies); i++)
    cpSync(corpus, join(folder, `part-${String(i).padStart(2, "0")}`), { recursive: true });
  return folder;
}

// 5,000 guides in 50 subfolders (see archiveGuides), written to disk.
function generatedFolder() {
  const folder = join(work, "generated");
  for (const [path, text] of archiveGuides()) {
    mkdirSync(dirname(join(folder, path)), { recursive: true });
    writeFileSync(join(folder, path), text, "latin1");
  }
  return folder;
}

const countFiles = (folder) =>
  readdirSync(folder, { withFileTypes: true, recursive: true }).filter((e) => e.isFile()).length;

// The resident memory of the browser's processes, summed, in MB.
function browserMemory(pid) {
  try {
    const out = execFileSync("ps", ["-e", "-o", "pid=,ppid=,rss="], { encoding: "utf8" });
    const rows = out
      .trim()
      .split("\n")
      .map((l) => l.trim().split(/\s+/).map(Number));
    const ours = new Set([pid]);
    for (let grew = true; grew;) {
      grew = false;
      for (const [p, pp] of rows) if (ours.has(pp) && !ours.has(p)) (ours.add(p), (grew = true));
    }
    return rows.filter(([p]) => ours.has(p)).reduce((n, r) => n + r[2], 0) / 1024;
  } catch {
    return 0;
  }
}

// The tasks over 100 ms, each with what the page said before it.
async function longTasks(page) {
  const tasks = await page.evaluate(() =>
    window.checkTasks
      .filter((t) => t.duration > 100)
      .map((t) => {
        const before = window.checkSaid.filter((s) => s.at <= t.startTime).pop();
        return `${t.duration.toFixed(0)} ms at ${(t.startTime / 1000).toFixed(1)} s, after "${before ? before.said : ""}"`;
      }),
  );
  for (const t of tasks) console.log(`    ${t}`);
}

async function run(name, folder) {
  const { origin, server } = await serveWebPage(webFolder);
  const { browser, pid, close } = await startBrowserProcess();
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: "block" });
  await context.addInitScript(() => {
    window.checkTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.checkTasks.push({ startTime: e.startTime, duration: e.duration });
    }).observe({ type: "longtask", buffered: true });
    // What the page said when, to tell which of its steps a long task was.
    window.checkSaid = [];
    addEventListener("DOMContentLoaded", () => {
      new MutationObserver(() => {
        const said = document.getElementById("avance-texte").textContent.slice(0, 40);
        const last = window.checkSaid[window.checkSaid.length - 1];
        if (!last || last.said.slice(0, 12) !== said.slice(0, 12))
          window.checkSaid.push({ at: performance.now(), said });
      }).observe(document.getElementById("avance"), { subtree: true, childList: true, characterData: true });
    });
  });
  let peak = 0;
  const sampler = setInterval(() => {
    peak = Math.max(peak, browserMemory(pid));
  }, 1000);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  try {
    await page.goto(`${origin}/index.html`);
    const guides = countFiles(folder);
    const start = Date.now();
    await page.setInputFiles("#dossier", folder);
    const picked = Date.now();
    await page.waitForFunction(() => ["converti", "echec"].includes(document.body.dataset.etat), null, {
      timeout: 1800000,
    });
    const ran = (Date.now() - start) / 1000;
    await page.waitForFunction(() => ["garde", "refuse"].includes(document.body.dataset.reserve), null, {
      timeout: 600000,
    });
    const said = await page.evaluate(() => ({
      bilan: document.getElementById("bilan").textContent.trim().slice(0, 160),
      longest: Math.max(0, ...window.checkTasks.map((t) => t.duration)),
      reserve: document.body.dataset.reserve,
    }));
    if (process.env.PAGESMITH_TASKS) await longTasks(page);
    console.log(
      `${name}: ${guides} files; ${ran.toFixed(1)} s (the pick handed over in ${((picked - start) / 1000).toFixed(1)} s), ` +
        `peak ${peak.toFixed(0)} MB, longest task ${said.longest.toFixed(0)} ms, kept: ${said.reserve}\n  "${said.bilan}"`,
    );
    // Brought back: the time to its list and result, and to its site.
    peak = 0;
    const again = Date.now();
    await page.reload();
    await page.waitForFunction(() => !document.getElementById("resultat").hidden, null, { timeout: 600000 });
    const shown = (Date.now() - again) / 1000;
    await page.waitForFunction(() => document.body.dataset.reserve === "restaure", null, { timeout: 1800000 });
    const back = (Date.now() - again) / 1000;
    const longest = await page.evaluate(() => Math.max(0, ...window.checkTasks.map((t) => t.duration)));
    const steps = await page.evaluate(() =>
      ["pagesmith-lu", "pagesmith-analyse"].map((m) => {
        const [mark] = performance.getEntriesByName(m);
        return mark ? `${m.slice(10)} at ${(mark.startTime / 1000).toFixed(1)} s` : "";
      }),
    );
    console.log(
      `  brought back: shown in ${shown.toFixed(1)} s, its site remade in ${back.toFixed(1)} s, ` +
        `peak ${peak.toFixed(0)} MB, longest task ${longest.toFixed(0)} ms (the store read, then the guides: ${steps.join(", ")})`,
    );
    if (process.env.PAGESMITH_TASKS) await longTasks(page);
    // Picked again, cancelled halfway: the time to the result shown, then a
    // second Cancel: the time to the end of the site.
    await page.setInputFiles("#dossier", folder);
    await page.waitForSelector("#question:not([hidden])");
    await page.click("#remplace");
    await page.waitForFunction(
      () => document.getElementById("progres").value > document.getElementById("progres").max / 2,
      null,
      { timeout: 600000 },
    );
    // Clicked as a user clicks, the mouse at the button: Playwright's own
    // checks before a click wait behind the page's queued work.
    const cancel = async () => {
      const box = await page.locator("#annuler").boundingBox();
      const clicked = Date.now();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      return clicked;
    };
    let clicked = await cancel();
    await page.waitForFunction(() => document.getElementById("bilan").textContent.includes("cancelled after"), null, {
      timeout: 60000,
    });
    const toResult = (Date.now() - clicked) / 1000;
    await page.waitForFunction(
      () => document.getElementById("avance-texte").textContent.startsWith("Making the site"),
      null,
      { timeout: 60000 },
    );
    clicked = await cancel();
    await page.waitForFunction(() => document.body.dataset.etat === "converti", null, { timeout: 60000 });
    console.log(
      `  cancelled halfway: the result shown ${toResult.toFixed(2)} s after Cancel, the site stopped ${((Date.now() - clicked) / 1000).toFixed(2)} s after the second`,
    );
    // Dropped: the longest task from the drop to the first guide converted,
    // once the run cancelled is kept.
    await page.waitForFunction(() => ["garde", "refuse"].includes(document.body.dataset.reserve), null, {
      timeout: 600000,
    });
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.reserve === "restaure", null, { timeout: 1800000 });
    const box = await page.locator("#depot").boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const cdp = await page.context().newCDPSession(page);
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    const dropped = await page.evaluate(() => performance.now());
    for (const type of ["dragEnter", "dragOver", "drop"])
      await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
    await cdp.detach();
    await page.waitForSelector("#question:not([hidden])", { timeout: 600000 });
    await page.click("#remplace");
    await page.waitForFunction(
      () => document.getElementById("avance-texte").textContent.startsWith("Converting"),
      null,
      { timeout: 600000 },
    );
    const droppedTask = await page.evaluate(
      (since) => Math.max(0, ...window.checkTasks.filter((t) => t.startTime >= since).map((t) => t.duration)),
      dropped,
    );
    await cancel();
    console.log(`  dropped: the longest task from the drop to the first conversion ${droppedTask.toFixed(0)} ms`);
    if (errors.length > 0) console.log(`  script errors: ${errors.slice(0, 3).join("; ")}`);
  } finally {
    clearInterval(sampler);
    await close();
    server.close();
  }
}

try {
  if (corpus) await run(`real guides in ${copies} subfolders`, realFolder());
  await run("generated", generatedFolder());
} finally {
  rmSync(work, { recursive: true, force: true });
}
