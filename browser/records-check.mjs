// What the web page tells of a run that only the converter's and the site
// program's own account can tell it: small guides whose every console line
// is a warning, a refused page, a page written over or the error that ends
// the run, converted in Chromium, each line's class on the page, the words
// for the outcome and the pages said to be missing checked line for line;
// and, from the site program compiled to a module (site.js, in Node.js),
// how many links each guide of a small collection holds and how many of
// them open a page of each other guide.
//
//   node records-check.mjs WEB_BUILD_FOLDER
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serveWebPage } from "./banc.mjs";
import { startBrowser } from "./chromium.mjs";

const [webFolder] = process.argv.slice(2);
if (!webFolder) {
  console.error("usage: node records-check.mjs WEB_BUILD_FOLDER");
  process.exit(2);
}

let failed = false;
function expect(condition, what) {
  if (condition) console.log(`ok: ${what}`);
  else {
    failed = true;
    console.log(`FAIL: ${what}`);
  }
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const banner = "Pagesmith v1.0e - hypertext guides into web pages\n";

// Each guide, the prefix it is converted with, and what the page must show:
// the console's lines each with its class ("" for none), the words of the
// outcome, and the pages in their order and those said to be missing.
const cases = [
  {
    what: "warnings, a reader's command, refused pages and a page written over",
    guide:
      "@database g.guide\n" +
      '@node Main "Main"\n' +
      "@foo bar\n" +
      "@node Second\ntext\n@endnode\n" +
      "@node ../up\nx\n@endnode\n" +
      "@node sub/in\ny\n@endnode\n" +
      "@node Main\nagain\n@endnode\n",
    prefix: "",
    lines: [
      ["", banner],
      ["lecteur", "Pagesmith error: unknown mnemonic on line 1\n"],
      ["", "Writing Main.html\n"],
      ["avertissement", "Pagesmith error: unknown mnemonic on line 3\n"],
      ["avertissement", "Pagesmith error: a node was found without its endnode\n"],
      ["", "Writing Second.html\n"],
      ["avertissement", "Pagesmith error: Can't create file ../up.html \n"],
      ["avertissement", "Pagesmith error: Can't create file sub/in.html \n"],
      ["", "Writing Main.html\n"],
    ],
    words:
      "2 pages could not be created; the other 2 converted, 3 warnings; " +
      "1 node written over by a later node of the same name",
    pages: ["Main.html", "Second.html"],
    absent: [
      "Main.html: written over once by a later node of the same name: the page holds the last of the 2 nodes",
      "../up.html: could not be created: its name climbs out of the folder of the pages with ..",
      "sub/in.html: could not be created: its name puts it in a folder, sub/, that the converter does not create",
    ],
  },
  {
    what: "the error that ends a run, under a prefix",
    guide: '@node A "A"\ntext\n@endnode\n@node B\n@{"x" link',
    prefix: "out/",
    lines: [
      ["", banner],
      ["", "Writing out/A.html\n"],
      ["", "Writing out/B.html\n"],
      ["erreur", "Pagesmith error: read error.\n"],
      ["", "\n"],
    ],
    words: "ended with an error: read error.",
    pages: ["out/A.html", "out/B.html"],
    absent: [],
  },
];

const work = mkdtempSync(join(tmpdir(), "records-check-"));
const { origin, server } = await serveWebPage(webFolder);
const browser = await startBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${origin}/index.html`);
  for (const c of cases) {
    const path = join(work, "g.guide");
    writeFileSync(path, c.guide, "latin1");
    await page.fill("#prefixe", c.prefix);
    await page.evaluate(() => {
      document.body.dataset.etat = "";
    });
    await page.setInputFiles("#fichier", path);
    await page.waitForFunction(() => ["converti", "echec", "refuse"].includes(document.body.dataset.etat), null, {
      timeout: 60000,
    });
    await page.waitForSelector("#console[data-complet]", { state: "attached" });
    const shown = await page.evaluate(() => {
      const lines = [];
      for (const bloc of document.querySelectorAll("#console .bloc")) {
        for (const node of bloc.childNodes) {
          const kind = node.nodeType === Node.ELEMENT_NODE ? node.className : "";
          for (const line of node.textContent.split(/(?<=\n)/)) if (line !== "") lines.push([kind, line]);
        }
      }
      const g = window.pagesmithResult.guides[0];
      return {
        lines,
        words: g.words,
        pages: g.pages.map((p) => p.name),
        absent: g.absent.map((a) => `${a.name}: ${a.why}`),
      };
    });
    expect(same(shown.lines, c.lines), `${c.what}: each console line and its class (${JSON.stringify(shown.lines)})`);
    expect(shown.words === c.words, `${c.what}: the page says "${c.words}" (${shown.words})`);
    expect(same(shown.pages, c.pages), `${c.what}: the pages in the guide's order (${shown.pages.join(", ")})`);
    expect(same(shown.absent, c.absent), `${c.what}: the pages said to be missing (${shown.absent.join("; ")})`);
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}

// A small collection: links within a guide, to other guides (one in a
// folder), to a node and a guide that are not there.
const require = createRequire(import.meta.url);
process.setMaxListeners(0);
const create = require(resolve(webFolder, "pagesmith-site.js"));
const { makeSite } = require(resolve(webFolder, "site.js"));
const wasm = new WebAssembly.Module(readFileSync(resolve(webFolder, "pagesmith-site.wasm")));
const guide = (path, text) => ({ path, bytes: new Uint8Array(Buffer.from(text, "latin1")) });
const site = makeSite(create, wasm, [
  guide(
    "a.guide",
    '@node Main "A"\n@{"own" link Second} @{"b" link b.guide/Main} @{"b other" link b.guide/Other}\n' +
      '@{"gone" link missing.guide/Main} @{"nowhere" link NoSuchNode}\n@endnode\n' +
      '@node Second\n@{"b again" link b.guide/Main}\n@endnode\n',
  ),
  guide(
    "b.guide",
    '@node Main\n@{"to a" link a.guide/Main} @{"to c" link sub/c.guide/Main}\n@endnode\n@node Other\nx\n@endnode\n',
  ),
  guide("sub/c.guide", "@node Main\nno links\n@endnode\n"),
  guide("sub/notes.txt", "not a guide\n"),
]);
const links = site.links
  .map((l) => ({ guide: l.guide, count: l.count, to: [...l.to].sort() }))
  .sort((x, y) => (x.guide < y.guide ? -1 : 1));
const want = [
  { guide: "a.guide", count: 6, to: [["b.guide", 3]] },
  {
    guide: "b.guide",
    count: 2,
    to: [
      ["a.guide", 1],
      ["sub/c.guide", 1],
    ],
  },
  { guide: "sub/c.guide", count: 0, to: [] },
];
expect(
  same(links, want),
  `each guide's links and the guides they open, as the site program resolved them (${JSON.stringify(links)})`,
);

if (failed) process.exit(1);
console.log("records check: all passed");
