// What a conversion left, read as the command line's user reads it: its
// console lines, its pages in the guide's order, the pages missing from the
// result and why, and words for the outcome.
import { parTranches, pause, pluriel } from "./commun.js";

// The commands of a guide's lines that AmigaGuide viewers read (the guide's
// name, version, author, help and index nodes, wrapping, fonts, a node's
// neighbours and title...) and that the converter leaves to them: it warns
// of each as of an unknown mnemonic, and the page shows the line as text.
const COMMANDES_DES_LECTEURS = new Set([
  "database",
  "master",
  "$ver",
  "author",
  "(c)",
  "remark",
  "rem",
  "index",
  "help",
  "wordwrap",
  "smartwrap",
  "font",
  "width",
  "height",
  "tab",
  "toc",
  "prev",
  "next",
  "title",
  "keywords",
  "macro",
  "onopen",
  "onclose",
  "proportional",
  "embed",
]);

// Console bytes as text: UTF-8 where they are (page names, the prefix), else
// each byte as the ISO-8859-1 character it stands for.
function texteDeConsole(octets) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(octets);
  } catch {
    return new TextDecoder("iso-8859-1").decode(octets);
  }
}

// A page's path as the converter gives it, as the pages are listed:
// no "." parts, no empty ones.
function cheminNormal(chemin) {
  return chemin
    .split("/")
    .filter((p) => p !== "" && p !== ".")
    .join("/");
}

// A prefix that would put pages outside the folder of the pages, which a zip
// cannot hold: the reason, or null when the prefix stays inside.
export function refusDuPrefixe(prefixe) {
  if (prefixe.startsWith("/")) return "it starts with a slash, which names a folder from the root of the disk";
  let profondeur = 0;
  for (const partie of prefixe.split("/").slice(0, -1)) {
    if (partie === "..") profondeur -= 1;
    else if (partie !== "" && partie !== ".") profondeur += 1;
    if (profondeur < 0) return "its .. leads out of the folder of the pages";
  }
  return null;
}

// Text of a page as a reader sees it: tags taken out, the converter's
// entities read back.
export function texteLisible(html) {
  return html
    .replace(/<[^>]*>/g, "")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, "&");
}

// The title the converter gave a page (its node's title, else its name).
const latin1 = new TextDecoder("iso-8859-1");
function titreDePage(octets) {
  const debut = latin1.decode(octets.subarray(0, 1024));
  const m = /<TITLE>([\s\S]*?)<\/TITLE>/i.exec(debut);
  return m ? texteLisible(m[1]).trim() : "";
}

// A guide that gave no result, with the words that say why.
export function guideEnEchec(nom, dossier, words) {
  return {
    name: nom,
    folder: dossier,
    status: null,
    console: new Uint8Array(0),
    pages: [],
    parNom: new Map(),
    firstPage: null,
    lignes: [],
    nombreDeLiens: 0,
    absent: [],
    deadLinks: [],
    commandesLues: new Map(),
    commandesInconnues: new Map(),
    words,
    classe: "echoue",
    echec: true,
  };
}

// Why the converter could not create a page, from its path as the converter
// gives it (the prefix, the node's name and ".html").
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
export async function analyse(nom, dossier, reponse, prefixe = "") {
  if (reponse.failure) return guideEnEchec(nom, dossier, `the converter could not run: ${reponse.failure}`);
  const guide = guideEnEchec(nom, dossier, "");
  guide.echec = false;
  guide.reponse = reponse;
  guide.status = reponse.status;
  guide.console = reponse.console;
  const pages = [];
  const liste = (texte) => (texte === "" ? [] : texte.split("\0"));
  const noms = liste(reponse.names);
  await pause();
  let debut = 0;
  await parTranches(noms, (nom, i) => {
    pages.push({ name: nom, bytes: reponse.bytes.subarray(debut, debut + reponse.sizes[i]) });
    debut += reponse.sizes[i];
  });
  const texte = texteDeConsole(reponse.console);
  let limite = performance.now() + 12;
  for (let debut = 0, n = 0; debut < texte.length; n++) {
    // A guide of 20,000 nodes has as many lines: read a slice at a time.
    if (n % 1024 === 1023 && performance.now() > limite) {
      await pause();
      limite = performance.now() + 12;
    }
    const finLigne = texte.indexOf("\n", debut);
    const fin = finLigne < 0 ? texte.length : finLigne + 1;
    guide.lignes.push({ texte: texte.slice(debut, fin), sorte: "" });
    debut = fin;
  }
  await pause();

  // What the converter told of the lines it said, one letter each, in the
  // console's order (convertisseur.js), each paired with its line: those
  // before the first are the program's own (its name and version), and a
  // failure that ends the run is followed by a blank line.
  const dits = reponse.said || "";
  const ecrites = liste(reponse.written || "");
  const mots = reponse.mnemonics || [];
  const echecs = reponse.failures || [];
  const finDuRun = echecs.some((e) => e.words !== "");
  const premiere = Math.max(0, guide.lignes.length - dits.length - (finDuRun ? 1 : 0));
  const classe = (rang, sorte) => {
    if (premiere + rang < guide.lignes.length) guide.lignes[premiere + rang].sorte = sorte;
  };
  const ordre = new Map();
  const ecritures = new Map();
  const refusees = [];
  let fatale = null;
  let avertissements = 0;
  let nonCrees = 0;
  let rangEcrite = 0;
  let mnemoniques = 0;
  let echecsLus = 0;
  for (let dit = 0; dit < dits.length; dit++) {
    if (dit % 4096 === 4095 && performance.now() > limite) {
      await pause();
      limite = performance.now() + 12;
    }
    const lettre = dits.charAt(dit);
    if (lettre === "N") {
      const brut = ecrites[rangEcrite++];
      const chemin = brut.includes("/") ? cheminNormal(brut) : brut;
      const fois = ecritures.get(chemin);
      if (fois === undefined) ordre.set(chemin, ordre.size);
      ecritures.set(chemin, (fois || 0) + 1);
    } else if (lettre === "E" && echecs[echecsLus].words !== "" && fatale === null) {
      // An error that ends the run.
      classe(dit, "erreur");
      fatale = echecs[echecsLus++].words;
    } else {
      // A warning, after which the run goes on.
      avertissements += 1;
      let sorte = "avertissement";
      if (lettre === "M") {
        const mot = mnemoniques < mots.length ? mots[mnemoniques][1] : undefined;
        mnemoniques += 1;
        const lecteur = mot !== undefined && COMMANDES_DES_LECTEURS.has(mot);
        if (lecteur) sorte = "lecteur";
        const compte = lecteur ? guide.commandesLues : guide.commandesInconnues;
        const cle = mot === undefined ? "?" : `@${mot}`;
        compte.set(cle, (compte.get(cle) || 0) + 1);
      } else if (lettre === "E") {
        const echec = echecs[echecsLus++];
        if (echec.kind === "n" || echec.kind === "c") {
          nonCrees += 1;
          refusees.push({ name: echec.path, why: `could not be created: ${raisonDuRefus(echec.path, prefixe)}` });
        }
      }
      classe(dit, sorte);
    }
  }
  await pause();
  // The pages in the order the converter wrote them; any other after them,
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
  await pause();
  guide.parNom = new Map();
  await parTranches(guide.pages, (p) => guide.parNom.set(p.name, p));
  // Each page's title, and its title and name in lower case for the list's
  // filter and the letters typed in it.
  guide.minuscules = new Array(guide.pages.length);
  guide.titresMinuscules = new Array(guide.pages.length);
  await parTranches(guide.pages, (p, i) => {
    p.titre = titreDePage(p.bytes) || p.name;
    guide.titresMinuscules[i] = p.titre.toLowerCase();
    guide.minuscules[i] = `${guide.titresMinuscules[i]}\n${p.name.toLowerCase()}`;
  });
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
  await parTranches([...guide.parNom.keys()], (nom) => {
    const cle = nom.toLowerCase();
    const deja = parCasse.get(cle);
    if (deja === undefined) parCasse.set(cle, [nom]);
    else {
      deja.push(nom);
      enDouble.add(cle);
    }
  });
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

  guide.avertissements = avertissements;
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

// Each guide's path in the site, which names its folder there: its path in
// the folder it came from (its file name for a file picked alone), as links
// from other guides name it (other.guide/Node). A second guide of the same
// path, whatever its letter case, gets a number before its extension, which
// keeps it a guide.
export function dossiers(chemins) {
  const pris = new Set();
  return chemins.map((chemin) => {
    const base = chemin.replace(/\\/g, "_") || "guide";
    const point = base.lastIndexOf(".");
    const coupe = point > base.lastIndexOf("/") + 1 ? point : base.length;
    let dossier = base;
    for (let n = 2; pris.has(dossier.toLowerCase()); n++)
      dossier = `${base.slice(0, coupe)} (${n})${base.slice(coupe)}`;
    pris.add(dossier.toLowerCase());
    return dossier;
  });
}
