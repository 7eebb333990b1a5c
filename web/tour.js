// A run: every guide given read as it is now and converted in a worker of
// its own, a fresh instance of the converter each, then read, the site of
// them all made (arbre.js), its links report read and the whole shown.
import { annonce, compileUneFois, elements, etat, occupe, parTranches, pause, pluriel, taille } from "./commun.js";
import { analyse, dossiers, guideEnEchec, refusDuPrefixe } from "./analyse.js";
import { suitLesLiens } from "./liens.js";
import { arreteLeSite, faitLeSite, lanceLeSite } from "./arbre.js";
import { effaceTour, enregistreTour, litTour } from "./reserve.js";
import { montre, retiensGuideMontre, surDemande } from "./vue.js";
import { afficheTour } from "./resultat.js";
import { retireZip } from "./zip.js";
// The converter compiled once, for every worker to instantiate afresh:
// compiling it for each guide took most of a small guide's time. Undefined
// when it cannot be had; the worker then loads it itself, and says so if it
// cannot.
const convertisseurCompile = compileUneFois("pagesmith.wasm");

// The converter's worker: it converts the guides of a run one after the
// other, each in a fresh instance of the converter, and is replaced by a
// new one after GUIDES_PAR_TRAVAILLEUR guides and after any failure, so
// that what the browser holds for the instances stays bounded (a worker
// per guide, each torn down behind the next, ran the browser out of memory
// after a few hundred guides). The next worker starts while the last
// guides of the one before convert, so that its start is not waited for.
const GUIDES_PAR_TRAVAILLEUR = 48;
let travailleur = null;
let rechange = null;
// The guide under way: its answer's resolve, for Cancel to end it at once.
let enAttente = null;

// A worker started, its script loading; an error that comes before it is
// given a guide is kept for then.
function nouveauTravailleur() {
  const t = { worker: new Worker("convertisseur.js"), faits: 0, erreur: null };
  t.worker.onerror = (event) => {
    t.erreur = event;
  };
  return t;
}

function jette(t) {
  if (t) t.worker.terminate();
}

// The worker for the next guide.
function travailleurPret() {
  if (travailleur && (travailleur.faits >= GUIDES_PAR_TRAVAILLEUR || travailleur.erreur)) {
    jette(travailleur);
    travailleur = null;
  }
  if (!travailleur) {
    travailleur = rechange || nouveauTravailleur();
    rechange = null;
  }
  if (!rechange && travailleur.faits >= GUIDES_PAR_TRAVAILLEUR - 2) rechange = nouveauTravailleur();
  return travailleur;
}

// The converter's workers ended, and the guide under way answered as
// cancelled.
export function arreteLesTravailleurs() {
  jette(travailleur);
  jette(rechange);
  travailleur = null;
  rechange = null;
  if (enAttente) enAttente({ annule: true });
  enAttente = null;
}

// Why a worker failed, in words.
function motsDEchec(event) {
  if (event && event.message) return event.message;
  return navigator.onLine
    ? "the converter's worker did not start"
    : "the converter could not be loaded: the network is gone, and it was not kept from the page's first visit";
}

// One guide through the worker, in a fresh instance of the converter:
// its answer, or { failure } in words when the worker or the instance
// failed (the worker is then replaced), or { annule } for Cancel.
async function dansTravailleur(octets, nom, prefixe) {
  const wasm = await convertisseurCompile();
  const t = travailleurPret();
  return new Promise((ok) => {
    const fin = (reponse) => {
      if (enAttente !== fin) return;
      enAttente = null;
      t.worker.onmessage = null;
      ok(reponse);
    };
    enAttente = fin;
    const echoue = (event) => {
      if (event && event.preventDefault) event.preventDefault();
      t.erreur = event || true;
      fin({ failure: motsDEchec(event), memory: true });
    };
    if (t.erreur) {
      echoue(t.erreur);
      return;
    }
    t.worker.onerror = echoue;
    t.worker.onmessageerror = () => echoue({ message: "the converter's answer could not be read" });
    t.worker.onmessage = (event) => {
      t.faits += 1;
      if (event.data.failure) t.erreur = true;
      fin(event.data);
    };
    t.worker.postMessage({ guide: octets, name: nom, prefix: prefixe, wasm }, [octets]);
  });
}

// A guide converted, tried a second time in a fresh worker when the first
// failed for want of memory or of its worker.
async function convertitUnGuide(copie, nom, prefixe) {
  const reponse = await dansTravailleur(copie.slice(0).buffer, nom, prefixe);
  if (!reponse.failure || !reponse.memory) return reponse;
  const encore = await dansTravailleur(copie.slice(0).buffer, nom, prefixe);
  return encore.failure ? { failure: `${encore.failure} (tried twice, each in a fresh worker)` } : encore;
}

// The guides read a few at a time, in FILES_DE_LECTURE lines each reading
// one after the other: thousands of reads asked at once held the page for
// most of a second, and their ends for as long again. The promise of each
// guide's reading, in the order of the guides (null for none).
const FILES_DE_LECTURE = 8;
function lisEnFiles(sources, lis) {
  const files = Array.from({ length: FILES_DE_LECTURE }, () => Promise.resolve());
  return sources.map((s, i) => {
    const k = i % FILES_DE_LECTURE;
    const promesse = files[k].then(() => lis(s));
    files[k] = promesse;
    return promesse;
  });
}

// Reads every guide as it is now and converts it; a newer run (another pick,
// another prefix) stops this one. With ajout, the guides of the set that
// were converted already are kept as they are, and only the others read.
export async function convertit({ ajout = false } = {}) {
  if (etat.sources.length === 0) return;
  // The guides of a run brought back are not at hand: converting them
  // again (another prefix, "Convert again") would fail every one.
  const absents = ajout ? [] : etat.sources.filter((s) => s.horsDePortee);
  if (absents.length > 0) {
    const prefixeDonne = elements.prefixe.value;
    const autre = prefixeDonne !== etat.prefixeDuTour;
    elements.prefixe.value = etat.prefixeDuTour;
    const lesquels =
      absents.length === etat.sources.length
        ? "the guides of this run are"
        : `${pluriel(absents.length, "guide")} of this run ${absents.length === 1 ? "is" : "are"}`;
    annonce(
      `${autre ? `The prefix "${prefixeDonne}" applies` : "Converting again works"} only on the guides themselves, ` +
        `and ${lesquels} not at hand since the page was reloaded: the run is shown as it was. ` +
        `Pick the guides again to convert them${autre ? ` with the prefix "${prefixeDonne}"` : ""}.`,
      "attention",
    );
    return;
  }
  const tour = ++etat.tourCourant;
  arreteLesTravailleurs();
  arreteLeSite();
  const prefixe = elements.prefixe.value;
  // A guide added or removed leaves the page shown where it is.
  const gardee =
    ajout && montre.guide ? { guide: montre.guide.folder, nom: montre.page ? montre.page.nom : null } : null;
  const refus = refusDuPrefixe(prefixe);
  if (refus) {
    elements.resultat.hidden = true;
    annonce(
      `The prefix "${prefixe}" is refused: ${refus}, and a zip keeps pages only inside its own folder. ` +
        'Give a prefix that stays inside, such as "out/" or "html/".',
      "echoue",
    );
    window.pagesmithResult = { guides: [], site: [] };
    document.body.dataset.etat = "refuse";
    etat.enCours = false;
    return;
  }
  document.body.dataset.etat = "en-cours";
  etat.enCours = true;
  marqueEnCours(true);
  etat.phase = "conversion";
  etat.enregistre = false;
  retireZip();
  const nombre = etat.sources.length;
  const neufs = ajout ? etat.sources.filter((s) => !s.guide).length : nombre;
  annonce(
    ajout
      ? neufs === 0
        ? `Making the site of ${pluriel(nombre, "guide")} again...`
        : `Adding ${pluriel(neufs, "guide")} to the set...`
      : nombre > 1
        ? `Converting ${nombre} guides...`
        : `Converting ${etat.sources[0].name}...`,
  );
  elements.annuler.hidden = false;
  elements.annuler.disabled = false;
  etat.coupe = null;
  const tailles = etat.sources.map((s) => s.taille);
  const total = tailles.every((t) => typeof t === "number") ? tailles.reduce((a, b) => a + b, 0) : null;
  let lus = 0;
  const noms = dossiers(etat.sources.map((s) => s.chemin || s.name));
  // The last good result of each guide, kept on screen when the guide
  // cannot be read again.
  const precedents = new Map(etat.guides.filter((g) => !g.echec).map((g) => [g.folder, g]));
  // Every guide is read at once and kept (each converter's worker is given
  // a copy of it, as it comes to it), so that the site of them all is made
  // in its own worker while they convert one by one.
  const lectures = lisEnFiles(etat.sources, (s) =>
    ajout && s.guide
      ? null
      : s.lire().then(
          (octets) => ({ copie: new Uint8Array(octets) }),
          (erreur) => ({ erreur }),
        ),
  );
  Promise.all(lectures).then((lues) => {
    if (tour !== etat.tourCourant) return;
    const guides = lues
      .map((l, i) => {
        const deja = etat.sources[i].guide;
        if (l === null) return deja && deja.octets ? { path: deja.folder, bytes: deja.octets } : null;
        return l.copie ? { path: noms[i], bytes: l.copie } : null;
      })
      .filter(Boolean);
    lanceLeSite(tour, guides);
  });
  const faits = [];
  for (let i = 0; i < nombre; i++) {
    // Cancel stops the run, the guide under way too, and keeps the others.
    if (etat.annule === tour) {
      etat.coupe = { faits: i, sur: nombre };
      break;
    }
    const source = etat.sources[i];
    if (ajout && source.guide) {
      faits.push(source.guide);
      continue;
    }
    const octetsLus = () => (total === null ? `${taille(lus)} read` : `${taille(lus)} of ${taille(total)} read`);
    const rang = nombre > 1 ? ` (guide ${i + 1} of ${nombre}; ${octetsLus()})` : "";
    occupe(`Reading ${source.name}${rang}...`, i, nombre);
    const lu = await lectures[i];
    if (tour !== etat.tourCourant) return;
    if (lu.erreur) {
      const e = lu.erreur;
      const relire = e && e.name === "NotReadableError";
      const mots = relire
        ? "could not be read again: the file changed or moved since it was picked, and the browser " +
          "lets the page read only what was picked. Pick it again (the same file converts again)"
        : `could not be read: ${e && e.message ? e.message : e}`;
      const ancien = precedents.get(noms[i]);
      faits.push(
        ancien
          ? {
              ...ancien,
              words: `${mots}; shown: its last result, from before the change`,
              classe: "attention",
              ancien: true,
            }
          : guideEnEchec(source.name, noms[i], mots),
      );
      continue;
    }
    const garde = lu.copie;
    source.taille = garde.byteLength;
    occupe(`Converting ${source.name} (${taille(garde.byteLength)})${rang}...`, i, nombre);
    lus += garde.byteLength;
    const reponse = await convertitUnGuide(garde, source.name, prefixe);
    // Taking in the worker's answer and reading it are two tasks, each short.
    await pause();
    if (tour !== etat.tourCourant) return;
    if (reponse.annule || etat.annule === tour) {
      etat.coupe = { faits: i, sur: nombre };
      break;
    }
    const guide = await analyse(source.name, noms[i], reponse, prefixe);
    guide.taille = garde.byteLength;
    guide.octets = garde;
    source.guide = guide;
    faits.push(guide);
    await pause();
  }
  if (faits.length === 0) {
    // Cancelled before a guide was converted: nothing to show or keep.
    etat.enCours = false;
    etat.phase = "";
    etat.guides = [];
    elements.resultat.hidden = true;
    annonce(
      nombre === 1
        ? `Cancelled: ${etat.sources[0].name} was not converted.`
        : `Cancelled: none of the ${nombre} guides was converted.`,
      "attention",
    );
    window.pagesmithResult = { guides: [], site: [] };
    document.body.dataset.etat = "annule";
    marqueEnCours(false);
    return;
  }
  const options = { entree: gardee, dAbord: etat.coupe !== null, calme: gardee !== null };
  if (await montreLeTour(tour, faits, prefixe, options)) enregistre(tour);
}

// The guides of a run, converted or brought back, followed and shown; false
// when a newer run began meanwhile. With dAbord (a run cancelled, or
// brought back), they are shown at once, before their site is made, and
// shown again with it.
// With calme (a guide added or removed), the focus stays where it is.
async function montreLeTour(tour, faits, prefixe, { entree = null, dAbord = false, calme = false } = {}) {
  etat.guides = faits;
  etat.prefixeDuTour = prefixe;
  const avecSite = faits.filter((g) => g.octets).length;
  if (dAbord && avecSite > 0) {
    etat.site = null;
    await suitLesLiens();
    if (tour !== etat.tourCourant) return false;
    await afficheTour(tour, entree, { provisoire: true, calme });
    if (tour !== etat.tourCourant) return false;
    entree = montre.guide ? { guide: montre.guide.folder, nom: montre.page ? montre.page.nom : null } : entree;
  }
  etat.phase = "site";
  elements.annuler.hidden = false;
  elements.annuler.disabled = false;
  occupe(`Making the site of ${pluriel(avecSite, "guide")}...`);
  if (!(await faitLeSite(tour))) return false;
  etat.phase = "";
  await suitLesLiens();
  if (tour !== etat.tourCourant) return false;
  occupe(
    `Showing ${pluriel(
      etat.guides.reduce((n, g) => n + g.pages.length, 0),
      "page",
    )}...`,
  );
  // Lets the busy line be drawn before the result replaces it.
  await pause();
  if (tour !== etat.tourCourant) return false;
  await afficheTour(tour, entree, { calme: calme || (dAbord && avecSite > 0) });
  if (tour !== etat.tourCourant) return false;
  etat.enCours = false;
  return true;
}

// A run under way, noted for this tab until it is kept, so that a reload
// meanwhile can say that it was not.
const EN_COURS = "pagesmith-tour-en-cours";
function marqueEnCours(oui) {
  try {
    if (oui) sessionStorage.setItem(EN_COURS, String(Date.now()));
    else sessionStorage.removeItem(EN_COURS);
  } catch {
    // Without the tab's store, a reload says nothing of the run it cut.
  }
}
function etaitEnCours() {
  try {
    const oui = sessionStorage.getItem(EN_COURS) !== null;
    sessionStorage.removeItem(EN_COURS);
    return oui;
  } catch {
    return false;
  }
}

// The run kept in the browser, in words beside the result.
async function enregistre(tour) {
  elements.garde.textContent = "Keeping this run in the browser...";
  document.body.dataset.reserve = "en-cours";
  const garde = await enregistreTour(tour);
  if (tour !== etat.tourCourant) return;
  marqueEnCours(false);
  elements.garde.textContent = garde
    ? "Kept in this browser: a reload or a later visit shows this run again."
    : "This browser refused to keep the run (private browsing, or no room left): it is lost if the page is " +
      "closed or reloaded.";
  document.body.dataset.reserve = garde ? "garde" : "refuse";
}

// The run kept from a reload or an earlier visit, shown as it was left: the
// page that history names (a reload), else the page last shown.
const PAS_GARDE = "The run under way when the page was reloaded was not kept";
export async function restaure() {
  if (location.protocol === "file:") return;
  const coupe = etaitEnCours();
  const garde = await litTour();
  performance.mark("pagesmith-lu");
  if (etat.tourCourant !== 0 || etat.sources.length > 0) return;
  if (!garde) {
    if (coupe) annonce(`${PAS_GARDE}: pick its guides again to convert them.`, "attention");
    return;
  }
  elements.ajouts.hidden = false;
  const tour = ++etat.tourCourant;
  etat.enCours = true;
  occupe(`Bringing back the last run (${pluriel(garde.guides.length, "guide")})...`);
  elements.prefixe.value = garde.prefixe;
  etat.sautes = garde.sautes;
  etat.dossierDuSet = garde.dossier || "";
  // Its site is begun at once, beside the reading of its guides.
  lanceLeSite(
    tour,
    garde.guides.filter((g) => g.reponse && g.octets).map((g) => ({ path: g.folder, bytes: g.octets })),
  );
  const faits = [];
  for (const g of garde.guides) {
    if (!g.reponse) {
      faits.push(guideEnEchec(g.name, g.folder, g.words));
      continue;
    }
    const guide = await analyse(g.name, g.folder, g.reponse, garde.prefixe);
    guide.taille = g.taille;
    if (g.octets) guide.octets = g.octets;
    if (g.words !== null) Object.assign(guide, { words: g.words, classe: g.classe, ancien: g.ancien });
    faits.push(guide);
    await pause();
    if (tour !== etat.tourCourant) return;
  }
  performance.mark("pagesmith-analyse");
  // The guides brought back stay in the set, which can grow; their files
  // are no longer at hand, and are picked again to convert them anew.
  etat.sources = faits.map((guide) => ({
    name: guide.name,
    chemin: guide.folder,
    taille: guide.taille,
    guide,
    horsDePortee: true,
    lire: () => Promise.reject(new Error("the file is not at hand since the page was reloaded: pick it again")),
  }));
  const entree = history.state && history.state.pagesmith ? history.state : garde.page;
  if (!(await montreLeTour(tour, faits, garde.prefixe, { entree, dAbord: true }))) return;
  etat.enregistre = true;
  elements.garde.textContent =
    (coupe ? `${PAS_GARDE}; shown: the run before it. ` : "") +
    `Brought back from this browser: the run of ${new Date(garde.quand).toLocaleString()}. ` +
    "Pick the guides again to convert them anew.";
  document.body.dataset.reserve = "restaure";
}

// A short-lived Undo, as mail programs offer one: the words of what was
// done and a button that undoes it, for a few seconds.
const DUREE_DEFAIRE = 10000;
let defaire = null;
let minuteurDefaire = 0;
function offreDefaire(texte, action) {
  clearTimeout(minuteurDefaire);
  defaire = action;
  elements["defaire-texte"].textContent = texte;
  elements.defaire.hidden = false;
  minuteurDefaire = setTimeout(retireDefaire, DUREE_DEFAIRE);
}
function retireDefaire() {
  clearTimeout(minuteurDefaire);
  defaire = null;
  elements.defaire.hidden = true;
}

// What the page shows of the run, to show it again.
function pageGardee() {
  return montre.guide ? { guide: montre.guide.folder, nom: montre.page ? montre.page.nom : null } : null;
}

// A run forgotten, shown and kept again.
async function rappelle(avant) {
  const tour = ++etat.tourCourant;
  Object.assign(etat, {
    guides: avant.guides,
    sources: avant.sources,
    site: avant.site,
    prefixeDuTour: avant.prefixe,
    sautes: avant.sautes,
    dossierDuSet: avant.dossier,
  });
  elements.prefixe.value = avant.prefixe;
  elements.convertir.disabled = false;
  await afficheTour(tour, avant.entree);
  if (tour === etat.tourCourant) enregistre(tour);
}

// Guides added to the set shown, each converted once: a file of the same
// path and size as one of the set is not added again (a guide of the same
// name in another folder of the set is another guide).
export async function ajouteSources(nouvelles) {
  // The sizes of the files given, asked a slice at a time.
  await parTranches(nouvelles, (s) => {
    if (s.taille === undefined && s.fichier) s.taille = s.fichier.size;
  });
  const deja = new Set(etat.sources.map((s) => `${s.chemin}\n${s.taille}`));
  const neuves = nouvelles.filter((s) => !deja.has(`${s.chemin}\n${s.taille}`));
  if (neuves.length === 0) {
    if (nouvelles.length > 0) annonce("Those guides are in the set already.", "attention");
    return;
  }
  etat.sources = [...etat.sources, ...neuves];
  elements.convertir.disabled = false;
  convertit({ ajout: true });
}

// A guide taken out of the set; the others stay as they are, their links
// followed afresh. Undo puts it back where it was, as it was converted.
export function retireGuide(guide) {
  const rang = etat.sources.findIndex((s) => s.guide === guide);
  if (rang < 0) return;
  const source = etat.sources[rang];
  etat.sources = etat.sources.filter((s) => s !== source);
  if (etat.sources.length === 0) return;
  offreDefaire(`${guide.folder} is removed from the set.`, () => {
    etat.sources = [...etat.sources.slice(0, rang), source, ...etat.sources.slice(rang)];
    convertit({ ajout: true });
  });
  convertit({ ajout: true });
}

// Guides picked or dropped in place of the set; when a set of guides is
// shown, the page asks first whether to replace it, to add them to it, or
// to keep it as it is.
let enQuestion = null;
export function prendSources(nouvelles, { sautes = [], dossier = "" } = {}) {
  if (nouvelles.length === 0) return;
  if (etat.guides.length > 1 && !etat.enCours) {
    enQuestion = { nouvelles, sautes, dossier };
    const nom = etat.dossierDuSet ? ` (${etat.dossierDuSet})` : "";
    elements["question-texte"].textContent =
      `Replace the set of ${etat.guides.length} guides${nom} by the ${pluriel(nouvelles.length, "guide")} ` +
      "just given? Replaced, the set is no longer kept in this browser.";
    elements.question.hidden = false;
    elements.remplace.focus();
    return;
  }
  remplace(nouvelles, sautes, dossier);
}

function remplace(nouvelles, sautes, dossier) {
  retireDefaire();
  etat.sautes = sautes;
  etat.dossierDuSet = dossier;
  etat.sources = nouvelles;
  elements.convertir.disabled = false;
  convertit();
}

function repond(reponse) {
  const question = enQuestion;
  enQuestion = null;
  elements.question.hidden = true;
  if (!question) return;
  if (reponse === "remplace") remplace(question.nouvelles, question.sautes, question.dossier);
  else if (reponse === "ajoute") {
    etat.sautes = [...etat.sautes, ...question.sautes];
    ajouteSources(question.nouvelles);
  } else elements.fichier.focus();
}

// The page's elements wired to this module, once, by page.js.
export function installeTour() {
  surDemande("retrait", retireGuide);

  // Cancel ends the conversions at once, the guide under way too, and shows
  // what was converted; a second Cancel stops the site of those.
  elements.annuler.addEventListener("click", () => {
    if (etat.phase === "site") {
      elements.annuler.disabled = true;
      arreteLeSite();
      return;
    }
    etat.annule = etat.tourCourant;
    arreteLesTravailleurs();
  });

  elements["defaire-bouton"].addEventListener("click", () => {
    const action = defaire;
    retireDefaire();
    if (action) action();
  });

  // Forgets the run: the store cleared, the result taken off the screen; Undo
  // shows it again and keeps it again.
  elements.oublier.addEventListener("click", async () => {
    const avant = {
      guides: etat.guides,
      sources: etat.sources,
      site: etat.site,
      prefixe: etat.prefixeDuTour,
      sautes: etat.sautes,
      dossier: etat.dossierDuSet,
      entree: pageGardee(),
    };
    etat.tourCourant += 1;
    etat.enCours = false;
    const efface = await effaceTour();
    etat.guides = [];
    etat.sources = [];
    retiensGuideMontre(null);
    elements.convertir.disabled = true;
    elements.resultat.hidden = true;
    annonce(
      efface ? "The run is forgotten: this browser keeps nothing of it." : "The store could not be cleared.",
      efface ? "" : "echoue",
    );
    etat.site = null;
    retireZip();
    window.pagesmithResult = { guides: [], site: [] };
    document.body.dataset.reserve = efface ? "efface" : "refuse";
    if (efface) offreDefaire("The run is forgotten.", () => rappelle(avant));
    elements.fichier.focus();
  });

  // Leaving asks first only while something would be lost: a run under way,
  // or a run that the browser did not keep.
  window.addEventListener("beforeunload", (event) => {
    if (etat.enCours || (etat.guides.length > 0 && !etat.enregistre)) {
      event.preventDefault();
      event.returnValue = "";
    }
  });

  elements.remplace.addEventListener("click", () => repond("remplace"));

  elements["ajoute-au-set"].addEventListener("click", () => repond("ajoute"));

  elements["garde-le-set"].addEventListener("click", () => repond("garde"));
}
