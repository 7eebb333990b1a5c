// The page writer: writes to the page of the node being converted through a
// fixed buffer flushed in blocks, and drops everything while no page is open,
// so that what produces text never asks whether a page is open. A failed
// write is the write error.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

// The writer's page and buffer, for its own inline routines below and
// nothing else.
namespace tamponDePage {
constexpr std::size_t taille = 64 * 1024;
// From this length on, a block is written straight to the page.
constexpr std::size_t blocDirect = taille / 4;
// The page of the node being converted; null outside nodes.
extern std::FILE* fichierHTML;
extern char octets[taille];
extern std::size_t remplissage;
} // namespace tamponDePage

// Starts writing to a page that has just been created.
void ouvrePage(std::FILE* page);
// Whether a page is open.
inline bool pageOuverte() {
    return tamponDePage::fichierHTML != nullptr;
}
// Writes out and closes the open page.
void fermePage();
// Writes the page's closing text, then writes out and closes the page.
void terminePage();
// Writes out and closes the open page, if any, ignoring failures: on the way
// out of a run that already failed.
void abandonnePage();

// Writes a block that does not fit in the buffer, or a long one straight.
void ecritBlocLong(const char* debut, std::size_t longueur);

// Writes a block, a text or a character of the page's own to the open page.
inline void ecritBloc(const char* debut, std::size_t longueur) {
    using namespace tamponDePage;
    if (fichierHTML == nullptr || longueur == 0) {
        return;
    }
    if (longueur > taille - remplissage || longueur >= blocDirect) {
        ecritBlocLong(debut, longueur);
        return;
    }
    std::memcpy(octets + remplissage, debut, longueur);
    remplissage += longueur;
}
inline void ecritChaine(std::string_view texte) {
    ecritBloc(texte.data(), texte.size());
}
void ecritChar(char c);

// Writes a run of text whose first `lisibles` bytes may be read even where
// it is shorter (one of the guide buffer): a short run is copied with one
// fixed-size move rather than a library call.
template <std::size_t lisibles> inline void ecritTexteLisible(std::string_view texte) {
    using namespace tamponDePage;
    if (fichierHTML != nullptr && texte.size() <= lisibles && taille - remplissage >= lisibles) {
        std::memcpy(octets + remplissage, texte.data(), lisibles);
        remplissage += texte.size();
        return;
    }
    ecritChaine(texte);
}

// Writes one byte, or a text, that comes from the guide: the bytes that HTML
// reads as markup become their entities, every other byte is written as it
// is.
void ecritCharTexte(char c);
void ecritTexte(std::string_view texte);
