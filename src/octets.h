// Sets of bytes, each defined once by its members: a table for testing one
// byte, and the same members compared sixteen bytes at a time with the
// compiler's vector type, for the loops that scan the guide.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Sixteen bytes of the guide, as the compiler's vector type.
using Bloc = unsigned char __attribute__((vector_size(16)));

class EnsembleDOctets {
  public:
    constexpr explicit EnsembleDOctets(std::string_view membres) {
        for (const char c : membres) {
            ajoute(c);
        }
        apparie();
    }

    // The union of two sets.
    constexpr EnsembleDOctets operator|(const EnsembleDOctets& autre) const {
        EnsembleDOctets somme = *this;
        for (std::size_t i = 0; i < autre.nombre_; ++i) {
            somme.ajoute(static_cast<char>(autre.membres_[i]));
        }
        somme.apparie();
        return somme;
    }

    constexpr bool contient(unsigned char c) const { return dedans_[c]; }
    constexpr bool contient(char c) const { return dedans_[static_cast<unsigned char>(c)]; }

    // For each byte of the block, all ones where it belongs to the set.
    Bloc dansLeBloc(Bloc octets) const {
        Bloc trouve{};
        for (std::size_t i = 0; i < nombreDeTests_; ++i) {
            trouve |= reinterpret_cast<Bloc>((octets | ou_[i]) == valeur_[i]);
        }
        return trouve;
    }

  private:
    static constexpr std::size_t nombreMaximal = 8;

    constexpr void ajoute(char c) {
        const auto octet = static_cast<unsigned char>(c);
        if (dedans_[octet]) {
            return;
        }
        if (nombre_ == nombreMaximal) {
            plusDeMembresQuUnEnsembleNEnTient();
        }
        dedans_[octet] = true;
        membres_[nombre_++] = octet;
    }

    // Never defined, and not constexpr: a set is built where it is compiled,
    // so a set given more members than it holds fails to compile here.
    static void plusDeMembresQuUnEnsembleNEnTient();

    // The vector tests: two members that differ in one bit only ("<" and
    // ">") are tested at once, that bit set in both the byte and the member.
    constexpr void apparie() {
        bool pris[nombreMaximal] = {};
        nombreDeTests_ = 0;
        for (std::size_t i = 0; i < nombre_; ++i) {
            if (pris[i]) {
                continue;
            }
            unsigned char ou = 0;
            for (std::size_t j = i + 1; j < nombre_ && ou == 0; ++j) {
                const auto difference = static_cast<unsigned char>(membres_[i] ^ membres_[j]);
                if (!pris[j] && (difference & (difference - 1)) == 0) {
                    ou = difference;
                    pris[j] = true;
                }
            }
            ou_[nombreDeTests_] = ou;
            valeur_[nombreDeTests_] = static_cast<unsigned char>(membres_[i] | ou);
            ++nombreDeTests_;
        }
    }

    bool dedans_[256] = {};
    unsigned char membres_[nombreMaximal] = {};
    std::size_t nombre_ = 0;
    unsigned char ou_[nombreMaximal] = {};
    unsigned char valeur_[nombreMaximal] = {};
    std::size_t nombreDeTests_ = 0;
};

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
inline std::size_t premierOctetDe(const EnsembleDOctets& ensemble, const unsigned char* p) {
    Bloc octets;
    std::memcpy(&octets, p, sizeof octets);
    return premierTrouve(ensemble.dansLeBloc(octets));
}

// The bytes that end a word read up to a blank, and that a link's target
// drops at its end: blank, tab, line feed, carriage return.
constexpr EnsembleDOctets blancsTabulationsEtFinsDeLigne(" \t\n\r");
// What sauteEspace skips: blank, tab, line feed.
constexpr EnsembleDOctets blancsTabulationsEtSautsDeLigne(" \t\n");
// What sauteEspaceTabulations skips, and what stands before a link's line
// number: blank, tab.
constexpr EnsembleDOctets blancsEtTabulations(" \t");
