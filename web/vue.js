// What the page shows: the guide of the run shown and the page of it in the
// preview, held here and changed here alone, each change told by an event
// ("montre"); and the requests to show something, asked for by any module
// and done by the one module that shows it: a page of a guide in the preview (apercu.js), a guide of
// the run with its console and list (resultat.js), a guide taken out of the
// set (tour.js). A module that asks needs not import the one that acts, so
// that no module imports one that imports it back; each module that acts
// says so in its installation (page.js installs them all).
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
