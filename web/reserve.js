// The last run kept in the browser (IndexedDB), so that a reload or a new
// visit shows it again as it was: each guide's answer from the converter as
// it came (its console, status and pages) and its own bytes, from which the
// site is made again, the prefix, the paths of the files skipped, and the
// page shown. One run at a time: a new run replaces
// it, and "Forget this run" clears it.
//
// The store holds a record per guide, each written in a transaction of its
// own so that no task copies the whole run at once, and last a record that
// names them, so that a run cut short by a reload is never read half.
import { etat } from "./commun.js";

const BASE = "pagesmith";
const MAGASIN = "dernier-tour";
const TETE = "tour";
const PAGE = "page";

let base = null;
function ouvreBase() {
  if (!base) {
    base = new Promise((ok, ko) => {
      const demande = indexedDB.open(BASE, 1);
      demande.onupgradeneeded = () => demande.result.createObjectStore(MAGASIN);
      demande.onsuccess = () => ok(demande.result);
      demande.onerror = () => ko(demande.error);
      demande.onblocked = () => ko(new Error("the store is held by another tab"));
    }).catch((e) => {
      base = null;
      throw e;
    });
  }
  return base;
}

// Runs f on the store in one transaction; its result is what f returned, a
// request's result once the transaction is done.
async function dansLeMagasin(mode, f) {
  const db = await ouvreBase();
  return new Promise((ok, ko) => {
    const transaction = db.transaction(MAGASIN, mode);
    const demande = f(transaction.objectStore(MAGASIN));
    transaction.oncomplete = () => ok(demande ? demande.result : undefined);
    transaction.onerror = () => ko(transaction.error);
    transaction.onabort = () => ko(transaction.error || new Error("the browser refused to keep the run"));
  });
}

// What a guide of the run is in the store: the converter's answer, or the
// words that say why it has none, and what the page said of it otherwise.
// The pages' bytes are kept apart, in pieces of a few megabytes, each a
// record of its own: the browser copies a record in one task.
const MORCEAU = 4 * 1024 * 1024;
function enregistrementDe(guide) {
  const reponse = guide.reponse
    ? { ...guide.reponse, bytes: null, morceaux: Math.ceil(guide.reponse.bytes.length / MORCEAU) }
    : null;
  return {
    name: guide.name,
    folder: guide.folder,
    reponse,
    words: guide.reponse && !guide.ancien ? null : guide.words,
    classe: guide.classe,
    taille: guide.taille,
    ancien: Boolean(guide.ancien),
    morceauxDuGuide: guide.octets ? Math.ceil(guide.octets.length / MORCEAU) : null,
  };
}

// Keeps the run shown; true once it is kept, false when the browser refused
// (private browsing, no room). A newer run stops an older one's writing.
export async function enregistreTour(tour) {
  etat.enregistre = false;
  try {
    await dansLeMagasin("readwrite", (magasin) => magasin.clear());
    // Records put a few at a time, each few in one transaction: a few
    // megabytes, which the browser copies in one task.
    let lot = [];
    let octetsDuLot = 0;
    const ecrit = async () => {
      const ceux = lot;
      lot = [];
      octetsDuLot = 0;
      await dansLeMagasin("readwrite", (magasin) => {
        for (const [cle, valeur] of ceux) magasin.put(valeur, cle);
        return null;
      });
    };
    const met = async (cle, valeur, octets) => {
      lot.push([cle, valeur]);
      octetsDuLot += octets;
      if (octetsDuLot >= MORCEAU || lot.length >= 64) await ecrit();
    };
    for (let i = 0; i < etat.guides.length; i++) {
      if (tour !== etat.tourCourant) return false;
      const guide = etat.guides[i];
      const enregistrement = enregistrementDe(guide);
      for (let k = 0; enregistrement.reponse && k < enregistrement.reponse.morceaux; k++) {
        const morceau = guide.reponse.bytes.slice(k * MORCEAU, (k + 1) * MORCEAU);
        await met(`octets-${i}-${k}`, morceau, morceau.length);
      }
      for (let k = 0; k < (enregistrement.morceauxDuGuide || 0); k++) {
        const morceau = guide.octets.slice(k * MORCEAU, (k + 1) * MORCEAU);
        await met(`guide-${i}-${k}`, morceau, morceau.length);
      }
      await met(`guide-${i}`, enregistrement, 0);
    }
    if (tour !== etat.tourCourant) return false;
    await ecrit();
    if (tour !== etat.tourCourant) return false;
    const tete = {
      nombre: etat.guides.length,
      prefixe: etat.prefixeDuTour,
      sautes: etat.sautes.map((e) => ({ name: e.name, chemin: e.chemin })),
      dossier: etat.dossierDuSet,
      quand: Date.now(),
    };
    await dansLeMagasin("readwrite", (magasin) => magasin.put(tete, TETE));
    etat.enregistre = true;
    return true;
  } catch {
    return false;
  }
}

// Notes the page shown, for the next visit.
export function notePageMontree(dossier, nom) {
  if (!etat.enregistre) return;
  dansLeMagasin("readwrite", (magasin) => magasin.put({ guide: dossier, nom }, PAGE)).catch(() => {
    // The run comes back on its first page.
  });
}

// The records of the keys given, read in one transaction, as a Map.
async function litCles(cles) {
  const lus = new Map();
  if (cles.length === 0) return lus;
  await dansLeMagasin("readonly", (magasin) => {
    for (const cle of cles) {
      const demande = magasin.get(cle);
      demande.onsuccess = () => lus.set(cle, demande.result);
    }
    return null;
  });
  return lus;
}

// The bytes kept in `nombre` records named `cle-0`, `cle-1`..., read
// already, as one array; null when one is missing.
function joint(lus, cle, nombre) {
  const morceaux = [];
  for (let k = 0; k < nombre; k++) {
    const morceau = lus.get(`${cle}-${k}`);
    if (!morceau) return null;
    morceaux.push(morceau);
  }
  if (morceaux.length === 1) return morceaux[0];
  const octets = new Uint8Array(morceaux.reduce((n, m) => n + m.length, 0));
  for (let k = 0, at = 0; k < morceaux.length; at += morceaux[k].length, k++) octets.set(morceaux[k], at);
  return octets;
}

// The guides read a few at a time, each few in two transactions (their
// records, then their bytes), so that a run of thousands of guides is read
// in as many hundreds of transactions, none too long for the page.
const GUIDES_PAR_LECTURE = 24;

// The run kept: { prefixe, sautes, quand, page, guides: [record] }, or null
// when none is kept (or the store cannot be read).
export async function litTour() {
  try {
    const tete = await dansLeMagasin("readonly", (magasin) => magasin.get(TETE));
    if (!tete) return null;
    const guides = [];
    for (let debut = 0; debut < tete.nombre; debut += GUIDES_PAR_LECTURE) {
      const rangs = [];
      for (let i = debut; i < Math.min(tete.nombre, debut + GUIDES_PAR_LECTURE); i++) rangs.push(i);
      const enregistrements = await litCles(rangs.map((i) => `guide-${i}`));
      const cles = [];
      for (const i of rangs) {
        const e = enregistrements.get(`guide-${i}`);
        if (!e) return null;
        // A converter's answer kept by an earlier version of the page, which
        // did not keep what the converter told of its run: it cannot be
        // shown as it was.
        if (e.reponse && !e.reponse.failure && e.reponse.said === undefined) return null;
        for (let k = 0; e.reponse && k < e.reponse.morceaux; k++) cles.push(`octets-${i}-${k}`);
        for (let k = 0; k < (e.morceauxDuGuide || 0); k++) cles.push(`guide-${i}-${k}`);
      }
      const octets = await litCles(cles);
      for (const i of rangs) {
        const e = enregistrements.get(`guide-${i}`);
        if (e.reponse) {
          e.reponse.bytes = joint(octets, `octets-${i}`, e.reponse.morceaux);
          if (!e.reponse.bytes) return null;
        }
        if (e.morceauxDuGuide !== null && e.morceauxDuGuide !== undefined) {
          e.octets = joint(octets, `guide-${i}`, e.morceauxDuGuide);
          if (!e.octets) return null;
        }
        guides.push(e);
      }
    }
    const page = await dansLeMagasin("readonly", (magasin) => magasin.get(PAGE));
    return { ...tete, page: page || null, guides };
  } catch {
    return null;
  }
}

export async function effaceTour() {
  etat.enregistre = false;
  try {
    await dansLeMagasin("readwrite", (magasin) => magasin.clear());
    return true;
  } catch {
    return false;
  }
}
