// What differs between systems for the collection's program: how the
// program finds itself, starts a conversion in a process of its own with
// its console going to a log, waits for one to end, and tells whether
// standard error is a terminal. POSIX in processus_posix.cpp, the web page
// in processus_web.cpp (both with fichiers_posix.cpp), Windows in
// processus_windows.cpp; the build takes one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The environment variable through which a conversion's process learns
// where its records go: the process is this program, started with the
// converter's own command line (GUIDE PREFIX).
constexpr const char* variableDuReleve = "PAGESMITH_SITE_RECORDS";

// A conversion under way.
struct Processus {
    long long identifiant = -1; // pid, or the process's handle
};

// Starts this program on the guide with the prefix, its standard output and
// error going to the log, its standard input from the null device, the
// records path in variableDuReleve. False, with the reason, on failure.
bool lanceConversion(const std::filesystem::path& guide, const std::string& prefixe,
                     const std::filesystem::path& journal, const std::filesystem::path& releve,
                     Processus& processus, std::string& raison);

// Waits for one of the conversions started to end: which, and how (status,
// or the signal that ended it as a text in raison). False when none runs.
bool attendsUneConversion(Processus& fini, int& statut, std::string& raison);
// Waits for that conversion to end, and tells how, as attendsUneConversion
// does; for the systems whose conversions may be started and waited for
// by several threads at once, each thread its own (lancementsSimultanes).
bool attendsLaConversion(const Processus& processus, int& statut, std::string& raison);
bool lancementsSimultanes();

// One run at a time in OUTPUT: a lock on a file of its state's folder,
// which the system frees when the run ends, however it ends. False when
// another run holds it, with what is known of that run in autre.
bool verrouilleLaSortie(const std::filesystem::path& dossierDEtat, std::string& autre);

// In a conversion's process: it ends when the run that started it ends, so
// that a run killed from outside leaves no conversion writing on.
void lieALaVieDuParent();

// The interruption (Ctrl-C, the terminal closed, the system stopping) asked
// for, once the handlers are in place.
void prepareInterruption();
bool interrompu();

bool erreurEstUnTerminal();

// Standard output as the converter's: its line feeds stay line feeds.
void prepareSortieStandard();

// Whether the path is a symbolic link (or, on Windows, a junction or any
// reparse point) that leads to a folder: the walk does not follow it. The
// same of a folder's entry, from what reading the folder told where the
// system tells it.
bool estUnLienVersUnDossier(const std::filesystem::path& chemin);
bool estUnLienVersUnDossier(const std::filesystem::directory_entry& entree);

// Reads the first bytes of a file, up to taille, into octets, their number
// in lus; false when the file cannot be opened. Many threads may call it at
// once: it takes no lock that others wait for.
bool litLeDebut(const std::filesystem::path& chemin, char* octets, std::size_t taille,
                std::size_t& lus);

// A file read, or created and written, through the system's own calls, for
// the threads that open and close many files at once (the pages' rewrites):
// the C library's streams wait for each other on one lock as each opens and
// closes. Closed as it ends.
class FichierSysteme {
  public:
    enum class Sens { lecture, ecriture };
    FichierSysteme(const std::filesystem::path& chemin, Sens sens);
    FichierSysteme(const FichierSysteme&) = delete;
    FichierSysteme& operator=(const FichierSysteme&) = delete;
    ~FichierSysteme() { ferme(); }
    bool ouvert() const { return descripteur_ >= 0; }
    // Reads up to taille bytes, their number in lus (0 at the end); false,
    // errno set, when the system could not read.
    bool lit(char* octets, std::size_t taille, std::size_t& lus);
    // Writes every byte; false, errno set, when the system refused one.
    bool ecrit(const char* octets, std::size_t taille);
    // Closes the file; false, errno set, when the system could not.
    bool ferme();

  private:
    int descripteur_ = -1;
};

// Whether the system takes names that differ by letter case alone for one.
bool sansCasse();

// Where the records of this conversion go, from the variable that names
// them; null when the process is none of the program's conversions.
std::FILE* ouvreLeReleve();
// The records of this conversion opened, once (releve.cpp): a run that
// begins no page still ends them, so that its records say it ran to its end.
std::FILE* commenceLeReleve();
// Where the text of this conversion's pages goes: beside the records, their
// name with suffixeDuTexte.
std::FILE* ouvreLeTexteDuReleve();
constexpr const char* suffixeDuTexte = ".text";
// Where the words of this conversion's pages go, folded: beside the
// records, their name with the suffix given.
std::FILE* ouvreAPresDuReleve(const char* suffixe);
// The name of this conversion's records file, without its folder; empty
// when the process is none of the program's conversions.
std::string nomDuReleve();

// The number of conversions that may run at once by default: the cores.
unsigned nombreDeCoeurs();

// How many of the threads asked for the program may run: the web page's
// module runs on its own thread alone.
unsigned filsPossibles(unsigned voulus);

// Gives the system back the memory that the run has freed but still holds,
// before a step that grows its data on many threads at once: each thread
// takes from a heap of its own, which cannot reuse what the others freed
// (the C library's own trimming where it has one; nothing elsewhere).
void rendsLaMemoireLibre();

// What the web page shows of each guide's links, told to it as they are
// resolved (nothing elsewhere): the guide's path in SOURCE, how many links
// its pages hold, and how many of them open a page of each other guide, by
// that guide's path.
void montreLesLiensDUnGuide(const std::string& guide, std::size_t nombre,
                            const std::vector<std::pair<std::string, std::size_t>>& versLesGuides);
// What the web page shows of a guide that the site does not convert, told to
// it as the run says it (nothing elsewhere): the guide's path in SOURCE and
// why.
void montreLeRefusDUnGuide(const std::string& guide, const std::string& raison);
