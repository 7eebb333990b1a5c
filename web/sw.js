// The page's service worker: keeps the page's files, the converter and the
// zip library among them, from the first visit, so that the page converts
// and zips once the network is gone. Each file comes from the network while
// there is one, so that a new version is seen at once, and from what was
// kept when there is none.
const reserve = "pagesmith-3";
const fichiers = [
  "./",
  "index.html",
  "page.css",
  "page.js",
  "commun.js",
  "analyse.js",
  "tour.js",
  "entree.js",
  "resultat.js",
  "liste.js",
  "apercu.js",
  "vue.js",
  "recherche.js",
  "mots.js",
  "reserve.js",
  "liens.js",
  "zip.js",
  "fichier.js",
  "convertisseur.js",
  "zippeur.js",
  "arbre.js",
  "batisseur.js",
  "site.js",
  "pagesmith.js",
  "pagesmith.wasm",
  "pagesmith-site.js",
  "pagesmith-site.wasm",
  "jszip.min.js",
  "favicon.svg",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(reserve)
      .then((cache) => cache.addAll(fichiers))
      .then(() => self.skipWaiting()),
  );
});

// Takes the page that registered it at once: its workers, started after,
// are then served from what is kept.
self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const demande = event.request;
  if (demande.method !== "GET" || new URL(demande.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(demande)
      .then((reponse) => {
        if (reponse.ok) {
          const copie = reponse.clone();
          caches.open(reserve).then((cache) => cache.put(demande, copie));
        }
        return reponse;
      })
      .catch(() => caches.match(demande, { ignoreSearch: true }).then((kept) => kept || Response.error())),
  );
});
