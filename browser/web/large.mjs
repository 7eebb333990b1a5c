// The web page's checks of the largest inputs, on which no task of the page
// may take over 200 ms.
import { readFileSync } from "node:fs";
import {
  check,
  expect,
  guideFile,
  helpers,
  JSZip,
  longestTaskWhile,
  manyNodes,
  openTool,
  sample,
  until,
  utf8Guide,
  watchBusy,
} from "./harness.mjs";

const LONGEST = 200;
// A longest task in words: the browser reports no task under 50 ms.
const figure = (ms) => (ms === 0 ? "none of 50 ms or more" : `${ms.toFixed(0)} ms`);

check(
  "a guide of 20,000 nodes shows the page busy, lists in the guide's order and zips once, with no task over 200 ms",
  async ({ page, origin }) => {
    const { waitShown, runInPage, compare } = await openTool(page, origin);
    // Busy states while a guide of 20,000 nodes converts and while its zip is
    // built, and a page that answers while its list is drawn; its pages in
    // the guide's order, and the filter box.
    const many = utf8Guide("many.guide", manyNodes(20000));
    await watchBusy(page);
    const longestWhile = (action) => longestTaskWhile(page, action);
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
      manyNames.filter((n) => /^many\/many\.guide\/[^/]+\.html$/.test(n) && n !== "many/many.guide/index.html")
        .length === 20000 && manyNames.length - searchNames.length === 20005,
      `the zip holds the 20,000 pages in the guide's folder, its entry page and log, and the site's three files (${manyNames.length - searchNames.length})`,
    );
    expect(
      ["search.html", "search/index.js", "search/search.js"].every((n) => searchNames.includes(`many/${n}`)) &&
        searchNames.filter((n) => /^many\/search\/t\/[0-9a-f]{16}\.js$/.test(n)).length === 1 &&
        searchNames.some((n) => /^many\/search\/w\/_[a-z0-9]+\.js$/.test(n)),
      `the zip holds the site's search: its page, program, index, the guide's texts and the words' parts (${searchNames.length} files)`,
    );
    return `longest task ${longest.toFixed(0)} ms`;
  },
);

check(
  "no task over 200 ms switching between a guide of 20,000 nodes and a small one converted with it",
  async ({ page, origin }) => {
    const { waitShown, runInPage } = await openTool(page, origin);
    const many = utf8Guide("many.guide", manyNodes(20000));
    await watchBusy(page);
    const longestWhile = (action) => longestTaskWhile(page, action);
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
  },
);

check("a 4 MiB guide converts without freezing the page", async ({ page, origin }) => {
  const { convertAndCompare } = await openTool(page, origin);
  // A large guide converts in the worker while the page stays responsive.
  const big = readFileSync(sample, "latin1");
  let node = 0;
  let text = "";
  while (text.length < 4 * 1024 * 1024) text += big.replace(/@node (\w+)/g, (_, n) => `@node ${n}${node++}`);
  const bigPath = utf8Guide("big.guide", Buffer.from(text, "latin1"));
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
});

check("a page of a megabyte is previewed in part at once, and whole when asked", async ({ page, origin }) => {
  const { cadre, waitShown, convertAndCompare } = await openTool(page, origin);
  await watchBusy(page);
  // A page of a megabyte: the preview shows its first part at once, and the
  // whole page when asked.
  let long = '@node Main "One long node"\n';
  for (let n = 0; long.length < 1024 * 1024; n++) long += `line ${n} of a long node, @{b}bold@{ub} @{"on" link Next}\n`;
  const longPath = utf8Guide("long.guide", `${long}the last line\n@endnode\n@node Next\nnext\n@endnode\n`);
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
  return `longest task ${partial.longest.toFixed(0)} ms`;
});

check(
  "a 50 MB guide of 200,000 nodes, and so 200,000 console lines, converts with no task over 200 ms",
  async ({ page, origin }) => {
    const h = helpers(page);
    const filler = "text of the node, long enough to make the guide large ".repeat(4);
    const parts = ["@database huge.guide\n"];
    for (let n = 0; n < 200000; n++)
      parts.push(`@node N${n} "Node ${n}"\n${filler}@{"next" link N${n + 1}}\n@endnode\n`);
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
  },
);

check("Show the whole page of a 3 MB node holds no task over 200 ms", async ({ page, origin }) => {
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

check("320 guides convert, and are searched, with no task over 200 ms", async ({ page, origin }) => {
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
