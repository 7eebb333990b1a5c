// The page writer: writes to the page of the node being converted through a
// fixed buffer flushed in blocks, and drops everything while no page is open,
// so that what produces text never asks whether a page is open. It writes
// bytes as they are given: what they say is the renderer's. A failed write is
// the write error.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

// The writer's page and buffer, read and moved through the routines below,
// the inline ones among them.
namespace tamponDePage {
constexpr std::size_t taille = std::size_t{64} * 1024;
// From this length on, a block is written straight to the page.
constexpr std::size_t blocDirect = taille / 4;
// The page of the node being converted; null outside nodes.
extern std::FILE* fichierHTML;
extern char octets[taille];
extern std::size_t remplissage;
// The buffer's size while a page is open, and 0 outside nodes (when the
// buffer is empty), so that one comparison tells whether a write has room
// and a page to go to.
extern std::size_t limite;
} // namespace tamponDePage

// Starts writing to a page that has just been created. A run that ends early
// writes out what the page holds so far and closes it, without more.
void ouvrePage(std::FILE* page);
// Whether a page is open.
inline bool pageOuverte() {
    return tamponDePage::fichierHTML != nullptr;
}
// Writes out and closes the open page.
void fermePage();

// Writes a block that does not fit in the buffer, or a long one straight.
void ecritBlocLong(const char* debut, std::size_t longueur);

// Writes a block, a text or a byte to the open page, as they are.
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
// Writes a byte to a full buffer, or drops it outside nodes.
void ecritCharSansPlace(char c);
inline void ecritChar(char c) {
    using namespace tamponDePage;
    if (remplissage == limite) {
        ecritCharSansPlace(c);
        return;
    }
    octets[remplissage++] = c;
}

// Writes a block whose first `lisibles` bytes may be read even where it is
// shorter (one of the guide buffer): a short block is copied with one
// fixed-size move rather than a library call.
template <std::size_t lisibles> inline void ecritBlocLisible(std::string_view bloc) {
    using namespace tamponDePage;
    if (__builtin_expect(bloc.size() <= lisibles && limite - remplissage >= lisibles, 1)) {
        std::memcpy(octets + remplissage, bloc.data(), lisibles);
        remplissage += bloc.size();
        return;
    }
    ecritChaine(bloc);
}

// Room for composing up to `longueur` bytes in place, at the end of what the
// page holds: null while no page is open, or when the buffer has less room
// left (the bytes are then composed elsewhere and written as a block, so
// that the page is written out where it always is). valide then keeps the
// bytes composed up to fin.
inline char* placeLibre(std::size_t longueur) {
    using namespace tamponDePage;
    if (longueur > limite - remplissage) {
        return nullptr;
    }
    return octets + remplissage;
}
inline void valide(const char* fin) {
    using namespace tamponDePage;
    remplissage = static_cast<std::size_t>(fin - octets);
}
