// Work spread over threads: each thread takes the next item not yet taken,
// so that a long item does not hold the others back.
#include "travaux.h"

#include "processus.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One spread of work: its items, taken in turn by its caller and by the
// threads lent to it.
struct Travail {
    const std::function<void(std::size_t)>* tache;
    std::size_t nombre;
    std::atomic<std::size_t> suivant{0};
    std::size_t voulus;       // threads it still asks for (under the reserve's lock)
    std::size_t presents = 0; // threads at its items (the same)
    std::condition_variable partis;

    void travaille() {
        for (std::size_t i = suivant++; i < nombre; i = suivant++) {
            (*tache)(i);
        }
    }
};

// The threads that stay for the whole run, lent to each spread of work as
// it asks, so that a spread does not pay for making and ending its own: a
// spread over fifteen threads took 0.6 ms to start and end them, a run
// makes dozens. There are as many as the largest spread asked for; a
// spread that finds them all lent runs with fewer, its caller taking every
// item that no thread takes. Made on first use and never destroyed: its
// threads wait for work until the process ends.
class Reserve {
  public:
    static Reserve& celle() {
        static Reserve* const reserve = new Reserve();
        return *reserve;
    }

    void repartis(Travail& t, std::size_t aides) {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            while (fils_ < aides) {
                std::thread(&Reserve::attends, this).detach();
                ++fils_;
            }
            t.voulus = aides;
            enAttente_.push_back(&t);
        }
        arrivee_.notify_all();
        t.travaille();
        std::unique_lock<std::mutex> garde(verrou_);
        if (t.voulus > 0) {
            enAttente_.erase(std::find(enAttente_.begin(), enAttente_.end(), &t));
            t.voulus = 0;
        }
        t.partis.wait(garde, [&] { return t.presents == 0; });
    }

  private:
    Reserve() = default;

    void attends() {
        std::unique_lock<std::mutex> garde(verrou_);
        for (;;) {
            arrivee_.wait(garde, [&] { return !enAttente_.empty(); });
            Travail& t = *enAttente_.front();
            if (--t.voulus == 0) {
                enAttente_.erase(enAttente_.begin());
            }
            ++t.presents;
            garde.unlock();
            t.travaille();
            garde.lock();
            if (--t.presents == 0) {
                t.partis.notify_one(); // under the lock: t stands until it is released
            }
        }
    }

    std::mutex verrou_;
    std::condition_variable arrivee_;
    std::vector<Travail*> enAttente_; // the spreads that ask for threads, oldest first
    std::size_t fils_ = 0;
};

} // namespace

void repartis(unsigned travaux, std::size_t nombre, const std::function<void(std::size_t)>& tache) {
    const std::size_t fils = std::min<std::size_t>(filsPossibles(travaux), nombre);
    if (fils <= 1) {
        for (std::size_t i = 0; i < nombre; ++i) {
            tache(i);
        }
        return;
    }
    Travail t{&tache, nombre, {0}, 0, 0, {}};
    Reserve::celle().repartis(t, fils - 1);
}

TacheAPart::TacheAPart(unsigned travaux, std::function<void()> tache) : tache_(std::move(tache)) {
    if (filsPossibles(travaux) > 1) {
        fil_ = std::thread(std::exchange(tache_, nullptr));
    }
}

TacheAPart::~TacheAPart() {
    attends();
}

void TacheAPart::attends() {
    if (fil_.joinable()) {
        fil_.join();
    }
    if (tache_) {
        std::exchange(tache_, nullptr)();
    }
}
