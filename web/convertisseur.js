// The page's worker: converts one guide with a fresh instance of the
// converter (compiled from the same sources as the command line), so that no
// state of one run reaches the next, and sends back what the command line
// would have left: its console bytes, its exit status and its pages.
//
// Message in:  { guide: ArrayBuffer, name: string, prefix: string }
// Message out: { console: Uint8Array, status: number, pages: [{ name, bytes }] }
//              or { failure: string } when the converter itself cannot run.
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

async function convert({ guide, name, prefix }) {
  const consoleBytes = [];
  let status = null;
  const module = await creePagesmith({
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
    print: () => {},
    printErr: () => {},
  });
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
  return { console: new Uint8Array(consoleBytes), status, pages };
}

self.onmessage = async (event) => {
  try {
    const result = await convert(event.data);
    self.postMessage(result, [result.console.buffer, ...result.pages.map((p) => p.bytes.buffer)]);
  } catch (e) {
    self.postMessage({ failure: String(e && e.message ? e.message : e) });
  }
};
