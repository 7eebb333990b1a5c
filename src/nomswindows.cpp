// The names that Windows cannot hold: what Windows itself does with a
// component of a path.
#include "nomswindows.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define PAGESMITH_EXPORTE EMSCRIPTEN_KEEPALIVE
#else
#define PAGESMITH_EXPORTE
#endif

static char enMajuscule(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the longueur bytes at a are the name b, whole.
static bool memes(const char* a, const char* b, std::size_t longueur) {
    for (std::size_t i = 0; i < longueur; ++i) {
        if (b[i] == '\0' || a[i] != b[i]) {
            return false;
        }
    }
    return b[longueur] == '\0';
}

// Whether a component, without its extension and the dots and blanks that
// Windows drops at its end, is a device, in any case.
static bool estUnPeripherique(const char* octets, std::size_t longueur) {
    std::size_t base = 0;
    while (base < longueur && octets[base] != '.') {
        ++base;
    }
    while (base > 0 && (octets[base - 1] == ' ' || octets[base - 1] == '.')) {
        --base;
    }
    // The longest device name is CONOUT$.
    char majuscules[8] = {};
    if (base < 3 || base >= sizeof majuscules) {
        return false;
    }
    for (std::size_t i = 0; i < base; ++i) {
        majuscules[i] = enMajuscule(octets[i]);
    }
    static const char* const sansNumero[] = {"CON", "CONIN$", "CONOUT$", "PRN", "AUX", "NUL"};
    for (const char* nom : sansNumero) {
        if (memes(majuscules, nom, base)) {
            return true;
        }
    }
    const bool port = (majuscules[0] == 'C' && majuscules[1] == 'O' && majuscules[2] == 'M') ||
                      (majuscules[0] == 'L' && majuscules[1] == 'P' && majuscules[2] == 'T');
    if (!port) {
        return false;
    }
    const char* numero = majuscules + 3;
    const std::size_t n = base - 3;
    // A digit, or the superscript one, two or three (U+00B9, U+00B2, U+00B3).
    return (n == 1 && numero[0] >= '0' && numero[0] <= '9') ||
           (n == 2 && numero[0] == '\xC2' &&
            (numero[1] == '\xB9' || numero[1] == '\xB2' || numero[1] == '\xB3'));
}

// Whether a component climbs: dots and blanks alone, two dots or more
// (Windows drops the dots and blanks at its end, so ".. " and "..." are read
// as "..").
static bool remonte(const char* octets, std::size_t longueur) {
    int points = 0;
    for (std::size_t i = 0; i < longueur; ++i) {
        if (octets[i] == '.') {
            ++points;
        } else if (octets[i] != ' ') {
            return false;
        }
    }
    return points >= 2;
}

LectureWindows litCommeWindows(const char* octets, std::size_t longueur) {
    if (remonte(octets, longueur)) {
        return LectureWindows::remonte;
    }
    if (estUnPeripherique(octets, longueur)) {
        return LectureWindows::peripherique;
    }
    for (std::size_t i = 0; i < longueur; ++i) {
        const auto octet = static_cast<unsigned char>(octets[i]);
        switch (octet) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return LectureWindows::caractere;
        default:
            if (octet < 32) {
                return LectureWindows::caractere;
            }
        }
    }
    if (longueur > 0 && (octets[longueur - 1] == '.' || octets[longueur - 1] == ' ')) {
        return LectureWindows::finPerdue;
    }
    return LectureWindows::fichier;
}

// A component longer than the room is longer than any that Windows holds
// (255 characters, four bytes at most each in UTF-8).
static char placeDeComposant[taillePlaceDeComposant];

extern "C" PAGESMITH_EXPORTE char* pagesmith_place_de_composant() {
    return placeDeComposant;
}

extern "C" PAGESMITH_EXPORTE std::size_t pagesmith_taille_de_place() {
    return sizeof placeDeComposant;
}

extern "C" PAGESMITH_EXPORTE int pagesmith_lecture_windows(std::size_t longueur) {
    return longueur > sizeof placeDeComposant
               ? static_cast<int>(LectureWindows::caractere)
               : static_cast<int>(litCommeWindows(placeDeComposant, longueur));
}
