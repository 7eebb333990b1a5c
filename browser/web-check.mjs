// Checks the web page as a user would use it, in headless Chromium: serves the
// built page from 127.0.0.1, converts guides in it (the sample guide, guides
// that fail, bad input, pages named with ? # % and non-ASCII letters, a
// 4 MiB guide, a guide of 20,000 nodes, guides that link to each other, a
// guide with a repeated node name, and every guide of a folder of real
// guides when given), and compares each conversion with the native binary's
// for the same guide: the console bytes, the exit status, the page names and
// every page's bytes. Also checks what the page says of each result, the
// pages not in it, the links report, that it shows it is busy, the first
// node in the preview and the pages in the guide's order, links in the
// preview (a middle click included), Retrace and Contents, Back, the zip
// (byte for byte the native pages, in one folder per guide, unpacked and
// its pages opened from disk with a link to another guide followed), drops
// anywhere on the window, the keyboard alone (Tabs counted to the preview),
// long tasks on the guide of 20,000 nodes (converting, typing in the filter,
// switching guides, previewing), the layout from 360 to 1280 px wide and the
// phone's positions and sizes, axe-core, the dark scheme, the page opened
// from a file, and conversion offline with the browser's network switched
// off; and saves screenshots (SCREENSHOT.png at 1280 px, SCREENSHOT-390.png,
// SCREENSHOT-dark.png and SCREENSHOT-dark-390.png beside it).
//
//   node web-check.mjs WEB_FOLDER PAGESMITH SCREENSHOT.png [GUIDES_FOLDER]
//
// The page's result is read from window.pagesmithResult and its state from
// <body data-etat data-zip>, which the page sets for this (see web/page.js).
// Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM.
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import {
  answerReplace,
  filesUnder,
  guideWriter,
  nativeRun,
  nativeSite,
  serveWebPage,
  treeDifference,
  zipFiles,
} from "./banc.mjs";
import { startChromium } from "./chromium.mjs";

const [webFolder, pagesmith, screenshot, guidesFolder] = process.argv.slice(2);
if (!webFolder || !pagesmith || !screenshot) {
  console.error("usage: node web-check.mjs WEB_FOLDER PAGESMITH SCREENSHOT.png [GUIDES_FOLDER]");
  process.exit(2);
}
const narrowScreenshot = screenshot.replace(/(\.png)?$/i, "-390.png");
const darkScreenshot = screenshot.replace(/(\.png)?$/i, "-dark.png");
const darkNarrowScreenshot = screenshot.replace(/(\.png)?$/i, "-dark-390.png");
const JSZip = createRequire(import.meta.url)(resolve(webFolder, "../../web/node_modules/jszip"));
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

let checks = 0;
function expect(condition, what) {
  if (!condition) throw new Error(`web check failed: ${what}`);
  checks += 1;
}
// In the preview, the labels of the links whose following text (with no
// blank between) starts a line of its own: run in the page.
function looseLinks() {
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
// check does, with what was expected.
async function until(page, what, condition, arg = null, timeout = 15000) {
  try {
    await page.waitForFunction(condition, arg, { timeout });
  } catch (e) {
    if (e.name !== "TimeoutError") throw e;
    const said = await page
      .evaluate(() => `${document.body.dataset.etat}: ${document.getElementById("bilan")?.textContent}`)
      .catch(() => "");
    expect(false, `${what} (not within ${timeout / 1000} s; the page: ${said})`);
  }
  checks += 1;
}

// What the native binary leaves for a guide.
const native = (guidePath, prefix) => nativeRun(pagesmith, guidePath, prefix);
// What the native pagesmith-site, beside it, writes for guides side by side.
const siteOf = (guidePaths) => nativeSite(join(dirname(pagesmith), "pagesmith-site"), guidePaths);

// The console's bytes as text: UTF-8, or ISO-8859-1 where they are not.
function consoleText(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("latin1").decode(bytes);
  }
}

const { origin, missing, asked, server } = await serveWebPage(webFolder);

const downloads = mkdtempSync(join(tmpdir(), "pagesmith-downloads-"));
const { context, close } = await startChromium({
  acceptDownloads: true,
  downloadsPath: downloads,
  viewport: { width: 1280, height: 860 },
  // The service worker is checked in a context of its own (offline, below):
  // here each file comes from the server, so that a converter made missing
  // is missing.
  serviceWorkers: "block",
});
await context.addInitScript(answerReplace);

const work = mkdtempSync(join(tmpdir(), "pagesmith-guides-"));
// A guide given as bytes is written to a file, for the native run.
const { guideFile } = guideWriter(work, "utf8");

// A guide of many small nodes: "main" first, then Node1, Node2... so that an
// alphabetical list (Node1, Node10, Node100...) shows against the guide's.
function manyNodes(count) {
  let text = '@database many.guide\n@node main "Many nodes"\n@{"Node1" link Node1}\n@endnode\n';
  for (let n = 1; n < count; n++) text += `@node Node${n}\nnode ${n} @{"next" link Node${n + 1}}\n@endnode\n`;
  return text;
}

try {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  // The user comes from another page, and follows a link to the tool.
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

  // The sample guide: its first node opened, its pages in the guide's order,
  // its two mnemonic warnings told as warnings under a converted status.
  const sample = resolve(webFolder, "../../examples/sample.guide");
  const sampleRun = await convertAndCompare(sample);
  await waitShown("Main.html");
  expect(sampleRun.guides[0].firstPage === "Main.html", "the first node, Main, is the first page");
  const listed = await page.$$eval("#pages button", (b) => b.map((x) => x.dataset.nom));
  expect(
    JSON.stringify(listed) === JSON.stringify(["Main.html", "Chapter1.html", "Chapter2.html", "Notes.html"]),
    `the pages are listed in the guide's order (${listed})`,
  );
  expect(sampleRun.statut === "exit status 0: converted, 2 warnings", `warnings are not errors (${sampleRun.statut})`);
  expect(
    (await page.locator("#console .lecteur").count()) === 2 && (await page.locator("#console .erreur").count()) === 0,
    "the mnemonic lines are marked as commands that viewers read, none as an error",
  );
  expect(
    sampleRun.bilan.includes("sample.guide: converted, 2 warnings; 4 pages."),
    `the result is announced (${sampleRun.bilan})`,
  );
  expect(
    (await page.getAttribute("#console", "aria-live")) === null &&
      (await page.getAttribute("#bilan", "role")) === "status" &&
      (await page.locator("main").count()) === 1,
    "the result is announced, not every console line; the page has a main landmark",
  );
  console.log("ok: the sample guide converts as on the command line, and opens on its first node");

  // The preview: links between pages, one written with a line number, one to
  // another guide's page; the list and the keyboard.
  await cadre.locator("text=The first chapter").click();
  await waitShown("Chapter1.html");
  expect(
    (await cadre.locator("pre").innerText()).includes("This is the first chapter."),
    "the link shows Chapter1.html",
  );
  expect(
    (await page.getAttribute('#pages button[data-nom="Chapter1.html"]', "aria-current")) === "page",
    "the list marks the page shown",
  );
  await page.click('#pages button[data-nom="Main.html"]');
  await waitShown("Main.html");
  await cadre.locator("text=The second chapter").click();
  await waitShown("Chapter2.html");
  expect(
    (await cadre.locator("pre").innerText()).includes("This node has no title"),
    "a link written with a line number shows Chapter2.html",
  );
  await page.focus('#pages button[data-nom="Notes.html"]');
  await page.keyboard.press("Enter");
  await waitShown("Notes.html");
  expect((await cadre.locator("pre").innerText()).includes("a < b && c > d"), "a page is chosen from the keyboard");
  // Back walks the preview back through these pages without leaving the
  // tool, and Forward walks it again.
  for (const back of ["Chapter2.html", "Main.html", "Chapter1.html", "Main.html"]) {
    await page.goBack({ timeout: 10000 });
    await waitShown(back);
  }
  expect(page.url() === `${origin}/index.html`, `Back through the pages stays in the tool (${page.url()})`);
  for (const forward of ["Chapter1.html", "Main.html", "Chapter2.html", "Notes.html"]) {
    await page.goForward({ timeout: 10000 });
    await waitShown(forward);
  }
  await page.goto(`${origin}/index.html`);
  await convertAndCompare(sample);
  await waitShown("Main.html");
  await page.evaluate(() => document.activeElement.blur());
  await page.screenshot({ path: screenshot });
  await cadre.locator("text=another guide").click();
  await page.waitForSelector("#avis:not([hidden])");
  expect(
    (await page.textContent("#avis")).includes('"Other.guide/Main", is in a guide that is not in the set'),
    `a link to a guide not in the set says so (${await page.textContent("#avis")})`,
  );
  // A middle click and a ctrl click open the page in a tab of its own.
  for (const [how, options] of [
    ["a middle click", { button: "middle" }],
    ["a ctrl click", { modifiers: ["Control"] }],
  ]) {
    const [tab] = await Promise.all([
      context.waitForEvent("page"),
      cadre.locator("text=The first chapter").click(options),
    ]);
    await tab.waitForLoadState();
    expect(
      tab.url().startsWith("blob:") && (await tab.textContent("pre")).includes("This is the first chapter."),
      `${how} opens Chapter1.html in a new tab (${tab.url()})`,
    );
    await tab.close();
    expect((await shown()) === "Main.html", `${how} leaves the preview as it was`);
  }
  console.log("ok: links work in the preview, a missing page is named, Back and Forward walk the preview");

  // The layout: side by side on a desktop; on a phone the list above the
  // preview, which takes the full width, and nothing wider than the screen.
  for (const [width, file] of [
    [1280, null],
    [360, null],
    [390, null],
  ]) {
    await page.setViewportSize({ width, height: 844 });
    const box = await page.evaluate(() => {
      const r = (id) => document.querySelector(id).getBoundingClientRect();
      return { nav: r("nav"), cadre: r("#cadre"), scroll: document.documentElement.scrollWidth };
    });
    expect(box.scroll <= width, `at ${width} px nothing is wider than the window (${box.scroll})`);
    if (width >= 1000) {
      expect(box.nav.right <= box.cadre.left && box.cadre.width > 700, `at ${width} px the list is beside the preview`);
    } else {
      expect(
        box.nav.bottom <= box.cadre.top && box.cadre.width >= width - 40,
        `at ${width} px the list is above a full-width preview (${box.cadre.width} px)`,
      );
    }
    if (file) await page.screenshot({ path: file, fullPage: true });
  }
  await page.setViewportSize({ width: 1280, height: 860 });

  // The zip holds the site that the command line's pagesmith-site writes
  // for the guide, file for file; its pages are the converter's but for the
  // addresses of links.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const zipped1 = await zipFiles(JSZip, readFileSync(await download.path()));
  const sampleSite = siteOf([sample]);
  const zipDiffers = treeDifference(zipped1, sampleSite);
  expect(zipDiffers === "", `the zip is the native site of the guide (${zipDiffers})`);
  expect(
    ["index.html", "links.html", "links.tsv", "sample.guide/index.html"].every((n) => zipped1.has(n)) &&
      zipped1.get("sample.guide/Chapter1.html").equals(native(sample, "").pages.get("Chapter1.html")),
    "the zip holds the entry pages and the report, and a page without links to other guides as the converter wrote it",
  );
  expect(
    download.suggestedFilename() === "sample.zip" && zipped1.top === "sample",
    `the zip is named after the guide, and so is its one top folder (${zipped1.top}/)`,
  );
  expect(
    (await page.textContent("#zip-contenu")).includes("as pagesmith-site writes it"),
    "the page says what the zip holds",
  );
  console.log("ok: the zip holds the native site of the guide");

  // A prefix, guides that fail, bad input; each run from a clean state, and
  // what the page says of each.
  await convertAndCompare(sample, "out/", "the sample guide with the prefix out/");
  const notAGuide = "exit status 0: no node found: this does not look like an AmigaGuide document";
  const cases = [
    ["no-endnode.guide", "@node A\na\n@endnode\n@node B\nb\n@node C\nc\n", "exit status 0: converted, 1 warning"],
    ["read-error.guide", '@node A\ntext @{"unclosed', "exit status 1: ended with an error: read error."],
    ["empty.guide", "", notAGuide],
    ["zeros.guide", Buffer.alloc(64), notAGuide],
    [
      "picture.png",
      Buffer.from("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489", "hex"),
      notAGuide,
    ],
    [
      "latin1.guide",
      Buffer.from('@node \xdcbersicht "\xc4rger & <Freude>"\n\xfc @{"x" link \xdcbersicht 3}\n@endnode\n', "latin1"),
      "exit status 0: converted",
    ],
    [
      "refused.guide",
      "@node ok\nfine\n@endnode\n@node ../x\nx\n@endnode\n@node /y\ny\n@endnode\n@node last\nz\n@endnode\n",
      "exit status 1: 2 pages could not be created; the other 2 converted",
    ],
  ];
  for (const [name, bytes, words] of cases) {
    const web = await convertAndCompare(guideFile(name, bytes), "", name);
    expect(web.statut === words, `${name}: the page says "${words}" (${web.statut})`);
    if (words === notAGuide) {
      expect(
        web.avis === "No node found: this does not look like an AmigaGuide document." &&
          web.bilan.includes("does not look like an AmigaGuide document"),
        `${name}: the preview and the announcement say it is not a guide`,
      );
    }
  }
  console.log("ok: failing guides and bad input give what the command line gives, in words that say what happened");

  // A prefix that leaves the folder of the pages is refused, with its reason.
  for (const prefix of ["../", "/tmp/", "a/../../"]) {
    const web = await runInPage([sample], prefix);
    expect(
      web.etat === "refuse" && web.bilan.includes(`The prefix "${prefix}" is refused`) && web.guides.length === 0,
      `the prefix ${prefix} is refused with a reason (${web.bilan})`,
    );
  }
  const inside = await runInPage([sample], "a/../b/");
  expect(inside.etat === "converti", "a prefix that stays inside the folder is kept");
  compare(inside.guides[0], sample, "a/../b/", "the sample guide with the prefix a/../b/");

  // Pages named with characters that addresses escape: each link reaches its
  // page, a link to a missing page says so, and the zip warns of the names
  // Windows refuses.
  const names = guideFile(
    "names.guide",
    Buffer.from(
      '@node Main\n@{"q" link "a?b"} @{"h" link "c#d"} @{"p" link "e%f"} @{"o" link "L\xf6sung"} ' +
        '@{"s" link "sp ace"} @{"b" link "x\\y"} @{"m" link "gone"}\n@endnode\n' +
        "@node a?b\nQ\n@endnode\n@node c#d\nH\n@endnode\n@node e%f\nP\n@endnode\n@node L\xf6sung\nO\n@endnode\n" +
        '@node "sp ace"\nS\n@endnode\n@node x\\y\nB\n@endnode\n@node CONIN$\nC\n@endnode\n@node COM\xb9\nP\n@endnode\n' +
        '@node "CON "\nN\n@endnode\n',
      "latin1",
    ),
  );
  const namesRun = await convertAndCompare(names);
  const targets = [
    ["q", "a?b.html"],
    ["h", "c#d.html"],
    ["p", "e%f.html"],
    ["o", "Lösung.html"],
    ["s", "sp ace.html"],
    ["b", "x\\y.html"],
  ];
  for (const [text, target] of targets) {
    expect(
      namesRun.guides[0].pages.some((p) => p.name === target),
      `the guide has a page ${target}`,
    );
    await page.click('#pages button[data-nom="Main.html"]');
    await waitShown("Main.html");
    await cadre.locator(`a:text-is("${text}")`).click();
    await waitShown(target);
    expect(await page.locator("#avis").isHidden(), `the link to ${target} reaches it, and no notice is shown`);
  }
  await page.click('#pages button[data-nom="Main.html"]');
  await waitShown("Main.html");
  await cadre.locator('a:text-is("m")').click();
  await page.waitForSelector("#avis:not([hidden])");
  expect(
    (await page.textContent("#avis")).includes(`"gone", is a node that its guide does not have`),
    "a real miss says so",
  );
  const windows = await page.textContent("#windows");
  expect(
    // By the converter's own rule: CONIN$, COM¹ and "CON " (a blank before
    // the extension) are devices too.
    windows.includes("5 page names") &&
      windows.includes("COM¹.html") &&
      windows.includes("CON .html") &&
      windows.includes("CONIN$.html"),
    `the zip's names that Windows refuses are named (${windows})`,
  );
  // The example of such names: every link of its main page reaches a page.
  const examples = await convertAndCompare(resolve(webFolder, "../../examples/names.guide"));
  const exampleLinks = await cadre.locator("a").count();
  expect(exampleLinks === examples.guides[0].pages.length - 1, `names.guide links every other page (${exampleLinks})`);
  for (let i = 0; i < exampleLinks; i++) {
    await page.click(`#pages button[data-nom="${examples.guides[0].firstPage}"]`);
    await waitShown(examples.guides[0].firstPage);
    const label = (await cadre.locator("a").nth(i).innerText()).trim();
    await cadre.locator("a").nth(i).click();
    await until(
      page,
      `the link ${label} leaves the first page`,
      (first) => document.getElementById("cadre").dataset.nom !== first,
      examples.guides[0].firstPage,
    );
    expect(
      (await page.locator("#avis").isHidden()) &&
        (await cadre.locator("pre").innerText()).includes("The page of the node"),
      `names.guide: the link "${label}" reaches its page (${await shown()})`,
    );
  }
  console.log("ok: links to pages named with ? # % and other letters reach them; Windows names are warned of");

  // Two guides that link to each other, converted together: each as on the
  // command line, each in its own folder of the zip, links between them
  // followed in the preview.
  const first = guideFile(
    "first.guide",
    '@node Main "First"\nGo to @{"the second" link "second.guide/Other"} or its @{"start" link "Second.guide/Main"}.\n@endnode\n',
  );
  const second = guideFile(
    "Second.guide",
    '@node Start "Second"\nSecond start\n@endnode\n@node Other\nBack to @{"the first" link "first.guide/Main"}.\n@endnode\n',
  );
  const both = await runInPage([first, second]);
  expect(both.etat === "converti" && both.guides.length === 2, "two guides are converted together");
  compare(both.guides[0], first, "", "first.guide, converted with another");
  compare(both.guides[1], second, "", "Second.guide, converted with another");
  expect(
    both.guides.map((g) => g.folder).join() === "first.guide,Second.guide",
    `each guide has a folder named after it (${both.guides.map((g) => g.folder)})`,
  );
  expect(both.bilan.includes("2 guides, 2 converted, 3 pages."), `the two results are announced (${both.bilan})`);
  // The set opens on the guide the other links to most.
  await waitShown("Start.html");
  await page.selectOption("#guides", "0");
  await waitShown("Main.html");
  await cadre.locator("text=the second").click();
  await until(
    page,
    "a link into the other guide leads there",
    () => document.getElementById("cadre").dataset.guide === "Second.guide",
  );
  expect((await shown()) === "Other.html", "a link into the other guide shows its page");
  await cadre.locator("text=the first").click();
  await until(
    page,
    "a link back leads to the first guide",
    () => document.getElementById("cadre").dataset.guide === "first.guide",
  );
  expect((await shown()) === "Main.html", "a link back shows the first guide's page");
  await cadre.locator("text=start").click();
  await until(
    page,
    "a link to the other guide's main node leads there",
    () => document.getElementById("cadre").dataset.guide === "Second.guide",
  );
  expect((await shown()) === "Start.html", "a link to the other guide's main node shows its first page");
  const [bothZip] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const bothDiffers = treeDifference(
    await zipFiles(JSZip, readFileSync(await bothZip.path())),
    siteOf([first, second]),
  );
  expect(
    bothZip.suggestedFilename() === "guides.zip" && bothDiffers === "",
    `the zip of two guides is their native site (${bothDiffers})`,
  );
  console.log("ok: two guides that link to each other convert together, and the preview follows their links");

  // What the announcement counts of several guides: every guide whose run
  // ended with status 0 is converted, those with pages not in the result
  // counted apart; the others named with what happened.
  const over = guideFile(
    "over.guide",
    '@node Main\n@{"d" link Dup}\n@endnode\n@node Dup\none\n@endnode\n@node Dup\ntwo\n@endnode\n',
  );
  const wasmBefore = asked.get("pagesmith.wasm") || 0;
  const workersBefore = asked.get("convertisseur.js") || 0;
  for (const [others, words] of [
    [
      [over],
      "2 guides, 2 converted, 1 with pages not in the result, 6 pages; over.guide: converted; " +
        "1 node written over by a later node of the same name.",
    ],
    [[guideFile("empty.guide", "")], "2 guides, 1 converted, 4 pages; empty.guide: no node found"],
  ]) {
    const run = await runInPage([sample, ...others]);
    expect(run.bilan.includes(words), `the announcement of several guides says "${words}" (${run.bilan})`);
  }
  // The page compiles the converter once; each run has a worker that
  // converts its guides one after the other, each in an instance of its own.
  expect(
    (asked.get("pagesmith.wasm") || 0) === wasmBefore && (asked.get("convertisseur.js") || 0) - workersBefore === 2,
    `four guides converted in two runs: the converter fetched ${(asked.get("pagesmith.wasm") || 0) - wasmBefore} times ` +
      `more (none), ${(asked.get("convertisseur.js") || 0) - workersBefore} workers started (2, one a run)`,
  );
  console.log("ok: the announcement of several guides counts each guide that converted as converted");

  // A prefix without a trailing slash renames the pages of the run and not
  // the links' targets; the site has its own layout, in which those links
  // open: the preview follows them, the report has none, and the zip is the
  // site made without the prefix.
  const renamed = await runInPage([first, second], "pre_");
  compare(renamed.guides[0], first, "pre_", "first.guide with the prefix pre_");
  compare(renamed.guides[1], second, "pre_", "Second.guide with the prefix pre_");
  const renamedDead = renamed.guides.flatMap((g) => g.deadLinks);
  expect(
    renamedDead.length === 0,
    `with the prefix pre_, no link of the site is dead (${JSON.stringify(renamedDead)})`,
  );
  await waitShown("pre_Start.html");
  await page.selectOption("#guides", "0");
  await waitShown("pre_Main.html");
  await cadre.locator("text=the second").click();
  await until(
    page,
    "with a prefix, a link into the other guide leads there",
    () => document.getElementById("cadre").dataset.guide === "Second.guide",
  );
  expect(
    (await shown()) === "pre_Other.html" && (await page.locator("#avis").isHidden()),
    "with a prefix, the preview shows the linked page of the run",
  );
  const [renamedZip] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const renamedDiffers = treeDifference(
    await zipFiles(JSZip, readFileSync(await renamedZip.path())),
    siteOf([first, second]),
  );
  expect(renamedDiffers === "", `with a prefix, the zip is still the native site (${renamedDiffers})`);
  console.log("ok: with a prefix without a trailing slash, the site's links still open, in the preview and the zip");

  // Guides that link to each other, converted together, the zip unpacked and
  // its pages opened from disk: each link to another guide's node, or to its
  // main node, opens that page, whatever the letter case the link gives the
  // guide's name. The links that lead to no page are reported, in their
  // groups, as the site's links.tsv has them.
  const environ = guideFile(
    "Environ.guide",
    '@database Environ.guide\n@node Main "Environ"\n@{"Accessories" link Acc}\n@endnode\n' +
      '@node Acc "Accessories"\nSee @{"the card" link "Hardware.Guide/Info2000"}, the @{"hardware contents" link ' +
      '"Hardware.guide/Main"},\n@{"a lost node" link "Hardware.guide/Nope"}, @{"another manual" link ' +
      '"Software.guide/Intro"},\n@{"nothing" link Gone 3} and @{"list files" system "ls -l"}.\n@endnode\n',
  );
  const hardware = guideFile(
    "Hardware.guide",
    '@node Start "Hardware"\n@{"Info 2000" link Info2000}\n@endnode\n' +
      '@node Info2000 "Info 2000"\nBack to @{"accessories" link "Environ.guide/Acc"}.\n@endnode\n',
  );
  const linked = await runInPage([environ, hardware]);
  compare(linked.guides[0], environ, "", "Environ.guide, converted with Hardware.guide");
  compare(linked.guides[1], hardware, "", "Hardware.guide, converted with Environ.guide");
  const dead = linked.guides[0].deadLinks.map((l) => `${l.group} ${l.page} ${l.command} ${l.target}`).sort();
  expect(
    JSON.stringify(dead) ===
      JSON.stringify([
        'commande Environ.guide/Acc.html system "ls -l"',
        'guide Environ.guide/Acc.html link "Software.guide/Intro"',
        'noeud Environ.guide/Acc.html link "Hardware.guide/Nope"',
        "noeud Environ.guide/Acc.html link Gone 3",
      ]) && linked.guides[1].deadLinks.length === 0,
    `the links that lead to no page are found, each in its group (${dead})`,
  );
  expect(linked.bilan.includes("4 links lead to no page."), `the result line counts the dead links (${linked.bilan})`);
  await page.click("#liens summary");
  const report = await page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll("#liens ul")].map((u) => [u.dataset.groupe, u.innerText])),
  );
  expect(
    report.commande === 'Environ.guide/Acc.html: "list files" to system "ls -l"' &&
      report.guide === 'Environ.guide/Acc.html: "another manual" to "Software.guide/Intro"' &&
      report.noeud.includes('Environ.guide/Acc.html: "nothing" to Gone 3') &&
      (await page.textContent("#liens summary")).includes("4 links lead nowhere in the site"),
    `the links report names each dead link's page, label and target (${JSON.stringify(report)})`,
  );
  // The set opens on Hardware.guide, to which Environ.guide links twice.
  await until(
    page,
    "the set opens on Hardware.guide",
    () => document.getElementById("cadre").dataset.guide === "Hardware.guide",
  );
  await page.selectOption("#guides", "0");
  await waitShown("Main.html");
  await page.click('#pages button[data-nom="Acc.html"]');
  await waitShown("Acc.html");
  await cadre.locator('a:text-is("list files")').click();
  await page.waitForSelector("#avis:not([hidden])");
  expect(
    (await page.textContent("#avis")).includes('the guide\'s command "system "ls -l"", which a page cannot run'),
    `the preview says a command's link is a command (${await page.textContent("#avis")})`,
  );
  const [linkedZip] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const unpacked = mkdtempSync(join(tmpdir(), "pagesmith-unpacked-"));
  const unzip = spawnSync("unzip", ["-q", await linkedZip.path(), "-d", unpacked]);
  expect(unzip.status === 0, `the zip unpacks with unzip (${unzip.stderr})`);
  const unpackedDiffers = treeDifference(filesUnder(join(unpacked, "guides")), siteOf([environ, hardware]));
  expect(unpackedDiffers === "", `the unpacked zip is the native site (${unpackedDiffers})`);
  const fromDisk = await context.newPage();
  const atDisk = (rel) => pathToFileURL(join(unpacked, "guides", rel)).href;
  for (const [start, label, end, text] of [
    ["Environ.guide/Acc.html", "the card", "Hardware.guide/Info2000.html", "Back to"],
    ["Environ.guide/Acc.html", "hardware contents", "Hardware.guide/Start.html", "Info 2000"],
    ["Hardware.guide/Info2000.html", "accessories", "Environ.guide/Acc.html", "See"],
    ["index.html", "Environ.guide", "Environ.guide/Main.html", "Accessories"],
  ]) {
    await fromDisk.goto(atDisk(start));
    await fromDisk.click(`a:text-is("${label}")`);
    await fromDisk.waitForURL(atDisk(end), { timeout: 5000 }).catch(() => null);
    expect(
      fromDisk.url() === atDisk(end) && (await fromDisk.textContent("body")).includes(text),
      `from disk, ${start}'s link "${label}" opens ${end} (${fromDisk.url()})`,
    );
  }
  await fromDisk.close();
  rmSync(unpacked, { recursive: true, force: true });
  console.log("ok: links between guides work from the unpacked zip; the links that lead nowhere are reported");

  // The preview's history: Retrace goes back page by page, Contents to the
  // guide's first page, each page an entry of the browser's history.
  await convertAndCompare(sample);
  await waitShown("Main.html");
  expect(await page.isDisabled("#retrace"), "Retrace is disabled on the first page shown");
  await cadre.locator("text=The first chapter").click();
  await waitShown("Chapter1.html");
  await page.click('#pages button[data-nom="Notes.html"]');
  await waitShown("Notes.html");
  for (const back of ["Chapter1.html", "Main.html"]) {
    await page.click("#retrace");
    await waitShown(back);
  }
  expect(await page.isDisabled("#retrace"), "Retrace is disabled once back at the first page shown");
  await page.click('#pages button[data-nom="Chapter2.html"]');
  await waitShown("Chapter2.html");
  await page.click("#contenu");
  await waitShown("Main.html");
  await page.click("#retrace");
  await waitShown("Chapter2.html");
  // Retrace is Back within the run: Forward brings back what it left.
  await page.goForward({ timeout: 10000 });
  await waitShown("Main.html");
  console.log("ok: Retrace goes back through the pages shown, Contents to the first page");

  // The keyboard alone: the focus on the result after a conversion; the page
  // list one Tab stop, moved with the arrow keys; a link of the preview
  // within 15 Tabs of the picker; the skip link to the preview.
  await convertAndCompare(sample);
  await waitShown("Main.html");
  expect(
    (await page.evaluate(() => document.activeElement.id)) === "titre-resultat",
    "the focus is on the result after a conversion",
  );
  expect(
    (await page.$$eval("#pages button", (b) => b.filter((x) => x.tabIndex === 0).length)) === 1,
    "the page list is one Tab stop",
  );
  await page.focus("#fichier");
  let tabs = 0;
  const inPreview = () =>
    page.evaluate(
      () =>
        document.activeElement.id === "cadre" &&
        document.getElementById("cadre").contentDocument.activeElement.tagName === "A",
    );
  while (tabs < 15 && !(await inPreview())) {
    await page.keyboard.press("Tab");
    tabs += 1;
  }
  expect(await inPreview(), `a link of the preview is within 15 Tabs of the picker (${tabs})`);
  await page.focus("#titre-resultat");
  await page.keyboard.press("Tab");
  expect(
    (await page.evaluate(() => document.activeElement.id)) === "saut",
    "the first Tab from the result is the skip link",
  );
  expect(await page.isVisible("#saut"), "the skip link shows when it has the focus");
  await page.keyboard.press("Enter");
  expect(await inPreview(), "the skip link puts the focus on the preview's first link");
  await page.keyboard.press("Enter");
  await waitShown("Chapter1.html");
  await page.keyboard.press("Tab");
  expect(await inPreview(), "after a link followed with Enter, Tab reaches a link of the page it shows");
  // The list's Tab stop is on the page shown.
  await page.click('#pages button[data-nom="Main.html"]');
  await waitShown("Main.html");
  await page.focus('#pages button[tabindex="0"]');
  for (const [key, name] of [
    ["ArrowDown", "Chapter1.html"],
    ["ArrowDown", "Chapter2.html"],
    ["End", "Notes.html"],
    ["ArrowUp", "Chapter2.html"],
    ["Home", "Main.html"],
  ]) {
    await page.keyboard.press(key);
    expect(
      (await page.evaluate(() => document.activeElement.dataset.nom)) === name,
      `${key} in the list moves the focus to ${name}`,
    );
  }
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await waitShown("Chapter1.html");
  expect(
    (await page.$$eval("#pages button", (b) => b.filter((x) => x.tabIndex === 0).map((x) => x.dataset.nom))).join() ===
      "Chapter1.html",
    "the list's Tab stop follows the arrow keys",
  );
  console.log(
    `ok: the keyboard alone reaches a link of the preview in ${tabs} Tabs, and moves in the list with the arrows`,
  );

  // Pages that are not in the result are named, with why: written over by
  // a later node of the same name (and how many times), not created (and
  // why), names that only letter case tells apart.
  const repeated = guideFile(
    "repeat.guide",
    '@node Main "Repeat"\n@{"dup" link Dup}\n@endnode\n@node Dup\none\n@endnode\n@node Dup\ntwo\n@endnode\n' +
      "@node Dup\nthree\n@endnode\n@node Case\nupper\n@endnode\n@node case\nlower\n@endnode\n" +
      "@node sub/x\nx\n@endnode\n@node ../up\nup\n@endnode\n",
  );
  const repeatRun = await convertAndCompare(repeated);
  const absent = repeatRun.guides[0].absent.map((a) => `${a.name}: ${a.why}`);
  for (const [name, why] of [
    ["Dup.html", /^written over 2 times by a later node of the same name/],
    ["sub/x.html", /^could not be created: .*folder, sub\/,/],
    ["../up.html", /^could not be created: .*climbs out/],
    ["Case.html, case.html", /differ only in letter case: Windows and macOS keep one/],
  ]) {
    const one = repeatRun.guides[0].absent.find((a) => a.name === name);
    expect(one && why.test(one.why), `${name} is said not to be in the result, with why (${absent.join("; ")})`);
  }
  expect(repeatRun.guides[0].absent.length === 4, `nothing else is said to be missing (${absent.length})`);
  expect(
    repeatRun.statut ===
      "exit status 1: 2 pages could not be created; the other 4 converted; 2 nodes written over by a later node " +
        "of the same name; 1 page name differing only in letter case",
    `the status counts the pages not in the result (${repeatRun.statut})`,
  );
  const shownAbsent = await page.textContent("#absentes");
  expect(
    (await page.isVisible("#absentes-liste")) && shownAbsent.includes("Dup.html") && shownAbsent.includes("4 pages"),
    `the pages not in the result are shown (${shownAbsent.slice(0, 80)})`,
  );
  console.log("ok: every page that is not in the result is named, with why");

  // Guides dropped anywhere on the window, the preview included, through
  // the browser's own drag events: converted, and nothing opened by the
  // browser.
  const dropAt = async (selector, files) => {
    await page.locator(selector).scrollIntoViewIfNeeded();
    const box = await page.locator(selector).boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + Math.min(box.height / 2, 100) };
    const data = { items: [], files, dragOperationsMask: 1 };
    const cdp = await context.newCDPSession(page);
    for (const type of ["dragEnter", "dragOver", "drop"])
      await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
    await cdp.detach();
  };
  for (const [where, selector, path, firstName] of [
    ["the preview", "#cadre", first, "Main.html"],
    ["the heading", "header h1", repeated, "Main.html"],
    ["the console", "#console-repliee summary", second, "Start.html"],
  ]) {
    const tabsBefore = context.pages().length;
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await dropAt(selector, [path]);
    await until(page, `a guide dropped on ${where} converts`, () => document.body.dataset.etat === "converti");
    const droppedRun = await readResult();
    expect(
      droppedRun.guides[0].name === basename(path) && droppedRun.guides[0].firstPage === firstName,
      `a guide dropped on ${where} is the one converted (${droppedRun.guides[0].name})`,
    );
    expect(
      page.url() === `${origin}/index.html` && context.pages().length === tabsBefore,
      `the browser opens nothing dropped on ${where} (${page.url()})`,
    );
  }
  console.log("ok: a guide dropped anywhere on the window converts, and the browser opens nothing");

  // On a phone (390 and 360 px): the preview starts on the first screen
  // after a conversion, the console folded and shown on demand; every
  // control and list entry at least 24 px tall; the 80-column page wraps,
  // with no link's label cut or hidden.
  const wide80 = guideFile(
    "wide.guide",
    `@node Main "Eighty columns"\n${"x".repeat(60)} @{"a link far on the line" link Other}\n` +
      `${"y".repeat(79)}\n@{"a label of forty characters, for a link" link Other} and ` +
      `${"z".repeat(50)} @{"a short one" link Other}. ` +
      `@{"a label much longer than the narrow screens are wide, which has to wrap somewhere" link Other}\n` +
      "@endnode\n@node Other\nother\n@endnode\n",
  );
  for (const width of [390, 360]) {
    await page.setViewportSize({ width, height: 844 });
    await page.evaluate(() => window.scrollTo(0, 0));
    await convertAndCompare(wide80, "", `wide.guide at ${width} px`);
    await waitShown("Main.html");
    const phone = await page.evaluate(() => {
      const cadre = document.getElementById("cadre");
      const doc = cadre.contentDocument;
      const small = [...document.querySelectorAll("button, input, select, summary, [role=option]")]
        .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden")
        .filter((e) => e.getBoundingClientRect().height < 24)
        .map((e) => e.id || e.textContent.trim().slice(0, 20) || e.tagName);
      const links = [...doc.querySelectorAll("a")].map((a) => ({
        rects: a.getClientRects().length,
        right: a.getBoundingClientRect().right,
        // A short label stays on one line; a longer one may wrap within it.
        whole:
          a.textContent.length > 25 ||
          (a.getClientRects().length === 1 &&
            a.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(a).fontSize)),
      }));
      return {
        top: cadre.getBoundingClientRect().top,
        height: innerHeight,
        consoleOpen: document.getElementById("console-repliee").open,
        small,
        links,
        overflow: doc.documentElement.scrollWidth - doc.documentElement.clientWidth,
        frameWidth: doc.documentElement.clientWidth,
        font: parseFloat(getComputedStyle(doc.querySelector("pre")).fontSize),
      };
    });
    expect(
      phone.top + 150 <= phone.height,
      `at ${width} px the preview starts on the first screen after a conversion (at ${phone.top.toFixed(0)} px)`,
    );
    expect(!phone.consoleOpen, `at ${width} px the console is folded`);
    expect(phone.small.length === 0, `at ${width} px every control is at least 24 px tall (${phone.small})`);
    const looseLong = await page.evaluate(looseLinks);
    expect(
      phone.overflow <= 0 &&
        phone.font >= 12 &&
        phone.links.every((l) => l.right <= phone.frameWidth && l.whole) &&
        looseLong.length === 0,
      `at ${width} px the 80-column page is readable, its link labels whole (${JSON.stringify(phone)}; loose: ${looseLong})`,
    );
    await page.click("#console-repliee summary");
    expect(await page.isVisible("#console"), `at ${width} px the console shows on demand`);
    // The sample guide's "another guide." keeps its full stop on its line.
    await convertAndCompare(sample, "", `the sample guide at ${width} px`);
    await waitShown("Main.html");
    const loose = await page.evaluate(looseLinks);
    expect(loose.length === 0, `at ${width} px no line of the sample guide starts with what follows a link (${loose})`);
  }
  await page.setViewportSize({ width: 1280, height: 860 });
  console.log("ok: on a phone the preview starts on the first screen, every control 24 px tall or more");

  // axe-core: no serious or critical violation on the page before and
  // after a conversion, at 1280 and 390 px, light and dark (the preview's
  // pages are the converter's, checked by their own check).
  const axeViolations = async (tab) => {
    if (!(await tab.evaluate(() => typeof window.axe !== "undefined"))) await tab.addScriptTag({ path: axeScript });
    return tab.evaluate(async () => {
      const result = await window.axe.run({ exclude: [["#cadre"]] }, { resultTypes: ["violations"] });
      return result.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
    });
  };
  const sixty = guideFile("sixty.guide", `${manyNodes(60)}@node Node5\nagain\n@endnode\n`);
  for (const scheme of ["light", "dark"]) {
    for (const width of [1280, 390]) {
      const fresh = await context.newPage();
      await fresh.emulateMedia({ colorScheme: scheme });
      await fresh.setViewportSize({ width, height: 844 });
      await fresh.goto(`${origin}/index.html`);
      const before = await axeViolations(fresh);
      expect(before.length === 0, `axe-core at ${width} px, ${scheme}, before a conversion: ${before.join("; ")}`);
      // The sample guide with its links report open, then a guide long
      // enough for the filter box, with a repeated node for the pages not
      // in the result.
      for (const [what, guide] of [
        ["the sample guide", sample],
        ["a guide of 60 nodes", sixty],
      ]) {
        await fresh.evaluate(() => {
          document.body.dataset.etat = "";
        });
        await fresh.setInputFiles("#fichier", guide);
        await fresh.waitForFunction(() => document.body.dataset.etat === "converti");
        if (what === "the sample guide") await fresh.click("#liens summary");
        const after = await axeViolations(fresh);
        expect(after.length === 0, `axe-core at ${width} px, ${scheme}, after converting ${what}: ${after.join("; ")}`);
      }
      await fresh.close();
    }
  }
  console.log("ok: axe-core finds no serious or critical violation, before and after a conversion, at 1280 and 390 px");

  // The dark scheme: the tool turns dark, the preview keeps the page as it
  // is.
  const luminance = (rgb) => {
    const [r, g, b] = rgb.match(/\d+/g).map(Number);
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  };
  const colours = async () =>
    page.evaluate(() => {
      const cadre = document.getElementById("cadre");
      const doc = cadre.contentDocument;
      return {
        background: getComputedStyle(document.body).backgroundColor,
        text: getComputedStyle(document.body).color,
        frame: getComputedStyle(cadre).backgroundColor,
        pageText: getComputedStyle(doc.querySelector("font") || doc.body).color,
        pageBackground: getComputedStyle(doc.documentElement).backgroundColor,
      };
    });
  await convertAndCompare(sample);
  await waitShown("Main.html");
  const light = await colours();
  await page.emulateMedia({ colorScheme: "dark" });
  const dark = await colours();
  expect(
    luminance(light.background) > 0.8 && luminance(dark.background) < 0.2 && luminance(dark.text) > 0.7,
    `the tool follows the dark colour scheme (${JSON.stringify(dark)})`,
  );
  expect(
    dark.frame === light.frame && dark.pageText === light.pageText && dark.pageBackground === light.pageBackground,
    `the preview keeps the page's colours in the dark scheme (${JSON.stringify(dark)} ${JSON.stringify(light)})`,
  );
  // The placeholders (the prefix's, the filter's) are readable, light and
  // dark: a contrast of 4.5:1 or more with their field.
  const contrast = (a, b) => {
    const lin = (rgb) => {
      const [r, g, bl] = rgb
        .match(/[\d.]+/g)
        .map(Number)
        .map((c) => {
          const v = c / 255;
          return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
      return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    };
    const [x, y] = [lin(a), lin(b)].sort((m, n) => n - m);
    return (x + 0.05) / (y + 0.05);
  };
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    const fields = await page.evaluate(() =>
      ["prefixe", "filtre"].map((id) => {
        const field = document.getElementById(id);
        return {
          id,
          text: getComputedStyle(field, "::placeholder").color,
          field: getComputedStyle(field).backgroundColor,
        };
      }),
    );
    for (const f of fields) {
      const ratio = contrast(f.text, f.field);
      expect(
        ratio >= 4.5,
        `the ${f.id} placeholder has a contrast of 4.5:1 or more, ${scheme} (${ratio.toFixed(2)}: ${f.text} on ${f.field})`,
      );
    }
  }
  // The screenshots: the sample guide converted, on a desktop and on a
  // phone, in the dark scheme and in the light one, as the user sees them
  // right after the conversion (a desktop scrolled back to the top).
  for (const [scheme, width, file] of [
    ["dark", 1280, darkScreenshot],
    ["dark", 390, darkNarrowScreenshot],
    ["light", 390, narrowScreenshot],
  ]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize({ width, height: width > 1000 ? 860 : 844 });
    await convertAndCompare(sample);
    await waitShown("Main.html");
    await page.evaluate((desktop) => {
      document.activeElement.blur();
      if (desktop) window.scrollTo(0, 0);
    }, width > 1000);
    await page.screenshot({ path: file });
  }
  await page.emulateMedia({ colorScheme: "light" });
  await page.setViewportSize({ width: 1280, height: 860 });
  console.log("ok: the tool has a dark scheme, and the preview keeps the pages as they are");

  // Opened from file://, the page says within a second that it must be
  // served, and the command that serves it.
  const fromFile = await context.newPage();
  await fromFile.goto(pathToFileURL(join(resolve(webFolder), "index.html")).href);
  await until(
    fromFile,
    "opened from a file, the page says it must be served, with the command",
    () => document.getElementById("bilan").textContent.includes("python3 -m http.server --bind 127.0.0.1 -d"),
    null,
    1000,
  );
  expect(await fromFile.isDisabled("#fichier"), "opened from a file, the picker is disabled");
  // The command is code, broken at its blanks only, on a phone too.
  for (const width of [1280, 360]) {
    await fromFile.setViewportSize({ width, height: 844 });
    const command = await fromFile.evaluate(() => {
      const code = document.querySelector("#bilan code");
      return {
        text: code ? code.textContent : "",
        broken: code
          ? [...code.querySelectorAll("span")].filter((s) => s.getClientRects().length !== 1).map((s) => s.textContent)
          : [],
        wide: document.documentElement.scrollWidth,
      };
    });
    expect(
      command.text.startsWith("python3 -m http.server --bind 127.0.0.1 -d '") &&
        command.broken.length === 0 &&
        command.wide <= width,
      `at ${width} px the command to serve the page is code, no word of it broken (${JSON.stringify(command)})`,
    );
  }
  await fromFile.close();

  // Offline once loaded, in a browser that keeps the page's service worker:
  // the page converts (as the command line does) and zips with the network
  // gone, and loads again.
  {
    const offline = await startChromium({ acceptDownloads: true, downloadsPath: downloads });
    try {
      const tab = await offline.context.newPage();
      await tab.goto(`${origin}/index.html`);
      await until(
        tab,
        "the service worker takes the page",
        async () => {
          await navigator.serviceWorker.ready;
          return navigator.serviceWorker.controller !== null;
        },
        null,
        15000,
      );
      await offline.context.setOffline(true);
      for (const round of ["once loaded", "after a reload"]) {
        if (round === "after a reload") await tab.reload();
        await tab.setInputFiles("#fichier", sample);
        await until(tab, `offline ${round}, the sample guide converts`, () =>
          ["converti", "echec"].includes(document.body.dataset.etat),
        );
        const offlineRun = await tab.evaluate(() => ({
          etat: document.body.dataset.etat,
          statut: document.getElementById("statut").textContent,
          pages: window.pagesmithResult.guides[0].pages.map((p) => [p.name, String.fromCharCode(...p.bytes)]),
        }));
        const want = native(sample, "");
        expect(
          offlineRun.etat === "converti" &&
            offlineRun.statut === "exit status 0: converted, 2 warnings" &&
            offlineRun.pages.length === want.pages.size &&
            offlineRun.pages.every(([name, bytes]) => Buffer.from(bytes, "latin1").equals(want.pages.get(name))),
          `offline ${round}, the page converts as the command line does (${offlineRun.statut})`,
        );
        const [offlineZip] = await Promise.all([tab.waitForEvent("download"), tab.click("#telecharger")]);
        const offlineDiffers = treeDifference(await zipFiles(JSZip, readFileSync(await offlineZip.path())), sampleSite);
        expect(offlineDiffers === "", `offline ${round}, the page zips the site (${offlineDiffers})`);
      }
    } finally {
      await offline.close();
    }
  }
  console.log("ok: offline once loaded the page converts and zips; from a file it says how to serve it");

  // A dropped folder gives its guides at any depth, and nothing else; they
  // are read from the folder again at each run.
  const dropped = join(work, "dropped");
  mkdirSync(join(dropped, "deeper"), { recursive: true });
  writeFileSync(join(dropped, "first.guide"), readFileSync(first));
  writeFileSync(join(dropped, "deeper", "Second.guide"), readFileSync(second));
  writeFileSync(join(dropped, "notes.txt"), "not a guide\n");
  // Guides named without .guide, which begin as guides do.
  writeFileSync(join(dropped, "Amiga"), "@database Amiga\n@node Main\nA\n@endnode\n");
  writeFileSync(join(dropped, "deeper", "nintendo"), "@DATABASE nintendo\n@node Main\nN\n@endnode\n");
  writeFileSync(join(dropped, "readme"), "Read me first\n");
  const drop = async (folder = dropped) => {
    await page.locator("#depot").scrollIntoViewIfNeeded();
    const box = await page.locator("#depot").boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    const cdp = await context.newCDPSession(page);
    for (const type of ["dragEnter", "dragOver", "drop"])
      await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
    await cdp.detach();
  };
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await drop();
  await until(page, "a dropped folder converts", () => document.body.dataset.etat === "converti");
  const fromFolder = await readResult();
  expect(
    fromFolder.guides.map((g) => g.name).join() === "Amiga,Second.guide,nintendo,first.guide",
    `a dropped folder gives its guides, by name or by their @database, and not its other files (${fromFolder.guides.map((g) => g.name)})`,
  );
  expect(
    fromFolder.bilan.includes("2 other files skipped, not guides (notes.txt, readme)"),
    `the files of the folder that are not guides are counted and named (${fromFolder.bilan})`,
  );
  writeFileSync(join(dropped, "deeper", "Second.guide"), "@node Changed\nnew\n@endnode\n");
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await page.click("#convertir");
  await until(page, "a dropped folder converts again", () => document.body.dataset.etat === "converti");
  const refolded = await readResult();
  expect(
    refolded.guides
      .find((g) => g.name === "Second.guide")
      .pages.map((p) => p.name)
      .join() === "Changed.html",
    `Convert again reads a dropped folder's guide as it is now (${refolded.bilan})`,
  );
  console.log("ok: a dropped folder gives its guides, read again at each run");

  // A dropped collection: the zip, downloaded and unpacked, is the tree that
  // the command line's pagesmith-site writes for the folder, file for file
  // and byte for byte (its subfolders kept, the links to its picture among
  // the files that are not guides).
  const collection = resolve(webFolder, "../../examples/collection");
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await drop(collection);
  await until(page, "a dropped collection converts", () => document.body.dataset.etat === "converti");
  const [collectionZip] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const collectionUnpacked = mkdtempSync(join(tmpdir(), "pagesmith-collection-"));
  const unzipped = spawnSync("unzip", ["-q", await collectionZip.path(), "-d", collectionUnpacked]);
  expect(unzipped.status === 0, `the collection's zip unpacks with unzip (${unzipped.stderr})`);
  const collectionSite = nativeSite(join(dirname(pagesmith), "pagesmith-site"), collection);
  // One folder, named after the folder dropped.
  const collectionDiffers = treeDifference(filesUnder(join(collectionUnpacked, "collection")), collectionSite);
  expect(
    collectionDiffers === "" && collectionSite.has("lessons/Lesson_1.guide/Main.html"),
    `the dropped collection's zip is the command line's site of the folder (${collectionDiffers})`,
  );
  rmSync(collectionUnpacked, { recursive: true, force: true });
  console.log(
    `ok: a dropped collection's zip is the command line's site, file for file (${collectionSite.size} files)`,
  );

  // "Convert again" reads the file again; picking the same file converts it
  // again, as it is now.
  const changing = guideFile("changing.guide", "@node One\none\n@endnode\n");
  // Starts a run as the user would, and waits for its end.
  const runBy = async (what, start) => {
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await start();
    await until(page, what, () => ["converti", "echec"].includes(document.body.dataset.etat));
    return readResult();
  };
  const picked = await runBy("a guide picked from the disk converts", () => page.setInputFiles("#fichier", changing));
  expect(picked.guides[0].pages.map((p) => p.name).join() === "One.html", "the guide picked from the disk converts");
  const again = await runBy("Convert again converts", () => page.click("#convertir"));
  expect(again.guides[0].pages.map((p) => p.name).join() === "One.html", "Convert again converts the file again");
  writeFileSync(changing, "@node Two\ntwo\n@endnode\n");
  const changed = await runBy("Convert again after a change ends", () => page.click("#convertir"));
  expect(
    changed.guides[0].pages.some((p) => p.name === "Two.html") ||
      changed.bilan.includes("Pick it again (the same file converts again)"),
    `a changed file is converted as it is now, or the page says to pick it again (${changed.bilan})`,
  );
  if (!changed.guides[0].pages.some((p) => p.name === "Two.html")) {
    // The last good result stays on screen under the message.
    expect(
      changed.guides[0].pages.map((p) => p.name).join() === "One.html" &&
        (await shown()) === "One.html" &&
        changed.bilan.includes("shown: its last result"),
      `a guide that cannot be read again keeps its last result on screen (${changed.bilan}; ${await shown()})`,
    );
  }
  console.log(
    `ok: a changed file ${changed.bilan.includes("Pick it again") ? "keeps its last result, and is to be picked again" : "is read as it is now"}`,
  );
  const repicked = await runBy("the same file picked again converts", () => page.setInputFiles("#fichier", changing));
  expect(
    repicked.guides[0].pages.map((p) => p.name).join() === "Two.html",
    "picking the same file again converts it as it is now",
  );
  console.log("ok: Convert again reads the file again, and the same file picked again converts");

  // Busy states while a guide of 20,000 nodes converts and while its zip is
  // built, and a page that answers while its list is drawn; its pages in
  // the guide's order, and the filter box.
  const many = guideFile("many.guide", manyNodes(20000));
  await page.evaluate(() => {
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
    // The longest task of the page since the last run started (the file
    // given by the check, before, is not the page's work).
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
  // The longest task of the page while the check does something, once the
  // browser has reported the tasks of that time.
  const longestWhile = async (action) => {
    await page.evaluate(() => window.restart());
    await action();
    await page.waitForTimeout(300);
    return page.evaluate(() => window.longest);
  };
  const manyRun = await runInPage([many]);
  compare(manyRun.guides[0], many, "", "a guide of 20,000 nodes");
  const seenConverting = await page.evaluate(() => window.seen);
  expect(
    seenConverting.some((t) => /^Converting many\.guide \(\d+\.\d [KM]B\)\.\.\.$/.test(t)),
    `the page shows that it converts the guide, with its name and size (${seenConverting.slice(0, 3)})`,
  );
  await page.waitForSelector("#pages[data-complet]", { state: "attached", timeout: 60000 });
  const longest = await page.evaluate(() => window.longest);
  expect(
    longest < 200,
    `no task over 200 ms while 20,000 nodes convert and are listed (longest ${longest.toFixed(0)} ms)`,
  );
  expect(manyRun.guides[0].firstPage === "main.html", "the guide's first node is the first page");
  await waitShown("main.html");
  const firstListed = await page.$$eval("#pages button", (b) => b.slice(0, 12).map((x) => x.dataset.nom));
  expect(
    firstListed.join() ===
      ["main", ...Array.from({ length: 11 }, (_, i) => `Node${i + 1}`)].map((n) => `${n}.html`).join(),
    `20,000 pages are listed in the guide's order (${firstListed.slice(0, 4)}...)`,
  );
  expect(await page.isVisible("#filtre"), "a long list has a filter box");
  await page.fill("#filtre", "node1999");
  await until(page, "the filter keeps 11 pages", () => document.querySelectorAll("#pages button").length === 11);
  expect(
    (await page.textContent("#nombre")) === "(11 of 20000)",
    "the filter keeps the matching pages and counts them",
  );
  await page.fill("#filtre", "zzz");
  await until(
    page,
    "a filter that matches nothing says so",
    () => document.getElementById("aucune").textContent !== "",
  );
  expect(
    (await page.isVisible("#aucune")) &&
      (await page.textContent("#aucune")) === 'No page matches "zzz"' &&
      (await page.isHidden("#pages")) &&
      (await page.textContent("#nombre")) === "(0 of 20000)",
    `a filter that matches nothing says "No page matches" in place of an empty list (${await page.textContent("#aucune")})`,
  );
  // Each keystroke in the filter, then emptying it, then a page far down
  // the list shown: no task of the page over 200 ms.
  await page.fill("#filtre", "");
  const typing = await longestWhile(async () => {
    await page.focus("#filtre");
    for (const key of ["n", "o", "d", "e", "1", "9", "9", "9", "9"]) await page.keyboard.press(key);
    expect((await page.textContent("#nombre")) === "(1 of 20000)", "typing in the filter narrows the list");
    for (let i = 0; i < 9; i++) await page.keyboard.press("Backspace");
    await page.keyboard.press("x");
    await page.keyboard.press("Backspace");
  });
  expect(
    typing < 200,
    `no task over 200 ms while typing in the filter of 20,000 pages (longest ${typing.toFixed(0)} ms)`,
  );
  expect((await page.textContent("#nombre")) === "(20000)", "an emptied filter lists every page again");
  const previewing = await longestWhile(async () => {
    await page.$eval("#pages", (l) => {
      l.scrollTop = l.scrollHeight;
    });
    await page.click('#pages button[data-nom="Node19999.html"]');
    await waitShown("Node19999.html");
  });
  expect(
    previewing < 200,
    `no task over 200 ms while scrolling to the end and previewing (longest ${previewing.toFixed(0)} ms)`,
  );
  await page.evaluate(() => {
    window.seen = [];
  });
  const downloadsSeen = [];
  page.on("download", (d) => downloadsSeen.push(d));
  await page.evaluate(() => window.restart());
  const [manyZip] = await Promise.all([
    page.waitForEvent("download", { timeout: 120000 }),
    page.evaluate(() => {
      const bouton = document.getElementById("telecharger");
      bouton.click();
      bouton.click();
    }),
  ]);
  await until(page, "the zip is offered", () => document.body.dataset.zip === "pret", null, 120000);
  await page.waitForTimeout(300);
  const zipping = [await page.evaluate(() => window.longest)];
  // A later click as well: the page's work must not grow with each zip.
  for (let again = 0; again < 2; again++) {
    zipping.push(
      await longestWhile(async () => {
        await Promise.all([page.waitForEvent("download", { timeout: 120000 }), page.click("#telecharger")]);
        await until(page, "the zip is offered again", () => document.body.dataset.zip === "pret", null, 120000);
      }),
    );
  }
  expect(
    zipping.every((t) => t < 200),
    `no task over 200 ms while the zip of 20,000 pages is built, first click or later (longest ${zipping.map((t) => t.toFixed(0))} ms)`,
  );
  const seenZipping = await page.evaluate(() => window.seen);
  expect(
    seenZipping.some((t) => /^true:Building the zip: \d+ %$/.test(t)),
    `the zip button is disabled and shows the progress while the zip is built (${seenZipping.slice(-2)})`,
  );
  expect(
    downloadsSeen.length === 3,
    `two clicks on the button give one zip, and each later click one (${downloadsSeen.length})`,
  );
  const manyZipped = await JSZip.loadAsync(readFileSync(await manyZip.path()));
  const manyNames = Object.keys(manyZipped.files).filter((n) => !manyZipped.files[n].dir);
  const searchNames = manyNames.filter((n) => n === "many/search.html" || n.startsWith("many/search/"));
  expect(
    manyNames.filter((n) => /^many\/many\.guide\/[^/]+\.html$/.test(n) && n !== "many/many.guide/index.html").length ===
      20000 && manyNames.length - searchNames.length === 20005,
    `the zip holds the 20,000 pages in the guide's folder, its entry page and log, and the site's three files (${manyNames.length - searchNames.length})`,
  );
  expect(
    ["search.html", "search/index.js", "search/search.js"].every((n) => searchNames.includes(`many/${n}`)) &&
      searchNames.filter((n) => /^many\/search\/t\/[0-9a-f]{16}\.js$/.test(n)).length === 1 &&
      searchNames.some((n) => /^many\/search\/w\/_[a-z0-9]+\.js$/.test(n)),
    `the zip holds the site's search: its page, program, index, the guide's texts and the words' parts (${searchNames.length} files)`,
  );
  console.log(
    `ok: a guide of 20,000 nodes shows the page busy, lists in the guide's order and zips once (longest task ${longest.toFixed(0)} ms)`,
  );

  // Switching between a guide of 20,000 nodes and a small one converted
  // with it: no task over 200 ms either way.
  const pair = await runInPage([many, sample]);
  expect(pair.guides.length === 2, "a guide of 20,000 nodes converts together with another");
  for (const [index, name] of [
    ["1", "Main.html"],
    ["0", "main.html"],
  ]) {
    const switching = await longestWhile(async () => {
      await page.selectOption("#guides", index);
      await waitShown(name);
    });
    expect(
      switching < 200,
      `no task over 200 ms while switching to guide ${index} (longest ${switching.toFixed(0)} ms)`,
    );
  }
  console.log(
    "ok: no task over 200 ms on a guide of 20,000 nodes: converting, listing, filtering, switching, previewing",
  );

  // A large guide converts in the worker while the page stays responsive.
  const big = readFileSync(sample, "latin1");
  let node = 0;
  let text = "";
  while (text.length < 4 * 1024 * 1024) text += big.replace(/@node (\w+)/g, (_, n) => `@node ${n}${node++}`);
  const bigPath = guideFile("big.guide", Buffer.from(text, "latin1"));
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await page.setInputFiles("#fichier", {
    name: "big.guide",
    mimeType: "application/octet-stream",
    buffer: readFileSync(bigPath),
  });
  const delay = await page.evaluate(
    () =>
      new Promise((ok) => {
        const t = performance.now();
        setTimeout(() => ok(performance.now() - t), 0);
      }),
  );
  expect(delay < 500, `the page answers while a 4 MiB guide converts (${delay.toFixed(0)} ms)`);
  await until(page, "the 4 MiB guide converts", () => document.body.dataset.etat === "converti", null, 120000);
  await convertAndCompare(bigPath, "", "a 4 MiB guide");
  console.log("ok: a 4 MiB guide converts without freezing the page");

  // A page of a megabyte: the preview shows its first part at once, and the
  // whole page when asked.
  let long = '@node Main "One long node"\n';
  for (let n = 0; long.length < 1024 * 1024; n++) long += `line ${n} of a long node, @{b}bold@{ub} @{"on" link Next}\n`;
  const longPath = guideFile("long.guide", `${long}the last line\n@endnode\n@node Next\nnext\n@endnode\n`);
  await convertAndCompare(longPath);
  await waitShown("Main.html");
  const partial = await page.evaluate(() => ({
    note: document.getElementById("partiel").hidden ? "" : document.getElementById("partiel").textContent,
    length: document.getElementById("cadre").contentDocument.body.textContent.length,
    longest: window.longest,
  }));
  expect(
    /^Main\.html is 1\.\d MB: the preview shows its first 25\d\.\d KB\. Show the whole page$/.test(partial.note) &&
      partial.length < 300 * 1024,
    `a page of a megabyte is previewed in part, and the page says so (${partial.note})`,
  );
  expect(partial.longest < 500, `the page answers while it is shown (longest task ${partial.longest.toFixed(0)} ms)`);
  await cadre.locator('a:text-is("on")').first().click();
  await waitShown("Next.html");
  expect(await page.locator("#partiel").isHidden(), "a small page is previewed whole");
  await page.click('#pages button[data-nom="Main.html"]');
  await waitShown("Main.html");
  await page.click("#partiel-tout");
  await until(page, "the whole page is asked for", () => document.getElementById("partiel").hidden);
  await cadre.locator("text=the last line").waitFor();
  // The rest of a large page comes a piece at a time, each a block of its own
  // that is laid out once in sight (and so has no innerText till then).
  expect(
    (await cadre.locator("pre").last().textContent()).trimEnd().endsWith("the last line"),
    "the whole page is shown when asked",
  );
  console.log(
    `ok: a page of a megabyte is previewed in part at once, and whole when asked (longest task ${partial.longest.toFixed(0)} ms)`,
  );

  // A converter that cannot be loaded is told as such, and the page goes on.
  // (The page compiles the converter once: loaded again, it must fetch it.)
  await page.route("**/pagesmith.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  await page.reload();
  const unloaded = await runInPage([sample]);
  await page.unroute("**/pagesmith.wasm");
  expect(
    unloaded.etat === "echec" &&
      unloaded.statut.startsWith("the converter could not run: ") &&
      unloaded.guides[0].pages.length === 0,
    `a converter that cannot be loaded is said not to run (${unloaded.statut})`,
  );
  await convertAndCompare(sample, "", "the sample guide once the converter loads again");

  if (guidesFolder) {
    const guides = readdirSync(guidesFolder)
      .filter((n) => statSync(join(guidesFolder, n)).isFile())
      .sort();
    for (const name of guides) await convertAndCompare(resolve(guidesFolder, name), "", name);
    console.log(`ok: ${guides.length} guides of ${guidesFolder} convert as on the command line`);
    // All of them picked together: the zip is the command line's site of
    // the folder.
    const paths = guides.map((name) => resolve(guidesFolder, name));
    await runInPage(paths);
    const [guidesZip] = await Promise.all([
      page.waitForEvent("download", { timeout: 120000 }),
      page.click("#telecharger"),
    ]);
    const guidesDiffer = treeDifference(await zipFiles(JSZip, readFileSync(await guidesZip.path())), siteOf(paths));
    expect(
      guidesDiffer === "",
      `the zip of the ${guides.length} guides together is their native site (${guidesDiffer})`,
    );
    console.log(`ok: the zip of the ${guides.length} guides picked together is the command line's site of them`);
  }
  expect(errors.length === 0, `no script error in the page (${errors.join("; ")})`);
  expect(missing.length === 0, `the page asks for no missing file, its favicon included (${missing.join(", ")})`);
  console.log(
    `web check: ${checks} checks passed; screenshots: ${[screenshot, narrowScreenshot, darkScreenshot, darkNarrowScreenshot].join(", ")}`,
  );
} finally {
  await close();
  server.close();
  rmSync(downloads, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
}
