// What the user gives: guides picked or dropped, a folder dropped, the
// prefix and "Convert again".
import { annonce, elements, etat, motsDesSautes, pause } from "./commun.js";
import { ajouteSources, convertit, prendSources } from "./tour.js";

// The whole window takes a dropped guide or folder, the preview included:
// the browser opens nothing that is dropped on the page.
let voileCompte = 0;
export function survole(event) {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
  document.body.classList.add("survol");
}

// Whether a file of a dropped folder is a guide: its name ends with .guide,
// or it begins as AmigaGuide documents do, with @database (guides are often
// named without an extension).
async function estUnGuide(entree) {
  if (/\.guide$/i.test(entree.name)) return true;
  try {
    return commenceCommeUnGuide(await new Promise((ok, ko) => entree.file(ok, ko)));
  } catch {
    return false;
  }
}
async function commenceCommeUnGuide(fichier) {
  const debut = new Uint8Array(await fichier.slice(0, 9).arrayBuffer());
  return new TextDecoder("iso-8859-1").decode(debut).toLowerCase() === "@database";
}

// A picked file as a source of the set: read again at each run. Its path is
// where the site puts it: relative to the folder it was picked in, or its
// name alone for a file picked by itself. Its size is known once read: the
// browser asks the disk for each file's size, which for thousands of files
// held the page for most of a second.
const sourceDe = (f, chemin = f.name) => ({ name: f.name, chemin, fichier: f, lire: () => f.arrayBuffer() });

// A file's path in a folder picked or dropped: without the folder's own name
// when that folder alone was given, so that the site of the folder is the
// one the command line makes of it.
const sansLePremier = (chemin) => chemin.slice(chemin.indexOf("/") + 1);
// A file that is not a guide: a link may name it, and the site shows it as a
// page when it is text, so that its bytes are read when the site is made (a
// file picked, or an entry of a folder dropped).
const autreDuDossier = (e, chemin) => ({
  name: e.name,
  chemin,
  fichier: e.arrayBuffer ? () => Promise.resolve(e) : () => new Promise((ok, non) => e.file(ok, non)),
});

// The guides among the files of a picked folder, in the order of their
// paths, and the folder's name; the other files are skipped.
async function guidesDuDossierChoisi(liste) {
  const fichiers = Array.from(liste).sort((a, b) => (a.webkitRelativePath < b.webkitRelativePath ? -1 : 1));
  const guides = [];
  const autres = [];
  for (const f of fichiers) {
    if (/\.guide$/i.test(f.name) || (await commenceCommeUnGuide(f).catch(() => false))) guides.push(f);
    else autres.push(f);
  }
  const dossier = fichiers.length > 0 ? fichiers[0].webkitRelativePath.split("/")[0] : "";
  return {
    guides: guides.map((f) => sourceDe(f, sansLePremier(f.webkitRelativePath))),
    autres: autres.map((f) => autreDuDossier(f, sansLePremier(f.webkitRelativePath))),
    dossier,
  };
}

// The guides of a folder picked through the browser's own folder picker
// (showDirectoryPicker), at any depth, in the order of their paths, and the
// other files, which are skipped. The page walks the folder itself, a
// folder at a time, asking for its files 64 at once, and pauses once it has
// held the page for a slice: the folder input hands the page every file of
// the folder in one task of the browser's own, which for 5,000 files took
// most of a second.
async function guidesDeLaPoignee(racine) {
  const guides = [];
  const autres = [];
  let fin = performance.now() + 12;
  const souffle = async () => {
    if (performance.now() <= fin) return;
    await pause();
    fin = performance.now() + 12;
  };
  const trie = async (poignee, ici) => {
    const f = await poignee.getFile();
    if (/\.guide$/i.test(f.name) || (await commenceCommeUnGuide(f).catch(() => false))) guides.push({ f, ici });
    else autres.push({ f, ici });
  };
  async function parcourt(dossier, chemin) {
    const sous = [];
    let lot = [];
    for await (const poignee of dossier.values()) {
      const ici = chemin + poignee.name;
      if (poignee.kind === "directory") sous.push([poignee, `${ici}/`]);
      else lot.push(trie(poignee, ici));
      if (lot.length === 64) {
        await Promise.all(lot);
        lot = [];
      }
      await souffle();
    }
    await Promise.all(lot);
    for (const [poignee, ici] of sous) await parcourt(poignee, ici);
  }
  await parcourt(racine, "");
  const parChemin = (a, b) => (a.ici < b.ici ? -1 : 1);
  return {
    guides: guides.sort(parChemin).map(({ f, ici }) => sourceDe(f, ici)),
    autres: autres.sort(parChemin).map(({ f, ici }) => autreDuDossier(f, ici)),
    dossier: racine.name,
  };
}

// A click on a folder input opens the browser's folder picker in its place,
// where the browser has one; prend is given what the folder holds. Without
// it, the input does as it always did.
function ouvreLeSelecteur(input, prend) {
  input.addEventListener("click", (event) => {
    if (typeof window.showDirectoryPicker !== "function") return;
    event.preventDefault();
    window.showDirectoryPicker({ id: "guides" }).then(
      async (racine) => prend(await guidesDeLaPoignee(racine)),
      () => {
        // Dismissed, or refused: nothing was picked.
      },
    );
  });
}

function rienDansLeDossier(autres) {
  annonce(
    "The folder holds no guide: no file whose name ends with .guide or that begins with @database" +
      (autres.length > 0 ? `; ${motsDesSautes(autres, "file")}.` : "."),
    "attention",
  );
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

// What was dropped, read while the drop event lasts (the browser forgets its
// items after it), then the guides among it.
export async function depose(event) {
  event.preventDefault();
  voileCompte = 0;
  document.body.classList.remove("survol");
  if (elements.fichier.disabled) return;
  const fichiers = Array.from(event.dataTransfer.files);
  const entrees = Array.from(event.dataTransfer.items || [])
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
    .filter(Boolean);
  if (!entrees.some((e) => e.isDirectory)) {
    prendSources(fichiers.map((f) => sourceDe(f)));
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
  const dossiers = entrees.filter((e) => e.isDirectory);
  const dossier = dossiers.length === 1 ? dossiers[0].name : "";
  // A folder dropped alone is the site's source; with other things, each
  // sits at the top under its own name.
  const chemin = (e) => (entrees.length === 1 ? sansLePremier(e.fullPath.slice(1)) : e.fullPath.slice(1));
  const sautes = autres.map((e) => autreDuDossier(e, chemin(e)));
  prendSources(
    trouvees.map((entree) => ({
      name: entree.name,
      chemin: chemin(entree),
      lire: () => new Promise((ok, ko) => entree.file(ok, ko)).then((f) => f.arrayBuffer()),
    })),
    { sautes, dossier },
  );
}

// The page's elements wired to this module, once, by page.js.
export function installeEntree() {
  // A picked file is read again for each run; picking the same file again
  // converts it again.
  elements.fichier.addEventListener("change", () => {
    const fichiers = Array.from(elements.fichier.files);
    elements.fichier.value = "";
    prendSources(fichiers.map((f) => sourceDe(f)));
  });

  elements.convertir.addEventListener("click", () => convertit());

  elements.prefixe.addEventListener("change", () => convertit());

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

  // A folder picked in place of the set.
  const prendDossier = ({ guides, autres, dossier }) => {
    if (guides.length === 0) {
      rienDansLeDossier(autres);
      return;
    }
    prendSources(guides, { sautes: autres, dossier });
  };
  ouvreLeSelecteur(elements.dossier, prendDossier);
  elements.dossier.addEventListener("change", async () => {
    const choisi = await guidesDuDossierChoisi(elements.dossier.files);
    elements.dossier.value = "";
    prendDossier(choisi);
  });

  // Guides, or a folder of them, added to the set shown: only they are
  // converted, and the links of the whole set followed afresh.
  elements.ajout.addEventListener("change", () => {
    const fichiers = Array.from(elements.ajout.files);
    elements.ajout.value = "";
    ajouteSources(fichiers.map((f) => sourceDe(f)));
  });

  const ajouteDossier = ({ guides, autres }) => {
    if (guides.length === 0) {
      rienDansLeDossier(autres);
      return;
    }
    etat.sautes = [...etat.sautes, ...autres];
    ajouteSources(guides);
  };
  ouvreLeSelecteur(elements["ajout-dossier"], ajouteDossier);
  elements["ajout-dossier"].addEventListener("change", async () => {
    const choisi = await guidesDuDossierChoisi(elements["ajout-dossier"].files);
    elements["ajout-dossier"].value = "";
    ajouteDossier(choisi);
  });
}
