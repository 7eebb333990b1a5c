// pagesmith-site SOURCE... OUTPUT: the command line and the run. Started
// with the records' variable set, the process is one conversion: the
// converter's own run, on the converter's own command line.
#include "adresses.h"
#include "collection.h"
#include "entrees.h"
#include "etat.h"
#include "liens.h"
#include "processus.h"
#include "recherche.h"
#include "resolution.h"
#include "site.h"
#include "textes.h"

#include "pagesmith.h"
#include "plateforme.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

constexpr std::string_view usage =
    "Usage: pagesmith-site [-j N] [--force] SOURCE OUTPUT\n"
    "       pagesmith-site [-j N] [--force] GUIDE... OUTPUT\n"
    "Converts every guide of SOURCE (a folder, walked at every depth) or the guides named\n"
    "into one site in OUTPUT whose links open from disk. See pagesmith-site(1).\n";

static bool echec = false;
static bool progressionAffichee = false;

static void effaceProgression() {
    if (progressionAffichee) {
        std::fputs("\r\033[K", stderr);
        progressionAffichee = false;
    }
}

void ditLigne(const std::string& ligne) {
    effaceProgression();
    std::fwrite(ligne.data(), 1, ligne.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void signale(const std::string& ligne) {
    ditLigne(ligne);
    echec = true;
}

// Whether one path lies inside the other, or both are one.
static bool sontImbriques(const fs::path& a, const fs::path& b) {
    std::error_code erreur;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, erreur), erreur);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, erreur), erreur);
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

static std::string avecSeparateurs(std::size_t n) {
    std::string texte = std::to_string(n);
    for (int i = static_cast<int>(texte.size()) - 3; i > 0; i -= 3) {
        texte.insert(static_cast<std::size_t>(i), ",");
    }
    return texte;
}

static std::string duree(double secondes) {
    char texte[32];
    if (secondes < 60) {
        std::snprintf(texte, sizeof texte, "%.1f s", secondes);
    } else {
        std::snprintf(texte, sizeof texte, "%d min %02d s", static_cast<int>(secondes) / 60,
                      static_cast<int>(secondes) % 60);
    }
    return texte;
}

static std::size_t pagesDe(const Guide& g) {
    std::size_t pages = 0;
    for (const Noeud& n : g.noeuds) {
        pages += n.page.empty() ? 0 : 1;
    }
    return pages;
}

// The console lines of a conversion: its warnings counted, and the reason
// it failed, if it did; returns the number of pages it says it created.
static std::size_t litJournal(const fs::path& journal, Guide& g) {
    std::string texte;
    g.avertissements = 0;
    std::size_t pages = 0;
    if (!litFichierEntier(journal, texte)) {
        return pages;
    }
    std::string derniereErreur;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos) {
            fin = texte.size();
        }
        const std::string_view ligne(texte.data() + debut, fin - debut);
        constexpr std::string_view erreur = "Pagesmith error: ";
        constexpr std::string_view page = "Writing ";
        if (ligne.substr(0, page.size()) == page) {
            ++pages;
        }
        if (ligne.substr(0, erreur.size()) == erreur) {
            const std::string_view reste = ligne.substr(erreur.size());
            if (reste.substr(0, 16) == "unknown mnemonic" ||
                reste.substr(0, 38) == "a node was found without its endnode") {
                ++g.avertissements;
            } else {
                derniereErreur = std::string(ligne);
            }
        }
        debut = fin + 1;
    }
    if (!derniereErreur.empty()) {
        g.raison = derniereErreur;
    }
    return pages;
}

struct Reglages {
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
            std::printf("pagesmith-site: unknown option %s\n%s", a.c_str(), usage.data());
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
            std::printf("pagesmith-site: OUTPUT and SOURCE must not lie one inside the other "
                        "(%s, %s): the site would be read as guides, or the guides written "
                        "over\n",
                        s.c_str(), r.sortieTelleQuelle.c_str());
            statut = 2;
            return false;
        }
    }
    if (r.travaux == 0) {
        r.travaux = nombreDeCoeurs();
    }
    return true;
}

// Where the text of a guide's pages stands, beside its records: a guide
// converted without it (by an earlier version) is converted again.
static fs::path cheminDuTexte(const fs::path& sortie, const Guide& g) {
    return fs::path(cheminDuReleve(sortie, g.sortie)) += suffixeDuTexte;
}

// Removes what the program wrote of a guide that the previous run left: its
// pages, its entry and its log, as its records list them, and the records.
static void retireLeGuide(const fs::path& sortie, const GuidePrecedent& precedent,
                          std::set<CheminRelatif>* dossiers = nullptr) {
    Guide ancien;
    ancien.sortie = precedent.sortie;
    ancien.pageIndex = precedent.pageIndex;
    litReleve(cheminDuReleve(sortie, ancien.sortie), ancien);
    std::error_code erreur;
    for (const Noeud& n : ancien.noeuds) {
        if (!n.page.empty()) {
            fs::remove(sous(sortie, cheminDeLaPage(ancien, n)), erreur);
        }
    }
    const fs::path dossier = sous(sortie, ancien.sortie);
    if (ancien.pageIndex) {
        fs::remove(dossier / "index.html", erreur);
    }
    fs::remove(dossier / "pagesmith.log", erreur);
    fs::remove(cheminDuReleve(sortie, ancien.sortie), erreur);
    fs::remove(fs::path(cheminDuReleve(sortie, ancien.sortie)) += suffixeDuTexte, erreur);
    // Its folder, and those above it that the program made, where they are
    // left empty.
    for (CheminRelatif d = ancien.sortie; dossiers != nullptr && !d.empty(); d = dossierDe(d)) {
        if (dossiers->count(d) == 0 || !fs::is_empty(sous(sortie, d), erreur) ||
            !fs::remove(sous(sortie, d), erreur)) {
            break;
        }
        dossiers->erase(d);
    }
}

// Makes the folder and those above it that are missing, noting each as the
// program's own.
static bool creeDossier(const fs::path& sortie, const CheminRelatif& relatif,
                        std::set<CheminRelatif>& dossiers, std::string& raison) {
    CheminRelatif chemin;
    std::size_t debut = 0;
    while (debut <= relatif.size()) {
        std::size_t barre = relatif.find('/', debut);
        if (barre == std::string::npos) {
            barre = relatif.size();
        }
        chemin = relatif.substr(0, barre);
        std::error_code erreur;
        const fs::path p = sous(sortie, chemin);
        if (!fs::is_directory(p, erreur)) {
            if (!fs::create_directory(p, erreur) || erreur) {
                raison = "cannot create the folder " + depuisChemin(p) +
                         (erreur ? ": " + erreur.message() : "");
                return false;
            }
            dossiers.insert(chemin);
        }
        debut = barre + 1;
    }
    return true;
}

// A file ending in ".html" in the guide's folder, or below it, once the
// program's own are removed: one that it did not write. Empty when none.
static std::string pageEtrangere(const fs::path& dossier) {
    std::error_code erreur;
    if (!fs::is_directory(dossier, erreur)) {
        return {};
    }
    for (fs::recursive_directory_iterator i(dossier, erreur), fin; !erreur && i != fin;
         i.increment(erreur)) {
        const std::string nom = depuisChemin(i->path().filename());
        if (i->is_regular_file(erreur) && nom.size() > 5 &&
            enMinuscules(nom.substr(nom.size() - 5)) == ".html") {
            return depuisChemin(fs::relative(i->path(), dossier, erreur));
        }
    }
    return {};
}

// Writes the entry of a guide's folder, which opens its first page, unless a
// node's page or a file that the program did not write stands there.
static void ecritLEntreeDuGuide(const fs::path& sortie, Guide& g) {
    std::error_code erreur;
    const fs::path entree = sous(sortie, g.sortie) / "index.html";
    for (const Noeud& n : g.noeuds) {
        if (n.page == "index") {
            g.pageIndex = false;
            return;
        }
    }
    if (!g.pageIndex && fs::exists(entree, erreur)) {
        return;
    }
    const std::string texte = pageDEntreeDuGuide(g);
    std::string raison;
    if (!texte.empty() && ecritFichierEntier(entree, texte, raison)) {
        g.pageIndex = true;
    } else if (!texte.empty()) {
        signale("pagesmith-site: " + raison);
    }
}

int main(int argc, char** argv) {
    if (std::getenv(variableDuReleve) != nullptr) {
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

    // A SOURCE that is not there, or cannot be read, ends the run before
    // anything is written or removed: a mistyped name must not empty a site.
    std::vector<Guide> guides;
    const Parcours parcours = trouveGuides(r.sources, guides);
    if (parcours.sourceAbsente) {
        return 1;
    }
    echec = parcours.probleme;
    const fs::path& racine = parcours.racine;

    fs::create_directories(r.sortie, erreur);
    if (!fs::is_directory(r.sortie, erreur)) {
        ditLigne("pagesmith-site: cannot create the folder " + r.sortieTelleQuelle);
        return 1;
    }
    fs::create_directory(dossierDEtat(r.sortie), erreur);
    if (!fs::is_directory(dossierDEtat(r.sortie), erreur)) {
        ditLigne("pagesmith-site: cannot write in " + r.sortieTelleQuelle);
        return 1;
    }

    EtatPrecedent precedent;
    litEtat(r.sortie, precedent);
    std::set<CheminRelatif> dossiers = precedent.dossiers;
    std::set<CheminRelatif> fichiers = precedent.fichiers;

    for (const Guide& g : guides) {
        if (g.etat == EtatDuGuide::refuse) {
            signale("pagesmith-site: " + g.source + " is not converted: " + g.raison);
        }
    }

    // What the previous run left: unchanged guides are kept, the others'
    // pages removed, before any conversion.
    std::map<CheminRelatif, const GuidePrecedent*> avant;
    for (const GuidePrecedent& p : precedent.guides) {
        avant.emplace(p.source, &p);
    }
    // The guides of a folder that could not be read are kept as they were.
    const auto sousUnIllisible = [&](const CheminRelatif& source) {
        for (const CheminRelatif& d : parcours.illisibles) {
            if (source.compare(0, d.size() + 1, d + "/") == 0) {
                return true;
            }
        }
        return false;
    };
    for (const GuidePrecedent& p : precedent.guides) {
        if (sousUnIllisible(p.source) && p.etat == EtatDuGuide::converti) {
            Guide g;
            g.source = p.source;
            g.sortie = p.sortie;
            g.fichier = sous(racine, p.source);
            g.taille = p.taille;
            g.date = p.date;
            g.etat = EtatDuGuide::converti;
            g.avertissements = p.avertissements;
            g.pageIndex = p.pageIndex;
            if (litReleve(cheminDuReleve(r.sortie, g.sortie), g)) {
                guides.push_back(std::move(g));
            }
        }
    }
    std::set<CheminRelatif> sourcesDuJour;
    std::set<CheminRelatif> dossiersDesGuides;
    for (const Guide& g : guides) {
        sourcesDuJour.insert(g.source);
        if (g.etat != EtatDuGuide::refuse) {
            dossiersDesGuides.insert(g.sortie);
        }
    }
    for (const GuidePrecedent& p : precedent.guides) {
        if (sousUnIllisible(p.source)) {
            continue;
        }
        if (sourcesDuJour.count(p.source) == 0 || dossiersDesGuides.count(p.sortie) == 0) {
            retireLeGuide(r.sortie, p, &dossiers);
        }
    }
    std::vector<std::uint32_t> aConvertir;
    for (std::uint32_t i = 0; i < guides.size(); ++i) {
        Guide& g = guides[i];
        if (g.etat == EtatDuGuide::refuse) {
            continue;
        }
        const fs::path dossier = sous(r.sortie, g.sortie);
        auto p = avant.find(g.source);
        const bool aNous = p != avant.end() || dossiers.count(g.sortie) != 0;
        if (sousUnIllisible(g.source)) {
            continue; // kept as it was
        }
        if (p != avant.end() && !r.force && p->second->etat == EtatDuGuide::converti &&
            p->second->taille == g.taille && p->second->date == g.date &&
            fs::is_directory(dossier, erreur) && fs::exists(cheminDuTexte(r.sortie, g), erreur) &&
            litReleve(cheminDuReleve(r.sortie, g.sortie), g)) {
            g.etat = EtatDuGuide::converti;
            g.avertissements = p->second->avertissements;
            g.pageIndex = p->second->pageIndex;
            continue;
        }
        if (fs::exists(dossier, erreur) && !aNous) {
            g.etat = EtatDuGuide::refuse;
            g.raison = depuisChemin(dossier) + " exists and was not made by pagesmith-site";
            signale("pagesmith-site: " + g.source + " is not converted: " + g.raison);
            continue;
        }
        if (p != avant.end()) {
            retireLeGuide(r.sortie, *p->second);
        }
        // A page that the program did not write, in the guide's folder,
        // could be one of the guide's names: it is never written over.
        const std::string etranger = pageEtrangere(dossier);
        if (!etranger.empty()) {
            g.etat = EtatDuGuide::refuse;
            g.raison = depuisChemin(dossier / versChemin(etranger)) +
                       " was not written by pagesmith-site, and a page of the guide could take "
                       "its place: move it away";
            signale("pagesmith-site: " + g.source + " is not converted: " + g.raison);
            continue;
        }
        std::string raison;
        if (!creeDossier(r.sortie, g.sortie, dossiers, raison)) {
            g.etat = EtatDuGuide::echoue;
            g.raison = raison;
            signale("pagesmith-site: failed: " + g.source + ": " + raison);
            continue;
        }
        aConvertir.push_back(i);
    }
    // The largest first, so that the last to end is a short one.
    std::stable_sort(aConvertir.begin(), aConvertir.end(), [&](std::uint32_t a, std::uint32_t b) {
        return guides[a].taille > guides[b].taille;
    });
    {
        // The folders are noted as the program's own before anything is
        // converted in them, so that an interrupted run's are its own too.
        std::string raison;
        if (!ecritEtat(r.sortie, guides, dossiers, fichiers, raison)) {
            signale("pagesmith-site: " + raison);
            return 1;
        }
    }

    // The conversions, r.travaux at once.
    prepareInterruption();
    const bool progression = erreurEstUnTerminal();
    std::map<long long, std::uint32_t> enCours;
    std::size_t suivant = 0;
    std::size_t finis = 0;
    std::size_t pagesFaites = 0;
    double afficheeA = -1;
    const auto afficheProgression = [&] {
        if (!progression) {
            return;
        }
        const double ecoule =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        // Ten times a second at most: a line a guide would cost a terminal
        // more than the conversions of small guides.
        if (ecoule - afficheeA < 0.1 && finis != aConvertir.size()) {
            return;
        }
        afficheeA = ecoule;
        std::string ligne = "\r" + std::to_string(finis) + "/" + std::to_string(aConvertir.size()) +
                            " guides, " + avecSeparateurs(pagesFaites) + " pages, " + duree(ecoule);
        if (finis > 0 && finis < aConvertir.size()) {
            ligne += ", about " +
                     duree(ecoule / static_cast<double>(finis) *
                           static_cast<double>(aConvertir.size() - finis)) +
                     " left";
        }
        ligne += "\033[K";
        std::fputs(ligne.c_str(), stderr);
        progressionAffichee = true;
    };
    // A page or a log that could not be written (a full disk, a file-size
    // limit) would fail every guide after it: the run stops there.
    bool disquePlein = false;
    afficheProgression();
    while (suivant < aConvertir.size() || !enCours.empty()) {
        while (!interrompu() && !disquePlein && suivant < aConvertir.size() &&
               enCours.size() < r.travaux) {
            Guide& g = guides[aConvertir[suivant++]];
            const fs::path dossier = sous(r.sortie, g.sortie);
            const std::string prefixe = r.sortieTelleQuelle +
                                        (r.sortieTelleQuelle.back() == '/' ? "" : "/") + g.sortie +
                                        "/";
            Processus p;
            std::string raison;
            if (!lanceConversion(g.fichier, prefixe, dossier / "pagesmith.log",
                                 cheminDuReleve(r.sortie, g.sortie), p, raison)) {
                g.etat = EtatDuGuide::echoue;
                g.raison = raison;
                signale("pagesmith-site: failed: " + g.source + ": " + raison);
                ++finis;
                continue;
            }
            enCours.emplace(p.identifiant, aConvertir[suivant - 1]);
        }
        if (enCours.empty()) {
            break;
        }
        Processus fini;
        int code = 0;
        std::string raison;
        if (!attendsUneConversion(fini, code, raison)) {
            break;
        }
        auto place = enCours.find(fini.identifiant);
        if (place == enCours.end()) {
            continue;
        }
        Guide& g = guides[place->second];
        enCours.erase(place);
        ++finis;
        const fs::path releve = cheminDuReleve(r.sortie, g.sortie);
        const bool releveLu = litReleve(releve, g);
        const std::size_t ecrites = litJournal(sous(r.sortie, g.sortie) / "pagesmith.log", g);
        // A guide without a node begins no page, and so its conversion
        // leaves no records: they are written empty here, so that the next
        // run finds it converted.
        std::string pourquoi;
        const bool sansPage = code == 0 && !releveLu && ecrites == 0 &&
                              ecritFichierEntier(releve, std::string(), pourquoi) &&
                              ecritFichierEntier(cheminDuTexte(r.sortie, g), {}, pourquoi);
        if (code == 0 && !sansPage && (!releveLu || ecrites != g.noeuds.size())) {
            code = 1;
            g.raison = "its records of pages and links could not be written";
        }
        g.aEteConverti = true;
        pagesFaites += pagesDe(g);
        ecritLEntreeDuGuide(r.sortie, g);
        if (code == 0) {
            g.etat = EtatDuGuide::converti;
            g.raison.clear();
        } else {
            g.etat = EtatDuGuide::echoue;
            if (!raison.empty()) {
                g.raison = raison;
            } else if (g.raison.empty()) {
                g.raison = "the conversion ended with status " + std::to_string(code);
            }
            signale("pagesmith-site: failed: " + g.source + ": " + g.raison +
                    " (its log: " + depuisChemin(sous(r.sortie, g.sortie) / "pagesmith.log") + ")");
            // Every run prints its banner first: an empty log is one that
            // could not be written.
            const bool journalVide =
                fs::file_size(sous(r.sortie, g.sortie) / "pagesmith.log", erreur) == 0;
            if (!disquePlein && (g.raison == "Pagesmith error: write error." || journalVide)) {
                disquePlein = true;
                signale("pagesmith-site: a page or a log could not be written (is the disk "
                        "full?): no further guide is converted; run again once there is room");
            }
        }
        afficheProgression();
    }
    effaceProgression();
    std::size_t interrompus = 0; // the guides that the run did not reach
    for (std::size_t k = suivant; k < aConvertir.size(); ++k) {
        ++interrompus;
        guides[aConvertir[k]].raison = "the run was interrupted before it";
    }

    // Every link resolved across the collection, and written straight to
    // the page it means where its target exists, one guide at a time.
    const IndexDesGuides index(guides, racine);
    BilanDesLiens bilan;
    bilan.mortsParGuide.assign(guides.size(), 0);
    const std::set<CheminRelatif> fichiersPrecedents = fichiers;
    TextesLies textes(racine, r.sortie, guides, fichiersPrecedents);
    bilan.textes = &textes;
    for (std::uint32_t gi = 0; gi < guides.size(); ++gi) {
        const Guide& g = guides[gi];
        if (g.etat != EtatDuGuide::converti && g.etat != EtatDuGuide::echoue) {
            continue;
        }
        std::string raison;
        if (!resousLesLiensDuGuide(r.sortie, guides, gi, index, bilan, raison)) {
            signale("pagesmith-site: " + raison);
        }
    }
    const std::vector<LienMort>& morts = bilan.morts;
    const std::size_t vivants = bilan.vivants;

    // The entry pages and the report, made afresh.
    std::size_t pages = 0;
    std::size_t avertissements = 0;
    std::size_t convertis = 0;
    std::size_t echoues = 0;
    for (Guide& g : guides) {
        if (g.etat == EtatDuGuide::converti || g.etat == EtatDuGuide::echoue) {
            pages += pagesDe(g);
            avertissements += static_cast<std::size_t>(g.avertissements);
        }
        if (g.etat == EtatDuGuide::converti) {
            ++convertis;
        } else if (g.etat != EtatDuGuide::aConvertir) {
            ++echoues;
        }
    }
    std::set<std::string> ecrits;
    std::string rapportHtml;
    std::string rapportTsv;
    textes.ecris(fichiers, fichiersPrecedents);
    composeRapport(guides, morts, rapportHtml, rapportTsv, textes.pages().size());
    ecritLaRecherche(r.sortie, guides, textes.pages(), fichiers, fichiersPrecedents);
    const std::pair<const char*, std::string> entrees[] = {
        {"index.html", indexDeLaCollection(guides, bilan.mortsParGuide)},
        {"links.html", rapportHtml},
        {"links.tsv", rapportTsv}};
    for (const auto& [nom, texte] : entrees) {
        const fs::path chemin = r.sortie / nom;
        if (fichiers.count(nom) == 0 && fs::exists(chemin, erreur)) {
            signale("pagesmith-site: " + depuisChemin(chemin) +
                    " exists and was not made by pagesmith-site: left as it is");
            continue;
        }
        std::string raison;
        if (ecritFichierEntier(chemin, texte, raison)) {
            fichiers.insert(nom);
            ecrits.insert(nom);
        } else {
            signale("pagesmith-site: " + raison);
        }
    }
    {
        std::string raison;
        if (!ecritEtat(r.sortie, guides, dossiers, fichiers, raison)) {
            signale("pagesmith-site: " + raison);
        }
    }

    std::map<SorteDeLien, std::size_t> parSorte;
    for (const LienMort& m : morts) {
        ++parSorte[m.sorte];
    }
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
                         ", " + compte(morts.size(), "that leads nowhere", "that lead nowhere");
    if (!morts.empty()) {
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
    return echec || echoues > 0 ? 1 : 0;
}
