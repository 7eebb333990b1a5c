// What each link of the collection means: the page of a node of some guide,
// or nowhere, and why.
#pragma once

#include "site.h"

#include <map>

enum class SorteDeLien {
    vivant,        // a node's page
    noeudManquant, // the guide is known, the node is not one of its nodes
    guideAbsent,   // the guide it names is not in the collection
    pasUnGuide,    // it names a file of the collection that is no guide (a picture ...)
    commande,      // a command that pages cannot run (system, rx ...)
};

struct Destination {
    SorteDeLien sorte = SorteDeLien::noeudManquant;
    std::uint32_t guide = 0;
    std::uint32_t noeud = 0;
    CheminRelatif fichier; // for pasUnGuide: the file named, relative to SOURCE
};

// The collection's guides and nodes, by name, found as the guides' own
// system finds them: the exact name first, then without regard to letter
// case.
class IndexDesGuides {
  public:
    IndexDesGuides(const std::vector<Guide>& guides, fs::path racine);
    Destination resous(std::uint32_t guide, const Lien& lien) const;

  private:
    const std::vector<Guide>& guides_;
    fs::path racine_;
    std::map<std::string, std::uint32_t> parSource_;
    std::map<std::string, std::uint32_t> parSourceEnMinuscules_;
    std::map<std::string, std::vector<std::uint32_t>> parNomDeFichier_; // in lower case
    // For each guide, its nodes by name, exact and in lower case.
    std::vector<std::map<std::string, std::uint32_t>> noeuds_;
    std::vector<std::map<std::string, std::uint32_t>> noeudsEnMinuscules_;
    // What a path names, as the disk answered it once.
    enum class Fichier { aucun, guide, autre };
    mutable std::map<fs::path::string_type, Fichier> fichiers_;

    bool trouveGuide(const CheminRelatif& chemin, std::uint32_t& guide) const;
    bool trouveNoeud(std::uint32_t guide, const std::string& nom, std::uint32_t& noeud) const;
    bool noeudPrincipal(std::uint32_t guide, std::uint32_t& noeud) const;
    Fichier fichierNomme(std::uint32_t depuis, const CheminRelatif& chemin) const;
};

// The name that a link's target gives, without its double quotes or its
// line number.
std::string nomDeLaCible(std::string_view cible);
