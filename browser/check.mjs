// Opens the converted sample guide in headless Chromium, as a reader would:
// checks the main page's title and its bold, italic and colour tags, clicks
// links within the guide (one written with a line number), checks that they
// reach the target nodes' pages, checks that text which looks like HTML is
// shown as written and runs no script, and that text after a highlight is
// drawn in the text colour; saves a screenshot of the main page. Given the
// pages of examples/names.guide too, follows each link of its main page (to
// pages named with a letter above 127, "?", "#", "%", a backslash and a
// leading blank) and checks that it opens the page of that node.
//
//   node check.mjs PAGES_FOLDER SCREENSHOT.png [NAMES_PAGES_FOLDER]
//
// Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM.
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { startChromium } from "./chromium.mjs";

const [pagesFolder, screenshot, namesFolder] = process.argv.slice(2);
if (!pagesFolder || !screenshot) {
  console.error("usage: node check.mjs PAGES_FOLDER SCREENSHOT.png [NAMES_PAGES_FOLDER]");
  process.exit(2);
}

function expect(condition, what) {
  if (!condition) throw new Error(`browser check failed: ${what}`);
  console.log(`ok: ${what}`);
}

const { context, close } = await startChromium({ viewport: { width: 760, height: 240 } });

try {
  const page = await context.newPage();
  const main = pathToFileURL(resolve(pagesFolder, "Main.html")).href;
  await page.goto(main);
  expect((await page.title()) === "Pagesmith sample guide", "the main page has its title");
  expect((await page.locator("pre b").count()) >= 2, "bold text is rendered as <B>");
  expect((await page.locator("pre i").count()) >= 1, "italic text is rendered as <I>");
  expect((await page.locator("pre strong").count()) >= 1, "underlined text is rendered as <STRONG>");
  expect(
    (await page.locator('font[color="#FFFFFF"]').count()) >= 1,
    "the shine colour is rendered as a white font tag",
  );
  await page.screenshot({ path: screenshot, fullPage: true });
  console.log(`screenshot: ${screenshot}`);

  await Promise.all([page.waitForURL(/Chapter1\.html$/), page.click("text=The first chapter")]);
  expect(page.url().endsWith("/Chapter1.html"), "the link leads to Chapter1.html");
  expect((await page.title()) === "Chapter one", "the target page has the node's title");
  expect(
    (await page.locator("pre").innerText()).includes("This is the first chapter."),
    "the target page shows the node's text",
  );

  await page.goto(main);
  await Promise.all([page.waitForURL(/Chapter2\.html$/), page.click("text=The second chapter")]);
  expect(page.url().endsWith("/Chapter2.html"), "a link with a line number leads to Chapter2.html");

  await page.goto(main);
  await Promise.all([page.waitForURL(/Notes\.html$/), page.click("text=notes on the text")]);
  const notes = await page.locator("pre").innerText();
  expect(
    notes ===
      "Highlighted and back to the text colour.\n\n" +
        "To subscribe, send ADD <mailaddress> armag; remember that a < b && c > d.\n" +
        "<script>window.scriptRan = true;</script>\n",
    "text that looks like HTML is shown as written",
  );
  expect((await page.evaluate(() => window.scriptRan)) === undefined, "no script from the guide ran");
  const colourOf = (text) =>
    page.evaluate((t) => {
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (n.textContent.includes(t)) return getComputedStyle(n.parentElement).color;
      }
      return null;
    }, text);
  expect((await colourOf("Highlighted")) === "rgb(255, 255, 255)", "the highlight is drawn white");
  expect(
    (await colourOf("and back to the text colour")) === "rgb(0, 0, 0)",
    "the text after the highlight is drawn black",
  );

  if (namesFolder) {
    const names = pathToFileURL(resolve(namesFolder, "Main.html")).href;
    for (const node of ["L\u00f6sung", "What?", "LIST#", "100%", "x\\y", "Plain"]) {
      await page.goto(names);
      const link = page.locator("a", { hasText: ` ${node} ` });
      expect((await link.count()) === 1, `the main page links to ${node}`);
      await Promise.all([page.waitForEvent("load"), link.click()]);
      expect((await page.title()) === node, `the link to ${node} opens its page (${page.url()})`);
      expect(
        (await page.locator("pre").innerText()).startsWith(`The page of the node ${node}`),
        `the page of ${node} shows its text`,
      );
    }
    // A name that starts with a blank: a browser drops a blank at either end
    // of an address, so the address must keep it some other way.
    await page.goto(names);
    const blank = page.locator('a[href="%20x.html"]');
    expect((await blank.count()) === 1, "the main page links to the name that starts with a blank");
    await Promise.all([page.waitForEvent("load"), blank.click()]);
    expect(
      (await page.title()) === "Blank first" && page.url().endsWith("/%20x.html"),
      `the link to " x" opens its page (${page.url()})`,
    );
  }
} finally {
  await close();
}
