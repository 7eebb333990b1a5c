// The web page's checks of the run kept in the browser: a reload, a new
// visit, Forget, leaving.
import { treeDifference } from "../banc.mjs";
import {
  check,
  expect,
  guideFile,
  helpers,
  linkedSet,
  pagesOf,
  sameAsNative,
  sample,
  slowRead,
  zipOfPage,
} from "./harness.mjs";

check("a reload shows the last run again, on the page shown, its pages byte for byte", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  await h.cadre.locator("text=notes on the text").click();
  await h.waitShown("Notes.html");
  await h.waitKept();
  const zipBefore = await zipOfPage(page);
  const before = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    console: document.getElementById("console").textContent,
    liens: document.getElementById("liens-titre").textContent,
  }));
  await page.reload();
  await h.until("the run comes back", () => document.body.dataset.reserve === "restaure");
  await h.waitShown("Notes.html");
  const after = await page.evaluate(() => ({
    bilan: document.getElementById("bilan").textContent,
    console: document.getElementById("console").textContent,
    liens: document.getElementById("liens-titre").textContent,
  }));
  expect(after.console === before.console, "the console comes back as it was");
  expect(after.bilan === before.bilan, `the outcome comes back as it was (${after.bilan})`);
  expect(after.liens === before.liens, "the links report comes back as it was");
  sameAsNative(await pagesOf(page), sample, "the run brought back");
  // The site is made again from the guide kept with the run.
  const zipDiffers = treeDifference(await zipOfPage(page), zipBefore);
  expect(zipBefore.size > 0 && zipDiffers === "", `the zip after the reload is the zip before it (${zipDiffers})`);
  expect(
    (await page.textContent("#garde")).startsWith("Brought back from this browser"),
    "the page says the run was brought back",
  );
  // Back still walks the pages of the run brought back.
  await page.goBack();
  await h.waitShown("Main.html");
});

check(
  "a run kept without its guides' bytes, as the page kept runs before making their site, says to pick them again",
  async ({ page, origin }) => {
    const h = helpers(page);
    await page.goto(`${origin}/index.html`);
    await h.convert(sample);
    await h.waitKept();
    // The record of the guide as it was kept then: no bytes of the guide.
    await page.evaluate(
      () =>
        new Promise((ok, ko) => {
          const demande = indexedDB.open("pagesmith", 1);
          demande.onerror = () => ko(demande.error);
          demande.onsuccess = () => {
            const magasin = demande.result.transaction("dernier-tour", "readwrite").objectStore("dernier-tour");
            const lu = magasin.get("guide-0");
            lu.onsuccess = () => {
              delete lu.result.morceauxDuGuide;
              magasin.put(lu.result, "guide-0");
              magasin.delete("guide-0-0");
              magasin.transaction.oncomplete = () => ok();
            };
          };
        }),
    );
    await page.reload();
    await h.until("the run comes back", () => document.body.dataset.reserve === "restaure");
    const says = await page.evaluate(() => ({
      bilan: document.getElementById("bilan").textContent,
      zip: document.getElementById("zip-contenu").textContent,
    }));
    expect(
      says.bilan.includes("pick them again") && says.zip.includes("pick them again"),
      `the page says what to do (${says.bilan})`,
    );
    sameAsNative(await pagesOf(page), sample, "the run brought back without its site");
  },
);

check("a new visit shows the last run on the page last shown; Forget clears it", async ({ page, context, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  await h.cadre.locator("text=The first chapter").click();
  await h.waitShown("Chapter1.html");
  await h.waitKept();
  await page.close();
  const visit = await context.newPage();
  const v = helpers(visit);
  await visit.goto(`${origin}/index.html`);
  await v.until("the run comes back on a new visit", () => document.body.dataset.reserve === "restaure");
  await v.waitShown("Chapter1.html");
  await visit.click("#oublier");
  await v.until("the run is forgotten", () => document.body.dataset.reserve === "efface");
  expect(await visit.isHidden("#resultat"), "the result is taken off the screen");
  expect(await visit.isDisabled("#convertir"), "nothing is left to convert again");
  await visit.reload();
  await visit.waitForTimeout(500);
  const left = await visit.evaluate(
    () =>
      new Promise((ok) => {
        const open = indexedDB.open("pagesmith");
        open.onsuccess = () => {
          const count = open.result.transaction("dernier-tour").objectStore("dernier-tour").count();
          count.onsuccess = () => ok(count.result);
        };
      }),
  );
  expect(left === 0, `the store holds nothing once the run is forgotten (${left} records)`);
  expect(await visit.isHidden("#resultat"), "after Forget, a reload shows no run");
});

check("leaving asks first only while a run is under way or was not kept", async ({ page, origin }) => {
  const h = helpers(page);
  await page.goto(`${origin}/index.html`);
  const asks = () =>
    page.evaluate(() => {
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
  expect(!(await asks()), "nothing to lose before a run");
  let text = "@database big.guide\n";
  for (let n = 0; n < 20000; n++) text += `@node N${n}\nnode ${n}\n@endnode\n`;
  await page.setInputFiles("#fichier", guideFile("big.guide", text));
  await h.until("the run starts", () => document.body.dataset.etat === "en-cours");
  expect(await asks(), "a run under way would be lost");
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
  await h.waitKept();
  expect(!(await asks()), "a run kept in the browser is not lost");
});

check("a reload during a run says the run was not kept", async ({ page, context, origin }) => {
  const h = helpers(page);
  await slowRead(context, "b.guide");
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#fichier", linkedSet());
  await h.until("the run is under way", () => document.body.dataset.etat === "en-cours");
  await page.reload();
  await h.until("the page says so", () => document.getElementById("bilan").textContent.includes("was not kept"));
  const bilan = await page.textContent("#bilan");
  expect(
    bilan === "The run under way when the page was reloaded was not kept: pick its guides again to convert them.",
    `in words (${bilan})`,
  );
  // A run kept, then one cut by a reload: the kept one comes back, said to be the one before.
  await h.convert([sample]);
  await h.waitKept();
  await page.setInputFiles("#fichier", linkedSet());
  await h.until("the run is under way", () => document.body.dataset.etat === "en-cours");
  await page.reload();
  await h.until("the kept run is back", () => document.body.dataset.reserve === "restaure");
  const garde = await page.textContent("#garde");
  expect(
    garde.startsWith("The run under way when the page was reloaded was not kept; shown: the run before it."),
    `the run shown is said to be the earlier one (${garde})`,
  );
});

check(
  "after a reload, a prefix or Convert again that needs the guides themselves says so and keeps the run",
  async ({ page, origin }) => {
    const h = helpers(page);
    await page.goto(`${origin}/index.html`);
    await h.convert(linkedSet());
    await h.waitKept();
    await page.reload();
    await h.until("the run is brought back", () => document.body.dataset.reserve === "restaure");
    await page.fill("#prefixe", "out/");
    await page.press("#prefixe", "Enter");
    await page.locator("#prefixe").blur();
    await h.until("the page says why", () => document.getElementById("bilan").textContent.includes("not at hand"));
    const said = await page.evaluate(() => ({
      bilan: document.getElementById("bilan").textContent,
      prefix: document.getElementById("prefixe").value,
      converted: window.pagesmithResult.guides.filter((g) => g.status === 0).length,
    }));
    expect(
      said.bilan ===
        'The prefix "out/" applies only on the guides themselves, and the guides of this run are not at hand since the page was reloaded: the run is shown as it was. Pick the guides again to convert them with the prefix "out/".',
      `in words (${said.bilan})`,
    );
    expect(
      said.prefix === "" && said.converted === 3,
      `the run stays as it was (prefix "${said.prefix}", ${said.converted} converted)`,
    );
  },
);
