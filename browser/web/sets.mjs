// The web page's checks of what the user gives: picks, drops and folders, and
// the sets they make, grown, shrunk and replaced.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, join, resolve } from "node:path";
import { answerPickerWith, filesForPicker, treeDifference } from "../banc.mjs";
import {
  check,
  countSiteWorkers,
  dropOn,
  expect,
  helpers,
  linkedPair,
  linkedSet,
  newFolder,
  openTool,
  pagesOf,
  repeatedGuide,
  sameAsNative,
  sample,
  until,
  webFolder,
  work,
  zipOfPage,
} from "./harness.mjs";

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

check(
  "a guide dropped anywhere on the window converts, and the browser opens nothing",
  async ({ page, context, origin }) => {
    const { waitShown, readResult, convertAndCompare } = await openTool(page, origin);
    await convertAndCompare(sample);
    await waitShown("Main.html");
    const [first, second] = linkedPair();
    const repeated = repeatedGuide();
    // Guides dropped anywhere on the window, the preview included, through
    // the browser's own drag events: converted, and nothing opened by the
    // browser.
    const dropAt = (selector, files) => dropOn(page, selector, files);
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
  },
);

check("a dropped folder gives its guides, read again at each run", async ({ page, origin }) => {
  const { readResult } = await openTool(page, origin);
  const [first, second] = linkedPair();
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
  const drop = (folder = dropped) => dropOn(page, "#depot", [folder], Infinity);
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
});

check("a set's run has a determinate progress, told at its start and end", async ({ page, origin }) => {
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

check("the table of a set's guides sorts by any column and each row opens its guide", async ({ page, origin }) => {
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

check(
  "a set opens on its contents: the guide that links to most others, else one named like the folder, Contents, Index or Main",
  async ({ page, origin }) => {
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
  },
);

check(
  "a set grows by guides added, each converted once, their links followed afresh, and a guide is removed",
  async ({ page, origin }) => {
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
      JSON.stringify(await page.evaluate(() => window.converted)) ===
        JSON.stringify(["a.guide", "b.guide", "hub.guide"]),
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
  },
);

check("a folder is picked as a set, beside the file picker; its other files are skipped", async ({ page, origin }) => {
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

// The browser's folder picker answered with a copy of the folder, or
// dismissed when folder is null.
const answerPicker = (page, folder) =>
  page.evaluate(answerPickerWith, folder === null ? [null, []] : [basename(folder), filesForPicker(folder)]);

check(
  "a folder picked or added through the browser's folder picker gives what the folder input gives, its zip too",
  async ({ page, origin }) => {
    const h = helpers(page);
    const collection = resolve(webFolder, "../../examples/collection");
    await page.goto(`${origin}/index.html`);
    // What the page shows of a set: each guide's path, status, console and
    // pages, and the words of the outcome.
    const shown = () =>
      page.evaluate(() =>
        JSON.stringify({
          guides: window.pagesmithResult.guides.map((g) => [
            g.folder,
            g.status,
            Array.from(g.console).join(),
            g.pages.map((p) => `${p.name}:${Array.from(p.bytes).join()}`),
          ]),
          site: window.pagesmithResult.site,
          bilan: document.getElementById("bilan").textContent,
        }),
      );
    await page.setInputFiles("#dossier", collection);
    await h.until("the folder picked through the input converts", () => document.body.dataset.etat === "converti");
    await h.until("its zip is offered", () => !document.getElementById("telecharger").disabled, null, 60000);
    const byInput = await shown();
    const zipByInput = await zipOfPage(page);
    // Dismissed, the picker leaves the set as it was.
    await answerPicker(page, null);
    await page.click("#depot-dossier");
    await page.waitForTimeout(300);
    expect((await shown()) === byInput, "a dismissed folder picker leaves the set shown as it was");
    await answerPicker(page, collection);
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await page.click("#depot-dossier");
    await h.until("the folder picked through the picker converts", () => document.body.dataset.etat === "converti");
    await h.until("its zip is offered", () => !document.getElementById("telecharger").disabled, null, 60000);
    const byPicker = await shown();
    expect(byPicker === byInput, `the picker's set is the input's, guide for guide and page for page`);
    const differs = treeDifference(await zipOfPage(page), zipByInput);
    expect(differs === "", `the picker's zip is the input's, byte for byte (${differs})`);
    // "Add a folder of guides" opens the picker too, and adds its guides.
    const other = newFolder();
    writeFileSync(join(other, "added.guide"), "@database added\n@node Main\nadded\n@endnode\n");
    await answerPicker(page, other);
    await page.click('label[for="ajout-dossier"]');
    await h.until(
      "the folder picked to add converts",
      () => document.body.dataset.etat === "converti" && window.pagesmithResult.guides.length === 6,
    );
    const added = await page.evaluate(() => window.pagesmithResult.guides.map((g) => g.folder).join());
    expect(added.endsWith(",added.guide"), `the picker's folder is added to the set (${added})`);
  },
);

check("adding a folder keeps the page shown; Remove and Forget are undone by Undo", async ({ page, origin }) => {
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

check("a new pick asks before it replaces a set: keep it, add to it, or replace it", async ({ page, origin }) => {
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
