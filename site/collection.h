// Finding the guides of a collection.
#pragma once

#include "site.h"

// The guides of SOURCE (one folder, walked at every depth, which becomes
// racine) or of the guide files named (racine then empty), sorted by path,
// those that cannot be converted marked refused with their reason. False
// when something could not be read, each said.
bool trouveGuides(const std::vector<fs::path>& sources, std::vector<Guide>& guides,
                  fs::path& racine);

// Why Windows cannot hold a file or folder of that name; empty when it can.
std::string raisonWindows(const std::string& composant);
