// The page's zip worker: packs the pages into a zip away from the page, so
// that the page stays responsive while a large zip is built, and reports
// JSZip's progress as it goes.
//
// Message in:  { entries: [{ name, bytes }] }
// Messages out: { percent } as the zip is built, then { blob } or { failure }.
/* global JSZip */
importScripts("jszip.min.js");

self.onmessage = async (event) => {
  try {
    const zip = new JSZip();
    for (const entry of event.data.entries) zip.file(entry.name, entry.bytes, { binary: true });
    let shown = -1;
    const blob = await zip.generateAsync({ type: "blob", compression: "DEFLATE" }, (metadata) => {
      const percent = Math.floor(metadata.percent);
      if (percent !== shown) {
        shown = percent;
        self.postMessage({ percent });
      }
    });
    self.postMessage({ blob });
  } catch (e) {
    self.postMessage({ failure: String(e && e.message ? e.message : e) });
  }
};
