// The web page's checks of the page opened from a file, and offline with its
// service worker.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { treeDifference, zipFiles } from "../banc.mjs";
import { startChromium } from "../chromium.mjs";
import { check, expect, helpers, JSZip, native, openTool, sample, siteOf, until, webFolder } from "./harness.mjs";

check(
  "opened from a file, the page says how to serve it, its command unbroken at 360 px",
  async ({ page, context, origin }) => {
    await openTool(page, origin);
    // Opened from file://, the page says within a second that it must be
    // served, and the command that serves it.
    const fromFile = await context.newPage();
    await fromFile.goto(pathToFileURL(join(resolve(webFolder), "index.html")).href);
    await until(
      fromFile,
      "opened from a file, the page says it must be served, with the command",
      () => document.getElementById("bilan").textContent.includes("python3 -m http.server --bind 127.0.0.1 -d"),
      null,
      1000,
    );
    expect(await fromFile.isDisabled("#fichier"), "opened from a file, the picker is disabled");
    // The command is code, broken at its blanks only, on a phone too.
    for (const width of [1280, 360]) {
      await fromFile.setViewportSize({ width, height: 844 });
      const command = await fromFile.evaluate(() => {
        const code = document.querySelector("#bilan code");
        return {
          text: code ? code.textContent : "",
          broken: code
            ? [...code.querySelectorAll("span")]
                .filter((s) => s.getClientRects().length !== 1)
                .map((s) => s.textContent)
            : [],
          wide: document.documentElement.scrollWidth,
        };
      });
      expect(
        command.text.startsWith("python3 -m http.server --bind 127.0.0.1 -d '") &&
          command.broken.length === 0 &&
          command.wide <= width,
        `at ${width} px the command to serve the page is code, no word of it broken (${JSON.stringify(command)})`,
      );
    }
    await fromFile.close();
  },
);

check("offline once loaded the page converts and zips, and loads again", async ({ page, origin }) => {
  await openTool(page, origin);
  // Offline once loaded, in a browser that keeps the page's service worker:
  // the page converts (as the command line does) and zips with the network
  // gone, and loads again.
  {
    const sampleSite = siteOf([sample]);
    const downloads = mkdtempSync(join(tmpdir(), "pagesmith-downloads-"));
    const offline = await startChromium({ acceptDownloads: true, downloadsPath: downloads });
    try {
      const tab = await offline.context.newPage();
      await tab.goto(`${origin}/index.html`);
      await until(
        tab,
        "the service worker takes the page",
        async () => {
          await navigator.serviceWorker.ready;
          return navigator.serviceWorker.controller !== null;
        },
        null,
        15000,
      );
      await offline.context.setOffline(true);
      for (const round of ["once loaded", "after a reload"]) {
        if (round === "after a reload") await tab.reload();
        await tab.setInputFiles("#fichier", sample);
        await until(tab, `offline ${round}, the sample guide converts`, () =>
          ["converti", "echec"].includes(document.body.dataset.etat),
        );
        const offlineRun = await tab.evaluate(() => ({
          etat: document.body.dataset.etat,
          statut: document.getElementById("statut").textContent,
          pages: window.pagesmithResult.guides[0].pages.map((p) => [p.name, String.fromCharCode(...p.bytes)]),
        }));
        const want = native(sample, "");
        expect(
          offlineRun.etat === "converti" &&
            offlineRun.statut === "exit status 0: converted, 2 warnings" &&
            offlineRun.pages.length === want.pages.size &&
            offlineRun.pages.every(([name, bytes]) => Buffer.from(bytes, "latin1").equals(want.pages.get(name))),
          `offline ${round}, the page converts as the command line does (${offlineRun.statut})`,
        );
        const [offlineZip] = await Promise.all([tab.waitForEvent("download"), tab.click("#telecharger")]);
        const offlineDiffers = treeDifference(await zipFiles(JSZip, readFileSync(await offlineZip.path())), sampleSite);
        expect(offlineDiffers === "", `offline ${round}, the page zips the site (${offlineDiffers})`);
      }
    } finally {
      await offline.close();
      rmSync(downloads, { recursive: true, force: true });
    }
  }
});

check("opened from a file, the page keeps saying how to serve it whatever the user does", async ({ page }) => {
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
