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

// The writer's page and buffer, its own: read and moved by the routines
// below alone, the inline ones among them.
class TamponDePage {
    static constexpr std::size_t taille = std::size_t{64} * 1024;
    // From this length on, a block is written straight to the page.
    static constexpr std::size_t blocDirect = taille / 4;
    // The page of the node being converted; null outside nodes.
    static std::FILE* fichierHTML;
    static char octets[taille];
    static std::size_t remplissage;
    // The buffer's size while a page is open, and 0 outside nodes (when the
    // buffer is empty), so that one comparison tells whether a write has
    // room and a page to go to.
    static std::size_t limite;

    friend void ouvrePage(std::FILE* page);
    friend bool pageOuverte();
    friend void fermePage();
    friend void ecritBlocLong(const char* debut, std::size_t longueur);
    friend void ecritBloc(const char* debut, std::size_t longueur);
    friend void ecritCharSansPlace(char c);
    friend void ecritChar(char c);
    template <std::size_t lisibles> friend void ecritBlocLisible(std::string_view bloc);
    friend char* placeLibre(std::size_t longueur);
    friend void valide(const char* fin);
    // Writes out and closes the open page, ignoring failures; writes the
    // buffer to the page.
    static void abandonne();
    static void vide();
};

// Starts writing to a page that has just been created. A run that ends early
// writes out what the page holds so far and closes it, without more.
void ouvrePage(std::FILE* page);
// Whether a page is open.
inline bool pageOuverte() {
    return TamponDePage::fichierHTML != nullptr;
}
// Writes out and closes the open page.
void fermePage();

// Writes a block that does not fit in the buffer, or a long one straight.
void ecritBlocLong(const char* debut, std::size_t longueur);

// Writes a block, a text or a byte to the open page, as they are.
inline void ecritBloc(const char* debut, std::size_t longueur) {
    using T = TamponDePage;
    if (T::fichierHTML == nullptr || longueur == 0) {
        return;
    }
    if (longueur > T::taille - T::remplissage || longueur >= T::blocDirect) {
        ecritBlocLong(debut, longueur);
        return;
    }
    std::memcpy(T::octets + T::remplissage, debut, longueur);
    T::remplissage += longueur;
}
inline void ecritChaine(std::string_view texte) {
    ecritBloc(texte.data(), texte.size());
}
// Writes a byte to a full buffer, or drops it outside nodes.
void ecritCharSansPlace(char c);
inline void ecritChar(char c) {
    using T = TamponDePage;
    if (T::remplissage == T::limite) {
        ecritCharSansPlace(c);
        return;
    }
    T::octets[T::remplissage++] = c;
}

// Writes a block whose first `lisibles` bytes may be read even where it is
// shorter (one of the guide buffer): a short block is copied with one
// fixed-size move rather than a library call.
template <std::size_t lisibles> inline void ecritBlocLisible(std::string_view bloc) {
    using T = TamponDePage;
    if (__builtin_expect(bloc.size() <= lisibles && T::limite - T::remplissage >= lisibles, 1)) {
        std::memcpy(T::octets + T::remplissage, bloc.data(), lisibles);
        T::remplissage += bloc.size();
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
    using T = TamponDePage;
    if (longueur > T::limite - T::remplissage) {
        return nullptr;
    }
    return T::octets + T::remplissage;
}
inline void valide(const char* fin) {
    using T = TamponDePage;
    T::remplissage = static_cast<std::size_t>(fin - T::octets);
}
