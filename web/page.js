// The page: takes one or more guides from the user, has a worker convert each
// of them, and shows what the command line would have left: the console
// lines with the exit status and what it means, the pages in the guide's
// order with a preview in which links between them (and between the guides
// converted together) work, and a zip of them all.
//
// For checks and other tools, the page states what it is doing on <body>:
//   data-etat  "en-cours" while guides are read and converted, "converti" when
//              every guide has been through the converter (whatever it said),
//              "refuse" when the prefix was refused, "echec" when the
//              converter could not run at all;
//   data-zip   "en-cours" while the zip is built, "pret" once it was offered.
// and, after each run, window.pagesmithResult: { guides: [{ name, folder,
// status, console (Uint8Array), pages: [{ name, bytes }] in the guide's order,
// firstPage, words }] }, where words is what the page says of the result.
"use strict";

const elements = {};
for (const id of [
  "fichier", "depot", "prefixe", "convertir", "bilan", "progres", "bilan-texte", "resultat", "choix-guide",
  "guides", "statut", "console", "nombre", "pages", "filtre", "telecharger", "windows", "avis", "partiel",
  "partiel-texte", "partiel-tout", "progres-zip", "cadre",
]) {
  elements[id] = document.getElementById(id);
}

// The guides last given, each a name and a way to read its bytes as they are
// now; the guides of the last run; the one shown; the page in the preview.
let sources = [];
let guides = [];
let guideMontre = null;
let pageMontree = null;
let urlApercu = null;
let tourCourant = 0;
let travailleurCourant = null;

const LISTE_FILTRABLE = 40;
const PREFIXE_CONSOLE = "Pagesmith error: ";

function taille(octets) {
  if (octets < 1024) return `${octets} bytes`;
  if (octets < 1024 * 1024) return `${(octets / 1024).toFixed(1)} KB`;
  return `${(octets / 1024 / 1024).toFixed(1)} MB`;
}

function pluriel(n, mot) {
  return `${n} ${mot}${n === 1 ? "" : "s"}`;
}

// Console bytes as text: UTF-8 where they are (page names, the prefix), else
// each byte as the ISO-8859-1 character it stands for.
function texteDeConsole(octets) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(octets);
  } catch {
    return new TextDecoder("iso-8859-1").decode(octets);
  }
}

// A path as the converter's "Writing" line gives it, as the pages are listed:
// no "." parts, no empty ones.
function cheminNormal(chemin) {
  return chemin.split("/").filter((p) => p !== "" && p !== ".").join("/");
}

// A prefix that would put pages outside the folder of the pages, which a zip
// cannot hold: the reason, or null when the prefix stays inside.
function refusDuPrefixe(prefixe) {
  if (prefixe.startsWith("/")) return "it starts with a slash, which names a folder from the root of the disk";
  let profondeur = 0;
  for (const partie of prefixe.split("/").slice(0, -1)) {
    if (partie === "..") profondeur -= 1;
    else if (partie !== "" && partie !== ".") profondeur += 1;
    if (profondeur < 0) return "its .. leads out of the folder of the pages";
  }
  return null;
}

// A guide that gave no result, with the words that say why.
function guideEnEchec(nom, dossier, words) {
  return {
    name: nom,
    folder: dossier,
    status: null,
    console: new Uint8Array(0),
    pages: [],
    parNom: new Map(),
    firstPage: null,
    lignes: [],
    words,
    classe: "echoue",
    echec: true,
  };
}

// What a conversion left, read as the command line's user reads it: which
// console lines are warnings and which one ended the run, the pages in the
// order the guide wrote them, and words for the outcome.
function analyse(nom, dossier, reponse) {
  if (reponse.failure) return guideEnEchec(nom, dossier, `the converter could not run: ${reponse.failure}`);
  const guide = guideEnEchec(nom, dossier, "");
  guide.echec = false;
  guide.status = reponse.status;
  guide.console = reponse.console;
  const lignes = texteDeConsole(reponse.console).split(/(?<=\n)/);
  const ordre = new Map();
  let fatale = null;
  let avertissements = 0;
  let nonCrees = 0;
  lignes.forEach((ligne, i) => {
    let sorte = "";
    if (ligne.startsWith("Writing ")) {
      const chemin = cheminNormal(ligne.slice("Writing ".length).replace(/\n$/, ""));
      if (!ordre.has(chemin)) ordre.set(chemin, ordre.size);
    } else if (ligne.startsWith(PREFIXE_CONSOLE)) {
      // An error that ends the run is followed by a blank line; a warning,
      // after which the run goes on, is not.
      if (lignes[i + 1] === "\n" && fatale === null) {
        sorte = "erreur";
        fatale = ligne.slice(PREFIXE_CONSOLE.length).trim();
      } else {
        sorte = "avertissement";
        avertissements += 1;
        if (ligne.startsWith(`${PREFIXE_CONSOLE}Can't create file `)) nonCrees += 1;
      }
    }
    guide.lignes.push({ texte: ligne, sorte });
  });
  const rang = (p) => (ordre.has(p.name) ? ordre.get(p.name) : Infinity);
  guide.pages = reponse.pages.sort((a, b) => rang(a) - rang(b) || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  guide.parNom = new Map(guide.pages.map((p) => [p.name, p]));
  guide.firstPage = guide.pages.length > 0 ? guide.pages[0].name : null;

  const autres = avertissements - nonCrees;
  const enPlus = autres > 0 ? `, ${pluriel(autres, "warning")}` : "";
  if (fatale !== null) {
    guide.words = `ended with an error: ${fatale}`;
    guide.classe = "echoue";
  } else if (guide.status === 0 && guide.pages.length === 0) {
    guide.words = "no node found: this does not look like an AmigaGuide document";
    guide.classe = "attention";
    guide.pasUnGuide = true;
  } else if (guide.status === 0) {
    guide.words = avertissements > 0 ? `converted, ${pluriel(avertissements, "warning")}` : "converted";
    guide.classe = "reussi";
  } else if (guide.status === 1 && nonCrees > 0) {
    guide.words =
      `${nonCrees === 1 ? "1 page" : `${nonCrees} pages`} could not be created; ` +
      `the other ${guide.pages.length} converted${enPlus}`;
    guide.classe = "attention";
  } else if (guide.status === 2) {
    guide.words = "the command line was refused (usage)";
    guide.classe = "echoue";
  } else {
    guide.words = "ended with an error";
    guide.classe = "echoue";
  }
  return guide;
}

// Folder names in the zip, one per guide, after the guide's file name.
function dossiers(noms) {
  const pris = new Set();
  return noms.map((nom) => {
    const base = nom.replace(/\.guide$/i, "").replace(/[/\\]/g, "_") || "guide";
    let dossier = base;
    for (let n = 2; pris.has(dossier.toLowerCase()); n++) dossier = `${base} (${n})`;
    pris.add(dossier.toLowerCase());
    return dossier;
  });
}

// The name of an entry in the zip: the page's, under its guide's folder when
// several guides were converted together.
function nomDansZip(guide, page) {
  return guides.length > 1 ? `${guide.folder}/${page.name}` : page.name;
}

// Entry names that Windows cannot extract as they are.
function interditSousWindows(nom) {
  return nom.split("/").some(
    (partie) =>
      /[?*<>|:"\\\x00-\x1f]/.test(partie) ||
      /[. ]$/.test(partie) ||
      /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\..*)?$/i.test(partie),
  );
}

function occupe(texte) {
  elements.bilan.hidden = false;
  elements.progres.hidden = false;
  elements.progres.removeAttribute("value");
  elements["bilan-texte"].textContent = texte;
}

function annonce(texte, classe = "") {
  elements.bilan.hidden = false;
  elements.progres.hidden = true;
  elements.bilan.className = classe;
  elements["bilan-texte"].textContent = texte;
}

// The console exactly as the command line prints it, warnings and the error
// that ended the run marked; plain lines together in one text node, and the
// lines in blocks that the browser lays out only when they are scrolled to.
const LIGNES_PAR_BLOC = 256;
function afficheConsole(guide) {
  const blocs = [];
  for (let debut = 0; debut < guide.lignes.length; debut += LIGNES_PAR_BLOC) {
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
    blocs.push(bloc);
  }
  elements.console.replaceChildren(...blocs);
}

// The list of pages, drawn a piece at a time so that a guide of many nodes
// does not hold the page up; the filter box once the list is long.
let dessinCourant = 0;
function dessineListe() {
  const tour = ++dessinCourant;
  const guide = guideMontre;
  const filtre = elements.filtre.hidden ? "" : elements.filtre.value.trim().toLowerCase();
  const noms = guide.pages.map((p) => p.name).filter((n) => !filtre || n.toLowerCase().includes(filtre));
  elements.nombre.textContent =
    noms.length === guide.pages.length ? `(${guide.pages.length})` : `(${noms.length} of ${guide.pages.length})`;
  elements.pages.replaceChildren();
  delete elements.pages.dataset.complet;
  let i = 0;
  const morceau = () => {
    if (tour !== dessinCourant) return;
    const fin = performance.now() + 8;
    const fragment = document.createDocumentFragment();
    while (i < noms.length && (i % 64 !== 0 || performance.now() < fin)) {
      const item = document.createElement("li");
      const bouton = document.createElement("button");
      bouton.type = "button";
      bouton.textContent = noms[i];
      bouton.dataset.nom = noms[i];
      if (pageMontree && pageMontree.guide === guide && pageMontree.nom === noms[i]) {
        bouton.setAttribute("aria-current", "page");
      }
      item.append(bouton);
      fragment.append(item);
      i += 1;
    }
    elements.pages.append(fragment);
    if (i < noms.length) setTimeout(morceau, 0);
    else elements.pages.dataset.complet = "";
  };
  morceau();
}

elements.pages.addEventListener("click", (event) => {
  const bouton = event.target.closest("button[data-nom]");
  if (bouton) montrePage(guideMontre, bouton.dataset.nom);
});
elements.filtre.addEventListener("input", dessineListe);

function marquePageCourante() {
  for (const bouton of elements.pages.querySelectorAll("button[aria-current]")) bouton.removeAttribute("aria-current");
  if (!pageMontree || pageMontree.guide !== guideMontre) return;
  const bouton = elements.pages.querySelector(`button[data-nom="${CSS.escape(pageMontree.nom)}"]`);
  if (bouton) bouton.setAttribute("aria-current", "page");
}

// A page file holds the guide's bytes, which are ISO-8859-1: shown as a
// browser shows such a file.
function urlDePage(page) {
  return URL.createObjectURL(new Blob([page.bytes], { type: "text/html;charset=iso-8859-1" }));
}

// A large page is laid out by the browser in one piece, which holds the
// page up for as long: the preview shows its first part, up to a line's
// end, and the whole page when asked.
const APERCU_PARTIEL = 256 * 1024;
function partieMontree(page, entiere) {
  if (entiere || page.bytes.length <= APERCU_PARTIEL) return page;
  const fin = page.bytes.lastIndexOf(0x0a, APERCU_PARTIEL);
  return { bytes: page.bytes.subarray(0, fin > 0 ? fin + 1 : APERCU_PARTIEL) };
}

// Shows a page in the preview in place of the one there, without an entry
// in the browser's history: Back leaves the tool, as it does elsewhere.
function montrePage(guide, nom, entiere = false) {
  if (guide !== guideMontre) choisitGuide(guides.indexOf(guide), false);
  elements.avis.hidden = true;
  pageMontree = { guide, nom };
  marquePageCourante();
  if (urlApercu) URL.revokeObjectURL(urlApercu);
  const page = guide.parNom.get(nom);
  const partie = partieMontree(page, entiere);
  elements.partiel.hidden = partie === page;
  if (partie !== page) {
    elements["partiel-texte"].textContent =
      `${nom} is ${taille(page.bytes.length)}: the preview shows its first ${taille(partie.bytes.length)}. `;
    elements["partiel-tout"].textContent = "Show the whole page";
  }
  urlApercu = urlDePage(partie);
  elements.cadre.dataset.attendu = nom;
  elements.cadre.contentWindow.location.replace(urlApercu);
}

// A link's address resolved as a browser resolves it beside the page file
// that holds it, then found among the pages: those of the same guide, or of
// another guide converted with it (other.guide/Node, or other.guide alone
// for its first page). Null when the address leads to no page of the run.
const RACINE = "http://pages.invalid/";
function resoudLien(guide, depuis, href) {
  let url;
  try {
    url = new URL(href, RACINE + depuis.split("/").map(encodeURIComponent).join("/"));
  } catch {
    return null;
  }
  if (url.origin !== new URL(RACINE).origin) return null;
  let parties;
  try {
    parties = url.pathname.slice(1).split("/").map(decodeURIComponent);
  } catch {
    return null; // a malformed escape names no file
  }
  const chemin = parties.join("/");
  if (guide.parNom.has(chemin)) return { guide, nom: chemin };
  const dossier = depuis.includes("/") ? depuis.slice(0, depuis.lastIndexOf("/") + 1) : "";
  const reste = (chemin.startsWith(dossier) ? chemin.slice(dossier.length) : chemin).split("/");
  for (let k = 0; k < reste.length; k++) {
    const autre = guides.find((g) => !g.echec && g.name.toLowerCase() === reste[k].toLowerCase());
    if (!autre) continue;
    const suite = reste.slice(k + 1).join("/");
    if (suite === "") return autre.firstPage === null ? null : { guide: autre, nom: autre.firstPage };
    for (const nom of [dossier + suite, suite]) if (autre.parNom.has(nom)) return { guide: autre, nom };
  }
  return null;
}

// A link followed in the preview: a plain click shows its page in place; a
// middle or ctrl click opens the page in a new tab, or, when the browser
// refuses the tab, does what a plain click does.
function suitLien(event) {
  const lien = event.target.closest && event.target.closest("a[href]");
  if (!lien || !pageMontree) return;
  event.preventDefault();
  const href = lien.getAttribute("href");
  const cible = resoudLien(pageMontree.guide, pageMontree.nom, href);
  if (cible === null) {
    elements.avis.textContent =
      `This link points at "${href}", which is not among the pages converted here` +
      (/\.guide\b/i.test(href) ? " (it belongs to another guide: convert it together with this one)." : ".");
    elements.avis.hidden = false;
    return;
  }
  const ailleurs = event.button === 1 || event.ctrlKey || event.metaKey || event.shiftKey;
  if (ailleurs) {
    const url = urlDePage(cible.guide.parNom.get(cible.nom));
    const onglet = window.open(url, "_blank");
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    if (onglet) return;
  }
  montrePage(cible.guide, cible.nom);
}

elements["partiel-tout"].addEventListener("click", () => {
  if (pageMontree) montrePage(pageMontree.guide, pageMontree.nom, true);
});

elements.cadre.addEventListener("load", () => {
  const doc = elements.cadre.contentDocument;
  if (!doc || !elements.cadre.dataset.attendu) return;
  elements.cadre.dataset.nom = elements.cadre.dataset.attendu;
  elements.cadre.dataset.guide = pageMontree ? pageMontree.guide.name : "";
  doc.addEventListener("click", suitLien);
  doc.addEventListener("auxclick", (event) => {
    if (event.button === 1) suitLien(event);
  });
});

function afficheStatut(guide) {
  elements.statut.textContent = guide.status === null ? guide.words : `exit status ${guide.status}: ${guide.words}`;
  elements.statut.className = guide.classe;
}

// Shows one guide of the run: its console, its status, its pages, and its
// first page in the preview unless a page is named.
function choisitGuide(index, ouvrePremiere = true) {
  guideMontre = guides[index];
  elements.guides.value = String(index);
  afficheConsole(guideMontre);
  afficheStatut(guideMontre);
  elements.filtre.hidden = guideMontre.pages.length <= LISTE_FILTRABLE;
  elements.filtre.value = "";
  dessineListe();
  if (!ouvrePremiere) return;
  if (guideMontre.firstPage !== null) {
    montrePage(guideMontre, guideMontre.firstPage);
    return;
  }
  pageMontree = null;
  elements.partiel.hidden = true;
  delete elements.cadre.dataset.nom;
  delete elements.cadre.dataset.attendu;
  elements.cadre.contentWindow.location.replace("about:blank");
  elements.avis.textContent = guideMontre.pasUnGuide
    ? "No node found: this does not look like an AmigaGuide document."
    : "No page was written.";
  elements.avis.hidden = false;
}

elements.guides.addEventListener("change", () => choisitGuide(Number(elements.guides.value)));

// What the run gave, in a sentence for the live region: the guide's name and
// outcome, or a count of outcomes for several guides.
function bilanDuTour() {
  const pages = guides.reduce((n, g) => n + g.pages.length, 0);
  if (guides.length === 1) {
    const g = guides[0];
    return [`${g.name}: ${g.words}; ${pluriel(pages, "page")}.`, g.classe];
  }
  const converties = guides.filter((g) => g.classe === "reussi").length;
  const autres = guides.filter((g) => g.classe !== "reussi").map((g) => `${g.name}: ${g.words}`);
  const texte =
    `${guides.length} guides, ${converties} converted, ${pluriel(pages, "page")}` +
    (autres.length > 0 ? `; ${autres.join("; ")}.` : ".");
  return [texte, autres.length === 0 ? "reussi" : "attention"];
}

function afficheTour() {
  elements.resultat.hidden = false;
  elements.guides.replaceChildren(
    ...guides.map((g, i) => new Option(`${g.folder} (${g.name}): ${g.words}`, String(i))),
  );
  elements["choix-guide"].hidden = guides.length < 2;
  const entrees = guides.flatMap((g) => g.pages.map((p) => nomDansZip(g, p)));
  elements.telecharger.disabled = entrees.length === 0;
  const interdits = entrees.filter(interditSousWindows);
  elements.windows.hidden = interdits.length === 0;
  elements.windows.textContent =
    interdits.length === 0
      ? ""
      : `${pluriel(interdits.length, "page name")} in the zip cannot be extracted on Windows as ` +
        `${interdits.length === 1 ? "it is" : "they are"} (${interdits.slice(0, 3).join(", ")}` +
        `${interdits.length > 3 ? ", ..." : ""}): Windows refuses ? * < > | : " and backslash in file names, ` +
        "names that end with a dot or a space, and device names such as CON or NUL. Extract the zip on " +
        "another system, or with a tool that renames such entries (links to them then break).";
  const [texte, classe] = bilanDuTour();
  choisitGuide(0);
  annonce(texte, classe);
  window.pagesmithResult = {
    guides: guides.map((g) => ({
      name: g.name,
      folder: g.folder,
      status: g.status,
      console: g.console,
      pages: g.pages.map((p) => ({ name: p.name, bytes: p.bytes })),
      firstPage: g.firstPage,
      words: g.words,
    })),
  };
  document.body.dataset.etat = guides.every((g) => g.echec) ? "echec" : "converti";
}

// One guide through a worker of its own, and so a fresh instance of the
// converter.
function dansTravailleur(octets, nom, prefixe) {
  return new Promise((ok) => {
    const travailleur = new Worker("convertisseur.js");
    travailleurCourant = travailleur;
    travailleur.onmessage = (event) => {
      travailleur.terminate();
      ok(event.data);
    };
    travailleur.onerror = (event) => {
      travailleur.terminate();
      ok({ failure: event.message || "the worker did not start" });
    };
    travailleur.postMessage({ guide: octets, name: nom, prefix: prefixe }, [octets]);
  });
}

// Reads every guide as it is now and converts it; a newer run (another pick,
// another prefix) stops this one.
async function convertit() {
  if (sources.length === 0) return;
  const tour = ++tourCourant;
  if (travailleurCourant) travailleurCourant.terminate();
  const prefixe = elements.prefixe.value;
  const refus = refusDuPrefixe(prefixe);
  if (refus) {
    elements.resultat.hidden = true;
    annonce(
      `The prefix "${prefixe}" is refused: ${refus}, and a zip keeps pages only inside its own folder. ` +
        'Give a prefix that stays inside, such as "out/" or "html/".',
      "echoue",
    );
    window.pagesmithResult = { guides: [] };
    document.body.dataset.etat = "refuse";
    return;
  }
  document.body.dataset.etat = "en-cours";
  elements.bilan.className = "";
  elements.telecharger.disabled = true;
  const noms = dossiers(sources.map((s) => s.name));
  const faits = [];
  for (let i = 0; i < sources.length; i++) {
    const source = sources[i];
    const rang = sources.length > 1 ? ` (guide ${i + 1} of ${sources.length})` : "";
    occupe(`Reading ${source.name}${rang}...`);
    let octets;
    try {
      octets = await source.lire();
    } catch (e) {
      if (tour !== tourCourant) return;
      faits.push(
        guideEnEchec(
          source.name,
          noms[i],
          e && e.name === "NotReadableError"
            ? "could not be read again: the file changed or moved since it was picked, and the browser " +
                "lets the page read only what was picked. Pick it again (the same file converts again)"
            : `could not be read: ${e && e.message ? e.message : e}`,
        ),
      );
      continue;
    }
    if (tour !== tourCourant) return;
    occupe(`Converting ${source.name} (${taille(octets.byteLength)})${rang}...`);
    const reponse = await dansTravailleur(octets, source.name, prefixe);
    if (tour !== tourCourant) return;
    faits.push(analyse(source.name, noms[i], reponse));
  }
  travailleurCourant = null;
  guides = faits;
  occupe(`Showing ${pluriel(guides.reduce((n, g) => n + g.pages.length, 0), "page")}...`);
  // Lets the busy line be drawn before the result replaces it.
  await new Promise((ok) => setTimeout(ok, 0));
  if (tour !== tourCourant) return;
  afficheTour();
}

function prendSources(nouvelles) {
  if (nouvelles.length === 0) return;
  sources = nouvelles;
  elements.convertir.disabled = false;
  convertit();
}

// A picked file is read again for each run; picking the same file again
// converts it again.
elements.fichier.addEventListener("change", () => {
  const fichiers = Array.from(elements.fichier.files);
  elements.fichier.value = "";
  prendSources(fichiers.map((f) => ({ name: f.name, lire: () => f.arrayBuffer() })));
});
elements.convertir.addEventListener("click", convertit);
elements.prefixe.addEventListener("change", convertit);

for (const nom of ["dragenter", "dragover"]) {
  elements.depot.addEventListener(nom, (event) => {
    event.preventDefault();
    elements.depot.classList.add("survol");
  });
}
for (const nom of ["dragleave", "drop"]) {
  elements.depot.addEventListener(nom, () => elements.depot.classList.remove("survol"));
}

// The guides of a dropped folder, at any depth: its files whose names end
// with .guide. Each is read from the folder at each run.
async function guidesDuDossier(dossier, out) {
  const lecteur = dossier.createReader();
  for (;;) {
    const lot = await new Promise((ok, ko) => lecteur.readEntries(ok, ko));
    if (lot.length === 0) return out;
    for (const entree of lot) {
      if (entree.isDirectory) await guidesDuDossier(entree, out);
      else if (/\.guide$/i.test(entree.name)) out.push(entree);
    }
  }
}

elements.depot.addEventListener("drop", async (event) => {
  event.preventDefault();
  const fichiers = Array.from(event.dataTransfer.files);
  const entrees = Array.from(event.dataTransfer.items || [])
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
    .filter(Boolean);
  if (!entrees.some((e) => e.isDirectory)) {
    prendSources(fichiers.map((f) => ({ name: f.name, lire: () => f.arrayBuffer() })));
    return;
  }
  const trouvees = [];
  for (const entree of entrees) {
    if (entree.isDirectory) await guidesDuDossier(entree, trouvees);
    else trouvees.push(entree);
  }
  if (trouvees.length === 0) {
    annonce("The dropped folder holds no file whose name ends with .guide.", "attention");
    return;
  }
  trouvees.sort((a, b) => (a.fullPath < b.fullPath ? -1 : 1));
  prendSources(
    trouvees.map((entree) => ({
      name: entree.name,
      lire: () => new Promise((ok, ko) => entree.file(ok, ko)).then((f) => f.arrayBuffer()),
    })),
  );
});

// The zip is built in a worker, with its progress on the button, which stays
// disabled until the zip is offered.
elements.telecharger.addEventListener("click", () => {
  if (elements.telecharger.disabled) return;
  const bouton = elements.telecharger;
  const libelle = bouton.textContent;
  bouton.disabled = true;
  document.body.dataset.zip = "en-cours";
  bouton.textContent = "Building the zip: 0 %";
  const progres = elements["progres-zip"];
  progres.value = 0;
  progres.hidden = false;
  const entries = guides.flatMap((g) => g.pages.map((p) => ({ name: nomDansZip(g, p), bytes: p.bytes.slice() })));
  const nom = guides.length === 1 ? `${guides[0].folder}.zip` : "guides.zip";
  const zippeur = new Worker("zippeur.js");
  const fin = () => {
    zippeur.terminate();
    progres.hidden = true;
    bouton.textContent = libelle;
    bouton.disabled = false;
    document.body.dataset.zip = "pret";
  };
  zippeur.onmessage = (event) => {
    if (event.data.percent !== undefined) {
      bouton.textContent = `Building the zip: ${event.data.percent} %`;
      progres.value = event.data.percent;
      return;
    }
    fin();
    if (event.data.failure) {
      annonce(`The zip could not be built: ${event.data.failure}`, "echoue");
      return;
    }
    const lien = document.createElement("a");
    lien.href = URL.createObjectURL(event.data.blob);
    lien.download = nom;
    document.body.append(lien);
    lien.click();
    lien.remove();
    setTimeout(() => URL.revokeObjectURL(lien.href), 10000);
  };
  zippeur.onerror = (event) => {
    fin();
    annonce(`The zip could not be built: ${event.message}`, "echoue");
  };
  zippeur.postMessage({ entries }, entries.map((e) => e.bytes.buffer));
});
