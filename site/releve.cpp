// The converter's records, in a conversion's process: each page begun, its
// title and its links, appended to the file that the environment names as
// they come. A record is a letter (N: node, T: title, L: link) and its
// words, each as its length, a colon and its bytes; a line feed ends it.
// The file is written out after each page's first record, so that a process
// that is ended on the way still names every page that it created but the
// last. The program checks the records against the console's Writing lines:
// records that could not be written fail the guide.
#include "releve.h"

#include "processus.h"

#include <charconv>
#include <cstdio>
#include <string_view>

static std::FILE* fichierDuReleve() {
    static std::FILE* fichier = ouvreLeReleve();
    return fichier;
}

static void ecritChamp(std::FILE* fichier, std::string_view champ) {
    char longueur[24];
    char* fin = std::to_chars(longueur, longueur + sizeof longueur - 1, champ.size()).ptr;
    *fin++ = ':';
    std::fwrite(longueur, 1, static_cast<std::size_t>(fin - longueur), fichier);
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
