// The runner: the guides of a plan converted, N at once, each by the
// converter in a process of its own (processus.h); each guide's state,
// from its conversion's records, added to the journal as it ends.
#pragma once

#include "etat.h"

#include <chrono>

// Returns the number of guides that the run did not reach (interrupted, or
// stopped for want of room).
std::size_t convertitLesGuides(const fs::path& sortie, const std::string& sortieTelleQuelle,
                               unsigned travaux, const std::vector<std::uint32_t>& plan,
                               std::vector<Guide>& guides, Journal& journal,
                               std::chrono::steady_clock::time_point debut);

// The pages that a guide's records name.
std::size_t pagesDe(const Guide& g);
