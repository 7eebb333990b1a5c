// The page's worker: converts guides one at a time, each with a fresh
// instance of the converter (compiled from the same sources as the command line), so that no
// state of one run reaches the next, and sends back what the command line
// would have left: its console bytes, its exit status and its pages.
//
// Message in:  { guide: ArrayBuffer, name: string, prefix: string,
//                wasm: WebAssembly.Module or undefined }, wasm the converter
//              compiled once by the page, instantiated afresh here (without
//              it, the worker fetches and compiles it itself).
// Message out: { console: Uint8Array, status: number, names: string,
//                sizes: Int32Array, bytes: Uint8Array, said: string,
//                written: string, mnemonics: [[line, word]],
//                failures: [{ kind, path, words }] }
//              or { failure: string } when the converter itself cannot run.
// The pages are names[i], their bytes one after the other in bytes, sizes[i]
// each: a guide of 200,000 nodes gives as many small pages, and a message of
// that many objects, or strings, takes the page one long task to take in;
// so the names are one string, NUL between two (no name holds one).
// The rest is what the converter told as it ran (src/releve_web.cpp), one
// letter of said for each line of the console that it accounts for, in the
// console's order: "N" a page written, its path (the prefix, its file name)
// the next of written (NUL between two); "M" a warning of an unknown
// mnemonic, its line and the command word that starts it in the guide the
// next of mnemonics; "W" another warning; "E" a failure, the next of
// failures: its kind (the converter's letter: n a page refused for its
// node's name, c a page the system did not let be created, o the guide not
// opened, r the guide not read, w a page not written), the path it names,
// and, for one that ends the run, the words the console says of it. Where
// links lead is the site's to say (batisseur.js), not this worker's.
/* global creePagesmith */
importScripts("pagesmith.js");

const guideFolder = "/guide";
const workFolder = "/work";

// Every file under a folder of the module's file system, by path relative to
// it, in the order of their names.
function listFiles(FS, folder, relative, out) {
  for (const entry of FS.readdir(folder).sort()) {
    if (entry === "." || entry === "..") continue;
    const path = `${folder}/${entry}`;
    const name = relative ? `${relative}/${entry}` : entry;
    if (FS.isDir(FS.stat(path).mode)) listFiles(FS, path, name, out);
    else out.push({ name, bytes: FS.readFile(path) });
  }
  return out;
}

// The folders that a prefix names before its last slash, made as a user
// makes them before running the command line.
function makePrefixFolders(FS, prefix) {
  const parts = prefix.split("/").slice(0, -1);
  let path = workFolder;
  for (const part of parts) {
    if (part === "" || part === ".") continue;
    path += `/${part}`;
    try {
      FS.mkdir(path);
    } catch {
      // there already
    }
  }
}

async function convert({ guide, name, prefix, wasm }) {
  const consoleBytes = [];
  let status = null;
  const said = [];
  const written = [];
  const lines = [];
  const failures = [];
  const told = (event, kind, text, more, number) => {
    if (event === "N") {
      said.push("N");
      written.push(prefix + text + more);
    } else if (event === "W" && kind === "m") {
      said.push("M");
      lines.push(number);
    } else if (event === "W") {
      said.push("W");
    } else {
      said.push("E");
      failures.push({ kind, path: text, words: more });
    }
  };
  // A module that cannot be instantiated (the browser out of memory for
  // one more) rejects here; the module's own start would wait for ever.
  let refuse;
  const refused = new Promise((ok, ko) => {
    refuse = ko;
  });
  const compiled =
    wasm instanceof WebAssembly.Module
      ? {
          instantiateWasm: (imports, ok) => {
            WebAssembly.instantiate(wasm, imports).then((instance) => ok(instance, wasm), refuse);
            return {};
          },
        }
      : {};
  const module = await Promise.race([
    refused,
    creePagesmith({
      ...compiled,
      noInitialRun: true,
      preRun: [
        (m) => {
          m.FS.init(
            () => null,
            (byte) => {
              if (byte !== null) consoleBytes.push(byte);
            },
            (byte) => {
              if (byte !== null) consoleBytes.push(byte);
            },
          );
        },
      ],
      onExit: (code) => {
        status = code;
      },
      releve: told,
      onAbort: (what) => refuse(new Error(`the converter stopped: ${what}`)),
      print: () => {},
      printErr: () => {},
    }),
  ]);
  const FS = module.FS;
  FS.mkdir(guideFolder);
  FS.mkdir(workFolder);
  const guidePath = `${guideFolder}/${name.replace(/\//g, "_") || "guide"}`;
  FS.writeFile(guidePath, new Uint8Array(guide));
  makePrefixFolders(FS, prefix);
  FS.chdir(workFolder);
  try {
    const returned = module.callMain(prefix === "" ? [guidePath] : [guidePath, prefix]);
    if (status === null) status = returned;
  } catch (e) {
    if (!(e && e.name === "ExitStatus")) throw e;
    status = e.status;
  }
  const pages = listFiles(FS, workFolder, "", []);
  const sizes = new Int32Array(pages.length);
  const bytes = new Uint8Array(pages.reduce((n, p) => n + p.bytes.length, 0));
  let at = 0;
  pages.forEach((page, i) => {
    bytes.set(page.bytes, at);
    at += page.bytes.length;
    sizes[i] = page.bytes.length;
  });
  return {
    console: new Uint8Array(consoleBytes),
    status,
    names: pages.map((p) => p.name).join("\0"),
    sizes,
    bytes,
    said: said.join(""),
    written: written.join("\0"),
    mnemonics: mnemonics(guide, lines),
    failures,
  };
}

const latin1 = new TextDecoder("iso-8859-1");

// The command word of each line that starts with an unknown mnemonic,
// lower case, as [line, word]: the word after the @ that starts the line,
// such as "database", "$ver" or "(c)", or "" for an @ alone.
function mnemonics(guide, warned) {
  if (warned.length === 0) return [];
  const lines = latin1.decode(new Uint8Array(guide)).split("\n");
  return warned.map((line) => {
    const word = /^@([^\s{:]*)/.exec(lines[line - 1] || "");
    return [line, word ? word[1].toLowerCase() : ""];
  });
}

// One guide after another, each in a fresh instance: the worker lives on,
// so that the page does not start (and the browser tear down) a worker
// per guide.
self.onmessage = async (event) => {
  try {
    const result = await convert(event.data);
    self.postMessage(result, [result.console.buffer, result.bytes.buffer, result.sizes.buffer]);
  } catch (e) {
    const words = String(e && e.message ? e.message : e);
    self.postMessage({ failure: words, memory: /out of memory|memory access|allocation/i.test(words) });
  }
};
