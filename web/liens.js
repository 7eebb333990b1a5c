// The links of the run's pages that lead nowhere, each with why, and their
// report.
import { elements, etat, parTranches, pluriel } from "./commun.js";
import { resoudLien } from "./apercu.js";
import { creeRenvois } from "./zip.js";

// Every link of the run's pages, followed: those that lead to no page of the
// guides converted are kept with their guide for the links report, the
// others told to the zip, which adds what they need to work from disk.
export async function suitLesLiens() {
  const renvois = await creeRenvois(etat.guides);
  for (const g of etat.guides) g.liensVenus = 0;
  for (const g of etat.guides) {
    g.deadLinks = [];
    await parTranches(g.liensEcrits || [], (lien) => {
      const cible = resoudLien(g, lien.page, lien.href);
      if (cible === null) g.deadLinks.push(lienMort(g, lien));
      else {
        if (cible.guide !== g) cible.guide.liensVenus += 1;
        renvois.note(g, lien, cible);
      }
    });
  }
  return renvois.liste();
}

// The guide a set of guides opens on, by its index: the one the others link
// to most; else the one named like the folder they came in; else the first
// that has a page.
export function guidePrincipal(dossier) {
  const bons = etat.guides.map((g, i) => [g, i]).filter(([g]) => !g.echec && g.pages.length > 0);
  let principal = null;
  for (const [g, i] of bons) if (g.liensVenus > 0 && (principal === null || g.liensVenus > etat.guides[principal].liensVenus)) principal = i;
  if (principal !== null) return principal;
  const nom = dossier.toLowerCase();
  const nomme = bons.find(([g]) => nom !== "" && g.name.toLowerCase().replace(/\.guide$/, "") === nom);
  if (nomme) return nomme[1];
  return bons.length > 0 ? bons[0][1] : 0;
}

// The part of the run's prefix after its last slash, which the converter
// puts before each page's file name and not before the links' targets.
export function finDuPrefixe() {
  return etat.prefixeDuTour.slice(etat.prefixeDuTour.lastIndexOf("/") + 1);
}

// Whether a dead link would lead to a page of the run if its target were
// renamed as the prefix renamed the pages (X.html written pre_X.html).
function renommeParLePrefixe(guide, lien) {
  const fin = finDuPrefixe();
  if (fin === "" || !/\.html(#.*)?$/i.test(lien.href)) return false;
  const coupe = lien.href.lastIndexOf("/") + 1;
  const renomme = lien.href.slice(0, coupe) + encodeURIComponent(fin) + lien.href.slice(coupe);
  return resoudLien(guide, lien.page, renomme) !== null;
}

// A link that leads to no page, with its group: a command that the converter
// writes as a link (system, rx...), a guide that was not converted, or a
// node missing from its guide.
const GROUPES = {
  prefixe: "Links that the prefix broke: a prefix without a trailing slash renames the pages, not the links' targets",
  commande: "Commands, which the pages cannot run (system, rx...)",
  guide: "Links to guides that were not converted with this one",
  noeud: "Links to nodes missing from their guide",
};
export function lienMort(guide, lien) {
  let cible = lien.href.replace(/^\.\//, "");
  try {
    cible = decodeURIComponent(cible);
  } catch {
    // shown as written
  }
  const nom = cible.replace(/\.html$/, "");
  let groupe = "noeud";
  let texte = nom;
  if (cible !== nom && guide.commandes.has(nom)) {
    groupe = "commande";
    texte = `${guide.commandes.get(nom)} ${nom}`;
  } else if (renommeParLePrefixe(guide, lien)) {
    groupe = "prefixe";
  } else {
    const parties = nom.split("/");
    const dans = parties.find((p) => /\.guide$/i.test(p));
    if (dans && !etat.guides.some((g) => !g.echec && g.name.toLowerCase() === dans.toLowerCase())) groupe = "guide";
  }
  return { page: lien.page, label: lien.label, target: texte, group: groupe };
}

// The links report of the run: every link that leads to no page, by group,
// each with its guide and page, its label and its target.
export function afficheLiens() {
  const morts = etat.guides.flatMap((g) => (g.deadLinks || []).map((l) => ({ ...l, guide: g })));
  elements["liens-titre"].textContent =
    morts.length === 0
      ? "Links: every link leads to a page of the guides converted"
      : `Links report: ${pluriel(morts.length, "link")} ${morts.length === 1 ? "leads" : "lead"} to no page of the guides converted`;
  const blocs = [];
  for (const [groupe, titre] of Object.entries(GROUPES)) {
    const ceux = morts.filter((l) => l.group === groupe);
    if (ceux.length === 0) continue;
    const tete = document.createElement("h3");
    tete.textContent = `${titre} (${ceux.length})`;
    const liste = document.createElement("ul");
    liste.dataset.groupe = groupe;
    // A long list scrolls, and so takes the focus, for the keyboard.
    liste.tabIndex = 0;
    for (const l of ceux.slice(0, 2000)) {
      const item = document.createElement("li");
      const page = document.createElement("code");
      page.textContent = etat.guides.length > 1 ? `${l.guide.folder}/${l.page}` : l.page;
      const cible = document.createElement("code");
      cible.textContent = l.target;
      item.append(page, `: "${l.label}" to `, cible);
      liste.append(item);
    }
    if (ceux.length > 2000) {
      const item = document.createElement("li");
      item.textContent = `and ${ceux.length - 2000} more`;
      liste.append(item);
    }
    blocs.push(tete, liste);
  }
  elements["liens-groupes"].replaceChildren(...blocs);
  elements.liens.open = false;
  // Pages without a link have nothing to report.
  elements.liens.hidden = etat.guides.every((g) => g.liensEcrits.length === 0);
  return morts.length;
}
