// Every link of a guide resolved across the collection and written straight
// to the page it means, one record at a time.
#pragma once

#include "entrees.h"
#include "etat.h"
#include "liens.h"
#include "site.h"

#include "textes.h"

#include <array>
#include <map>
#include <memory>

// The links of one guide that lead nowhere, kept for the report: the first
// few held, the others written as they come to a file of the state's tmp
// folder (removed with this), so that no guide's size sets the program's
// memory.
class MortsDUnGuide {
  public:
    explicit MortsDUnGuide(fs::path deversoir) : deversoir_(std::move(deversoir)) {}
    MortsDUnGuide(MortsDUnGuide&&) = default;
    MortsDUnGuide& operator=(MortsDUnGuide&&) = default;
    MortsDUnGuide(const MortsDUnGuide&) = delete;
    MortsDUnGuide& operator=(const MortsDUnGuide&) = delete;
    ~MortsDUnGuide();

    void ajoute(LienMort mort);
    // Done adding; false, with the reason, when the file could not be
    // written.
    bool termine(std::string& raison);
    std::size_t nombre() const { return nombre_; }
    std::size_t nombreDeSorte(SorteDeLien sorte) const {
        return parSorte_[static_cast<std::size_t>(sorte)];
    }
    // Each, in the order added.
    void parcours(const VisiteDUnMort& visite) const;

  private:
    fs::path deversoir_;
    std::uint32_t guide_ = 0;
    std::string tenus_; // the links held, packed one after the other
    std::size_t nombreTenus_ = 0;
    std::unique_ptr<EcrivainDeReleve> ecrivain_;
    std::size_t nombre_ = 0;
    std::array<std::size_t, 5> parSorte_{}; // by SorteDeLien
    bool deverses_ = false;                 // whether the file holds some
};

// What the links of the collection came to.
struct BilanDesLiens {
    std::size_t vivants = 0; // links that open a page
    std::size_t morts = 0;   // links that lead nowhere
    std::vector<std::size_t> mortsParGuide;
    std::map<SorteDeLien, std::size_t> parSorte;
    std::vector<MortsDUnGuide> mortsDesGuides; // of the guides resolved, in their order
    // Each link that leads nowhere, in the guides' order.
    void parcoursLesMorts(const VisiteDUnMort& visite) const;
};

// Resolves the links of every guide converted (or failed, for the pages it
// left), rewrites the anchors of each page whose addresses change, and each
// guide's records with the addresses its pages now hold; the guides spread
// over travaux threads. What it comes to is what one thread taking the
// guides in order would find: the dead links in the guides' order, and
// each page or records that could not be written said in that order (those
// records are then left as they were, so that a later run does it again).
// A link to a text file of the collection opens the page that textes makes
// of it, where it is text.
BilanDesLiens resousLesLiens(const fs::path& sortie, const std::vector<Guide>& guides,
                             const IndexDesGuides& index, TextesLies& textes, unsigned travaux);
