// pagesmith-site SOURCE... OUTPUT: the command line and the run. Started
// with the records' variable set, the process is one conversion: the
// converter's own run, on the converter's own command line.
#include "adresses.h"
#include "collection.h"
#include "entrees.h"
#include "etat.h"
#include "execution.h"
#include "liens.h"
#include "plan.h"
#include "processus.h"
#include "rapport.h"
#include "recherche.h"
#include "resolution.h"
#include "site.h"
#include "textes.h"
#include "travaux.h"

#include "pagesmith.h"
#include "plateforme.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>

// Turns a command line into an up-to-date output folder, then sums the run up in one line and an
// exit status. main compares the guides it finds with the state the previous run left, removes
// what no longer belongs, and runs the converter in child processes for the guides that are new or
// changed. What each child did is read back from its records and its log, and links are resolved
// only after the last conversion, since they need the nodes of every guide. The state is written
// twice: before the first conversion, so that new folders are known as the program's own, and
// again at the end with the results. Console lines go through ditLigne or signale, which share the
// failure flag and the progress flag.
constexpr std::string_view usage =
    "Usage: pagesmith-site [-j N] [--force] SOURCE OUTPUT\n"
    "       pagesmith-site [-j N] [--force] GUIDE... OUTPUT\n"
    "Converts every guide of SOURCE (a folder, walked at every depth) or the guides named\n"
    "into one site in OUTPUT whose links open from disk. See pagesmith-site(1).\n";

// Whether one path lies inside the other, or both are one.
static bool sontImbriques(const fs::path& a, const fs::path& b) {
    // OUTPUT may not exist yet, so weakly_canonical is used: it resolves links in the part that
    // exists and keeps the rest as given. On error it returns an empty path, which dedans finds
    // inside any other, so the run is then refused.
    std::error_code erreur;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, erreur), erreur);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, erreur), erreur);
    // Compares whole components, not text: "/a/site" holds "/a/site/x" but not "/a/site2". The
    // empty component that a trailing slash leaves ends the comparison, so "/a/site/" and
    // "/a/site" count as the same folder.
    const auto dedans = [](const fs::path& court, const fs::path& long_) {
        auto i = court.begin();
        auto j = long_.begin();
        for (; i != court.end() && !i->empty(); ++i, ++j) {
            if (j == long_.end()) {
                return false;
            }
            const std::string a = depuisChemin(*i);
            const std::string b = depuisChemin(*j);
            if (sansCasse() ? enMinuscules(a) != enMinuscules(b) : a != b) {
                return false;
            }
        }
        return true;
    };
    return dedans(pa, pb) || dedans(pb, pa);
}

struct Reglages {
    // 0 means that -j was not given; the command line can't set it to 0, and the number of cores
    // then takes its place.
    unsigned travaux = 0;
    bool force = false;
    std::vector<fs::path> sources;
    fs::path sortie;
    std::string sortieTelleQuelle; // as the command line gives it
};

static bool litLaLigneDeCommande(int argc, char** argv, Reglages& r, int& statut) {
    std::vector<std::string> positions;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "-h" || a == "--help")) {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            statut = 0;
            return false;
        } else if (options && a == "--version") {
            std::puts("pagesmith-site 1.0");
            statut = 0;
            return false;
        } else if (options && a == "--force") {
            r.force = true;
        } else if (options && (a == "-j" || (a.size() > 2 && a.compare(0, 2, "-j") == 0))) {
            std::string n = a.size() > 2 ? a.substr(2) : (i + 1 < argc ? argv[++i] : "");
            char* fin = nullptr;
            const long valeur = std::strtol(n.c_str(), &fin, 10);
            if (n.empty() || *fin != '\0' || valeur < 1 || valeur > 1024) {
                std::printf("pagesmith-site: -j takes a number from 1 to 1024\n%s", usage.data());
                statut = 2;
                return false;
            }
            r.travaux = static_cast<unsigned>(valeur);
        } else if (options && a.size() > 1 && a[0] == '-') {
            ditLigne("pagesmith-site: unknown option " + a);
            std::fputs(usage.data(), stdout);
            statut = 2;
            return false;
        } else {
            positions.push_back(a);
        }
    }
    if (positions.size() < 2) {
        std::fputs(usage.data(), stdout);
        statut = 2;
        return false;
    }
    r.sortieTelleQuelle = positions.back();
    r.sortie = versChemin(positions.back());
    positions.pop_back();
    for (const std::string& s : positions) {
        r.sources.push_back(versChemin(s));
        if (sontImbriques(r.sources.back(), r.sortie)) {
            ditLigne("pagesmith-site: OUTPUT and SOURCE must not lie one inside the other (" + s +
                     ", " + r.sortieTelleQuelle +
                     "): the site would be read as guides, or the guides written over");
            statut = 2;
            return false;
        }
    }
    if (r.travaux == 0) {
        r.travaux = nombreDeCoeurs();
    }
    return true;
}

// Writes the entry of each guide's folder, which opens its first page, where
// it is the program's own and would change (entreeDuProgramme: where an
// earlier run wrote one): on the threads, what came of each said in order.
static void ecritLesEntreesDesGuides(const fs::path& sortie, const std::vector<Guide>& guides,
                                     const std::vector<char>& entreeDuProgramme, unsigned travaux) {
    std::vector<std::string> raisons(guides.size());
    std::vector<char> echecs(guides.size(), 0);
    repartis(travaux, guides.size(), [&](std::size_t k) {
        const Guide& g = guides[k];
        if ((g.etat != EtatDuGuide::converti && g.etat != EtatDuGuide::echoue) || !g.pageIndex ||
            estArrete()) {
            return;
        }
        const fs::path entree = sous(sortie, g.sortie) / "index.html";
        echecs[k] =
            ecritFichierEntier(entree, pageDEntreeDuGuide(g), raisons[k],
                               entreeDuProgramme[k] != 0 ? Precedent::possible : Precedent::aucun)
                ? 0
                : 1;
    });
    for (std::size_t k = 0; k < guides.size() && !estArrete(); ++k) {
        if (echecs[k] == 0) {
            continue;
        }
        if (disqueEstPlein()) {
            arrete(raisons[k]);
        } else {
            signale("pagesmith-site: " + raisons[k]);
        }
    }
}

// Whether the guide's folder is to hold its entry: no node's page stands
// there, nor a file that the program did not write.
static bool veutUneEntree(const fs::path& sortie, const Guide& g) {
    if (pageDEntreeDuGuide(g).empty()) {
        return false;
    }
    for (const Noeud& n : g.noeuds) {
        if (n.page == "index") {
            return false;
        }
    }
    std::error_code erreur;
    return g.pageIndex || !fs::exists(sous(sortie, g.sortie) / "index.html", erreur);
}

int main(int argc, char** argv) {
    if (std::getenv(variableDuReleve) != nullptr) {
        lieALaVieDuParent();
        if (argc > 2) {
            prepareLesTextesCherches(argv[2]);
        }
        commenceLeReleve();
        return lancePagesmith(argc, argv);
    }
    prepareArguments(argc, argv);
    prepareSortieStandard();
    Reglages r;
    int statut = 0;
    if (!litLaLigneDeCommande(argc, argv, r, statut)) {
        return statut;
    }
    const auto debut = std::chrono::steady_clock::now();
    std::error_code erreur;
    // Ctrl-C, the terminal closed or the system stopping ends the run at
    // the next guide: what it did is kept, at every moment.
    prepareInterruption();

    // One run at a time: a second one on the same OUTPUT touches nothing.
    const auto refuseLaSortie = [&](const std::string& autre) {
        ditLigne("pagesmith-site: " + r.sortieTelleQuelle + ": " + autre +
                 "; nothing was done: run again once it has ended");
        return 1;
    };
    bool verrouille = false;
    std::string autre;
    if (fs::is_directory(dossierDEtat(r.sortie), erreur)) {
        if (!verrouilleLaSortie(dossierDEtat(r.sortie), autre)) {
            return refuseLaSortie(autre);
        }
        verrouille = true;
    }

    // A SOURCE that is not there, or cannot be read, ends the run before
    // anything is written or removed: a mistyped name must not empty a site.
    std::vector<Guide> guides;
    const Parcours parcours = trouveGuides(r.sources, guides, r.travaux);
    if (parcours.sourceAbsente) {
        return 1;
    }

    fs::create_directories(r.sortie, erreur);
    if (!fs::is_directory(r.sortie, erreur)) {
        ditLigne("pagesmith-site: cannot create the folder " + r.sortieTelleQuelle);
        return 1;
    }
    fs::create_directory(dossierDEtat(r.sortie), erreur);
    if (!fs::is_directory(dossierDEtat(r.sortie), erreur) || !prepareLesProvisoires(r.sortie)) {
        ditLigne("pagesmith-site: cannot write in " + r.sortieTelleQuelle);
        return 1;
    }
    if (!verrouille && !verrouilleLaSortie(dossierDEtat(r.sortie), autre)) {
        return refuseLaSortie(autre);
    }

    EtatPrecedent precedent;
    litEtat(r.sortie, precedent);
    Journal journal(r.sortie, precedent);
    std::set<CheminRelatif> dossiers = precedent.dossiers;
    std::set<CheminRelatif> fichiers = precedent.fichiers;

    Plan plan = planifie(r.sortie, r.force, parcours, precedent, guides, dossiers);
    {
        // The guides to convert and the folders to make are noted as the
        // program's own before anything is made or converted in them.
        std::string raison;
        if (!journal.ecritEtat(guides, dossiers, fichiers, raison)) {
            signale("pagesmith-site: " + raison);
            return 1;
        }
    }
    creeLesDossiers(r.sortie, plan, guides, r.travaux);

    const std::size_t interrompus = convertitLesGuides(r.sortie, r.sortieTelleQuelle, r.travaux,
                                                       plan.aConvertir, guides, journal, debut);

    // A link to a text file of the collection opens a page that shows it.
    const std::set<CheminRelatif> fichiersPrecedents = fichiers;
    TextesLies textes(parcours.racine, r.sortie, guides, fichiersPrecedents);
    // Every link resolved across the collection, and written straight to
    // the page it means where its target exists, the guides spread over
    // the threads.
    const BilanDesLiens bilan =
        estArrete() ? BilanDesLiens()
                    : resousLesLiens(r.sortie, guides, IndexDesGuides(guides, parcours.racine),
                                     textes, r.travaux);
    const std::size_t vivants = bilan.vivants;

    // The entry pages and the report, made afresh; each written only where
    // it is the program's own and would change, and noted as its own in the
    // state before it is written.
    std::size_t pages = 0;
    std::size_t avertissements = 0;
    std::size_t convertis = 0;
    std::size_t echoues = 0;
    std::vector<char> entreeDuProgramme(guides.size(), 0);
    for (std::size_t k = 0; k < guides.size(); ++k) {
        Guide& g = guides[k];
        if (g.etat == EtatDuGuide::converti || g.etat == EtatDuGuide::echoue) {
            pages += pagesDe(g);
            avertissements += static_cast<std::size_t>(g.avertissements);
            entreeDuProgramme[k] = g.pageIndex ? 1 : 0;
            g.pageIndex = veutUneEntree(r.sortie, g);
        }
        if (g.etat == EtatDuGuide::converti) {
            ++convertis;
        } else if (g.etat != EtatDuGuide::aConvertir || g.aEteConverti) {
            ++echoues;
        }
    }
    std::set<std::string> ecrits;
    // The report written as it is composed: its links may be millions.
    const ParcoursDesMorts morts = [&](const VisiteDUnMort& v) { bilan.parcoursLesMorts(v); };
    const std::size_t textesLies = textes.pages().size();
    const auto rapport = [&](bool html) {
        return [&, html](const fs::path& chemin, std::string& raison) {
            return ecritFichierEnFlux(
                chemin,
                [&](std::ostream& flux) {
                    ecritRapport(guides, morts, bilan.morts, textesLies, html ? &flux : nullptr,
                                 html ? nullptr : &flux);
                },
                raison);
        };
    };
    const std::pair<const char*, std::function<bool(const fs::path&, std::string&)>> entrees[] = {
        {"index.html",
         [&](const fs::path& chemin, std::string& raison) {
             return ecritFichierEntier(chemin, indexDeLaCollection(guides, bilan.mortsParGuide),
                                       raison);
         }},
        {"links.html", rapport(true)},
        {"links.tsv", rapport(false)}};
    constexpr std::size_t nombreDEntrees = std::size(entrees);
    bool etrangere[nombreDEntrees] = {};
    bool ecrite[nombreDEntrees] = {};
    std::string raisons[nombreDEntrees];
    for (std::size_t k = 0; k < nombreDEntrees; ++k) {
        etrangere[k] = fichiers.count(entrees[k].first) == 0 &&
                       fs::exists(r.sortie / entrees[k].first, erreur);
        if (!etrangere[k]) {
            fichiers.insert(entrees[k].first);
        }
    }
    // The text pages and the search, theirs where the program wrote them or
    // nothing stands.
    for (const PageDeTexte* t : textes.pages()) {
        fichiers.insert(t->page);
    }
    std::set<CheminRelatif> rechercheAvant = fichiersPrecedents;
    if (fichiers.count("search.html") != 0 || (!fs::exists(r.sortie / "search.html", erreur) &&
                                               !fs::exists(r.sortie / "search", erreur))) {
        fichiers.insert("search.html");
        rechercheAvant.insert("search.html");
    }
    if (!estArrete()) {
        std::string raison;
        if (!journal.ecritEtat(guides, dossiers, fichiers, raison)) {
            arrete(raison);
        }
    }
    // The report, written as it is composed, on threads of their own beside
    // the guides' entries, the text pages and the search, which need nothing
    // of it; the index, made whole in memory, once those are done; what came
    // of each said in order.
    const bool entreesAEcrire = !estArrete();
    const auto ecritLEntree = [&](std::size_t k) {
        if (!etrangere[k]) {
            ecrite[k] = entrees[k].second(r.sortie / entrees[k].first, raisons[k]);
        }
    };
    TacheAPart ecritureDuRapport(r.travaux, [&] {
        if (entreesAEcrire) {
            repartis(r.travaux, nombreDEntrees - 1, [&](std::size_t k) { ecritLEntree(k + 1); });
        }
    });
    ecritLesEntreesDesGuides(r.sortie, guides, entreeDuProgramme, r.travaux);
    if (!estArrete()) {
        textes.ecris(fichiers, fichiersPrecedents, r.travaux);
        ecritLaRecherche(r.sortie, guides, textes.pages(), fichiers, rechercheAvant, r.travaux);
    }
    ecritureDuRapport.attends();
    if (!estArrete()) {
        ecritLEntree(0);
    }
    for (std::size_t k = 0; k < nombreDEntrees && !estArrete(); ++k) {
        const char* nom = entrees[k].first;
        if (etrangere[k]) {
            signale("pagesmith-site: " + depuisChemin(r.sortie / nom) +
                    " exists and was not made by pagesmith-site: left as it is");
        } else if (ecrite[k]) {
            ecrits.insert(nom);
        } else if (disqueEstPlein()) {
            arrete(raisons[k]);
        } else {
            signale("pagesmith-site: " + raisons[k]);
        }
    }
    // The search's files as they now stand, for the next run (the search as
    // a whole was noted as the program's before it was written).
    if (!estArrete()) {
        std::string raison;
        if (!journal.ecritEtat(guides, dossiers, fichiers, raison)) {
            arrete(raison);
        }
    }
    if (estArrete()) {
        return 1;
    }

    const std::map<SorteDeLien, std::size_t>& parSorte = bilan.parSorte;
    const double ecoule =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    std::size_t converti = 0;
    for (const Guide& g : guides) {
        converti += g.aEteConverti && g.etat == EtatDuGuide::converti ? 1 : 0;
    }
    const auto compte = [](std::size_t n, const char* un, const char* plusieurs) {
        return avecSeparateurs(n) + " " + (n == 1 ? un : plusieurs);
    };
    std::string resume = "pagesmith-site: " + compte(convertis, "guide", "guides") +
                         " converted (" + avecSeparateurs(converti) + " in this run), " +
                         avecSeparateurs(echoues) + " failed, " + compte(pages, "page", "pages") +
                         ", " + compte(avertissements, "warning", "warnings") + ", " +
                         compte(vivants, "link that opens a page", "links that open a page") +
                         ", " + compte(bilan.morts, "that leads nowhere", "that lead nowhere");
    if (bilan.morts != 0) {
        resume += " (";
        bool premier = true;
        for (const auto& [sorte, nombre] : parSorte) {
            resume += (premier ? "" : ", ") + avecSeparateurs(nombre) + " " + nomDeLaSorte(sorte);
            premier = false;
        }
        resume += ")";
    }
    resume += ", in " + duree(ecoule);
    ditLigne(resume);
    if (interrompus > 0) {
        ditLigne(std::string("pagesmith-site: ") + (interrompu() ? "interrupted: " : "") +
                 compte(interrompus, "guide", "guides") + " left to convert; run again to finish");
    }
    if (interrompu()) {
        return 130;
    }
    // Only what was written is named.
    if (ecrits.count("index.html") != 0) {
        std::string fin = "pagesmith-site: the site: " + depuisChemin(r.sortie / "index.html");
        if (ecrits.count("links.html") != 0) {
            fin += "; the links that lead nowhere: " + depuisChemin(r.sortie / "links.html");
        }
        ditLigne(fin);
    }
    return aSignale() || parcours.probleme || echoues > 0 ? 1 : 0;
}
