// The web page's checks of the list of a guide's pages: titles, the filter,
// the keyboard.
import { check, expect, helpers, titledGuide } from "./harness.mjs";

check(
  "the list shows each page's title with its file name beside, and the filter matches both",
  async ({ page, origin }) => {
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
  },
);

check("typing in the list moves to the first title that begins with the letters typed", async ({ page, origin }) => {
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
