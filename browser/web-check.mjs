// Checks the web page as a user would use it, in headless Chromium: serves the
// built page from 127.0.0.1, converts guides in it (the sample guide, guides
// that fail, bad input, a 4 MiB guide, and every guide of a folder of real
// guides when given), and compares each conversion with the native binary's
// for the same guide: the console bytes, the exit status, the page names and
// every page's bytes. Follows links in the preview, downloads the zip and
// compares its entries with the native pages, and saves a screenshot.
//
//   node web-check.mjs WEB_FOLDER PAGESMITH SCREENSHOT.png [GUIDES_FOLDER]
//
// Chromium is found on PATH (chromium, chromium-browser) or in $CHROMIUM.
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, extname, join, resolve } from "node:path";
import { startChromium } from "./chromium.mjs";

const [webFolder, pagesmith, screenshot, guidesFolder] = process.argv.slice(2);
if (!webFolder || !pagesmith || !screenshot) {
  console.error("usage: node web-check.mjs WEB_FOLDER PAGESMITH SCREENSHOT.png [GUIDES_FOLDER]");
  process.exit(2);
}
const JSZip = createRequire(import.meta.url)(resolve(webFolder, "../../web/node_modules/jszip"));

let checks = 0;
function expect(condition, what) {
  if (!condition) throw new Error(`web check failed: ${what}`);
  checks += 1;
}

// What the native binary leaves for a guide: console bytes, status, pages by
// name (the guide's ISO-8859-1 bytes read as characters, as the page names
// them).
function native(guidePath, prefix) {
  const folder = mkdtempSync(join(tmpdir(), "pagesmith-native-"));
  const parts = prefix.split("/").slice(0, -1).filter((p) => p !== "" && p !== ".");
  for (let i = 1; i <= parts.length; i++) mkdirSync(join(folder, ...parts.slice(0, i)), { recursive: true });
  const run = spawnSync(resolve(pagesmith), prefix === "" ? [guidePath] : [guidePath, prefix], {
    cwd: folder,
  });
  const pages = new Map();
  // Names are read as bytes, and the paths to them kept as bytes.
  const walk = (dir, rel) => {
    for (const entry of readdirSync(dir, { encoding: "buffer" })) {
      const full = Buffer.concat([dir, Buffer.from("/"), entry]);
      const name = rel ? `${rel}/${entry.toString("latin1")}` : entry.toString("latin1");
      if (statSync(full).isDirectory()) walk(full, name);
      else pages.set(name, readFileSync(full));
    }
  };
  walk(Buffer.from(folder), "");
  rmSync(folder, { recursive: true, force: true });
  return { console: run.stdout, status: run.status, pages };
}

// The static server: the built page, and nothing else.
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };
const server = createServer((request, response) => {
  const name = basename(new URL(request.url, "http://x").pathname) || "index.html";
  try {
    const body = readFileSync(join(webFolder, name));
    response.writeHead(200, { "Content-Type": types[extname(name)] || "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const origin = `http://127.0.0.1:${server.address().port}`;

const downloads = mkdtempSync(join(tmpdir(), "pagesmith-downloads-"));
const { context, close } = await startChromium({
  acceptDownloads: true,
  downloadsPath: downloads,
  viewport: { width: 1100, height: 820 },
});

const work = mkdtempSync(join(tmpdir(), "pagesmith-guides-"));
let guideNumber = 0;
// A guide given as bytes is written to a file, for the native run.
function guideFile(name, bytes) {
  const folder = join(work, String(guideNumber++));
  mkdirSync(folder);
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

try {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${origin}/index.html`);

  // Converts a guide in the page and compares it with the native run.
  async function convertAndCompare(path, prefix = "", what = basename(path)) {
    const bytes = readFileSync(path);
    await page.fill("#prefixe", prefix);
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await page.setInputFiles("#fichier", { name: basename(path), mimeType: "application/octet-stream", buffer: bytes });
    await page.waitForFunction(() => ["converti", "echec"].includes(document.body.dataset.etat), null, {
      timeout: 60000,
    });
    const web = await page.evaluate(() => ({
      etat: document.body.dataset.etat,
      console: Array.from(resultat.console),
      status: resultat.status,
      pages: resultat.pages.map((p) => ({ name: p.name, bytes: Array.from(p.bytes) })),
      statut: document.getElementById("statut").textContent,
    }));
    expect(web.etat === "converti", `${what}: the page converted it`);
    const want = native(path, prefix);
    expect(Buffer.from(web.console).equals(want.console), `${what}: the console bytes are the command line's`);
    expect(web.status === want.status, `${what}: the status is the command line's (${want.status})`);
    expect(web.statut.includes(`exit status ${want.status}`), `${what}: the status is shown`);
    const names = web.pages.map((p) => p.name).sort();
    expect(JSON.stringify(names) === JSON.stringify([...want.pages.keys()].sort()), `${what}: the same page names`);
    for (const p of web.pages) {
      expect(Buffer.from(p.bytes).equals(want.pages.get(p.name)), `${what}: ${p.name} is byte for byte the same`);
    }
    return want;
  }

  const sample = resolve(webFolder, "../../examples/sample.guide");
  await convertAndCompare(sample);
  console.log("ok: the sample guide converts as on the command line");

  // The preview: a link between pages, a link with a line number, a link to
  // another guide's page.
  const cadre = page.frameLocator("#cadre");
  await page.click('#pages button[data-nom="Main.html"]');
  await page.waitForFunction(() => document.getElementById("cadre").dataset.nom === "Main.html");
  await cadre.locator("text=The first chapter").click();
  await page.waitForFunction(() => document.getElementById("cadre").dataset.nom === "Chapter1.html");
  expect((await cadre.locator("pre").innerText()).includes("This is the first chapter."), "the link shows Chapter1.html");
  await page.click('#pages button[data-nom="Main.html"]');
  await page.waitForFunction(() => document.getElementById("cadre").dataset.nom === "Main.html");
  await cadre.locator("text=The second chapter").click();
  await page.waitForFunction(() => document.getElementById("cadre").dataset.nom === "Chapter2.html");
  expect(true, "a link written with a line number shows Chapter2.html");
  await page.click('#pages button[data-nom="Main.html"]');
  await page.waitForFunction(() => document.getElementById("cadre").dataset.nom === "Main.html");
  await page.screenshot({ path: screenshot });
  await cadre.locator("text=another guide").click();
  await page.waitForSelector("#avis:not([hidden])");
  expect((await page.textContent("#avis")).includes("other.guide"), "a link to a missing page says so");
  console.log("ok: links work in the preview, and a missing page is named");

  // The zip holds exactly the native pages.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
  const zip = await JSZip.loadAsync(readFileSync(await download.path()));
  const want = native(sample, "");
  const entries = Object.keys(zip.files).filter((n) => !zip.files[n].dir).sort();
  expect(JSON.stringify(entries) === JSON.stringify([...want.pages.keys()].sort()), "the zip holds the same names");
  for (const name of entries) {
    const bytes = Buffer.from(await zip.files[name].async("uint8array"));
    expect(bytes.equals(want.pages.get(name)), `the zip's ${name} is byte for byte the native page`);
  }
  console.log("ok: the zip holds the native pages");

  // A prefix, guides that fail, bad input; each run from a clean state.
  await convertAndCompare(sample, "out/", "the sample guide with the prefix out/");
  const cases = [
    ["no-endnode.guide", "@node A\na\n@endnode\n@node B\nb\n@node C\nc\n"],
    ["read-error.guide", "@node A\ntext @{\"unclosed"],
    ["empty.guide", ""],
    ["zeros.guide", Buffer.alloc(64)],
    ["picture.guide", Buffer.from("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489", "hex")],
    ["latin1.guide", Buffer.from("@node \xdcbersicht \"\xc4rger & <Freude>\"\n\xfc @{\"x\" link \xdcbersicht 3}\n@endnode\n", "latin1")],
    ["refused.guide", "@node ok\nfine\n@endnode\n@node ../x\nx\n"],
  ];
  for (const [name, bytes] of cases) {
    await convertAndCompare(guideFile(name, bytes), "", name);
  }
  console.log("ok: failing guides and bad input give what the command line gives");

  // A large guide converts in the worker while the page stays responsive.
  let big = readFileSync(sample, "latin1");
  let node = 0;
  let text = "";
  while (text.length < 4 * 1024 * 1024) text += big.replace(/@node (\w+)/g, (_, n) => `@node ${n}${node++}`);
  const bigPath = guideFile("big.guide", Buffer.from(text, "latin1"));
  await page.evaluate(() => {
    document.body.dataset.etat = "";
  });
  await page.setInputFiles("#fichier", { name: "big.guide", mimeType: "application/octet-stream", buffer: readFileSync(bigPath) });
  const delay = await page.evaluate(
    () => new Promise((ok) => { const t = performance.now(); setTimeout(() => ok(performance.now() - t), 0); }),
  );
  expect(delay < 500, `the page answers while a 4 MiB guide converts (${delay.toFixed(0)} ms)`);
  await page.waitForFunction(() => document.body.dataset.etat === "converti", null, { timeout: 120000 });
  await convertAndCompare(bigPath, "", "a 4 MiB guide");
  console.log("ok: a 4 MiB guide converts without freezing the page");

  if (guidesFolder) {
    const guides = readdirSync(guidesFolder).filter((n) => statSync(join(guidesFolder, n)).isFile()).sort();
    for (const name of guides) await convertAndCompare(resolve(guidesFolder, name), "", name);
    console.log(`ok: ${guides.length} guides of ${guidesFolder} convert as on the command line`);
  }
  expect(errors.length === 0, `no script error in the page (${errors.join("; ")})`);
  console.log(`web check: ${checks} checks passed; screenshot: ${screenshot}`);
} finally {
  await close();
  server.close();
  rmSync(downloads, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
}
