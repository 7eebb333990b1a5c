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

void repartis(unsigned travaux, std::size_t nombre, const std::function<void(std::size_t)>& tache) {
    const std::size_t fils = std::min<std::size_t>(filsPossibles(travaux), nombre);
    if (fils <= 1) {
        for (std::size_t i = 0; i < nombre; ++i) {
            tache(i);
        }
        return;
    }
    std::atomic<std::size_t> suivant{0};
    const auto travaille = [&] {
        for (std::size_t i = suivant++; i < nombre; i = suivant++) {
            tache(i);
        }
    };
    std::vector<std::thread> autres;
    autres.reserve(fils - 1);
    for (std::size_t k = 1; k < fils; ++k) {
        autres.emplace_back(travaille);
    }
    travaille();
    for (std::thread& t : autres) {
        t.join();
    }
}

void repartisEtSuis(unsigned travaux, std::size_t nombre,
                    const std::function<void(std::size_t)>& tache,
                    const std::function<void(std::size_t)>& suite) {
    if (filsPossibles(travaux) <= 1 || nombre <= 1) {
        for (std::size_t i = 0; i < nombre; ++i) {
            tache(i);
            suite(i);
        }
        return;
    }
    std::mutex verrou;
    std::condition_variable finie;
    std::vector<char> finies(nombre, 0);
    // The calling thread takes the sequels: one thread fewer for the tasks.
    TacheAPart taches(travaux, [&] {
        repartis(travaux - 1, nombre, [&](std::size_t i) {
            tache(i);
            {
                const std::lock_guard<std::mutex> garde(verrou);
                finies[i] = 1;
            }
            finie.notify_one();
        });
    });
    for (std::size_t i = 0; i < nombre; ++i) {
        {
            std::unique_lock<std::mutex> garde(verrou);
            finie.wait(garde, [&] { return finies[i] != 0; });
        }
        suite(i);
    }
    taches.attends();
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
