// The site of the run: the guides handed to the command line's own
// pagesmith-site, compiled to a module and run in a worker (batisseur.js),
// which gives back the tree that `pagesmith-site FOLDER OUT` writes for
// them. The page keeps its files: the preview shows its pages, the links
// report comes from its links.tsv, and the zip holds it all.
import { compileUneFois, etat, parTranches, pause } from "./commun.js";

// The program compiled once, for each site's worker to instantiate.
const programmeCompile = compileUneFois("pagesmith-site.wasm");

// Where a page of the run stands in the site: in its guide's folder, under
// its name without the run's prefix (the site has its own layout).
export function cheminDansLeSite(guide, nom) {
  const prefixe = prefixeNormal(etat.prefixeDuTour);
  return `${guide.folder}/${nom.startsWith(prefixe) ? nom.slice(prefixe.length) : nom}`;
}

// A prefix as the pages' names begin with it: its . and .. taken away
// (a/../b/ names b/).
function prefixeNormal(prefixe) {
  const parties = [];
  const morceaux = prefixe.split("/");
  for (const partie of morceaux.slice(0, -1)) {
    if (partie === "..") parties.pop();
    else if (partie !== "." && partie !== "") parties.push(partie);
  }
  return [...parties, morceaux[morceaux.length - 1]].join("/");
}

// The site's worker, made to run once; a newer run, or Cancel, ends it.
let travailleurDuSite = null;
let finDuSite = null;
function dansTravailleur(message) {
  return new Promise((ok) => {
    const travailleur = new Worker("batisseur.js");
    travailleurDuSite = travailleur;
    const fin = (reponse) => {
      travailleur.terminate();
      if (travailleurDuSite === travailleur) {
        travailleurDuSite = null;
        finDuSite = null;
      }
      ok(reponse);
    };
    finDuSite = fin;
    travailleur.onmessage = (event) => fin(event.data);
    travailleur.onerror = (event) => {
      event.preventDefault();
      fin({ failure: event.message || "the site's worker did not start" });
    };
    travailleur.onmessageerror = () => fin({ failure: "the site's answer could not be read" });
    // The guides' bytes are copied, not handed over: the page keeps them.
    travailleur.postMessage(message);
  });
}

// The bytes of a file of the folder that is not a guide: the site program
// reads a linked one that is text (of 8 MiB at most) to show it as a page. A
// larger file comes as one zero byte, which no text holds; a file of a run
// restored from the store comes empty, as only its name was kept.
const TEXTE_LE_PLUS_LONG = 8 * 1024 * 1024;
async function octetsDUnAutre(e) {
  try {
    const fichier = e.fichier ? await e.fichier() : null;
    if (!fichier) return new Uint8Array(0);
    if (fichier.size > TEXTE_LE_PLUS_LONG) return new Uint8Array(1);
    return new Uint8Array(await fichier.arrayBuffer());
  } catch {
    return new Uint8Array(0);
  }
}

// The site under way stopped: its answer is that Cancel stopped it.
export function arreteLeSite() {
  if (finDuSite) finDuSite({ failure: "Cancel stopped it", annule: true });
}

// The site of guides ([{ path, bytes }]) and of the folder's other files,
// begun in its worker, its answer to come.
async function demandeLeSite(guides) {
  const wasm = await programmeCompile();
  const pris = new Set(guides.map((g) => g.path.toLowerCase()));
  const others = [];
  for (const e of etat.sautes) {
    if (!e.chemin || pris.has(e.chemin.toLowerCase())) continue;
    others.push({ path: e.chemin, bytes: await octetsDUnAutre(e) });
  }
  return dansTravailleur({ guides, others, wasm });
}

// The site of the guides that run `tour` read, begun while they convert:
// faitLeSite takes its answer when the run's guides are those. Once
// faitLeSite has begun the run's site (Cancel before every guide was read),
// guides read later start none.
let anticipe = null;
let tourDuSite = 0;
export function lanceLeSite(tour, guides) {
  if (tour <= tourDuSite) return;
  anticipe = { tour, guides, debut: performance.now(), reponse: demandeLeSite(guides) };
}

// Makes the site of the run's guides read (those with their bytes) and the
// folder's other files, and keeps it in etat.site: { fichiers: Map(path,
// bytes), noms: [path], pages: Map(path, { guide, nom }), liens: [{ guide,
// count, to }], tsv: string, status, console, refus: [{ chemin, raison }],
// windows: [path] (the files that Windows cannot extract as named) }
// or { failure }. False when a
// newer run began meanwhile.
export async function faitLeSite(tour) {
  if (tour !== etat.tourCourant) return false;
  tourDuSite = tour;
  etat.site = null;
  const avecOctets = etat.guides.filter((g) => g.octets);
  if (avecOctets.length === 0) {
    // Guides converted but without their bytes were kept by an earlier
    // version of the page, which did not keep them.
    etat.site = {
      failure: etat.guides.some((g) => !g.echec)
        ? "this run was kept without the guides themselves; pick them again to make it"
        : "no guide was read",
    };
    return true;
  }
  const guides = avecOctets.map((g) => ({ path: g.folder, bytes: g.octets }));
  // The site begun as the run read its guides, when they are the ones it
  // kept (a guide that could not be read, or Cancel, makes them differ).
  const memes =
    anticipe !== null &&
    anticipe.tour === tour &&
    anticipe.guides.length === guides.length &&
    anticipe.guides.every((g, i) => g.path === guides[i].path && g.bytes === guides[i].bytes);
  // Timed for the benchmark (performance's "pagesmith-site" measure), from
  // the site's start.
  const debutDuSite = memes ? anticipe.debut : performance.now();
  const attendue = memes ? anticipe.reponse : null;
  if (anticipe !== null && anticipe.tour <= tour) anticipe = null;
  if (!memes) arreteLeSite();
  const reponse = await (attendue || demandeLeSite(guides));
  if (tour !== etat.tourCourant) return false;
  if (reponse.failure) {
    etat.site = { failure: reponse.failure };
    return true;
  }
  await pause();
  if (tour !== etat.tourCourant) return false;
  const noms = reponse.names === "" ? [] : reponse.names.split("\0");
  const fichiers = new Map();
  let debut = 0;
  await parTranches(noms, (nom, i) => {
    fichiers.set(nom, reponse.bytes.subarray(debut, debut + reponse.sizes[i]));
    debut += reponse.sizes[i];
  });
  if (tour !== etat.tourCourant) return false;
  // Each page of a guide of the run, by its path in the site.
  const pages = new Map();
  for (const g of avecOctets) {
    await parTranches(g.pages, (p) => {
      const chemin = cheminDansLeSite(g, p.name);
      if (fichiers.has(chemin)) pages.set(chemin, { guide: g, nom: p.name });
    });
    if (tour !== etat.tourCourant) return false;
  }
  const tsv = fichiers.has("links.tsv") ? new TextDecoder().decode(fichiers.get("links.tsv")) : "";
  etat.site = {
    refus: refusDuSite(reponse.refusals || [], avecOctets),
    fichiers,
    noms,
    pages,
    liens: reponse.links,
    tsv,
    status: reponse.status,
    console: reponse.console,
    octets: reponse.bytes,
    tailles: reponse.sizes,
    windows: reponse.windows || [],
  };
  performance.measure("pagesmith-site", { start: debutDuSite });
  return true;
}

// The guides of the run that the site's program would not convert (a name
// that Windows cannot hold, two folders whose names differ by letter case
// alone...), which the site and its zip do not hold: [{ chemin, raison }],
// in the run's order, as the program told them.
function refusDuSite(refusals, guides) {
  const raisons = new Map(refusals.map((r) => [r.guide, r.why]));
  return guides.filter((g) => raisons.has(g.folder)).map((g) => ({ chemin: g.folder, raison: raisons.get(g.folder) }));
}

// The path that an address opens from the file at `depuis`, as a browser
// resolves it; null for another scheme or a malformed escape.
function cheminOuvert(depuis, href) {
  try {
    const url = new URL(href, RACINE + depuis.split("/").map(encodeURIComponent).join("/"));
    if (url.origin !== new URL(RACINE).origin) return null;
    return url.pathname.slice(1).split("/").map(decodeURIComponent).join("/");
  } catch {
    return null;
  }
}

// Without a site (its program could not run), what a link of the run's page
// `nom` opens among that guide's pages, as a browser beside the page files
// would: the page's name, or null.
export function ouvreDansLeTour(guide, nom, href) {
  const chemin = cheminOuvert(nom, href);
  return chemin !== null && guide.parNom.has(chemin) ? chemin : null;
}

// What a link's address, clicked in the site's page at `depuis`, opens: the
// file of the site that a browser opening the site from disk would open,
// as { guide, nom } for a page of a guide of the run, the guide's first page
// for the entry page of its folder; null for anything else.
const RACINE = "http://site.invalid/";
export function ouvreDansLeSite(depuis, href) {
  if (!etat.site || !etat.site.pages) return null;
  const chemin = cheminOuvert(depuis, href);
  if (chemin === null) return null;
  const page = etat.site.pages.get(chemin);
  if (page) return page;
  if (chemin.endsWith("/index.html")) {
    const guide = etat.guides.find((g) => !g.echec && `${g.folder}/index.html` === chemin);
    if (guide && guide.firstPage !== null) return { guide, nom: guide.firstPage };
  }
  return null;
}
