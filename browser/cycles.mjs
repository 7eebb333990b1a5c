// The imports among the web page's modules, read from their sources: fails
// when a module imports, at any depth, a module that imports it back, and
// names each such circle. Run by CI beside the linter.
//
//   node cycles.mjs WEB_FOLDER
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";

const [folder] = process.argv.slice(2);
if (!folder) {
  console.error("usage: node cycles.mjs WEB_FOLDER");
  process.exit(2);
}

// Each module's imports of its neighbours ("./name.js"), static ones: the
// page's modules import nothing else.
const imports = new Map();
for (const name of readdirSync(folder)
  .filter((n) => n.endsWith(".js"))
  .sort()) {
  const text = readFileSync(join(folder, name), "utf8");
  const found = [...text.matchAll(/^\s*(?:import|export)\s[^;]*?["']\.\/([^"']+\.js)["']/gm)].map((m) => m[1]);
  imports.set(name, [...new Set(found)]);
}

// The strongly connected components of the graph (Tarjan's algorithm): a
// component of more than one module, or a module that imports itself, is a
// circle.
let index = 0;
const order = new Map();
const low = new Map();
const stack = [];
const onStack = new Set();
const circles = [];
function visit(name) {
  order.set(name, index);
  low.set(name, index);
  index += 1;
  stack.push(name);
  onStack.add(name);
  for (const next of imports.get(name) || []) {
    if (!imports.has(next)) continue;
    if (!order.has(next)) {
      visit(next);
      low.set(name, Math.min(low.get(name), low.get(next)));
    } else if (onStack.has(next)) low.set(name, Math.min(low.get(name), order.get(next)));
  }
  if (low.get(name) !== order.get(name)) return;
  const component = [];
  for (let top = null; top !== name;) {
    top = stack.pop();
    onStack.delete(top);
    component.push(top);
  }
  if (component.length > 1 || (imports.get(name) || []).includes(name)) circles.push(component.sort());
}
for (const name of imports.keys()) if (!order.has(name)) visit(name);

for (const [name, to] of imports) if (to.length > 0) console.log(`${name} -> ${to.join(", ")}`);
if (circles.length > 0) {
  for (const c of circles) console.log(`circle: ${c.join(", ")} import each other`);
  process.exit(1);
}
console.log(`no circle among ${imports.size} modules`);
