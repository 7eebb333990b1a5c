// The linked text files as pages: read once each, told from pictures and
// programs by their bytes, and written as the site's own pages (language,
// character set, viewport, light and dark), the text escaped and shown as it
// stands, line for line.
#include "textes.h"

#include "rapport.h"

#include "adresses.h"
#include "entrees.h"
#include "etat.h"
#include "travaux.h"

#include <fstream>

constexpr std::uintmax_t tailleMaximaleDUnTexte = std::uintmax_t{8} * 1024 * 1024;

bool estDuTexte(std::string_view octets) {
    std::size_t imprimables = 0;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet == 0) {
            return false;
        }
        if ((octet >= 0x20 && octet < 0x7F) || octet >= 0xA0 || octet == '\n' || octet == '\r' ||
            octet == '\t' || octet == '\f' || octet == 0x1B) {
            ++imprimables;
        }
    }
    return imprimables * 100 >= octets.size() * 95;
}

TextesLies::TextesLies(fs::path racine, fs::path sortie, const std::vector<Guide>& guides,
                       const std::set<CheminRelatif>& fichiers)
    : racine_(std::move(racine)), sortie_(std::move(sortie)), fichiers_(fichiers) {
    for (const Guide& g : guides) {
        prises_.insert(g.sortie);
    }
    for (const char* nom :
         {"index.html", "links.html", "links.tsv", "search.html", "search", nomDuDossierDEtat}) {
        prises_.insert(nom);
    }
}

// Whether the path, or a folder above it, is taken.
static bool estPris(const std::set<CheminRelatif>& prises, const CheminRelatif& chemin) {
    for (CheminRelatif c = chemin; !c.empty(); c = dossierDe(c)) {
        if (prises.count(c) != 0) {
            return true;
        }
    }
    return false;
}

bool TextesLies::adresse(const Guide& guide, const Noeud& depuis, const CheminRelatif& fichier,
                         std::string& adresse) {
    if (racine_.empty() || fichier.empty()) {
        return false;
    }
    CheminRelatif page;
    {
        const std::lock_guard<std::mutex> garde(verrou_);
        if (refuses_.count(fichier) != 0) {
            return false;
        }
        const auto connu = pages_.find(fichier);
        if (connu != pages_.end()) {
            page = connu->second.page;
        }
    }
    if (page.empty()) {
        // Read and told apart without the lock, so that the threads read
        // their files at once: what comes of a file does not depend on
        // which thread reads it, and the first to say is kept.
        page = fichier + ".html";
        std::error_code erreur;
        const fs::path source = sous(racine_, fichier);
        std::string octets;
        const bool lisible = fs::file_size(source, erreur) <= tailleMaximaleDUnTexte && !erreur &&
                             litFichierEntier(source, octets);
        const bool refuse = !lisible || !estDuTexte(octets) || estPris(prises_, page) ||
                            (fichiers_.count(page) == 0 && fs::exists(sous(sortie_, page), erreur));
        const std::lock_guard<std::mutex> garde(verrou_);
        if (refuse) {
            refuses_.insert(fichier);
            return false;
        }
        pages_.emplace(fichier, PageDeTexte{fichier, page, std::move(octets)});
    }
    adresse = adresseDepuisLaPage(guide, depuis, enAdresse(page));
    return true;
}

std::vector<const PageDeTexte*> TextesLies::pages() const {
    std::vector<const PageDeTexte*> liste;
    for (const auto& [chemin, page] : pages_) {
        liste.push_back(&page);
    }
    return liste;
}

std::string pageDuTexte(const PageDeTexte& page) {
    std::string racine;
    for (const char c : page.page) {
        if (c == '/') {
            racine += "../";
        }
    }
    const std::string nom = enHtml(nomDe(page.source), true);
    std::string html = debutDePageDuSite(
        nom, racine, "pre{white-space:pre-wrap;overflow-wrap:anywhere;font-size:.9rem}\n");
    html += "<h1>" + nom + "</h1>\n<p>A text file of the collection: <code>" +
            enHtml(page.source, true) + "</code></p>\n<pre>";
    // Line by line, each line's end (a carriage return before its line
    // feed too) its own.
    std::string_view reste = page.texte;
    while (!reste.empty()) {
        std::size_t fin = reste.find('\n');
        fin = fin == std::string_view::npos ? reste.size() : fin;
        std::string_view ligne = reste.substr(0, fin);
        if (!ligne.empty() && ligne.back() == '\r') {
            ligne.remove_suffix(1);
        }
        html += enHtml(ligne);
        if (fin < reste.size()) {
            html += '\n';
            ++fin;
        }
        reste.remove_prefix(fin);
    }
    html += "</pre>\n";
    html += finDePageDuSite();
    return html;
}

void TextesLies::ecris(std::set<CheminRelatif>& fichiers, const std::set<CheminRelatif>& precedents,
                       unsigned travaux) {
    std::error_code erreur;
    // Written on the threads, what came of each said in order.
    const std::vector<const PageDeTexte*> liste = pages();
    std::vector<char> ecrites(liste.size(), 0);
    std::vector<std::string> raisons(liste.size());
    repartis(travaux, liste.size(), [&](std::size_t k) {
        const fs::path ou = sous(sortie_, liste[k]->page);
        std::error_code ignore;
        fs::create_directories(ou.parent_path(), ignore);
        if (!estArrete()) {
            ecrites[k] = ecritFichierEntier(ou, pageDuTexte(*liste[k]), raisons[k],
                                            precedentDans(precedents, liste[k]->page))
                             ? 1
                             : 2;
        }
    });
    for (std::size_t k = 0; k < liste.size(); ++k) {
        if (ecrites[k] == 1) {
            fichiers.insert(liste[k]->page);
        } else if (ecrites[k] == 0 || estArrete()) {
            continue;
        } else if (disqueEstPlein()) {
            arrete(raisons[k]);
        } else {
            signale("pagesmith-site: " + raisons[k]);
        }
    }
    // The text pages of the previous run that no link names now.
    for (const CheminRelatif& f : precedents) {
        const bool page = f.size() > 5 && f.compare(f.size() - 5, 5, ".html") == 0;
        if (page && !estPris(prises_, f) && pages_.count(f.substr(0, f.size() - 5)) == 0) {
            fs::remove(sous(sortie_, f), erreur);
            fichiers.erase(f);
        }
    }
}
