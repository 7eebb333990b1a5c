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
        longueurCommune_ = formes[0].mot.size();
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
            longueurCommune_ = forme.mot.size() == longueurCommune_ ? longueurCommune_ : 0;
        }
    }

    // What the word means, or null when it is none of the forms.
    const Sens* sensDe(MotLisible mot) const { return sensDeLaCle(cleDuMot(mot)); }
    // What the word whose number is cle (cleDesFormes) means, or null.
    const Sens* sensDeLaCle(std::uint64_t cle) const {
        const Place& place = places_[placeDe(cle)];
        return place.cle == cle ? &place.sens : nullptr;
    }

    // The length of every form, when they all have the same; 0 otherwise.
    constexpr std::size_t longueurCommune() const { return longueurCommune_; }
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
    std::size_t longueurCommune_ = 0;
    Place places_[nombreDePlaces] = {};
};

// The form of a table that the bytes from p on begin with, followed by a byte
// of fins that lies in [p, fin): what it means; null when no form stands
// there so. No form holds a byte of fins (nor a zero byte), so where the
// answer is not null it is that of a word read up to a byte of fins. The
// bytes from p on may be read a block past fin, as a word's may.
//
// Twice, as the scanning kernels are: where every form has the same length
// (rapide), the byte after that length tested and the word there looked up,
// in one probe; and plainly (simple), a byte at a time up to the first byte
// of fins, then that word looked up. The reader takes the first where the
// fast path is built, and a test requires the same answers of both.
namespace formesEnPlace {

// Whether no form of the table holds a byte of fins.
template <typename Table>
constexpr bool aucuneFormeNeContient(const Table& table, const EnsembleDOctets& fins) {
    for (int c = 0; c < 256; ++c) {
        if (fins.contient(static_cast<unsigned char>(c)) &&
            table.uneFormeContient(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

namespace rapide {

template <const auto& table, const EnsembleDOctets& fins>
[[gnu::always_inline]] inline auto trouveLaFormeEnTete(const unsigned char* p,
                                                       const unsigned char* fin) {
    constexpr std::size_t n = table.longueurCommune();
    static_assert(n != 0, "the forms found in place have one length");
    static_assert(aucuneFormeNeContient(table, fins), "no form holds a byte that ends it");
    using Sens = decltype(table.sensDeLaCle(0));
    if (fin - p <= static_cast<std::ptrdiff_t>(n) || !fins.contient(p[n])) {
        return Sens{nullptr};
    }
    std::uint64_t octets = 0;
    std::memcpy(&octets, p, sizeof octets);
    return table.sensDeLaCle((octets & masquesDesCles.masque[n]) | masquesDesCles.longueur[n]);
}

} // namespace rapide

namespace simple {

template <const auto& table, const EnsembleDOctets& fins>
inline auto trouveLaFormeEnTete(const unsigned char* p, const unsigned char* fin) {
    static_assert(aucuneFormeNeContient(table, fins), "no form holds a byte that ends it");
    using Sens = decltype(table.sensDeLaCle(0));
    std::uint64_t cle = 0;
    // A form has seven bytes at most: its end stands among the first eight.
    for (std::size_t i = 0; i < 8 && p + i < fin; ++i) {
        if (fins.contient(p[i])) {
            return table.sensDeLaCle(cle | (static_cast<std::uint64_t>(i) << 56));
        }
        cle |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    }
    return Sens{nullptr};
}

} // namespace simple

} // namespace formesEnPlace
