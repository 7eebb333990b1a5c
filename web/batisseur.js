// The page's site worker: makes the site of the run's guides with the
// command line's own pagesmith-site compiled to a module (site.js), away
// from the page, and sends back its files and, for each guide, where its
// links lead in the site.
//
// Message in:  { guides: [{ path, bytes: Uint8Array }], others: [{ path,
//                bytes: Uint8Array }], wasm: WebAssembly.Module or
//                undefined }, the paths relative to the folder the guides
//              came from; others are the folder's files that are not
//              guides, which links may name (the program reads a linked
//              one to show it as a page when it is text); wasm the program
//              compiled once by the page.
// Message out: { names: string, sizes: Int32Array, bytes: Uint8Array,
//                console: Uint8Array, status: number, links: [{ guide,
//                count, to: [[guide, n]] }], windows: [path] } or
//              { failure: string }.
// The site's files are names[i] (NUL between two), their bytes one after the
// other in bytes, sizes[i] each, as the converter's worker sends pages. For
// each guide of the site, links gives how many links its pages hold and how
// many of them open a page of each other guide, read from the addresses the
// program wrote for them; windows names the site's files that Windows
// cannot extract as they are named, by the converter's own rule.
/* global creePagesmithSite, makeSite */
importScripts("pagesmith-site.js", "site.js");

// The fields of a record of the program's list of a guide's pages and
// links: a letter, then words each as its length, a colon and its bytes,
// then a line feed.
function* records(bytes) {
  let at = 0;
  while (at < bytes.length) {
    const kind = String.fromCharCode(bytes[at++]);
    const words = [];
    while (at < bytes.length && bytes[at] !== 0x0a) {
      let length = 0;
      while (at < bytes.length && bytes[at] >= 0x30 && bytes[at] <= 0x39) length = length * 10 + (bytes[at++] - 0x30);
      // A record cut short (a conversion ended while writing it) ends the
      // list there.
      if (bytes[at] !== 0x3a || at + 1 + length > bytes.length) return;
      at += 1;
      words.push(bytes.subarray(at, at + length));
      at += length;
    }
    at += 1;
    yield { kind, words };
  }
}

const latin1 = new TextDecoder("iso-8859-1");
const utf8 = new TextDecoder();
const root = "http://site.invalid/";
const asAddress = (path) => root + path.split("/").map(encodeURIComponent).join("/");

// The guide whose folder of the site holds a path, or undefined.
function guideAt(path, folders) {
  let best;
  for (const folder of folders) {
    if (path.startsWith(`${folder}/`) && (best === undefined || folder.length > best.length)) best = folder;
  }
  return best;
}

// Where each guide's links lead: the address written for each one, taken
// as a browser takes it from its page.
function linksOf(recordsOfGuides) {
  const folders = recordsOfGuides.map((r) => r.path);
  return recordsOfGuides.map(({ path, bytes }) => {
    const to = new Map();
    let count = 0;
    let page = `${path}/`;
    for (const { kind, words } of records(bytes)) {
      if (kind === "N") page = `${path}/${utf8.decode(words[1])}.html`;
      if (kind !== "L" || words.length < 4) continue;
      count += 1;
      // The converter's address, or, when the program wrote another in
      // the page, that one after it. An address without a slash names a
      // file beside the page, in its own guide's folder.
      const address = latin1.decode(words[words.length > 4 ? 4 : 3]);
      if (!address.includes("/")) continue;
      let target;
      try {
        const url = new URL(address, asAddress(page));
        target = url.pathname.slice(1).split("/").map(decodeURIComponent).join("/");
      } catch {
        continue;
      }
      const other = guideAt(target, folders);
      if (other !== undefined && other !== path) to.set(other, (to.get(other) || 0) + 1);
    }
    return { guide: path, count, to: [...to] };
  });
}

self.onmessage = async (event) => {
  try {
    const { guides, others, wasm } = event.data;
    const compiled =
      wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compileStreaming(fetch("pagesmith-site.wasm"));
    const given = [...guides, ...others];
    const site = makeSite(creePagesmithSite, compiled, given);
    const sizes = new Int32Array(site.files.length);
    const bytes = new Uint8Array(site.files.reduce((n, f) => n + f.bytes.length, 0));
    let at = 0;
    site.files.forEach((f, i) => {
      bytes.set(f.bytes, at);
      at += f.bytes.length;
      sizes[i] = f.bytes.length;
    });
    const answer = {
      names: site.files.map((f) => f.path).join("\0"),
      sizes,
      bytes,
      console: site.console,
      status: site.status,
      links: linksOf(site.records),
      windows: site.windows,
    };
    self.postMessage(answer, [sizes.buffer, bytes.buffer, answer.console.buffer]);
  } catch (e) {
    self.postMessage({ failure: String(e && e.message ? e.message : e) });
  }
};
