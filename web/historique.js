// The preview's pages in the browser's history: each page opened in the
// preview is an entry of the tool's, so that Back and Forward walk the
// preview as they walk a site, a reload comes back to the page it left, and
// Retrace is Back within the run. An entry names its page by guide folder
// and page name, which a later run of the same guides still holds.
import { etat } from "./commun.js";
import { notePageMontree } from "./reserve.js";
import { choisitGuide, montrePage } from "./vue.js";

function entreeCourante() {
  return history.state && history.state.pagesmith ? history.state : null;
}

// How many pages of the run lie behind the one shown.
export function profondeur() {
  const entree = entreeCourante();
  return entree ? entree.profondeur : 0;
}

// An entry for the page just shown: "premiere" for the first page of a run,
// "suite" for a page opened from another, "meme" for the page shown again
// (the whole of it, or after a reload), which takes the entry it is on.
export function noteEntree(guide, nom, comment) {
  const avant = entreeCourante();
  const entree = {
    pagesmith: 1,
    guide: guide.folder,
    nom,
    profondeur: comment === "premiere" ? 0 : comment === "suite" ? profondeur() + 1 : avant ? avant.profondeur : 0,
  };
  if (comment === "meme") history.replaceState(entree, "");
  else history.pushState(entree, "");
  notePageMontree(guide.folder, nom);
}

// The page an entry names shown again, without a new entry; the main page of
// the run for an entry of the tool from before the run, or of a page that
// is no longer in it.
export function montreEntree(entree, principal) {
  const guide = entree ? etat.guides.find((g) => g.folder === entree.guide && !g.echec) : null;
  if (guide && entree.nom !== null && guide.parNom.has(entree.nom)) {
    montrePage(guide, entree.nom, { comment: "historique" });
    return;
  }
  choisitGuide(guide ? etat.guides.indexOf(guide) : principal, { comment: "historique" });
}

// Retrace: one step back, while a page of the run lies behind.
export function retrace() {
  if (profondeur() > 0) history.back();
}

// The page's elements wired to this module, once, by page.js.
export function installeHistorique() {
  window.addEventListener("popstate", (event) => {
    if (etat.guides.length === 0) return;
    montreEntree(event.state && event.state.pagesmith ? event.state : null, etat.principal || 0);
  });
}
