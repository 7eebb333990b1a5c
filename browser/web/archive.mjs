// The web page's checks of an archive: Cancel, and failures of the
// converter's worker, each said while the run goes on.
import { check, countSiteWorkers, expect, guideFile, helpers, linkedSet, slowRead } from "./harness.mjs";

// A click as a user's, the mouse at the element: Playwright's own checks
// before a click wait behind the page's queued work, and the run may end
// meanwhile.
async function clickAsUser(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// A guide whose conversion takes a while: Cancel comes while it converts.
function bigGuide(nodes = 20000) {
  let text = "@database big.guide\n";
  for (let n = 0; n < nodes; n++) text += `@node N${n}\nnode ${n}\n@endnode\n`;
  return guideFile("big.guide", text);
}
const whileConverting = (name) => document.getElementById("avance-texte").textContent.startsWith(`Converting ${name}`);

// The converter's worker as served, made to fail for the guides named:
// fail.guide's instance is refused each time, once.guide's in a worker that
// converted a guide before it (and so not in the fresh worker of its second
// try), crash.guide's worker dies of an uncaught error.
function failingWorker(context) {
  return context.route(/convertisseur\.js$/, async (route) => {
    const served = await route.fetch();
    const prelude = `
      const realInstantiate = WebAssembly.instantiate;
      let refuseNext = false;
      let before = 0;
      WebAssembly.instantiate = (...args) => {
        if (!refuseNext) return realInstantiate(...args);
        refuseNext = false;
        return Promise.reject(new RangeError("WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance"));
      };
      let realOnMessage = null;
      Object.defineProperty(self, "onmessage", { set: (f) => { realOnMessage = f; }, get: () => realOnMessage });
      self.addEventListener("message", (event) => {
        const name = event.data.name;
        if (name === "crash.guide") throw new Error("the worker broke");
        refuseNext = name === "fail.guide" || (name === "once.guide" && before > 0);
        before += 1;
        realOnMessage(event);
      });
    `;
    await route.fulfill({ response: served, body: prelude + (await served.text()) });
  });
}

check(
  "Cancel ends the run at once, the guide under way too, and keeps what was converted; for one guide too",
  async ({ page, origin }) => {
    const h = helpers(page);
    const [a, b, hub] = linkedSet();
    await page.goto(`${origin}/index.html`);
    await page.setInputFiles("#fichier", [a, b, hub, bigGuide(200000)]);
    await h.until("big.guide converts", whileConverting, "big.guide", 60000);
    await clickAsUser(page, "#annuler");
    await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
    const result = await page.evaluate(() => ({
      guides: window.pagesmithResult.guides.map((g) => g.name),
      bilan: document.getElementById("bilan").textContent,
      site: window.pagesmithResult.site.filter((p) => p.endsWith("/index.html")),
    }));
    expect(
      result.guides.join() === "a.guide,b.guide,hub.guide",
      `the guides converted are kept, the one under way not (${result.guides})`,
    );
    expect(result.bilan.includes("cancelled after 3 of 4 guides"), `the outcome says so (${result.bilan})`);
    // The site, begun with every guide read, is made again of those kept.
    expect(
      result.site.join() === "a.guide/index.html,b.guide/index.html,hub.guide/index.html",
      `the site holds the guides converted alone (${result.site})`,
    );
    // One guide: its Cancel is there too, and the page says what came of it.
    await page.setInputFiles("#fichier", bigGuide(200000));
    await h.until("big.guide converts", whileConverting, "big.guide", 60000);
    expect(await page.isVisible("#annuler"), "one guide has its Cancel");
    await clickAsUser(page, "#annuler");
    await h.until("the run ends", () => document.body.dataset.etat === "annule", null, 60000);
    const bilan = await page.textContent("#bilan");
    expect(bilan === "Cancelled: big.guide was not converted.", `the page says so (${bilan})`);
    expect(await page.isHidden("#avance"), "the progress is gone");
  },
);

check("a second Cancel stops the site, and the zip has a Cancel of its own", async ({ page, origin }) => {
  const h = helpers(page);
  const [a, b, hub] = linkedSet();
  await page.goto(`${origin}/index.html`);
  await page.setInputFiles("#fichier", [a, b, hub, bigGuide(200000)]);
  // The guides are shown while their site is made, and Cancel stops it.
  await h.until(
    "the site is being made",
    () => document.getElementById("avance-texte").textContent.startsWith("Making the site"),
    null,
    120000,
  );
  await clickAsUser(page, "#annuler");
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
  const said = await page.evaluate(() => ({
    failure: window.pagesmithResult.siteFailure,
    zip: document.getElementById("zip-contenu").textContent,
    guides: window.pagesmithResult.guides.length,
  }));
  expect(
    said.failure === "Cancel stopped it" && said.guides === 4,
    `the site is said to be stopped, the guides shown (${said.failure}, ${said.guides} guides)`,
  );
  expect(said.zip.includes("Cancel stopped it"), `the zip's line says why there is none (${said.zip})`);
  // The zip of a large guide, stopped while it is built.
  await page.setInputFiles("#fichier", bigGuide(60000));
  await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 120000);
  await page.click("#telecharger");
  await h.until("the zip is being built", () => document.body.dataset.zip === "en-cours");
  await clickAsUser(page, "#annuler-zip");
  await h.until("the zip's work ends", () => document.body.dataset.zip === "annule");
  const after = await page.evaluate(() => ({
    enabled: !document.getElementById("telecharger").disabled,
    progress: document.getElementById("progres-zip").hidden,
    cancel: document.getElementById("annuler-zip").hidden,
  }));
  expect(
    after.enabled && after.progress && after.cancel,
    `the button is offered again, the progress gone (${JSON.stringify(after)})`,
  );
});

check(
  "Cancel while guides are still being read starts no site of them when their reading ends",
  async ({ page, context, origin }) => {
    const h = helpers(page);
    // b.guide takes 3 s to read; each site's worker started is counted.
    await slowRead(context, "b.guide");
    await context.addInitScript(countSiteWorkers);
    const [a, b] = linkedSet();
    await page.goto(`${origin}/index.html`);
    await page.setInputFiles("#fichier", [a, bigGuide(), b]);
    await h.until("big.guide converts", whileConverting, "big.guide", 60000);
    await clickAsUser(page, "#annuler");
    await h.until("the run ends", () => document.body.dataset.etat === "converti", null, 60000);
    await h.until("the slow guide is read", () => window.lenteLue === true);
    await page.waitForTimeout(300);
    const sites = await page.evaluate(() => window.sites);
    expect(sites === 1, `one site made, of the guide kept (${sites} started)`);
  },
);

check(
  "a converter instance or worker that fails is said in words, its guide marked, and the run goes on",
  async ({ page, context, origin }) => {
    const h = helpers(page);
    await failingWorker(context);
    await page.goto(`${origin}/index.html`);
    const simple = (name) => guideFile(name, `@node Main\n${name}\n@endnode\n`);
    await h.convert([
      simple("a.guide"),
      simple("once.guide"),
      simple("fail.guide"),
      simple("crash.guide"),
      simple("z.guide"),
    ]);
    const guides = await page.evaluate(() =>
      window.pagesmithResult.guides.map((g) => `${g.name}|${g.status}|${g.words}`),
    );
    const want = [
      "a.guide|0|converted",
      "once.guide|0|converted",
      "fail.guide|null|the converter could not run: WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance (tried twice, each in a fresh worker)",
      "crash.guide|null|the converter could not run: Uncaught Error: the worker broke (tried twice, each in a fresh worker)",
      "z.guide|0|converted",
    ];
    for (let i = 0; i < want.length; i++) expect(guides[i] === want[i], `guide ${i + 1}: ${want[i]} (${guides[i]})`);
    const row = await page.textContent('#tableau-corps tr[data-rang="2"]');
    expect(row.includes("Out of memory"), `the table marks the guide (${row})`);
  },
);
