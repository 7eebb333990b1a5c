// The list of the pages of the guide shown.
import { elements, etat } from "./commun.js";
import { montrePage } from "./apercu.js";

// The list of pages: one Tab stop, moved with the arrow keys, and only the
// entries in sight (and the one that holds the focus) in the document, so
// that a guide of 20,000 nodes is listed, filtered and scrolled at once.
const HAUTEUR_LIGNE = 28;
const vue = { noms: [], actif: 0, rendus: new Map() };

function minuscules(guide) {
  if (!guide.minuscules) guide.minuscules = guide.pages.map((p) => p.name.toLowerCase());
  return guide.minuscules;
}

export function dessineListe() {
  const guide = etat.guideMontre;
  const filtre = elements.filtre.hidden ? "" : elements.filtre.value.trim().toLowerCase();
  const bas = minuscules(guide);
  const noms = [];
  for (let i = 0; i < guide.pages.length; i++) if (!filtre || bas[i].includes(filtre)) noms.push(guide.pages[i].name);
  vue.noms = noms;
  elements.nombre.textContent =
    noms.length === guide.pages.length ? `(${guide.pages.length})` : `(${noms.length} of ${guide.pages.length})`;
  const courant = etat.pageMontree && etat.pageMontree.guide === guide ? noms.indexOf(etat.pageMontree.nom) : -1;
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
  bouton.textContent = vue.noms[i];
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
  const montree = etat.pageMontree && etat.pageMontree.guide === etat.guideMontre && etat.pageMontree.nom === vue.noms[i];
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

elements.pages.addEventListener("scroll", dessineFenetre, { passive: true });
new ResizeObserver(() => {
  if (etat.guideMontre) dessineFenetre();
}).observe(elements.pages);
elements.pages.addEventListener("click", (event) => {
  const bouton = event.target.closest("button[data-nom]");
  if (!bouton) return;
  activeLigne(Number(bouton.dataset.rang), false);
  montrePage(etat.guideMontre, bouton.dataset.nom);
});
elements.pages.addEventListener("keydown", (event) => {
  const parPage = Math.max(1, Math.floor(elements.pages.clientHeight / HAUTEUR_LIGNE) - 1);
  const sauts = { ArrowDown: 1, ArrowUp: -1, PageDown: parPage, PageUp: -parPage };
  if (event.key in sauts) activeLigne(vue.actif + sauts[event.key], true);
  else if (event.key === "Home") activeLigne(0, true);
  else if (event.key === "End") activeLigne(vue.noms.length - 1, true);
  else return;
  event.preventDefault();
});
elements.filtre.addEventListener("input", dessineListe);
elements.filtre.addEventListener("keydown", (event) => {
  if (event.key !== "ArrowDown" || vue.noms.length === 0) return;
  event.preventDefault();
  activeLigne(vue.actif, true);
});

export function marquePageCourante() {
  if (!etat.pageMontree || etat.pageMontree.guide !== etat.guideMontre) {
    for (const bouton of vue.rendus.values()) marqueLigne(bouton);
    return;
  }
  const i = vue.noms.indexOf(etat.pageMontree.nom);
  if (i >= 0) activeLigne(i, false);
  else for (const bouton of vue.rendus.values()) marqueLigne(bouton);
}
