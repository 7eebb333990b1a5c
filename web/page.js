// The page: takes a guide from the user, has the worker convert it, and shows
// what the command line would have left: the console lines with the exit
// status, the pages with a preview in which links between them work, and a
// zip of them all.
/* global JSZip */
"use strict";

const elements = {
  fichier: document.getElementById("fichier"),
  depot: document.getElementById("depot"),
  prefixe: document.getElementById("prefixe"),
  convertir: document.getElementById("convertir"),
  resultat: document.getElementById("resultat"),
  statut: document.getElementById("statut"),
  console: document.getElementById("console"),
  nombre: document.getElementById("nombre"),
  pages: document.getElementById("pages"),
  telecharger: document.getElementById("telecharger"),
  avis: document.getElementById("avis"),
  cadre: document.getElementById("cadre"),
};

// The last guide given, and what its last conversion left.
let guide = null;
let resultat = null;
let urlApercu = null;

// Console bytes as text: UTF-8 where they are (the prefix, ASCII), else each
// byte as the ISO-8859-1 character it stands for (a guide's node names).
function texteDeConsole(octets) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(octets);
  } catch {
    return new TextDecoder("iso-8859-1").decode(octets);
  }
}

function afficheConsole(octets) {
  elements.console.replaceChildren();
  for (const ligne of texteDeConsole(octets).split(/(?<=\n)/)) {
    const span = document.createElement("span");
    span.textContent = ligne;
    if (ligne.startsWith("Pagesmith error: unknown mnemonic")) span.className = "avertissement";
    else if (ligne.startsWith("Pagesmith error: ")) span.className = "erreur";
    elements.console.append(span);
  }
}

function afficheStatut(statut) {
  const sens = statut === 0 ? "converted" : statut === 1 ? "ended with an error" : "usage";
  elements.statut.textContent = `exit status ${statut}: ${sens}`;
  elements.statut.className = statut === 0 ? "reussi" : "echoue";
}

// A page's address in the preview, resolved against the page that holds the
// link, as a browser resolves it beside the page file.
function resoudLien(depuis, href) {
  const base = new URL(`file:///pages/${depuis.split("/").map(encodeURIComponent).join("/")}`);
  const url = new URL(href, base);
  if (url.protocol !== "file:" || !url.pathname.startsWith("/pages/")) return null;
  return decodeURIComponent(url.pathname.slice("/pages/".length));
}

function montrePage(nom) {
  const page = resultat.pages.find((p) => p.name === nom);
  elements.avis.hidden = true;
  for (const bouton of elements.pages.querySelectorAll("button")) {
    bouton.toggleAttribute("aria-current", bouton.dataset.nom === nom);
    if (bouton.dataset.nom === nom) bouton.setAttribute("aria-current", "page");
  }
  if (urlApercu) URL.revokeObjectURL(urlApercu);
  // A page file holds the guide's bytes, which are ISO-8859-1: shown as a
  // browser shows such a file.
  urlApercu = URL.createObjectURL(new Blob([page.bytes], { type: "text/html;charset=iso-8859-1" }));
  elements.cadre.dataset.nom = nom;
  elements.cadre.src = urlApercu;
}

// Links inside the preview lead to the other pages of the conversion; a link
// to a file that is not among them says so.
elements.cadre.addEventListener("load", () => {
  const doc = elements.cadre.contentDocument;
  if (!doc) return;
  doc.addEventListener("click", (event) => {
    const lien = event.target.closest && event.target.closest("a[href]");
    if (!lien) return;
    event.preventDefault();
    const href = lien.getAttribute("href");
    const cible = resoudLien(elements.cadre.dataset.nom, href);
    if (cible !== null && resultat.pages.some((p) => p.name === cible)) {
      montrePage(cible);
    } else {
      elements.avis.textContent =
        `This link points at "${href}", which is not among the pages of this guide ` +
        "(it may belong to another guide).";
      elements.avis.hidden = false;
    }
  });
});

function afficheResultat() {
  elements.resultat.hidden = false;
  afficheConsole(resultat.console);
  afficheStatut(resultat.status);
  elements.nombre.textContent = `(${resultat.pages.length})`;
  elements.pages.replaceChildren();
  for (const page of resultat.pages) {
    const item = document.createElement("li");
    const bouton = document.createElement("button");
    bouton.type = "button";
    bouton.textContent = page.name;
    bouton.dataset.nom = page.name;
    bouton.addEventListener("click", () => montrePage(page.name));
    item.append(bouton);
    elements.pages.append(item);
  }
  elements.telecharger.disabled = resultat.pages.length === 0;
  if (resultat.pages.length > 0) montrePage(resultat.pages[0].name);
  else {
    elements.cadre.removeAttribute("src");
    elements.avis.textContent = "No page was written.";
    elements.avis.hidden = false;
  }
  document.body.dataset.etat = "converti";
}

// Each run has a worker of its own, and so a fresh instance of the converter.
function convertit() {
  if (!guide) return;
  document.body.dataset.etat = "en-cours";
  elements.statut.textContent = "converting...";
  elements.statut.className = "";
  const travailleur = new Worker("convertisseur.js");
  travailleur.onmessage = (event) => {
    travailleur.terminate();
    if (event.data.failure) {
      elements.resultat.hidden = false;
      elements.console.textContent = `The converter could not run: ${event.data.failure}`;
      elements.statut.textContent = "not run";
      elements.statut.className = "echoue";
      document.body.dataset.etat = "echec";
      return;
    }
    resultat = event.data;
    afficheResultat();
  };
  travailleur.onerror = (event) => {
    travailleur.terminate();
    elements.resultat.hidden = false;
    elements.console.textContent = `The converter could not run: ${event.message}`;
    document.body.dataset.etat = "echec";
  };
  const copie = guide.bytes.slice(0);
  travailleur.postMessage({ guide: copie, name: guide.name, prefix: elements.prefixe.value }, [copie]);
}

async function prendFichier(fichier) {
  if (!fichier) return;
  guide = { name: fichier.name, bytes: await fichier.arrayBuffer() };
  elements.convertir.disabled = false;
  convertit();
}

elements.fichier.addEventListener("change", () => prendFichier(elements.fichier.files[0]));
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
elements.depot.addEventListener("drop", (event) => {
  event.preventDefault();
  prendFichier(event.dataTransfer.files[0]);
});

elements.telecharger.addEventListener("click", async () => {
  const zip = new JSZip();
  for (const page of resultat.pages) zip.file(page.name, page.bytes, { binary: true });
  const contenu = await zip.generateAsync({ type: "blob", compression: "DEFLATE" });
  const lien = document.createElement("a");
  lien.href = URL.createObjectURL(contenu);
  lien.download = `${guide.name.replace(/\.guide$/i, "") || "pages"}.zip`;
  document.body.append(lien);
  lien.click();
  lien.remove();
  setTimeout(() => URL.revokeObjectURL(lien.href), 10000);
});
