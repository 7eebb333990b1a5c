// The converter's records, in a conversion's process: each page begun, its
// title and its links, appended to the file that the environment names as
// they come. A record is a letter (N: node, T: title, L: link) and its
// words, each as its length, a colon and its bytes; a line feed ends it.
// The file is written out after each page's first record, so that a process
// that is ended on the way still names every page that it created but the
// last.
#include "releve.h"

#include "processus.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

static std::FILE* fichierDuReleve() {
    static std::FILE* fichier = [] {
        const char* chemin = std::getenv(variableDuReleve);
        return chemin == nullptr ? nullptr : std::fopen(chemin, "wb");
    }();
    return fichier;
}

static void ecritChamp(std::FILE* fichier, std::string_view champ) {
    std::fprintf(fichier, "%zu:", champ.size());
    std::fwrite(champ.data(), 1, champ.size(), fichier);
}

void releveNoeud(std::string_view nomDuNoeud, std::string_view nomDePage) {
    if (std::FILE* fichier = fichierDuReleve()) {
        std::fputc('N', fichier);
        ecritChamp(fichier, nomDuNoeud);
        ecritChamp(fichier, nomDePage);
        std::fputc('\n', fichier);
        std::fflush(fichier);
    }
}

void releveTitre(std::string_view titre) {
    if (std::FILE* fichier = fichierDuReleve()) {
        std::fputc('T', fichier);
        ecritChamp(fichier, titre);
        std::fputc('\n', fichier);
    }
}

void releveLien(std::string_view libelle, std::string_view commande, std::string_view cible,
                std::string_view adresse) {
    if (std::FILE* fichier = fichierDuReleve()) {
        std::fputc('L', fichier);
        ecritChamp(fichier, libelle);
        ecritChamp(fichier, commande);
        ecritChamp(fichier, cible);
        ecritChamp(fichier, adresse);
        std::fputc('\n', fichier);
    }
}
