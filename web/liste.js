// The list of the pages of the guide shown: each page's title, its file name
// beside it; a filter on both; typing in the list moves to the first title
// that begins with the letters typed.
import { elements } from "./commun.js";
import { montre, montrePage } from "./vue.js";

// The list of pages: one Tab stop, moved with the arrow keys, and only the
// entries in sight (and the one that holds the focus) in the document, so
// that a guide of 20,000 nodes is listed, filtered and scrolled at once.
const HAUTEUR_LIGNE = 28;
const vue = { noms: [], rangs: [], actif: 0, rendus: new Map() };

// Each page's title and name in lower case, as the filter and the letters
// typed look for them.
function minuscules(guide) {
  if (!guide.minuscules) {
    guide.minuscules = guide.pages.map((p) => `${p.titre}\n${p.name}`.toLowerCase());
    guide.titresMinuscules = guide.pages.map((p) => p.titre.toLowerCase());
  }
  return guide.minuscules;
}

// The width that the list's longest entries need, in pixels, measured in
// the list's font for the longest of them in characters; kept with the
// guide.
let mesure = null;
let police = null;
function largeurDeListe(guide) {
  if (guide.largeurListe !== undefined) return guide.largeurListe;
  if (!mesure) mesure = document.createElement("canvas").getContext("2d");
  // The entries are buttons, in the font of the page's buttons, asked once:
  // asking the style of an element has the browser work out the whole
  // page's.
  if (!police) {
    const style = getComputedStyle(elements.retrace);
    police = { taille: parseFloat(style.fontSize), famille: style.fontFamily };
  }
  const taillePolice = police.taille;
  const longueur = (p) => (p.titre || p.name).length + p.name.length * 0.8;
  let max = 0;
  for (const p of guide.pages) max = Math.max(max, longueur(p));
  const longues = [];
  for (const p of guide.pages) if (longueur(p) >= max * 0.85 && longues.length < 64) longues.push(p);
  let plus = 0;
  for (const p of longues) {
    mesure.font = `${taillePolice}px ${police.famille}`;
    const titre = mesure.measureText(`${p.titre || p.name} `).width;
    mesure.font = `${taillePolice * 0.8}px ${police.famille}`;
    plus = Math.max(plus, titre + mesure.measureText(p.name).width);
  }
  // The entry's padding and the list's border and scroll bar.
  guide.largeurListe = Math.ceil(plus + taillePolice * 1.2 + 24);
  return guide.largeurListe;
}

export function dessineListe() {
  const guide = montre.guide;
  elements.pages.parentElement.style.setProperty("--largeur-liste", `${largeurDeListe(guide)}px`);
  const filtre = elements.filtre.hidden ? "" : elements.filtre.value.trim().toLowerCase();
  const bas = minuscules(guide);
  const noms = [];
  const rangs = [];
  for (let i = 0; i < guide.pages.length; i++) {
    if (!filtre || bas[i].includes(filtre)) {
      noms.push(guide.pages[i].name);
      rangs.push(i);
    }
  }
  vue.noms = noms;
  vue.rangs = rangs;
  elements.nombre.textContent =
    noms.length === guide.pages.length ? `(${guide.pages.length})` : `(${noms.length} of ${guide.pages.length})`;
  const courant = montre.page && montre.page.guide === guide ? noms.indexOf(montre.page.nom) : -1;
  vue.actif = Math.max(0, courant);
  for (const bouton of vue.rendus.values()) bouton.remove();
  vue.rendus.clear();
  // An empty list box would offer nothing to choose.
  // nor would one that the filter emptied: it says so in its place.
  elements.pages.hidden = noms.length === 0;
  elements.aucune.textContent = noms.length === 0 && guide.pages.length > 0 ? `No page matches "${filtre}"` : "";
  elements.hauteur.style.height = `${noms.length * HAUTEUR_LIGNE}px`;
  elements.pages.scrollTop = 0;
  montreLigne(vue.actif);
  dessineFenetre();
  elements.pages.dataset.complet = "";
}

function creeLigne(i) {
  const bouton = document.createElement("button");
  bouton.type = "button";
  bouton.setAttribute("role", "option");
  const page = montre.guide.pages[vue.rangs[i]];
  const titre = document.createElement("span");
  titre.className = "titre-page";
  titre.textContent = page.titre || page.name;
  const nom = document.createElement("span");
  nom.className = "nom-page";
  nom.textContent = page.name;
  bouton.append(titre, " ", nom);
  bouton.title = `${page.titre} (${page.name})`;
  bouton.dataset.nom = vue.noms[i];
  bouton.dataset.rang = String(i);
  bouton.style.top = `${i * HAUTEUR_LIGNE}px`;
  bouton.setAttribute("aria-posinset", String(i + 1));
  bouton.setAttribute("aria-setsize", String(vue.noms.length));
  marqueLigne(bouton);
  return bouton;
}

function marqueLigne(bouton) {
  const i = Number(bouton.dataset.rang);
  const montree = montre.page && montre.page.guide === montre.guide && montre.page.nom === vue.noms[i];
  bouton.setAttribute("aria-selected", montree ? "true" : "false");
  if (montree) bouton.setAttribute("aria-current", "page");
  else bouton.removeAttribute("aria-current");
  bouton.tabIndex = i === vue.actif ? 0 : -1;
}

// The entries in sight, a few more on each side, and the one that holds the
// Tab stop; those already drawn stay as they are, so that the focus stays.
function dessineFenetre() {
  const liste = elements.pages;
  const n = vue.noms.length;
  const debut = Math.max(0, Math.floor(liste.scrollTop / HAUTEUR_LIGNE) - 8);
  const fin = Math.min(n, Math.ceil((liste.scrollTop + (liste.clientHeight || 512)) / HAUTEUR_LIGNE) + 8);
  const voulus = [];
  for (let i = debut; i < fin; i++) voulus.push(i);
  if (vue.actif < n && (vue.actif < debut || vue.actif >= fin)) voulus.push(vue.actif);
  voulus.sort((a, b) => a - b);
  const gardes = new Set(voulus);
  for (const [i, bouton] of vue.rendus) {
    if (!gardes.has(i)) {
      bouton.remove();
      vue.rendus.delete(i);
    }
  }
  let avant = elements.hauteur;
  for (const i of voulus) {
    let bouton = vue.rendus.get(i);
    if (!bouton) {
      bouton = creeLigne(i);
      vue.rendus.set(i, bouton);
      avant.after(bouton);
    }
    avant = bouton;
  }
}

// Scrolls the list so that entry i is in sight.
function montreLigne(i) {
  const liste = elements.pages;
  const haut = i * HAUTEUR_LIGNE;
  const vu = liste.clientHeight || 512;
  if (haut < liste.scrollTop) liste.scrollTop = haut;
  else if (haut + HAUTEUR_LIGNE > liste.scrollTop + vu) liste.scrollTop = haut + HAUTEUR_LIGNE - vu;
}

// Moves the list's Tab stop to entry i, with the focus when the list has it.
function activeLigne(i, focus) {
  if (vue.noms.length === 0) return;
  vue.actif = Math.min(Math.max(i, 0), vue.noms.length - 1);
  montreLigne(vue.actif);
  dessineFenetre();
  for (const bouton of vue.rendus.values()) marqueLigne(bouton);
  if (focus) vue.rendus.get(vue.actif).focus({ preventScroll: true });
}

// The letters typed in the list within a second of each other: the first
// title from the entry after the active one (from the active one once more
// than one letter is typed) that begins with them takes the focus.
let tapees = "";
let finDeFrappe = 0;
function tape(lettre) {
  const maintenant = performance.now();
  tapees = maintenant < finDeFrappe ? tapees + lettre.toLowerCase() : lettre.toLowerCase();
  finDeFrappe = maintenant + 1000;
  minuscules(montre.guide);
  const titres = montre.guide.titresMinuscules;
  const n = vue.noms.length;
  const depart = tapees.length > 1 ? vue.actif : vue.actif + 1;
  for (let k = 0; k < n; k++) {
    const i = (depart + k) % n;
    if (titres[vue.rangs[i]].startsWith(tapees)) {
      activeLigne(i, true);
      return;
    }
  }
}

export function marquePageCourante() {
  if (!montre.page || montre.page.guide !== montre.guide) {
    for (const bouton of vue.rendus.values()) marqueLigne(bouton);
    return;
  }
  const i = vue.noms.indexOf(montre.page.nom);
  if (i >= 0) activeLigne(i, false);
  else for (const bouton of vue.rendus.values()) marqueLigne(bouton);
}

// The page's elements wired to this module, once, by page.js.
export function installeListe() {
  elements.pages.addEventListener("scroll", dessineFenetre, { passive: true });

  new ResizeObserver(() => {
    if (montre.guide) dessineFenetre();
  }).observe(elements.pages);

  elements.pages.addEventListener("click", (event) => {
    const bouton = event.target.closest("button[data-nom]");
    if (!bouton) return;
    activeLigne(Number(bouton.dataset.rang), false);
    montrePage(montre.guide, bouton.dataset.nom);
  });

  elements.pages.addEventListener("keydown", (event) => {
    const parPage = Math.max(1, Math.floor(elements.pages.clientHeight / HAUTEUR_LIGNE) - 1);
    const sauts = { ArrowDown: 1, ArrowUp: -1, PageDown: parPage, PageUp: -parPage };
    if (event.key in sauts) activeLigne(vue.actif + sauts[event.key], true);
    else if (event.key === "Home") activeLigne(0, true);
    else if (event.key === "End") activeLigne(vue.noms.length - 1, true);
    else if (
      event.key.length === 1 &&
      !event.ctrlKey &&
      !event.metaKey &&
      !event.altKey &&
      (event.key !== " " || performance.now() < finDeFrappe)
    ) {
      tape(event.key);
    } else return;
    event.preventDefault();
  });

  elements.filtre.addEventListener("input", dessineListe);

  elements.filtre.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowDown" || vue.noms.length === 0) return;
    event.preventDefault();
    activeLigne(vue.actif, true);
  });
}
