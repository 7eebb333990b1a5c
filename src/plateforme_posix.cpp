// What POSIX systems do; the web page's file system is one of them.
#include "plateforme.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EtatConsole prepareConsole() {
    // Each of the three that is closed is opened on the null device, in
    // order, so that it takes its own number: otherwise the guide would take
    // the place of standard input and the first page that of the console,
    // and the console's lines would land in that page. Where the null device
    // cannot be opened, nothing can stand in the place of standard output or
    // standard error, so the run cannot go on; standard input alone may stay
    // closed, since the run never reads it: the guide that takes its number
    // is only read, and no page can take it.
    bool sansConsole = false;
    for (int descripteur = 0; descripteur <= 2; ++descripteur) {
        if (fcntl(descripteur, F_GETFD) == -1 && errno == EBADF) {
            sansConsole = sansConsole || descripteur == STDOUT_FILENO;
            const int nul = open("/dev/null", O_RDWR);
            if (nul == -1 && descripteur == STDIN_FILENO) {
                continue;
            }
            if (nul != descripteur) {
                return EtatConsole::sansPeripheriqueNul;
            }
        }
    }
    // A console that can no longer be written, and a page that reaches the
    // file-size limit, make the write fail instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (sansConsole) {
        return EtatConsole::absente;
    }
    return isatty(STDOUT_FILENO) != 0 ? EtatConsole::terminal : EtatConsole::fichier;
}

void prepareArguments(int& /*argc*/, char**& /*argv*/) {}

// The file that the guide is, by device and inode, so that no page is
// created over it.
static dev_t peripheriqueDuGuide = 0;
static ino_t inodeDuGuide = 0;

std::FILE* ouvreGuide(const char* chemin) {
    std::FILE* guide = std::fopen(chemin, "rb");
    struct stat etat {};
    if (guide != nullptr && fstat(fileno(guide), &etat) == 0) {
        peripheriqueDuGuide = etat.st_dev;
        inodeDuGuide = etat.st_ino;
    }
    return guide;
}

std::FILE* creePage(const char* chemin) {
    // Opened without emptying it, so that the file can be compared with the
    // guide first: only a file that is not the guide is emptied.
    const int descripteur = open(chemin, O_RDWR | O_CREAT, 0666);
    if (descripteur < 0) {
        return nullptr;
    }
    struct stat etat {};
    const bool estLeGuide = fstat(descripteur, &etat) != 0 ||
                            (etat.st_dev == peripheriqueDuGuide && etat.st_ino == inodeDuGuide);
    std::FILE* page = nullptr;
    // A file that is not a regular one (a device, a pipe), or an empty one,
    // has nothing to empty.
    const bool aVider = S_ISREG(etat.st_mode) && etat.st_size != 0;
    if (!estLeGuide && (!aVider || ftruncate(descripteur, 0) == 0)) {
        page = fdopen(descripteur, "wb+");
    }
    if (page == nullptr) {
        close(descripteur);
    }
    return page;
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
