// What POSIX systems do; the web page's file system is one of them.
#include "plateforme.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

EtatConsole prepareConsole() {
    // Each of the three that is closed is opened on the null device, in
    // order, so that it takes its own number: otherwise the guide would take
    // the place of standard input and the first page that of the console,
    // and the console's lines would land in that page.
    bool sansConsole = false;
    for (int descripteur = 0; descripteur <= 2; ++descripteur) {
        if (fcntl(descripteur, F_GETFD) == -1 && errno == EBADF) {
            sansConsole = sansConsole || descripteur == STDOUT_FILENO;
            if (open("/dev/null", O_RDWR) != descripteur) {
                sansConsole = true;
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (sansConsole) {
        return EtatConsole::absente;
    }
    return isatty(STDOUT_FILENO) != 0 ? EtatConsole::terminal : EtatConsole::fichier;
}

void prepareArguments(int& /*argc*/, char**& /*argv*/) {}

std::FILE* ouvreGuide(const char* chemin) {
    return std::fopen(chemin, "rb");
}

std::FILE* creePage(const char* chemin) {
    return std::fopen(chemin, "wb+");
}

bool estUnSeparateur(char c) {
    return c == '/';
}

bool estUnComposantSur(std::string_view composant) {
    return composant != "..";
}

// Any byte but the slash is part of a file name.
bool estUnNomSurPourLeSysteme(const char* /*nom*/) {
    return true;
}
