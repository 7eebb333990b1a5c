// The web page's checks of the conversions against the command line's: the
// console, the status and every page byte for byte, and what the page says of
// each result.
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { nativeRun, treeDifference, zipFiles } from "../banc.mjs";
import {
  check,
  expect,
  guideFile,
  guidesFolder,
  helpers,
  JSZip,
  linkedSet,
  openTool,
  pagesmith,
  repeatedGuide,
  sample,
  siteOf,
  until,
  utf8Guide,
  webFolder,
} from "./harness.mjs";

check("the sample guide converts as on the command line, and opens on its first node", async ({ page, origin }) => {
  const { waitShown, convertAndCompare } = await openTool(page, origin);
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
});

check(
  "failing guides and bad input give what the command line gives, in words that say what happened",
  async ({ page, origin }) => {
    const { convertAndCompare } = await openTool(page, origin);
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
      const web = await convertAndCompare(utf8Guide(name, bytes), "", name);
      expect(web.statut === words, `${name}: the page says "${words}" (${web.statut})`);
      if (words === notAGuide) {
        expect(
          web.avis === "No node found: this does not look like an AmigaGuide document." &&
            web.bilan.includes("does not look like an AmigaGuide document"),
          `${name}: the preview and the announcement say it is not a guide`,
        );
      }
    }
  },
);

check("a prefix that leaves the folder of the pages is refused, with its reason", async ({ page, origin }) => {
  const { runInPage, compare } = await openTool(page, origin);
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
});

check(
  "the announcement of several guides counts each guide that converted as converted",
  async ({ page, asked, origin }) => {
    const { runInPage, convertAndCompare } = await openTool(page, origin);
    // A first run, which compiles the converter.
    await convertAndCompare(sample);
    // What the announcement counts of several guides: every guide whose run
    // ended with status 0 is converted, those with pages not in the result
    // counted apart; the others named with what happened.
    const over = utf8Guide(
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
      [[utf8Guide("empty.guide", "")], "2 guides, 1 converted, 4 pages; empty.guide: no node found"],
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
  },
);

check("every page that is not in the result is named, with why", async ({ page, origin }) => {
  const { convertAndCompare } = await openTool(page, origin);
  // Pages that are not in the result are named, with why: written over by
  // a later node of the same name (and how many times), not created (and
  // why), names that only letter case tells apart.
  const repeated = repeatedGuide();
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
});

check("Convert again reads the file again, and the same file picked again converts", async ({ page, origin }) => {
  const { shown, readResult } = await openTool(page, origin);
  // "Convert again" reads the file again; picking the same file converts it
  // again, as it is now.
  const changing = utf8Guide("changing.guide", "@node One\none\n@endnode\n");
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
  const repicked = await runBy("the same file picked again converts", () => page.setInputFiles("#fichier", changing));
  expect(
    repicked.guides[0].pages.map((p) => p.name).join() === "Two.html",
    "picking the same file again converts it as it is now",
  );
});

check("a converter that cannot be loaded is said not to run, and the page goes on", async ({ page, origin }) => {
  const { runInPage, convertAndCompare } = await openTool(page, origin);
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
});

check(
  "warnings for commands that viewers read are told apart from words that are no command",
  async ({ page, origin }) => {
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
  },
);

check(
  "the status says what is the set's and what the shown guide's, each sentence with one full stop",
  async ({ page, origin }) => {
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
    await h.until(
      "broken.guide is shown",
      () => document.getElementById("guide-montre").textContent === "broken.guide",
    );
    const shown = await page.textContent("#ligne-montree");
    expect(
      shown.includes("broken.guide exit status 1: ended with an error"),
      `the guide chosen is named with its status (${shown})`,
    );
    await h.convert([sample]);
    const one = await page.textContent("#titre-resultat");
    expect(one === "Result of sample.guide", `one guide's run is named after it (${one})`);
  },
);

// Every guide of a folder of real guides, when one is given.
if (guidesFolder) {
  const guides = readdirSync(guidesFolder)
    .filter((n) => statSync(join(guidesFolder, n)).isFile())
    .sort();
  const paths = guides.map((name) => resolve(guidesFolder, name));
  check(`the ${guides.length} guides of ${guidesFolder} convert as on the command line`, async ({ page, origin }) => {
    const { convertAndCompare } = await openTool(page, origin);
    for (const name of guides) await convertAndCompare(resolve(guidesFolder, name), "", name);
  });
  // All of them picked together: the zip is the command line's site of
  // the folder.
  check(
    `the zip of the ${guides.length} guides of ${guidesFolder} picked together is their site`,
    async ({ page, origin }) => {
      const { runInPage } = await openTool(page, origin);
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
    },
  );
}
