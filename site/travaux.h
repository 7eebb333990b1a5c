// Work spread over threads: one task for each of a number of items, the
// items taken in turn by as many threads as the run has (the calling one
// among them), each item's result kept in its own place, so that what the
// run does with the results does not depend on which thread did what.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// Runs tache(0) ... tache(nombre - 1) on at most travaux threads and
// returns once every one has ended; with one thread, or where the system
// has no threads, on the calling thread in order.
void repartis(unsigned travaux, std::size_t nombre, const std::function<void(std::size_t)>& tache);

// A task run beside the caller's own work: on a thread of its own where the
// run may have more than one, else on the calling thread when it is waited
// for. It is waited for at the latest when it goes.
class TacheAPart {
  public:
    TacheAPart(unsigned travaux, std::function<void()> tache);
    TacheAPart(const TacheAPart&) = delete;
    TacheAPart& operator=(const TacheAPart&) = delete;
    ~TacheAPart();
    // Returns once the task has ended.
    void attends();

  private:
    std::function<void()> tache_; // until it is run
    std::thread fil_;
};
