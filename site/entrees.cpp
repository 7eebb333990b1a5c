// The program's own pages: the collection's index (OUTPUT/index.html), each
// guide's entry (index.html in its folder, which opens its first page), and
// the report of the links that lead nowhere, for people (links.html) and for
// programs (links.tsv, one link a line). Modern HTML, readable on a phone,
// light and dark.
#include "entrees.h"

#include "adresses.h"
#include "etat.h"

#include <cstdio>
#include <iterator>
#include <map>

// Writes a page down to the opened main element; the page's own content follows, then
// finDePageDuSite. titre goes in as it is, so the caller passes text already escaped for HTML.
// racine is put before each address of the navigation bar, so it is empty for a page at the top of
// OUTPUT and must end in a slash otherwise: "../" gives "../search.html". styleEnPlus comes after
// the common rules, so at equal specificity its own rules win.
std::string debutDePageDuSite(const std::string& titre, const std::string& racine,
                              std::string_view styleEnPlus) {
    // On a narrow screen the table's head is moved out of sight and each cell shows its data-l
    // attribute before its content. A cell written without data-l would have no heading there, so
    // the rows composed below all carry it, with a wording close to that of their column.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
           titre +
           "</title>\n<style>\n"
           ":root{color-scheme:light "
           "dark;background:Canvas;color:CanvasText;font-family:system-ui,sans-serif;line-height:1."
           "5}\n"
           "body{margin:0 auto;max-width:60rem;padding:1rem}\n"
           "a{color:#0645ad}a:visited{color:#5a3696}\n"
           "@media (prefers-color-scheme:dark){a{color:#8ab4f8}a:visited{color:#c58af9}}\n"
           "table{border-collapse:collapse;width:100%}\n"
           "th,td{text-align:left;padding:.4rem .5rem;border-bottom:1px solid GrayText;"
           "vertical-align:top;overflow-wrap:anywhere}\n"
           "td.n,th.n{text-align:right}\n"
           "th{overflow-wrap:normal}\n"
           "nav a,td a{display:inline-block;min-height:24px;padding:2px 0}\n"
           "code{overflow-wrap:anywhere}\n"
           "@media (max-width:40rem){table,thead,tbody,tr,th,td{display:block}"
           "thead{position:absolute;left:-9999px}tr{border-bottom:1px solid GrayText;"
           "padding:.5rem 0}td{border:0;padding:.1rem 0}td.n{text-align:left}"
           "td[data-l]::before{content:attr(data-l) \": \";font-weight:600}}\n"
           "tr:target{outline:3px solid "
           "currentColor;outline-offset:2px}\ninput,button{font:inherit}\n" +
           std::string(styleEnPlus) + "</style>\n</head>\n<body>\n<header>\n<nav><a href=\"" +
           racine + "index.html\">Guides</a> · <a href=\"" + racine +
           "search.html\">Search</a> · <a href=\"" + racine +
           "links.html\">Links that lead nowhere</a></nav>\n</header>\n<main>\n";
}

static std::string debutDePage(const std::string& titre, const std::string& racine) {
    return debutDePageDuSite(titre, racine);
}

// Closes main, body and html, which debutDePageDuSite leaves open.
constexpr std::string_view finDePage = "</main>\n</body>\n</html>\n";

std::string_view finDePageDuSite() {
    return finDePage;
}

// The anchor is made from the guide's folder path and the link's rank alone, so it does not change
// when other guides come or go. The path is hashed with 32-bit FNV-1a, which keeps the anchor
// short and free of characters that an id or an address would need escaped. k counts from 0 and
// the anchor from 1: k = 0 gives "d", eight hexadecimal digits, then "-1".
std::string ancreDuLienMort(const Guide& guide, std::size_t k) {
    std::uint32_t h = 0x811c9dc5U;
    for (const char c : guide.sortie) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and the
        // same path would give another anchor on another system. The product wraps modulo 2^32, as
        // the hash needs.
        h = (h ^ static_cast<unsigned char>(c)) * 0x01000193U;
    }
    // The longest text is 1 + 8 + 1 characters, up to 20 digits for a 64-bit rank, and the final
    // null: 31 in all.
    char texte[32];
    std::snprintf(texte, sizeof texte, "d%08x-%zu", static_cast<unsigned>(h), k + 1);
    return texte;
}

// Climbs from the page to OUTPUT, one "../" for each slash of the page's path, then goes down to
// fichier: from "a/b.guide/x.html", "links.html" becomes "../../links.html". fichier is appended
// without any encoding.
std::string adresseDepuisLaPage(const Guide& guide, const Noeud& depuis,
                                const CheminRelatif& fichier) {
    std::string adresse;
    for (const char c : cheminDeLaPage(guide, depuis)) {
        if (c == '/') {
            adresse += "../";
        }
    }
    return adresse + fichier;
}

// A guide's first page, or null when it has none.
static const Noeud* premierePage(const Guide& g) {
    // Nodes are tried in the guide's order, passing over those without a page. The pointer
    // returned points into g.noeuds, so it holds only as long as that vector is not changed.
    for (const Noeud& n : g.noeuds) {
        if (!n.page.empty()) {
            return &n;
        }
    }
    return nullptr;
}

// Only 1 takes the singular; zero reads "0 guides".
static std::string nombres(std::size_t n, const char* un, const char* plusieurs) {
    return std::to_string(n) + " " + (n == 1 ? un : plusieurs);
}

// From a guide's folder to OUTPUT.
static std::string versLaRacine(const Guide& g) {
    // One step leaves the guide's own folder, then one more for each folder above it:
    // "Utils/x.guide" gives "../../".
    std::string chemin = "../";
    for (const char c : g.sortie) {
        if (c == '/') {
            chemin += "../";
        }
    }
    return chemin;
}

// The entry sends the reader to the first page at once by a refresh of zero seconds, and holds a
// plain link for a browser that does not follow it. The address has no folder in front because the
// entry stands in the same folder as the pages.
std::string pageDEntreeDuGuide(const Guide& g) {
    const Noeud* premier = premierePage(g);
    if (premier == nullptr) {
        // An empty text tells the caller that there is no page to open.
        return {};
    }
    const std::string adresse = enAdresse(premier->page + ".html");
    const std::string titre = enHtml(nomDe(g.source), true);
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n"
           "<meta http-equiv=\"refresh\" content=\"0; url=" +
           adresse + "\">\n<title>" + titre + "</title>\n</head>\n<body>\n<main>\n<p><a href=\"" +
           adresse + "\">Open " + titre + "</a></p>\n<p><a href=\"" + versLaRacine(g) +
           "search.html\">Search every guide</a></p>\n</main>\n</body>\n</html>\n";
}

// liensMorts runs parallel to guides: entry i is the count for guides[i], so it must have at least
// as many entries.
std::string indexDeLaCollection(const std::vector<Guide>& guides,
                                const std::vector<std::size_t>& liensMorts) {
    std::string html = debutDePage("Guides", "");
    std::size_t convertis = 0;
    std::size_t pages = 0;
    for (const Guide& g : guides) {
        // A guide that failed is counted along with the pages it has; a refused one gets its row
        // below but is left out of these totals.
        if (g.etat == EtatDuGuide::converti || g.etat == EtatDuGuide::echoue) {
            ++convertis;
            for (const Noeud& n : g.noeuds) {
                pages += n.page.empty() ? 0 : 1;
            }
        }
    }
    html += "<h1>Guides</h1>\n<p>" + nombres(convertis, "guide", "guides") + ", " +
            nombres(pages, "page", "pages") +
            ".</p>\n<form action=\"search.html\" method=\"get\" role=\"search\">"
            "<label for=\"q\">Search every page</label> <input type=\"search\" id=\"q\" "
            "name=\"q\"> <button type=\"submit\">Search</button></form>\n";
    // Indices are kept rather than guides, since liensMorts is read by the same index. The map
    // sorts the sections by folder path, the empty path first, and within a folder the guides stay
    // in the order received.
    std::map<CheminRelatif, std::vector<std::size_t>> parDossier;
    for (std::size_t i = 0; i < guides.size(); ++i) {
        parDossier[dossierDe(guides[i].source)].push_back(i);
    }
    for (const auto& [dossier, membres] : parDossier) {
        html += "<section>\n<h2>" +
                (dossier.empty() ? std::string("Top folder") : enHtml(dossier, true)) +
                "</h2>\n<table>\n<thead><tr><th scope=\"col\">Guide</th>"
                "<th scope=\"col\">First node</th><th scope=\"col\" class=\"n\">Pages</th>"
                "<th scope=\"col\" class=\"n\">Warnings</th>"
                "<th scope=\"col\" class=\"n\">Links that lead nowhere</th></tr></thead>\n"
                "<tbody>\n";
        for (const std::size_t i : membres) {
            const Guide& g = guides[i];
            const Noeud* premier = premierePage(g);
            std::size_t nombreDePages = 0;
            for (const Noeud& n : g.noeuds) {
                nombreDePages += n.page.empty() ? 0 : 1;
            }
            const std::string nom = enHtml(nomDe(g.source), true);
            html += "<tr><td data-l=\"Guide\">";
            // The link depends on there being a page, not on the guide's state, so a failed guide
            // that has pages can be opened and still shows its reason.
            if (premier != nullptr) {
                html +=
                    "<a href=\"" + enAdresse(cheminDeLaPage(g, *premier)) + "\">" + nom + "</a>";
            } else {
                html += nom;
            }
            if (g.etat == EtatDuGuide::echoue || g.etat == EtatDuGuide::refuse) {
                html += " <strong>(" +
                        std::string(g.etat == EtatDuGuide::refuse ? "not converted" : "failed") +
                        ": " + enHtml(g.raison, true) + ")</strong>";
            }
            // A node without a title is shown by its name. Both are the guide's bytes, read as
            // ISO-8859-1, whereas paths are passed to enHtml as file names.
            html +=
                "</td><td data-l=\"First node\">" +
                (premier != nullptr ? enHtml(premier->titre.empty() ? premier->nom : premier->titre)
                                    : std::string()) +
                "</td><td data-l=\"Pages\" class=\"n\">" + std::to_string(nombreDePages) +
                "</td><td data-l=\"Warnings\" class=\"n\">" + std::to_string(g.avertissements) +
                "</td><td data-l=\"Links that lead nowhere\" class=\"n\">" +
                std::to_string(liensMorts[i]) + "</td></tr>\n";
        }
        html += "</tbody>\n</table>\n</section>\n";
    }
    html += finDePage;
    return html;
}

// Each kind of link that leads nowhere: its words in the report, and its
// code in the TSV.
struct NomsDUneSorte {
    SorteDeLien sorte;
    const char* nom;
    const char* code;
};
// The order is free except for the last entry, which nomsDe falls back on. Each wording must begin
// with a lower-case ASCII letter, because ecritRapport capitalises it by arithmetic, and the codes
// go into the TSV unescaped, so they must hold no tab or line end.
constexpr NomsDUneSorte nomsDesSortes[] = {
    {SorteDeLien::noeudManquant, "node missing from its guide", "missing-node"},
    {SorteDeLien::guideAbsent, "guide not in the collection", "missing-guide"},
    {SorteDeLien::pasUnGuide, "file that is not a guide", "not-a-guide"},
    {SorteDeLien::commande, "command the pages cannot run", "command"},
    {SorteDeLien::vivant, "page", "page"},
};

static const NomsDUneSorte& nomsDe(SorteDeLien sorte) {
    for (const NomsDUneSorte& noms : nomsDesSortes) {
        if (noms.sorte == sorte) {
            return noms;
        }
    }
    return nomsDesSortes[std::size(nomsDesSortes) - 1];
}

const char* nomDeLaSorte(SorteDeLien sorte) {
    return nomsDe(sorte).nom;
}

// A field of the TSV: backslashes, tabs and line ends as escapes, in UTF-8.
static std::string champTsv(std::string_view texte, bool nomDeFichier = false) {
    // The backslash is escaped too, so that a reader can undo the escapes: a tab becomes a
    // backslash and a t, while a backslash followed by a t in the text becomes two backslashes and
    // a t. A file name's bytes are kept; other text is turned from ISO-8859-1 into UTF-8, so the
    // byte E9 becomes C3 A9.
    std::string champ;
    for (const char c : nomDeFichier ? std::string(texte) : depuisLatin1(texte)) {
        if (c == '\\') {
            champ += "\\\\";
        } else if (c == '\t') {
            champ += "\\t";
        } else if (c == '\n') {
            champ += "\\n";
        } else if (c == '\r') {
            champ += "\\r";
        } else {
            champ += c;
        }
    }
    return champ;
}

// Why nothing in the collection answers a link, in a sentence.
static std::string pourquoi(const LienMort& m) {
    // The sentence returned is already HTML, its variable parts escaped here, so the caller must
    // not escape it again.
    const std::string nom = enHtml(nomDeLaCible(m.cible));
    switch (m.sorte) {
    case SorteDeLien::noeudManquant:
        return "No page of the guide it names has the node <code>" + nom + "</code>.";
    case SorteDeLien::guideAbsent:
        return "<code>" + nom + "</code> names a guide that is not in the collection.";
    case SorteDeLien::pasUnGuide:
        return "<code>" + nom +
               "</code> names a file of the collection that is not a guide nor text (a picture "
               "or another file).";
    case SorteDeLien::commande:
        return "<code>" + enHtml(m.commande) +
               "</code> runs a command on the guide's system, which a page cannot do.";
    case SorteDeLien::vivant:
        break;
    }
    return {};
}

// The report is written as it is composed, a row at a time: a collection's
// links that lead nowhere may be millions.
void ecritRapport(const std::vector<Guide>& guides, const ParcoursDesMorts& morts,
                  std::size_t nombre, std::size_t textes, std::ostream* html, std::ostream* tsv) {
    // A stream without a buffer is in a failed state from the start and drops what is sent to it,
    // so an output that is not wanted needs no test at each write.
    std::ostream nulle(nullptr);
    std::ostream& h = html != nullptr ? *html : nulle;
    std::ostream& t = tsv != nullptr ? *tsv : nulle;
    h << debutDePage("Links that lead nowhere", "");
    // These eight columns must stay in the order in which the rows below write their fields.
    t << "kind\tguide\tpage\tcommand\tlabel\ttarget\taddress\trow\n";
    h << "<h1>Links that lead nowhere</h1>\n<p>" + nombres(nombre, "link leads", "links lead") +
             " nowhere. The same list, one link a line, is in <a "
             "href=\"links.tsv\">links.tsv</a>."
             "</p>\n<p>" +
             nombres(textes, "linked text file opens", "linked text files open") +
             " as a page of the site.</p>\n";
    // Gives the order of the sections, and so that of the TSV's lines, which are written in the
    // same passes.
    const SorteDeLien sortes[] = {SorteDeLien::noeudManquant, SorteDeLien::guideAbsent,
                                  SorteDeLien::pasUnGuide, SorteDeLien::commande};
    // Each kind's count, the links gone through once for all.
    std::size_t parSorte[std::size(sortes) + 1] = {};
    // The counts are needed before the rows, as each heading shows its own. morts is called here
    // and again for each kind that has links, so it must give the same links every time. The array
    // has one place more than sortes, for vivant; a kind's number is its index, so it must stay
    // below 5.
    morts([&](const LienMort& m) { ++parSorte[static_cast<std::size_t>(m.sorte)]; });
    for (const SorteDeLien sorte : sortes) {
        const std::size_t deCetteSorte = parSorte[static_cast<std::size_t>(sorte)];
        std::string titre = nomDeLaSorte(sorte);
        // Turns "node missing" into "Node missing": 'n' - 'a' + 'A' is 'N'.
        titre[0] = static_cast<char>(titre[0] - 'a' + 'A');
        h << "<section>\n<h2>" + titre + " (" + std::to_string(deCetteSorte) + ")</h2>\n";
        if (deCetteSorte == 0) {
            h << "<p>None.</p>\n</section>\n";
            continue;
        }
        h << "<table>\n<thead><tr><th scope=\"col\">Guide</th><th scope=\"col\">Page</th>"
             "<th scope=\"col\">Label</th><th scope=\"col\">Target as written</th>"
             "<th scope=\"col\">Why nothing answers</th></tr></thead>\n<tbody>\n";
        // Each pass keeps one kind and passes over the others, which costs more reading but spares
        // holding or sorting the links in memory.
        morts([&](const LienMort& l) {
            if (l.sorte != sorte) {
                return;
            }
            // A link holds indices, so guides and their nodes must be in the same order as when
            // the links were gathered.
            const Guide& g = guides[l.guide];
            const Noeud& n = g.noeuds[l.page];
            const CheminRelatif page = cheminDeLaPage(g, n);
            // The null stream would drop the row anyway; the test spares composing it, for every
            // link of a large collection.
            if (html != nullptr) {
                // The anchor becomes the row's id, so an address ending in it opens the report at
                // that row, which the style sheet outlines. A link without an anchor gets no id,
                // rather than an empty one.
                h << "<tr" + (l.ancre.empty() ? std::string() : " id=\"" + l.ancre + "\"") +
                         "><td data-l=\"Guide\">" + enHtml(g.source, true) +
                         "</td><td data-l=\"Page\"><a href=\"" + enAdresse(page) + "\">" +
                         enHtml(n.titre.empty() ? n.nom : n.titre) +
                         "</a></td><td data-l=\"Label\">" + enHtml(l.libelle) +
                         "</td><td data-l=\"Target\"><code>" + enHtml(l.commande) + " " +
                         enHtml(l.cible) + "</code>" +
                         (l.adresse.empty()
                              ? std::string()
                              : "<br>address: <code>" + enHtml(l.adresse) + "</code>") +
                         "</td><td data-l=\"Why\">" + pourquoi(l) + "</td></tr>\n";
            }
            if (tsv != nullptr) {
                // Paths and the address are passed as file names, which keeps their bytes; the
                // command, label and target are converted from the guide's ISO-8859-1. The last
                // field is the row's anchor in links.html.
                t << std::string(nomsDe(sorte).code) + '\t' + champTsv(g.source, true) + '\t' +
                         champTsv(page, true) + '\t' + champTsv(l.commande) + '\t' +
                         champTsv(l.libelle) + '\t' + champTsv(l.cible) + '\t' +
                         champTsv(l.adresse, true) + '\t' + l.ancre + '\n';
            }
        });
        h << "</tbody>\n</table>\n</section>\n";
    }
    h << finDePage;
}
