// Finding the guides: SOURCE walked at every depth (a symbolic link to a
// folder is not followed, so nothing loops), or the guide files named on the
// command line. A guide is a file whose name ends in ".guide", in any letter
// case, or whose first bytes are "@database", as AmigaGuide documents begin.
// Each guide gets its folder in OUTPUT; a guide whose folder could not be
// held on every system is refused, with its reason.
#include "collection.h"

#include "rapport.h"

#include "etat.h"
#include "nomswindows.h"
#include "processus.h"
#include "travaux.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

static bool finitParGuide(const std::string& nom) {
    constexpr std::string_view suffixe = ".guide";
    return nom.size() >= suffixe.size() &&
           enMinuscules(nom.substr(nom.size() - suffixe.size())) == suffixe;
}

// Whether the file is a guide, by its name or its first bytes; lisible says
// whether it could be opened.
static bool estUnGuide(const fs::path& fichier, const std::string& nom, bool& lisible) {
    char debut[9] = {};
    std::size_t lus = 0;
    // A file named as a guide is opened all the same, to tell whether it
    // can be read.
    lisible = litLeDebut(fichier, debut, finitParGuide(nom) ? 0 : sizeof debut, lus);
    if (!lisible || finitParGuide(nom)) {
        return finitParGuide(nom);
    }
    return lus == sizeof debut &&
           enMinuscules(std::string_view(debut, sizeof debut)) == "@database";
}

// Why Windows cannot hold a file or folder of that name, by the converter's
// own rule (src/nomswindows.cpp); empty when it can. A name that is not
// UTF-8 is read as the ISO-8859-1 that guides' names are written in.
std::string raisonWindows(const std::string& composant) {
    const std::string utf8 = estDeLUtf8(composant) ? composant : depuisLatin1(composant);
    switch (litCommeWindows(utf8.data(), utf8.size())) {
    case LectureWindows::fichier:
        return {};
    case LectureWindows::remonte:
        return "its name is one that Windows reads as the folder above";
    case LectureWindows::peripherique:
        return "its name is one that Windows keeps for a device";
    case LectureWindows::caractere:
        return "its name holds a character that Windows cannot hold in a file name";
    case LectureWindows::finPerdue:
        return "its name ends in a dot or a blank, which Windows drops";
    }
    return {};
}

// A guide found, with its size and date.
static Guide guideTrouve(const fs::path& fichier, const CheminRelatif& source) {
    Guide g;
    g.fichier = fichier;
    g.source = source;
    g.sortie = source;
    std::error_code erreur;
    g.taille = fs::file_size(fichier, erreur);
    const auto date = fs::last_write_time(fichier, erreur);
    g.date = static_cast<std::int64_t>(date.time_since_epoch().count());
    return g;
}

static void ajouteGuide(std::vector<Guide>& guides, const fs::path& fichier,
                        const CheminRelatif& source) {
    guides.push_back(guideTrouve(fichier, source));
}

bool estUnFichierGuide(const fs::path& fichier) {
    bool lisible = true;
    return estUnGuide(fichier, depuisChemin(fichier.filename()), lisible);
}

// A folder as the walk read it: its entries in the order the system gave
// them, each looked at (a guide's size and date taken, any other file's
// first bytes read) by whichever thread read the folder.
struct EntreeLue {
    enum class Sorte { passee, dossier, guide, illisible } sorte = Sorte::passee;
    // A folder's index in the walk; a guide's in its folder's guides; a
    // file that could not be read, in its folder's illisibles.
    std::size_t indice = 0;
};
struct DossierLu {
    fs::path chemin;
    CheminRelatif relatif;
    std::error_code erreur; // why it could not be read
    std::vector<EntreeLue> entrees;
    std::vector<Guide> guides; // its state refused when it cannot be read
    std::vector<fs::path> illisibles;
};

// Reads one folder and looks at each of its entries; the folders found are
// added to the walk's list, for the next round.
static void litDossier(DossierLu& lu, std::vector<DossierLu>& suivants) {
    fs::directory_iterator entrees(lu.chemin, lu.erreur);
    std::vector<fs::directory_entry> liste;
    for (; !lu.erreur && entrees != fs::directory_iterator(); entrees.increment(lu.erreur)) {
        liste.push_back(*entrees);
    }
    if (lu.erreur) {
        return;
    }
    lu.entrees.resize(liste.size());
    for (std::size_t k = 0; k < liste.size(); ++k) {
        const fs::directory_entry& entree = liste[k];
        EntreeLue& e = lu.entrees[k];
        const std::string nom = depuisChemin(entree.path().filename());
        CheminRelatif chemin = lu.relatif;
        if (!chemin.empty()) {
            chemin += '/';
        }
        chemin += nom;
        std::error_code erreur;
        if (estUnLienVersUnDossier(entree)) {
            continue; // a link to a folder is not followed
        }
        if (entree.is_directory(erreur)) {
            if (nom != nomDuDossierDEtat) {
                e.sorte = EntreeLue::Sorte::dossier;
                e.indice = suivants.size();
                suivants.push_back({entree.path(), std::move(chemin), {}, {}, {}, {}});
            }
            continue;
        }
        if (!entree.is_regular_file(erreur)) {
            continue;
        }
        bool lisible = true;
        if (estUnGuide(entree.path(), nom, lisible)) {
            e.sorte = EntreeLue::Sorte::guide;
            e.indice = lu.guides.size();
            lu.guides.push_back(guideTrouve(entree.path(), chemin));
            if (!lisible) {
                lu.guides.back().etat = EtatDuGuide::refuse;
                lu.guides.back().raison = "it cannot be read";
            }
        } else if (!lisible) {
            e.sorte = EntreeLue::Sorte::illisible;
            e.indice = lu.illisibles.size();
            lu.illisibles.push_back(entree.path());
        }
    }
}

// The walk opens every file of the tree: beyond eight threads, the
// system's lock on the process's table of open files costs more than the
// threads bring (on the archive-shaped tree of the benchmark, 15 threads
// walk it in 0.12-0.16 s, 8 in 0.08 s, 4 in 0.11 s, 1 in 0.31 s).
constexpr unsigned filsDuParcours = 8;

// Walks a folder at every depth, its guides' paths relative to the top. The
// folders of each depth are read at once, spread over the threads; then the
// tree is gone through as one thread would have walked it (the folders
// still to read on a stack, so that no depth of folders costs the
// program's own stack), so that what is said, and in which order, does not
// depend on the threads.
static void parcourt(const fs::path& racine, std::vector<Guide>& guides, Parcours& parcours,
                     unsigned travaux) {
    std::vector<DossierLu> dossiers = {{racine, {}, {}, {}, {}, {}}};
    for (std::size_t debut = 0; debut < dossiers.size();) {
        const std::size_t fin = dossiers.size();
        // Each folder's subfolders are numbered after the round, in the
        // order of the round's folders.
        std::vector<std::vector<DossierLu>> trouves(fin - debut);
        repartis(travaux, fin - debut,
                 [&](std::size_t k) { litDossier(dossiers[debut + k], trouves[k]); });
        for (std::size_t k = 0; k < trouves.size(); ++k) {
            const std::size_t premier = dossiers.size();
            for (EntreeLue& e : dossiers[debut + k].entrees) {
                if (e.sorte == EntreeLue::Sorte::dossier) {
                    e.indice += premier;
                }
            }
            for (DossierLu& d : trouves[k]) {
                dossiers.push_back(std::move(d));
            }
        }
        debut = fin;
    }
    std::vector<std::size_t> aLire = {0};
    while (!aLire.empty()) {
        DossierLu& dossier = dossiers[aLire.back()];
        aLire.pop_back();
        if (dossier.erreur) {
            // What was there before stays as it was.
            signale("pagesmith-site: cannot read the folder " + depuisChemin(dossier.chemin) +
                    ": " + dossier.erreur.message() + "; what the site holds of it is kept");
            parcours.probleme = true;
            parcours.illisibles.push_back(dossier.relatif);
            continue;
        }
        for (const EntreeLue& e : dossier.entrees) {
            if (e.sorte == EntreeLue::Sorte::dossier) {
                aLire.push_back(e.indice);
            } else if (e.sorte == EntreeLue::Sorte::guide) {
                guides.push_back(std::move(dossier.guides[e.indice]));
            } else if (e.sorte == EntreeLue::Sorte::illisible) {
                signale("pagesmith-site: cannot read " +
                        depuisChemin(dossier.illisibles[e.indice]) +
                        " to tell whether it is a guide");
                parcours.probleme = true;
            }
        }
        dossier.entrees = {};
        dossier.guides = {};
        dossier.illisibles = {};
    }
}

// Refuses the guides whose folder a system that does not tell letter case
// apart would take for another's, or that Windows cannot hold, or that
// stands where the program's own files do.
static void refuseLesConflits(std::vector<Guide>& guides) {
    std::map<std::string, const Guide*> parMinuscules;
    std::map<std::string, std::string> dossiersParMinuscules; // every folder above a guide's
    for (const Guide& g : guides) {
        CheminRelatif d = dossierDe(g.sortie);
        while (!d.empty()) {
            dossiersParMinuscules.emplace(enMinuscules(d), d);
            d = dossierDe(d);
        }
    }
    static const std::set<std::string> reserves = {"index.html", "links.html", "links.tsv",
                                                   nomDuDossierDEtat};
    for (Guide& g : guides) {
        if (g.etat == EtatDuGuide::refuse) {
            continue;
        }
        std::size_t debut = 0;
        while (g.raison.empty()) {
            const std::size_t barre = g.sortie.find('/', debut);
            const std::string composant = g.sortie.substr(debut, barre - debut);
            g.raison = raisonWindows(composant);
            if (barre == std::string::npos) {
                break;
            }
            debut = barre + 1;
        }
        if (g.raison.empty() && reserves.count(enMinuscules(g.sortie)) != 0) {
            g.raison = "its folder would stand where this program's own " + g.sortie + " does";
        }
        const std::string minuscules = enMinuscules(g.sortie);
        if (g.raison.empty()) {
            auto [place, nouveau] = parMinuscules.emplace(minuscules, &g);
            if (!nouveau && place->second->sortie == g.sortie) {
                g.raison = "its folder would be that of " + place->second->source +
                           ", which has the same file name";
            } else if (!nouveau) {
                g.raison = "its name differs from that of " + place->second->source +
                           " by letter case alone, and systems that do not tell case apart "
                           "would give both one folder";
            }
        }
        if (g.raison.empty()) {
            auto dossier = dossiersParMinuscules.find(minuscules);
            if (dossier != dossiersParMinuscules.end()) {
                g.raison = "its folder would be the same as that of the folder " + dossier->second +
                           " on systems that do not tell letter case apart";
            }
        }
        if (!g.raison.empty()) {
            g.etat = EtatDuGuide::refuse;
        }
    }
}

Parcours trouveGuides(const std::vector<fs::path>& sources, std::vector<Guide>& guides,
                      unsigned travaux) {
    Parcours parcours;
    std::error_code erreur;
    if (sources.size() == 1 && fs::is_directory(sources[0], erreur)) {
        parcours.racine = sources[0];
        parcourt(sources[0], guides, parcours, std::min(travaux, filsDuParcours));
        if (!parcours.illisibles.empty() && parcours.illisibles[0].empty()) {
            parcours.sourceAbsente = true;
        }
    } else {
        for (const fs::path& source : sources) {
            if (fs::is_directory(source, erreur)) {
                signale("pagesmith-site: " + depuisChemin(source) +
                        " is a folder: give one folder alone, or guide files");
                parcours.sourceAbsente = true;
                continue;
            }
            if (!fs::exists(source, erreur)) {
                signale("pagesmith-site: " + depuisChemin(source) + " does not exist");
                parcours.sourceAbsente = true;
                continue;
            }
            ajouteGuide(guides, source, depuisChemin(source.filename()));
            std::ifstream flux(source, std::ios::binary);
            if (!flux) {
                guides.back().etat = EtatDuGuide::refuse;
                guides.back().raison = "it cannot be read";
            }
        }
    }
    parcours.probleme = parcours.probleme || parcours.sourceAbsente;
    std::sort(guides.begin(), guides.end(),
              [](const Guide& a, const Guide& b) { return a.source < b.source; });
    refuseLesConflits(guides);
    return parcours;
}
