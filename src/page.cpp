// The page writer.
#include "page.h"

#include "console.h"

#include <cstdlib>

namespace tamponDePage {
std::FILE* fichierHTML = nullptr;
char octets[taille];
std::size_t remplissage = 0;
std::size_t limite = 0;
} // namespace tamponDePage

using namespace tamponDePage;

constexpr std::string_view messageErreurEcriture = "Pagesmith error: write error.\n";

// Writes out and closes the open page, if any, ignoring failures: on the way
// out of a run that already failed.
static void abandonnePage() {
    std::FILE* page = fichierHTML;
    if (page == nullptr) {
        return;
    }
    fichierHTML = nullptr;
    limite = 0;
    if (remplissage != 0) {
        std::fwrite(octets, 1, remplissage, page);
        remplissage = 0;
    }
    std::fclose(page);
}

void ouvrePage(std::FILE* page) {
    static bool abandonPrevu = false;
    if (!abandonPrevu) {
        std::atexit(abandonnePage);
        abandonPrevu = true;
    }
    // The writer has a buffer of its own.
    std::setvbuf(page, nullptr, _IONBF, 0);
    fichierHTML = page;
    limite = taille;
}

// Writes the buffer to the page; a failure is the write error.
static void videTampon() {
    const std::size_t n = remplissage;
    remplissage = 0;
    if (n != 0 && std::fwrite(octets, 1, n, fichierHTML) != n) {
        sortie(messageErreurEcriture);
    }
}

void ecritBlocLong(const char* debut, std::size_t longueur) {
    videTampon();
    // A long block (a run of plain text) is written from where it lies,
    // after what the buffer held, rather than copied through the buffer.
    if (longueur >= blocDirect) {
        if (std::fwrite(debut, 1, longueur, fichierHTML) != longueur) {
            sortie(messageErreurEcriture);
        }
        return;
    }
    std::memcpy(octets, debut, longueur);
    remplissage = longueur;
}

void ecritCharSansPlace(char c) {
    if (fichierHTML == nullptr) {
        return;
    }
    videTampon();
    octets[remplissage++] = c;
}

void fermePage() {
    videTampon();
    std::FILE* page = fichierHTML;
    fichierHTML = nullptr;
    limite = 0;
    if (std::fclose(page) != 0) {
        sortie(messageErreurEcriture);
    }
}
