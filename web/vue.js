// What the page shows: the guide of the run shown and the page of it in the
// preview, held here and changed here alone, each change told by an event
// ("montre"); the entries of the browser's history that name those pages;
// and the requests to show something, asked for by any module and done by
// the one module that shows it: a page of a guide in the preview
// (apercu.js), a guide of the run with its console and list (resultat.js),
// a guide taken out of the set (tour.js). A module that asks needs not import the one that acts, so
// that no module imports one that imports it back; each module that acts
// says so in its installation (page.js installs them all).
import { etat } from "./commun.js";
import { notePageMontree } from "./reserve.js";

const demandes = new EventTarget();

// f is called with the arguments of each request of that kind.
export function surDemande(sorte, f) {
  demandes.addEventListener(sorte, (event) => f(...event.detail));
}

function demande(sorte, args) {
  demandes.dispatchEvent(new CustomEvent(sorte, { detail: args }));
}

// A page of the run in the preview: (guide, name, { entiere, comment }).
export const montrePage = (...args) => demande("page", args);
// A guide of the run shown: (index, { ouvrePremiere, comment }).
export const choisitGuide = (...args) => demande("guide", args);
// A guide taken out of the set: (guide).
export const retireGuide = (...args) => demande("retrait", args);

// The guide shown and the page in the preview ({ guide, nom }), or null.
let guideMontre = null;
let pageMontree = null;
export const montre = {
  get guide() {
    return guideMontre;
  },
  get page() {
    return pageMontree;
  },
};

// f is called after each change of what is shown.
export function surChangement(f) {
  demandes.addEventListener("montre", () => f(montre));
}

// The guide shown, and with it the page (null for none yet).
export function retiensGuideMontre(guide) {
  guideMontre = guide;
  pageMontree = null;
  demandes.dispatchEvent(new Event("montre"));
}

// The page in the preview, of the guide shown.
export function retiensPageMontree(guide, nom) {
  guideMontre = guide;
  pageMontree = guide === null ? null : { guide, nom };
  demandes.dispatchEvent(new Event("montre"));
}

// The preview's pages in the browser's history: each page opened in the
// preview is an entry of the tool's, so that Back and Forward walk the
// preview as they walk a site, a reload comes back to the page it left, and
// Retrace is Back within the run. An entry names its page by guide folder
// and page name, which a later run of the same guides still holds.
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

// Back and Forward wired to the pages shown, once, by page.js.
export function installeVue() {
  window.addEventListener("popstate", (event) => {
    if (etat.guides.length === 0) return;
    montreEntree(event.state && event.state.pagesmith ? event.state : null, etat.principal || 0);
  });
}
