// Work spread over threads: one task for each of a number of items, the
// items taken in turn by as many threads as the run has (the calling one
// among them), each item's result kept in its own place, so that what the
// run does with the results does not depend on which thread did what.
#pragma once

#include <cstddef>
#include <functional>

// Runs tache(0) ... tache(nombre - 1) on at most travaux threads and
// returns once every one has ended; with one thread, or where the system
// has no threads, on the calling thread in order.
void repartis(unsigned travaux, std::size_t nombre, const std::function<void(std::size_t)>& tache);
