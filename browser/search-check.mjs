// The search of a site that pagesmith-site made from examples/collection,
// opened from file:// in headless Chromium as a reader uses it: queries with
// known answers typed into its box (a word of one node, an accented word, a
// word's beginning, a phrase, a word of a linked text file, a word of no
// page), the query kept in the address, a result opening its page at its
// line; every link that leads nowhere opening its row of the report; the
// page used with the keyboard alone, read with JavaScript off, and clean
// under axe-core at 1280 and 390 px, light and dark.
//
//   node search-check.mjs SITE_FOLDER [SCREENSHOT.png]
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { startChromium } from "./chromium.mjs";

const [siteFolder, screenshot] = process.argv.slice(2);
if (!siteFolder) {
  console.error("usage: node search-check.mjs SITE_FOLDER [SCREENSHOT.png]");
  process.exit(2);
}
const root = resolve(siteFolder);
const urlOf = (path) => pathToFileURL(resolve(root, path)).href;
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// Each query, the pages it finds (by guide, best first) and what the page
// announces.
const queries = [
  { q: "drawer", pages: ["Manual.guide/Install.html"], said: "1 page in 1 guide." },
  { q: "ÜBUNG", pages: ["lessons/lesson_2.guide/%C3%9Cbung.html"], said: "1 page in 1 guide." },
  { q: "ubung", pages: ["lessons/lesson_2.guide/%C3%9Cbung.html"], said: "1 page in 1 guide." },
  {
    q: "instal",
    pages: ["Manual.guide/Install.html", "Manual.guide/Main.html", "lessons/Lesson_1.guide/Main.html"],
    said: "3 pages in 2 guides.",
  },
  {
    q: '"back to the"',
    pages: ["Manual.guide/Install.html", "lessons/Lesson_1.guide/Main.html"],
    said: "2 pages in 2 guides.",
  },
  {
    q: "back to the",
    pages: ["Manual.guide/Install.html", "lessons/Lesson_1.guide/Main.html", "lessons/lesson_2.guide/Main.html"],
    said: "3 pages in 3 guides.",
  },
  { q: "keeper corrections", pages: ["ReadMe.txt.html"], said: "1 page in 1 guide." },
  { q: "xylophone", pages: [], said: "No page holds this word." },
  { q: "drawer xylophone", pages: [], said: "No page holds all these words." },
];

const { context, close } = await startChromium({ viewport: { width: 1280, height: 900 } });
let failures = 0;
const fail = (what) => {
  failures++;
  console.log(`FAIL: ${what}`);
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// What the results show: each guide's name, and its pages' addresses
// relative to the site, without their text fragments, and their lines.
const results = (tab) =>
  tab.evaluate(() => ({
    said: document.getElementById("etat").textContent,
    groups: [...document.querySelectorAll("#resultats section")].map((s) => ({
      guide: s.querySelector("h2").textContent,
      pages: [...s.querySelectorAll("li a")].map((a) => a.getAttribute("href")),
      marks: [...s.querySelectorAll("mark")].map((m) => m.textContent),
    })),
  }));

async function search(tab, q) {
  const done = tab.evaluate(
    () => new Promise((r) => window.addEventListener("pagesmith-resultats", r, { once: true })),
  );
  await tab.fill("#q", q);
  await tab.press("#q", "Enter");
  await Promise.race([done, tab.waitForTimeout(5000)]);
  return results(tab);
}

try {
  const tab = await context.newPage();
  const errors = [];
  tab.on("pageerror", (e) => errors.push(String(e)));
  tab.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await tab.goto(urlOf("search.html"));
  for (const { q, pages, said } of queries) {
    const seen = await search(tab, q);
    const found = seen.groups.flatMap((g) => g.pages.map((p) => p.replace(/#.*/, "")));
    if (!same(found, pages)) fail(`${q}: finds ${JSON.stringify(found)}, not ${JSON.stringify(pages)}`);
    if (seen.said !== said) fail(`${q}: says "${seen.said}", not "${said}"`);
    if (pages.length > 0 && seen.groups.some((g) => g.marks.length === 0)) fail(`${q}: a result has no word marked`);
    const address = new URL(tab.url()).searchParams.get("q");
    if (address !== q) fail(`${q}: the address holds ${JSON.stringify(address)}`);
  }
  // The query in the address: the page opened with it shows the results,
  // and a result opens its page at the line, which Back leaves for the
  // results again.
  await tab.goto(`${urlOf("search.html")}?q=drawer`);
  await tab.waitForSelector("#resultats li a");
  const first = await tab.getAttribute("#resultats li a", "href");
  if (!/^Manual\.guide\/Install\.html#:~:text=drawer$/.test(first)) fail(`the result's address is ${first}`);
  const line = await tab.textContent("#resultats .ligne");
  if (line !== "Copy the drawer. Back to the  manual.") fail(`the result's line is "${line}"`);
  await tab.click("#resultats li a");
  await tab.waitForLoadState();
  if (!tab.url().endsWith("Manual.guide/Install.html#:~:text=drawer")) fail(`the result opens ${tab.url()}`);
  await tab.goBack();
  await tab.waitForSelector("#resultats li a");
  if ((await tab.inputValue("#q")) !== "drawer") fail("Back does not return to the results");
  // From the index's box.
  await tab.goto(urlOf("index.html"));
  await tab.fill("#q", "keeper");
  await tab.press("#q", "Enter");
  await tab.waitForSelector("#resultats li a");
  if (
    !same(
      (await results(tab)).groups.map((g) => g.guide),
      ["ReadMe.txt"],
    )
  )
    fail("the index's box does not search");
  // The keyboard alone: the box has the focus, Tab reaches the button and
  // then the first result.
  await tab.goto(urlOf("search.html"));
  await tab.keyboard.type("lesson");
  await tab.keyboard.press("Enter");
  await tab.waitForSelector("#resultats li a");
  await tab.keyboard.press("Tab");
  await tab.keyboard.press("Tab");
  const focused = await tab.evaluate(() => document.activeElement.closest("#resultats") !== null);
  if (!focused) fail("Tab from the box does not reach the results");
  if (errors.length > 0) fail(`the page's errors: ${errors.join("; ")}`);
  await tab.close();

  // Every link that leads nowhere opens its row of the report.
  const report = readFileSync(resolve(root, "links.tsv"), "utf8").split("\n").slice(1).filter(Boolean);
  const rowTab = await context.newPage();
  let rows = 0;
  for (const line of report) {
    const [, , page, , label] = line.split("\t");
    await rowTab.goto(urlOf(page));
    const href = await rowTab.evaluate(
      (l) => [...document.querySelectorAll("a")].find((a) => a.textContent === l)?.href,
      label,
    );
    if (!href) {
      fail(`${page}: no link "${label}"`);
      continue;
    }
    await rowTab.goto(href);
    const row = await rowTab.evaluate(() => {
      const r = document.querySelector(":target");
      return r && r.tagName === "TR" ? { text: r.textContent, back: r.querySelector("td[data-l=Page] a")?.href } : null;
    });
    if (!row) fail(`${page}: "${label}" opens ${href}, no row of the report`);
    else if (!row.text.includes(label) || row.back !== urlOf(page)) fail(`${page}: "${label}" opens another row`);
    else rows++;
  }
  if (rows !== report.length || rows === 0)
    fail(`${rows} of the ${report.length} links that lead nowhere open their rows`);
  await rowTab.close();

  // axe-core, light and dark, wide and narrow, with results shown.
  for (const scheme of ["light", "dark"]) {
    for (const width of [1280, 390]) {
      const t = await context.newPage();
      await t.emulateMedia({ colorScheme: scheme });
      await t.setViewportSize({ width, height: 844 });
      for (const page of ["search.html?q=lesson", "ReadMe.txt.html", "links.html"]) {
        await t.goto(urlOf(page.replace(/\?.*/, "")) + page.replace(/^[^?]*/, ""));
        if (page.includes("?")) await t.waitForSelector("#resultats li a");
        await t.addScriptTag({ path: axeScript });
        const violations = await t.evaluate(async () => {
          const result = await window.axe.run(document, { resultTypes: ["violations"] });
          return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
        });
        if (violations.length > 0) fail(`axe-core, ${page} at ${width} px, ${scheme}: ${violations.join("; ")}`);
        const wide = await t.evaluate(() => document.documentElement.scrollWidth);
        if (wide > width) fail(`${page} is ${wide} px wide at ${width} px`);
      }
      await t.close();
    }
  }
  // With JavaScript off, the page says that the search needs it.
  const off = await context.browser()?.newContext({ javaScriptEnabled: false });
  if (off) {
    const t = await off.newPage();
    await t.goto(urlOf("search.html"));
    const text = await t.textContent("main");
    if (!/needs JavaScript/.test(text) || (await t.isVisible("#q")))
      fail("with JavaScript off, the page does not say so");
    await off.close();
  }
  if (screenshot) {
    const t = await context.newPage();
    await t.setViewportSize({ width: 900, height: 700 });
    await t.goto(`${urlOf("search.html")}?q=${encodeURIComponent("back to the")}`);
    await t.waitForSelector("#resultats li a");
    await t.screenshot({ path: screenshot, fullPage: true });
    await t.close();
  }
} finally {
  await close();
}
if (failures > 0) {
  console.log(`${failures} failures`);
  process.exit(1);
}
console.log(`ok: ${queries.length} queries find their pages; every link that leads nowhere opens its row`);
