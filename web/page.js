// The page: takes one or more guides from the user, has a worker convert each
// of them, and shows what the command line would have left: the console
// lines with the exit status and what it means, the pages in the guide's
// order with a preview in which links between them (and between the guides
// converted together) work, and a zip of them all. Each concern is a module
// of its own, each wired by its installation below, and none importing one
// that imports it back (vue.js carries the requests to show a page or a
// guide): the run and its worker (tour.js, analyse.js), what the user
// gives (entree.js), the result on screen (resultat.js), the list
// (liste.js), the preview (apercu.js), the site of the run (arbre.js), the
// links (liens.js), the zip (zip.js); fichier.js, a classic script, speaks for a page opened from a
// file.
//
// For checks and other tools, the page states what it is doing on <body>:
//   data-etat  "en-cours" while guides are read and converted, "converti" when
//              every guide has been through the converter (whatever it said),
//              "refuse" when the prefix was refused, "annule" when Cancel
//              stopped a run before any guide was converted, "echec" when the
//              converter could not run at all, "fichier" when the page was
//              opened from a file and cannot run it;
//   data-zip   "en-cours" while the zip is built, "pret" once it was offered,
//              "annule" once its Cancel stopped it;
//   data-reserve "garde" once the run is kept in the browser, "restaure"
//              when it was brought back from there, "efface" once
//              forgotten, "refuse" when the browser refused to keep it;
// on #console, data-complet once every line of the guide shown is in it;
// on #trouves, data-fini once a search ended, and its property
// pagesTrouvees, the paths in the site of every page it found;
// on the preview's <body>, data-pagesmith-entiere once the whole of a large
// page is in it.
// and, after each run, window.pagesmithResult: { guides: [{ name, folder,
// status, console (Uint8Array), pages: [{ name, bytes }] in the guide's order,
// firstPage, words, absent: [{ name, why }], deadLinks: [{ page, label,
// command, target, group }] }], site: [path], siteFailure }, where words is
// what the page says of the result, absent the pages that are not in it,
// deadLinks the links that lead nowhere in the site (its links.tsv: page
// the path in the site of the page that holds it), site the paths of the
// site's files, which the zip holds, and siteFailure why the site could not
// be made, or null.
import { trouveElements } from "./commun.js";
import { depose, installeEntree, survole } from "./entree.js";
import { installeResultat } from "./resultat.js";
import { installeApercu } from "./apercu.js";
import { installeListe } from "./liste.js";
import { installeRecherche } from "./recherche.js";
import { installeTour, restaure } from "./tour.js";
import { installeVue } from "./vue.js";
import { installeZip } from "./zip.js";

// No module touches the document when imported: each is wired here, once
// the elements are found, and the run kept is brought back last.
trouveElements();
installeEntree();
installeResultat();
installeApercu({ depose, survole });
installeVue();
installeListe();
installeRecherche();
installeTour();
installeZip();
restaure();

// Served, the page keeps its files with a service worker, so that it
// converts offline too.
if (location.protocol !== "file:" && "serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js").catch(() => {
    // Without it the page works as long as the network does.
  });
}
