// What a run converts, from the walk and the last run's state.
#include "plan.h"

#include "recherche.h"

#include "adresses.h"
#include "processus.h"
#include "rapport.h"
#include "travaux.h"

#include <algorithm>
#include <map>
#include <unordered_map>

// Removes what the program wrote of a guide that the previous run left: its
// pages (those its records name, and those its conversion was about to
// create), its entry where the state says it has one, its log, and its
// records and their texts. What could not be removed is added to restants: it is the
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
        fs::remove(cheminDuTexte(sortie, ancien.sortie), erreur);
        for (const char* suffixe : {suffixeDesMots, suffixeDesTextes}) {
            fs::remove(fs::path(cheminDuReleve(sortie, ancien.sortie)) += suffixe, erreur);
        }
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
                         std::set<CheminRelatif>& dossiers, std::vector<CheminRelatif>& aFaire,
                         std::unordered_map<CheminRelatif, bool>& vus) {
    std::size_t debut = 0;
    bool auDessusAbsent = false; // the folder above is not there: nor is this one
    while (debut <= relatif.size()) {
        std::size_t barre = relatif.find('/', debut);
        if (barre == std::string::npos) {
            barre = relatif.size();
        }
        CheminRelatif chemin = relatif.substr(0, barre);
        debut = barre + 1;
        // A folder above several guides is asked of the disk once.
        const auto vu = vus.find(chemin);
        if (vu != vus.end()) {
            auDessusAbsent = !vu->second;
            continue;
        }
        std::error_code erreur;
        const bool present = !auDessusAbsent && fs::is_directory(sous(sortie, chemin), erreur);
        if (!present) {
            dossiers.insert(chemin);
            aFaire.push_back(chemin);
        }
        auDessusAbsent = !present;
        vus.emplace(std::move(chemin), present);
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
            std::string relatif = depuisChemin(fs::relative(i->path(), dossier, erreur));
            CheminRelatif dansLaSortie = guide;
            if (!dansLaSortie.empty()) {
                dansLaSortie += '/';
            }
            dansLaSortie += relatif;
            if (siens.count(dansLaSortie) == 0) {
                return relatif;
            }
        }
    }
    return {};
}

// A guide that the site does not convert, said on the console and told to
// the web page.
static void signaleLeRefus(const Guide& g) {
    signale("pagesmith-site: " + g.source + " is not converted: " + g.raison);
    montreLeRefusDUnGuide(g.source, g.raison);
}

Plan planifie(const fs::path& sortie, bool force, const Parcours& parcours,
              const EtatPrecedent& precedent, std::vector<Guide>& guides,
              std::set<CheminRelatif>& dossiers) {
    std::error_code erreur;
    const fs::path& racine = parcours.racine;
    for (const Guide& g : guides) {
        if (g.etat == EtatDuGuide::refuse) {
            signaleLeRefus(g);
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
        if (sousUnIllisible(p.source) && p.etat != EtatDuGuide::refuse) {
            Guide g;
            g.source = p.source;
            g.sortie = p.sortie;
            g.fichier = sous(racine, p.source);
            g.taille = p.taille;
            g.date = p.date;
            g.etat = p.etat;
            g.avertissements = p.avertissements;
            g.pageIndex = p.pageIndex;
            g.raison = p.raison;
            // A guide that is not converted keeps its state, and whatever
            // pages it left, for the run that can read it again.
            if (litReleve(cheminDuReleve(sortie, g.sortie), g) ||
                g.etat == EtatDuGuide::aConvertir) {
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
            retireLeGuide(sortie, p, &dossiers);
        }
    }
    Plan plan;
    std::vector<std::uint32_t>& aConvertir = plan.aConvertir;
    std::vector<CheminRelatif>& dossiersAFaire = plan.dossiersAFaire;
    std::unordered_map<CheminRelatif, bool> dossiersVus; // by noteDossiers: whether each is there
    for (std::uint32_t i = 0; i < guides.size(); ++i) {
        Guide& g = guides[i];
        if (g.etat == EtatDuGuide::refuse || sousUnIllisible(g.source)) {
            continue; // a folder that could not be read: kept as it was
        }
        const fs::path dossier = sous(sortie, g.sortie);
        auto p = avant.find(g.source);
        const bool aNous = p != avant.end() || dossiers.count(g.sortie) != 0;
        // (A guide converted without its pages' text, by an earlier
        // version, is converted again.)
        const bool inchange = p != avant.end() && !force && p->second->taille == g.taille &&
                              p->second->date == g.date && fs::is_directory(dossier, erreur) &&
                              fs::exists(cheminDuTexte(sortie, g.sortie), erreur);
        // Unchanged, and converted, or failed on its own bytes, which would
        // fail again the same way.
        if (inchange &&
            (p->second->etat == EtatDuGuide::converti || p->second->etat == EtatDuGuide::echoue) &&
            litReleve(cheminDuReleve(sortie, g.sortie), g)) {
            g.etat = p->second->etat;
            g.avertissements = p->second->avertissements;
            g.pageIndex = p->second->pageIndex;
            g.raison = p->second->raison;
            if (g.etat == EtatDuGuide::echoue) {
                signale(ligneDEchec(sortie, g));
            }
            continue;
        }
        if (fs::exists(dossier, erreur) && !aNous) {
            g.etat = EtatDuGuide::refuse;
            g.raison = depuisChemin(dossier) + " exists and was not made by pagesmith-site";
            signaleLeRefus(g);
            continue;
        }
        std::set<CheminRelatif> restants;
        if (p != avant.end()) {
            retireLeGuide(sortie, *p->second, nullptr, &restants);
        }
        // A page that the program did not write, in the guide's folder,
        // could be one of the guide's names: it is never written over.
        const std::string etranger = pageEtrangere(sortie, g.sortie, restants);
        if (!etranger.empty()) {
            g.etat = EtatDuGuide::refuse;
            g.raison = depuisChemin(dossier / versChemin(etranger)) +
                       " was not written by pagesmith-site, and a page of the guide could take "
                       "its place: move it away";
            signaleLeRefus(g);
            continue;
        }
        // Its pages that could not be removed stay the program's own: the
        // state keeps the guide, to be converted again, and its entry.
        g.etat = EtatDuGuide::aConvertir;
        g.pageIndex =
            restants.count(g.sortie.empty() ? "index.html" : g.sortie + "/index.html") != 0;
        noteDossiers(sortie, g.sortie, dossiers, dossiersAFaire, dossiersVus);
        aConvertir.push_back(i);
    }
    // The largest first, so that the last to end is a short one.
    std::stable_sort(aConvertir.begin(), aConvertir.end(), [&](std::uint32_t a, std::uint32_t b) {
        return guides[a].taille > guides[b].taille;
    });
    return plan;
}

void creeLesDossiers(const fs::path& sortie, Plan& plan, std::vector<Guide>& guides,
                     unsigned travaux) {
    // Each depth's folders at once, over the threads, once those above them
    // are made.
    std::vector<std::vector<const CheminRelatif*>> parProfondeur;
    for (const CheminRelatif& d : plan.dossiersAFaire) {
        const auto profondeur = static_cast<std::size_t>(std::count(d.begin(), d.end(), '/'));
        if (parProfondeur.size() <= profondeur) {
            parProfondeur.resize(profondeur + 1);
        }
        parProfondeur[profondeur].push_back(&d);
    }
    for (const std::vector<const CheminRelatif*>& niveau : parProfondeur) {
        repartis(travaux, niveau.size(), [&](std::size_t k) {
            std::error_code erreur;
            fs::create_directory(sous(sortie, *niveau[k]), erreur);
        });
    }
    std::vector<std::uint32_t>& aConvertir = plan.aConvertir;
    std::vector<char> prets(aConvertir.size(), 0);
    repartis(travaux, aConvertir.size(), [&](std::size_t k) {
        std::error_code erreur;
        prets[k] = fs::is_directory(sous(sortie, guides[aConvertir[k]].sortie), erreur) ? 1 : 0;
    });
    std::vector<std::uint32_t> restent;
    for (std::size_t k = 0; k < aConvertir.size(); ++k) {
        Guide& g = guides[aConvertir[k]];
        if (prets[k] == 0) {
            g.raison = "cannot create the folder " + depuisChemin(sous(sortie, g.sortie));
            g.aEteConverti = true;
            signale("pagesmith-site: failed: " + g.source + ": " + g.raison);
            continue;
        }
        restent.push_back(aConvertir[k]);
    }
    aConvertir = std::move(restent);
}
