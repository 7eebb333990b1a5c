// The converter's records, in a conversion's process: each page about to be
// created, each page begun, its title and its links, each warning and
// failure, written as they come to the file that the environment names,
// emptied as the conversion begins. A
// record is a letter (P: a page about to be created, N: node, T: title,
// L: link, W: a warning, E: a failure, its kind and path, Z: the end of the
// run) and its words, each as its length, a colon and its bytes; a line feed
// ends it. The file is written out before each page is created, so that a
// process that is ended on the way names every page that it created. The
// last record, Z, is written as the process ends, unless a write failed
// before it: records without it are not a run's whole account, and the
// program converts the guide again. Where a page's first record cannot be
// written, the process ends before it creates the page.
//
// Beside them, the text that each page shows (what the search finds), taken
// from the bytes the page writer writes out: the body between its <PRE> and
// </PRE>, without tags, its entities as the bytes they show. Each page's
// text is one field (its length, a colon, its bytes, a line feed), in the
// order of the pages' N records, written when the next page begins or the
// run ends.
//
// And beside both, for the search (recherche.h): the guide's texts' file,
// a page's line as each page ends, and the words of its pages, folded as
// the search folds them, once the run ends. Both files are emptied as the
// conversion begins and made whole only as it ends, so that neither
// outlives the pages it speaks of.
#include "releve.h"

#include "etat.h"
#include "processus.h"
#include "recherche.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

static std::FILE* fichierOuvert = nullptr;
static std::FILE* fichierDesMots = nullptr;
static std::FILE* fichierDesTextes = nullptr;
// The command line's prefix, and the guide's folder in OUTPUT that it ends
// with, its pages' paths beginning with it.
static std::string prefixeDuGuide;
static std::string debutDesPages;

void prepareLesTextesCherches(std::string_view prefixe) {
    prefixeDuGuide = prefixe;
}

// The folder whose records the environment names is the one that ends the
// prefix, after one of its slashes; the texts' file is left empty (and the
// run writes it) where none is.
static std::FILE* ouvreLesTextesCherches() {
    std::FILE* fichier = ouvreAPresDuReleve(suffixeDesTextes);
    const std::string nom = nomDuReleve();
    std::string_view avant = prefixeDuGuide;
    if (fichier == nullptr || avant.empty() || avant.back() != '/') {
        return fichier;
    }
    avant.remove_suffix(1);
    for (std::size_t barre = avant.rfind('/'); barre != std::string_view::npos;
         barre = barre == 0 ? std::string_view::npos : avant.rfind('/', barre - 1)) {
        const std::string dossier(avant.substr(barre + 1));
        if (depuisChemin(cheminDuReleve(fs::path(), dossier).filename()) == nom) {
            debutDesPages = dossier.empty() ? "" : dossier + "/";
            const std::string debut = debutDesTextes(depuisChemin(fs::path(nom).stem()));
            std::fwrite(debut.data(), 1, debut.size(), fichier);
            return fichier;
        }
    }
    std::fclose(fichier);
    return nullptr;
}

static void termineLesMots();

// The end of the run's records, as the process ends: the pages' words
// first, so that a run whose records are whole has its words written.
static void termineLeReleve() {
    termineLesMots();
    if (std::ferror(fichierOuvert) == 0) {
        std::fputs("Z\n", fichierOuvert);
    }
    std::fclose(fichierOuvert);
}

std::FILE* commenceLeReleve() {
    static std::FILE* fichier = [] {
        fichierOuvert = ouvreLeReleve();
        if (fichierOuvert != nullptr) {
            fichierDesMots = ouvreAPresDuReleve(suffixeDesMots);
            fichierDesTextes = ouvreLesTextesCherches();
            std::atexit(termineLeReleve);
        }
        return fichierOuvert;
    }();
    return fichier;
}

static void ecritChamp(std::FILE* fichier, std::string_view champ) {
    const LongueurDeMot longueur = longueurDeMot(champ.size());
    std::fwrite(longueur.octets, 1, longueur.longueur, fichier);
    if (!champ.empty()) {
        std::fwrite(champ.data(), 1, champ.size(), fichier);
    }
}

void releveCreation(std::string_view nomDePage) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('P', fichier);
        ecritChamp(fichier, nomDePage);
        std::fputc('\n', fichier);
        // A page that its records could not name is not created: the run
        // ends here, its records without their end.
        if (std::fflush(fichier) != 0 || std::ferror(fichier) != 0) {
            std::_Exit(1);
        }
    }
}

// The text a page shows, from its HTML.
static std::string texteMontre(std::string_view html) {
    constexpr std::string_view debut = "<PRE>\n";
    constexpr std::string_view fin = "</PRE>";
    std::size_t de = html.find(debut);
    if (de == std::string_view::npos) {
        return {};
    }
    de += debut.size();
    std::size_t a = html.rfind(fin);
    if (a == std::string_view::npos || a < de) {
        a = html.size();
    }
    std::string texte;
    texte.reserve(a - de);
    for (std::size_t i = de; i < a; ++i) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t ferme = html.find('>', i);
            i = ferme == std::string_view::npos ? a : ferme;
        } else if (c == '&') {
            const std::string_view reste = html.substr(i);
            if (reste.substr(0, 5) == "&amp;") {
                texte += '&';
                i += 4;
            } else if (reste.substr(0, 4) == "&lt;") {
                texte += '<';
                i += 3;
            } else if (reste.substr(0, 4) == "&gt;") {
                texte += '>';
                i += 3;
            } else {
                texte += c;
            }
        } else {
            texte += c;
        }
    }
    return texte;
}

// The bytes of the page being written, and whether a page was begun; its
// node's name, page and title, for its words.
struct PageEnCours {
    std::string octets;
    bool commencee = false;
    std::FILE* fichier = nullptr;
    bool ouvert = false;
    std::string nom;
    std::string page;
    std::string titre;
    PlieurDeMots plieur;
    std::set<std::string> pagesVues;
    // A page that a later node creates again, or a text not written: the
    // words are left to the run, which folds them from the text it reads.
    bool motsEnDefaut = false;

    void termine() {
        if (!commencee) {
            return;
        }
        commencee = false;
        if (!ouvert) {
            ouvert = true;
            fichier = ouvreLeTexteDuReleve();
        }
        const std::string texte = texteMontre(octets);
        if (fichier != nullptr) {
            ecritChamp(fichier, texte);
            std::fputc('\n', fichier);
            std::fflush(fichier);
        }
        motsEnDefaut = motsEnDefaut || fichier == nullptr || std::ferror(fichier) != 0;
        if (!page.empty() && !motsEnDefaut) {
            motsEnDefaut = !pagesVues.insert(page).second;
            const std::string& montre = titre.empty() ? nom : titre;
            plieur.ajoute(texte, montre);
            if (fichierDesTextes != nullptr) {
                const std::string js = texteDeLaPage(montre, debutDesPages + page + ".html", texte);
                std::fwrite(js.data(), 1, js.size(), fichierDesTextes);
            }
        }
        octets.clear();
    }
};

// Kept to the end of the process: the last page's text is written out by
// the run's exit.
static PageEnCours& pageEnCours() {
    static PageEnCours* page = new PageEnCours;
    return *page;
}

static void termineLeTexte() {
    PageEnCours& page = pageEnCours();
    page.termine();
    if (page.fichier != nullptr) {
        std::fclose(page.fichier);
        page.fichier = nullptr;
    }
}

// The words, and the end of the texts' file; a texts' file that cannot be
// whole is left empty.
static void termineLesMots() {
    const PageEnCours& page = pageEnCours();
    if (fichierDesTextes != nullptr) {
        bool entier = !page.motsEnDefaut;
        if (entier) {
            std::fwrite(finDesTextes.data(), 1, finDesTextes.size(), fichierDesTextes);
        }
        entier = entier && std::fflush(fichierDesTextes) == 0 && std::ferror(fichierDesTextes) == 0;
        entier = std::fclose(fichierDesTextes) == 0 && entier;
        fichierDesTextes = nullptr;
        if (!entier) {
            if (std::FILE* vide = ouvreAPresDuReleve(suffixeDesTextes)) {
                std::fclose(vide);
            }
        }
    }
    if (fichierDesMots == nullptr) {
        return;
    }
    if (!page.motsEnDefaut) {
        ecritLesMots(fichierDesMots, page.plieur);
    }
    std::fclose(fichierDesMots);
    fichierDesMots = nullptr;
}

void releveOctetsDePage(const char* octets, std::size_t longueur) {
    PageEnCours& page = pageEnCours();
    if (page.commencee) {
        page.octets.append(octets, longueur);
    }
}

void releveNoeud(std::string_view nomDuNoeud, std::string_view nomDePage) {
    if (commenceLeReleve() != nullptr) {
        static const bool aLaFin = std::atexit(termineLeTexte) == 0;
        (void)aLaFin;
        PageEnCours& page = pageEnCours();
        page.termine();
        page.commencee = true;
        page.nom = nomDuNoeud;
        page.page = nomDePage;
        page.titre.clear();
    }
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('N', fichier);
        ecritChamp(fichier, nomDuNoeud);
        ecritChamp(fichier, nomDePage);
        std::fputc('\n', fichier);
    }
}

void releveTitre(std::string_view titre) {
    if (std::FILE* fichier = commenceLeReleve()) {
        pageEnCours().titre = titre;
        std::fputc('T', fichier);
        ecritChamp(fichier, titre);
        std::fputc('\n', fichier);
    }
}

void releveLien(std::string_view libelle, std::string_view commande, std::string_view cible,
                std::string_view adresse) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('L', fichier);
        ecritChamp(fichier, libelle);
        ecritChamp(fichier, commande);
        ecritChamp(fichier, cible);
        ecritChamp(fichier, adresse);
        std::fputc('\n', fichier);
    }
}

void releveEchec(Echec sorte, std::string_view chemin, std::string_view /*mots*/) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('E', fichier);
        const char lettre = static_cast<char>(sorte);
        ecritChamp(fichier, std::string_view(&lettre, 1));
        ecritChamp(fichier, chemin);
        std::fputc('\n', fichier);
    }
}

void releveAvertissement(Avertissement /*sorte*/, std::int64_t /*ligne*/) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputs("W\n", fichier);
    }
}
