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
    std::string adresse; // the converter's, as the report shows it
    std::string ancre;   // its row's id in the report
};

// The id of a guide's k-th link that leads nowhere in the report: the same
// whatever the other guides hold.
std::string ancreDuLienMort(const Guide& guide, std::size_t k);
// The address, from the page of node `depuis` of the guide, of a row of the
// report, or of any file of OUTPUT.
std::string adresseDepuisLaPage(const Guide& guide, const Noeud& depuis,
                                const CheminRelatif& fichier);

// The start of one of the program's own pages (racine: the way from it to
// OUTPUT, "" or "../" ...), with more style when given, and its end.
std::string debutDePageDuSite(const std::string& titre, const std::string& racine,
                              std::string_view styleEnPlus = {});
std::string_view finDePageDuSite();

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
// lead nowhere; textes: how many linked text files were made into pages.
void ecritRapport(const std::vector<Guide>& guides, const ParcoursDesMorts& morts,
                  std::size_t nombre, std::size_t textes, std::ostream* html, std::ostream* tsv);
const char* nomDeLaSorte(SorteDeLien sorte);
