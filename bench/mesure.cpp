// Times two commands in turn, A B A B ..., after one warm-up run of each, and
// prints on one line: the median processor time (user and system, from the
// kernel's accounting of the finished process and of all the processes it
// waited for) of A and of B in seconds and the ratio of the two medians; the
// same for wall time; and the peak resident memory of A in KiB (the largest
// over its runs). The commands' standard output goes to /dev/null. A
// command given after --before runs, untimed, before each run of A and of B
// (to empty their output folders, say).
//   mesure RUNS A [ARG ...] --vs B [ARG ...] [--before C [ARG ...]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Mesure {
    double secondes;
    double processeur;
    long memoireKio;
};

double enSecondes(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

Mesure lance(std::vector<char*>& commande) {
    const auto debut = std::chrono::steady_clock::now();
    const pid_t enfant = fork();
    if (enfant == 0) {
        const int nul = open("/dev/null", O_WRONLY);
        dup2(nul, 1);
        execvp(commande[0], commande.data());
        _exit(127);
    }
    int statut = 0;
    rusage usage{};
    wait4(enfant, &statut, 0, &usage);
    const auto fin = std::chrono::steady_clock::now();
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) > 1) {
        std::fprintf(stderr, "mesure: %s failed\n", commande[0]);
        std::exit(1);
    }
    return {std::chrono::duration<double>(fin - debut).count(),
            enSecondes(usage.ru_utime) + enSecondes(usage.ru_stime), usage.ru_maxrss};
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> a;
    std::vector<char*> b;
    std::vector<char*> avant;
    std::vector<char*>* courante = &a;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vs") == 0) {
            courante = &b;
        } else if (std::strcmp(argv[i], "--before") == 0) {
            courante = &avant;
        } else {
            courante->push_back(argv[i]);
        }
    }
    const int tours = argc > 1 ? std::atoi(argv[1]) : 0;
    if (tours < 1 || a.empty() || b.empty()) {
        std::fputs("usage: mesure RUNS A [ARG ...] --vs B [ARG ...] [--before C [ARG ...]]\n",
                   stderr);
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);
    avant.push_back(nullptr);
    const auto prepare = [&] {
        if (avant.size() > 1) {
            lance(avant);
        }
    };
    prepare();
    lance(a);
    prepare();
    lance(b);
    std::vector<double> tempsA;
    std::vector<double> tempsB;
    std::vector<double> processeurA;
    std::vector<double> processeurB;
    long memoire = 0;
    for (int i = 0; i < tours; ++i) {
        prepare();
        const Mesure m = lance(a);
        tempsA.push_back(m.secondes);
        processeurA.push_back(m.processeur);
        memoire = std::max(memoire, m.memoireKio);
        prepare();
        const Mesure n = lance(b);
        tempsB.push_back(n.secondes);
        processeurB.push_back(n.processeur);
    }
    const double pa = mediane(processeurA);
    const double pb = mediane(processeurB);
    const double ma = mediane(tempsA);
    const double mb = mediane(tempsB);
    std::printf("%.4f %.4f %.3f %.4f %.4f %.3f %ld\n", pa, pb, pa / pb, ma, mb, ma / mb, memoire);
    return 0;
}
