// The runner: conversions started, waited for, and their ends read.
#include "execution.h"

#include "adresses.h"
#include "processus.h"
#include "rapport.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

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
// Starts the conversion of a guide, its log and records in its folder.
static bool lanceLaConversion(const fs::path& sortie, const std::string& sortieTelleQuelle,
                              const Guide& g, Processus& p, std::string& raison) {
    const std::string prefixe =
        sortieTelleQuelle + (sortieTelleQuelle.back() == '/' ? "" : "/") + g.sortie + "/";
    return lanceConversion(g.fichier, prefixe, sous(sortie, g.sortie) / "pagesmith.log",
                           cheminDuReleve(sortie, g.sortie), p, raison);
}

// What the runner does as each conversion ends, or could not start, and
// what it shows meanwhile: one thread's work, in the order the ends come.
class Conclusions {
  public:
    Conclusions(const fs::path& sortie, std::vector<Guide>& guides, Journal& journal,
                std::chrono::steady_clock::time_point debut, std::size_t nombre)
        : sortie_(sortie), guides_(guides), journal_(journal), progression_(debut, nombre) {
        progression_.affiche(finis_, pagesFaites_);
    }
    // The guide's conversion could not start: it failed, for a reason
    // outside the guide.
    void nonLancee(std::uint32_t gi, const std::string& raison) {
        Guide& g = guides_[gi];
        g.aEteConverti = true;
        g.raison = raison;
        signale("pagesmith-site: failed: " + g.source + ": " + raison);
        ++finis_;
    }
    void finie(std::uint32_t gi, int code, const std::string& raison) {
        Guide& g = guides_[gi];
        ++finis_;
        if (conclusDeLaConversion(sortie_, g, code, raison)) {
            std::string pourquoi;
            if (!journal_.note(g, pourquoi)) {
                arrete(pourquoi);
            }
        }
        pagesFaites_ += pagesDe(g);
        progression_.affiche(finis_, pagesFaites_);
    }

  private:
    const fs::path& sortie_;
    std::vector<Guide>& guides_;
    Journal& journal_;
    Progression progression_;
    std::size_t finis_ = 0;
    std::size_t pagesFaites_ = 0;
};

// The conversions started and waited for by the calling thread, travaux at
// once; returns how many of the plan's guides were started.
static std::size_t convertisDUnFil(const fs::path& sortie, const std::string& sortieTelleQuelle,
                                   unsigned travaux, const std::vector<std::uint32_t>& plan,
                                   std::vector<Guide>& guides, Conclusions& conclusions) {
    std::map<long long, std::uint32_t> enCours;
    std::size_t suivant = 0;
    while (suivant < plan.size() || !enCours.empty()) {
        while (!interrompu() && !estArrete() && suivant < plan.size() && enCours.size() < travaux) {
            const std::uint32_t gi = plan[suivant++];
            Processus p;
            std::string raison;
            if (!lanceLaConversion(sortie, sortieTelleQuelle, guides[gi], p, raison)) {
                conclusions.nonLancee(gi, raison);
                continue;
            }
            enCours.emplace(p.identifiant, gi);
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
        const std::uint32_t gi = place->second;
        enCours.erase(place);
        conclusions.finie(gi, code, raison);
    }
    return suivant;
}

// The same, each of travaux threads starting a conversion and waiting for
// it, so that the system's cost of starting a process is not paid by one
// thread for all of them; the calling thread concludes each in turn, and a
// thread starts its next one only once its last is concluded (so that a
// run that stops starts nothing more, as with one thread).
static std::size_t convertisSurLesFils(const fs::path& sortie, const std::string& sortieTelleQuelle,
                                       unsigned travaux, const std::vector<std::uint32_t>& plan,
                                       std::vector<Guide>& guides, Conclusions& conclusions) {
    struct Fin {
        std::size_t fil = 0;
        std::uint32_t guide = 0;
        bool lancee = false;
        bool attendue = false; // whether the wait told how it ended
        int code = 0;
        std::string raison;
    };
    std::mutex verrou;
    std::condition_variable finsVenues; // for the calling thread
    std::size_t suivant = 0;
    bool plusRien = estArrete(); // no conversion is to start: the run stops
    std::deque<Fin> fins;
    const std::size_t nombre = std::min<std::size_t>(travaux, plan.size());
    std::vector<char> conclue(nombre, 1);
    std::vector<std::condition_variable> conclusionsVenues(nombre); // one for each thread
    std::size_t actifs = nombre;
    const auto travaille = [&](std::size_t fil) {
        std::unique_lock<std::mutex> garde(verrou);
        for (;;) {
            conclusionsVenues[fil].wait(garde, [&] { return conclue[fil] != 0; });
            if (plusRien || interrompu() || suivant >= plan.size()) {
                break;
            }
            Fin fin;
            fin.fil = fil;
            fin.guide = plan[suivant++];
            garde.unlock();
            Processus p;
            fin.lancee =
                lanceLaConversion(sortie, sortieTelleQuelle, guides[fin.guide], p, fin.raison);
            fin.attendue = fin.lancee && attendsLaConversion(p, fin.code, fin.raison);
            garde.lock();
            conclue[fil] = 0;
            fins.push_back(std::move(fin));
            finsVenues.notify_one();
        }
        --actifs;
        finsVenues.notify_one();
    };
    std::vector<std::thread> fils;
    fils.reserve(nombre);
    for (std::size_t k = 0; k < nombre; ++k) {
        fils.emplace_back(travaille, k);
    }
    {
        std::unique_lock<std::mutex> garde(verrou);
        for (;;) {
            finsVenues.wait(garde, [&] { return !fins.empty() || actifs == 0; });
            if (fins.empty()) {
                break;
            }
            Fin fin = std::move(fins.front());
            fins.pop_front();
            garde.unlock();
            if (!fin.lancee) {
                conclusions.nonLancee(fin.guide, fin.raison);
            } else if (fin.attendue) {
                conclusions.finie(fin.guide, fin.code, fin.raison);
            }
            const bool arreter = estArrete() || (fin.lancee && !fin.attendue);
            garde.lock();
            plusRien = plusRien || arreter;
            conclue[fin.fil] = 1;
            conclusionsVenues[fin.fil].notify_one();
        }
    }
    for (std::thread& t : fils) {
        t.join();
    }
    return suivant;
}

std::size_t convertitLesGuides(const fs::path& sortie, const std::string& sortieTelleQuelle,
                               unsigned travaux, const std::vector<std::uint32_t>& plan,
                               std::vector<Guide>& guides, Journal& journal,
                               std::chrono::steady_clock::time_point debut) {
    Conclusions conclusions(sortie, guides, journal, debut, plan.size());
    const std::size_t suivant =
        lancementsSimultanes() && filsPossibles(travaux) > 1 && plan.size() > 1
            ? convertisSurLesFils(sortie, sortieTelleQuelle, travaux, plan, guides, conclusions)
            : convertisDUnFil(sortie, sortieTelleQuelle, travaux, plan, guides, conclusions);
    Progression::efface();
    std::size_t interrompus = 0; // the guides that the run did not reach
    for (std::size_t k = suivant; k < plan.size(); ++k) {
        ++interrompus;
        guides[plan[k]].raison = "the run was interrupted before it";
    }
    return interrompus;
}
