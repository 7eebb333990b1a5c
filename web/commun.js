// What every module of the page uses: its elements, the state it shares,
// words for sizes and counts, the status line, and the pauses that keep long
// work from holding the page up.
export const elements = {};
const IDS = [
  "fichier",
  "depot",
  "prefixe",
  "convertir",
  "bilan",
  "progres",
  "bilan-texte",
  "resultat",
  "choix-guide",
  "guides",
  "statut",
  "console",
  "nombre",
  "pages",
  "filtre",
  "telecharger",
  "windows",
  "avis",
  "partiel",
  "partiel-texte",
  "partiel-tout",
  "progres-zip",
  "zip-contenu",
  "cadre",
  "hauteur",
  "titre-resultat",
  "saut",
  "absentes",
  "absentes-titre",
  "absentes-liste",
  "liens",
  "liens-titre",
  "liens-groupes",
  "console-repliee",
  "lignes",
  "retrace",
  "contenu",
  "titre-apercu",
  "voile",
  "entree",
  "aucune",
  "oublier",
  "garde",
  "avertissements",
  "avertissements-titre",
  "avertissements-texte",
  "cherche",
  "avance",
  "avance-texte",
  "annuler",
  "discret",
  "tableau-guides",
  "tableau-corps",
  "tableau-titre",
  "dossier",
  "ajout",
  "ajout-dossier",
  "ajouts",
  "recherche-forme",
  "recherche-bilan",
  "trouves",
  "annuler-zip",
  "guide-montre",
  "titre-tour",
  "defaire",
  "defaire-texte",
  "defaire-bouton",
  "question",
  "question-texte",
  "remplace",
  "ajoute-au-set",
  "garde-le-set",
];
// The elements found, once the page's document is there (page.js).
export function trouveElements() {
  for (const id of IDS) elements[id] = document.getElementById(id);
}

// What the modules of the page share: the guides last given, each a name
// and a way to read its bytes as they are now; the guides of the last run;
// the one the run opens on (the one shown and its page are vue.js's);
// whether the run shown is kept in the browser, and whether a run is under
// way (a newer one stops it) and in which phase ("conversion", "site"); the prefix of the run; the
// site of the run (arbre.js); the files of a dropped folder that are not
// guides.
export const etat = {
  sources: [],
  guides: [],
  principal: 0,
  enregistre: false,
  enCours: false,
  tourCourant: 0,
  phase: "",
  prefixeDuTour: "",
  site: null,
  sautes: [],
  dossierDuSet: "",
  annule: 0,
  coupe: null,
};

// A narrow screen, a phone's.
export const ETROIT = matchMedia("(max-width: 48rem)");

export function taille(octets) {
  if (octets < 1024) return `${octets} bytes`;
  if (octets < 1024 * 1024) return `${(octets / 1024).toFixed(1)} KB`;
  return `${(octets / 1024 / 1024).toFixed(1)} MB`;
}

export function pluriel(n, mot) {
  return `${n} ${mot}${n === 1 ? "" : "s"}`;
}

// The files of a dropped folder that were skipped, in words: how many, and
// a few of their names.
export function motsDesSautes(liste, mot) {
  const noms = liste
    .slice(0, 3)
    .map((e) => e.name)
    .join(", ");
  return `${pluriel(liste.length, mot)} skipped, not guides (${noms}${liste.length > 3 ? ", ..." : ""})`;
}

// What the status line under the form says: busy with a task, or what
// came of it.
// The progress of a run, beside the status line and not in it, so that a
// screen reader hears the start and the end of a run, not each guide: i of n
// done when given, else a bar that only says it is busy.
export function occupe(texte, i = null, n = null) {
  elements.avance.hidden = false;
  if (i === null) elements.progres.removeAttribute("value");
  else {
    elements.progres.max = n;
    elements.progres.value = i;
  }
  elements["avance-texte"].textContent = texte;
}

// The status line, which screen readers announce: the start of a run, what
// came of it, or what went wrong.
export function annonce(texte, classe = "") {
  elements.bilan.hidden = false;
  elements.avance.hidden = true;
  elements.bilan.className = classe;
  elements["bilan-texte"].textContent = texte;
}

// Words for a screen reader alone, at the next pause in what it says: the
// title of a page opened in the preview, the zip's progress.
export function annonceDiscretement(texte) {
  // The same words twice in a row are said again.
  elements.discret.textContent = elements.discret.textContent === texte ? `${texte}\u00a0` : texte;
}

// A module's code compiled once, at the first call of the function given
// back, for workers to instantiate afresh; undefined when it cannot be had
// (the worker then loads it itself, and says so if it cannot). A failure is
// tried again at the next call.
export function compileUneFois(fichier) {
  let compile = null;
  return () => {
    if (!compile) {
      compile = WebAssembly.compileStreaming(fetch(fichier)).catch(() => {
        compile = null;
        return undefined;
      });
    }
    return compile;
  };
}

// Lets the page answer (input, drawing) before the work goes on: the rest
// of the work is a task of its own, queued behind what the page has to do.
// A message to itself, not a timer: the browser makes a timer set from a
// timer wait 4 ms at least, which over thousands of guides came to seconds.
const canal = new MessageChannel();
const enPause = [];
canal.port1.onmessage = () => enPause.shift()();
export function pause() {
  return new Promise((ok) => {
    enPause.push(ok);
    canal.port2.postMessage(null);
  });
}

// Runs f on each element of a list, a slice at a time, so that the page
// answers between slices.
export async function parTranches(liste, f) {
  let fin = performance.now() + 12;
  for (let i = 0; i < liste.length; i++) {
    f(liste[i], i);
    if (i % 64 === 63 && performance.now() > fin) {
      await pause();
      fin = performance.now() + 12;
    }
  }
}
