// The web page's checks of the site of a run and its zip, against the command
// line's pagesmith-site.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { filesUnder, nativeSite, treeDifference, zipFiles } from "../banc.mjs";
import {
  check,
  dropOn,
  expect,
  guideFile,
  helpers,
  JSZip,
  linkedSet,
  native,
  openTool,
  pagesmith,
  pagesOf,
  sameAsNative,
  sample,
  siteOf,
  slowRead,
  until,
  utf8Guide,
  webFolder,
} from "./harness.mjs";

check("the zip holds the native site of the guide", async ({ page, origin }) => {
  const { waitShown, convertAndCompare } = await openTool(page, origin);
  await convertAndCompare(sample);
  await waitShown("Main.html");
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
});

check(
  "links between guides work from the unpacked zip; the links that lead nowhere are reported",
  async ({ page, context, origin }) => {
    const { cadre, waitShown, runInPage, compare } = await openTool(page, origin);
    // Guides that link to each other, converted together, the zip unpacked and
    // its pages opened from disk: each link to another guide's node, or to its
    // main node, opens that page, whatever the letter case the link gives the
    // guide's name. The links that lead to no page are reported, in their
    // groups, as the site's links.tsv has them.
    const environ = utf8Guide(
      "Environ.guide",
      '@database Environ.guide\n@node Main "Environ"\n@{"Accessories" link Acc}\n@endnode\n' +
        '@node Acc "Accessories"\nSee @{"the card" link "Hardware.Guide/Info2000"}, the @{"hardware contents" link ' +
        '"Hardware.guide/Main"},\n@{"a lost node" link "Hardware.guide/Nope"}, @{"another manual" link ' +
        '"Software.guide/Intro"},\n@{"nothing" link Gone 3} and @{"list files" system "ls -l"}.\n@endnode\n',
    );
    const hardware = utf8Guide(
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
    expect(
      linked.bilan.includes("4 links lead to no page."),
      `the result line counts the dead links (${linked.bilan})`,
    );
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
  },
);

check(
  "a dropped collection's zip is the command line's site of the folder, file for file",
  async ({ page, origin }) => {
    await openTool(page, origin);
    const drop = (folder) => dropOn(page, "#depot", [folder], Infinity);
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
  },
);

check(
  "a zip built while a newer run is under way offers no zip of the old site once done",
  async ({ page, context, origin }) => {
    const h = helpers(page);
    // The guide added takes 3 s to read, and so the run that adds it.
    await slowRead(context, "slow.guide");
    await page.goto(`${origin}/index.html`);
    await h.convert(sample);
    // The page as the zip is done.
    await page.evaluate(() => {
      new MutationObserver((changes, observer) => {
        if (document.body.dataset.zip !== "pret") return;
        window.zipFait = {
          etat: document.body.dataset.etat,
          disabled: document.getElementById("telecharger").disabled,
        };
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
  },
);

check(
  "the zip of a folder picked is the command line's site of that folder, file for file, byte for byte",
  async ({ page, origin }) => {
    const h = helpers(page);
    const collection = resolve(webFolder, "../../examples/collection");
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
  },
);

check(
  "guides that the site refuses are named, with why, and the zip is said to hold the others alone",
  async ({ page, origin }) => {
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
  },
);

check(
  "without its site (its worker cannot load), the run is shown, its links within a guide open, and there is no zip",
  async ({ page, origin }) => {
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
  },
);
