// The site of a set of guides, made in the page by the command line's own
// program: pagesmith-site compiled to a module, run once over the set, which
// starts each guide's conversion as a fresh instance of the same module (the
// page has no processes) through Module.lanceConversion below. What it
// leaves in OUTPUT is what `pagesmith-site guides site` leaves on disk: the
// pages, their links written to the pages they mean, the entry pages and
// the report of the links that lead nowhere.
//
// Runs where a module can be instantiated synchronously: a worker, or
// Node.js (the checks), which loads this file as a CommonJS module.
/* global module */

const workFolder = "/work";
// Where the program keeps its own state, which names dates of this run: it is
// no part of the site.
const stateFolder = ".pagesmith-site";

function makeFolders(FS, path) {
  let at = "";
  for (const part of path.split("/").slice(0, -1)) {
    if (part === "") continue;
    at += `/${part}`;
    try {
      FS.mkdir(at);
    } catch {
      // there already
    }
  }
}

function absolute(path) {
  return path.startsWith("/") ? path : `${workFolder}/${path}`;
}

// The files are read and made through the nodes of the module's in-memory
// file system (its MEMFS) rather than by path: the file system finds a path
// through a table of a few thousand entries, so that each look-up in a
// folder of 200,000 pages walks a long chain, and copying a guide's pages
// by path took most of a large guide's site.

// A file node's bytes, without a copy.
function bytesOf(node) {
  if (!node.contents) return new Uint8Array(0);
  const bytes = node.contents instanceof Uint8Array ? node.contents : Uint8Array.from(node.contents);
  return bytes.subarray(0, node.usedBytes);
}

// Every file under a folder, by path relative to it, in the order of their
// names.
function listFiles(FS, folder, relative, out) {
  const walk = (dir, at) => {
    for (const entry of Object.keys(dir.contents).sort()) {
      const node = dir.contents[entry];
      const name = at ? `${at}/${entry}` : entry;
      if (FS.isDir(node.mode)) walk(node, name);
      else out.push({ path: name, bytes: bytesOf(node) });
    }
  };
  walk(FS.lookupPath(folder).node, relative);
  return out;
}

// The files under a folder of one instance copied under a folder of
// another, which is there: each made in its folder's node, or written by
// path where a file of that name is there already.
function copyFiles(fromFS, from, toFS, to) {
  const copy = (fromDir, toPath) => {
    const toDir = toFS.lookupPath(toPath).node;
    for (const entry of Object.keys(fromDir.contents)) {
      const node = fromDir.contents[entry];
      const path = `${toPath}/${entry}`;
      if (fromFS.isDir(node.mode)) {
        if (!toDir.contents[entry]) toFS.mkdir(path);
        copy(node, path);
      } else if (toDir.contents[entry]) {
        toFS.writeFile(path, bytesOf(node));
      } else {
        const made = toDir.node_ops.mknod(toDir, entry, 0o100644, 0);
        made.contents = bytesOf(node);
        made.usedBytes = made.contents.length;
      }
    }
  };
  copy(fromFS.lookupPath(from).node, to);
}

// A module instance, ready at once: its code compiled before, instantiated
// here synchronously.
function instantiate(create, wasm, options) {
  const module = {
    ...options,
    noInitialRun: true,
    instantiateWasm: (imports, ready) => {
      const instance = new WebAssembly.Instance(wasm, imports);
      ready(instance, wasm);
      return instance.exports;
    },
    print: () => {},
    printErr: () => {},
    // The end of a run ends that instance alone, never the process around
    // it (Node.js would otherwise exit).
    quit: (status, toThrow) => {
      throw toThrow;
    },
  };
  create(module);
  return module;
}

// Runs main and gives its exit status, however the module ends.
function run(module, args, exited) {
  try {
    const returned = module.callMain(args);
    return exited.status ?? returned;
  } catch (e) {
    if (!(e && e.name === "ExitStatus")) throw e;
    return e.status;
  }
}

// The options of an instance whose console goes to `bytes` and whose exit
// status to `exited`, with `environment` in its environment, which the
// module reads as it starts.
function withConsole(bytes, exited, environment = {}) {
  return {
    preRun: [
      (m) => {
        const keep = (byte) => {
          if (byte !== null) bytes.push(byte);
        };
        m.FS.init(() => null, keep, keep);
        Object.assign(m.ENV, environment);
      },
    ],
    onExit: (code) => {
      exited.status = code;
    },
  };
}

// The paths among `paths` that Windows cannot extract as they are named:
// those with a component that the converter's own rule of names refuses
// (src/nomswindows.cpp: a device such as CON or COM¹, a character that no
// file name holds, a dot or blank at the end), asked of an instance of the
// module that is not started.
function refusedByWindows(create, wasm, paths) {
  const rule = instantiate(create, wasm, {});
  const place = rule._pagesmith_place_de_composant();
  const room = rule._pagesmith_taille_de_place();
  const encoder = new TextEncoder();
  const known = new Map();
  const refused = (part) => {
    let answer = known.get(part);
    if (answer === undefined) {
      const bytes = encoder.encode(part);
      if (bytes.length <= room) rule.HEAPU8.set(bytes, place);
      answer = rule._pagesmith_lecture_windows(bytes.length) !== 0;
      known.set(part, answer);
    }
    return answer;
  };
  return paths.filter((path) => path.split("/").some(refused));
}

// Makes the site of the guides ([{ path, bytes }], their paths relative to
// the folder they came from; the folder's other files may come too, for the
// links that name them) and gives its files ([{ path, bytes }], relative to
// OUTPUT), the program's console and its exit status, where each guide's
// links lead as the program resolved them ([{ guide, count, to: [[guide,
// n]] }]: the guide's path, how many links its pages hold, and how many of
// them open a page of each other guide), the guides it does not convert
// ([{ guide, why }]), and the paths of its files that Windows cannot extract
// as they are named.
// `create` is creePagesmithSite; `wasm` the module's compiled code.
function makeSite(create, wasm, guides, output = "site", source = "guides") {
  const consoleBytes = [];
  const exited = {};
  const site = instantiate(create, wasm, withConsole(consoleBytes, exited));
  const FS = site.FS;
  // Each guide's links, as the program tells them once it has resolved
  // them (site/processus_web.cpp).
  const links = [];
  site.liensDUnGuide = (guide, count) => links.push({ guide, count, to: [] });
  site.liensVersUnGuide = (other, n) => links[links.length - 1].to.push([other, n]);
  // Each guide that the program does not convert, and why, as it says it.
  const refusals = [];
  site.refusDUnGuide = (guide, why) => refusals.push({ guide, why });
  for (const guide of guides) {
    const path = `${workFolder}/${source}/${guide.path}`;
    makeFolders(FS, path);
    FS.writeFile(path, guide.bytes);
  }
  FS.mkdir(`${workFolder}/${output}`);
  FS.chdir(workFolder);

  // One guide's conversion: the guide copied into a fresh instance, the
  // converter's command line run there with the records' place in its
  // environment, and its pages, records and console copied back.
  site.lanceConversion = (guidePath, prefix, journal, records) => {
    try {
      const childConsole = [];
      const childExit = {};
      const child = instantiate(
        create,
        wasm,
        withConsole(childConsole, childExit, { PAGESMITH_SITE_RECORDS: records }),
      );
      const CFS = child.FS;
      const guideAt = absolute(guidePath);
      makeFolders(CFS, guideAt);
      CFS.writeFile(guideAt, FS.readFile(guideAt));
      const prefixAt = absolute(prefix);
      makeFolders(CFS, `${prefixAt}x`);
      makeFolders(CFS, absolute(records));
      CFS.chdir(workFolder);
      const status = run(child, [guidePath, prefix], childExit);
      const pagesFolder = prefixAt.replace(/\/$/, "");
      copyFiles(CFS, pagesFolder, FS, pagesFolder);
      // The records, and the text that each page showed beside them.
      for (const file of [records, `${records}.text`]) {
        try {
          FS.writeFile(absolute(file), CFS.readFile(absolute(file)));
        } catch {
          // no page was begun
        }
      }
      FS.writeFile(absolute(journal), new Uint8Array(childConsole));
      return status;
    } catch {
      return -1;
    }
  };
  const status = run(site, [source, output], exited);
  const files = listFiles(FS, `${workFolder}/${output}`, "", []).filter((f) => !f.path.startsWith(`${stateFolder}/`));
  const windows = refusedByWindows(
    create,
    wasm,
    files.map((f) => f.path),
  );
  return { files, console: new Uint8Array(consoleBytes), status, links, refusals, windows };
}

if (typeof module !== "undefined") module.exports = { makeSite };
