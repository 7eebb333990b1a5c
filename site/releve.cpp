// The converter's records, in a conversion's process: each page about to be
// created, each page begun, its title and its links, each warning and
// failure, appended to the file that the environment names as they come. A
// record is a letter (P: a page about to be created, N: node, T: title,
// L: link, W: a warning, E: a failure, its kind and path, Z: the end of the
// run) and its words, each
// as its length, a colon and its bytes; a line feed ends it. The file is
// written out before each page is created, so that a process that is ended
// on the way names every page that it created. The last record, Z, is
// written as the process ends, unless a write failed before it: records
// without it are not a run's whole account, and the program converts the
// guide again. Where a page's first record cannot be written, the process
// ends before it creates the page.
#include "releve.h"

#include "processus.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

static std::FILE* fichierOuvert = nullptr;

// The end of the run's records, as the process ends.
static void termineLeReleve() {
    if (std::ferror(fichierOuvert) == 0) {
        std::fputs("Z\n", fichierOuvert);
    }
    std::fclose(fichierOuvert);
}

std::FILE* commenceLeReleve() {
    static std::FILE* fichier = [] {
        fichierOuvert = ouvreLeReleve();
        if (fichierOuvert != nullptr) {
            std::atexit(termineLeReleve);
        }
        return fichierOuvert;
    }();
    return fichier;
}

static void ecritChamp(std::FILE* fichier, std::string_view champ) {
    char longueur[24];
    char* fin = std::to_chars(longueur, longueur + sizeof longueur - 1, champ.size()).ptr;
    *fin++ = ':';
    std::fwrite(longueur, 1, static_cast<std::size_t>(fin - longueur), fichier);
    if (!champ.empty()) {
        std::fwrite(champ.data(), 1, champ.size(), fichier);
    }
}

void releveCreation(std::string_view nomDePage) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('P', fichier);
        ecritChamp(fichier, nomDePage);
        std::fputc('\n', fichier);
        // A page that its records could not name is not created: the run
        // ends here, its records without their end.
        if (std::fflush(fichier) != 0 || std::ferror(fichier) != 0) {
            std::_Exit(1);
        }
    }
}

void releveNoeud(std::string_view nomDuNoeud, std::string_view nomDePage) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('N', fichier);
        ecritChamp(fichier, nomDuNoeud);
        ecritChamp(fichier, nomDePage);
        std::fputc('\n', fichier);
    }
}

void releveTitre(std::string_view titre) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('T', fichier);
        ecritChamp(fichier, titre);
        std::fputc('\n', fichier);
    }
}

void releveLien(std::string_view libelle, std::string_view commande, std::string_view cible,
                std::string_view adresse) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('L', fichier);
        ecritChamp(fichier, libelle);
        ecritChamp(fichier, commande);
        ecritChamp(fichier, cible);
        ecritChamp(fichier, adresse);
        std::fputc('\n', fichier);
    }
}

void releveEchec(Echec sorte, std::string_view chemin) {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputc('E', fichier);
        const char lettre = static_cast<char>(sorte);
        ecritChamp(fichier, std::string_view(&lettre, 1));
        ecritChamp(fichier, chemin);
        std::fputc('\n', fichier);
    }
}

void releveAvertissement() {
    if (std::FILE* fichier = commenceLeReleve()) {
        std::fputs("W\n", fichier);
    }
}
