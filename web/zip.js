// The zip of the run: one folder per guide, named as links from other guides
// name it, and the small pages that send links between guides on; built in
// a worker of its own. The rest of the page knows it through creeRenvois()
// and offreZip().
import { annonce, annonceDiscretement, elements, etat, parTranches, pluriel } from "./commun.js";

// The name of an entry in the zip: the page's, under its guide's folder, so
// that even one guide unpacks into a folder of its own.
function nomDansZip(guide, page) {
  return `${guide.folder}/${page.name}`;
}

// Entry names that Windows cannot extract as they are.
function interditSousWindows(nom) {
  return nom.split("/").some(
    (partie) =>
      /[?*<>|:"\\]/.test(partie) ||
      [...partie].some((c) => c.charCodeAt(0) < 0x20) ||
      /[. ]$/.test(partie) ||
      /^(con|conin\$|conout\$|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³])(\..*)?$/i.test(partie),
  );
}
// Where a browser opening a page of the unpacked zip from disk goes for a
// link's address: the entry's path, or null when the address leaves the zip
// or names no file of it (another scheme, a bad escape).
const RACINE_ZIP = "http://zip.invalid/zip/";
function cheminDansZip(depuis, href) {
  let url;
  try {
    url = new URL(href, RACINE_ZIP + depuis.split("/").map(encodeURIComponent).join("/"));
    if (url.origin !== new URL(RACINE_ZIP).origin || !url.pathname.startsWith("/zip/")) return null;
    return url.pathname.slice("/zip/".length).split("/").map(decodeURIComponent).join("/");
  } catch {
    return null;
  }
}

// The address of entry vers from entry depuis, as a link between them.
function adresseRelative(depuis, vers) {
  const d = depuis.split("/").slice(0, -1);
  const v = vers.split("/");
  let commun = 0;
  while (commun < d.length && commun < v.length - 1 && d[commun] === v[commun]) commun += 1;
  return "../".repeat(d.length - commun) + v.slice(commun).map(encodeURIComponent).join("/");
}

function pageDeRenvoi(depuis, vers) {
  const adresse = adresseRelative(depuis, vers);
  const texte = vers.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  return new TextEncoder().encode(
    `<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>${texte}</title>\n` +
      `<meta http-equiv="refresh" content="0; url=${adresse.replace(/"/g, "%22")}"></head>\n` +
      `<body><p>This page is <a href="${adresse.replace(/"/g, "%22")}">${texte}</a>.</p></body></html>\n`,
  );
}

// The small pages that the zip adds so that a link to another guide's page
// works from disk where a browser reading the unpacked zip would not find
// it: one at the place the link's address names, that sends it on (the
// main-node form, other.guide alone, gets one as other.guide/index.html,
// which a web server serving the unpacked zip opens; from disk a browser
// shows that folder's list instead). Told each link that leads to a page of
// the run with note(); liste() gives them as { name, to }.
export async function creeRenvois(guides) {
  const entrees = new Set();
  const enMinuscules = new Set();
  for (const g of guides) {
    await parTranches(g.pages, (p) => {
      const nom = nomDansZip(g, p);
      entrees.add(nom);
      enMinuscules.add(nom.toLowerCase());
    });
  }
  const renvois = new Map();
  return {
    note(guide, lien, cible) {
      const depuis = `${guide.folder}/${lien.page}`;
      const vers = nomDansZip(cible.guide, { name: cible.nom });
      let la = cheminDansZip(depuis, lien.href);
      if (la === null || la === vers || entrees.has(la)) return;
      if (!/\.html$/i.test(la)) la = `${la.replace(/\/$/, "")}/index.html`;
      if (enMinuscules.has(la.toLowerCase()) || renvois.has(la)) return;
      renvois.set(la, vers);
    },
    liste: () => [...renvois].map(([name, to]) => ({ name, to })),
  };
}

// The zip offered for the run shown, with a word on the names in it that
// Windows cannot extract.
export async function offreZip() {
  elements.telecharger.disabled = etat.guides.every((g) => g.pages.length === 0);
  const interdits = [];
  for (const g of etat.guides) {
    await parTranches(g.pages, (p) => {
      const nom = nomDansZip(g, p);
      if (interditSousWindows(nom)) interdits.push(nom);
    });
  }
  for (const r of etat.renvois) if (interditSousWindows(r.name)) interdits.push(r.name);
  elements.windows.hidden = interdits.length === 0;
  elements.windows.textContent =
    interdits.length === 0
      ? ""
      : `${pluriel(interdits.length, "page name")} in the zip cannot be extracted on Windows as ` +
        `${interdits.length === 1 ? "it is" : "they are"} (${interdits.slice(0, 3).join(", ")}` +
        `${interdits.length > 3 ? ", ..." : ""}): Windows refuses ? * < > | : " and backslash in file names, ` +
        "names that end with a dot or a space, and device names such as CON or NUL. Extract the zip on " +
        "another system, or with a tool that renames such entries (links to them then break).";
}

// The zip is built in a worker, with its progress on the button, which stays
// disabled until the zip is offered. It holds one folder per guide, named
// as the links name the guide, and the small pages that send links between
// guides on.
elements.telecharger.addEventListener("click", () => {
  if (elements.telecharger.disabled) return;
  const bouton = elements.telecharger;
  const libelle = bouton.textContent;
  bouton.disabled = true;
  document.body.dataset.zip = "en-cours";
  bouton.textContent = "Building the zip: 0 %";
  const progres = elements["progres-zip"];
  progres.value = 0;
  progres.hidden = false;
  // The pages go to the worker packed in one new buffer, which is handed
  // over, with their names and sizes as two arrays: a message of 20,000
  // buffers, or 20,000 copies, would hold the page up.
  const names = [];
  const parts = [];
  for (const g of etat.guides) {
    for (const p of g.pages) {
      names.push(nomDansZip(g, p));
      parts.push(p.bytes);
    }
  }
  for (const r of etat.renvois) {
    names.push(r.name);
    parts.push(pageDeRenvoi(r.name, r.to));
  }
  const sizes = new Int32Array(parts.length);
  const bytes = new Uint8Array(parts.reduce((n, b) => n + b.length, 0));
  for (let i = 0, at = 0; i < parts.length; at += parts[i].length, i++) {
    bytes.set(parts[i], at);
    sizes[i] = parts[i].length;
  }
  const nom = etat.guides.length === 1 ? `${etat.guides[0].folder.replace(/\.guide$/i, "") || "guide"}.zip` : "guides.zip";
  const zippeur = new Worker("zippeur.js");
  let ditJusqua = 0;
  annonceDiscretement("Building the zip");
  const fin = () => {
    zippeur.terminate();
    progres.hidden = true;
    bouton.textContent = libelle;
    bouton.disabled = false;
    document.body.dataset.zip = "pret";
  };
  zippeur.onmessage = (event) => {
    if (event.data.percent !== undefined) {
      bouton.textContent = `Building the zip: ${event.data.percent} %`;
      progres.value = event.data.percent;
      // Said at each quarter, not at each percent.
      const quart = Math.floor(event.data.percent / 25);
      if (quart > ditJusqua && quart < 4) {
        ditJusqua = quart;
        annonceDiscretement(`Zip ${quart * 25} % built`);
      }
      return;
    }
    fin();
    if (event.data.failure) {
      annonce(`The zip could not be built: ${event.data.failure}`, "echoue");
      return;
    }
    const lien = document.createElement("a");
    lien.href = URL.createObjectURL(event.data.blob);
    lien.download = nom;
    document.body.append(lien);
    lien.click();
    lien.remove();
    annonceDiscretement(`The zip is ready: ${nom}, ${pluriel(names.length, "file")}`);
    setTimeout(() => URL.revokeObjectURL(lien.href), 10000);
  };
  zippeur.onerror = (event) => {
    fin();
    annonce(
      `The zip could not be built: ${event.message || (navigator.onLine ? "its worker did not start" : "the network is gone")}`,
      "echoue",
    );
  };
  zippeur.postMessage({ names, sizes, bytes }, [sizes.buffer, bytes.buffer]);
});
