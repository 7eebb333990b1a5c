// What every check of the web page shares: the arguments, the guides the
// checks write, the native runs they compare with, the helpers a check uses
// on its page, and the runner, which gives each check a fresh page in a
// fresh browser context (and so a fresh store), so that one failure does
// not hide the others, and reports each on a line of its own.
//
// Every page records its long tasks from its start (a long-task observer)
// in window.checkTasks, for the checks that measure them.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { answerReplace, guideWriter, nativeRun, nativeSite, serveWebPage, zipFiles } from "../banc.mjs";
import { startBrowser } from "../chromium.mjs";

const usage = "usage: node web-checks.mjs WEB_FOLDER PAGESMITH OUT_FOLDER [GUIDES_FOLDER] [--only=NAME_PART]";
const positional = process.argv.slice(2).filter((a) => !a.startsWith("--only="));
const onlyArgument = process.argv.slice(2).find((a) => a.startsWith("--only="));
export const [webFolder, pagesmith, outFolder, guidesFolder] = positional;
if (!webFolder || !pagesmith || !outFolder) {
  console.error(usage);
  process.exit(2);
}
const only = onlyArgument ? onlyArgument.slice("--only=".length) : null;
mkdirSync(outFolder, { recursive: true });

// The screenshots of the tool: at 1280 px and at 390 px, light and dark.
export const screenshot = join(outFolder, "web.png");
export const narrowScreenshot = join(outFolder, "web-390.png");
export const darkScreenshot = join(outFolder, "web-dark.png");
export const darkNarrowScreenshot = join(outFolder, "web-dark-390.png");

const here = new URL(".", import.meta.url).pathname;
export const sample = resolve(here, "../../examples/sample.guide");
export const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
export const JSZip = createRequire(import.meta.url)(resolve(webFolder, "../../web/node_modules/jszip"));

export const work = mkdtempSync(join(tmpdir(), "pagesmith-checks-"));
// A guide given as text, written to a file of that name in a folder of its
// own: as ISO-8859-1 (guideFile) or as UTF-8 (utf8Guide); bytes as they are.
mkdirSync(join(work, "latin1"));
mkdirSync(join(work, "utf8"));
export const { guideFile, newFolder } = guideWriter(join(work, "latin1"), "latin1");
export const utf8Guide = guideWriter(join(work, "utf8"), "utf8").guideFile;

export function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// In the preview, the labels of the links whose following text (with no
// blank between) starts a line of its own: run in the page.
export function looseLinks() {
  const doc = document.getElementById("cadre").contentDocument;
  return [...doc.querySelectorAll("a")]
    .filter((a) => {
      const next = a.nextSibling;
      if (!next || next.nodeType !== 3 || !/^\S/.test(next.data)) return false;
      const range = doc.createRange();
      range.setStart(next, 0);
      range.setEnd(next, 1);
      const rects = a.getClientRects();
      return Math.abs(range.getBoundingClientRect().top - rects[rects.length - 1].top) >= 2;
    })
    .map((a) => a.textContent);
}

// Waits for a condition in the page; one that does not come fails as a
// check does, with what was expected and what the page says.
export async function until(page, what, condition, arg = null, timeout = 15000) {
  try {
    await page.waitForFunction(condition, arg, { timeout });
  } catch (e) {
    if (e.name !== "TimeoutError") throw e;
    const said = await page
      .evaluate(() => `${document.body.dataset.etat}: ${document.getElementById("bilan")?.textContent}`)
      .catch(() => "");
    throw new Error(`${what} (not within ${timeout / 1000} s; the page: ${said})`, { cause: e });
  }
}

// What the native binary leaves for a guide.
export const native = (guidePath, prefix) => nativeRun(pagesmith, guidePath, prefix);
// What the native pagesmith-site, beside it, writes for guides side by side
// (or for a folder).
export const siteOf = (guidePaths) => nativeSite(join(dirname(pagesmith), "pagesmith-site"), guidePaths);

// The console's bytes as text: UTF-8, or ISO-8859-1 where they are not.
export function consoleText(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("latin1").decode(bytes);
  }
}

// The zip that the page gives on a click of its button, as files by path.
export async function zipOfPage(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  return zipFiles(JSZip, readFileSync(await download.path()));
}

// A guide of many small nodes: "main" first, then Node1, Node2... so that an
// alphabetical list (Node1, Node10, Node100...) shows against the guide's.
export function manyNodes(count) {
  let text = '@database many.guide\n@node main "Many nodes"\n@{"Node1" link Node1}\n@endnode\n';
  for (let n = 1; n < count; n++) text += `@node Node${n}\nnode ${n} @{"next" link Node${n + 1}}\n@endnode\n`;
  return text;
}

// Two guides that link to each other: first.guide and Second.guide.
export function linkedPair() {
  const first = utf8Guide(
    "first.guide",
    '@node Main "First"\nGo to @{"the second" link "second.guide/Other"} or its @{"start" link "Second.guide/Main"}.\n@endnode\n',
  );
  const second = utf8Guide(
    "Second.guide",
    '@node Start "Second"\nSecond start\n@endnode\n@node Other\nBack to @{"the first" link "first.guide/Main"}.\n@endnode\n',
  );
  return [first, second];
}

// A guide of pages not in the result: a node written over by later nodes of
// the same name, names that only letter case tells apart, names that cannot
// be made.
export function repeatedGuide() {
  return utf8Guide(
    "repeat.guide",
    '@node Main "Repeat"\n@{"dup" link Dup}\n@endnode\n@node Dup\none\n@endnode\n@node Dup\ntwo\n@endnode\n' +
      "@node Dup\nthree\n@endnode\n@node Case\nupper\n@endnode\n@node case\nlower\n@endnode\n" +
      "@node sub/x\nx\n@endnode\n@node ../up\nup\n@endnode\n",
  );
}

// Drops files or folders on the element of the page that the selector
// names, through the browser's own drag events: at its middle, or no lower
// than top pixels below its top edge.
export async function dropOn(page, selector, files, top = 100) {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const box = await page.locator(selector).boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + Math.min(box.height / 2, top) };
  const data = { items: [], files, dragOperationsMask: 1 };
  const cdp = await page.context().newCDPSession(page);
  for (const type of ["dragEnter", "dragOver", "drop"])
    await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
  await cdp.detach();
}

// Records in the page what it shows while busy (window.seen: the progress
// line, and the zip button while the zip is built) and the longest task
// since the last run started (window.longest; the file given by the check,
// before, is not the page's work); window.restart() starts the count again.
export function watchBusy(page) {
  return page.evaluate(() => {
    window.seen = [];
    const note = () => {
      if (!document.getElementById("avance").hidden)
        window.seen.push(document.getElementById("avance-texte").textContent);
      const bouton = document.getElementById("telecharger");
      if (document.body.dataset.zip === "en-cours") window.seen.push(`${bouton.disabled}:${bouton.textContent}`);
    };
    new MutationObserver(note).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
    window.longest = 0;
    window.since = Infinity;
    new MutationObserver(() => {
      if (document.body.dataset.etat !== "en-cours") return;
      window.longest = 0;
      window.since = performance.now();
    }).observe(document.body, { attributes: true, attributeFilter: ["data-etat"] });
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        if (e.startTime >= window.since) window.longest = Math.max(window.longest, e.duration);
    }).observe({ type: "longtask" });
    window.restart = () => {
      window.longest = 0;
      window.since = performance.now();
    };
  });
}

// The longest task of the page (see watchBusy) while the check does
// something, once the browser has reported the tasks of that time.
export async function longestTaskWhile(page, action) {
  await page.evaluate(() => window.restart());
  await action();
  await page.waitForTimeout(300);
  return page.evaluate(() => window.longest);
}

// The tool opened as a user comes to it, from another page by a link; and
// the helpers of a check that converts guides and compares each conversion
// with the native binary's.
export async function openTool(page, origin) {
  await page.goto(`${origin}/before.html`);
  await page.click("text=To Pagesmith");
  await page.waitForURL(/index\.html$/);
  const cadre = page.frameLocator("#cadre");
  const shown = () => page.evaluate(() => document.getElementById("cadre").dataset.nom);
  const waitShown = (name) =>
    until(page, `the preview shows ${name}`, (n) => document.getElementById("cadre").dataset.nom === n, name);

  // Gives guides to the page (several at once when asked), waits for the
  // end of the run and returns the page's result, pages as bytes.
  async function runInPage(paths, prefix = "") {
    await page.fill("#prefixe", prefix);
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await page.setInputFiles(
      "#fichier",
      paths.map((path) => ({ name: basename(path), mimeType: "application/octet-stream", buffer: readFileSync(path) })),
    );
    await until(
      page,
      `the run of ${paths.map((p) => basename(p))} ends`,
      () => ["converti", "echec", "refuse"].includes(document.body.dataset.etat),
      null,
      120000,
    );
    return readResult();
  }
  async function readResult() {
    // The console of a long run is shown a slice at a time.
    await page.waitForSelector("#console[data-complet]", { state: "attached", timeout: 60000 });
    const web = await page.evaluate(() => {
      const latin1 = (bytes) => {
        let s = "";
        for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode(...bytes.subarray(i, i + 32768));
        return s;
      };
      return {
        etat: document.body.dataset.etat,
        statut: document.getElementById("statut").textContent,
        consoleText: document.getElementById("console").textContent,
        bilan: document.getElementById("bilan").textContent,
        avis: document.getElementById("avis").hidden ? "" : document.getElementById("avis").textContent,
        guides: window.pagesmithResult.guides.map((g) => ({
          ...g,
          console: latin1(g.console),
          pages: g.pages.map((p) => ({ name: p.name, bytes: latin1(p.bytes) })),
        })),
      };
    });
    for (const g of web.guides) {
      g.console = Buffer.from(g.console, "latin1");
      for (const p of g.pages) p.bytes = Buffer.from(p.bytes, "latin1");
    }
    return web;
  }
  // One guide of the page's result against the native run of the same guide.
  function compare(guide, path, prefix, what) {
    const want = native(path, prefix);
    expect(guide.console.equals(want.console), `${what}: the console bytes are the command line's`);
    expect(guide.status === want.status, `${what}: the status is the command line's (${want.status})`);
    const names = guide.pages.map((p) => p.name).sort();
    expect(JSON.stringify(names) === JSON.stringify([...want.pages.keys()].sort()), `${what}: the same page names`);
    for (const p of guide.pages) {
      expect(p.bytes.equals(want.pages.get(p.name)), `${what}: ${p.name} is byte for byte the same`);
    }
    // The pages in the order of the console's "Writing" lines, the first of
    // them the page the preview opens on.
    const written = consoleText(want.console)
      .split("\n")
      .filter((line) => line.startsWith("Writing "))
      .map((line) =>
        line
          .slice("Writing ".length)
          .split("/")
          .filter((p) => p !== "" && p !== ".")
          .join("/"),
      )
      .filter((name) => want.pages.has(name));
    const order = [...new Set([...written, ...[...want.pages.keys()].sort()])];
    expect(
      JSON.stringify(guide.pages.map((p) => p.name)) === JSON.stringify(order) &&
        guide.firstPage === (order[0] ?? null),
      `${what}: the pages in the order they were written, opening on the first (${guide.firstPage})`,
    );
    return want;
  }
  async function convertAndCompare(path, prefix = "", what = basename(path)) {
    const web = await runInPage([path], prefix);
    expect(web.etat === "converti" && web.guides.length === 1, `${what}: the page converted it`);
    const want = compare(web.guides[0], path, prefix, what);
    expect(web.consoleText === consoleText(want.console), `${what}: the console shows the command line's lines`);
    expect(web.statut.startsWith(`exit status ${web.guides[0].status}: `), `${what}: the status is shown`);
    return web;
  }
  return { cadre, shown, waitShown, runInPage, readResult, compare, convertAndCompare };
}

// The helpers a test uses on its page.
export function helpers(page) {
  const state = () =>
    page.evaluate(() => ({
      etat: document.body.dataset.etat,
      reserve: document.body.dataset.reserve,
      bilan: document.getElementById("bilan").textContent.trim(),
      shown: document.getElementById("cadre").dataset.nom,
    }));
  const until = async (what, condition, arg = null, timeout = 15000) => {
    try {
      await page.waitForFunction(condition, arg, { timeout });
    } catch (e) {
      if (e.name !== "TimeoutError") throw e;
      throw new Error(`${what} (not within ${timeout / 1000} s; the page: ${JSON.stringify(await state())})`, {
        cause: e,
      });
    }
  };
  return {
    state,
    until,
    cadre: page.frameLocator("#cadre"),
    // Gives guides to the picker and waits for the end of the run.
    async convert(paths) {
      await page.evaluate(() => {
        document.body.dataset.etat = "";
      });
      await page.setInputFiles("#fichier", paths);
      await until("the run ends", () => ["converti", "echec"].includes(document.body.dataset.etat), null, 60000);
    },
    waitShown: (name) =>
      until(`the preview shows ${name}`, (n) => document.getElementById("cadre").dataset.nom === n, name),
    waitKept: () => until("the run is kept in the browser", () => document.body.dataset.reserve === "garde"),
    // The longest task since mark() was called, once the browser has
    // reported the tasks of that time.
    mark: () => page.evaluate(() => (window.checkMark = performance.now())),
    // The mark once the next run starts: the files that the check gives the
    // picker are not the page's work.
    markAtRun: () =>
      page.evaluate(() => {
        window.checkMark = Infinity;
        new MutationObserver((changes, observer) => {
          if (document.body.dataset.etat !== "en-cours") return;
          window.checkMark = performance.now();
          observer.disconnect();
        }).observe(document.body, { attributes: true, attributeFilter: ["data-etat"] });
      }),
    async longest() {
      await page.waitForTimeout(300);
      return page.evaluate(() =>
        Math.max(0, ...window.checkTasks.filter((t) => t.startTime >= (window.checkMark || 0)).map((t) => t.duration)),
      );
    },
  };
}

// A guide's pages as the page gave them ([name, bytes as text]), each
// against the native run.
export function sameAsNative(pages, guidePath, what) {
  const want = nativeRun(pagesmith, guidePath, "");
  expect(pages.length === want.pages.size, `${what}: ${pages.length} pages, ${want.pages.size} natively`);
  for (const [name, bytes] of pages) {
    expect(Buffer.from(bytes, "latin1").equals(want.pages.get(name)), `${what}: ${name} is the native page`);
  }
}
export const pagesOf = (page, index = 0) =>
  page.evaluate(
    (i) => window.pagesmithResult.guides[i].pages.map((p) => [p.name, String.fromCharCode(...p.bytes)]),
    index,
  );

// Makes reading the file of that name take 3 s in the context's pages;
// window.lenteLue is true once it is read.
export function slowRead(context, name) {
  return context.addInitScript((lent) => {
    const lit = File.prototype.arrayBuffer;
    File.prototype.arrayBuffer = function () {
      if (this.name !== lent) return lit.call(this);
      return new Promise((ok) => setTimeout(ok, 3000)).then(() => {
        window.lenteLue = true;
        return lit.call(this);
      });
    };
  }, name);
}

// Counts in window.sites the site's workers that the page starts.
export function countSiteWorkers() {
  const Travailleur = window.Worker;
  window.sites = 0;
  window.Worker = function (url, options) {
    if (String(url).includes("batisseur")) window.sites += 1;
    return new Travailleur(url, options);
  };
}

// Three guides, two of which link to the third.
export function linkedSet() {
  return [
    guideFile("a.guide", '@node Main "A"\n@{"hub" link hub.guide/Main} @{"hub" link hub.guide/Two}\n@endnode\n'),
    guideFile("b.guide", '@node Main "B"\n@{"hub" link hub.guide/Main} @{"lost" link Nowhere}\n@endnode\n'),
    guideFile("hub.guide", '@node Main "Hub"\nhub\n@endnode\n@node Two\ntwo\n@endnode\n@node Three\n3\n@endnode\n'),
  ];
}

// A guide of titled nodes (one with text that looks like HTML, which the
// pages show as text), and 45 more so that the list has its filter.
export function titledGuide() {
  let text = '@database titled.guide\n@node Main "Contents"\n@{"Colour" link C1} @{"Other" link C2}\n@endnode\n';
  text += '@node C1 "100% Color"\nText about hues, and a rare word: Zanzibar.\n@endnode\n';
  text += '@node C2 "Colophon"\nLine one\nThe quick zanzibar fox &amp; <b>dog</b>.\n@endnode\n';
  for (let n = 0; n < 45; n++) text += `@node P${n} "Page number ${n}"\npage ${n}\n@endnode\n`;
  return guideFile("titled.guide", text);
}

const checks = [];
// A check of the page: run({ page, context, origin, asked }) in a fresh
// context; it may return figures (its longest task), printed beside its name.
export function check(name, run) {
  checks.push({ name, run });
}

// Runs every check given (those whose name holds NAME_PART with --only),
// each on a line of its own, "ok: " or "FAILED: " with why, and a screenshot
// of each failed one in OUT_FOLDER; ends with the count and the name of each
// that failed, and exits non-zero when one did.
export async function runChecks() {
  const { origin, missing, asked, server } = await serveWebPage(webFolder);
  const browser = await startBrowser();
  const failures = [];
  let passed = 0;
  try {
    for (const { name, run } of checks) {
      if (only && !name.includes(only)) continue;
      const context = await browser.newContext({
        viewport: { width: 1280, height: 860 },
        acceptDownloads: true,
        // The service worker is checked in a browser of its own: here each
        // file comes from the server, so that a converter made missing is
        // missing.
        serviceWorkers: "block",
      });
      await context.addInitScript(() => {
        window.checkTasks = [];
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) window.checkTasks.push({ startTime: e.startTime, duration: e.duration });
        }).observe({ type: "longtask", buffered: true });
      });
      await context.addInitScript(answerReplace);
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      const missingBefore = missing.length;
      try {
        const figures = await run({ page, context, origin, asked });
        expect(errors.length === 0, `no script error in the page (${errors.join("; ")})`);
        const asking = missing.slice(missingBefore);
        expect(asking.length === 0, `the page asks for no missing file, its favicon included (${asking.join(", ")})`);
        passed += 1;
        console.log(`ok: ${name}${figures ? ` (${figures})` : ""}`);
      } catch (e) {
        failures.push(name);
        console.log(`FAILED: ${name}: ${e.message}`);
        const open = context.pages();
        if (open.length > 0) {
          const file = join(outFolder, `${name.replace(/[^a-z0-9]+/gi, "-").slice(0, 60)}.png`);
          await open[open.length - 1].screenshot({ path: file }).catch(() => null);
        }
      } finally {
        await context.close();
      }
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failures.length} failed`);
  for (const name of failures) console.log(`failed: ${name}`);
  process.exit(failures.length > 0 ? 1 : 0);
}
