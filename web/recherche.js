// The search over the text of every page of every guide of the run, by the
// site's own rules (mots.js), so that it finds the pages that the site's
// search page finds for the same query: every word of a query in the page,
// its title or its guide's name, a word's beginning finding longer words,
// quoted words the phrase. The texts are the site's (those its search
// reads), or the pages' own while the run has no site. Each page found is
// listed with its title, its guide and the line where the words stand; a
// result opens its page in the preview at that place. The search runs a
// slice at a time, and a newer one stops it.
import { elements, etat, pluriel } from "./commun.js";
import { texteLisible } from "./analyse.js";
import { montrePage } from "./vue.js";
import { choisitLigne, litRequete, rassembleMots, tientPhrase, decoupeMots, trouveDansMots } from "./mots.js";

const RESULTATS_MONTRES = 200;
const latin1 = new TextDecoder("iso-8859-1");
const utf8 = new TextDecoder();
let recherche = 0;
// What the preview is to mark once the page opened from a result is in it.
let aMarquer = null;

// The pages searched, made once for the site of the run (or for its
// guides while it has none): { source, pages: [{ titre, texte, ensemble,
// guide, nom, chemin, mots }], noms: [each ensemble's name, its words
// gathered] }; mots is made at the first search that reads the page.
let pagesCherchees = null;

// The end of the slice under way: a search runs in slices of 12 ms.
let finDeTranche = 0;

// Runs f over the items of liste a slice at a time; false when a newer
// search began meanwhile.
async function parcourt(tour, liste, f) {
  for (let i = 0; i < liste.length; i++) {
    if (performance.now() > finDeTranche) {
      await new Promise((ok) => setTimeout(ok, 0));
      if (tour !== recherche) return false;
      finDeTranche = performance.now() + 12;
    }
    f(liste[i], i);
  }
  return tour === recherche;
}

// Runs f over each line of one of the site's search files (those that
// hold a page or a guide are JSON arrays, each followed by a comma: see
// litTableau), read a piece of 256 KB at a time; false when a newer search
// began meanwhile.
const MORCEAU = 256 * 1024;
async function parcourtLignes(tour, octets, f) {
  for (let debut = 0; debut < octets.length;) {
    const saut = octets.indexOf(10, Math.min(debut + MORCEAU, octets.length - 1));
    const fin = saut < 0 ? octets.length : saut + 1;
    if (!(await parcourt(tour, utf8.decode(octets.subarray(debut, fin)).split("\n"), f))) return false;
    debut = fin;
  }
  return tour === recherche;
}

// The array of such a line, or null for another line.
function litTableau(ligne) {
  return ligne.startsWith("[") && ligne.endsWith("],") ? JSON.parse(ligne.slice(0, -1)) : null;
}

// The path in the site of an address of its search's texts.
function trouveChemin(adresse) {
  try {
    return adresse.split("/").map(decodeURIComponent).join("/");
  } catch {
    return adresse;
  }
}

// A guide's pages with their own text (when the run has no site, or the
// site holds no page of it), its name's words in noms.
function ajoutePagesDuGuide(guide, pages, noms) {
  const ensemble = noms.length;
  noms.push(rassembleMots(guide.folder));
  for (const page of guide.pages) {
    const html = latin1.decode(page.bytes);
    const corps = html.search(/<BODY[^>]*>/i);
    pages.push({
      titre: page.titre || page.name,
      texte: texteLisible(corps < 0 ? html : html.slice(corps)),
      ensemble,
      guide,
      nom: page.name,
      chemin: null,
    });
  }
}

// The pages of the site's search, as its texts give them: each guide's
// pages in the site's order, and the text files made pages; then the
// guides of the run that the site does not hold, with their own text.
async function litPagesDuSite(tour, site) {
  const ensembles = [];
  let ok = await parcourtLignes(tour, site.fichiers.get("search/index.js"), (ligne) => {
    const tableau = litTableau(ligne);
    if (tableau) ensembles.push(tableau);
  });
  if (!ok) return null;
  const pages = [];
  const noms = [];
  const vus = new Set();
  for (const [nom, id] of ensembles) {
    const ensemble = noms.length;
    noms.push(rassembleMots(nom));
    const octets = site.fichiers.get(`search/t/${id}.js`);
    if (!octets) continue;
    ok = await parcourtLignes(tour, octets, (ligne) => {
      const tableau = litTableau(ligne);
      if (!tableau) return;
      const [titre, adresse, texte] = tableau;
      const chemin = trouveChemin(adresse);
      const page = site.pages.get(chemin);
      if (page) vus.add(page.guide);
      pages.push({ titre, texte, ensemble, guide: page ? page.guide : null, nom: page ? page.nom : chemin, chemin });
    });
    if (!ok) return null;
  }
  const horsDuSite = etat.guides.filter((g) => !g.echec && g.pages.length > 0 && !vus.has(g));
  ok = ok && (await parcourt(tour, horsDuSite, (guide) => ajoutePagesDuGuide(guide, pages, noms)));
  return ok ? { source: site, pages, noms } : null;
}

// Without a site: the pages of the run's guides, their own text.
async function litPagesDesGuides(tour, guides) {
  const pages = [];
  const noms = [];
  const ok = await parcourt(tour, guides, (guide) => ajoutePagesDuGuide(guide, pages, noms));
  return ok ? { source: guides, pages, noms } : null;
}

// The pages to search, made again when the run or its site changed.
async function rassemblePages(tour) {
  const site = etat.site && etat.site.fichiers && etat.site.fichiers.has("search/index.js") ? etat.site : null;
  const source = site || etat.guides;
  if (pagesCherchees && pagesCherchees.source === source) return pagesCherchees;
  const faites = site ? await litPagesDuSite(tour, site) : await litPagesDesGuides(tour, etat.guides);
  if (faites) pagesCherchees = faites;
  return faites;
}

// Whether a page holds the query: each term in its words or its guide's
// name, and each phrase in its title and text.
function tientRequete(page, requete, noms) {
  if (page.mots === undefined) page.mots = rassembleMots(`${page.titre}\n${page.texte}`);
  for (const terme of requete.termes) {
    if (!trouveDansMots(page.mots, terme) && !trouveDansMots(noms[page.ensemble], terme)) return false;
  }
  if (requete.phrases.length === 0) return true;
  const ms = decoupeMots(`${page.titre}\n${page.texte}`);
  return requete.phrases.every((p) => tientPhrase(ms, p));
}

// A line cut to about 60 characters before its first word found and after
// its last, those words marked: the nodes to show.
function marqueLigne(ligne, marques) {
  const triees = [...marques].sort((a, b) => a.debut - b.debut);
  const debut = Math.max(0, triees[0].debut - 60);
  const fin = Math.min(ligne.length, triees[triees.length - 1].fin + 60);
  const noeuds = [debut > 0 ? "..." : ""];
  let lu = debut;
  for (const m of triees) {
    if (m.debut < lu) continue;
    noeuds.push(lu === debut ? ligne.slice(lu, m.debut).trimStart() : ligne.slice(lu, m.debut));
    const marque = document.createElement("mark");
    marque.textContent = ligne.slice(m.debut, m.fin);
    noeuds.push(marque);
    lu = m.fin;
  }
  noeuds.push(ligne.slice(lu, fin).trimEnd() + (fin < ligne.length ? "..." : ""));
  return noeuds;
}

function resultat({ page, requete }) {
  const item = document.createElement("li");
  const ou = document.createElement("span");
  ou.className = "ou";
  const titre = document.createElement("strong");
  titre.textContent = page.titre || page.nom;
  const ligne = document.createElement("span");
  ligne.className = "ligne";
  const choisie = choisitLigne(page.texte, requete);
  if (choisie && choisie.marques.length > 0) ligne.append(...marqueLigne(choisie.ligne, choisie.marques));
  if (!page.guide) {
    // A text file of the folder, a page of the site alone.
    const fichier = document.createElement("span");
    fichier.className = "trouve";
    ou.textContent = `${page.chemin} (a text file of the folder, a page of the site)`;
    fichier.append(titre, " ", ou, ligne);
    item.append(fichier);
    return item;
  }
  const { guide, nom } = page;
  const bouton = document.createElement("button");
  bouton.type = "button";
  bouton.className = "trouve";
  ou.textContent = etat.guides.length > 1 ? `${guide.folder} · ${nom}` : nom;
  bouton.append(titre, " ", ou, ligne);
  bouton.addEventListener("click", () => {
    const marque = choisie && choisie.marques[0];
    const at = marque ? choisie.debut + marque.debut : 0;
    aMarquer = marque ? { guide, nom, mots: choisie.ligne.slice(marque.debut, marque.fin) } : null;
    montrePage(guide, nom, { entiere: at > APERCU_SANS_TOUT });
  });
  item.append(bouton);
  return item;
}
// The preview shows the first 256 KB of a large page; a match beyond opens
// the whole page.
const APERCU_SANS_TOUT = 256 * 1024 - 4096;

// The order of the results: the run's guides in their order, each one's
// pages in theirs, then the site's pages of no guide of the run.
function ordonne(trouves) {
  const rangDuGuide = new Map(etat.guides.map((g, i) => [g, i]));
  const rangs = new Map();
  for (const { page } of trouves) {
    if (page.guide && !rangs.has(page.guide))
      rangs.set(page.guide, new Map(page.guide.pages.map((p, i) => [p.name, i])));
  }
  const cle = ({ page }) =>
    page.guide ? [rangDuGuide.get(page.guide), rangs.get(page.guide).get(page.nom) ?? 0] : [etat.guides.length, 0];
  return trouves
    .map((t, i) => ({ t, i, k: cle(t) }))
    .sort((a, b) => a.k[0] - b.k[0] || a.k[1] - b.k[1] || a.i - b.i)
    .map((x) => x.t);
}

// Searches every page of the run for the words typed.
async function cherche() {
  const tour = ++recherche;
  const mots = elements.cherche.value.trim().toLowerCase();
  const requete = litRequete(mots);
  if (requete.termes.length === 0) {
    elements.trouves.replaceChildren();
    elements["recherche-bilan"].textContent = "";
    delete elements.trouves.dataset.fini;
    return;
  }
  elements["recherche-bilan"].textContent = `Searching for "${mots}"...`;
  delete elements.trouves.dataset.fini;
  finDeTranche = performance.now() + 12;
  const faites = await rassemblePages(tour);
  if (!faites || tour !== recherche) return;
  const trouves = [];
  const fini = await parcourt(tour, faites.pages, (page) => {
    if (tientRequete(page, requete, faites.noms)) trouves.push({ page, requete });
  });
  if (!fini) return;
  const ordonnes = ordonne(trouves);
  // For checks: every page found, by its path in the site (or its guide
  // and name when the run has no site).
  elements.trouves.pagesTrouvees = ordonnes.map(({ page }) => page.chemin || `${page.guide.folder}/${page.nom}`);
  const guides = new Set(trouves.map((t) => t.page.ensemble)).size;
  elements.trouves.replaceChildren(...ordonnes.slice(0, RESULTATS_MONTRES).map(resultat));
  elements["recherche-bilan"].textContent =
    trouves.length === 0
      ? `No page holds "${mots}".`
      : `${pluriel(trouves.length, "page")} ${trouves.length === 1 ? "holds" : "hold"} "${mots}"` +
        (etat.guides.length > 1 ? ` in ${pluriel(guides, "guide")}` : "") +
        (trouves.length > RESULTATS_MONTRES ? `; the first ${RESULTATS_MONTRES} are listed.` : ".");
  elements.trouves.dataset.fini = "";
}

let attente = null;

// A new run: the search starts afresh on its pages.
export function videRecherche() {
  recherche += 1;
  pagesCherchees = null;
  elements.cherche.value = "";
  elements.trouves.replaceChildren();
  elements["recherche-bilan"].textContent = "";
}

// Once the page opened from a result is in the preview (and again once the
// whole of a large one is): its first match selected and scrolled to.
export function marqueDansApercu(doc, guide, nom) {
  if (!aMarquer || aMarquer.guide !== guide || aMarquer.nom !== nom) return;
  const mots = aMarquer.mots.toLowerCase();
  const parcours = doc.createTreeWalker(doc.body || doc.documentElement, NodeFilter.SHOW_TEXT);
  for (let noeud = parcours.nextNode(); noeud; noeud = parcours.nextNode()) {
    const at = noeud.data.toLowerCase().indexOf(mots);
    if (at < 0) continue;
    const plage = doc.createRange();
    plage.setStart(noeud, at);
    plage.setEnd(noeud, at + mots.length);
    const selection = doc.getSelection();
    selection.removeAllRanges();
    selection.addRange(plage);
    const rect = plage.getBoundingClientRect();
    doc.defaultView.scrollTo(0, Math.max(0, rect.top + doc.defaultView.scrollY - 40));
    doc.body.dataset.pagesmithMarque = "";
    aMarquer = null;
    return;
  }
}

// The page's elements wired to this module, once, by page.js.
export function installeRecherche() {
  elements.cherche.addEventListener("input", () => {
    clearTimeout(attente);
    attente = setTimeout(cherche, 250);
  });

  elements["recherche-forme"].addEventListener("submit", (event) => {
    event.preventDefault();
    clearTimeout(attente);
    cherche();
  });
}
