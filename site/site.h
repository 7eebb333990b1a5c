// pagesmith-site: a folder of guides (a program's manuals, a magazine's
// issues, a CD) made into one site whose every link opens from disk. Each
// guide is converted by the converter itself, in a process of its own, into
// OUTPUT/<its folder>/<its file name>/; the converter's run records its
// pages and links (releve.cpp); the links are then resolved across the
// collection and each one whose target exists is written straight to the
// page it means (a linked text file to a page that shows it, a link that
// leads nowhere to its row of the report); entry pages, the report and a
// search over every page are made beside them; and what the program wrote
// is listed, so that a later run converts only what changed and touches
// nothing else.
//
// The rooms, and the way of a guide through them, are in README.md beside
// this file; this one holds the collection's data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

// A path inside SOURCE or OUTPUT, relative, its components joined by "/",
// in the system's bytes (UTF-8 on Windows).
using CheminRelatif = std::string;

fs::path versChemin(const CheminRelatif& relatif);
CheminRelatif depuisChemin(const fs::path& chemin);
// relatif joined under the folder.
fs::path sous(const fs::path& dossier, const CheminRelatif& relatif);
// The folder part of a relative path ("" at the top) and its last component.
CheminRelatif dossierDe(const CheminRelatif& relatif);
std::string nomDe(const CheminRelatif& relatif);

// Whether the bytes are valid UTF-8; ISO-8859-1 bytes as UTF-8.
bool estDeLUtf8(std::string_view texte);
std::string depuisLatin1(std::string_view texte);

// ASCII and ISO-8859-1 letters in lower case, as the guides' own system
// compares names.
std::string enMinuscules(std::string_view texte);

// A node of a guide, as the converter's run recorded it.
struct Noeud {
    std::string nom;   // as the guide writes it (ISO-8859-1)
    std::string page;  // its page's file name without ".html" (UTF-8)
    std::string titre; // as the guide writes it
};

// A link written on a page, as the guide writes it: what tells where it
// leads.
struct Lien {
    std::uint32_t page = 0; // index of its node in Guide::noeuds
    std::string commande;
    std::string cible;
};

enum class EtatDuGuide { aConvertir, converti, echoue, refuse };

struct Guide {
    CheminRelatif source; // relative to SOURCE (for a file named on the
                          // command line: its file name)
    fs::path fichier;     // where it is read
    CheminRelatif sortie; // its folder, relative to OUTPUT
    std::uintmax_t taille = 0;
    std::int64_t date = 0; // last change, in the file system's units
    EtatDuGuide etat = EtatDuGuide::aConvertir;
    std::string raison;        // why it failed or was refused
    bool aEteConverti = false; // in this run
    int avertissements = 0;
    std::vector<Noeud> noeuds; // its links are read from its records when needed
    bool pageIndex = false;    // whether OUTPUT/<sortie>/index.html is ours
};
