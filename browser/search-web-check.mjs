// The web page's own search against the site's: for each GUIDES folder,
// the folder picked in the web page (served, in headless Chromium) and the
// site that the native pagesmith-site makes of it opened from file://, a
// table of queries typed into both (a word of one node, an accented word, a
// word's beginning, a phrase, several words, a word of a guide's name, a
// word of no page...), and each query must find the same set of pages in
// both; on examples/collection, as many as the site's search is known to. On a folder other than examples/collection the queries are taken
// from the site's own texts.
//
//   node search-web-check.mjs WEB_BUILD_FOLDER PAGESMITH-SITE GUIDES...
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { answerReplace, serveWebPage } from "./banc.mjs";
import { startChromium } from "./chromium.mjs";

const [webFolder, pagesmithSite, ...folders] = process.argv.slice(2);
if (!webFolder || !pagesmithSite || folders.length === 0) {
  console.error("usage: node search-web-check.mjs WEB_BUILD_FOLDER PAGESMITH-SITE GUIDES...");
  process.exit(2);
}

// The queries on examples/collection, each with what it is.
// each with what it is and how many pages the site's search finds (so that
// two searches that both find nothing do not pass for one).
const collectionQueries = [
  ["a word of one node", "drawer", 1],
  ["an accented word, in capitals", "ÜBUNG", 1],
  ["an accented word, without its accent", "ubung", 1],
  ["a word's beginning", "instal", 3],
  ["a beginning of two letters, a word alone", "th", 0],
  ["a phrase", '"back to the"', 2],
  ["one quoted word, found whole", '"instal"', 0],
  ["several words", "back to the", 3],
  ["a word of a linked text file", "keeper corrections", 1],
  ["a word of a guide's name", "manual", 5],
  ["a word of guides' folder, in no page's text", "lessons", 3],
  ["a word of no page", "xylophone", 0],
  ["a word of a page and one of no page", "drawer xylophone", 0],
];

// The pages of a site's search texts: each texts' id with its pages'
// paths in the site, in order.
function textsOf(site) {
  const texts = new Map();
  texts.guides = [];
  const index = readFileSync(join(site, "search/index.js"), "utf8");
  for (const line of index.split("\n").filter((l) => l.startsWith("[") && l.endsWith("],"))) {
    const [name, id] = JSON.parse(line.slice(0, -1));
    texts.guides.push(name);
    const pages = readFileSync(join(site, `search/t/${id}.js`), "utf8")
      .split("\n")
      .filter((l) => l.startsWith("[") && l.endsWith("],"))
      .map((l) => JSON.parse(l.slice(0, -1)));
    texts.set(
      id,
      pages.map(([title, address, text]) => ({
        title,
        path: address.split("/").map(decodeURIComponent).join("/"),
        text,
      })),
    );
  }
  return texts;
}

// Queries of each kind taken from a site's texts (the words as a reader
// would type them: letters and digits, as written).
function queriesFrom(texts, guides) {
  const pages = [...texts.values()].flat();
  const wordsOf = (text) => text.match(/[A-Za-z0-9\u00c0-\u00ff]+/g) || [];
  const pagesOfWord = new Map();
  for (const [i, page] of pages.entries()) {
    for (const word of new Set(wordsOf(`${page.title}\n${page.text}`).map((w) => w.toLowerCase()))) {
      if (!pagesOfWord.has(word)) pagesOfWord.set(word, new Set());
      pagesOfWord.get(word).add(i);
    }
  }
  const ascii = (w) => /^[a-z]+$/.test(w);
  const byCount = [...pagesOfWord.entries()].sort((a, b) => a[1].size - b[1].size || (a[0] < b[0] ? -1 : 1));
  const queries = [];
  const once = byCount.find(([w, p]) => p.size === 1 && ascii(w) && w.length >= 6 && w.length <= 12);
  if (once) {
    queries.push(["a word of one node", once[0]]);
    // The word and the one after it where it stands, as a phrase.
    const page = pages[[...once[1]][0]];
    const words = wordsOf(page.text);
    const at = words.findIndex((w) => w.toLowerCase() === once[0]);
    if (at >= 0 && at + 1 < words.length) queries.push(["a phrase", `"${words[at]} ${words[at + 1]}"`]);
    if (at > 0) queries.push(["a phrase of three words", `"${words.slice(at - 1, at + 2).join(" ")}"`]);
  }
  const accented = byCount.find(([w, p]) => /[\u00c0-\u00ff]/.test(w) && w.length >= 4 && p.size <= 20);
  if (accented) {
    queries.push(["an accented word", accented[0].toUpperCase()]);
    queries.push([
      "an accented word, its accents left out",
      accented[0].normalize("NFD").replace(/[\u0300-\u036f]/g, ""),
    ]);
  }
  const common = [...byCount].reverse().find(([w]) => ascii(w) && w.length >= 6);
  if (common) {
    queries.push(["a word's beginning", common[0].slice(0, 4)]);
    queries.push(["a common word, quoted", `"${common[0]}"`]);
  }
  // Words of one page, apart, and one of them as a beginning.
  if (once) {
    const others = [...new Set(wordsOf(pages[[...once[1]][0]].text).map((w) => w.toLowerCase()))].filter(
      (w) => ascii(w) && w.length >= 4 && w !== once[0],
    );
    if (others.length > 0) queries.push(["several words", `${others[others.length - 1]} ${once[0]}`]);
    if (others.length > 1) queries.push(["several words, one a beginning", `${others[0]} ${once[0].slice(0, 4)}`]);
  }
  const longest = byCount.find(([w]) => w.length > 40);
  if (longest) queries.push(["a word longer than forty letters", longest[0]]);
  const phraseOfCommon = [...byCount].reverse().find(([w]) => ascii(w) && w.length >= 3 && w !== (common && common[0]));
  if (phraseOfCommon && common) queries.push(["a phrase of common words", `"${phraseOfCommon[0]} ${common[0]}"`]);
  const named = guides.flatMap((g) => g.match(/[A-Za-z]{3,}/g) || []);
  if (named.length > 0) queries.push(["a word of a guide's name", named[0].toLowerCase()]);
  queries.push(["a word of no page", "qzxjvkwy"]);
  queries.push(["a word of a page and one of no page", `${once ? once[0] : "the"} qzxjvkwy`]);
  return queries;
}

let failures = 0;
const fail = (what) => {
  failures++;
  console.log(`FAIL: ${what}`);
};

const { origin, server } = await serveWebPage(webFolder);
const { context, close } = await startChromium({ viewport: { width: 1280, height: 900 } });
await context.addInitScript(answerReplace);

// What the web page's search finds for a query: the paths in the site of
// the pages found.
async function webFinds(tab, q) {
  await tab.fill("#cherche", q);
  await tab.press("#cherche", "Enter");
  await tab.waitForFunction(() => document.getElementById("trouves").dataset.fini !== undefined, null, {
    timeout: 120000,
  });
  return tab.evaluate(() => document.getElementById("trouves").pagesTrouvees);
}

// What the site's search page finds for a query, its phrases checked in
// every guide ("More guides" until they are): the paths of its pages.
async function siteFinds(tab, q, texts) {
  const done = tab.evaluate(
    () => new Promise((r) => window.addEventListener("pagesmith-resultats", r, { once: true })),
  );
  await tab.fill("#q", q);
  await tab.press("#q", "Enter");
  await Promise.race([done, tab.waitForTimeout(60000)]);
  for (let k = 0; k < 2000; k++) {
    const state = await tab.evaluate(() => ({
      found: window.pagesmithRecherche.trouvees,
      more: !document.getElementById("plus").hidden,
      said: document.getElementById("etat").textContent,
    }));
    if (state.found) return [...new Set(state.found.map(([id, n]) => texts.get(id)[n].path))];
    if (!state.more) return null;
    await tab.click("#plus");
    await tab
      .waitForFunction((said) => document.getElementById("etat").textContent !== said, state.said, { timeout: 3000 })
      .catch(() => {});
  }
  return null;
}

try {
  for (const folder of folders) {
    const work = mkdtempSync(join(tmpdir(), "pagesmith-search-web-"));
    try {
      const site = join(work, "site");
      const run = spawnSync(resolve(pagesmithSite), ["-j", "2", resolve(folder), site]);
      if (run.error) throw new Error(`pagesmith-site did not run: ${run.error.message}`);
      const texts = textsOf(site);
      const queries = basename(resolve(folder)) === "collection" ? collectionQueries : queriesFrom(texts, texts.guides);

      const web = await context.newPage();
      const errors = [];
      web.on("pageerror", (e) => errors.push(String(e)));
      await web.goto(`${origin}/index.html`);
      await web.setInputFiles("#dossier", resolve(folder));
      await web.waitForFunction(() => document.body.dataset.etat === "converti", null, { timeout: 240000 });
      const siteFailure = await web.evaluate(() => window.pagesmithResult.siteFailure);
      if (siteFailure) fail(`${folder}: the web page made no site (${siteFailure})`);
      const searchPage = await context.newPage();
      searchPage.on("pageerror", (e) => errors.push(String(e)));
      await searchPage.goto(pathToFileURL(join(site, "search.html")).href);

      for (const [what, q, count] of queries) {
        const inSite = await siteFinds(searchPage, q, texts);
        const inWeb = await webFinds(web, q);
        if (count !== undefined && inSite !== null && inSite.length !== count)
          fail(`${folder}: ${what} (${q}): the site's search finds ${inSite.length} pages, not ${count}`);
        if (inSite === null) {
          fail(`${folder}: ${what} (${q}): the site's search did not end`);
          continue;
        }
        const a = [...inSite].sort();
        const b = [...(inWeb || [])].sort();
        const missing = a.filter((p) => !b.includes(p));
        const extra = b.filter((p) => !a.includes(p));
        if (missing.length > 0 || extra.length > 0 || a.length !== b.length) {
          fail(
            `${folder}: ${what} (${q}): the site finds ${a.length} pages, the web page ${b.length}; ` +
              `not in the web page's: ${JSON.stringify(missing.slice(0, 5))}, not in the site's: ${JSON.stringify(extra.slice(0, 5))}`,
          );
        } else {
          console.log(`ok: ${folder}: ${what} (${q}): ${a.length} ${a.length === 1 ? "page" : "pages"} in both`);
        }
      }
      if (errors.length > 0) fail(`${folder}: errors in the pages: ${errors.slice(0, 3).join("; ")}`);
      await web.close();
      await searchPage.close();
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  }
} finally {
  await close();
  server.close();
}
console.log(failures === 0 ? "the web page's search finds the site's pages" : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
