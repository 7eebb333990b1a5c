// What each link of the collection means: the page of a node of some guide,
// or nowhere, and why.
#pragma once

#include "site.h"

#include <array>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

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
    std::unordered_map<std::string, std::uint32_t> parSource_;
    std::unordered_map<std::string, std::uint32_t> parSourceEnMinuscules_;
    // The guides by each tail of their path (its last component, its last
    // two ... the whole), in lower case: how many have it, and the first.
    struct Fin {
        std::uint32_t nombre = 0;
        std::uint32_t guide = 0;
    };
    std::unordered_map<std::string, Fin> parFin_;
    // The guides' file names, as empreinteDuNom counts them.
    std::unordered_set<std::uint64_t> nomsDesGuides_;
    // False when no guide of the collection can be the one that the path
    // names (by its last component): the path is then not looked up.
    bool peutEtreUnGuide(const std::vector<std::string>& composants) const;
    // For each guide, its nodes by name, exact and in lower case.
    std::vector<std::map<std::string, std::uint32_t>> noeuds_;
    std::vector<std::map<std::string, std::uint32_t>> noeudsEnMinuscules_;
    // What a path names, and whether a folder is there, as the disk
    // answered each once; shared by the threads that resolve links, in
    // drawers by the path's hash, each with its lock, so that the threads
    // seldom wait for each other.
    enum class Fichier { aucun, guide, autre };
    struct Tiroir {
        std::mutex verrou;
        std::unordered_map<std::string, Fichier> fichiers;
        std::unordered_map<std::string, bool> dossiers;
    };
    mutable std::array<Tiroir, 64> tiroirs_;
    Tiroir& tiroirDe(const std::string& cle) const;
    std::unordered_set<CheminRelatif> dossiersDesGuides_; // relative to racine_
    void noteLesDossiersDesGuides();

    bool trouveGuide(const CheminRelatif& chemin, std::uint32_t& guide) const;
    // The one guide of the collection whose path ends with those components
    // (letter case aside), climbs and "." taken away.
    bool trouveParLaFin(const std::vector<std::string>& composants, std::uint32_t& guide) const;
    bool trouveNoeud(std::uint32_t guide, const std::string& nom, std::uint32_t& noeud) const;
    bool noeudPrincipal(std::uint32_t guide, std::uint32_t& noeud) const;
    Fichier fichierNomme(std::uint32_t depuis, const CheminRelatif& chemin) const;
    bool dossierPresent(const fs::path& base, const std::string& prefixe,
                        const CheminRelatif& dossier) const;
};

// The name that a link's target gives, without its double quotes or its
// line number.
std::string nomDeLaCible(std::string_view cible);
