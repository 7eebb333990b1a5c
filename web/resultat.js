// The result of a run on screen: each guide's console and status, its
// pages not in the result, the guide chosen, and what the run gave in words.
import { ETROIT, annonce, elements, etat, motsDesSautes, parTranches, pause, pluriel } from "./commun.js";
import { afficheLiens, guidePrincipal } from "./liens.js";
import { dessineListe } from "./liste.js";
import { videRecherche } from "./recherche.js";
import {
  montre,
  montreEntree,
  montrePage,
  noteEntree,
  profondeur,
  retiensGuideMontre,
  retireGuide,
  surChangement,
  surDemande,
} from "./vue.js";
import { offreZip } from "./zip.js";

const LISTE_FILTRABLE = 40;

// The console exactly as the command line prints it, warnings and the error
// that ended the run marked; plain lines together in one text node, and the
// lines in blocks that the browser lays out only when they are scrolled to.
// A console of 200,000 lines is put in a few blocks at a time, the first
// at once and the others a slice at a time; another guide shown stops it.
const LIGNES_PAR_BLOC = 256;
const BLOCS_D_EMBLEE = 16;
let consoleMontree = 0;
async function afficheConsole(guide) {
  const tour = ++consoleMontree;
  delete elements.console.dataset.complet;
  elements.console.replaceChildren();
  let limite = performance.now() + 12;
  for (let debut = 0; debut < guide.lignes.length; debut += LIGNES_PAR_BLOC) {
    if (debut >= BLOCS_D_EMBLEE * LIGNES_PAR_BLOC && performance.now() > limite) {
      await pause();
      if (tour !== consoleMontree) return;
      limite = performance.now() + 12;
    }
    const bloc = document.createElement("span");
    bloc.className = "bloc";
    let texte = "";
    for (const ligne of guide.lignes.slice(debut, debut + LIGNES_PAR_BLOC)) {
      if (ligne.sorte === "") {
        texte += ligne.texte;
        continue;
      }
      if (texte) bloc.append(texte);
      texte = "";
      const span = document.createElement("span");
      span.className = ligne.sorte;
      span.textContent = ligne.texte;
      bloc.append(span);
    }
    if (texte) bloc.append(texte);
    elements.console.append(bloc);
  }
  elements.console.dataset.complet = "";
}

// The guide shown, named, and what its run gave: the line under the run's
// heading, which says the set's.
function afficheStatut(guide) {
  elements["guide-montre"].textContent = guide.folder;
  elements.statut.textContent = guide.status === null ? guide.words : `exit status ${guide.status}: ${guide.words}`;
  elements.statut.className = guide.classe;
}

// The pages of the guide shown that are not in the result, each with its
// name and why; open on a wide screen, folded under its count on a phone.
function afficheAbsentes(guide) {
  const absentes = guide.absent;
  elements.absentes.hidden = absentes.length === 0;
  if (absentes.length === 0) return;
  elements["absentes-titre"].textContent =
    `Not in the result: ${absentes.length === 1 ? "1 page" : `${absentes.length} pages`} of ${guide.name}`;
  elements["absentes-liste"].replaceChildren(
    ...absentes.map((a) => {
      const item = document.createElement("li");
      const nom = document.createElement("code");
      nom.textContent = a.name;
      item.append(nom, `: ${a.why}`);
      return item;
    }),
  );
  elements.absentes.open = !ETROIT.matches;
}

// The guide's warnings of unknown mnemonics in words, by kind: commands
// that guide viewers read, which mean nothing is wrong, and words that are
// no command, which may be slips. The console lines stay as they are.
function afficheAvertissements(guide) {
  const phrases = [];
  const titres = [];
  const liste = (compte) =>
    [...compte]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 8)
      .map(([mot, n]) => (n > 1 ? `${mot} (${n})` : mot))
      .join(", ") + (compte.size > 8 ? ", ..." : "");
  const total = (compte) => [...compte.values()].reduce((a, b) => a + b, 0);
  if (guide.commandesLues.size > 0) {
    const n = total(guide.commandesLues);
    titres.push(`${pluriel(n, "warning")} for commands that viewers read: nothing is wrong`);
    phrases.push(
      `${n === 1 ? "1 warning is" : `${n} warnings are`} for commands that AmigaGuide viewers read, ` +
        `${liste(guide.commandesLues)}: the guide's name, version, author, wrapping, fonts, a node's ` +
        "neighbours and the like. Nothing is wrong with the guide: the pages do without them and show such " +
        "a line as text.",
    );
  }
  if (guide.commandesInconnues.size > 0) {
    const n = total(guide.commandesInconnues);
    titres.push(`${pluriel(n, "warning")} for words that are no command`);
    phrases.push(
      `${n === 1 ? "1 warning is" : `${n} warnings are`} for lines that begin with @ and a word that is no ` +
        `AmigaGuide command, ${liste(guide.commandesInconnues)}: a slip in the guide, or a command of a later ` +
        "viewer. The pages show such a line as text.",
    );
  }
  elements.avertissements.hidden = phrases.length === 0;
  elements["avertissements-titre"].textContent = titres.join("; ");
  elements["avertissements-texte"].replaceChildren(
    ...phrases.map((texte) => {
      const p = document.createElement("p");
      p.textContent = texte;
      return p;
    }),
  );
  // Open on a wide screen, folded under its line on a phone.
  elements.avertissements.open = !ETROIT.matches;
}

// Shows one guide of the run: its console, its status, its pages, and its
// first page in the preview unless a page is named.
function choisitGuide(index, { ouvrePremiere = true, comment = "suite" } = {}) {
  retiensGuideMontre(etat.guides[index]);
  elements.guides.value = String(index);
  afficheConsole(montre.guide);
  elements.lignes.textContent = `(${pluriel(montre.guide.lignes.length, "line")})`;
  afficheStatut(montre.guide);
  afficheAbsentes(montre.guide);
  afficheAvertissements(montre.guide);
  elements.filtre.hidden = montre.guide.pages.length <= LISTE_FILTRABLE;
  elements.filtre.value = "";
  dessineListe();
  if (!ouvrePremiere) return;
  if (montre.guide.firstPage !== null) {
    montrePage(montre.guide, montre.guide.firstPage, { comment });
    return;
  }
  if (comment !== "historique") noteEntree(montre.guide, null, comment);
  elements.partiel.hidden = true;
  elements.retrace.disabled = profondeur() === 0;
  elements.contenu.disabled = true;
  elements["titre-apercu"].textContent = "";
  delete elements.cadre.dataset.nom;
  delete elements.cadre.dataset.attendu;
  elements.cadre.contentWindow.location.replace("about:blank");
  elements.avis.textContent = montre.guide.pasUnGuide
    ? "No node found: this does not look like an AmigaGuide document."
    : "No page was written.";
  elements.avis.hidden = false;
}

// The table of the guides of a set: each guide's status, pages, warnings
// and links that lead nowhere, sorted by any of them, each row opening its
// guide.
const tri = { cle: null, sens: 1 };
const VALEURS = {
  dossier: (g) => g.folder.toLowerCase(),
  statut: (g) => ["echoue", "attention", "reussi"].indexOf(g.classe),
  pages: (g) => g.pages.length,
  avertissements: (g) => g.avertissements || 0,
  morts: (g) => (g.deadLinks || []).length,
};
// Its rows are made a slice at a time: a set of thousands of guides holds
// the page up no longer than a slice.
let tableauDessine = 0;
async function afficheTableau() {
  const dessin = ++tableauDessine;
  elements["tableau-guides"].hidden = etat.guides.length < 2;
  if (etat.guides.length < 2) return;
  elements["tableau-titre"].textContent = `Guides (${etat.guides.length})`;
  const rangs = etat.guides.map((g, i) => i);
  if (tri.cle) {
    const valeur = VALEURS[tri.cle];
    rangs.sort((a, b) => {
      const va = valeur(etat.guides[a]);
      const vb = valeur(etat.guides[b]);
      return (va < vb ? -1 : va > vb ? 1 : a - b) * tri.sens;
    });
  }
  for (const th of elements["tableau-guides"].querySelectorAll("th[aria-sort]")) {
    const cle = th.querySelector("button").dataset.cle;
    th.setAttribute("aria-sort", cle !== tri.cle ? "none" : tri.sens > 0 ? "ascending" : "descending");
  }
  // Each slice of rows goes in as it is made, so that the browser lays out
  // a slice at a time (the table's columns are fixed, the rows before
  // them not laid out again).
  const corps = elements["tableau-corps"];
  corps.replaceChildren();
  let lot = document.createDocumentFragment();
  await parTranches(rangs, (i, k) => {
    if (dessin !== tableauDessine) return;
    lot.append(ligneDuTableau(i));
    if (k % 128 === 127) {
      corps.append(lot);
      lot = document.createDocumentFragment();
    }
  });
  if (dessin === tableauDessine) corps.append(lot);
}

// A row of the table: the guide, its status, pages, warnings and links
// that lead nowhere, and its Remove.
function ligneDuTableau(i) {
  const g = etat.guides[i];
  const ligne = document.createElement("tr");
  ligne.dataset.rang = String(i);
  if (g === montre.guide) ligne.className = "montre";
  const cellule = (texte, classe = "") => {
    const td = document.createElement("td");
    td.textContent = texte;
    td.className = classe;
    return td;
  };
  const nom = document.createElement("td");
  const bouton = document.createElement("button");
  bouton.type = "button";
  bouton.textContent = g.folder;
  bouton.dataset.rang = String(i);
  nom.append(bouton);
  ligne.append(
    nom,
    cellule(g.status === null ? g.words : `${g.status}: ${g.words}`, g.classe),
    cellule(String(g.pages.length), "nombre"),
    cellule(String(g.avertissements || 0), "nombre"),
    // Without the site, where links lead is not known.
    cellule(etat.site && etat.site.failure ? "not known" : String((g.deadLinks || []).length), "nombre"),
  );
  const retrait = document.createElement("td");
  const retire = document.createElement("button");
  retire.type = "button";
  retire.className = "retire";
  retire.textContent = "Remove";
  retire.setAttribute("aria-label", `Remove ${g.folder} from the set`);
  retire.dataset.retire = String(i);
  retrait.append(retire);
  ligne.append(retrait);
  return ligne;
}

// What the run gave, in a sentence for the live region: the guide's name and
// outcome, or a count of outcomes for several guides; then the links that
// lead nowhere.
// Words that end a clause: without the full stop that a message may end
// with, the sentence putting its own.
const sansPoint = (mots) => mots.replace(/[.\s]+$/, "");

function bilanDuTour(morts) {
  const pages = etat.guides.reduce((n, g) => n + g.pages.length, 0);
  const liens = morts > 0 ? ` ${pluriel(morts, "link")} ${morts === 1 ? "leads" : "lead"} to no page.` : "";
  const refus = etat.site && etat.site.refus ? etat.site.refus : [];
  const sansSite =
    etat.site && etat.site.failure
      ? ` The site of these guides could not be made: ${etat.site.failure}.`
      : refus.length > 0
        ? ` ${pluriel(refus.length, "guide")} cannot go in the site or its zip (${refus.map((r) => r.chemin).join(", ")}): ` +
          "why is said beside the zip's button."
        : "";
  const omis = etat.sautes.length > 0 ? ` ${motsDesSautes(etat.sautes, "other file")}.` : "";
  const coupe = etat.coupe
    ? `; cancelled after ${etat.coupe.faits} of ${etat.coupe.sur} guides, the others not converted`
    : "";
  if (etat.guides.length === 1) {
    const g = etat.guides[0];
    return [
      `${g.name}: ${sansPoint(g.words)}; ${pluriel(pages, "page")}${coupe}.${liens}${omis}${sansSite}`,
      omis || coupe || sansSite ? "attention" : g.classe,
    ];
  }
  // A guide whose run ended with status 0 is converted, pages not in the
  // result or not; those are counted apart.
  const converties = etat.guides.filter((g) => g.status === 0 && !g.pasUnGuide && !g.echec && !g.ancien);
  const incompletes = converties.filter((g) => g.absent.length > 0).length;
  // A few guides that need a word are named; more are counted, and the
  // table names them.
  const aDire = etat.guides.filter((g) => g.classe !== "reussi");
  const autres =
    aDire.length <= 3
      ? aDire.map((g) => `${g.name}: ${sansPoint(g.words)}`)
      : [`${pluriel(aDire.length, "guide")} with warnings or errors, named in the table below`];
  const texte =
    `${etat.guides.length} guides, ${converties.length} converted` +
    (incompletes > 0 ? `, ${incompletes} with pages not in the result` : "") +
    `, ${pluriel(pages, "page")}` +
    coupe +
    (autres.length > 0 ? `; ${autres.join("; ")}.` : ".") +
    liens +
    omis +
    sansSite;
  return [texte, autres.length === 0 && !omis && !coupe && !sansSite ? "reussi" : "attention"];
}

// Shows the run just made, on its main guide's first page, or, for a run
// brought back from the store, on the page named by entree ({ guide, nom }).
// provisoire: shown before its site is made, the run still under way;
// calme: shown again with its site, the focus left where it is.
export async function afficheTour(tour, entree = null, { provisoire = false, calme = false } = {}) {
  elements.resultat.hidden = false;
  const choix = document.createDocumentFragment();
  await parTranches(etat.guides, (g, i) => choix.append(new Option(`${g.folder}: ${g.words}`, String(i))));
  if (tour !== etat.tourCourant) return;
  elements.guides.replaceChildren(choix);
  elements["choix-guide"].hidden = etat.guides.length < 2;
  elements["titre-tour"].textContent =
    etat.guides.length === 1
      ? `of ${etat.guides[0].folder}`
      : `of the set${etat.dossierDuSet ? ` ${etat.dossierDuSet}` : ""} (${etat.guides.length} guides)`;
  await offreZip();
  const morts = etat.guides.reduce((n, g) => n + (g.deadLinks || []).length, 0);
  const [texte, classe] = bilanDuTour(morts);
  // The guide shown in a task of its own; a newer run may have begun.
  await pause();
  if (tour !== etat.tourCourant) return;
  retiensGuideMontre(null);
  etat.principal = guidePrincipal(etat.dossierDuSet);
  videRecherche();
  // On a phone the console is folded, so that the preview starts on the
  // first screen; it opens on demand.
  elements["console-repliee"].open = !ETROIT.matches;
  if (entree) {
    montreEntree(entree, etat.principal);
    if (montre.guide) noteEntree(montre.guide, montre.page ? montre.page.nom : null, "meme");
  } else {
    choisitGuide(etat.principal, { comment: "premiere" });
  }
  annonce(texte, classe);
  if (!calme) metEnVue();
  // The guide shown first; then, below it, the table of the set's guides and
  // the links report, each made a slice at a time.
  await pause();
  if (tour !== etat.tourCourant) return;
  await afficheTableau();
  if (tour !== etat.tourCourant) return;
  await afficheLiens();
  if (tour !== etat.tourCourant || provisoire) return;
  window.pagesmithResult = {
    guides: etat.guides.map((g) => ({
      name: g.name,
      folder: g.folder,
      status: g.status,
      console: g.console,
      pages: g.pages.map((p) => ({ name: p.name, bytes: p.bytes })),
      firstPage: g.firstPage,
      words: g.words,
      absent: g.absent || [],
      deadLinks: g.deadLinks || [],
    })),
    site: etat.site && etat.site.noms ? etat.site.noms : [],
    siteFailure: etat.site && etat.site.failure ? etat.site.failure : null,
  };
  document.body.dataset.etat = etat.guides.every((g) => g.echec) ? "echec" : "converti";
}

// The focus goes to the result, from which the skip link leads on; the
// result comes to the top of the screen, so that the preview starts on it.
function metEnVue() {
  elements["titre-resultat"].focus({ preventScroll: true });
  elements["titre-resultat"].scrollIntoView({ block: ETROIT.matches ? "start" : "nearest" });
}

// The page's elements wired to this module, once, by page.js.
export function installeResultat() {
  surDemande("guide", choisitGuide);
  // The table's row of the guide shown, however it came to be shown.
  let rangMontre = -1;
  surChangement(({ guide }) => {
    const rang = guide ? etat.guides.indexOf(guide) : -1;
    if (rang === rangMontre) return;
    rangMontre = rang;
    for (const ligne of elements["tableau-corps"].querySelectorAll("tr.montre")) ligne.classList.remove("montre");
    const ligne = elements["tableau-corps"].querySelector(`tr[data-rang="${rang}"]`);
    if (ligne) ligne.classList.add("montre");
  });

  elements["tableau-guides"].querySelector("thead").addEventListener("click", (event) => {
    const bouton = event.target.closest("button[data-cle]");
    if (!bouton) return;
    tri.sens = tri.cle === bouton.dataset.cle ? -tri.sens : 1;
    tri.cle = bouton.dataset.cle;
    afficheTableau();
    elements["tableau-guides"].querySelector(`button[data-cle="${tri.cle}"]`).focus();
  });

  elements["tableau-corps"].addEventListener("click", (event) => {
    const retire = event.target.closest("button[data-retire]");
    if (retire) {
      retireGuide(etat.guides[Number(retire.dataset.retire)]);
      return;
    }
    const bouton = event.target.closest("button[data-rang]");
    if (!bouton) return;
    choisitGuide(Number(bouton.dataset.rang));
  });

  elements.guides.addEventListener("change", () => choisitGuide(Number(elements.guides.value)));
}
