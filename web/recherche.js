// The search over the text of every page of every guide of the run: each
// page that holds the words typed, as its title, its guide and the line
// where they first stand; a result opens its page in the preview at that
// place. The search runs a slice at a time, and a newer one stops it.
import { elements, etat, pluriel } from "./commun.js";
import { texteLisible } from "./analyse.js";
import { montrePage } from "./vue.js";

const RESULTATS_MONTRES = 200;
const latin1 = new TextDecoder("iso-8859-1");
let recherche = 0;
// What the preview is to mark once the page opened from a result is in it.
let aMarquer = null;

// A page's text as a reader sees it, in lower case, made once.
function texteBas(page) {
  if (page.texteBas === undefined) page.texteBas = texteLisible(latin1.decode(page.bytes)).toLowerCase();
  return page.texteBas;
}

// The line around position at of text, cut to about 120 characters around
// the match of length n: [before, match, after].
function contexte(texte, at, n) {
  const debut = Math.max(texte.lastIndexOf("\n", at - 1) + 1, at - 60);
  const finLigne = texte.indexOf("\n", at + n);
  const fin = Math.min(finLigne < 0 ? texte.length : finLigne, at + n + 60);
  return [
    (debut > 0 && texte[debut - 1] !== "\n" ? "..." : "") + texte.slice(debut, at).trimStart(),
    texte.slice(at, at + n),
    texte.slice(at + n, fin).trimEnd() + (fin < texte.length && texte[fin] !== "\n" ? "..." : ""),
  ];
}

function resultat({ guide, page, at, n }) {
  const item = document.createElement("li");
  const bouton = document.createElement("button");
  bouton.type = "button";
  bouton.className = "trouve";
  const titre = document.createElement("strong");
  titre.textContent = page.titre || page.name;
  const ou = document.createElement("span");
  ou.className = "ou";
  ou.textContent = etat.guides.length > 1 ? `${guide.folder} · ${page.name}` : page.name;
  const ligne = document.createElement("span");
  ligne.className = "ligne";
  // The words as the page has them, not in lower case.
  const texte = texteLisible(latin1.decode(page.bytes));
  const [avant, mot, apres] = contexte(texte, at, n);
  const marque = document.createElement("mark");
  marque.textContent = mot;
  ligne.append(avant, marque, apres);
  bouton.append(titre, " ", ou, ligne);
  bouton.addEventListener("click", () => {
    aMarquer = { guide, nom: page.name, mots: mot };
    montrePage(guide, page.name, { entiere: at + n > APERCU_SANS_TOUT });
  });
  item.append(bouton);
  return item;
}
// The preview shows the first 256 KB of a large page; a match beyond opens
// the whole page.
const APERCU_SANS_TOUT = 256 * 1024 - 4096;

// Searches every page of the run for the words typed (letter case aside).
async function cherche() {
  const tour = ++recherche;
  const mots = elements.cherche.value.trim().toLowerCase();
  const trouves = [];
  if (mots === "") {
    elements.trouves.replaceChildren();
    elements["recherche-bilan"].textContent = "";
    delete elements.trouves.dataset.fini;
    return;
  }
  elements["recherche-bilan"].textContent = `Searching for "${mots}"...`;
  delete elements.trouves.dataset.fini;
  let limite = performance.now() + 12;
  for (const guide of etat.guides) {
    for (const page of guide.pages) {
      if (performance.now() > limite) {
        await new Promise((ok) => setTimeout(ok, 0));
        if (tour !== recherche) return;
        limite = performance.now() + 12;
      }
      const at = texteBas(page).indexOf(mots);
      if (at >= 0) trouves.push({ guide, page, at, n: mots.length });
    }
  }
  const guides = new Set(trouves.map((t) => t.guide)).size;
  elements.trouves.replaceChildren(...trouves.slice(0, RESULTATS_MONTRES).map(resultat));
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
