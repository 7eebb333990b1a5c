// The zip of the run: the site of its guides as pagesmith-site writes it
// (arbre.js), built in a worker of its own. The rest of the page knows it
// through offreZip().
import { annonce, annonceDiscretement, elements, etat, pluriel } from "./commun.js";

// The folder that holds the zip's files, which names the zip too: the
// folder picked or dropped, else the one guide's file name without its
// extension, else "guides".
function dossierDuZip() {
  if (etat.dossierDuSet) return etat.dossierDuSet;
  const seul =
    etat.guides.length === 1
      ? etat.guides[0].folder
          .split("/")
          .pop()
          .replace(/\.guide$/i, "")
      : "";
  return etat.guides.length === 1 ? seul || "guide" : "guides";
}

// The zip being built, and the way to stop it.
let enCours = null;
let arreteZip = () => {};

// The site whose zip the button offers, or null while none is (a run under
// way, a site that could not be made).
let offert = null;

// The zip no longer offered, as a run begins.
export function retireZip() {
  offert = null;
  elements.telecharger.disabled = true;
}

// The zip offered for the run shown, with a word on the names in it that
// Windows cannot extract.
export async function offreZip() {
  const site = etat.site && etat.site.fichiers ? etat.site : null;
  offert = site;
  elements.telecharger.disabled = site === null;
  const refus = site === null ? [] : site.refus;
  const nombre = etat.guides.filter((g) => g.octets).length - refus.length;
  elements["zip-contenu"].textContent =
    site === null
      ? etat.site && etat.site.failure
        ? `The site of these guides could not be made (${etat.site.failure}): there is no zip.`
        : "The site of these guides is being made."
      : `The site of ${pluriel(nombre, "guide")}, as pagesmith-site writes it: the pages, their links ` +
        "opening from disk, index.html, links.html, links.tsv" +
        (etat.prefixeDuTour === "" ? "." : `; the site's pages are named without the prefix "${etat.prefixeDuTour}".`) +
        (refus.length === 0 ? "" : ` Not in it: ${refus.map((r) => `${r.chemin} (${r.raison})`).join("; ")}.`);
  // Decided by the converter's own rule of names (src/nomswindows.cpp),
  // asked of the site's program as it made the site (site.js).
  const interdits = site ? site.windows : [];
  elements.windows.hidden = interdits.length === 0;
  elements.windows.textContent =
    interdits.length === 0
      ? ""
      : `${pluriel(interdits.length, "page name")} in the zip cannot be extracted on Windows as ` +
        `${interdits.length === 1 ? "it is" : "they are"} (${interdits.slice(0, 3).join(", ")}` +
        `${interdits.length > 3 ? ", ..." : ""}): Windows refuses ? * < > | : " and backslash in file names, ` +
        "names that end with a dot or a space, and device names such as CON or NUL. Extract the zip on " +
        "another system, or with a tool that renames such entries (links to them then break).";
}

// The page's elements wired to this module, once, by page.js.
export function installeZip() {
  elements["annuler-zip"].addEventListener("click", () => {
    if (enCours) arreteZip();
    elements.telecharger.focus();
  });

  // The zip is built in a worker, with its progress on the button, which stays
  // disabled until the zip is offered. It holds the site's files. Once built,
  // the button offers again what is offered then: nothing while a newer run
  // is under way.
  elements.telecharger.addEventListener("click", () => {
    if (elements.telecharger.disabled || offert === null) return;
    const bouton = elements.telecharger;
    const libelle = bouton.textContent;
    bouton.disabled = true;
    document.body.dataset.zip = "en-cours";
    bouton.textContent = "Building the zip: 0 %";
    const progres = elements["progres-zip"];
    progres.value = 0;
    progres.hidden = false;
    // The site's files go to the worker packed in one buffer, a copy of the
    // one the site came in (the page keeps its own), with their names and
    // sizes as two arrays: a message of 20,000 buffers would hold the page up.
    const { noms: names, octets, tailles } = offert;
    const sizes = tailles.slice();
    const bytes = octets.slice();
    const haut = dossierDuZip();
    const nom = `${haut}.zip`;
    const zippeur = new Worker("zippeur.js");
    enCours = zippeur;
    let ditJusqua = 0;
    annonceDiscretement("Building the zip");
    const fin = (comment = "pret") => {
      zippeur.terminate();
      if (enCours === zippeur) enCours = null;
      progres.hidden = true;
      elements["annuler-zip"].hidden = true;
      bouton.textContent = libelle;
      bouton.disabled = offert === null;
      document.body.dataset.zip = comment;
    };
    arreteZip = () => {
      fin("annule");
      annonceDiscretement("The zip was cancelled");
    };
    elements["annuler-zip"].hidden = false;
    zippeur.onmessage = (event) => {
      if (event.data.percent !== undefined) {
        bouton.textContent = `Building the zip: ${event.data.percent} %`;
        progres.value = event.data.percent;
        // Said at each quarter, not at each percent.
        const quart = Math.floor(event.data.percent / 25);
        if (quart > ditJusqua && quart < 4) {
          ditJusqua = quart;
          annonceDiscretement(`Zip ${quart * 25} % built`);
        }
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
      annonceDiscretement(`The zip is ready: ${nom}, ${pluriel(names.length, "file")}`);
      setTimeout(() => URL.revokeObjectURL(lien.href), 10000);
    };
    zippeur.onerror = (event) => {
      fin();
      annonce(
        `The zip could not be built: ${event.message || (navigator.onLine ? "its worker did not start" : "the network is gone")}`,
        "echoue",
      );
    };
    zippeur.postMessage({ names, sizes, bytes, folder: haut }, [sizes.buffer, bytes.buffer]);
  });
}
