// The web page's checks of the preview's pages in the browser's history:
// Back, Forward, Retrace and Contents.
import { check, expect, helpers, openTool, sample } from "./harness.mjs";

check("Retrace goes back through the pages shown, Contents to the first page", async ({ page, origin }) => {
  const { cadre, waitShown, convertAndCompare } = await openTool(page, origin);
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
});

check(
  "Back and Forward walk the pages of the preview and never leave the tool while a run is shown",
  async ({ page, origin }) => {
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
  },
);
