// pagesmith-site SOURCE... OUTPUT: the command line and the run. Started
// with the records' variable set, the process is one conversion: the
// converter's own run, on the converter's own command line.
#include "adresses.h"
#include "collection.h"
#include "entrees.h"
#include "etat.h"
#include "liens.h"
#include "processus.h"
#include "resolution.h"
#include "site.h"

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

// A line, each control byte in it (a name's line feed) written as \xHH, so
// that it stays one line.
void ditLigne(const std::string& ligne) {
    effaceProgression();
    for (const char c : ligne) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet < 0x20 || octet == 0x7F) {
            std::fprintf(stdout, "\\x%02x", octet);
        } else {
            std::fputc(c, stdout);
        }
    }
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

// Removes what the program wrote of a guide that the previous run left: its
// pages (those its records name, and those its conversion was about to
// create), its entry and its log, as its records list them, and the
// records. What could not be removed is added to restants: it is the
// program's all the same.
static void retireLeGuide(const fs::path& sortie, const GuidePrecedent& precedent,
                          std::set<CheminRelatif>* dossiers = nullptr,
                          std::set<CheminRelatif>* restants = nullptr) {
    Guide ancien;
    ancien.sortie = precedent.sortie;
    CompteRendu compteRendu;
    litReleve(cheminDuReleve(sortie, ancien.sortie), ancien, &compteRendu);
    std::vector<CheminRelatif> siens;
    for (const Noeud& n : ancien.noeuds) {
        if (!n.page.empty()) {
            siens.push_back(cheminDeLaPage(ancien, n));
        }
    }
    for (const std::string& page : compteRendu.pagesAVenir) {
        siens.push_back(cheminDeLaPage(ancien, Noeud{{}, page, {}}));
    }
    const CheminRelatif prefixe = ancien.sortie.empty() ? "" : ancien.sortie + "/";
    if (precedent.pageIndex) {
        siens.push_back(prefixe + "index.html");
    }
    siens.push_back(prefixe + "pagesmith.log");
    std::error_code erreur;
    for (const CheminRelatif& f : siens) {
        const fs::path chemin = sous(sortie, f);
        if (!fs::remove(chemin, erreur) && erreur && restants != nullptr) {
            restants->insert(f);
        }
    }
    // The records go with the files they name: while one of these stays,
    // they stay too, so that the next run still knows it as the program's.
    bool toutRetire = true;
    for (const CheminRelatif& f : siens) {
        toutRetire = toutRetire && !fs::exists(sous(sortie, f), erreur);
    }
    if (toutRetire) {
        fs::remove(cheminDuReleve(sortie, ancien.sortie), erreur);
    }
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

// The folders missing on the way to the guide's folder, noted as the
// program's own: they are made once the state names them.
static void noteDossiers(const fs::path& sortie, const CheminRelatif& relatif,
                         std::set<CheminRelatif>& dossiers, std::vector<CheminRelatif>& aFaire) {
    std::size_t debut = 0;
    while (debut <= relatif.size()) {
        std::size_t barre = relatif.find('/', debut);
        if (barre == std::string::npos) {
            barre = relatif.size();
        }
        const CheminRelatif chemin = relatif.substr(0, barre);
        std::error_code erreur;
        if (!fs::is_directory(sous(sortie, chemin), erreur)) {
            dossiers.insert(chemin);
            aFaire.push_back(chemin);
        }
        debut = barre + 1;
    }
}

// A file ending in ".html" in the guide's folder, or below it, but for the
// program's own that could not be removed: one that it did not write. Empty
// when none.
static std::string pageEtrangere(const fs::path& sortie, const CheminRelatif& guide,
                                 const std::set<CheminRelatif>& siens) {
    std::error_code erreur;
    const fs::path dossier = sous(sortie, guide);
    if (!fs::is_directory(dossier, erreur)) {
        return {};
    }
    for (fs::recursive_directory_iterator i(dossier, erreur), fin; !erreur && i != fin;
         i.increment(erreur)) {
        const std::string nom = depuisChemin(i->path().filename());
        if (i->is_regular_file(erreur) && nom.size() > 5 &&
            enMinuscules(nom.substr(nom.size() - 5)) == ".html") {
            const std::string relatif = depuisChemin(fs::relative(i->path(), dossier, erreur));
            if (siens.count(guide.empty() ? relatif : guide + "/" + relatif) == 0) {
                return relatif;
            }
        }
    }
    return {};
}

// Whether the file holds these bytes already: a file that would not change
// is not written again.
static bool tientDeja(const fs::path& chemin, std::string_view texte) {
    std::string present;
    return litFichierEntier(chemin, present) && present == texte;
}

// The line that names a guide that failed, and its log.
static std::string ligneDEchec(const fs::path& sortie, const Guide& g) {
    return "pagesmith-site: failed: " + g.source + ": " + g.raison +
           " (its log: " + depuisChemin(sous(sortie, g.sortie) / "pagesmith.log") + ")";
}

// The run stops: a file could not be written for want of room (or a write
// failed in a way that would fail every guide after it).
static bool arret = false;

static void arrete(const std::string& raison) {
    if (!arret) {
        arret = true;
        signale("pagesmith-site: " + raison +
                "; nothing more is written: run again once there is "
                "room");
    }
}

// Why a conversion could not write: the disk full, or the file named.
static std::string raisonDuFichier(const fs::path& fichier) {
    std::error_code erreur;
    const fs::space_info place = fs::space(fichier.parent_path(), erreur);
    const bool plein = disqueEstPlein() || (!erreur && place.available == 0);
    return (plein ? "the disk is full: cannot write " : "cannot write ") + depuisChemin(fichier);
}

// What a conversion's end says of its guide, from its records: converted,
// failed on its own bytes (not converted again while it is unchanged), or
// failed for a reason outside them (converted again by the next run).
// False when the run must stop: its pages or its records could not be
// written.
static bool conclusDeLaConversion(const fs::path& sortie, Guide& g, int code,
                                  const std::string& commentFini) {
    const fs::path dossier = sous(sortie, g.sortie);
    CompteRendu compte;
    litReleve(cheminDuReleve(sortie, g.sortie), g, &compte);
    g.avertissements = compte.avertissements;
    g.raison = compte.raison;
    g.aEteConverti = !arret;
    if (arret && !(code == 0 && compte.entier)) {
        // The run stops already for want of room: this guide failed the same
        // way, and is left for the next run.
        g.etat = EtatDuGuide::aConvertir;
        return true;
    }
    if (!commentFini.empty() || (code != 0 && code != 1)) {
        // Ended from outside (a signal, the memory's killer), or in a way
        // the converter never ends.
        g.etat = EtatDuGuide::aConvertir;
        g.raison = !commentFini.empty()
                       ? commentFini
                       : "the conversion ended with status " + std::to_string(code);
        if (interrompu()) {
            g.aEteConverti = false; // ended with the run: left for the next one
        } else {
            signale(ligneDEchec(sortie, g));
        }
        return true;
    }
    if (compte.entier && !compte.aLEcriture) {
        if (code == 0) {
            g.etat = EtatDuGuide::converti;
            g.raison.clear();
            return true;
        }
        // A page or the guide that the system refused (a folder that cannot
        // be written): that guide alone, converted again by the next run.
        // Else a failure on the guide's own bytes.
        if (compte.auDehors || compte.surSesOctets) {
            g.etat = compte.auDehors ? EtatDuGuide::aConvertir : EtatDuGuide::echoue;
            signale(ligneDEchec(sortie, g));
            return true;
        }
    }
    // A page, the log or the records that could not be written: the next
    // guides would fail alike.
    g.etat = EtatDuGuide::aConvertir;
    std::error_code erreur;
    fs::path fichier = dossier / "pagesmith.log";
    if (compte.aLEcriture && !compte.pagesAVenir.empty()) {
        fichier = sous(sortie, cheminDeLaPage(g, Noeud{{}, compte.pagesAVenir.back(), {}}));
    } else if (!compte.entier && fs::file_size(fichier, erreur) != 0 && !erreur) {
        fichier = cheminDuReleve(sortie, g.sortie);
    }
    g.raison = raisonDuFichier(fichier);
    arrete(g.source + ": " + g.raison);
    return false;
}

// Writes the entry of a guide's folder, which opens its first page, where it
// is the program's own and would change.
static void ecritLEntreeDuGuide(const fs::path& sortie, const Guide& g) {
    if (!g.pageIndex || arret) {
        return;
    }
    const fs::path entree = sous(sortie, g.sortie) / "index.html";
    const std::string texte = pageDEntreeDuGuide(g);
    std::string raison;
    if (!tientDeja(entree, texte) && !ecritFichierEntier(entree, texte, raison)) {
        if (disqueEstPlein()) {
            arrete(raison);
        } else {
            signale("pagesmith-site: " + raison);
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
    if (!fs::is_directory(dossierDEtat(r.sortie), erreur) || !prepareLesProvisoires(r.sortie)) {
        ditLigne("pagesmith-site: cannot write in " + r.sortieTelleQuelle);
        return 1;
    }
    if (!verrouille && !verrouilleLaSortie(dossierDEtat(r.sortie), autre)) {
        return refuseLaSortie(autre);
    }
    // The terminal closed or the system stopping ends the run as Ctrl-C
    // does: what it did is kept, at every moment.
    prepareInterruption();

    EtatPrecedent precedent;
    litEtat(r.sortie, precedent);
    Journal journal(r.sortie, precedent);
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
    std::vector<CheminRelatif> dossiersAFaire;
    for (std::uint32_t i = 0; i < guides.size(); ++i) {
        Guide& g = guides[i];
        if (g.etat == EtatDuGuide::refuse || sousUnIllisible(g.source)) {
            continue; // a folder that could not be read: kept as it was
        }
        const fs::path dossier = sous(r.sortie, g.sortie);
        auto p = avant.find(g.source);
        const bool aNous = p != avant.end() || dossiers.count(g.sortie) != 0;
        const bool inchange = p != avant.end() && !r.force && p->second->taille == g.taille &&
                              p->second->date == g.date && fs::is_directory(dossier, erreur);
        // Unchanged, and converted, or failed on its own bytes, which would
        // fail again the same way.
        if (inchange &&
            (p->second->etat == EtatDuGuide::converti || p->second->etat == EtatDuGuide::echoue) &&
            litReleve(cheminDuReleve(r.sortie, g.sortie), g)) {
            g.etat = p->second->etat;
            g.avertissements = p->second->avertissements;
            g.pageIndex = p->second->pageIndex;
            g.raison = p->second->raison;
            if (g.etat == EtatDuGuide::echoue) {
                signale(ligneDEchec(r.sortie, g));
            }
            continue;
        }
        if (fs::exists(dossier, erreur) && !aNous) {
            g.etat = EtatDuGuide::refuse;
            g.raison = depuisChemin(dossier) + " exists and was not made by pagesmith-site";
            signale("pagesmith-site: " + g.source + " is not converted: " + g.raison);
            continue;
        }
        std::set<CheminRelatif> restants;
        if (p != avant.end()) {
            retireLeGuide(r.sortie, *p->second, nullptr, &restants);
        }
        // A page that the program did not write, in the guide's folder,
        // could be one of the guide's names: it is never written over.
        const std::string etranger = pageEtrangere(r.sortie, g.sortie, restants);
        if (!etranger.empty()) {
            g.etat = EtatDuGuide::refuse;
            g.raison = depuisChemin(dossier / versChemin(etranger)) +
                       " was not written by pagesmith-site, and a page of the guide could take "
                       "its place: move it away";
            signale("pagesmith-site: " + g.source + " is not converted: " + g.raison);
            continue;
        }
        // Its pages that could not be removed stay the program's own: the
        // state keeps the guide, to be converted again, and its entry.
        g.etat = EtatDuGuide::aConvertir;
        g.pageIndex =
            restants.count(g.sortie.empty() ? "index.html" : g.sortie + "/index.html") != 0;
        noteDossiers(r.sortie, g.sortie, dossiers, dossiersAFaire);
        aConvertir.push_back(i);
    }
    // The largest first, so that the last to end is a short one.
    std::stable_sort(aConvertir.begin(), aConvertir.end(), [&](std::uint32_t a, std::uint32_t b) {
        return guides[a].taille > guides[b].taille;
    });
    {
        // The guides to convert and the folders to make are noted as the
        // program's own before anything is made or converted in them.
        std::string raison;
        if (!journal.ecritEtat(guides, dossiers, fichiers, raison)) {
            signale("pagesmith-site: " + raison);
            return 1;
        }
    }
    for (const CheminRelatif& d : dossiersAFaire) {
        fs::create_directory(sous(r.sortie, d), erreur);
    }
    {
        std::vector<std::uint32_t> prets;
        for (const std::uint32_t i : aConvertir) {
            Guide& g = guides[i];
            if (!fs::is_directory(sous(r.sortie, g.sortie), erreur)) {
                g.raison = "cannot create the folder " + depuisChemin(sous(r.sortie, g.sortie));
                g.aEteConverti = true;
                signale("pagesmith-site: failed: " + g.source + ": " + g.raison);
                continue;
            }
            prets.push_back(i);
        }
        aConvertir = std::move(prets);
    }

    // The conversions, r.travaux at once.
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
    afficheProgression();
    while (suivant < aConvertir.size() || !enCours.empty()) {
        while (!interrompu() && !arret && suivant < aConvertir.size() &&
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
                g.aEteConverti = true; // and failed, for a reason outside the guide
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
        if (conclusDeLaConversion(r.sortie, g, code, raison)) {
            std::string pourquoi;
            if (!journal.note(g, pourquoi)) {
                arrete(pourquoi);
            }
        }
        pagesFaites += pagesDe(g);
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
    for (std::uint32_t gi = 0; gi < guides.size() && !arret; ++gi) {
        const Guide& g = guides[gi];
        if (g.etat != EtatDuGuide::converti && g.etat != EtatDuGuide::echoue) {
            continue;
        }
        std::string raison;
        if (!resousLesLiensDuGuide(r.sortie, guides, gi, index, bilan, raison)) {
            if (disqueEstPlein()) {
                arrete(raison);
            } else {
                signale("pagesmith-site: " + raison);
            }
        }
    }
    const std::vector<LienMort>& morts = bilan.morts;
    const std::size_t vivants = bilan.vivants;

    // The entry pages and the report, made afresh; each written only where
    // it is the program's own and would change, and noted as its own in the
    // state before it is written.
    std::size_t pages = 0;
    std::size_t avertissements = 0;
    std::size_t convertis = 0;
    std::size_t echoues = 0;
    for (Guide& g : guides) {
        if (g.etat == EtatDuGuide::converti || g.etat == EtatDuGuide::echoue) {
            pages += pagesDe(g);
            avertissements += static_cast<std::size_t>(g.avertissements);
            g.pageIndex = veutUneEntree(r.sortie, g);
        }
        if (g.etat == EtatDuGuide::converti) {
            ++convertis;
        } else if (g.etat != EtatDuGuide::aConvertir || g.aEteConverti) {
            ++echoues;
        }
    }
    std::set<std::string> ecrits;
    std::string rapportHtml;
    std::string rapportTsv;
    composeRapport(guides, morts, rapportHtml, rapportTsv);
    const std::pair<const char*, std::string> entrees[] = {
        {"index.html", indexDeLaCollection(guides, bilan.mortsParGuide)},
        {"links.html", rapportHtml},
        {"links.tsv", rapportTsv}};
    std::vector<bool> aNous;
    for (const auto& [nom, texte] : entrees) {
        const bool etranger = fichiers.count(nom) == 0 && fs::exists(r.sortie / nom, erreur);
        aNous.push_back(!etranger);
        if (!etranger) {
            fichiers.insert(nom);
        }
    }
    if (!arret) {
        std::string raison;
        if (!journal.ecritEtat(guides, dossiers, fichiers, raison)) {
            arrete(raison);
        }
    }
    for (const Guide& g : guides) {
        if (g.etat == EtatDuGuide::converti || g.etat == EtatDuGuide::echoue) {
            ecritLEntreeDuGuide(r.sortie, g);
        }
    }
    for (std::size_t k = 0; k < std::size(entrees) && !arret; ++k) {
        const auto& [nom, texte] = entrees[k];
        const fs::path chemin = r.sortie / nom;
        if (!aNous[k]) {
            signale("pagesmith-site: " + depuisChemin(chemin) +
                    " exists and was not made by pagesmith-site: left as it is");
            continue;
        }
        std::string raison;
        if (tientDeja(chemin, texte) || ecritFichierEntier(chemin, texte, raison)) {
            ecrits.insert(nom);
        } else if (disqueEstPlein()) {
            arrete(raison);
        } else {
            signale("pagesmith-site: " + raison);
        }
    }
    if (arret) {
        return 1;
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
