// The program's own pages: the collection's index, each guide's entry, and
// the report of the links that lead nowhere.
#pragma once

#include "liens.h"
#include "site.h"

#include <functional>
#include <ostream>

// A link that leads nowhere, kept for the report: the collection's other
// links are read one guide at a time and not kept.
struct LienMort {
    std::uint32_t guide;
    std::uint32_t page; // its node in the guide
    SorteDeLien sorte;
    std::string libelle;
    std::string commande;
    std::string cible;
};

// The entry of a guide's folder, which opens its first page; empty when the
// guide has no page.
std::string pageDEntreeDuGuide(const Guide& guide);
// OUTPUT/index.html: the guides by folder, each with its counts (liensMorts:
// each guide's links that lead nowhere).
std::string indexDeLaCollection(const std::vector<Guide>& guides,
                                const std::vector<std::size_t>& liensMorts);
// What hands out the links that lead nowhere, one at a time, in order, each
// time it is called.
using VisiteDUnMort = std::function<void(const LienMort&)>;
using ParcoursDesMorts = std::function<void(const VisiteDUnMort&)>;
// links.html and links.tsv, each written to its stream as it is composed
// (a null stream: that file is not composed), from the `nombre` links that
// lead nowhere.
void ecritRapport(const std::vector<Guide>& guides, const ParcoursDesMorts& morts,
                  std::size_t nombre, std::ostream* html, std::ostream* tsv);
const char* nomDeLaSorte(SorteDeLien sorte);
