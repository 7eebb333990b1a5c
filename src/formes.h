// Tables of the forms of a command word (each of a few bytes) and what each
// means, searched with one probe and one comparison; the node commands and
// the brace commands look their words up in them.
#pragma once

#include "mot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A short word as one number: its bytes, the first lowest, and its length in
// the highest byte; so that a table of short words is searched by comparing
// numbers. Every word of more than seven bytes is 0, as the empty word is,
// and no row of a table is. Where this is compiled (the rows), byte by byte;
// while the guide is read, with one move of eight bytes, since a word may be
// read a block past its end.
constexpr std::uint64_t cleDesFormes(std::string_view mot) {
    std::uint64_t valeur = static_cast<std::uint64_t>(mot.size()) << 56;
    for (std::size_t i = 0; i < mot.size(); ++i) {
        valeur |= static_cast<std::uint64_t>(static_cast<unsigned char>(mot[i])) << (8 * i);
    }
    return mot.size() > 7 ? 0 : valeur;
}
static_assert(lisiblesDUnMot >= sizeof(std::uint64_t), "a word's key is read in one move");
// For each length up to seven, the mask of a word's bytes, and its length in
// the highest byte.
struct MasquesDesCles {
    std::uint64_t masque[8];
    std::uint64_t longueur[8];
};
constexpr MasquesDesCles masquesDesCles = [] {
    MasquesDesCles masques{};
    for (std::size_t n = 0; n < 8; ++n) {
        masques.masque[n] = (std::uint64_t{1} << (8 * n)) - 1;
        masques.longueur[n] = static_cast<std::uint64_t>(n) << 56;
    }
    return masques;
}();
inline std::uint64_t cleDuMot(MotLisible mot) {
    if (mot.size() > 7) {
        return 0;
    }
    std::uint64_t octets = 0;
    std::memcpy(&octets, mot.data(), sizeof octets);
    return (octets & masquesDesCles.masque[mot.size()]) | masquesDesCles.longueur[mot.size()];
}

// The forms of a command word and what each means, as rows; searched with
// one probe and one comparison: each row has a place of its own among 32,
// found from its word's number by a multiplier chosen where this is
// compiled.
template <typename Sens> struct Forme {
    std::string_view mot;
    Sens sens;
};
template <typename Sens> class TableDeFormes {
  public:
    template <std::size_t n> constexpr explicit TableDeFormes(const Forme<Sens> (&formes)[n]) {
        static_assert(n <= nombreDePlaces / 2, "a table of forms holds 16 rows at most");
        for (multiplicateur_ = 0x9E3779B97F4A7C15ULL;; multiplicateur_ += 2) {
            bool prises[nombreDePlaces] = {};
            bool libres = true;
            for (const Forme<Sens>& forme : formes) {
                const std::size_t place = placeDe(cleDesFormes(forme.mot));
                libres = libres && !prises[place];
                prises[place] = true;
            }
            if (libres) {
                break;
            }
        }
        for (const Forme<Sens>& forme : formes) {
            if (cleDesFormes(forme.mot) == 0) {
                formeDeHuitOctetsOuVide();
            }
            places_[placeDe(cleDesFormes(forme.mot))] = {cleDesFormes(forme.mot), forme.sens};
        }
    }

    // What the word means, or null when it is none of the forms.
    const Sens* sensDe(MotLisible mot) const {
        const std::uint64_t cherche = cleDuMot(mot);
        const Place& place = places_[placeDe(cherche)];
        return place.cle == cherche ? &place.sens : nullptr;
    }

  private:
    static constexpr std::size_t nombreDePlaces = 32;
    // Never defined, and not constexpr: a table is built where it is
    // compiled, so a row that is empty or longer than seven bytes (whose
    // number every such word has) fails to compile here.
    static void formeDeHuitOctetsOuVide();
    // A place without a row holds a number that no word has (its length
    // byte is above any length), so that no word, not even one whose number
    // is 0, finds it.
    static constexpr std::uint64_t aucunMot = ~std::uint64_t{0};
    struct Place {
        std::uint64_t cle = aucunMot;
        Sens sens{};
    };
    constexpr std::size_t placeDe(std::uint64_t valeur) const {
        return static_cast<std::size_t>((valeur * multiplicateur_) >> 59);
    }
    std::uint64_t multiplicateur_ = 0;
    Place places_[nombreDePlaces] = {};
};
