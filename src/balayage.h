// The scanning kernels: the searches of the guide's bytes for the members of
// a set (in one block, in the first bytes of a range, in a whole run of
// text) and the count of line feeds. Each stands twice, with the same
// signature: a block at a time with the compiler's vector type (rapide), and
// plainly, a byte at a time (simple). The build's PAGESMITH_FAST_PATH chooses
// the one that balayage:: names; both are compiled wherever this file is, so
// that a test can require the same answers of them.
//
// Every range [p, fin) handed to a kernel lies in memory that may be read a
// block past fin (the guide buffer, or a word of it): the block kernels read
// whole blocks there; the plain ones never read past what the answer needs,
// but answer as if they had.
#pragma once

#include "octets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef PAGESMITH_FAST_PATH
#define PAGESMITH_FAST_PATH 1
#endif
// With the fast path, the guide is scanned a block at a time and its common
// forms are read in one pass where they lie; without it, every byte is
// looked at alone and every command read by its general rule. The pages are
// the same either way.
constexpr bool cheminRapide = PAGESMITH_FAST_PATH != 0;

namespace balayage {

namespace rapide {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a block's first byte is the lowest of its first half");

// The index of the first byte of a block of tests (all ones where a test
// holds, zero elsewhere) where one holds, or the block's size when none does.
inline std::size_t premierTrouve(Bloc trouve) {
    unsigned long long moities[2];
    std::memcpy(moities, &trouve, sizeof moities);
    // A byte that belongs gives 0xFF: its index is that of the lowest
    // nonzero byte (the bytes of a half are in memory order, low first).
    // The words and runs searched are mostly short: the first half is the
    // one expected.
    if (__builtin_expect(moities[0] != 0, 1)) {
        return static_cast<unsigned>(__builtin_ctzll(moities[0])) / 8;
    }
    if (moities[1] != 0) {
        return 8 + static_cast<unsigned>(__builtin_ctzll(moities[1])) / 8;
    }
    return sizeof(Bloc);
}

// The index in the block from p on of its first byte that belongs to the
// set, or the block's size when none does.
inline std::size_t premierOctetDuBloc(const EnsembleDOctets& ensemble, const unsigned char* p) {
    Bloc octets;
    std::memcpy(&octets, p, sizeof octets);
    return premierTrouve(ensemble.dansLeBloc(octets));
}

// Whether any of the blocs blocks from p on holds a byte of the set: the
// blocks are tested together, with one branch.
template <std::size_t blocs>
inline bool contientUnOctetDe(const EnsembleDOctets& ensemble, const unsigned char* p) {
    Bloc trouve{};
    for (std::size_t i = 0; i < blocs; ++i) {
        Bloc octets;
        std::memcpy(&octets, p + i * sizeof(Bloc), sizeof octets);
        trouve |= ensemble.dansLeBloc(octets);
    }
    unsigned long long moities[2];
    std::memcpy(moities, &trouve, sizeof moities);
    return (moities[0] | moities[1]) != 0;
}

// The first byte of the set among the first `limite` bytes (more than a
// block) of [p, fin), or null: searched a block at a time, the first at once,
// since the word that it ends is short nearly always.
[[gnu::always_inline]] inline const unsigned char*
premierOctetDansLesPremiers(const EnsembleDOctets& ensemble, const unsigned char* p,
                            const unsigned char* fin, std::size_t limite) {
    const auto dansLeTampon = static_cast<std::size_t>(fin - p);
    const std::size_t premier = premierOctetDuBloc(ensemble, p);
    if (premier != sizeof(Bloc)) {
        return premier < dansLeTampon ? p + premier : nullptr;
    }
    const unsigned char* bout = p + std::min(dansLeTampon, limite);
    for (p += sizeof(Bloc); p < bout; p += sizeof(Bloc)) {
        const std::size_t i = premierOctetDuBloc(ensemble, p);
        if (i != sizeof(Bloc)) {
            return p + i < bout ? p + i : nullptr;
        }
    }
    return nullptr;
}

// The first byte of the set in [p, fin), or fin: a run of text, skipped eight
// blocks at a time, then the eight blocks that end it searched one by one;
// the bytes after the last whole block are tested one by one.
[[gnu::always_inline]] inline const unsigned char*
premierOctetDe(const EnsembleDOctets& ensemble, const unsigned char* p, const unsigned char* fin) {
    constexpr std::ptrdiff_t bloc = sizeof(Bloc);
    constexpr int blocsParSaut = 8;
    while (fin - p >= bloc) {
        while (fin - p >= blocsParSaut * bloc && !contientUnOctetDe<blocsParSaut>(ensemble, p)) {
            p += blocsParSaut * bloc;
        }
        // A byte of the set stands in the next eight blocks, or the range
        // ends before them.
        for (int i = 0; i < blocsParSaut && fin - p >= bloc; ++i) {
            const std::size_t arret = premierOctetDuBloc(ensemble, p);
            if (arret != sizeof(Bloc)) {
                return p + arret;
            }
            p += bloc;
        }
    }
    while (p < fin && !ensemble.contient(*p)) {
        ++p;
    }
    return p;
}

// The sum of the sixteen lanes of a vector of counts, each 253 at most: the
// lanes are added in pairs within each half, the halves added, and the four
// sums of what is left added by one multiplication.
inline std::uint32_t sommeDesColonnes(Bloc parColonne) {
    std::uint64_t moities[2];
    std::memcpy(moities, &parColonne, sizeof moities);
    constexpr std::uint64_t pairs = 0x00FF00FF00FF00FFULL;
    const std::uint64_t paires = (moities[0] & pairs) + ((moities[0] >> 8) & pairs) +
                                 (moities[1] & pairs) + ((moities[1] >> 8) & pairs);
    return static_cast<std::uint32_t>((paires * 0x0001000100010001ULL) >> 48);
}

// For each length up to a block, a block whose first lanes of that many are
// all ones.
struct Masques {
    unsigned char masques[sizeof(Bloc)][sizeof(Bloc)];
};
constexpr Masques premieresColonnes = [] {
    Masques table{};
    for (std::size_t n = 0; n < sizeof(Bloc); ++n) {
        for (std::size_t i = 0; i < n; ++i) {
            table.masques[n][i] = 0xFF;
        }
    }
    return table;
}();

// The line feeds in [p, fin), counted sixteen bytes at a time: each lane of a
// vector counts the line feeds of its column, for at most 252 blocks, then
// the lanes are added up. The last bytes are counted as a block too, its
// lanes past fin left out, in the lanes of the last blocks (which then count
// 253 at most). An empty or reversed range counts nothing.
inline std::uint32_t compteSauts(const unsigned char* p, const unsigned char* fin) {
    if (fin <= p) {
        return 0;
    }
    std::uint32_t sauts = 0;
    // A comparison gives 0xFF, that is minus one, where it holds.
    const auto sautsDuBloc = [](const unsigned char* octets) {
        Bloc bloc;
        std::memcpy(&bloc, octets, sizeof bloc);
        return reinterpret_cast<Bloc>(bloc == '\n');
    };
    Bloc parColonne{};
    for (;;) {
        const auto blocs =
            std::min<std::ptrdiff_t>((fin - p) / static_cast<std::ptrdiff_t>(sizeof(Bloc)), 252);
        std::ptrdiff_t i = 0;
        // Eight blocks a turn, then those left.
        for (; i + 8 <= blocs; i += 8, p += 8 * sizeof(Bloc)) {
            const auto quatre = [&sautsDuBloc](const unsigned char* q) {
                return (sautsDuBloc(q) + sautsDuBloc(q + sizeof(Bloc))) +
                       (sautsDuBloc(q + 2 * sizeof(Bloc)) + sautsDuBloc(q + 3 * sizeof(Bloc)));
            };
            parColonne -= quatre(p) + quatre(p + 4 * sizeof(Bloc));
        }
        for (; i < blocs; ++i, p += sizeof(Bloc)) {
            parColonne -= sautsDuBloc(p);
        }
        if (fin - p < static_cast<std::ptrdiff_t>(sizeof(Bloc))) {
            break;
        }
        sauts += sommeDesColonnes(parColonne);
        parColonne = Bloc{};
    }
    Bloc dedans;
    std::memcpy(&dedans, premieresColonnes.masques[fin - p], sizeof dedans);
    parColonne -= sautsDuBloc(p) & dedans;
    return sauts + sommeDesColonnes(parColonne);
}

} // namespace rapide

namespace simple {

inline std::size_t premierOctetDuBloc(const EnsembleDOctets& ensemble, const unsigned char* p) {
    std::size_t i = 0;
    while (i < sizeof(Bloc) && !ensemble.contient(p[i])) {
        ++i;
    }
    return i;
}

inline const unsigned char* premierOctetDansLesPremiers(const EnsembleDOctets& ensemble,
                                                        const unsigned char* p,
                                                        const unsigned char* fin,
                                                        std::size_t limite) {
    const unsigned char* bout = p + std::min(static_cast<std::size_t>(fin - p), limite);
    for (; p < bout; ++p) {
        if (ensemble.contient(*p)) {
            return p;
        }
    }
    return nullptr;
}

inline const unsigned char* premierOctetDe(const EnsembleDOctets& ensemble, const unsigned char* p,
                                           const unsigned char* fin) {
    while (p < fin && !ensemble.contient(*p)) {
        ++p;
    }
    return p;
}

inline std::uint32_t compteSauts(const unsigned char* p, const unsigned char* fin) {
    std::uint32_t sauts = 0;
    for (; p < fin; ++p) {
        sauts += *p == '\n' ? 1 : 0;
    }
    return sauts;
}

} // namespace simple

#if PAGESMITH_FAST_PATH
using namespace rapide;
#else
using namespace simple;
#endif

} // namespace balayage
