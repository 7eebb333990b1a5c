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
//                count, to: [[guide, n]] }], refusals: [{ guide, why }],
//                windows: [path] } or
//              { failure: string }.
// The site's files are names[i] (NUL between two), their bytes one after the
// other in bytes, sizes[i] each, as the converter's worker sends pages. For
// each guide of the site, links gives how many links its pages hold and how
// many of them open a page of each other guide, as the program resolved
// them (site.js); refusals the guides it does not convert and why, as it
// says them; windows names the site's files that Windows cannot
// extract as they are named, by the converter's own rule.
/* global creePagesmithSite, makeSite */
importScripts("pagesmith-site.js", "site.js");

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
      links: site.links,
      refusals: site.refusals,
      windows: site.windows,
    };
    self.postMessage(answer, [sizes.buffer, bytes.buffer, answer.console.buffer]);
  } catch (e) {
    self.postMessage({ failure: String(e && e.message ? e.message : e) });
  }
};
