// The page's zip worker: packs the pages into a zip away from the page, so
// that the page stays responsive while a large zip is built, and reports
// JSZip's progress as it goes.
//
// Message in:  { names: [string], sizes: Int32Array, bytes: Uint8Array,
//              folder: string }, the pages' bytes one after the other,
//              sizes[i] each, all put in the one folder named, so that the
//              zip unpacks to one folder, as pagesmith-site's OUTPUT is one.
// Messages out: { percent } as the zip is built, then { blob } or { failure }.
/* global JSZip */
importScripts("jszip.min.js");

self.onmessage = async (event) => {
  try {
    const zip = new JSZip();
    const { names, sizes, bytes, folder } = event.data;
    const top = zip.folder(folder);
    for (let i = 0, at = 0; i < names.length; at += sizes[i], i++) {
      top.file(names[i], bytes.subarray(at, at + sizes[i]), { binary: true });
    }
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
