// What differs between systems for the collection's program: how the
// program finds itself, starts a conversion in a process of its own with
// its console going to a log, waits for one to end, and tells whether
// standard error is a terminal. POSIX in processus_posix.cpp, Windows in
// processus_windows.cpp; the build takes one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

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

// The interruption (Ctrl-C) asked for, once the handler is in place.
void prepareInterruption();
bool interrompu();

bool erreurEstUnTerminal();

// Standard output as the converter's: its line feeds stay line feeds.
void prepareSortieStandard();

// Whether the path is a symbolic link (or, on Windows, a junction or any
// reparse point) that leads to a folder: the walk does not follow it.
bool estUnLienVersUnDossier(const std::filesystem::path& chemin);

// Whether the system takes names that differ by letter case alone for one.
bool sansCasse();

// Where the records of this conversion go, from the variable that names
// them; null when the process is none of the program's conversions.
std::FILE* ouvreLeReleve();
// Where the text of this conversion's pages goes: beside the records, their
// name with suffixeDuTexte.
std::FILE* ouvreLeTexteDuReleve();
constexpr const char* suffixeDuTexte = ".text";

// The number of conversions that may run at once by default: the cores.
unsigned nombreDeCoeurs();
