// What the checks of the web page share: the native binary's run of a guide,
// to compare the page's with, and the static server of the built page.
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { basename, extname, join, resolve } from "node:path";

// What the native binary PAGESMITH leaves for a guide: console bytes,
// status, pages by name (UTF-8, as the converter names them).
export function nativeRun(pagesmith, guidePath, prefix) {
  const folder = mkdtempSync(join(tmpdir(), "pagesmith-native-"));
  const parts = prefix.split("/").slice(0, -1).filter((p) => p !== "" && p !== ".");
  for (let i = 1; i <= parts.length; i++) mkdirSync(join(folder, ...parts.slice(0, i)), { recursive: true });
  const run = spawnSync(resolve(pagesmith), prefix === "" ? [guidePath] : [guidePath, prefix], {
    cwd: folder,
    maxBuffer: 64 * 1024 * 1024,
  });
  if (run.error) throw new Error(`web check: the native binary did not run on ${guidePath}: ${run.error.message}`);
  const pages = new Map();
  // Names are read as bytes, and the paths to them kept as bytes.
  const walk = (dir, rel) => {
    for (const entry of readdirSync(dir, { encoding: "buffer" })) {
      const full = Buffer.concat([dir, Buffer.from("/"), entry]);
      const name = rel ? `${rel}/${entry.toString("utf8")}` : entry.toString("utf8");
      if (statSync(full).isDirectory()) walk(full, name);
      else pages.set(name, readFileSync(full));
    }
  };
  walk(Buffer.from(folder), "");
  rmSync(folder, { recursive: true, force: true });
  return { console: run.stdout, status: run.status, pages };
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
      response.end('<!DOCTYPE html><title>Before</title><link rel="icon" href="data:,"><a href="index.html">To Pagesmith</a>');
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
