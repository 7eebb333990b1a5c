// What the program wrote, kept for the next run, and the files it writes
// whole.
#pragma once

#include "site.h"

#include <fstream>
#include <functional>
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

// A record of a guide's records: its letter (N: a page begun, its node's
// name and its page's; T: its title; L: a link, its label, command word,
// target, the converter's address and the address the page now holds) and
// its words.
struct Enregistrement {
    char sorte = 0;
    std::string mots[5];
    std::size_t nombre = 0;
};

// The records read one at a time, so that a guide of a million links costs
// no more memory than one.
class LecteurDeReleve {
  public:
    explicit LecteurDeReleve(const fs::path& chemin);
    bool ouvert() const;
    // The next record; false at the end, or at a record cut short.
    bool suivant(Enregistrement& e);
    // Done with the file (Windows renames nothing over an open file).
    void ferme() { flux_.close(); }

  private:
    std::ifstream flux_;
    bool litMot(std::string& mot);
};

// Records written beside their place, which termine renames over it.
class EcrivainDeReleve {
  public:
    explicit EcrivainDeReleve(fs::path chemin);
    void ecrit(const Enregistrement& e);
    bool termine(std::string& raison);
    void abandonne();

  private:
    fs::path chemin_;
    fs::path provisoire_;
    std::ofstream flux_;
};

// A guide's pages, as its records list them (a node whose page a later one
// of its name took has none).
bool litReleve(const fs::path& chemin, Guide& guide);

// A file written beside its place, then renamed over it.
bool ecritFichierEntier(const fs::path& chemin, std::string_view contenu, std::string& raison);
// The same, the file's bytes written to the stream by ecrit as they come.
bool ecritFichierEnFlux(const fs::path& chemin, const std::function<void(std::ostream&)>& ecrit,
                        std::string& raison);
bool litFichierEntier(const fs::path& chemin, std::string& contenu);
