// The web page's checks of the search over the text of every page.
import { check, expect, guideFile, helpers, titledGuide } from "./harness.mjs";

check(
  "a search over every page of every guide lists title, guide and line, and opens the page at the match",
  async ({ page, origin }) => {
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
    expect(
      (await page.textContent("#recherche-bilan")) === '3 pages hold "zanzibar" in 2 guides.',
      "the count is told",
    );
    await page.click("#trouves li:nth-child(2) button");
    await h.waitShown("C2.html");
    const marked = await page.evaluate(() =>
      document.getElementById("cadre").contentDocument.getSelection().toString(),
    );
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
  },
);
