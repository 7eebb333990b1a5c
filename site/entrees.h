// The program's own pages: the collection's index, each guide's entry, and
// the report of the links that lead nowhere.
#pragma once

#include "liens.h"
#include "site.h"

struct LienMort {
    std::uint32_t guide;
    std::uint32_t lien;
    SorteDeLien sorte;
};

// The entry of a guide's folder, which opens its first page; empty when the
// guide has no page.
std::string pageDEntreeDuGuide(const Guide& guide);
// OUTPUT/index.html: the guides by folder, each with its counts (liensMorts:
// each guide's links that lead nowhere).
std::string indexDeLaCollection(const std::vector<Guide>& guides,
                                const std::vector<std::size_t>& liensMorts);
// links.html and links.tsv.
void composeRapport(const std::vector<Guide>& guides, const std::vector<LienMort>& morts,
                    std::string& html, std::string& tsv);
const char* nomDeLaSorte(SorteDeLien sorte);
