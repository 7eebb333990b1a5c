// The preview: one page of the run at a time, as the site has it (its links
// written to the pages they mean), its links followed as a browser follows
// them in the site, Retrace and Contents, and a large page shown in part
// until the whole is asked for.
import { ETROIT, annonceDiscretement, elements, etat, pause, taille } from "./commun.js";
import { lienMort } from "./liens.js";
import { cheminDansLeSite, ouvreDansLeSite, ouvreDansLeTour } from "./arbre.js";
import { marquePageCourante } from "./liste.js";
import { marqueDansApercu } from "./recherche.js";
import { choisitGuide, montre, noteEntree, profondeur, retiensPageMontree, retrace, surDemande } from "./vue.js";

let urlApercu = null;

// A page of the run as the preview shows it: the site's, once the site is
// made, else the run's own (the same page, its links as the converter wrote
// them).
function pageMontree(guide, nom) {
  const page = guide.parNom.get(nom);
  const duSite = etat.site && etat.site.fichiers && etat.site.fichiers.get(cheminDansLeSite(guide, nom));
  return duSite ? { ...page, bytes: duSite } : page;
}

// A page file holds the guide's bytes, which are ISO-8859-1: shown as a
// browser shows such a file.
function urlDePage(page) {
  return URL.createObjectURL(new Blob([page.bytes], { type: "text/html;charset=iso-8859-1" }));
}

// A large page is laid out by the browser in one piece, which holds the
// page up for as long: the preview shows its first part, up to a line's
// end, and the whole page when asked, the rest added a piece at a time.
const APERCU_PARTIEL = 256 * 1024;
function finDeLigne(octets, avant) {
  const fin = octets.lastIndexOf(0x0a, avant);
  return fin > 0 ? fin + 1 : avant;
}
function partieMontree(page) {
  if (page.bytes.length <= APERCU_PARTIEL) return page;
  return { bytes: page.bytes.subarray(0, finDeLigne(page.bytes, APERCU_PARTIEL)) };
}

// The rest of a large page, after its first part, each piece of it a block
// of its own below the first (so that the browser lays out one piece at a
// time), in the first part's font; a page shown meanwhile stops it.
let suite = null;
const PIECE = 32 * 1024;
async function ajouteLaSuite(doc, attendue) {
  const premier = doc.querySelector("pre");
  if (!premier || !doc.body) return;
  premier.style.marginBottom = "0";
  const police = premier.querySelector("font");
  const { page, debut } = attendue;
  for (let at = debut; at < page.bytes.length;) {
    const fin = at + PIECE >= page.bytes.length ? page.bytes.length : finDeLigne(page.bytes, at + PIECE);
    const bloc = doc.createElement("pre");
    bloc.style.margin = "0";
    // Laid out once in sight.
    bloc.style.contentVisibility = "auto";
    bloc.style.containIntrinsicSize = "auto 40em";
    bloc.dataset.pagesmithSuite = "";
    const dans = police ? bloc.appendChild(police.cloneNode(false)) : bloc;
    const plage = doc.createRange();
    plage.selectNodeContents(dans);
    dans.append(
      plage.createContextualFragment(latin1.decode(page.bytes.subarray(at, fin > at ? fin : page.bytes.length))),
    );
    doc.body.append(bloc);
    at = fin > at ? fin : page.bytes.length;
    await pause();
    if (suite !== attendue) return;
  }
  doc.body.dataset.pagesmithEntiere = "";
  if (montre.page) marqueDansApercu(doc, montre.page.guide, montre.page.nom);
}
const latin1 = new TextDecoder("iso-8859-1");

// Shows a page in the preview in place of the one there, as an entry of the
// browser's history (see vue.js): comment is "suite" for a page
// opened from the one shown, "premiere" for the first page of a run,
// "historique" for a page that Back, Forward or a reload brings back; the
// whole page when entiere.
function montrePage(guide, nom, { entiere = false, comment = "suite" } = {}) {
  const meme = montre.page && montre.page.guide === guide && montre.page.nom === nom;
  if (comment !== "historique") noteEntree(guide, nom, meme ? "meme" : comment);
  if (guide !== montre.guide) choisitGuide(etat.guides.indexOf(guide), { ouvrePremiere: false });
  elements.avis.hidden = true;
  retiensPageMontree(guide, nom);
  marquePageCourante();
  if (urlApercu) URL.revokeObjectURL(urlApercu);
  const page = pageMontree(guide, nom);
  const partie = partieMontree(page);
  suite = entiere && partie !== page ? { page, debut: partie.bytes.length } : null;
  elements.partiel.hidden = partie === page || entiere;
  if (partie !== page) {
    elements["partiel-texte"].textContent =
      `${nom} is ${taille(page.bytes.length)}: the preview shows its first ${taille(partie.bytes.length)}. `;
    elements["partiel-tout"].textContent = "Show the whole page";
  }
  elements.retrace.disabled = profondeur() === 0;
  elements.contenu.disabled = guide.firstPage === nom;
  elements["titre-apercu"].textContent = etat.guides.length > 1 ? `${guide.folder}/${nom}` : nom;
  urlApercu = urlDePage(partie);
  elements.cadre.dataset.attendu = nom;
  // The first page of a run comes with the run's own words.
  if (comment !== "premiere")
    annonceDiscretement(`${page.titre || nom}${etat.guides.length > 1 ? `, ${guide.folder}` : ""}`);
  elements.cadre.contentWindow.location.replace(urlApercu);
}

// What the preview says of a link that opens no page, by what the site's
// report says of it.
function motsDuLienMort(mort, href) {
  if (!etat.site || !etat.site.pages) {
    return etat.site && etat.site.failure
      ? `This link points at "${href}", which is no page of this guide; links to other guides open ` +
          `only in their site, which could not be made (${etat.site.failure}).`
      : "The site of these guides is still being made: links open once it is ready.";
  }
  if (!mort) return `This link points at "${href}", which is no page of the site.`;
  switch (mort.group) {
    case "commande":
      return `This link is the guide's command "${mort.command} ${mort.target}", which a page cannot run.`;
    case "guide":
      return `This link's target, ${mort.target}, is in a guide that is not in the set: add that guide and the link opens.`;
    case "fichier":
      return `This link's target, ${mort.target}, is a file that is not a guide: the site has no page of it.`;
    default:
      return `This link's target, ${mort.target}, is a node that its guide does not have.`;
  }
}

// A link followed in the preview: a plain click shows its page in place; a
// middle or ctrl click opens the page in a new tab, or, when the browser
// refuses the tab, does what a plain click does.
function suitLien(event) {
  const lien = event.target.closest && event.target.closest("a[href]");
  if (!lien || !montre.page) return;
  event.preventDefault();
  const href = lien.getAttribute("href");
  const { guide, nom } = montre.page;
  const depuis = cheminDansLeSite(guide, nom);
  const sansSite = etat.site && etat.site.failure ? ouvreDansLeTour(guide, nom, href) : null;
  const cible = sansSite !== null ? { guide, nom: sansSite } : ouvreDansLeSite(depuis, href);
  if (cible === null) {
    elements.avis.textContent = motsDuLienMort(lienMort(guide, depuis, lien.textContent, href), href);
    elements.avis.hidden = false;
    return;
  }
  const ailleurs = event.button === 1 || event.ctrlKey || event.metaKey || event.shiftKey;
  if (ailleurs) {
    const url = urlDePage(pageMontree(cible.guide, cible.nom));
    const onglet = window.open(url, "_blank");
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    if (onglet) return;
  }
  montrePage(cible.guide, cible.nom);
}

// On a narrow screen the page's 80 columns wrap, each link's label kept on
// one line when it fits, and wrapped within itself when it is wider than a
// line, so that the preview never scrolls sideways; the page's bytes are not
// changed.
function ajusteApercu(doc) {
  let style = doc.getElementById("pagesmith-etroit");
  if (!ETROIT.matches) {
    if (style) style.remove();
    return;
  }
  if (!doc.head) return;
  if (!style) {
    style = doc.createElement("style");
    style.id = "pagesmith-etroit";
    style.textContent =
      "pre { white-space: pre-wrap; overflow-wrap: anywhere; } a { white-space: nowrap; } " +
      "a[data-pagesmith-long] { white-space: pre-wrap; }";
    doc.head.append(style);
  }
  libereLesLongs(doc);
}
// Marks the labels wider than their line, all read before any is marked.
function libereLesLongs(doc) {
  const liens = [...doc.querySelectorAll("a")];
  for (const a of liens) delete a.dataset.pagesmithLong;
  const largeur = (a) => (a.closest("pre") || doc.body || doc.documentElement).clientWidth;
  const longs = liens.filter((a) => a.getBoundingClientRect().width > largeur(a));
  for (const a of longs) a.dataset.pagesmithLong = "";
}
ETROIT.addEventListener("change", () => {
  if (elements.cadre.contentDocument) ajusteApercu(elements.cadre.contentDocument);
});

// The page's elements wired to this module, once, by page.js; depot's
// survole and depose take what is dragged over and dropped on the preview.
let depot = null;
export function installeApercu(depotDuPage) {
  depot = depotDuPage;
  surDemande("page", montrePage);

  elements.retrace.addEventListener("click", () => {
    retrace();
  });

  elements.contenu.addEventListener("click", () => {
    if (montre.page && montre.page.guide.firstPage !== null) montrePage(montre.page.guide, montre.page.guide.firstPage);
  });

  elements["partiel-tout"].addEventListener("click", () => {
    if (montre.page) montrePage(montre.page.guide, montre.page.nom, { entiere: true });
  });

  new ResizeObserver(() => {
    const doc = elements.cadre.contentDocument;
    if (doc && ETROIT.matches && doc.getElementById("pagesmith-etroit")) libereLesLongs(doc);
  }).observe(elements.cadre);

  elements.cadre.addEventListener("load", () => {
    const doc = elements.cadre.contentDocument;
    if (!doc) return;
    // A guide dropped on the preview is taken as anywhere else.
    doc.addEventListener("dragover", depot.survole);
    doc.addEventListener("drop", depot.depose);
    doc.addEventListener("dragleave", (event) => {
      if (!event.relatedTarget) document.body.classList.remove("survol");
    });
    if (!elements.cadre.dataset.attendu) return;
    ajusteApercu(doc);
    elements.cadre.dataset.nom = elements.cadre.dataset.attendu;
    elements.cadre.dataset.guide = montre.page ? montre.page.guide.name : "";
    doc.addEventListener("click", suitLien);
    if (suite) ajouteLaSuite(doc, suite);
    if (montre.page) marqueDansApercu(doc, montre.page.guide, montre.page.nom);
    doc.addEventListener("auxclick", (event) => {
      if (event.button === 1) suitLien(event);
    });
  });

  elements.saut.addEventListener("click", (event) => {
    event.preventDefault();
    const doc = elements.cadre.contentDocument;
    const lien = doc && doc.querySelector("a[href]");
    if (lien) lien.focus();
    else elements.cadre.focus();
  });
}
