// What every module of the page uses: its elements, the state it shares,
// words for sizes and counts, the status line, and the pauses that keep long
// work from holding the page up.
export const elements = {};
for (const id of [
  "fichier", "depot", "prefixe", "convertir", "bilan", "progres", "bilan-texte", "resultat", "choix-guide",
  "guides", "statut", "console", "nombre", "pages", "filtre", "telecharger", "windows", "avis", "partiel",
  "partiel-texte", "partiel-tout", "progres-zip", "cadre", "hauteur", "titre-resultat", "saut", "absentes",
  "absentes-titre", "absentes-liste", "liens", "liens-titre", "liens-groupes", "console-repliee", "lignes", "retrace",
  "contenu", "titre-apercu", "voile", "entree", "aucune", "oublier", "garde", "avertissements", "cherche",
  "recherche-forme", "recherche-bilan", "trouves",
]) {
  elements[id] = document.getElementById(id);
}

// What the modules of the page share: the guides last given, each a name
// and a way to read its bytes as they are now; the guides of the last run;
// the one shown and the one the run opens on; the page in the preview;
// whether the run shown is kept in the browser, and whether a run is under
// way (a newer one stops it) and its worker; the prefix of the run; the
// redirect pages of its zip; the files of a dropped folder that are not
// guides.
export const etat = {
  sources: [],
  guides: [],
  guideMontre: null,
  pageMontree: null,
  principal: 0,
  enregistre: false,
  enCours: false,
  tourCourant: 0,
  travailleurCourant: null,
  prefixeDuTour: "",
  renvois: [],
  sautes: [],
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

// What the status line under the form says: busy with a task, or what
// came of it.
export function occupe(texte) {
  elements.bilan.hidden = false;
  elements.progres.hidden = false;
  elements.progres.removeAttribute("value");
  elements["bilan-texte"].textContent = texte;
}

export function annonce(texte, classe = "") {
  elements.bilan.hidden = false;
  elements.progres.hidden = true;
  elements.bilan.className = classe;
  elements["bilan-texte"].textContent = texte;
}

// Lets the page answer (input, drawing) before the work goes on.
export function pause() {
  return new Promise((ok) => setTimeout(ok, 0));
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

