// Makes the site of each SOURCE folder twice: with the command line's
// pagesmith-site, and with the same program compiled for the web page
// (web/site.js over build-web/web/pagesmith-site.*), and requires the same
// tree, file for file and byte for byte, and the same console and status.
// (The program's state names this run's dates and is no part of the site.)
//
//   node site-module-check.mjs WEB_BUILD_FOLDER PAGESMITH-SITE SOURCE...
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const [webFolder, sitePath, ...sources] = process.argv.slice(2);
if (!webFolder || !sitePath || sources.length === 0) {
  console.error("usage: node site-module-check.mjs WEB_BUILD_FOLDER PAGESMITH-SITE SOURCE...");
  process.exit(2);
}
// Each instance of the module listens to the process's errors.
process.setMaxListeners(0);
const require = createRequire(import.meta.url);
const create = require(resolve(webFolder, "pagesmith-site.js"));
const { makeSite } = require(resolve(webFolder, "site.js"));
const wasm = new WebAssembly.Module(readFileSync(resolve(webFolder, "pagesmith-site.wasm")));

function files(folder, relative = "", out = []) {
  for (const entry of readdirSync(folder).sort()) {
    const path = join(folder, entry);
    const name = relative ? `${relative}/${entry}` : entry;
    if (statSync(path).isDirectory()) files(path, name, out);
    else out.push({ path: name, bytes: new Uint8Array(readFileSync(path)) });
  }
  return out;
}

const sameBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
let failed = false;
for (const source of sources) {
  const work = mkdtempSync(join(tmpdir(), "site-module-"));
  cpSync(source, join(work, "guides"), { recursive: true });
  let status = 0;
  let lines;
  try {
    lines = execFileSync(resolve(sitePath), ["-j", "1", "guides", "site"], { cwd: work });
  } catch (e) {
    status = e.status;
    lines = e.stdout;
  }
  const native = files(join(work, "site")).filter((f) => !f.path.startsWith(".pagesmith-site/"));
  const web = makeSite(create, wasm, files(join(work, "guides")));
  const time = (text) =>
    Buffer.from(text)
      .toString("latin1")
      .replace(/in [0-9.]+ s\n/, "in T\n");
  const problems = [];
  if (web.status !== status) problems.push(`status ${web.status}, the command line's ${status}`);
  if (time(web.console) !== time(lines)) problems.push("the console differs");
  const byPath = new Map(web.files.map((f) => [f.path, f.bytes]));
  for (const f of native) {
    if (!byPath.has(f.path)) problems.push(`missing: ${f.path}`);
    else if (!sameBytes(byPath.get(f.path), f.bytes)) problems.push(`differs: ${f.path}`);
    byPath.delete(f.path);
  }
  for (const path of byPath.keys()) problems.push(`extra: ${path}`);
  rmSync(work, { recursive: true, force: true });
  if (problems.length > 0) {
    failed = true;
    console.log(`FAIL: ${source}:\n  ${problems.slice(0, 20).join("\n  ")}`);
  } else {
    console.log(`ok: ${source}: the web page's site is the command line's (${native.length} files)`);
  }
}
process.exit(failed ? 1 : 0);
