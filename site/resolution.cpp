// The links of a guide, read from its records one at a time: each resolved
// (once for each target the guide writes: most guides link to a few pages
// many times), its address written straight to the page it means, each page
// rewritten when its record ends and its addresses changed.
#include "resolution.h"

#include "adresses.h"
#include "etat.h"
#include "travaux.h"

#include <iterator>
#include <unordered_map>

// What the links of one guide came to.
struct BilanDuGuide {
    std::size_t vivants = 0;
    std::vector<LienMort> morts;
    bool ecrit = true;
    std::string raison; // why a page or the records could not be written
};

// Resolves the links of guide gi and rewrites what changes. False, with the
// reason, when a page or the records could not be written.
static bool resousLesLiensDuGuide(const fs::path& sortie, const std::vector<Guide>& guides,
                                  std::uint32_t gi, const IndexDesGuides& index,
                                  BilanDuGuide& bilan, std::string& raison) {
    const Guide& g = guides[gi];
    const fs::path chemin = cheminDuReleve(sortie, g.sortie);
    LecteurDeReleve lecteur(chemin);
    if (!lecteur.ouvert()) {
        return true; // no page was begun
    }
    EcrivainDeReleve ecrivain(chemin);
    std::unordered_map<std::string, Destination> destinations; // by command word and target
    std::unordered_map<std::uint64_t, std::string> adresses;   // by page meant, from this folder
    std::vector<std::string> voulues; // the addresses of the page's anchors, in order
    bool differe = false;             // whether the page's anchors change
    bool change = false;              // whether any page's do
    bool ecrit = true;
    std::size_t noeud = 0;
    bool dansUnePage = false; // in the records of a page that the guide still has
    const auto finDePage = [&] {
        if (dansUnePage && differe) {
            std::string pourquoi;
            if (!recritLesAncres(sous(sortie, cheminDeLaPage(g, g.noeuds[noeud - 1])), voulues,
                                 pourquoi)) {
                raison = pourquoi;
                ecrit = false;
            }
        }
        voulues.clear();
        differe = false;
    };
    Enregistrement e;
    while (lecteur.suivant(e)) {
        if (e.sorte == 'N') {
            finDePage();
            dansUnePage = noeud < g.noeuds.size() && !g.noeuds[noeud].page.empty();
            ++noeud;
            adresses.clear();
        }
        if (!dansUnePage) {
            change = true; // the records of a page that a later node took go
            continue;
        }
        if (e.sorte == 'L') {
            Lien l;
            l.page = static_cast<std::uint32_t>(noeud - 1);
            l.commande = e.mots[1];
            l.cible = e.mots[2];
            std::string cle = l.commande;
            cle += '\n';
            cle += l.cible;
            auto connue = destinations.find(cle);
            if (connue == destinations.end()) {
                connue = destinations.emplace(std::move(cle), index.resous(gi, l)).first;
            }
            const Destination& d = connue->second;
            std::string voulue = e.mots[3]; // the converter's
            if (d.sorte == SorteDeLien::vivant) {
                ++bilan.vivants;
                const std::uint64_t ou = (std::uint64_t{d.guide} << 32) | d.noeud;
                auto adresse = adresses.find(ou);
                if (adresse == adresses.end()) {
                    adresse = adresses
                                  .emplace(ou, adresseEntre(g, g.noeuds[l.page], guides[d.guide],
                                                            guides[d.guide].noeuds[d.noeud]))
                                  .first;
                }
                voulue = adresse->second;
            } else {
                bilan.morts.push_back({gi, l.page, d.sorte, e.mots[0], l.commande, l.cible});
            }
            if (voulue != e.mots[4]) {
                differe = true;
                change = true;
                e.mots[4] = voulue;
            }
            voulues.push_back(std::move(voulue));
        }
        ecrivain.ecrit(e);
    }
    finDePage();
    lecteur.ferme();
    if (!change || !ecrit) {
        ecrivain.abandonne();
        return ecrit;
    }
    return ecrivain.termine(raison);
}

BilanDesLiens resousLesLiens(const fs::path& sortie, const std::vector<Guide>& guides,
                             const IndexDesGuides& index, unsigned travaux) {
    std::vector<std::uint32_t> aResoudre;
    for (std::uint32_t gi = 0; gi < guides.size(); ++gi) {
        if (guides[gi].etat == EtatDuGuide::converti || guides[gi].etat == EtatDuGuide::echoue) {
            aResoudre.push_back(gi);
        }
    }
    std::vector<BilanDuGuide> parGuide(aResoudre.size());
    repartis(travaux, aResoudre.size(), [&](std::size_t k) {
        BilanDuGuide& b = parGuide[k];
        b.ecrit = resousLesLiensDuGuide(sortie, guides, aResoudre[k], index, b, b.raison);
    });
    BilanDesLiens bilan;
    bilan.mortsParGuide.assign(guides.size(), 0);
    for (std::size_t k = 0; k < aResoudre.size(); ++k) {
        BilanDuGuide& b = parGuide[k];
        bilan.vivants += b.vivants;
        bilan.mortsParGuide[aResoudre[k]] = b.morts.size();
        bilan.morts.insert(bilan.morts.end(), std::make_move_iterator(b.morts.begin()),
                           std::make_move_iterator(b.morts.end()));
        b.morts = {};
        if (!b.ecrit) {
            signale("pagesmith-site: " + b.raison);
        }
    }
    return bilan;
}
