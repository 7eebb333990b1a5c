// The page writer.
#include "page.h"

#include "console.h"
#include "releve.h"

#include <cstdlib>

std::FILE* TamponDePage::fichierHTML = nullptr;
char TamponDePage::octets[taille];
std::size_t TamponDePage::remplissage = 0;
std::size_t TamponDePage::limite = 0;

using T = TamponDePage;

// What the console says of a page that cannot be written.
constexpr std::string_view motsErreurEcriture = "write error.";

// On the way out of a run that already failed, if a page is open.
void TamponDePage::abandonne() {
    std::FILE* page = fichierHTML;
    if (page == nullptr) {
        return;
    }
    fichierHTML = nullptr;
    limite = 0;
    if (remplissage != 0) {
        releveOctetsDePage(octets, remplissage);
        std::fwrite(octets, 1, remplissage, page);
        remplissage = 0;
    }
    std::fclose(page);
}

void ouvrePage(std::FILE* page) {
    static bool abandonPrevu = false;
    if (!abandonPrevu) {
        std::atexit(T::abandonne);
        abandonPrevu = true;
    }
    // The writer has a buffer of its own.
    std::setvbuf(page, nullptr, _IONBF, 0);
    T::fichierHTML = page;
    T::limite = T::taille;
}

// A page that cannot be written ends the run.
[[noreturn]] static void echoueALEcriture() {
    releveEchec(Echec::ecriture, {}, motsErreurEcriture);
    sortie(motsErreurEcriture);
}

// A failure is the write error.
void TamponDePage::vide() {
    const std::size_t n = remplissage;
    remplissage = 0;
    if (n != 0) {
        releveOctetsDePage(octets, n);
    }
    if (n != 0 && std::fwrite(octets, 1, n, fichierHTML) != n) {
        echoueALEcriture();
    }
}

void ecritBlocLong(const char* debut, std::size_t longueur) {
    T::vide();
    // A long block (a run of plain text) is written from where it lies,
    // after what the buffer held, rather than copied through the buffer.
    if (longueur >= T::blocDirect) {
        releveOctetsDePage(debut, longueur);
        if (std::fwrite(debut, 1, longueur, T::fichierHTML) != longueur) {
            echoueALEcriture();
        }
        return;
    }
    std::memcpy(T::octets, debut, longueur);
    T::remplissage = longueur;
}

void ecritCharSansPlace(char c) {
    if (T::fichierHTML == nullptr) {
        return;
    }
    T::vide();
    T::octets[T::remplissage++] = c;
}

void fermePage() {
    T::vide();
    std::FILE* page = T::fichierHTML;
    T::fichierHTML = nullptr;
    T::limite = 0;
    if (std::fclose(page) != 0) {
        echoueALEcriture();
    }
}
