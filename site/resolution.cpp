// The links of a guide, read from its records one at a time: each resolved
// (once for each target the guide writes: most guides link to a few pages
// many times), its address written straight to the page it means, each page
// rewritten when its record ends and its addresses changed.
#include "resolution.h"

#include "adresses.h"
#include "etat.h"
#include "textes.h"

#include <unordered_map>

bool resousLesLiensDuGuide(const fs::path& sortie, const std::vector<Guide>& guides,
                           std::uint32_t gi, const IndexDesGuides& index, BilanDesLiens& bilan,
                           std::string& raison) {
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
            } else if (d.sorte == SorteDeLien::pasUnGuide && bilan.textes != nullptr &&
                       bilan.textes->adresse(g, g.noeuds[l.page], d.fichier, voulue)) {
                ++bilan.vivants;
            } else {
                // It opens its row of the report.
                std::string ancre = ancreDuLienMort(g, bilan.mortsParGuide[gi]);
                voulue = adresseDepuisLaPage(g, g.noeuds[l.page], "links.html#" + ancre);
                bilan.morts.push_back({gi, l.page, d.sorte, e.mots[0], l.commande, l.cible,
                                       e.mots[3], std::move(ancre)});
                ++bilan.mortsParGuide[gi];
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
