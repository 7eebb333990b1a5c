// What the program wrote, kept for the next run, and the files it writes
// whole.
#pragma once

#include "site.h"

#include <set>

// The folder of the state, in OUTPUT.
constexpr const char* nomDuDossierDEtat = ".pagesmith-site";
fs::path dossierDEtat(const fs::path& sortie);

// A guide as the previous run left it.
struct GuidePrecedent {
    CheminRelatif source;
    CheminRelatif sortie;
    std::uintmax_t taille = 0;
    std::int64_t date = 0;
    EtatDuGuide etat = EtatDuGuide::aConvertir;
    int avertissements = 0;
    bool pageIndex = false;
    std::string raison;
};

struct EtatPrecedent {
    std::vector<GuidePrecedent> guides;
    std::set<CheminRelatif> dossiers; // the folders the program made
    std::set<CheminRelatif> fichiers; // its files outside the guides' folders
};

// False when there is no state, or none this program can read.
bool litEtat(const fs::path& sortie, EtatPrecedent& etat);
bool ecritEtat(const fs::path& sortie, const std::vector<Guide>& guides,
               const std::set<CheminRelatif>& dossiers, const std::set<CheminRelatif>& fichiers,
               std::string& raison);

// Where a guide's records stand.
fs::path cheminDuReleve(const fs::path& sortie, const CheminRelatif& dossierDuGuide);
// Reads a guide's pages and links; writes them back with the addresses its
// pages now hold.
bool litReleve(const fs::path& chemin, Guide& guide);
bool ecritReleve(const fs::path& chemin, const Guide& guide, std::string& raison);

// A file written beside its place, then renamed over it.
bool ecritFichierEntier(const fs::path& chemin, std::string_view contenu, std::string& raison);
bool litFichierEntier(const fs::path& chemin, std::string& contenu);
