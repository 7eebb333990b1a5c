// The web page's behaviours as named tests in headless Chromium, each from a
// fresh page in a fresh browser context (and so a fresh store), so that one
// failure does not hide the rest: what the user keeps across Back, reload
// and a new visit, the page opened from a file, the warnings in words, the
// size of targets on a phone. Every page records its long tasks from its
// start (a long-task observer), for the tests that measure them.
//
//   node web-tests.mjs WEB_FOLDER PAGESMITH OUT_FOLDER [NAME_PART]
//
// OUT_FOLDER receives a screenshot of each failed test; NAME_PART runs only
// the tests whose name holds it. A test may return figures (its longest
// task), printed beside its name. Closes with "N passed, N failed".
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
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
import { startBrowser } from "./chromium.mjs";

const [webFolder, pagesmith, outFolder, only] = process.argv.slice(2);
if (!webFolder || !pagesmith || !outFolder) {
  console.error("usage: node web-tests.mjs WEB_FOLDER PAGESMITH OUT_FOLDER [NAME_PART]");
  process.exit(2);
}
mkdirSync(outFolder, { recursive: true });
const here = new URL(".", import.meta.url).pathname;
const sample = resolve(here, "../examples/sample.guide");
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const JSZip = createRequire(import.meta.url)(resolve(webFolder, "../../web/node_modules/jszip"));
// The zip that the page gives on a click of its button, as files by path.
async function zipOfPage(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  return zipFiles(JSZip, readFileSync(await download.path()));
}
const work = mkdtempSync(join(tmpdir(), "pagesmith-tests-"));
// A guide given as text, written to a file of that name.
const { guideFile, newFolder } = guideWriter(work, "latin1");

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

const tests = [];
function test(name, run) {
  tests.push({ name, run });
}

// The helpers a test uses on its page.
function helpers(page) {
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
function sameAsNative(pages, guidePath, what) {
  const want = nativeRun(pagesmith, guidePath, "");
  expect(pages.length === want.pages.size, `${what}: ${pages.length} pages, ${want.pages.size} natively`);
  for (const [name, bytes] of pages) {
    expect(Buffer.from(bytes, "latin1").equals(want.pages.get(name)), `${what}: ${name} is the native page`);
  }
}
const pagesOf = (page, index = 0) =>
  page.evaluate(
    (i) => window.pagesmithResult.guides[i].pages.map((p) => [p.name, String.fromCharCode(...p.bytes)]),
    index,
  );

// Makes reading the file of that name take 3 s in the context's pages;
// window.lenteLue is true once it is read.
function slowRead(context, name) {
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
function countSiteWorkers() {
  const Travailleur = window.Worker;
  window.sites = 0;
  window.Worker = function (url, options) {
    if (String(url).includes("batisseur")) window.sites += 1;
    return new Travailleur(url, options);
  };
}

// --- Nothing lost: history, the store, leaving.

test("Back and Forward walk the pages of the preview and never leave the tool while a run is shown", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/before.html`);
  await page.click("text=To Pagesmith");
  await page.waitForURL(/index\.html$/);
  await h.convert(sample);
  await h.waitShown("Main.html");
  await h.cadre.locator("text=The first chapter").click();
  await h.waitShown("Chapter1.html");
  await h.cadre.locator("text=chapter two").click();
  await h.waitShown("Chapter2.html");
  for (const name of ["Chapter1.html", "Main.html"]) {
    await page.goBack();
    await h.waitShown(name);
  }
  expect(await page.isDisabled("#retrace"), "Retrace is disabled on the first page of the run");
  // One Back more: the entry of the tool before the run, which still shows
  // the run.
  await page.goBack();
  expect(page.url().endsWith("/index.html"), `Back from the first page stays in the tool (${page.url()})`);
  expect((await h.state()).shown === "Main.html", "the run is still shown");
  for (const name of ["Main.html", "Chapter1.html", "Chapter2.html"]) {
    await page.goForward();
    await h.waitShown(name);
  }
  await page.click("#retrace");
  await h.waitShown("Chapter1.html");
});

test("a reload shows the last run again, on the page shown, its pages byte for byte", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  await h.cadre.locator("text=notes on the text").click();
  await h.waitShown("Notes.html");
  await h.waitKept();
  const zipBefore = await zipOfPage(page);
  const before = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    console: document.getElementById("console").textContent,
    liens: document.getElementById("liens-titre").textContent,
  }));
  await page.reload();
  await h.until("the run comes back", () => document.body.dataset.reserve === "restaure");
  await h.waitShown("Notes.html");
  const after = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    console: document.getElementById("console").textContent,
    liens: document.getElementById("liens-titre").textContent,
  }));
  expect(after.console === before.console, "the console comes back as it was");
  expect(after.bilan === before.bilan, `the outcome comes back as it was (${after.bilan})`);
  expect(after.liens === before.liens, "the links report comes back as it was");
  sameAsNative(await pagesOf(page), sample, "the run brought back");
  // The site is made again from the guide kept with the run.
  const zipDiffers = treeDifference(await zipOfPage(page), zipBefore);
  expect(zipBefore.size > 0 && zipDiffers === "", `the zip after the reload is the zip before it (${zipDiffers})`);
  expect(
    (await page.textContent("#garde")).startsWith("Brought back from this browser"),
    "the page says the run was brought back",
  );
  // Back still walks the pages of the run brought back.
  await page.goBack();
  await h.waitShown("Main.html");
});

test("a run kept without its guides' bytes, as the page kept runs before making their site, says to pick them again", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  await h.waitKept();
  // The record of the guide as it was kept then: no bytes of the guide.
  await page.evaluate(
    () =>
      new Promise((ok, ko) => {
        const demande = indexedDB.open("pagesmith", 1);
        demande.onerror = () => ko(demande.error);
        demande.onsuccess = () => {
          const magasin = demande.result.transaction("dernier-tour", "readwrite").objectStore("dernier-tour");
          const lu = magasin.get("guide-0");
          lu.onsuccess = () => {
            delete lu.result.morceauxDuGuide;
            magasin.put(lu.result, "guide-0");
            magasin.delete("guide-0-0");
            magasin.transaction.oncomplete = () => ok();
          };
        };
      }),
  );
  await page.reload();
  await h.until("the run comes back", () => document.body.dataset.reserve === "restaure");
  const says = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    zip: document.getElementById("zip-contenu").textContent,
  }));
  expect(
    says.bilan.includes("pick them again") && says.zip.includes("pick them again"),
    `the page says what to do (${says.bilan})`,
  );
  sameAsNative(await pagesOf(page), sample, "the run brought back without its site");
});

test("a new visit shows the last run on the page last shown; Forget clears it", async ({ page, context, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  await h.cadre.locator("text=The first chapter").click();
  await h.waitShown("Chapter1.html");
  await h.waitKept();
  await page.close();
  const visit = await context.newPage();
  const v = helpers(visit);
  await visit.goto(`${origin}/index.html`);
  await v.until("the run comes back on a new visit", () => document.body.dataset.reserve === "restaure");
  await v.waitShown("Chapter1.html");
  await visit.click("#oublier");
  await v.until("the run is forgotten", () => document.body.dataset.reserve === "efface");
  expect(await visit.isHidden("#resultat"), "the result is taken off the screen");
  expect(await visit.isDisabled("#convertir"), "nothing is left to convert again");
  await visit.reload();
  await visit.waitForTimeout(500);
  const left = await visit.evaluate(
    () =>
      new Promise((ok) => {
        const open = indexedDB.open("pagesmith");
        open.onsuccess = () => {
          const count = open.result.transaction("dernier-tour").objectStore("dernier-tour").count();
          count.onsuccess = () => ok(count.result);
        };
      }),
  );
  expect(left === 0, `the store holds nothing once the run is forgotten (${left} records)`);
  expect(await visit.isHidden("#resultat"), "after Forget, a reload shows no run");
});

test("leaving asks first only while a run is under way or was not kept", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  const asks = () =>
    page.evaluate(() => {
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
  expect(!(await asks()), "nothing to lose before a run");
  let text = "@database big.guide\n";
  for (let n = 0; n < 20000; n++) text += `@node N${n}\nnode ${n}\n@endnode\n`;
  await page.setInputFiles("#fichier", guideFile("big.guide", text));
  await h.until("the run starts", () => document.body.dataset.etat === "en-cours");
  expect(await asks(), "a run under way would be lost");
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
  await h.waitKept();
  expect(!(await asks()), "a run kept in the browser is not lost");
});

// --- Finding pages by title and by text.

// A guide of titled nodes (one with text that looks like HTML, which the
// pages show as text), and 45 more so that the list has its filter.
function titledGuide() {
  let text = '@database titled.guide\n@node Main "Contents"\n@{"Colour" link C1} @{"Other" link C2}\n@endnode\n';
  text += '@node C1 "100% Color"\nText about hues, and a rare word: Zanzibar.\n@endnode\n';
  text += '@node C2 "Colophon"\nLine one\nThe quick zanzibar fox &amp; <b>dog</b>.\n@endnode\n';
  for (let n = 0; n < 45; n++) text += `@node P${n} "Page number ${n}"\npage ${n}\n@endnode\n`;
  return guideFile("titled.guide", text);
}

test("the list shows each page's title with its file name beside, and the filter matches both", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(titledGuide());
  const listed = () =>
    page.$$eval("#pages button", (b) => b.map((x) => [x.querySelector(".titre-page").textContent, x.dataset.nom]));
  const first = await listed();
  expect(
    JSON.stringify(first.slice(0, 3)) ===
      JSON.stringify([
        ["Contents", "Main.html"],
        ["100% Color", "C1.html"],
        ["Colophon", "C2.html"],
      ]),
    `titles first, names beside (${JSON.stringify(first.slice(0, 3))})`,
  );
  for (const [typed, want] of [
    ["Color", ["C1.html"]],
    ["colo", ["C1.html", "C2.html"]],
    ["c2.html", ["C2.html"]],
    ["number 4", ["P4.html", "P40.html", "P41.html", "P42.html", "P43.html", "P44.html"]],
  ]) {
    await page.fill("#filtre", typed);
    const names = (await listed()).map(([, name]) => name);
    expect(JSON.stringify(names) === JSON.stringify(want), `the filter "${typed}" keeps ${want} (${names})`);
  }
});

test("typing in the list moves to the first title that begins with the letters typed", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(titledGuide());
  const focused = () => page.evaluate(() => document.activeElement.dataset.nom);
  await page.focus('#pages button[data-nom="Main.html"]');
  for (const [keys, want] of [
    ["c", "C2.html"],
    ["1", "C1.html"],
    ["page number 1", "P1.html"],
    ["co", "Main.html"],
  ]) {
    await page.waitForTimeout(1100);
    await page.keyboard.type(keys, { delay: 30 });
    expect((await focused()) === want, `typing "${keys}" moves to ${want} (${await focused()})`);
  }
  await page.keyboard.press("Enter");
  await h.waitShown("Main.html");
});

test("a search over every page of every guide lists title, guide and line, and opens the page at the match", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const other = guideFile(
    "other.guide",
    '@database other.guide\n@node Main "Elsewhere"\nNo such word.\n@endnode\n@node Far "Far away"\nzanzibar again\n@endnode\n',
  );
  await page.goto(`${origin}/index.html`);
  await h.convert([titledGuide(), other]);
  await page.fill("#cherche", "ZANZIBAR");
  await page.press("#cherche", "Enter");
  await h.until("the search ends", () => document.getElementById("trouves").dataset.fini !== undefined);
  const found = await page.$$eval("#trouves button", (b) =>
    b.map((x) => [
      x.querySelector("strong").textContent,
      x.querySelector(".ou").textContent,
      x.querySelector(".ligne").textContent,
    ]),
  );
  expect(
    JSON.stringify(found) ===
      JSON.stringify([
        ["100% Color", "titled.guide · C1.html", "Text about hues, and a rare word: Zanzibar."],
        ["Colophon", "titled.guide · C2.html", "The quick zanzibar fox &amp; <b>dog</b>."],
        ["Far away", "other.guide · Far.html", "zanzibar again"],
      ]),
    `each page that holds the words, with its guide and its line (${JSON.stringify(found)})`,
  );
  expect((await page.textContent("#recherche-bilan")) === '3 pages hold "zanzibar" in 2 guides.', "the count is told");
  await page.click("#trouves li:nth-child(2) button");
  await h.waitShown("C2.html");
  const marked = await page.evaluate(() => document.getElementById("cadre").contentDocument.getSelection().toString());
  expect(marked === "zanzibar", `the preview marks the match (${marked})`);
  await page.click("#trouves li:nth-child(3) button");
  await h.until("the other guide's page", () => document.getElementById("cadre").dataset.nom === "Far.html");
  expect((await page.inputValue("#guides")) === "1", "the result opens the other guide");
  await page.fill("#cherche", "no page has this");
  await page.press("#cherche", "Enter");
  await h.until("the search ends", () => document.getElementById("trouves").dataset.fini !== undefined);
  expect(
    (await page.textContent("#recherche-bilan")) === 'No page holds "no page has this".',
    "a search that finds nothing says so",
  );
});

// --- Sets of guides.

// Records, from now on, what the status line says and the progress bar's
// values, for the checks of a run.
const recordRun = (page) =>
  page.evaluate(() => {
    window.said = [];
    window.progress = [];
    const bilan = document.getElementById("bilan-texte");
    const progres = document.getElementById("progres");
    new MutationObserver(() => {
      if (window.said[window.said.length - 1] !== bilan.textContent) window.said.push(bilan.textContent);
    }).observe(bilan, { childList: true, characterData: true, subtree: true });
    new MutationObserver(() => {
      if (progres.hasAttribute("value")) window.progress.push(`${progres.value}/${progres.max}`);
    }).observe(progres, { attributes: true });
  });

// Three guides, two of which link to the third.
function linkedSet() {
  return [
    guideFile("a.guide", '@node Main "A"\n@{"hub" link hub.guide/Main} @{"hub" link hub.guide/Two}\n@endnode\n'),
    guideFile("b.guide", '@node Main "B"\n@{"hub" link hub.guide/Main} @{"lost" link Nowhere}\n@endnode\n'),
    guideFile("hub.guide", '@node Main "Hub"\nhub\n@endnode\n@node Two\ntwo\n@endnode\n@node Three\n3\n@endnode\n'),
  ];
}

test("a set's run has a determinate progress, told at its start and end", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await recordRun(page);
  await h.convert(linkedSet());
  await h.until("a page is shown", () => document.getElementById("cadre").dataset.guide !== undefined);
  const run = await page.evaluate(() => ({
    said: window.said,
    progress: window.progress,
    guide: document.getElementById("cadre").dataset.guide,
  }));
  expect(
    ["0/3", "1/3", "2/3"].every((p) => run.progress.includes(p)),
    `the bar counts the guides (${run.progress})`,
  );
  expect(
    run.said.length === 2 &&
      run.said[0] === "Converting 3 guides..." &&
      run.said[1].startsWith("3 guides, 3 converted"),
    `the status line says the start and the end of the run, nothing between (${JSON.stringify(run.said)})`,
  );
});

test("the table of a set's guides sorts by any column and each row opens its guide", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(linkedSet());
  const rows = () =>
    page.$$eval("#tableau-corps tr", (r) => r.map((x) => [...x.cells].map((c) => c.textContent).join("|")));
  expect(
    JSON.stringify(await rows()) ===
      JSON.stringify([
        "a.guide|0: converted|1|0|0|Remove",
        "b.guide|0: converted|1|0|1|Remove",
        "hub.guide|0: converted|3|0|0|Remove",
      ]),
    `a row per guide: status, pages, warnings, links that lead nowhere (${await rows()})`,
  );
  await page.click('#tableau-guides button[data-cle="pages"]');
  expect((await rows())[0].startsWith("a.guide") && (await rows())[2].startsWith("hub.guide"), "sorted by pages");
  expect((await page.getAttribute("#tableau-guides th:nth-child(3)", "aria-sort")) === "ascending", "the sort is told");
  await page.click('#tableau-guides button[data-cle="pages"]');
  expect((await rows())[0].startsWith("hub.guide"), "a second click sorts the other way");
  await page.click('#tableau-guides button[data-cle="morts"]');
  await page.click('#tableau-guides button[data-cle="morts"]');
  expect((await rows())[0].startsWith("b.guide"), "sorted by the links that lead nowhere, most first");
  await page.click('#tableau-corps button:text-is("b.guide")');
  await h.until("b.guide opens", () => document.getElementById("cadre").dataset.guide === "b.guide");
});

// Sets, each a folder of guides (name, text), and the guide it opens on.
const link = (to) => `@{"${to}" link ${to}/Main}`;
const opening = [
  [
    "a contents guide that links to every other, though another is linked to most",
    "docs",
    [
      ["BuiltIns.guide", `@node Main\n${link("Contents.guide")}\n@endnode\n`],
      [
        "Contents.guide",
        `@node Main\n${["BuiltIns", "Lexer", "Syntax", "Types"].map((g) => link(`${g}.guide`)).join(" ")}\n@endnode\n`,
      ],
      ["Lexer.guide", `@node Main\n${link("BuiltIns.guide")}\n@endnode\n`],
      ["Syntax.guide", `@node Main\n${link("BuiltIns.guide")}\n@endnode\n`],
      ["Types.guide", `@node Main\n${link("BuiltIns.guide")} ${link("Syntax.guide")}\n@endnode\n`],
    ],
    "Contents.guide",
  ],
  [
    "no guide links to another: the one named like the folder",
    "beta",
    [
      ["alpha.guide", "@node Main\nalpha\n@endnode\n"],
      ["beta.guide", "@node Main\nbeta\n@endnode\n"],
      ["Contents.guide", "@node Main\nc\n@endnode\n"],
    ],
    "beta.guide",
  ],
  [
    "as many links each: the one named Index",
    "manual",
    [
      ["a.guide", `@node Main\n${link("b.guide")}\n@endnode\n`],
      ["b.guide", `@node Main\n${link("a.guide")}\n@endnode\n`],
      ["Index.guide", `@node Main\n${link("a.guide")}\n@endnode\n`],
    ],
    "Index.guide",
  ],
  [
    "no link and no such name: the first",
    "misc",
    [
      ["one.guide", "@node Main\n1\n@endnode\n"],
      ["two.guide", "@node Main\n2\n@endnode\n"],
    ],
    "one.guide",
  ],
];
test("a set opens on its contents: the guide that links to most others, else one named like the folder, Contents, Index or Main", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  for (const [what, name, guides, want] of opening) {
    const folder = join(newFolder(), name);
    mkdirSync(folder);
    for (const [file, text] of guides) writeFileSync(join(folder, file), text);
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await page.setInputFiles("#dossier", folder);
    await h.until(`${what}: the folder converts`, () => document.body.dataset.etat === "converti");
    await h.until(`${what}: a page is shown`, () => document.getElementById("cadre").dataset.guide !== undefined);
    const guide = await page.evaluate(() => document.getElementById("cadre").dataset.guide);
    expect(guide === want, `${what}: the set opens on ${want} (${guide})`);
  }
});

// A click as a user's, the mouse at the element: Playwright's own checks
// before a click wait behind the page's queued work, and the run may end
// meanwhile.
async function clickAsUser(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// A guide whose conversion takes a while: Cancel comes while it converts.
function bigGuide(nodes = 20000) {
  let text = "@database big.guide\n";
  for (let n = 0; n < nodes; n++) text += `@node N${n}\nnode ${n}\n@endnode\n`;
  return guideFile("big.guide", text);
}
const whileConverting = (name) => document.getElementById("avance-texte").textContent.startsWith(`Converting ${name}`);

test("Cancel ends the run at once, the guide under way too, and keeps what was converted; for one guide too", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const [a, b, hub] = linkedSet();
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#fichier", [a, b, hub, bigGuide(200000)]);
  await h.until("big.guide converts", whileConverting, "big.guide", 60000);
  await clickAsUser(page, "#annuler");
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
  const result = await page.evaluate(() => ({
    guides: window.pagesmithResult.guides.map((g) => g.name),
    bilan: document.getElementById("bilan").textContent,
    site: window.pagesmithResult.site.filter((p) => p.endsWith("/index.html")),
  }));
  expect(
    result.guides.join() === "a.guide,b.guide,hub.guide",
    `the guides converted are kept, the one under way not (${result.guides})`,
  );
  expect(result.bilan.includes("cancelled after 3 of 4 guides"), `the outcome says so (${result.bilan})`);
  // The site, begun with every guide read, is made again of those kept.
  expect(
    result.site.join() === "a.guide/index.html,b.guide/index.html,hub.guide/index.html",
    `the site holds the guides converted alone (${result.site})`,
  );
  // One guide: its Cancel is there too, and the page says what came of it.
  await page.setInputFiles("#fichier", bigGuide(200000));
  await h.until("big.guide converts", whileConverting, "big.guide", 60000);
  expect(await page.isVisible("#annuler"), "one guide has its Cancel");
  await clickAsUser(page, "#annuler");
  await h.until("the run ends", () => document.body.dataset.etat === "annule", null, 60000);
  const bilan = await page.textContent("#bilan");
  expect(bilan === "Cancelled: big.guide was not converted.", `the page says so (${bilan})`);
  expect(await page.isHidden("#avance"), "the progress is gone");
});

test("a second Cancel stops the site, and the zip has a Cancel of its own", async ({ page, origin }) => {
  const h = helpers(page);
  const [a, b, hub] = linkedSet();
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#fichier", [a, b, hub, bigGuide(200000)]);
  // The guides are shown while their site is made, and Cancel stops it.
  await h.until(
    "the site is being made",
    () => document.getElementById("avance-texte").textContent.startsWith("Making the site"),
    null,
    120000,
  );
  await clickAsUser(page, "#annuler");
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
  const said = await page.evaluate(() => ({
    failure: window.pagesmithResult.siteFailure,
    zip: document.getElementById("zip-contenu").textContent,
    guides: window.pagesmithResult.guides.length,
  }));
  expect(
    said.failure === "Cancel stopped it" && said.guides === 4,
    `the site is said to be stopped, the guides shown (${said.failure}, ${said.guides} guides)`,
  );
  expect(said.zip.includes("Cancel stopped it"), `the zip's line says why there is none (${said.zip})`);
  // The zip of a large guide, stopped while it is built.
  await page.setInputFiles("#fichier", bigGuide(60000));
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 120000);
  await page.click("#telecharger");
  await h.until("the zip is being built", () => document.body.dataset.zip === "en-cours");
  await clickAsUser(page, "#annuler-zip");
  await h.until("the zip's work ends", () => document.body.dataset.zip === "annule");
  const after = await page.evaluate(() => ({
    enabled: !document.getElementById("telecharger").disabled,
    progress: document.getElementById("progres-zip").hidden,
    cancel: document.getElementById("annuler-zip").hidden,
  }));
  expect(
    after.enabled && after.progress && after.cancel,
    `the button is offered again, the progress gone (${JSON.stringify(after)})`,
  );
});

test("Cancel while guides are still being read starts no site of them when their reading ends", async ({
  page,
  context,
  origin,
}) => {
  const h = helpers(page);
  // b.guide takes 3 s to read; each site's worker started is counted.
  await slowRead(context, "b.guide");
  await context.addInitScript(countSiteWorkers);
  const [a, b] = linkedSet();
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#fichier", [a, bigGuide(), b]);
  await h.until("big.guide converts", whileConverting, "big.guide", 60000);
  await clickAsUser(page, "#annuler");
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
  await h.until("the slow guide is read", () => window.lenteLue === true);
  await page.waitForTimeout(300);
  const sites = await page.evaluate(() => window.sites);
  expect(sites === 1, `one site made, of the guide kept (${sites} started)`);
});

test("a zip built while a newer run is under way offers no zip of the old site once done", async ({
  page,
  context,
  origin,
}) => {
  const h = helpers(page);
  // The guide added takes 3 s to read, and so the run that adds it.
  await slowRead(context, "slow.guide");
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  // The page as the zip is done.
  await page.evaluate(() => {
    new MutationObserver((changes, observer) => {
      if (document.body.dataset.zip !== "pret") return;
      window.zipFait = { etat: document.body.dataset.etat, disabled: document.getElementById("telecharger").disabled };
      observer.disconnect();
    }).observe(document.body, { attributes: true, attributeFilter: ["data-zip"] });
  });
  await page.click("#telecharger");
  await page.setInputFiles("#ajout", guideFile("slow.guide", "@node Main\nslow\n@endnode\n"));
  await h.until("the zip is done", () => window.zipFait !== undefined);
  const during = await page.evaluate(() => window.zipFait);
  expect(during.etat === "en-cours", `the check needs the new run under way when the zip is done (${during.etat})`);
  expect(during.disabled, "the button offers no zip while the new run is under way");
  await h.until("the set grows", () => document.body.dataset.etat === "converti", null, 60000);
  expect(!(await page.isDisabled("#telecharger")), "the new run's zip is offered once it is made");
});

test("a screen reader hears the title of each page opened, and the zip's progress and end", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  await page.evaluate(() => {
    window.heard = [];
    const discret = document.getElementById("discret");
    new MutationObserver(() => window.heard.push(discret.textContent.trim())).observe(discret, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
  await h.cadre.locator("text=The first chapter").click();
  await h.waitShown("Chapter1.html");
  await page.goBack();
  await h.waitShown("Main.html");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  await download.path();
  await h.until("the zip is offered", () => document.body.dataset.zip === "pret");
  await page.waitForTimeout(200);
  const heard = await page.evaluate(() => window.heard);
  expect(heard[0] === "Chapter one" && heard[1] === "Pagesmith sample guide", `each page's title is said (${heard})`);
  // The zip: the guide's pages, entry and log, the index and the report (9
  // files), and the search's page, program, index, texts and words' parts.
  expect(
    heard.includes("Building the zip") && heard[heard.length - 1] === "The zip is ready: sample.zip, 33 files",
    `the zip is told (${heard})`,
  );
  expect((await page.getAttribute("#discret", "role")) === "status", "the words go to a status region");
});

test("a set grows by guides added, each converted once, their links followed afresh, and a guide is removed", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const [a, b, hub] = linkedSet();
  await page.goto(`${origin}/index.html`);
  await page.evaluate(() => {
    window.converted = [];
    const texte = document.getElementById("avance-texte");
    new MutationObserver(() => {
      const m = /^Converting (\S+)/.exec(texte.textContent);
      if (m && window.converted[window.converted.length - 1] !== m[1]) window.converted.push(m[1]);
    }).observe(texte, { childList: true, characterData: true, subtree: true });
  });
  await h.convert([a, b]);
  const dead = () =>
    page.evaluate(() => window.pagesmithResult.guides.map((g) => `${g.name}:${g.deadLinks.length}`).join());
  expect((await dead()) === "a.guide:2,b.guide:2", `links to the guide not yet there lead nowhere (${await dead()})`);
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await page.setInputFiles("#ajout", hub);
  await h.until("the set grows", () => document.body.dataset.etat === "converti");
  expect(
    (await dead()) === "a.guide:0,b.guide:1,hub.guide:0",
    `the links to the guide added are followed (${await dead()})`,
  );
  expect(
    JSON.stringify(await page.evaluate(() => window.converted)) === JSON.stringify(["a.guide", "b.guide", "hub.guide"]),
    `each guide converted once (${await page.evaluate(() => window.converted)})`,
  );
  sameAsNative(await pagesOf(page, 2), hub, "the guide added");
  await page.setInputFiles("#ajout", a);
  await h.until("a guide added twice is said to be there", () =>
    document.getElementById("bilan").textContent.includes("in the set already"),
  );
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  // Each site's worker started from now on is counted.
  await page.evaluate(countSiteWorkers);
  await page.click('#tableau-corps button[aria-label="Remove b.guide from the set"]');
  await h.until("the guide is removed", () => document.body.dataset.etat === "converti");
  await page.waitForTimeout(300);
  expect(
    (await page.evaluate(() => window.sites)) === 1,
    `the smaller set's site is made once (${await page.evaluate(() => window.sites)})`,
  );
  const left = await page.evaluate(() => window.pagesmithResult.guides.map((g) => g.name).join());
  expect(left === "a.guide,hub.guide", `the guide removed is no longer in the set (${left})`);
  expect((await page.$$("#tableau-corps tr")).length === 2, "nor in the table");
  expect((await page.evaluate(() => window.converted)).length === 3, "removing converts nothing");
  // A guide of the same name and size in another folder is another guide.
  const other = newFolder();
  mkdirSync(join(other, "copy"));
  writeFileSync(join(other, "copy", "a.guide"), readFileSync(a));
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await page.setInputFiles("#ajout-dossier", other);
  await h.until("the folder's guide is added", () => document.body.dataset.etat === "converti");
  const grown = await page.evaluate(() => window.pagesmithResult.guides.length);
  expect(grown === 3, `a guide named as one of the set, in another folder, is added (${grown} guides)`);
});

test("a folder is picked as a set, beside the file picker; its other files are skipped", async ({ page, origin }) => {
  const h = helpers(page);
  const folder = join(work, "picked");
  mkdirSync(join(folder, "deeper"), { recursive: true });
  writeFileSync(join(folder, "one.guide"), "@node Main\none\n@endnode\n");
  writeFileSync(join(folder, "deeper", "Two"), "@database Two\n@node Main\ntwo\n@endnode\n");
  writeFileSync(join(folder, "notes.txt"), "not a guide\n");
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#dossier", folder);
  await h.until("the folder converts", () => document.body.dataset.etat === "converti");
  const result = await page.evaluate(() => ({
    names: window.pagesmithResult.guides.map((g) => g.name).join(),
    bilan: document.getElementById("bilan").textContent,
  }));
  expect(result.names === "Two,one.guide", `the folder's guides, at any depth (${result.names})`);
  expect(
    result.bilan.includes("1 other file skipped, not guides (notes.txt)"),
    `the other files are said to be skipped (${result.bilan})`,
  );
});

test("the zip of a folder picked is the command line's site of that folder, file for file, byte for byte", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const collection = resolve(here, "../examples/collection");
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#dossier", collection);
  await h.until("the folder converts", () => document.body.dataset.etat === "converti");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const unpacked = mkdtempSync(join(tmpdir(), "pagesmith-picked-site-"));
  try {
    const unzip = spawnSync("unzip", ["-q", await download.path(), "-d", unpacked]);
    expect(unzip.status === 0, `the zip unpacks (${unzip.stderr})`);
    const want = nativeSite(join(dirname(pagesmith), "pagesmith-site"), collection);
    // unzip makes one folder, named after the folder picked, and the zip too.
    const unpackedNames = readdirSync(unpacked).join();
    expect(
      unpackedNames === "collection" && download.suggestedFilename() === "collection.zip",
      `the zip unpacks to one folder named after the set (${unpackedNames}, ${download.suggestedFilename()})`,
    );
    const differs = treeDifference(filesUnder(join(unpacked, "collection")), want);
    expect(differs === "", `the unpacked zip is pagesmith-site's tree of the folder (${differs})`);
    expect(
      want.has("links.tsv") && want.has("lessons/lesson_2.guide/index.html"),
      "the site compared has its report and subfolders",
    );
  } finally {
    rmSync(unpacked, { recursive: true, force: true });
  }
});

test("a link that leads nowhere says what the report says of it, and nothing untrue when two share a label", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const guide = guideFile(
    "dead.guide",
    '@node Main\n@{"gone" link Nowhere} @{"run" rx "go.rexx"} @{"more" link Other.guide/Main} @{"more" system "c:dir"}\n@endnode\n',
  );
  await page.goto(`${origin}/index.html`);
  await h.convert(guide);
  // [the link, by its label and rank among those of that label; what the
  // preview must say; what it must not]
  const cases = [
    ["gone", 0, "Nowhere, is a node that its guide does not have", null],
    ["run", 0, 'the guide\'s command "rx "go.rexx""', null],
    // Two links of one label: each opens its own row of the report, which
    // tells them apart.
    ["more", 0, "Other.guide/Main, is in a guide that is not in the set", "command"],
    ["more", 1, 'the guide\'s command "system "c:dir""', "not in the set"],
  ];
  for (const [label, rank, says, never] of cases) {
    await h.cadre.locator(`a:text-is("${label}")`).nth(rank).click();
    await page.waitForSelector("#avis:not([hidden])");
    const avis = await page.textContent("#avis");
    expect(avis.includes(says) && (never === null || !avis.includes(never)), `link ${label} ${rank}: ${avis}`);
  }
});

test("guides that the site refuses are named, with why, and the zip is said to hold the others alone", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const guide = "@node Main\nhi\n@endnode\n";
  await page.goto(`${origin}/index.html`);
  await h.convert([guideFile("aux.guide", guide), guideFile("what?.guide", guide), sample]);
  const shown = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    says: document.getElementById("zip-contenu").textContent,
    site: window.pagesmithResult.site.filter((p) => p.endsWith("/index.html")),
  }));
  expect(shown.site.join() === "sample.guide/index.html", `the site holds the guide it converts (${shown.site})`);
  expect(
    shown.bilan.includes("2 guides cannot go in the site or its zip (aux.guide, what?.guide)"),
    `the outcome names them (${shown.bilan})`,
  );
  expect(
    shown.says.startsWith("The site of 1 guide,") &&
      shown.says.includes("aux.guide (its name is one that Windows keeps for a device)") &&
      shown.says.includes("what?.guide (its name holds a character"),
    `beside the zip, each with why (${shown.says})`,
  );
});

test("without its site (its worker cannot load), the run is shown, its links within a guide open, and there is no zip", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.route("**/batisseur.js", (route) => route.fulfill({ status: 404, body: "" }));
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  const shown = await page.evaluate(() => ({
    failure: window.pagesmithResult.siteFailure,
    bilan: document.getElementById("bilan").textContent,
    zip: document.getElementById("telecharger").disabled,
    says: document.getElementById("zip-contenu").textContent,
  }));
  expect(
    shown.failure !== null && shown.bilan.includes("The site of these guides could not be made"),
    `the outcome says so (${shown.bilan})`,
  );
  expect(
    shown.zip && shown.says.includes("there is no zip"),
    `no zip is offered, and the page says why (${shown.says})`,
  );
  sameAsNative(await pagesOf(page), sample, "the run without its site");
  await h.cadre.locator("text=The first chapter").click();
  await h.waitShown("Chapter1.html");
  // A set's table does not count as none the links that were not followed.
  await h.convert(linkedSet());
  const counts = await page.$$eval("#tableau-corps tr", (rows) => rows.map((r) => r.cells[4].textContent));
  expect(
    counts.length === 3 && counts.every((c) => c === "not known"),
    `the links that lead nowhere are not known (${counts})`,
  );
});

test("the table, the warnings and the search results pass axe-core and work from the keyboard, light and dark, 1280 and 390 px", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const [a, b, hub] = linkedSet();
  const odd = guideFile("odd.guide", '@database odd.guide\n@autor me\n@node Main "Odd"\nhub hub\n@endnode\n');
  for (const scheme of ["light", "dark"]) {
    for (const width of [1280, 390]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.setViewportSize({ width, height: 844 });
      await page.goto(`${origin}/index.html`);
      await h.convert([a, b, hub, odd]);
      await page.fill("#cherche", "hub");
      await page.press("#cherche", "Enter");
      await h.until("the search ends", () => document.getElementById("trouves").dataset.fini !== undefined);
      await page.selectOption("#guides", "3");
      await h.waitShown("Main.html");
      await page.evaluate(() => {
        document.getElementById("avertissements").open = true;
      });
      if (!(await page.evaluate(() => typeof window.axe !== "undefined"))) await page.addScriptTag({ path: axeScript });
      const violations = await page.evaluate(async () => {
        const result = await window.axe.run({ exclude: [["#cadre"]] }, { resultTypes: ["violations"] });
        return result.violations
          .filter((v) => v.impact === "serious" || v.impact === "critical")
          .map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
      });
      expect(violations.length === 0, `axe-core at ${width} px, ${scheme}: ${violations.join("; ")}`);
    }
  }
  // The table from the keyboard: a header sorts on Enter, a row's guide
  // opens on Enter.
  await page.focus('#tableau-guides button[data-cle="pages"]');
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  const first = await page.$eval("#tableau-corps tr", (r) => r.cells[0].textContent);
  expect(first === "hub.guide", `Enter on a header sorts the table (${first})`);
  expect(
    (await page.evaluate(() => document.activeElement.dataset.cle)) === "pages",
    "the header keeps the focus once sorted",
  );
  await page.focus('#tableau-corps button:text-is("a.guide")');
  await page.keyboard.press("Enter");
  await h.until("a.guide opens", () => document.getElementById("cadre").dataset.guide === "a.guide");
});

// --- The largest inputs: no task over 200 ms.

const LONGEST = 200;
// A longest task in words: the browser reports no task under 50 ms.
const figure = (ms) => (ms === 0 ? "none of 50 ms or more" : `${ms.toFixed(0)} ms`);

test("a 50 MB guide of 200,000 nodes, and so 200,000 console lines, converts with no task over 200 ms", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const filler = "text of the node, long enough to make the guide large ".repeat(4);
  const parts = ["@database huge.guide\n"];
  for (let n = 0; n < 200000; n++) parts.push(`@node N${n} "Node ${n}"\n${filler}@{"next" link N${n + 1}}\n@endnode\n`);
  const path = guideFile("huge.guide", parts.join(""));
  await page.goto(`${origin}/index.html`);
  await h.markAtRun();
  await page.setInputFiles("#fichier", path);
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 240000);
  await h.waitKept();
  await page.waitForSelector("#pages[data-complet]", { state: "attached" });
  const lines = await page.evaluate(() => window.pagesmithResult.guides[0].pages.length);
  expect(lines === 200000, `200,000 pages (${lines})`);
  const longest = await h.longest();
  expect(
    longest < LONGEST,
    `no task over ${LONGEST} ms while it converts, is listed and kept (longest ${longest.toFixed(0)} ms)`,
  );
  await h.mark();
  await page.fill("#cherche", "node 199999");
  await page.press("#cherche", "Enter");
  await h.until("the search ends", () => document.getElementById("trouves").dataset.fini !== undefined, null, 60000);
  const searching = await h.longest();
  expect(
    searching < LONGEST,
    `no task over ${LONGEST} ms while 200,000 pages are searched (longest ${searching.toFixed(0)} ms)`,
  );
  return `longest task converting: ${figure(longest)}; searching: ${figure(searching)}`;
});

test("Show the whole page of a 3 MB node holds no task over 200 ms", async ({ page, origin }) => {
  const h = helpers(page);
  let text = '@node Main "One long node"\n';
  for (let n = 0; text.length < 3 * 1024 * 1024; n++)
    text += `line ${n} of a long node, @{b}bold@{ub} @{"on" link Next}\n`;
  const path = guideFile("long.guide", `${text}the last line\n@endnode\n@node Next\nnext\n@endnode\n`);
  await page.goto(`${origin}/index.html`);
  await h.convert(path);
  await h.waitShown("Main.html");
  await h.mark();
  await page.click("#partiel-tout");
  // Waited for by its mark, since reading the text of 3 MB is a long task.
  await h.until(
    "the whole page is shown",
    () => document.getElementById("cadre").contentDocument.body?.dataset.pagesmithEntiere !== undefined,
    null,
    60000,
  );
  const last = await page.evaluate(() =>
    document
      .getElementById("cadre")
      .contentDocument.querySelector("pre:last-of-type")
      .textContent.trimEnd()
      .endsWith("the last line"),
  );
  expect(last, "the page is shown to its last line");
  const longest = await h.longest();
  expect(
    longest < LONGEST,
    `no task over ${LONGEST} ms while the whole page is shown (longest ${longest.toFixed(0)} ms)`,
  );
  return `longest task: ${figure(longest)}`;
});

test("320 guides convert, and are searched, with no task over 200 ms", async ({ page, origin }) => {
  const h = helpers(page);
  const paths = [];
  for (let g = 0; g < 320; g++) {
    let text = `@database g${g}.guide\n@node Main "Guide ${g}"\n@{"main" link main.guide/Main} @{"next" link g${g + 1}.guide/Main}\n@endnode\n`;
    for (let n = 0; n < 8; n++) text += `@node P${n} "Page ${n} of ${g}"\nword${g}x${n}\n@endnode\n`;
    paths.push(guideFile(`g${g}.guide`, text));
  }
  // The set's contents: it links to more guides than any other.
  const contents = Array.from({ length: 10 }, (_, g) => `@{"g${g}" link g${g}.guide/Main}`).join("\n");
  paths.push(guideFile("main.guide", `@node Main "The main guide"\n${contents}\n@endnode\n`));
  await page.goto(`${origin}/index.html`);
  await h.markAtRun();
  await page.setInputFiles("#fichier", paths);
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 240000);
  await h.waitKept();
  await h.until("a page is shown", () => document.getElementById("cadre").dataset.guide !== undefined);
  const longest = await h.longest();
  expect(longest < LONGEST, `no task over ${LONGEST} ms while 321 guides convert (longest ${longest.toFixed(0)} ms)`);
  const shown = await page.evaluate(() => ({
    guide: document.getElementById("cadre").dataset.guide,
    rows: document.querySelectorAll("#tableau-corps tr").length,
    bilan: document.getElementById("bilan").textContent,
  }));
  expect(
    shown.guide === "main.guide",
    `the set opens on its contents, the guide that links to most others (${shown.guide})`,
  );
  expect(shown.rows === 321, `the table has a row per guide (${shown.rows})`);
  expect(shown.bilan.length < 300, `the outcome is a short sentence (${shown.bilan.length} characters)`);
  await h.mark();
  await page.fill("#cherche", "word319x7");
  await page.press("#cherche", "Enter");
  await h.until("the search ends", () => document.getElementById("trouves").dataset.fini !== undefined, null, 60000);
  const searching = await h.longest();
  expect(
    searching < LONGEST,
    `no task over ${LONGEST} ms while 321 guides are searched (longest ${searching.toFixed(0)} ms)`,
  );
  expect(
    (await page.textContent("#recherche-bilan")) === '1 page holds "word319x7" in 1 guide.',
    "the search finds the page",
  );
  return `longest task converting: ${figure(longest)}; searching: ${figure(searching)}`;
});

// --- Warnings in words.

test("warnings for commands that viewers read are told apart from words that are no command", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  const guide = guideFile(
    "words.guide",
    "@database words.guide\n@$VER: words.guide 1.0 (1.1.99)\n@author Someone\n@(c) 1999\n@remark a remark\n" +
      "@autor Someone\n@node Main\n@toc Main\n@prev Main\nText\n@endnode\n",
  );
  await page.goto(`${origin}/index.html`);
  await h.convert(guide);
  const said = await page.evaluate(() => ({
    words: [...document.querySelectorAll("#avertissements-texte p")].map((s) => s.textContent),
    summary: document.getElementById("avertissements-titre").textContent,
    console: document.getElementById("console").textContent,
    lecteur: [...document.querySelectorAll("#console .lecteur")].length,
    autres: [...document.querySelectorAll("#console .avertissement")].length,
  }));
  const want = nativeRun(pagesmith, guide, "");
  expect(
    said.console === want.console.toString("latin1"),
    "the console lines stay exactly as the command line prints them",
  );
  expect(said.words.length === 2, `two kinds of warning are told (${said.words.join(" | ")})`);
  const [viewers, others] = said.words;
  expect(
    viewers.startsWith("7 warnings are for commands that AmigaGuide viewers read") &&
      ["@database", "@$ver", "@author", "@(c)", "@remark", "@toc", "@prev"].every((w) => viewers.includes(w)) &&
      viewers.includes("Nothing is wrong"),
    `the commands viewers read are named, and said to be no fault (${viewers})`,
  );
  expect(
    others.startsWith("1 warning is for lines that begin with @ and a word that is no AmigaGuide command, @autor"),
    `a word that is no command is told apart (${others})`,
  );
  expect(
    said.summary ===
      "7 warnings for commands that viewers read: nothing is wrong; 1 warning for words that are no command",
    `the summary line tells the two kinds apart (${said.summary})`,
  );
  expect(
    said.lecteur === 7 && said.autres === 1,
    `the console marks the two kinds apart (${said.lecteur}, ${said.autres})`,
  );
  // A guide without such lines says nothing of them.
  await h.convert(guideFile("plain.guide", "@node Main\nText\n@endnode\n"));
  expect(await page.isHidden("#avertissements"), "no words for a guide without warnings");
});

// --- Targets on a phone.

test("every target is 24 px at least on a phone, the skip link included, light and dark", async ({ page, origin }) => {
  const h = helpers(page);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.focus("#titre-resultat");
    await page.keyboard.press("Tab");
    const skip = await page.evaluate(() => {
      const a = document.activeElement;
      const r = a.getBoundingClientRect();
      return { id: a.id, width: r.width, height: r.height };
    });
    expect(
      skip.id === "saut" && skip.height >= 24 && skip.width >= 24,
      `the skip link is 24 px or more (${JSON.stringify(skip)})`,
    );
    const small = await page.evaluate(() =>
      [...document.querySelectorAll("button, input, select, summary, a[href], [role=option], [tabindex]")]
        // A region that scrolls takes the focus for the keyboard, and is no
        // target to hit.
        .filter((e) => e.getClientRects().length > 0 && e.id !== "saut" && !e.matches("pre, ul, ol"))
        .map((e) => ({ what: e.id || e.textContent.trim().slice(0, 30) || e.tagName, r: e.getBoundingClientRect() }))
        .filter(({ r }) => r.height < 24 || r.width < 24)
        .map(({ what, r }) => `${what} ${Math.round(r.width)}x${Math.round(r.height)}`),
    );
    expect(small.length === 0, `in the ${scheme} scheme, every target is 24 px or more (${small.join(", ")})`);
  }
});

// --- Opened from a file.

test("opened from a file, the page keeps saying how to serve it whatever the user does", async ({ page }) => {
  const h = helpers(page);
  await page.goto(pathToFileURL(join(resolve(webFolder), "index.html")).href);
  const says = () => page.textContent("#bilan");
  await h.until("the page says it must be served", () => document.body.dataset.etat === "fichier", null, 1000);
  expect((await says()).includes("python3 -m http.server"), "the command that serves it is given");
  // A click on the picker, a drop of a guide, a key on Convert again: the
  // words stay, and nothing says it is converting.
  await page.click("#depot", { force: true });
  const data = { items: [], files: [sample], dragOperationsMask: 1 };
  const box = await page.locator("#depot").boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const cdp = await page.context().newCDPSession(page);
  for (const type of ["dragEnter", "dragOver", "drop"])
    await cdp.send("Input.dispatchDragEvent", { type, ...at, data });
  await cdp.detach();
  await page.waitForTimeout(500);
  const after = await says();
  expect(after.includes("python3 -m http.server") && !/Converting|Reading/.test(after), `the words stay (${after})`);
  expect(
    page.url().startsWith("file:") && page.url().endsWith("index.html"),
    "the browser did not open the dropped file",
  );
  expect(await page.isDisabled("#fichier"), "the picker stays disabled");
});

// --- Where a person looks: the preview, the list, the status.

// A guide whose titles are long, and differ only at their ends.
function longTitles() {
  let text = "@database long.guide\n";
  for (let n = 0; n < 12; n++)
    text += `@node Chapter${n} "The reference manual of the system, chapter ${n}: its commands"\ntext ${n}\n@endnode\n`;
  return guideFile("long.guide", text);
}

test("after every conversion the preview starts on the first screen, desktop and phone, and the list is as wide as its titles", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  const sets = [
    ["one guide", [sample]],
    ["a set", [...linkedSet(), longTitles()]],
  ];
  for (const [width, height] of [
    [1280, 800],
    [390, 844],
  ]) {
    await page.setViewportSize({ width, height });
    for (const [what, paths] of sets) {
      await h.convert(paths);
      await h.until("a page is shown", () => document.getElementById("cadre").dataset.nom !== undefined);
      const top = await page.evaluate(() => document.getElementById("cadre").getBoundingClientRect().top);
      expect(
        top >= 0 && top <= height - 250,
        `${what} at ${width} px: the preview starts on the first screen, 250 px of it at least (its top at ${top.toFixed(0)} px of ${height})`,
      );
    }
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  await h.convert([longTitles()]);
  const cut = await page.$$eval("#pages button", (b) => b.filter((x) => x.scrollWidth > x.clientWidth).length);
  const wide = await page.evaluate(() => document.querySelector("#pages-et-apercu nav").getBoundingClientRect().width);
  expect(cut === 0, `at 1280 px no title of the list is cut (${cut} cut, the list ${wide.toFixed(0)} px wide)`);
});

test("the status says what is the set's and what the shown guide's, each sentence with one full stop", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  const [a, b, hub] = linkedSet();
  await h.convert([a, b, hub, guideFile("broken.guide", "@node M\nt@{b")]);
  const said = await page.evaluate(() => ({
    title: document.getElementById("titre-resultat").textContent,
    shown: document.getElementById("ligne-montree").textContent,
    bilan: document.getElementById("bilan").textContent,
  }));
  expect(said.title === "Result of the set (4 guides)", `the heading is the set's (${said.title})`);
  expect(
    /^Shown: a\.guide exit status 0: converted$/.test(said.shown),
    `the line under it names the guide shown (${said.shown})`,
  );
  expect(
    said.bilan.includes("broken.guide: ended with an error: read error. 1 link") && !said.bilan.includes(".."),
    `one full stop after the error's words (${said.bilan})`,
  );
  await page.selectOption("#guides", "3");
  await h.until("broken.guide is shown", () => document.getElementById("guide-montre").textContent === "broken.guide");
  const shown = await page.textContent("#ligne-montree");
  expect(
    shown.includes("broken.guide exit status 1: ended with an error"),
    `the guide chosen is named with its status (${shown})`,
  );
  await h.convert([sample]);
  const one = await page.textContent("#titre-resultat");
  expect(one === "Result of sample.guide", `one guide's run is named after it (${one})`);
});

test("a reload during a run says the run was not kept", async ({ page, context, origin }) => {
  const h = helpers(page);
  await slowRead(context, "b.guide");
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#fichier", linkedSet());
  await h.until("the run is under way", () => document.body.dataset.etat === "en-cours");
  await page.reload();
  await h.until("the page says so", () => document.getElementById("bilan").textContent.includes("was not kept"));
  const bilan = await page.textContent("#bilan");
  expect(
    bilan === "The run under way when the page was reloaded was not kept: pick its guides again to convert them.",
    `in words (${bilan})`,
  );
  // A run kept, then one cut by a reload: the kept one comes back, said to be the one before.
  await h.convert([sample]);
  await h.waitKept();
  await page.setInputFiles("#fichier", linkedSet());
  await h.until("the run is under way", () => document.body.dataset.etat === "en-cours");
  await page.reload();
  await h.until("the kept run is back", () => document.body.dataset.reserve === "restaure");
  const garde = await page.textContent("#garde");
  expect(
    garde.startsWith("The run under way when the page was reloaded was not kept; shown: the run before it."),
    `the run shown is said to be the earlier one (${garde})`,
  );
});

test("adding a folder keeps the page shown; Remove and Forget are undone by Undo", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(linkedSet());
  await page.click('#tableau-corps button:text-is("hub.guide")');
  await page.click('#pages button[data-nom="Two.html"]');
  await h.waitShown("Two.html");
  const other = newFolder();
  writeFileSync(join(other, "c.guide"), "@database c\n@node Main\nc\n@endnode\n");
  await page.setInputFiles("#ajout-dossier", other);
  await h.until(
    "the folder's guide is added",
    () => document.body.dataset.etat === "converti" && window.pagesmithResult.guides.length === 4,
  );
  const kept = await page.evaluate(() =>
    [document.getElementById("cadre").dataset.guide, document.getElementById("cadre").dataset.nom].join("/"),
  );
  expect(kept === "hub.guide/Two.html", `the page shown stays shown (${kept})`);
  // Remove, then Undo: the guide is back, not converted again.
  await h.waitKept();
  await page.click('#tableau-corps button[aria-label="Remove b.guide from the set"]');
  await h.until(
    "b.guide is removed",
    () => document.body.dataset.etat === "converti" && window.pagesmithResult.guides.length === 3,
  );
  expect(
    (await page.textContent("#defaire-texte")) === "b.guide is removed from the set.",
    "the removal is said, with its Undo",
  );
  const before = await page.evaluate(() => window.pagesmithResult.guides.map((g) => g.folder).join());
  await page.click("#defaire-bouton");
  await h.until(
    "b.guide is back",
    () => document.body.dataset.etat === "converti" && window.pagesmithResult.guides.length === 4,
  );
  const after = await page.evaluate(() => window.pagesmithResult.guides.map((g) => g.folder).join());
  expect(
    before === "a.guide,hub.guide,c.guide" && after === "a.guide,b.guide,hub.guide,c.guide",
    `back in its place (${before}; ${after})`,
  );
  expect(await page.isHidden("#defaire"), "the Undo is gone once used");
  // Forget, then Undo: the run is shown and kept again, and comes back after a reload.
  await h.waitKept();
  await page.click("#oublier");
  await h.until("the run is forgotten", () => document.body.dataset.reserve === "efface");
  expect(await page.isHidden("#resultat"), "the result is gone");
  await page.click("#defaire-bouton");
  await h.waitKept();
  expect(await page.isVisible("#resultat"), "the result is shown again");
  await page.reload();
  await h.until("the run is brought back", () => document.body.dataset.reserve === "restaure");
  const back = await page.evaluate(() => window.pagesmithResult.guides.length);
  expect(back === 4, `kept again, it comes back after a reload (${back} guides)`);
});

test("a new pick asks before it replaces a set: keep it, add to it, or replace it", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(linkedSet());
  await h.waitKept();
  await page.evaluate(() => {
    window.checkAnswers = true;
  });
  const count = () => page.evaluate(() => window.pagesmithResult.guides.length);
  await page.setInputFiles("#fichier", sample);
  await page.waitForSelector("#question:not([hidden])");
  const question = await page.textContent("#question-texte");
  expect(question.startsWith("Replace the set of 3 guides by the 1 guide just given?"), `the page asks (${question})`);
  expect((await page.evaluate(() => document.activeElement.id)) === "remplace", "the question takes the focus");
  await page.click("#garde-le-set");
  expect((await count()) === 3 && (await page.isHidden("#question")), "kept, the set stays as it is");
  await page.setInputFiles("#fichier", sample);
  await page.click("#ajoute-au-set");
  await h.until(
    "sample.guide is added",
    () => document.body.dataset.etat === "converti" && window.pagesmithResult.guides.length === 4,
  );
  await page.setInputFiles("#fichier", sample);
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await page.click("#remplace");
  await h.until("the set is replaced", () => document.body.dataset.etat === "converti");
  expect((await count()) === 1, "replaced, the run holds the guide given alone");
});

test("after a reload, a prefix or Convert again that needs the guides themselves says so and keeps the run", async ({
  page,
  origin,
}) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(linkedSet());
  await h.waitKept();
  await page.reload();
  await h.until("the run is brought back", () => document.body.dataset.reserve === "restaure");
  await page.fill("#prefixe", "out/");
  await page.press("#prefixe", "Enter");
  await page.locator("#prefixe").blur();
  await h.until("the page says why", () => document.getElementById("bilan").textContent.includes("not at hand"));
  const said = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    prefix: document.getElementById("prefixe").value,
    converted: window.pagesmithResult.guides.filter((g) => g.status === 0).length,
  }));
  expect(
    said.bilan ===
      'The prefix "out/" applies only on the guides themselves, and the guides of this run are not at hand since the page was reloaded: the run is shown as it was. Pick the guides again to convert them with the prefix "out/".',
    `in words (${said.bilan})`,
  );
  expect(
    said.prefix === "" && said.converted === 3,
    `the run stays as it was (prefix "${said.prefix}", ${said.converted} converted)`,
  );
});

// --- An archive: failures of the converter's worker, each said, the run going on.

// The converter's worker as served, made to fail for the guides named:
// fail.guide's instance is refused each time, once.guide's in a worker that
// converted a guide before it (and so not in the fresh worker of its second
// try), crash.guide's worker dies of an uncaught error.
function failingWorker(context) {
  return context.route(/convertisseur\.js$/, async (route) => {
    const served = await route.fetch();
    const prelude = `
      const realInstantiate = WebAssembly.instantiate;
      let refuseNext = false;
      let before = 0;
      WebAssembly.instantiate = (...args) => {
        if (!refuseNext) return realInstantiate(...args);
        refuseNext = false;
        return Promise.reject(new RangeError("WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance"));
      };
      let realOnMessage = null;
      Object.defineProperty(self, "onmessage", { set: (f) => { realOnMessage = f; }, get: () => realOnMessage });
      self.addEventListener("message", (event) => {
        const name = event.data.name;
        if (name === "crash.guide") throw new Error("the worker broke");
        refuseNext = name === "fail.guide" || (name === "once.guide" && before > 0);
        before += 1;
        realOnMessage(event);
      });
    `;
    await route.fulfill({ response: served, body: prelude + (await served.text()) });
  });
}

test("a converter instance or worker that fails is said in words, its guide marked, and the run goes on", async ({
  page,
  context,
  origin,
}) => {
  const h = helpers(page);
  await failingWorker(context);
  await page.goto(`${origin}/index.html`);
  const simple = (name) => guideFile(name, `@node Main\n${name}\n@endnode\n`);
  await h.convert([
    simple("a.guide"),
    simple("once.guide"),
    simple("fail.guide"),
    simple("crash.guide"),
    simple("z.guide"),
  ]);
  const guides = await page.evaluate(() =>
    window.pagesmithResult.guides.map((g) => `${g.name}|${g.status}|${g.words}`),
  );
  const want = [
    "a.guide|0|converted",
    "once.guide|0|converted",
    "fail.guide|null|the converter could not run: WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance (tried twice, each in a fresh worker)",
    "crash.guide|null|the converter could not run: Uncaught Error: the worker broke (tried twice, each in a fresh worker)",
    "z.guide|0|converted",
  ];
  for (let i = 0; i < want.length; i++) expect(guides[i] === want[i], `guide ${i + 1}: ${want[i]} (${guides[i]})`);
  const row = await page.textContent('#tableau-corps tr[data-rang="2"]');
  expect(row.includes("Out of memory"), `the table marks the guide (${row})`);
});

// --- Run them.

const { origin, server } = await serveWebPage(webFolder);
const browser = await startBrowser();
let passed = 0;
let failed = 0;
try {
  for (const { name, run } of tests) {
    if (only && !name.includes(only)) continue;
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, serviceWorkers: "block" });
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
    try {
      const figures = await run({ page, context, origin });
      expect(errors.length === 0, `no script error in the page (${errors.join("; ")})`);
      passed += 1;
      console.log(`ok: ${name}${figures ? ` (${figures})` : ""}`);
    } catch (e) {
      failed += 1;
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
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
