// Runs a batch of commands one after another, without a shell: one command a
// line, its words separated by tabs. Standard output of each goes to
// /dev/null. Used to time a batch of conversions, or of their limits, as one
// process whose accounting holds all of theirs.
//   lot COMMANDS_FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: lot COMMANDS_FILE\n", stderr);
        return 2;
    }
    std::FILE* liste = std::fopen(argv[1], "rb");
    if (liste == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    static char ligne[1 << 16];
    char* mots[64];
    const int nul = open("/dev/null", O_WRONLY);
    while (std::fgets(ligne, sizeof ligne, liste) != nullptr) {
        ligne[std::strcspn(ligne, "\n")] = '\0';
        int n = 0;
        for (char* mot = std::strtok(ligne, "\t"); mot != nullptr && n < 63;
             mot = std::strtok(nullptr, "\t")) {
            mots[n++] = mot;
        }
        mots[n] = nullptr;
        if (n == 0) {
            continue;
        }
        const pid_t enfant = fork();
        if (enfant == 0) {
            dup2(nul, 1);
            execv(mots[0], mots);
            _exit(127);
        }
        int statut = 0;
        waitpid(enfant, &statut, 0);
        if (!WIFEXITED(statut) || WEXITSTATUS(statut) > 1) {
            std::fprintf(stderr, "lot: %s failed\n", mots[0]);
            return 1;
        }
    }
    return 0;
}
