// Every link of a guide resolved across the collection and written straight
// to the page it means, one record at a time.
#pragma once

#include "entrees.h"
#include "liens.h"
#include "site.h"

class TextesLies;

// What the links of the collection came to.
struct BilanDesLiens {
    std::size_t vivants = 0;     // links that open a page
    std::vector<LienMort> morts; // links that lead nowhere
    std::vector<std::size_t> mortsParGuide;
    TextesLies* textes = nullptr; // where linked text files become pages
};

// Resolves the links of guide gi, rewrites the anchors of each of its pages
// whose addresses change, and its records with the addresses the pages now
// hold. False, with the reason, when a page or the records could not be
// written (the records are then left as they were, so that a later run
// does it again).
bool resousLesLiensDuGuide(const fs::path& sortie, const std::vector<Guide>& guides,
                           std::uint32_t gi, const IndexDesGuides& index, BilanDesLiens& bilan,
                           std::string& raison);
