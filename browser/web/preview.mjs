// The web page's checks of the preview: its links between pages and between
// guides, pages named with characters that addresses escape, a link that
// leads nowhere.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { treeDifference, zipFiles } from "../banc.mjs";
import {
  check,
  expect,
  guideFile,
  helpers,
  JSZip,
  linkedPair,
  openTool,
  sample,
  screenshot,
  siteOf,
  until,
  utf8Guide,
  webFolder,
} from "./harness.mjs";

check(
  "links work in the preview, a missing page is named, Back and Forward walk the preview",
  async ({ page, context, origin }) => {
    const { cadre, shown, waitShown, convertAndCompare } = await openTool(page, origin);
    await convertAndCompare(sample);
    await waitShown("Main.html");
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
  },
);

check(
  "links to pages named with ? # % and other letters reach them; Windows names are warned of",
  async ({ page, origin }) => {
    const { cadre, shown, waitShown, convertAndCompare } = await openTool(page, origin);
    // Pages named with characters that addresses escape: each link reaches its
    // page, a link to a missing page says so, and the zip warns of the names
    // Windows refuses.
    const names = utf8Guide(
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
    expect(
      exampleLinks === examples.guides[0].pages.length - 1,
      `names.guide links every other page (${exampleLinks})`,
    );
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
  },
);

check(
  "two guides that link to each other convert together, and the preview follows their links",
  async ({ page, origin }) => {
    const { cadre, shown, waitShown, runInPage, compare } = await openTool(page, origin);
    // Two guides that link to each other, converted together: each as on the
    // command line, each in its own folder of the zip, links between them
    // followed in the preview.
    const [first, second] = linkedPair();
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
  },
);

check(
  "with a prefix without a trailing slash, the site's links still open, in the preview and the zip",
  async ({ page, origin }) => {
    const { cadre, shown, waitShown, runInPage, compare } = await openTool(page, origin);
    const [first, second] = linkedPair();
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
  },
);

check(
  "a link that leads nowhere says what the report says of it, and nothing untrue when two share a label",
  async ({ page, origin }) => {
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
  },
);
