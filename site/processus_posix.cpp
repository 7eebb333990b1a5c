// What POSIX systems do for the collection's program.
#include "processus.h"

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

// This program's own file, for starting it again.
static std::string cheminDuProgramme() {
    std::error_code erreur;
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    // The environment, with the records' path.
    const std::string variable = std::string(variableDuReleve) + "=" + releve.string();
    std::vector<char*> environnement;
    const std::size_t longueurNom = std::strlen(variableDuReleve);
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, variableDuReleve, longueurNom) != 0 || (*e)[longueurNom] != '=') {
            environnement.push_back(*e);
        }
    }
    environnement.push_back(const_cast<char*>(variable.c_str()));
    environnement.push_back(nullptr);

    std::string nomDuGuide = guide.string();
    std::string prefixeCopie = prefixe;
    std::string nom = "pagesmith";
    char* arguments[] = {nom.data(), nomDuGuide.data(), prefixeCopie.data(), nullptr};
    pid_t pid = -1;
    const int resultat =
        posix_spawn(&pid, programme.c_str(), &actions, nullptr, arguments, environnement.data());
    posix_spawn_file_actions_destroy(&actions);
    if (resultat != 0) {
        raison = std::string("cannot start a conversion: ") + std::strerror(resultat);
        return false;
    }
    processus.identifiant = pid;
    return true;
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
    raison.clear();
    if (WIFEXITED(etat)) {
        statut = WEXITSTATUS(etat);
    } else {
        statut = -1;
        const int signal = WIFSIGNALED(etat) ? WTERMSIG(etat) : 0;
        raison = std::string("the conversion was ended by signal ") + std::to_string(signal) +
                 " (" + strsignal(signal) + ")";
    }
    return true;
}

static volatile std::sig_atomic_t interruption = 0;

static void noteInterruption(int /*signal*/) {
    interruption = 1;
}

void prepareInterruption() {
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrompu() {
    return interruption != 0;
}

bool erreurEstUnTerminal() {
    return isatty(2) != 0;
}

unsigned nombreDeCoeurs() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

unsigned filsPossibles(unsigned voulus) {
    return voulus;
}

void prepareSortieStandard() {}
