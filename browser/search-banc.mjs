// Times the search of a site from file:// in headless Chromium, as a reader
// meets it: the first results of a one-word query after the page is opened
// with it in its address, later queries typed into the open page, the
// longest task while typing (every task over 50 ms, as the browser's
// long-task entries count them), and the page's memory once it has answered;
// and the index's size against the pages' bytes on disk.
//
//   node search-banc.mjs SITE_FOLDER
//
// The words are taken from the index itself: a common one, one of middling
// frequency and a rare one, and the beginnings of longer words.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { execFileSync } from "node:child_process";
import { pathToFileURL } from "node:url";
import { startChromium } from "./chromium.mjs";

const [siteFolder] = process.argv.slice(2);
if (!siteFolder) {
  console.error("usage: node search-banc.mjs SITE_FOLDER");
  process.exit(2);
}
const root = resolve(siteFolder);

// Bytes of the files under a folder that pass the test.
function bytesUnder(folder, keep) {
  let total = 0;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) total += bytesUnder(path, keep);
    else if (keep(path)) total += statSync(path).size;
  }
  return total;
}
const searchFolder = join(root, "search");
const pages = bytesUnder(
  root,
  (p) => p.endsWith(".html") && !p.startsWith(searchFolder) && !p.includes(".pagesmith-site"),
);
const words = bytesUnder(join(searchFolder, "w"), () => true) + statSync(join(searchFolder, "index.js")).size;
const texts = bytesUnder(join(searchFolder, "t"), () => true);
const mb = (n) => `${(n / 1e6).toFixed(1)} MB`;
console.log(
  `pages ${mb(pages)}; index ${mb(words)} (${((100 * words) / pages).toFixed(1)} % of the pages); pages' texts for the lines shown ${mb(texts)}`,
);

// The index's words, by how many bytes their pages take.
const found = [];
for (const name of readdirSync(join(searchFolder, "w"))) {
  const text = readFileSync(join(searchFolder, "w", name), "utf8");
  const body = JSON.parse(text.slice(text.indexOf(",") + 1, text.lastIndexOf(")")));
  let previous = "";
  for (const line of body.split("\n")) {
    const space = line.indexOf(" ");
    const shared = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ".indexOf(line[0]);
    const word = previous.slice(0, shared) + line.slice(1, space);
    found.push({ word, size: line.length - space });
    previous = word;
  }
}
found.sort((a, b) => b.size - a.size || (a.word < b.word ? -1 : 1));
const letters = found.filter((w) => /^[a-z]{5,}$/.test(w.word));
const common = letters[0].word;
const middling = letters[Math.floor(letters.length * 0.02)].word;
const rare = letters[Math.floor(letters.length * 0.6)].word;
const prefix = letters[Math.floor(letters.length * 0.01)].word.slice(0, 3);
const later = [
  found[0].word,
  common,
  middling,
  rare,
  prefix,
  `${middling} ${common}`,
  `"${letters[1].word} ${letters[2].word}"`,
  `${rare} nosuchwordanywhere`,
];

const { context, close } = await startChromium({ viewport: { width: 1280, height: 900 } });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  await context.addInitScript(() => {
    window.longues = [];
    new PerformanceObserver((l) => window.longues.push(...l.getEntries().map((e) => e.duration))).observe({
      type: "longtask",
      buffered: true,
    });
    window.addEventListener("pagesmith-resultats", () => {
      window.dernierResultat = performance.now();
    });
  });
  const search = pathToFileURL(join(root, "search.html")).href;
  // The first results after opening, each in a fresh tab.
  const first = [];
  for (const q of [middling, common, rare, middling, common, rare]) {
    const tab = await context.newPage();
    await tab.goto(`${search}?q=${encodeURIComponent(q)}`);
    await tab.waitForFunction(() => window.dernierResultat !== undefined, null, { timeout: 30000 });
    first.push({ q, ms: await tab.evaluate(() => window.dernierResultat) });
    await tab.close();
  }
  console.log(
    `first results after opening: ${first.map((f) => `${f.q} ${f.ms.toFixed(0)} ms`).join(", ")}; median ${median(first.map((f) => f.ms)).toFixed(0)} ms, most ${Math.max(...first.map((f) => f.ms)).toFixed(0)} ms`,
  );

  // Later queries in the open page, and typing.
  const tab = await context.newPage();
  await tab.goto(search);
  const times = [];
  for (const round of [0, 1]) {
    for (const q of later) {
      const ms = await tab.evaluate(async (text) => {
        const field = document.getElementById("q");
        field.value = text;
        const done = new Promise((r) => window.addEventListener("pagesmith-resultats", r, { once: true }));
        const t0 = performance.now();
        document.getElementById("recherche").requestSubmit();
        await done;
        return performance.now() - t0;
      }, q);
      if (round === 1) times.push({ q, ms });
    }
  }
  console.log(
    `later queries: ${times.map((t) => `${t.q} ${t.ms.toFixed(0)} ms`).join(", ")}; most ${Math.max(...times.map((t) => t.ms)).toFixed(0)} ms`,
  );
  await tab.evaluate(() => {
    window.longues = [];
  });
  await tab.fill("#q", "");
  for (const q of [common, `${middling} ${prefix}`, rare]) {
    await tab.fill("#q", "");
    await tab.type("#q", q, { delay: 90 });
    await tab.waitForTimeout(600);
  }
  const long = await tab.evaluate(() => window.longues);
  console.log(
    `typing ${[common, middling, prefix, rare].join(", ")}: ${long.length} tasks over 50 ms${long.length ? ` (longest ${Math.max(...long).toFixed(0)} ms)` : ""}`,
  );
  const client = await context.newCDPSession(tab);
  await client.send("Performance.enable");
  const { metrics } = await client.send("Performance.getMetrics");
  const metric = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
  // The resident memory of this browser's renderers, where ps tells it (the
  // processes below this one): the search's tab is the largest.
  let renderer = "";
  try {
    const rows = execFileSync("ps", ["-eo", "pid=,ppid=,rss=,args="], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean)
      .map((l) => {
        const [pid, ppid, rss, ...args] = l.trim().split(/\s+/);
        return { pid: Number(pid), ppid: Number(ppid), rss: Number(rss) * 1024, args: args.join(" ") };
      });
    const ours = new Set([process.pid]);
    for (let grown = true; grown;) {
      grown = false;
      for (const r of rows) if (ours.has(r.ppid) && !ours.has(r.pid)) (ours.add(r.pid), (grown = true));
    }
    // Its own memory (private pages, as a task manager's footprint counts
    // them) and all it maps (shared libraries too).
    const own = (pid) => {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0) * 1024;
      return field("Private_Clean") + field("Private_Dirty");
    };
    const renderers = rows
      .filter((r) => ours.has(r.pid) && /--type=renderer/.test(r.args))
      .map((r) => ({ rss: r.rss, own: own(r.pid) }))
      .sort((a, b) => b.own - a.own);
    if (renderers.length) {
      renderer = `; its renderer process ${mb(renderers[0].own)} of its own (${mb(renderers[0].rss)} resident with the shared libraries)`;
    }
  } catch {
    // no ps here
  }
  console.log(
    `memory: JavaScript heap ${mb(metric("JSHeapUsedSize"))} used of ${mb(metric("JSHeapTotalSize"))}, ${metric("Nodes")} DOM nodes${renderer}`,
  );
} finally {
  await close();
}
