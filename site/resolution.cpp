// The links of a guide, read from its records one at a time: each resolved
// (once for each target the guide writes: most guides link to a few pages
// many times), its address written straight to the page it means, each page
// rewritten when its record ends and its addresses changed.
#include "resolution.h"

#include "adresses.h"
#include "etat.h"
#include "processus.h"
#include "rapport.h"
#include "textes.h"
#include "travaux.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

// A guide's links that lead nowhere held before the rest go to its file:
// enough for nearly every guide, few enough that the guides of a whole
// collection hold little.
constexpr std::size_t mortsTenus = 64;

// A held link packed into a string: its kind, its page, then each of its
// words after its length, each number seven bits to a byte, the last byte
// of a number below 128. A link held this way takes about a third of the
// room of one held whole, which holds five strings.
static void empaqueteNombre(std::string& vers, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7) {
        vers += static_cast<char>(0x80 | (n & 0x7F));
    }
    vers += static_cast<char>(n);
}

static void empaqueteMot(std::string& vers, const std::string& mot) {
    empaqueteNombre(vers, mot.size());
    vers += mot;
}

static std::uint64_t depaqueteNombre(std::string_view& reste) {
    std::uint64_t n = 0;
    for (unsigned decalage = 0; !reste.empty(); decalage += 7) {
        const auto octet = static_cast<unsigned char>(reste.front());
        reste.remove_prefix(1);
        n |= std::uint64_t{octet & 0x7FU} << decalage;
        if (octet < 0x80) {
            break;
        }
    }
    return n;
}

static void depaqueteMot(std::string_view& reste, std::string& mot) {
    const std::size_t longueur = std::min<std::uint64_t>(depaqueteNombre(reste), reste.size());
    mot.assign(reste.data(), longueur);
    reste.remove_prefix(longueur);
}

MortsDUnGuide::~MortsDUnGuide() {
    if (ecrivain_ != nullptr) {
        ecrivain_->abandonne();
    }
    if (deverses_) {
        std::error_code erreur;
        fs::remove(deversoir_, erreur);
    }
}

void MortsDUnGuide::ajoute(LienMort mort) {
    ++nombre_;
    ++parSorte_[static_cast<std::size_t>(mort.sorte)];
    if (nombreTenus_ < mortsTenus) {
        guide_ = mort.guide;
        ++nombreTenus_;
        empaqueteNombre(tenus_, static_cast<std::uint64_t>(mort.sorte));
        empaqueteNombre(tenus_, mort.page);
        for (const std::string* mot :
             {&mort.libelle, &mort.commande, &mort.cible, &mort.adresse, &mort.ancre}) {
            empaqueteMot(tenus_, *mot);
        }
        return;
    }
    if (ecrivain_ == nullptr) {
        ecrivain_ = std::make_unique<EcrivainDeReleve>(deversoir_);
    }
    // As a record of its own: its kind and page, then its words.
    Enregistrement e;
    e.sorte = 'M';
    e.nombre = 7;
    e.mots[0] = std::to_string(static_cast<int>(mort.sorte));
    e.mots[1] = std::to_string(mort.page);
    e.mots[2] = std::move(mort.libelle);
    e.mots[3] = std::move(mort.commande);
    e.mots[4] = std::move(mort.cible);
    e.mots[5] = std::move(mort.adresse);
    e.mots[6] = std::move(mort.ancre);
    ecrivain_->ecrit(e);
}

bool MortsDUnGuide::termine(std::string& raison) {
    // Held until the report is written, beside every other guide's: none
    // of the room that the string grew into is kept.
    tenus_.shrink_to_fit();
    if (ecrivain_ == nullptr) {
        return true;
    }
    deverses_ = ecrivain_->termine(raison);
    ecrivain_.reset();
    return deverses_;
}

void MortsDUnGuide::parcours(const VisiteDUnMort& visite) const {
    LienMort m{guide_, 0, SorteDeLien::noeudManquant, {}, {}, {}, {}, {}};
    std::string_view reste = tenus_;
    for (std::size_t k = 0; k < nombreTenus_; ++k) {
        m.sorte = static_cast<SorteDeLien>(depaqueteNombre(reste));
        m.page = static_cast<std::uint32_t>(depaqueteNombre(reste));
        for (std::string* mot : {&m.libelle, &m.commande, &m.cible, &m.adresse, &m.ancre}) {
            depaqueteMot(reste, *mot);
        }
        visite(m);
    }
    if (!deverses_) {
        return;
    }
    LecteurDeReleve lecteur(deversoir_);
    Enregistrement e;
    while (lecteur.suivant(e)) {
        m.sorte = static_cast<SorteDeLien>(std::stoi(e.mots[0]));
        m.page = static_cast<std::uint32_t>(std::stoul(e.mots[1]));
        m.libelle = std::move(e.mots[2]);
        m.commande = std::move(e.mots[3]);
        m.cible = std::move(e.mots[4]);
        m.adresse = std::move(e.mots[5]);
        m.ancre = std::move(e.mots[6]);
        visite(m);
    }
}

void BilanDesLiens::parcoursLesMorts(const VisiteDUnMort& visite) const {
    for (const MortsDUnGuide& m : mortsDesGuides) {
        m.parcours(visite);
    }
}

// What the links of one guide came to.
struct BilanDuGuide {
    std::size_t vivants = 0;
    MortsDUnGuide morts;
    bool ecrit = true;
    std::string raison; // why a page or the records could not be written
    bool lu = false;    // whether it has records
    // The links of its pages that open a page of another guide, by guide.
    std::map<std::uint32_t, std::size_t> versLesGuides;
};

// Resolves the links of guide gi and rewrites what changes. False, with the
// reason, when a page or the records could not be written.
static bool resousLesLiensDuGuide(const fs::path& sortie, const std::vector<Guide>& guides,
                                  std::uint32_t gi, const IndexDesGuides& index, TextesLies& textes,
                                  BilanDuGuide& bilan, std::string& raison) {
    const Guide& g = guides[gi];
    const fs::path chemin = cheminDuReleve(sortie, g.sortie);
    LecteurDeReleve lecteur(chemin);
    if (!lecteur.ouvert()) {
        return true; // no page was begun
    }
    bilan.lu = true;
    // The same records again, a page behind, for the addresses of a page
    // that is rewritten: no page's addresses are held.
    LecteurDeReleve suiveur(chemin);
    std::size_t aSuivre = 0; // the records of this page that it has yet to read
    EcrivainDeReleve ecrivain(chemin);
    std::unordered_map<std::string, Destination> destinations; // by command word and target
    std::unordered_map<std::uint64_t, std::string> adresses;   // by page meant, from this folder
    bool differe = false;                                      // whether the page's anchors change
    bool change = false;                                       // whether any page's do
    bool ecrit = true;
    std::size_t noeud = 0;
    bool dansUnePage = false; // in the records of a page that the guide still has
    const auto destinationDe = [&](const Enregistrement& e) -> const Destination& {
        std::string cle = e.mots[1];
        cle += '\n';
        cle += e.mots[2];
        auto connue = destinations.find(cle);
        if (connue == destinations.end()) {
            Lien l;
            l.page = static_cast<std::uint32_t>(noeud - 1);
            l.commande = e.mots[1];
            l.cible = e.mots[2];
            connue = destinations.emplace(std::move(cle), index.resous(gi, l)).first;
        }
        return connue->second;
    };
    // The address that the page's anchor is to hold: the page meant, the
    // page of a linked text file, or the row of the report that says why it
    // leads nowhere (the guide's k-th such link: morts counts them, once in
    // each reading of the records).
    const auto voulueDe = [&](const Enregistrement& e, const Destination& d,
                              std::size_t& morts) -> std::string {
        const Noeud& depuis = g.noeuds[noeud - 1];
        if (d.sorte == SorteDeLien::vivant) {
            const std::uint64_t ou = (std::uint64_t{d.guide} << 32) | d.noeud;
            auto adresse = adresses.find(ou);
            if (adresse == adresses.end()) {
                adresse = adresses
                              .emplace(ou, adresseEntre(g, depuis, guides[d.guide],
                                                        guides[d.guide].noeuds[d.noeud]))
                              .first;
            }
            return adresse->second;
        }
        std::string adresse;
        if (d.sorte == SorteDeLien::pasUnGuide && textes.adresse(g, depuis, d.fichier, adresse)) {
            return adresse;
        }
        (void)e;
        return adresseDepuisLaPage(g, depuis, "links.html#" + ancreDuLienMort(g, morts++));
    };
    std::size_t mortsLus = 0;    // by the reading that resolves
    std::size_t mortsSuivis = 0; // by the one a page behind
    const auto finDePage = [&] {
        Enregistrement s;
        if (dansUnePage && differe) {
            const auto suivante = [&](std::string& adresse) {
                while (aSuivre > 0) {
                    --aSuivre;
                    if (!suiveur.suivant(s)) {
                        aSuivre = 0;
                    } else if (s.sorte == 'L') {
                        adresse = voulueDe(s, destinationDe(s), mortsSuivis);
                        return true;
                    }
                }
                return false;
            };
            std::string pourquoi;
            if (!recritLesAncres(sous(sortie, cheminDeLaPage(g, g.noeuds[noeud - 1])), suivante,
                                 pourquoi)) {
                raison = pourquoi;
                ecrit = false;
            }
        }
        // The page's other records, its links that lead nowhere counted.
        for (; aSuivre > 0; --aSuivre) {
            if (suiveur.suivant(s) && s.sorte == 'L' && dansUnePage) {
                (void)voulueDe(s, destinationDe(s), mortsSuivis);
            }
        }
        differe = false;
    };
    Enregistrement e;
    while (lecteur.suivant(e)) {
        if (e.sorte == 'P' || e.sorte == 'W' || e.sorte == 'E' || e.sorte == 'Z') {
            ++aSuivre;         // read by the follower too, which passes over them
            ecrivain.ecrit(e); // the run's account, kept as it is
            continue;
        }
        if (e.sorte == 'N') {
            finDePage();
            dansUnePage = noeud < g.noeuds.size() && !g.noeuds[noeud].page.empty();
            ++noeud;
            adresses.clear();
        }
        ++aSuivre;
        if (!dansUnePage) {
            // The links of a page that a later node took go; the node and
            // its title stay, so that the guide's nodes are read back in the
            // order of its pages' texts.
            if (e.sorte == 'N' || e.sorte == 'T') {
                ecrivain.ecrit(e);
            } else {
                change = true;
            }
            continue;
        }
        if (e.sorte == 'L') {
            const Destination& d = destinationDe(e);
            const std::size_t mortsAvant = mortsLus;
            const std::string voulue = voulueDe(e, d, mortsLus);
            if (mortsLus == mortsAvant) {
                ++bilan.vivants;
                if (d.sorte == SorteDeLien::vivant && d.guide != gi) {
                    ++bilan.versLesGuides[d.guide];
                }
            } else {
                bilan.morts.ajoute({gi, static_cast<std::uint32_t>(noeud - 1), d.sorte, e.mots[0],
                                    e.mots[1], e.mots[2], e.mots[3],
                                    ancreDuLienMort(g, bilan.morts.nombre())});
            }
            if (voulue != e.mots[4]) {
                differe = true;
                change = true;
                e.mots[4] = voulue;
            }
        }
        ecrivain.ecrit(e);
    }
    finDePage();
    lecteur.ferme();
    suiveur.ferme();
    if (!change || !ecrit) {
        ecrivain.abandonne();
        return ecrit;
    }
    return ecrivain.termine(raison);
}

BilanDesLiens resousLesLiens(const fs::path& sortie, const std::vector<Guide>& guides,
                             const IndexDesGuides& index, TextesLies& textes, unsigned travaux) {
    std::vector<std::uint32_t> aResoudre;
    for (std::uint32_t gi = 0; gi < guides.size(); ++gi) {
        if (guides[gi].etat == EtatDuGuide::converti || guides[gi].etat == EtatDuGuide::echoue) {
            aResoudre.push_back(gi);
        }
    }
    std::vector<BilanDuGuide> parGuide;
    parGuide.reserve(aResoudre.size());
    for (const std::uint32_t gi : aResoudre) {
        // Beside the files being written, where a run ended on the way
        // leaves nothing that the next does not clear.
        parGuide.push_back(
            {0,
             MortsDUnGuide(cheminProvisoire(cheminDuReleve(sortie, guides[gi].sortie))),
             true,
             {},
             false,
             {}});
    }
    // The largest first, so that the last to end is a short one.
    std::vector<std::size_t> ordre(aResoudre.size());
    for (std::size_t k = 0; k < ordre.size(); ++k) {
        ordre[k] = k;
    }
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        return guides[aResoudre[a]].taille > guides[aResoudre[b]].taille;
    });
    repartis(travaux, aResoudre.size(), [&](std::size_t i) {
        const std::size_t k = ordre[i];
        BilanDuGuide& b = parGuide[k];
        b.ecrit = resousLesLiensDuGuide(sortie, guides, aResoudre[k], index, textes, b, b.raison);
        std::string pourquoi;
        if (!b.morts.termine(pourquoi) && b.ecrit) {
            b.ecrit = false;
            b.raison = pourquoi;
        }
    });
    BilanDesLiens bilan;
    bilan.mortsParGuide.assign(guides.size(), 0);
    for (std::size_t k = 0; k < aResoudre.size(); ++k) {
        BilanDuGuide& b = parGuide[k];
        if (b.lu) {
            std::vector<std::pair<CheminRelatif, std::size_t>> vers;
            for (const auto& [autre, n] : b.versLesGuides) {
                vers.emplace_back(guides[autre].source, n);
            }
            montreLesLiensDUnGuide(guides[aResoudre[k]].source, b.vivants + b.morts.nombre(), vers);
        }
        bilan.vivants += b.vivants;
        bilan.morts += b.morts.nombre();
        bilan.mortsParGuide[aResoudre[k]] = b.morts.nombre();
        for (const SorteDeLien sorte :
             {SorteDeLien::vivant, SorteDeLien::noeudManquant, SorteDeLien::guideAbsent,
              SorteDeLien::pasUnGuide, SorteDeLien::commande}) {
            if (b.morts.nombreDeSorte(sorte) != 0) {
                bilan.parSorte[sorte] += b.morts.nombreDeSorte(sorte);
            }
        }
        bilan.mortsDesGuides.push_back(std::move(b.morts));
        if (!b.ecrit && disqueEstPlein()) {
            arrete(b.raison);
        } else if (!b.ecrit) {
            signale("pagesmith-site: " + b.raison);
        }
    }
    return bilan;
}
