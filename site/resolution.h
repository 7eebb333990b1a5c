// Every link of a guide resolved across the collection and written straight
// to the page it means, one record at a time.
#pragma once

#include "entrees.h"
#include "liens.h"
#include "site.h"

// What the links of the collection came to.
struct BilanDesLiens {
    std::size_t vivants = 0;     // links that open a page
    std::vector<LienMort> morts; // links that lead nowhere
    std::vector<std::size_t> mortsParGuide;
};

// Resolves the links of every guide converted (or failed, for the pages it
// left), rewrites the anchors of each page whose addresses change, and each
// guide's records with the addresses its pages now hold; the guides spread
// over travaux threads. What it comes to is what one thread taking the
// guides in order would find: the dead links in the guides' order, and
// each page or records that could not be written said in that order (those
// records are then left as they were, so that a later run does it again).
BilanDesLiens resousLesLiens(const fs::path& sortie, const std::vector<Guide>& guides,
                             const IndexDesGuides& index, unsigned travaux);
