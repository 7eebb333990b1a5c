// Finding the guides of a collection.
#pragma once

#include "site.h"

// What the walk found besides the guides.
struct Parcours {
    fs::path racine;                       // the folder walked; empty for guide files
    std::vector<CheminRelatif> illisibles; // folders that could not be read
    bool sourceAbsente = false;            // a SOURCE that does not exist or cannot be read
    bool probleme = false;                 // anything said
};

// The guides of SOURCE (one folder, walked at every depth) or of the guide
// files named, sorted by path, those that cannot be converted marked
// refused with their reason; each problem said. The folders are read on
// travaux threads.
Parcours trouveGuides(const std::vector<fs::path>& sources, std::vector<Guide>& guides,
                      unsigned travaux = 1);

// Whether the file is a guide: its name ends in ".guide" in any letter
// case, or it begins with "@database".
bool estUnFichierGuide(const fs::path& fichier);

// Why Windows cannot hold a file or folder of that name; empty when it can.
std::string raisonWindows(const std::string& composant);
