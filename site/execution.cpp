// The runner: conversions started, waited for, and their ends read.
#include "execution.h"

#include "adresses.h"
#include "processus.h"
#include "rapport.h"

#include <map>

std::size_t pagesDe(const Guide& g) {
    std::size_t pages = 0;
    for (const Noeud& n : g.noeuds) {
        pages += n.page.empty() ? 0 : 1;
    }
    return pages;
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
    std::error_code erreur;
    CompteRendu compte;
    litReleve(cheminDuReleve(sortie, g.sortie), g, &compte);
    g.avertissements = compte.avertissements;
    g.raison = compte.raison;
    g.aEteConverti = !estArrete();
    if (estArrete() && !(code == 0 && compte.entier)) {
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
    // A guide without a node has no pages' text: it is written empty, so
    // that the next run finds the guide whole.
    std::string pourquoi;
    if (compte.entier && !fs::exists(cheminDuTexte(sortie, g.sortie), erreur) &&
        !ecritFichierEntier(cheminDuTexte(sortie, g.sortie), {}, pourquoi)) {
        compte.entier = false;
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
std::size_t convertitLesGuides(const fs::path& sortie, const std::string& sortieTelleQuelle,
                               unsigned travaux, const std::vector<std::uint32_t>& plan,
                               std::vector<Guide>& guides, Journal& journal,
                               std::chrono::steady_clock::time_point debut) {
    // The conversions, travaux at once.
    std::map<long long, std::uint32_t> enCours;
    std::size_t suivant = 0;
    std::size_t finis = 0;
    std::size_t pagesFaites = 0;
    Progression progression(debut, plan.size());
    progression.affiche(finis, pagesFaites);
    while (suivant < plan.size() || !enCours.empty()) {
        while (!interrompu() && !estArrete() && suivant < plan.size() && enCours.size() < travaux) {
            Guide& g = guides[plan[suivant++]];
            const fs::path dossier = sous(sortie, g.sortie);
            const std::string prefixe =
                sortieTelleQuelle + (sortieTelleQuelle.back() == '/' ? "" : "/") + g.sortie + "/";
            Processus p;
            std::string raison;
            if (!lanceConversion(g.fichier, prefixe, dossier / "pagesmith.log",
                                 cheminDuReleve(sortie, g.sortie), p, raison)) {
                g.aEteConverti = true; // and failed, for a reason outside the guide
                g.raison = raison;
                signale("pagesmith-site: failed: " + g.source + ": " + raison);
                ++finis;
                continue;
            }
            enCours.emplace(p.identifiant, plan[suivant - 1]);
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
        if (conclusDeLaConversion(sortie, g, code, raison)) {
            std::string pourquoi;
            if (!journal.note(g, pourquoi)) {
                arrete(pourquoi);
            }
        }
        pagesFaites += pagesDe(g);
        progression.affiche(finis, pagesFaites);
    }
    Progression::efface();
    std::size_t interrompus = 0; // the guides that the run did not reach
    for (std::size_t k = suivant; k < plan.size(); ++k) {
        ++interrompus;
        guides[plan[k]].raison = "the run was interrupted before it";
    }
    return interrompus;
}
