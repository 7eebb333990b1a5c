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
//              converter could not run at all, "fichier" when the page was
//              opened from a file and cannot run it;
//   data-zip   "en-cours" while the zip is built, "pret" once it was offered.
// and, after each run, window.pagesmithResult: { guides: [{ name, folder,
// status, console (Uint8Array), pages: [{ name, bytes }] in the guide's order,
// firstPage, words, absent: [{ name, why }], deadLinks: [{ page, label,
// target, group }] }], redirects: [{ name, to }] }, where words is what the
// page says of the result, absent the pages that are not in it, deadLinks the
// links that lead to no page of the guides converted, and redirects the small
// pages that the zip adds so that links between guides work from disk.
"use strict";

const elements = {};
for (const id of [
  "fichier", "depot", "prefixe", "convertir", "bilan", "progres", "bilan-texte", "resultat", "choix-guide",
  "guides", "statut", "console", "nombre", "pages", "filtre", "telecharger", "windows", "avis", "partiel",
  "partiel-texte", "partiel-tout", "progres-zip", "cadre", "hauteur", "titre-resultat", "saut", "absentes",
  "absentes-titre", "absentes-liste", "liens", "liens-titre", "liens-groupes", "console-repliee", "lignes", "retrace",
  "contenu", "titre-apercu", "voile", "entree", "aucune",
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
    liensEcrits: [],
    commandes: new Map(),
    absent: [],
    deadLinks: [],
    words,
    classe: "echoue",
    echec: true,
  };
}

// Why the converter could not create a page, from its path as the console
// line gives it (the prefix, the node's name and ".html").
function raisonDuRefus(chemin, prefixe) {
  const nom = chemin.startsWith(prefixe) ? chemin.slice(prefixe.length) : chemin;
  if (nom.startsWith("/")) return "its name starts with a slash, which names a file from the root of the disk";
  const parties = nom.split("/");
  if (parties.includes("..")) return "its name climbs out of the folder of the pages with ..";
  if (parties.some((p) => new TextEncoder().encode(p).length > 255)) {
    return "its name is longer than a file name can be (255 bytes)";
  }
  if (parties.length > 1) {
    return `its name puts it in a folder, ${parties.slice(0, -1).join("/")}/, that the converter does not create`;
  }
  return "the file system refused the file";
}

// What a conversion left, read as the command line's user reads it: which
// console lines are warnings and which one ended the run, the pages in the
// order the guide wrote them, the pages that are not in the result and why,
// and words for the outcome.
async function analyse(nom, dossier, reponse, prefixe = "") {
  if (reponse.failure) return guideEnEchec(nom, dossier, `the converter could not run: ${reponse.failure}`);
  const guide = guideEnEchec(nom, dossier, "");
  guide.echec = false;
  guide.status = reponse.status;
  guide.console = reponse.console;
  const pages = [];
  for (let i = 0, debut = 0; i < reponse.names.length; debut += reponse.sizes[i], i++) {
    pages.push({ name: reponse.names[i], bytes: reponse.bytes.subarray(debut, debut + reponse.sizes[i]) });
  }
  guide.liensEcrits = reponse.linkHrefs.map((href, i) => ({
    page: reponse.names[reponse.linkPages[i]],
    href,
    label: reponse.linkLabels[i],
  }));
  guide.commandes = new Map(reponse.commands);
  const texte = texteDeConsole(reponse.console);
  const ordre = new Map();
  const ecritures = new Map();
  const refusees = [];
  let fatale = null;
  let avertissements = 0;
  let nonCrees = 0;
  const debutRefus = `${PREFIXE_CONSOLE}Can't create file `;
  let limite = performance.now() + 12;
  for (let debut = 0, n = 0; debut < texte.length; n++) {
    // A guide of 20,000 nodes has as many lines: read a slice at a time.
    if (n % 1024 === 1023 && performance.now() > limite) {
      await pause();
      limite = performance.now() + 12;
    }
    const finLigne = texte.indexOf("\n", debut);
    const fin = finLigne < 0 ? texte.length : finLigne + 1;
    const ligne = texte.slice(debut, fin);
    debut = fin;
    let sorte = "";
    if (ligne.startsWith("Writing ")) {
      const brut = ligne.slice("Writing ".length, ligne.endsWith("\n") ? -1 : undefined);
      const chemin = brut.includes("/") ? cheminNormal(brut) : brut;
      const fois = ecritures.get(chemin);
      if (fois === undefined) ordre.set(chemin, ordre.size);
      ecritures.set(chemin, (fois || 0) + 1);
    } else if (ligne.startsWith(PREFIXE_CONSOLE)) {
      // An error that ends the run is followed by a blank line; a warning,
      // after which the run goes on, is not.
      if (texte.startsWith("\n", fin) && fatale === null) {
        sorte = "erreur";
        fatale = ligne.slice(PREFIXE_CONSOLE.length).trim();
      } else {
        sorte = "avertissement";
        avertissements += 1;
        if (ligne.startsWith(debutRefus)) {
          nonCrees += 1;
          const chemin = ligne.slice(debutRefus.length).replace(/ ?\n$/, "");
          refusees.push({ name: chemin, why: `could not be created: ${raisonDuRefus(chemin, prefixe)}` });
        }
      }
    }
    guide.lignes.push({ texte: ligne, sorte });
  }
  await pause();
  // The pages in the order the console wrote them; any other after them,
  // in the order of their names.
  const rangees = new Array(ordre.size);
  const autresPages = [];
  for (const p of pages) {
    const rang = ordre.get(p.name);
    if (rang === undefined) autresPages.push(p);
    else rangees[rang] = p;
  }
  autresPages.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  guide.pages = [...rangees.filter(Boolean), ...autresPages];
  guide.parNom = new Map(guide.pages.map((p) => [p.name, p]));
  guide.firstPage = guide.pages.length > 0 ? guide.pages[0].name : null;

  // The pages that are not in the result: those a later node of the same
  // name wrote over, those that could not be created, and those that only
  // letter case tells apart, which Windows and macOS keep as one file.
  const ecrasees = [];
  for (const [chemin, fois] of ecritures) {
    if (fois > 1) {
      ecrasees.push({
        name: chemin,
        why:
          `written over ${fois === 2 ? "once" : `${fois - 1} times`} by a later node of the same name: ` +
          `the page holds the last of the ${fois} nodes`,
      });
    }
  }
  const parCasse = new Map();
  const enDouble = new Set();
  for (const nom of guide.parNom.keys()) {
    const cle = nom.toLowerCase();
    const deja = parCasse.get(cle);
    if (deja === undefined) parCasse.set(cle, [nom]);
    else {
      deja.push(nom);
      enDouble.add(cle);
    }
  }
  const casse = [];
  for (const cle of enDouble) {
    const noms = parCasse.get(cle);
    {
      casse.push({
        name: noms.join(", "),
        why: `${noms.length} names that differ only in letter case: Windows and macOS keep one page of them`,
      });
    }
  }
  guide.absent = [...ecrasees, ...refusees, ...casse];
  const absentes = [];
  if (ecrasees.length > 0) {
    const fois = ecrasees.reduce((n, e) => n + ecritures.get(e.name) - 1, 0);
    absentes.push(`${pluriel(fois, "node")} written over by a later node of the same name`);
  }
  if (casse.length > 0) absentes.push(`${pluriel(casse.length, "page name")} differing only in letter case`);
  const deplus = absentes.length > 0 ? `; ${absentes.join("; ")}` : "";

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
    guide.words = (avertissements > 0 ? `converted, ${pluriel(avertissements, "warning")}` : "converted") + deplus;
    guide.classe = deplus ? "attention" : "reussi";
  } else if (guide.status === 1 && nonCrees > 0) {
    guide.words =
      `${nonCrees === 1 ? "1 page" : `${nonCrees} pages`} could not be created; ` +
      `the other ${guide.pages.length} converted${enPlus}${deplus}`;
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

// Folder names in the zip, one per guide: the guide's file name, as links
// from other guides name it (other.guide/Node), so that they find it from
// disk; a second guide of the same name gets a number.
function dossiers(noms) {
  const pris = new Set();
  return noms.map((nom) => {
    const base = nom.replace(/[/\\]/g, "_") || "guide";
    let dossier = base;
    for (let n = 2; pris.has(dossier.toLowerCase()); n++) dossier = `${base} (${n})`;
    pris.add(dossier.toLowerCase());
    return dossier;
  });
}

// The name of an entry in the zip: the page's, under its guide's folder, so
// that even one guide unpacks into a folder of its own.
function nomDansZip(guide, page) {
  return `${guide.folder}/${page.name}`;
}

// Entry names that Windows cannot extract as they are.
function interditSousWindows(nom) {
  return nom.split("/").some(
    (partie) =>
      /[?*<>|:"\\]/.test(partie) ||
      [...partie].some((c) => c.charCodeAt(0) < 0x20) ||
      /[. ]$/.test(partie) ||
      /^(con|conin\$|conout\$|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³])(\..*)?$/i.test(partie),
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

// The list of pages: one Tab stop, moved with the arrow keys, and only the
// entries in sight (and the one that holds the focus) in the document, so
// that a guide of 20,000 nodes is listed, filtered and scrolled at once.
const HAUTEUR_LIGNE = 28;
const vue = { noms: [], actif: 0, rendus: new Map() };

function minuscules(guide) {
  if (!guide.minuscules) guide.minuscules = guide.pages.map((p) => p.name.toLowerCase());
  return guide.minuscules;
}

function dessineListe() {
  const guide = guideMontre;
  const filtre = elements.filtre.hidden ? "" : elements.filtre.value.trim().toLowerCase();
  const bas = minuscules(guide);
  const noms = [];
  for (let i = 0; i < guide.pages.length; i++) if (!filtre || bas[i].includes(filtre)) noms.push(guide.pages[i].name);
  vue.noms = noms;
  elements.nombre.textContent =
    noms.length === guide.pages.length ? `(${guide.pages.length})` : `(${noms.length} of ${guide.pages.length})`;
  const courant = pageMontree && pageMontree.guide === guide ? noms.indexOf(pageMontree.nom) : -1;
  vue.actif = Math.max(0, courant);
  for (const bouton of vue.rendus.values()) bouton.remove();
  vue.rendus.clear();
  // An empty list box would offer nothing to choose.
  // nor would one that the filter emptied: it says so in its place.
  elements.pages.hidden = noms.length === 0;
  elements.aucune.textContent = noms.length === 0 && guide.pages.length > 0 ? `No page matches "${filtre}"` : "";
  elements.hauteur.style.height = `${noms.length * HAUTEUR_LIGNE}px`;
  elements.pages.scrollTop = 0;
  montreLigne(vue.actif);
  dessineFenetre();
  elements.pages.dataset.complet = "";
}

function creeLigne(i) {
  const bouton = document.createElement("button");
  bouton.type = "button";
  bouton.setAttribute("role", "option");
  bouton.textContent = vue.noms[i];
  bouton.dataset.nom = vue.noms[i];
  bouton.dataset.rang = String(i);
  bouton.style.top = `${i * HAUTEUR_LIGNE}px`;
  bouton.setAttribute("aria-posinset", String(i + 1));
  bouton.setAttribute("aria-setsize", String(vue.noms.length));
  marqueLigne(bouton);
  return bouton;
}

function marqueLigne(bouton) {
  const i = Number(bouton.dataset.rang);
  const montree = pageMontree && pageMontree.guide === guideMontre && pageMontree.nom === vue.noms[i];
  bouton.setAttribute("aria-selected", montree ? "true" : "false");
  if (montree) bouton.setAttribute("aria-current", "page");
  else bouton.removeAttribute("aria-current");
  bouton.tabIndex = i === vue.actif ? 0 : -1;
}

// The entries in sight, a few more on each side, and the one that holds the
// Tab stop; those already drawn stay as they are, so that the focus stays.
function dessineFenetre() {
  const liste = elements.pages;
  const n = vue.noms.length;
  const debut = Math.max(0, Math.floor(liste.scrollTop / HAUTEUR_LIGNE) - 8);
  const fin = Math.min(n, Math.ceil((liste.scrollTop + (liste.clientHeight || 512)) / HAUTEUR_LIGNE) + 8);
  const voulus = [];
  for (let i = debut; i < fin; i++) voulus.push(i);
  if (vue.actif < n && (vue.actif < debut || vue.actif >= fin)) voulus.push(vue.actif);
  voulus.sort((a, b) => a - b);
  const gardes = new Set(voulus);
  for (const [i, bouton] of vue.rendus) {
    if (!gardes.has(i)) {
      bouton.remove();
      vue.rendus.delete(i);
    }
  }
  let avant = elements.hauteur;
  for (const i of voulus) {
    let bouton = vue.rendus.get(i);
    if (!bouton) {
      bouton = creeLigne(i);
      vue.rendus.set(i, bouton);
      avant.after(bouton);
    }
    avant = bouton;
  }
}

// Scrolls the list so that entry i is in sight.
function montreLigne(i) {
  const liste = elements.pages;
  const haut = i * HAUTEUR_LIGNE;
  const vu = liste.clientHeight || 512;
  if (haut < liste.scrollTop) liste.scrollTop = haut;
  else if (haut + HAUTEUR_LIGNE > liste.scrollTop + vu) liste.scrollTop = haut + HAUTEUR_LIGNE - vu;
}

// Moves the list's Tab stop to entry i, with the focus when the list has it.
function activeLigne(i, focus) {
  if (vue.noms.length === 0) return;
  vue.actif = Math.min(Math.max(i, 0), vue.noms.length - 1);
  montreLigne(vue.actif);
  dessineFenetre();
  for (const bouton of vue.rendus.values()) marqueLigne(bouton);
  if (focus) vue.rendus.get(vue.actif).focus({ preventScroll: true });
}

elements.pages.addEventListener("scroll", dessineFenetre, { passive: true });
new ResizeObserver(() => {
  if (guideMontre) dessineFenetre();
}).observe(elements.pages);
elements.pages.addEventListener("click", (event) => {
  const bouton = event.target.closest("button[data-nom]");
  if (!bouton) return;
  activeLigne(Number(bouton.dataset.rang), false);
  montrePage(guideMontre, bouton.dataset.nom);
});
elements.pages.addEventListener("keydown", (event) => {
  const parPage = Math.max(1, Math.floor(elements.pages.clientHeight / HAUTEUR_LIGNE) - 1);
  const sauts = { ArrowDown: 1, ArrowUp: -1, PageDown: parPage, PageUp: -parPage };
  if (event.key in sauts) activeLigne(vue.actif + sauts[event.key], true);
  else if (event.key === "Home") activeLigne(0, true);
  else if (event.key === "End") activeLigne(vue.noms.length - 1, true);
  else return;
  event.preventDefault();
});
elements.filtre.addEventListener("input", dessineListe);
elements.filtre.addEventListener("keydown", (event) => {
  if (event.key !== "ArrowDown" || vue.noms.length === 0) return;
  event.preventDefault();
  activeLigne(vue.actif, true);
});

function marquePageCourante() {
  if (!pageMontree || pageMontree.guide !== guideMontre) {
    for (const bouton of vue.rendus.values()) marqueLigne(bouton);
    return;
  }
  const i = vue.noms.indexOf(pageMontree.nom);
  if (i >= 0) activeLigne(i, false);
  else for (const bouton of vue.rendus.values()) marqueLigne(bouton);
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
// in the browser's history: Back leaves the tool, as it does elsewhere. The
// preview keeps its own history instead, which Retrace goes back through as
// a guide viewer's button of that name does.
let historique = [];
function montrePage(guide, nom, entiere = false, retrace = false) {
  if (!retrace && pageMontree && (pageMontree.guide !== guide || pageMontree.nom !== nom)) {
    historique.push(pageMontree);
  }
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
  elements.retrace.disabled = historique.length === 0;
  elements.contenu.disabled = guide.firstPage === nom;
  elements["titre-apercu"].textContent = guides.length > 1 ? `${guide.folder}/${nom}` : nom;
  urlApercu = urlDePage(partie);
  elements.cadre.dataset.attendu = nom;
  elements.cadre.contentWindow.location.replace(urlApercu);
}

elements.retrace.addEventListener("click", () => {
  const avant = historique.pop();
  if (avant) montrePage(avant.guide, avant.nom, false, true);
});
elements.contenu.addEventListener("click", () => {
  if (pageMontree && pageMontree.guide.firstPage !== null) montrePage(pageMontree.guide, pageMontree.guide.firstPage);
});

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
    const mort = lienMort(pageMontree.guide, { page: pageMontree.nom, href, label: lien.textContent });
    const fin = finDuPrefixe();
    elements.avis.textContent =
      mort.group === "commande"
        ? `This link is the guide's command "${mort.target}", which a page cannot run: it points at "${href}", ` +
          "which is no page."
        : mort.group === "prefixe"
        ? `This link points at "${href}", which is no page: the prefix "${prefixeDuTour}" has no trailing slash, ` +
          `so it renamed the pages (${fin}${href.slice(href.lastIndexOf("/") + 1)}) but not the links' targets, ` +
          `which lead nowhere. A prefix that ends with a slash ("${prefixeDuTour}/") keeps the links working.`
        : `This link points at "${href}", which is not among the pages converted here` +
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

// On a narrow screen the page's 80 columns wrap, each link's label kept on
// one line when it fits, and wrapped within itself when it is wider than a
// line, so that the preview never scrolls sideways; the page's bytes are not
// changed.
const ETROIT = matchMedia("(max-width: 48rem)");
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
new ResizeObserver(() => {
  const doc = elements.cadre.contentDocument;
  if (doc && ETROIT.matches && doc.getElementById("pagesmith-etroit")) libereLesLongs(doc);
}).observe(elements.cadre);

elements.cadre.addEventListener("load", () => {
  const doc = elements.cadre.contentDocument;
  if (!doc) return;
  // A guide dropped on the preview is taken as anywhere else.
  doc.addEventListener("dragover", survole);
  doc.addEventListener("drop", depose);
  doc.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) document.body.classList.remove("survol");
  });
  if (!elements.cadre.dataset.attendu) return;
  ajusteApercu(doc);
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

// Shows one guide of the run: its console, its status, its pages, and its
// first page in the preview unless a page is named.
function choisitGuide(index, ouvrePremiere = true) {
  guideMontre = guides[index];
  elements.guides.value = String(index);
  afficheConsole(guideMontre);
  elements.lignes.textContent = `(${pluriel(guideMontre.lignes.length, "line")})`;
  afficheStatut(guideMontre);
  afficheAbsentes(guideMontre);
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
  elements.retrace.disabled = historique.length === 0;
  elements.contenu.disabled = true;
  elements["titre-apercu"].textContent = "";
  delete elements.cadre.dataset.nom;
  delete elements.cadre.dataset.attendu;
  elements.cadre.contentWindow.location.replace("about:blank");
  elements.avis.textContent = guideMontre.pasUnGuide
    ? "No node found: this does not look like an AmigaGuide document."
    : "No page was written.";
  elements.avis.hidden = false;
}

elements.guides.addEventListener("change", () => choisitGuide(Number(elements.guides.value)));

// Lets the page answer (input, drawing) before the work goes on.
function pause() {
  return new Promise((ok) => setTimeout(ok, 0));
}

// Runs f on each element of a list, a slice at a time, so that the page
// answers between slices.
async function parTranches(liste, f) {
  let fin = performance.now() + 12;
  for (let i = 0; i < liste.length; i++) {
    f(liste[i], i);
    if (i % 64 === 63 && performance.now() > fin) {
      await pause();
      fin = performance.now() + 12;
    }
  }
}

// Where a browser opening a page of the unpacked zip from disk goes for a
// link's address: the entry's path, or null when the address leaves the zip
// or names no file of it (another scheme, a bad escape).
const RACINE_ZIP = "http://zip.invalid/zip/";
function cheminDansZip(depuis, href) {
  let url;
  try {
    url = new URL(href, RACINE_ZIP + depuis.split("/").map(encodeURIComponent).join("/"));
    if (url.origin !== new URL(RACINE_ZIP).origin || !url.pathname.startsWith("/zip/")) return null;
    return url.pathname.slice("/zip/".length).split("/").map(decodeURIComponent).join("/");
  } catch {
    return null;
  }
}

// The address of entry vers from entry depuis, as a link between them.
function adresseRelative(depuis, vers) {
  const d = depuis.split("/").slice(0, -1);
  const v = vers.split("/");
  let commun = 0;
  while (commun < d.length && commun < v.length - 1 && d[commun] === v[commun]) commun += 1;
  return "../".repeat(d.length - commun) + v.slice(commun).map(encodeURIComponent).join("/");
}

function pageDeRenvoi(depuis, vers) {
  const adresse = adresseRelative(depuis, vers);
  const texte = vers.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  return new TextEncoder().encode(
    `<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>${texte}</title>\n` +
      `<meta http-equiv="refresh" content="0; url=${adresse.replace(/"/g, "%22")}"></head>\n` +
      `<body><p>This page is <a href="${adresse.replace(/"/g, "%22")}">${texte}</a>.</p></body></html>\n`,
  );
}

// Every link of the run's pages, followed: those that lead to no page of the
// guides converted are grouped for the links report; those that lead to
// another guide's page where a browser reading the unpacked zip from disk
// would not find it get a small page there that sends it on (the main-node
// form, other.guide alone, gets one as other.guide/index.html, which a web
// server serving the unpacked zip opens; from disk a browser shows that
// folder's list instead).
async function suitLesLiens() {
  const entrees = new Set();
  const enMinuscules = new Set();
  for (const g of guides) {
    for (const p of g.pages) {
      entrees.add(nomDansZip(g, p));
      enMinuscules.add(nomDansZip(g, p).toLowerCase());
    }
  }
  const renvois = new Map();
  for (const g of guides) {
    g.deadLinks = [];
    await parTranches(g.liensEcrits || [], (lien) => {
      const cible = resoudLien(g, lien.page, lien.href);
      if (cible === null) {
        g.deadLinks.push(lienMort(g, lien));
        return;
      }
      const depuis = `${g.folder}/${lien.page}`;
      const vers = nomDansZip(cible.guide, { name: cible.nom });
      let la = cheminDansZip(depuis, lien.href);
      if (la === null || la === vers || entrees.has(la)) return;
      if (!/\.html$/i.test(la)) la = `${la.replace(/\/$/, "")}/index.html`;
      if (enMinuscules.has(la.toLowerCase()) || renvois.has(la)) return;
      renvois.set(la, vers);
    });
  }
  return [...renvois].map(([name, to]) => ({ name, to }));
}

// The part of the run's prefix after its last slash, which the converter
// puts before each page's file name and not before the links' targets.
function finDuPrefixe() {
  return prefixeDuTour.slice(prefixeDuTour.lastIndexOf("/") + 1);
}

// Whether a dead link would lead to a page of the run if its target were
// renamed as the prefix renamed the pages (X.html written pre_X.html).
function renommeParLePrefixe(guide, lien) {
  const fin = finDuPrefixe();
  if (fin === "" || !/\.html(#.*)?$/i.test(lien.href)) return false;
  const coupe = lien.href.lastIndexOf("/") + 1;
  const renomme = lien.href.slice(0, coupe) + encodeURIComponent(fin) + lien.href.slice(coupe);
  return resoudLien(guide, lien.page, renomme) !== null;
}

// A link that leads to no page, with its group: a command that the converter
// writes as a link (system, rx...), a guide that was not converted, or a
// node missing from its guide.
const GROUPES = {
  prefixe: "Links that the prefix broke: a prefix without a trailing slash renames the pages, not the links' targets",
  commande: "Commands, which the pages cannot run (system, rx...)",
  guide: "Links to guides that were not converted with this one",
  noeud: "Links to nodes missing from their guide",
};
function lienMort(guide, lien) {
  let cible = lien.href.replace(/^\.\//, "");
  try {
    cible = decodeURIComponent(cible);
  } catch {
    // shown as written
  }
  const nom = cible.replace(/\.html$/, "");
  let groupe = "noeud";
  let texte = nom;
  if (cible !== nom && guide.commandes.has(nom)) {
    groupe = "commande";
    texte = `${guide.commandes.get(nom)} ${nom}`;
  } else if (renommeParLePrefixe(guide, lien)) {
    groupe = "prefixe";
  } else {
    const parties = nom.split("/");
    const dans = parties.find((p) => /\.guide$/i.test(p));
    if (dans && !guides.some((g) => !g.echec && g.name.toLowerCase() === dans.toLowerCase())) groupe = "guide";
  }
  return { page: lien.page, label: lien.label, target: texte, group: groupe };
}

// The links report of the run: every link that leads to no page, by group,
// each with its guide and page, its label and its target.
function afficheLiens() {
  const morts = guides.flatMap((g) => (g.deadLinks || []).map((l) => ({ ...l, guide: g })));
  elements["liens-titre"].textContent =
    morts.length === 0
      ? "Links: every link leads to a page of the guides converted"
      : `Links report: ${pluriel(morts.length, "link")} ${morts.length === 1 ? "leads" : "lead"} to no page of the guides converted`;
  const blocs = [];
  for (const [groupe, titre] of Object.entries(GROUPES)) {
    const ceux = morts.filter((l) => l.group === groupe);
    if (ceux.length === 0) continue;
    const tete = document.createElement("h3");
    tete.textContent = `${titre} (${ceux.length})`;
    const liste = document.createElement("ul");
    liste.dataset.groupe = groupe;
    // A long list scrolls, and so takes the focus, for the keyboard.
    liste.tabIndex = 0;
    for (const l of ceux.slice(0, 2000)) {
      const item = document.createElement("li");
      const page = document.createElement("code");
      page.textContent = guides.length > 1 ? `${l.guide.folder}/${l.page}` : l.page;
      const cible = document.createElement("code");
      cible.textContent = l.target;
      item.append(page, `: "${l.label}" to `, cible);
      liste.append(item);
    }
    if (ceux.length > 2000) {
      const item = document.createElement("li");
      item.textContent = `and ${ceux.length - 2000} more`;
      liste.append(item);
    }
    blocs.push(tete, liste);
  }
  elements["liens-groupes"].replaceChildren(...blocs);
  elements.liens.open = false;
  // Pages without a link have nothing to report.
  elements.liens.hidden = guides.every((g) => g.liensEcrits.length === 0);
  return morts.length;
}

// What the run gave, in a sentence for the live region: the guide's name and
// outcome, or a count of outcomes for several guides; then the links that
// lead nowhere.
function bilanDuTour(morts) {
  const pages = guides.reduce((n, g) => n + g.pages.length, 0);
  const liens = morts > 0 ? ` ${pluriel(morts, "link")} ${morts === 1 ? "leads" : "lead"} to no page.` : "";
  const omis = sautes.length > 0 ? ` ${motsDesSautes(sautes, "other file")}.` : "";
  if (guides.length === 1) {
    const g = guides[0];
    return [`${g.name}: ${g.words}; ${pluriel(pages, "page")}.${liens}${omis}`, omis ? "attention" : g.classe];
  }
  // A guide whose run ended with status 0 is converted, pages not in the
  // result or not; those are counted apart.
  const converties = guides.filter((g) => g.status === 0 && !g.pasUnGuide && !g.echec && !g.ancien);
  const incompletes = converties.filter((g) => g.absent.length > 0).length;
  const autres = guides.filter((g) => g.classe !== "reussi").map((g) => `${g.name}: ${g.words}`);
  const texte =
    `${guides.length} guides, ${converties.length} converted` +
    (incompletes > 0 ? `, ${incompletes} with pages not in the result` : "") +
    `, ${pluriel(pages, "page")}` +
    (autres.length > 0 ? `; ${autres.join("; ")}.` : ".") +
    liens +
    omis;
  return [texte, autres.length === 0 && !omis ? "reussi" : "attention"];
}

let renvois = [];
let prefixeDuTour = "";
async function afficheTour(tour) {
  elements.resultat.hidden = false;
  elements.guides.replaceChildren(
    ...guides.map((g, i) => new Option(`${g.folder}: ${g.words}`, String(i))),
  );
  elements["choix-guide"].hidden = guides.length < 2;
  const entrees = [...guides.flatMap((g) => g.pages.map((p) => nomDansZip(g, p))), ...renvois.map((r) => r.name)];
  elements.telecharger.disabled = guides.every((g) => g.pages.length === 0);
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
  const morts = afficheLiens();
  const [texte, classe] = bilanDuTour(morts);
  // The guide shown in a task of its own; a newer run may have begun.
  await pause();
  if (tour !== tourCourant) return;
  historique = [];
  pageMontree = null;
  // On a phone the console is folded, so that the preview starts on the
  // first screen; it opens on demand.
  elements["console-repliee"].open = !ETROIT.matches;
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
      absent: g.absent || [],
      deadLinks: g.deadLinks || [],
    })),
    redirects: renvois,
  };
  document.body.dataset.etat = guides.every((g) => g.echec) ? "echec" : "converti";
  // The focus goes to the result, from which the skip link leads on; on a
  // phone the result comes to the top of the screen, so that the preview
  // starts on it.
  elements["titre-resultat"].focus({ preventScroll: true });
  elements["titre-resultat"].scrollIntoView({ block: ETROIT.matches ? "start" : "nearest" });
}

elements.saut.addEventListener("click", (event) => {
  event.preventDefault();
  const doc = elements.cadre.contentDocument;
  const lien = doc && doc.querySelector("a[href]");
  if (lien) lien.focus();
  else elements.cadre.focus();
});

// The converter compiled once, for every worker to instantiate afresh:
// compiling it for each guide took most of a small guide's time. Undefined
// when it cannot be had; the worker then loads it itself, and says so if it
// cannot.
let compile = null;
function convertisseurCompile() {
  if (!compile) {
    compile = WebAssembly.compileStreaming(fetch("pagesmith.wasm")).catch(() => {
      compile = null;
      return undefined;
    });
  }
  return compile;
}

// A worker started, its script loading; an error that comes before it is
// given a guide is kept for then.
function nouveauTravailleur() {
  const travailleur = new Worker("convertisseur.js");
  travailleur.onerror = (event) => {
    travailleur.erreur = event;
  };
  return travailleur;
}
// The worker for the next guide of a run, started while the current one
// converts, so that its start is not waited for: it converts one guide too.
let travailleurSuivant = null;

// One guide through a worker of its own, and so a fresh instance of the
// converter; with more guides to come, the next one's worker starts.
async function dansTravailleur(octets, nom, prefixe, encore) {
  const wasm = await convertisseurCompile();
  return new Promise((ok) => {
    const travailleur = travailleurSuivant || nouveauTravailleur();
    travailleurSuivant = encore ? nouveauTravailleur() : null;
    travailleurCourant = travailleur;
    travailleur.onmessage = (event) => {
      travailleur.terminate();
      ok(event.data);
    };
    const echoue = (event) => {
      travailleur.terminate();
      ok({
        failure:
          event.message ||
          (navigator.onLine
            ? "the worker did not start"
            : "the converter could not be loaded: the network is gone, and it was not kept from the page's first visit"),
      });
    };
    if (travailleur.erreur) {
      echoue(travailleur.erreur);
      return;
    }
    travailleur.onerror = echoue;
    travailleur.postMessage({ guide: octets, name: nom, prefix: prefixe, wasm }, [octets]);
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
    window.pagesmithResult = { guides: [], redirects: [] };
    document.body.dataset.etat = "refuse";
    return;
  }
  document.body.dataset.etat = "en-cours";
  elements.bilan.className = "";
  elements.telecharger.disabled = true;
  const noms = dossiers(sources.map((s) => s.name));
  // The last good result of each guide, kept on screen when the guide
  // cannot be read again.
  const precedents = new Map(guides.filter((g) => !g.echec).map((g) => [g.folder, g]));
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
      const relire = e && e.name === "NotReadableError";
      const mots = relire
        ? "could not be read again: the file changed or moved since it was picked, and the browser " +
          "lets the page read only what was picked. Pick it again (the same file converts again)"
        : `could not be read: ${e && e.message ? e.message : e}`;
      const ancien = precedents.get(noms[i]);
      faits.push(
        ancien
          ? { ...ancien, words: `${mots}; shown: its last result, from before the change`, classe: "attention", ancien: true }
          : guideEnEchec(source.name, noms[i], mots),
      );
      continue;
    }
    if (tour !== tourCourant) return;
    occupe(`Converting ${source.name} (${taille(octets.byteLength)})${rang}...`);
    const reponse = await dansTravailleur(octets, source.name, prefixe, i + 1 < sources.length);
    // Taking in the worker's answer and reading it are two tasks, each short.
    await pause();
    if (tour !== tourCourant) return;
    faits.push(await analyse(source.name, noms[i], reponse, prefixe));
    await pause();
  }
  travailleurCourant = null;
  guides = faits;
  prefixeDuTour = prefixe;
  occupe("Following the links...");
  const suivis = await suitLesLiens();
  if (tour !== tourCourant) return;
  renvois = suivis;
  occupe(`Showing ${pluriel(guides.reduce((n, g) => n + g.pages.length, 0), "page")}...`);
  // Lets the busy line be drawn before the result replaces it.
  await pause();
  if (tour !== tourCourant) return;
  await afficheTour(tour);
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
  sautes = [];
  prendSources(fichiers.map((f) => ({ name: f.name, lire: () => f.arrayBuffer() })));
});
elements.convertir.addEventListener("click", convertit);
elements.prefixe.addEventListener("change", convertit);

// The whole window takes a dropped guide or folder, the preview included:
// the browser opens nothing that is dropped on the page.
let voileCompte = 0;
function survole(event) {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
  document.body.classList.add("survol");
}
window.addEventListener("dragenter", (event) => {
  voileCompte += 1;
  survole(event);
});
window.addEventListener("dragover", survole);
window.addEventListener("dragleave", () => {
  voileCompte = Math.max(0, voileCompte - 1);
  if (voileCompte === 0) document.body.classList.remove("survol");
});
window.addEventListener("drop", depose);

// Whether a file of a dropped folder is a guide: its name ends with .guide,
// or it begins as AmigaGuide documents do, with @database (guides are often
// named without an extension).
async function estUnGuide(entree) {
  if (/\.guide$/i.test(entree.name)) return true;
  try {
    const fichier = await new Promise((ok, ko) => entree.file(ok, ko));
    const debut = new Uint8Array(await fichier.slice(0, 9).arrayBuffer());
    return new TextDecoder("iso-8859-1").decode(debut).toLowerCase() === "@database";
  } catch {
    return false;
  }
}

// The guides of a dropped folder, at any depth, and the other files, which
// are skipped. Each guide is read from the folder at each run.
async function guidesDuDossier(dossier, out, autres) {
  const lecteur = dossier.createReader();
  for (;;) {
    const lot = await new Promise((ok, ko) => lecteur.readEntries(ok, ko));
    if (lot.length === 0) return out;
    for (const entree of lot) {
      if (entree.isDirectory) await guidesDuDossier(entree, out, autres);
      else if (await estUnGuide(entree)) out.push(entree);
      else autres.push(entree);
    }
  }
}

// The files of a dropped folder that were skipped, in words: how many, and
// a few of their names.
let sautes = [];
function motsDesSautes(liste, mot) {
  const noms = liste.slice(0, 3).map((e) => e.name).join(", ");
  return `${pluriel(liste.length, mot)} skipped, not guides (${noms}${liste.length > 3 ? ", ..." : ""})`;
}

// What was dropped, read while the drop event lasts (the browser forgets its
// items after it), then the guides among it.
async function depose(event) {
  event.preventDefault();
  voileCompte = 0;
  document.body.classList.remove("survol");
  if (elements.fichier.disabled) return;
  const fichiers = Array.from(event.dataTransfer.files);
  const entrees = Array.from(event.dataTransfer.items || [])
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
    .filter(Boolean);
  if (!entrees.some((e) => e.isDirectory)) {
    sautes = [];
    prendSources(fichiers.map((f) => ({ name: f.name, lire: () => f.arrayBuffer() })));
    return;
  }
  const trouvees = [];
  const autres = [];
  for (const entree of entrees) {
    if (entree.isDirectory) await guidesDuDossier(entree, trouvees, autres);
    else trouvees.push(entree);
  }
  autres.sort((a, b) => (a.fullPath < b.fullPath ? -1 : 1));
  if (trouvees.length === 0) {
    annonce(
      "The dropped folder holds no guide: no file whose name ends with .guide or that begins with @database" +
        (autres.length > 0 ? `; ${motsDesSautes(autres, "file")}.` : "."),
      "attention",
    );
    return;
  }
  trouvees.sort((a, b) => (a.fullPath < b.fullPath ? -1 : 1));
  sautes = autres;
  prendSources(
    trouvees.map((entree) => ({
      name: entree.name,
      lire: () => new Promise((ok, ko) => entree.file(ok, ko)).then((f) => f.arrayBuffer()),
    })),
  );
}

// The zip is built in a worker, with its progress on the button, which stays
// disabled until the zip is offered. It holds one folder per guide, named
// as the links name the guide, and the small pages that send links between
// guides on.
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
  // The pages go to the worker packed in one new buffer, which is handed
  // over, with their names and sizes as two arrays: a message of 20,000
  // buffers, or 20,000 copies, would hold the page up.
  const names = [];
  const parts = [];
  for (const g of guides) {
    for (const p of g.pages) {
      names.push(nomDansZip(g, p));
      parts.push(p.bytes);
    }
  }
  for (const r of renvois) {
    names.push(r.name);
    parts.push(pageDeRenvoi(r.name, r.to));
  }
  const sizes = new Int32Array(parts.length);
  const bytes = new Uint8Array(parts.reduce((n, b) => n + b.length, 0));
  for (let i = 0, at = 0; i < parts.length; at += parts[i].length, i++) {
    bytes.set(parts[i], at);
    sizes[i] = parts[i].length;
  }
  const nom = guides.length === 1 ? `${guides[0].folder.replace(/\.guide$/i, "") || "guide"}.zip` : "guides.zip";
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
    annonce(
      `The zip could not be built: ${event.message || (navigator.onLine ? "its worker did not start" : "the network is gone")}`,
      "echoue",
    );
  };
  zippeur.postMessage({ names, sizes, bytes }, [sizes.buffer, bytes.buffer]);
});

// Opened from a file, the page cannot start its workers (browsers refuse
// them to such pages): it says so at once, and how to serve it. Served, it
// keeps its files with a service worker, so that it converts offline too.
if (location.protocol === "file:") {
  // On Windows the path reads /C:/..., which the command takes without its
  // first slash.
  const dossier = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, "/")).replace(/^\/([A-Za-z]:)/, "$1");
  annonce(
    "This page was opened from a file, and browsers do not let such a page run the converter. " +
      "Serve its folder and open it from there:",
    "echoue",
  );
  // The command as code, each word kept whole.
  const commande = document.createElement("code");
  commande.className = "commande";
  const mots = ["python3", "-m", "http.server", "--bind", "127.0.0.1", "-d", `'${dossier}'`, "8000"];
  mots.forEach((mot, i) => {
    const span = document.createElement("span");
    span.textContent = mot;
    commande.append(...(i > 0 ? [" ", span] : [span]));
  });
  elements["bilan-texte"].append(" ", commande, " then open http://127.0.0.1:8000/");
  elements.fichier.disabled = true;
  document.body.dataset.etat = "fichier";
} else if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js").catch(() => {
    // Without it the page works as long as the network does.
  });
}
