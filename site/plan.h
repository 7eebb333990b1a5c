// What a run converts: the guides that the walk found, held against the
// last run's state. What the last run left of a guide that changed or went
// away is removed; an unchanged guide keeps its pages, converted or failed
// on its own bytes; a guide whose folder holds a stranger's page is
// refused.
#pragma once

#include "collection.h"
#include "etat.h"

#include <set>

struct Plan {
    std::vector<std::uint32_t> aConvertir;     // into guides, the largest first
    std::vector<CheminRelatif> dossiersAFaire; // noted in dossiers, made once the state names them
};

Plan planifie(const fs::path& sortie, bool force, const Parcours& parcours,
              const EtatPrecedent& precedent, std::vector<Guide>& guides,
              std::set<CheminRelatif>& dossiers);

// The folders of the plan made, once the state names them, over travaux
// threads; a guide whose folder cannot be made fails, and leaves the plan.
void creeLesDossiers(const fs::path& sortie, Plan& plan, std::vector<Guide>& guides,
                     unsigned travaux);
