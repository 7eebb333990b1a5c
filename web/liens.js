// The links of the run's pages as the site's program followed them: those
// that lead nowhere, from its links.tsv, each with its guide for the links
// report, and for each guide how many links its pages hold and how many
// links of the other guides open one of its pages.
import { elements, etat, parTranches, pluriel } from "./commun.js";

// links.tsv's kinds, each the group the page shows it in.
const GROUPE_DE_SORTE = {
  "missing-node": "noeud",
  "missing-guide": "guide",
  "not-a-guide": "fichier",
  command: "commande",
};

// A field of links.tsv: backslash, tab and line ends written as escapes.
const CHAMP = { "\\\\": "\\", "\\t": "\t", "\\n": "\n", "\\r": "\r" };
const champ = (texte) => texte.replace(/\\[\\tnr]/g, (e) => CHAMP[e]);

export async function suitLesLiens() {
  const parDossier = new Map(etat.guides.map((g) => [g.folder, g]));
  for (const g of etat.guides) {
    g.deadLinks = [];
    g.liensVenus = 0;
    g.guidesVises = 0;
    g.nombreDeLiens = 0;
  }
  const site = etat.site;
  if (!site || site.failure) return;
  for (const l of site.liens) {
    const g = parDossier.get(l.guide);
    if (g) {
      g.nombreDeLiens = l.count;
      g.guidesVises = l.to.filter(([vers]) => vers !== l.guide && parDossier.has(vers)).length;
    }
    for (const [vers, n] of l.to) {
      const autre = parDossier.get(vers);
      if (autre) autre.liensVenus += n;
    }
  }
  const lignes = site.tsv.split("\n").slice(1);
  await parTranches(lignes, (ligne) => {
    if (ligne === "") return;
    const [sorte, guide, page, commande, label, target, , row] = ligne.split("\t").map(champ);
    const g = parDossier.get(guide);
    if (!g) return;
    g.deadLinks.push({ page, label, command: commande, target, row, group: GROUPE_DE_SORTE[sorte] || "noeud" });
  });
}

// The dead link of the page shown in the site at `page` whose address
// (href) opens its row of the report, or else whose label is `label`, or
// undefined. A page may hold several dead links of one label (a missing
// guide and a command both labelled "more"); by the label alone, which of
// them was clicked is not known, and none is given rather than the wrong
// one.
export function lienMort(guide, page, label, href = "") {
  const row = /^(?:\.\.\/)*links\.html#(.+)$/.exec(href);
  const parLaLigne = row && (guide.deadLinks || []).find((l) => l.page === page && l.row === row[1]);
  if (parLaLigne) return parLaLigne;
  const ceux = (guide.deadLinks || []).filter((l) => l.page === page && l.label === label);
  const premier = ceux[0];
  const memes = ceux.every(
    (l) => l.group === premier.group && l.command === premier.command && l.target === premier.target,
  );
  return memes ? premier : undefined;
}

// The guide a set of guides opens on, by its index: its contents, which
// is the guide that links to the most other guides of the set; else the
// one named like the folder they came in, else one named Contents, Index
// or Main; else the first that has a page. Between guides that link to as
// many others, the one so named, then the one the others link to most.
const NOMS_DE_SOMMAIRE = ["contents", "index", "main"];
export function guidePrincipal(dossier) {
  const bons = etat.guides.map((g, i) => [g, i]).filter(([g]) => !g.echec && g.pages.length > 0);
  if (bons.length === 0) return 0;
  const base = (g) => g.name.toLowerCase().replace(/\.guide$/, "");
  const nom = dossier.toLowerCase();
  const rangDuNom = (g) => {
    if (nom !== "" && base(g) === nom) return 0;
    const k = NOMS_DE_SOMMAIRE.indexOf(base(g));
    return k < 0 ? NOMS_DE_SOMMAIRE.length + 1 : k + 1;
  };
  let meilleur = bons[0];
  const avant = ([g, i], [h, j]) =>
    (g.guidesVises || 0) !== (h.guidesVises || 0)
      ? (g.guidesVises || 0) > (h.guidesVises || 0)
      : rangDuNom(g) !== rangDuNom(h)
        ? rangDuNom(g) < rangDuNom(h)
        : (g.liensVenus || 0) !== (h.liensVenus || 0)
          ? (g.liensVenus || 0) > (h.liensVenus || 0)
          : i < j;
  for (const b of bons) if (avant(b, meilleur)) meilleur = b;
  return meilleur[1];
}

// The groups of the links that lead nowhere, as the site's report has them.
const GROUPES = {
  noeud: "Links to nodes missing from their guide",
  guide: "Links to guides that are not in the set",
  fichier: "Links to files that are not guides (pictures...)",
  commande: "Commands, which the pages cannot run (system, rx...)",
};

// The links report of the run: every link that leads to no page, by group,
// each with its guide and page, its label and its target, made a slice at
// a time.
export async function afficheLiens() {
  const morts = etat.guides.flatMap((g) => (g.deadLinks || []).map((l) => ({ ...l, guide: g })));
  elements["liens-titre"].textContent =
    morts.length === 0
      ? "Links: every link leads to a page of the guides converted"
      : `Links report: ${pluriel(morts.length, "link")} ${morts.length === 1 ? "leads" : "lead"} nowhere in the site`;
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
    await parTranches(ceux.slice(0, 2000), (l) => {
      const item = document.createElement("li");
      const page = document.createElement("code");
      page.textContent = l.page;
      const cible = document.createElement("code");
      cible.textContent = l.group === "commande" ? `${l.command} ${l.target}` : l.target;
      item.append(page, `: "${l.label}" to `, cible);
      liste.append(item);
    });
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
  elements.liens.hidden = etat.guides.every((g) => !g.nombreDeLiens);
  return morts.length;
}
