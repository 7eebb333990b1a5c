// What the file systems of POSIX systems (the web page's among them) do for
// the collection's program: links to folders, letter case, and the records'
// file of a conversion, whose path the environment holds in the system's
// bytes.
#include "processus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// Answers what the rest of the program asks of the file system, through std::filesystem for links
// and bare descriptors for bytes. Reads and writes begin again when a signal interrupts them
// (EINTR), so callers see only real ends and errors. The functions for a conversion's records each
// look up the same environment variable, and give null or an empty name when it is not set.
bool estUnLienVersUnDossier(const std::filesystem::path& chemin) {
    std::error_code erreur;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(chemin, erreur)) &&
           std::filesystem::is_directory(chemin, erreur);
}

bool estUnLienVersUnDossier(const std::filesystem::directory_entry& entree) {
    std::error_code erreur;
    return entree.is_symlink(erreur) && std::filesystem::is_directory(entree.path(), erreur);
}

// With the system's own calls: the C library's streams, opened and closed,
// wait for each other on one lock.
bool litLeDebut(const std::filesystem::path& chemin, char* octets, std::size_t taille,
                std::size_t& lus) {
    lus = 0;
    const int fichier = open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fichier < 0) {
        return false;
    }
    // A read may return less than asked, so the loop goes on until the buffer is full or the file
    // ends: with taille 512 and a file of 200 bytes, it reads 200, then 0, and lus is 200.
    while (lus < taille) {
        const ssize_t n = read(fichier, octets + lus, taille - lus);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        lus += static_cast<std::size_t>(n);
    }
    close(fichier);
    return true;
}

// A failed open leaves a negative descriptor, which ferme takes as nothing to close. O_CLOEXEC
// keeps the descriptor out of programs that this process executes.
FichierSysteme::FichierSysteme(const std::filesystem::path& chemin, Sens sens)
    : descripteur_(sens == Sens::lecture
                       ? open(chemin.c_str(), O_RDONLY | O_CLOEXEC)
                       : open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}

// One read, perhaps a short one: true with lus at 0 is the end of the file, false an error.
bool FichierSysteme::lit(char* octets, std::size_t taille, std::size_t& lus) {
    for (;;) {
        const ssize_t n = read(descripteur_, octets, taille);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        lus = n < 0 ? 0 : static_cast<std::size_t>(n);
        return n >= 0;
    }
}

bool FichierSysteme::ecrit(const char* octets, std::size_t taille) {
    while (taille > 0) {
        const ssize_t n = write(descripteur_, octets, taille);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is given here for whoever reads it
            // after the failure.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        octets += n;
        taille -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FichierSysteme::ferme() {
    if (descripteur_ < 0) {
        return true;
    }
    const int d = descripteur_;
    // Forgotten before the close, so that a second call cannot close a number the system has since
    // given to another file.
    descripteur_ = -1;
    return close(d) == 0;
}

bool sansCasse() {
    return false;
}

std::FILE* ouvreLeReleve() {
    const char* chemin = std::getenv(variableDuReleve);
    return chemin == nullptr ? nullptr : std::fopen(chemin, "wb");
}

std::FILE* ouvreLeTexteDuReleve() {
    return ouvreAPresDuReleve(suffixeDuTexte);
}

std::string nomDuReleve() {
    const char* chemin = std::getenv(variableDuReleve);
    return chemin == nullptr ? std::string() : std::filesystem::path(chemin).filename().string();
}

std::FILE* ouvreAPresDuReleve(const char* suffixe) {
    const char* chemin = std::getenv(variableDuReleve);
    return chemin == nullptr ? nullptr : std::fopen((std::string(chemin) + suffixe).c_str(), "wb");
}
