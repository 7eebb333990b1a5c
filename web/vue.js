// What the page shows, asked for by any module and done by the one module
// that shows it: a page of a guide in the preview (apercu.js), a guide of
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
