// What the program wrote, kept for the next run, and the files it writes
// whole.
#pragma once

#include "site.h"

#include <cstdio>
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
    unsigned long journal = 0;        // the number of the journal written after it
    std::string texte;                // its lines, where its journal adds none, else empty
};

// False when there is no state, or none this program can read. The journal
// that the state names is read after it: its lines take the place of the
// state's.
bool litEtat(const fs::path& sortie, EtatPrecedent& etat);

// The state of a run, written whole (in the state's tmp folder, then renamed
// into place) at
// the moments the run chooses, and each guide's state added to the journal
// that it names as its conversion ends, so that a run ended at any moment
// leaves the account of every guide it converted.
class Journal {
  public:
    Journal(fs::path sortie, const EtatPrecedent& precedent)
        : sortie_(std::move(sortie)), numero_(precedent.journal), ecrit_(precedent.texte) {}
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();
    // The whole state, naming a new, empty journal, the old one removed;
    // nothing is written when the state would not change.
    bool ecritEtat(const std::vector<Guide>& guides, const std::set<CheminRelatif>& dossiers,
                   const std::set<CheminRelatif>& fichiers, std::string& raison);
    // A guide's state, added to the journal.
    bool note(const Guide& g, std::string& raison);

  private:
    fs::path sortie_;
    unsigned long numero_;
    std::string ecrit_; // the state's lines as they stand on disk, where they are all
    std::FILE* fichier_ = nullptr;
};

// Where a guide's records stand, and the text of its pages beside them.
fs::path cheminDuReleve(const fs::path& sortie, const CheminRelatif& dossierDuGuide);
fs::path cheminDuTexte(const fs::path& sortie, const CheminRelatif& dossierDuGuide);

// A record of a guide's records: its letter (N: a page begun, its node's
// name and its page's; T: its title; L: a link, its label, command word,
// target, the converter's address and the address the page now holds; P, W,
// E and Z: the run's own account, releve.cpp; M: a link that leads nowhere,
// as the report keeps it) and its words.
struct Enregistrement {
    char sorte = 0;
    std::string mots[7];
    std::size_t nombre = 0;
};

// A word of a record is its length in decimal, a colon, then its bytes: the
// length and the colon, for the two writers of records (the conversion's
// recorder and the parent's rewrite of them, EcrivainDeReleve).
struct LongueurDeMot {
    char octets[24];
    std::size_t longueur;
};
LongueurDeMot longueurDeMot(std::size_t longueurDuMot);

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

// Records written in the state's tmp folder, which termine renames over
// their place.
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

// What a conversion's records say of its run, besides its pages.
struct CompteRendu {
    std::vector<std::string> pagesAVenir; // each page it was about to create
    int avertissements = 0;
    std::string raison;        // its last failure, as the console says it
    bool surSesOctets = false; // a failure on the guide's own bytes
    bool auDehors = false;     // a page or the guide the system refused
    bool aLEcriture = false;   // a page that could not be written
    bool entier = false;       // whether they end as a whole run's do
};

// A guide's pages, as its records list them (a node whose page a later one
// of its name took has none), and what else they say of the run, if asked.
bool litReleve(const fs::path& chemin, Guide& guide, CompteRendu* compteRendu = nullptr);

// The folder where files are written before they are renamed into place,
// emptied; until it is set, each is written beside its place.
bool prepareLesProvisoires(const fs::path& sortie);
fs::path cheminProvisoire(const fs::path& chemin);

// A write failed, with errno's value: the first one is kept, so that the
// run can say that the disk is full and stop.
void noteErreurDEcriture(int numero);
bool disqueEstPlein();
// Why a file could not be written: "cannot write PATH", or the disk full.
std::string raisonDEcriture(const fs::path& chemin);

// What may stand where a file is to be written: a file that an earlier run
// wrote, or nothing of the program's. Only the first is compared with the
// new bytes; the second is replaced unasked (a run that ended on the way
// may have left one), since asking the system for a name that is not there
// costs more than the write when many threads ask at once.
enum class Precedent { possible, aucun };
inline Precedent precedentDans(const std::set<CheminRelatif>& precedents,
                               const CheminRelatif& fichier) {
    return precedents.count(fichier) != 0 ? Precedent::possible : Precedent::aucun;
}
// A file written in the state's tmp folder, then renamed over its place,
// unless it already holds those bytes.
bool ecritFichierEntier(const fs::path& chemin, std::string_view contenu, std::string& raison,
                        Precedent precedent = Precedent::possible);
// The same, the file's bytes written to the stream by ecrit as they come.
bool ecritFichierEnFlux(const fs::path& chemin, const std::function<void(std::ostream&)>& ecrit,
                        std::string& raison, Precedent precedent = Precedent::possible);
bool litFichierEntier(const fs::path& chemin, std::string& contenu);
// Whether two files hold the same bytes.
bool memesOctets(const fs::path& a, const fs::path& b);
