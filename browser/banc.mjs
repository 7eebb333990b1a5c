// What the checks of the web page share: the native binary's run of a guide
// and the native site of a folder, to compare the page's with, the tree of
// a zip, and the static server of the built page.
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { basename, extname, join, resolve } from "node:path";

// An archive of 5,000 generated guides in 50 subfolders, each of a few
// nodes whose links lead to its neighbours and to the contents guide at the
// top: [path in the folder, text] in the order written. It uses nothing
// outside itself, so that a page can run it as well (its source given to
// page.evaluate).
export function archiveGuides() {
  const guides = [["Contents.guide", '@database Contents\n@node Main "Contents"\nThe archive.\n@endnode\n']];
  for (let g = 0; g < 5000; g++) {
    const shelf = `shelf-${String(Math.floor(g / 100)).padStart(2, "0")}`;
    let text = `@database g${g}.guide\n@node Main "Guide ${g}"\n@{"contents" link /Contents.guide/Main} @{"next" link g${g + 1}.guide/Main}\n`;
    text += `${"A line of the guide's text, as long as lines of text are. ".repeat(4)}\n`.repeat(40);
    text += "@endnode\n";
    for (let n = 0; n < 6; n++)
      text += `@node P${n} "Page ${n} of guide ${g}"\n@{"back" link Main}\n${"words ".repeat(200)}\n@endnode\n`;
    guides.push([`${shelf}/g${g}.guide`, text]);
  }
  return guides;
}

// For a page (page.evaluate): the browser's folder picker answered with a
// folder of the page's private file system, a handle of the same kind as
// the one the picker gives for a folder on disk, written first: name, and
// its files as [path in the folder, bytes in base64]; dismissed when name is
// null.
export async function answerPickerWith([name, files]) {
  if (name === null) {
    window.showDirectoryPicker = () => Promise.reject(new DOMException("dismissed", "AbortError"));
    return;
  }
  const racine = await (await navigator.storage.getDirectory()).getDirectoryHandle(name, { create: true });
  for (const [path, base64] of files) {
    let ici = racine;
    const parts = path.split("/");
    for (const part of parts.slice(0, -1)) ici = await ici.getDirectoryHandle(part, { create: true });
    const ecrit = await (await ici.getFileHandle(parts[parts.length - 1], { create: true })).createWritable();
    await ecrit.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    await ecrit.close();
  }
  window.showDirectoryPicker = async () => racine;
}

// The files of a folder as answerPickerWith takes them.
export const filesForPicker = (folder) =>
  [...filesUnder(folder)].map(([path, bytes]) => [path, bytes.toString("base64")]);

// The guides a check writes under its work folder, each in a new folder of
// its own so that two of one name stand apart: guideFile(name, contents)
// (bytes, or a string written in the encoding given) gives its path;
// newFolder() an empty folder for a check to fill.
export function guideWriter(work, encoding) {
  let count = 0;
  const newFolder = () => {
    const folder = join(work, String(count++));
    mkdirSync(folder);
    return folder;
  };
  const guideFile = (name, contents) => {
    const path = join(newFolder(), name);
    writeFileSync(path, contents, encoding);
    return path;
  };
  return { guideFile, newFolder };
}

// What the native binary PAGESMITH leaves for a guide: console bytes,
// status, pages by name (UTF-8, as the converter names them).
export function nativeRun(pagesmith, guidePath, prefix) {
  const folder = mkdtempSync(join(tmpdir(), "pagesmith-native-"));
  const parts = prefix
    .split("/")
    .slice(0, -1)
    .filter((p) => p !== "" && p !== ".");
  for (let i = 1; i <= parts.length; i++) mkdirSync(join(folder, ...parts.slice(0, i)), { recursive: true });
  const run = spawnSync(resolve(pagesmith), prefix === "" ? [guidePath] : [guidePath, prefix], {
    cwd: folder,
    maxBuffer: 64 * 1024 * 1024,
  });
  if (run.error) throw new Error(`web check: the native binary did not run on ${guidePath}: ${run.error.message}`);
  const pages = filesUnder(folder);
  rmSync(folder, { recursive: true, force: true });
  return { console: run.stdout, status: run.status, pages };
}

// Every file under a folder, by its path relative to it (UTF-8, as the
// programs name files), as bytes.
export function filesUnder(folder) {
  const files = new Map();
  // Names are read as bytes, and the paths to them kept as bytes.
  const walk = (dir, rel) => {
    for (const entry of readdirSync(dir, { encoding: "buffer" })) {
      const full = Buffer.concat([dir, Buffer.from("/"), entry]);
      const name = rel ? `${rel}/${entry.toString("utf8")}` : entry.toString("utf8");
      if (statSync(full).isDirectory()) walk(full, name);
      else files.set(name, readFileSync(full));
    }
  };
  walk(Buffer.from(folder), "");
  return files;
}

// What the native PAGESMITH-SITE writes for a SOURCE folder, or for guide
// files put side by side in one: its files by path, without the program's
// own state (which names the dates of the run).
export function nativeSite(pagesmithSite, sources) {
  const work = mkdtempSync(join(tmpdir(), "pagesmith-site-"));
  const source = join(work, "guides");
  mkdirSync(source);
  if (typeof sources === "string") cpSync(sources, source, { recursive: true });
  else for (const path of sources) cpSync(path, join(source, basename(path)));
  const run = spawnSync(resolve(pagesmithSite), ["-j", "2", "guides", "site"], { cwd: work });
  if (run.error) throw new Error(`the native pagesmith-site did not run: ${run.error.message}`);
  const files = filesUnder(join(work, "site"));
  for (const name of [...files.keys()]) if (name.startsWith(".pagesmith-site/")) files.delete(name);
  rmSync(work, { recursive: true, force: true });
  return files;
}

// The files of a zip by their path in its one top folder, as bytes (JSZip,
// given by the caller); the map's top is that folder's name. Throws when an
// entry stands outside it, as unzip would scatter it where it is run.
export async function zipFiles(JSZip, bytes) {
  const zip = await JSZip.loadAsync(bytes);
  const files = new Map();
  const names = Object.keys(zip.files).sort();
  const top = names.length > 0 ? names[0].split("/")[0] : "";
  for (const name of names) {
    if (!name.startsWith(`${top}/`)) throw new Error(`the zip's entry ${name} stands outside its top folder ${top}/`);
    if (!zip.files[name].dir)
      files.set(name.slice(top.length + 1), Buffer.from(await zip.files[name].async("uint8array")));
  }
  files.top = top;
  return files;
}

// How two trees of files differ, in a few words: "" when they hold the same
// paths with the same bytes.
export function treeDifference(got, want) {
  const problems = [];
  for (const [name, bytes] of want) {
    if (!got.has(name)) problems.push(`missing ${name}`);
    else if (!got.get(name).equals(bytes)) problems.push(`${name} differs`);
  }
  for (const name of got.keys()) if (!want.has(name)) problems.push(`extra ${name}`);
  return problems.slice(0, 5).join(", ");
}

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
};

// The static server on 127.0.0.1: the built page in WEB_FOLDER, a page to
// come from (before.html), and nothing else. Every answer that is not found
// is kept in missing, to check that the page asks for nothing missing (its
// favicon included); asked counts the requests of each file.
export async function serveWebPage(webFolder) {
  const missing = [];
  const asked = new Map();
  const server = createServer((request, response) => {
    const name = basename(new URL(request.url, "http://x").pathname) || "index.html";
    asked.set(name, (asked.get(name) || 0) + 1);
    if (name === "before.html") {
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end(
        '<!DOCTYPE html><title>Before</title><link rel="icon" href="data:,"><a href="index.html">To Pagesmith</a>',
      );
      return;
    }
    try {
      const body = readFileSync(join(webFolder, name));
      response.writeHead(200, { "Content-Type": types[extname(name)] || "application/octet-stream" });
      response.end(body);
    } catch {
      missing.push(request.url);
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { origin: `http://127.0.0.1:${server.address().port}`, missing, asked, server };
}

// For a context's pages (an init script): each question "Replace the set?"
// answered Replace, as a user giving a new set means it, unless the check
// answers itself (window.checkAnswers).
export function answerReplace() {
  addEventListener("DOMContentLoaded", () => {
    const question = document.getElementById("question");
    if (!question) return;
    new MutationObserver(() => {
      if (!question.hidden && !window.checkAnswers) document.getElementById("remplace").click();
    }).observe(question, { attributes: true, attributeFilter: ["hidden"] });
  });
}
