// What the file systems of POSIX systems (the web page's among them) do for
// the collection's program: links to folders, letter case, and the records'
// file of a conversion, whose path the environment holds in the system's
// bytes.
#include "processus.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

bool estUnLienVersUnDossier(const std::filesystem::path& chemin) {
    std::error_code erreur;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(chemin, erreur)) &&
           std::filesystem::is_directory(chemin, erreur);
}

bool sansCasse() {
    return false;
}

std::FILE* ouvreLeReleve() {
    const char* chemin = std::getenv(variableDuReleve);
    return chemin == nullptr ? nullptr : std::fopen(chemin, "wb");
}

std::FILE* ouvreLeTexteDuReleve() {
    const char* chemin = std::getenv(variableDuReleve);
    return chemin == nullptr ? nullptr
                             : std::fopen((std::string(chemin) + suffixeDuTexte).c_str(), "wb");
}
