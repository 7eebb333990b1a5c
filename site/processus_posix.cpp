// What POSIX systems do for the collection's program.
#include "processus.h"

#include <atomic>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

// The variable through which a conversion learns the run that started it.
constexpr const char* variableDuParent = "PAGESMITH_SITE_PARENT";

// This program's own file, for starting it again.
static std::string cheminDuProgramme() {
    std::error_code erreur;
    // This link leads to the running executable; when it can't be read, the text is empty and
    // lanceConversion reports a failure.
    const std::filesystem::path lien = std::filesystem::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : lien.string();
}

bool lanceConversion(const std::filesystem::path& guide, const std::string& prefixe,
                     const std::filesystem::path& journal, const std::filesystem::path& releve,
                     Processus& processus, std::string& raison) {
    static const std::string programme = cheminDuProgramme();
    if (programme.empty()) {
        raison = "cannot find this program's own file to start a conversion";
        return false;
    }
    // The log opened here, so that a folder that cannot be written is named.
    const int log = open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (log < 0) {
        raison = "cannot write " + journal.string() + ": " + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_adddup2(&actions, log, 2);

    // The environment, with the records' path and this run's process.
    const std::string variable = std::string(variableDuReleve) + "=" + releve.string();
    static const std::string parent =
        std::string(variableDuParent) + "=" + std::to_string(static_cast<long long>(getpid()));
    const auto estUne = [](const char* e, const char* nom) {
        const std::size_t longueur = std::strlen(nom);
        return std::strncmp(e, nom, longueur) == 0 && e[longueur] == '=';
    };
    std::vector<char*> environnement;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!estUne(*e, variableDuReleve) && !estUne(*e, variableDuParent)) {
            environnement.push_back(*e);
        }
    }
    environnement.push_back(const_cast<char*>(variable.c_str()));
    environnement.push_back(const_cast<char*>(parent.c_str()));
    environnement.push_back(nullptr);

    std::string nomDuGuide = guide.string();
    std::string prefixeCopie = prefixe;
    std::string nom = "pagesmith";
    char* arguments[] = {nom.data(), nomDuGuide.data(), prefixeCopie.data(), nullptr};
    pid_t pid = -1;
    const int resultat =
        posix_spawn(&pid, programme.c_str(), &actions, nullptr, arguments, environnement.data());
    posix_spawn_file_actions_destroy(&actions);
    close(log);
    if (resultat != 0) {
        raison = std::string("cannot start a conversion: ") + std::strerror(resultat);
        return false;
    }
    processus.identifiant = pid;
    return true;
}

// How a conversion's process ended, from what waitpid told of it.
static void litLaFin(int etat, int& statut, std::string& raison) {
    raison.clear();
    if (WIFEXITED(etat)) {
        statut = WEXITSTATUS(etat);
    } else {
        statut = -1;
        const int signal = WIFSIGNALED(etat) ? WTERMSIG(etat) : 0;
        raison = std::string("killed by signal ") + std::to_string(signal) + " (" +
                 strsignal(signal) + ")";
    }
}

bool attendsUneConversion(Processus& fini, int& statut, std::string& raison) {
    int etat = 0;
    pid_t pid;
    do {
        pid = waitpid(-1, &etat, 0);
    } while (pid < 0 && errno == EINTR);
    if (pid < 0) {
        return false;
    }
    fini.identifiant = pid;
    litLaFin(etat, statut, raison);
    return true;
}

bool attendsLaConversion(const Processus& processus, int& statut, std::string& raison) {
    int etat = 0;
    pid_t pid;
    do {
        pid = waitpid(static_cast<pid_t>(processus.identifiant), &etat, 0);
    } while (pid < 0 && errno == EINTR);
    if (pid < 0) {
        return false;
    }
    litLaFin(etat, statut, raison);
    return true;
}

// posix_spawn and waitpid on a given process may be called by many threads
// at once (each conversion ending with the thread that started it, which
// Linux's parent-death signal asks).
bool lancementsSimultanes() {
    return true;
}

// Set by the handler, read by the runner's threads: a lock-free atomic, which
// a handler may set.
static std::atomic<int> interruption{0};
static_assert(std::atomic<int>::is_always_lock_free);

static void noteInterruption(int /*signal*/) {
    interruption.store(1);
}

void prepareInterruption() {
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool verrouilleLaSortie(const std::filesystem::path& dossierDEtat, std::string& autre) {
    const std::filesystem::path chemin = dossierDEtat / "lock";
    // Kept open, and closed by none of the conversions, until the run ends.
    const int descripteur = open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descripteur < 0) {
        autre = std::string("cannot open ") + chemin.string() + ": " + std::strerror(errno);
        return false;
    }
    // A record lock, which belongs to this process alone: a conversion being
    // started holds a copy of the descriptor until its program runs, and a
    // lock of the open file (flock) would stay with that copy for a moment
    // after this process is killed, refusing the next run.
    struct flock verrou = {};
    verrou.l_type = F_WRLCK;
    verrou.l_whence = SEEK_SET;
    if (fcntl(descripteur, F_SETLK, &verrou) != 0) {
        char texte[32] = {};
        const ssize_t lu = pread(descripteur, texte, sizeof texte - 1, 0);
        const std::string pid = lu > 0 ? std::string(texte, static_cast<std::size_t>(lu)) : "";
        autre = "another run of pagesmith-site is writing it" +
                (pid.empty() ? std::string() : " (process " + pid + ")");
        close(descripteur);
        return false;
    }
    const std::string pid = std::to_string(static_cast<long long>(getpid()));
    if (ftruncate(descripteur, 0) != 0 ||
        pwrite(descripteur, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; only the other run's number is lost.
    }
    return true;
}

void lieALaVieDuParent() {
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The run may have ended before this process could ask to end with it.
    const char* parent = std::getenv(variableDuParent);
    if (parent != nullptr &&
        std::strtoll(parent, nullptr, 10) != static_cast<long long>(getppid())) {
        _exit(1);
    }
}

bool interrompu() {
    return interruption.load() != 0;
}

bool erreurEstUnTerminal() {
    return isatty(2) != 0;
}

unsigned nombreDeCoeurs() {
    // The library answers 0 when it can't tell; one conversion at least must run.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

unsigned filsPossibles(unsigned voulus) {
    return voulus;
}

void rendsLaMemoireLibre() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void prepareSortieStandard() {}

void montreLeRefusDUnGuide(const std::string& /*guide*/, const std::string& /*raison*/) {}

void montreLesLiensDUnGuide(
    const std::string& /*guide*/, std::size_t /*nombre*/,
    const std::vector<std::pair<std::string, std::size_t>>& /*versLesGuides*/) {}
