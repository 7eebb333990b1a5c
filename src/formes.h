// Tables of the forms of a command word (each of a few bytes) and what each
// means, searched with one probe and one comparison; the node commands and
// the brace commands look their words up in them.
#pragma once

#include "mot.h"
#include "octets.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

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
            for (const char c : forme.mot) {
                if (c == '\0') {
                    formeAvecUnOctetNul();
                }
            }
            places_[placeDe(cleDesFormes(forme.mot))] = {cleDesFormes(forme.mot), forme.sens};
            longueurs_ |= 1U << forme.mot.size();
        }
    }

    // What the word means, or null when it is none of the forms.
    const Sens* sensDe(MotLisible mot) const { return sensDeLaCle(cleDuMot(mot)); }
    // What the word whose number is cle (cleDesFormes) means, or null.
    const Sens* sensDeLaCle(std::uint64_t cle) const {
        const Place& place = places_[placeDe(cle)];
        return place.cle == cle ? &place.sens : nullptr;
    }

    // The lengths of the forms: bit n is set where a form has n bytes.
    constexpr unsigned longueurs() const { return longueurs_; }
    // Whether a form holds the byte c.
    constexpr bool uneFormeContient(unsigned char c) const {
        for (const Place& place : places_) {
            const auto longueur = static_cast<std::size_t>(place.cle >> 56);
            for (std::size_t i = 0; place.cle != aucunMot && i < longueur; ++i) {
                if (static_cast<unsigned char>(place.cle >> (8 * i)) == c) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    static constexpr std::size_t nombreDePlaces = 32;
    // Never defined, and not constexpr: a table is built where it is
    // compiled, so a row that is empty or longer than seven bytes (whose
    // number every such word has) fails to compile here.
    static void formeDeHuitOctetsOuVide();
    // The same for a row that holds a zero byte: a word read from the guide
    // ends at its first zero byte, so no word could be that form.
    static void formeAvecUnOctetNul();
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
    unsigned longueurs_ = 0;
    Place places_[nombreDePlaces] = {};
};

// The form of a table that the bytes from p on begin with, followed by a byte
// of fins that lies in [p, fin): what it means and its length; a null sense
// when no form stands there so. No form holds a byte of fins (nor a zero
// byte), so where the sense is not null the form is the word read up to a
// byte of fins. The bytes from p on may be read a block past fin, as a
// word's may.
//
// Twice, as the scanning kernels are: for each length that a form has, the
// shortest first (rapide), the byte after that length tested and the bytes
// before it looked up, one probe a length; and plainly (simple), a byte at a
// time up to the first byte of fins, then that word looked up. The reader
// takes the first where the fast path is built, and a test requires the same
// answers of both.
namespace formesEnPlace {

template <typename Sens> struct FormeEnTete {
    const Sens* sens;
    std::size_t longueur;
};
template <const auto& table>
using FormeDe =
    FormeEnTete<std::remove_cv_t<std::remove_pointer_t<decltype(table.sensDeLaCle(0))>>>;

// Whether no form of the table holds a byte of the set.
template <typename Table>
constexpr bool aucuneFormeNeContient(const Table& table, const EnsembleDOctets& ensemble) {
    for (int c = 0; c < 256; ++c) {
        if (ensemble.contient(static_cast<unsigned char>(c)) &&
            table.uneFormeContient(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

namespace rapide {

template <const auto& table, const EnsembleDOctets& fins, std::size_t n = 1>
[[gnu::always_inline]] inline FormeDe<table> trouveLaFormeEnTete(const unsigned char* p,
                                                                 const unsigned char* fin) {
    static_assert(aucuneFormeNeContient(table, fins), "no form holds a byte that ends it");
    if constexpr (n == 8) {
        return {nullptr, 0};
    } else {
        if constexpr (((table.longueurs() >> n) & 1U) != 0) {
            if (fin - p > static_cast<std::ptrdiff_t>(n) && fins.contient(p[n])) {
                std::uint64_t octets = 0;
                std::memcpy(&octets, p, sizeof octets);
                // A longer form would hold the byte of fins that ends this
                // one: there is none further.
                return {table.sensDeLaCle((octets & masquesDesCles.masque[n]) |
                                          masquesDesCles.longueur[n]),
                        n};
            }
        }
        return trouveLaFormeEnTete<table, fins, n + 1>(p, fin);
    }
}

} // namespace rapide

namespace simple {

template <const auto& table, const EnsembleDOctets& fins>
inline FormeDe<table> trouveLaFormeEnTete(const unsigned char* p, const unsigned char* fin) {
    static_assert(aucuneFormeNeContient(table, fins), "no form holds a byte that ends it");
    std::uint64_t cle = 0;
    // A form has seven bytes at most: its end stands among the first eight.
    for (std::size_t i = 0; i < 8 && p + i < fin; ++i) {
        if (fins.contient(p[i])) {
            return {table.sensDeLaCle(cle | (static_cast<std::uint64_t>(i) << 56)), i};
        }
        cle |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    }
    return {nullptr, 0};
}

} // namespace simple

} // namespace formesEnPlace
