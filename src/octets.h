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
    }

    // The union of two sets.
    constexpr EnsembleDOctets operator|(const EnsembleDOctets& autre) const {
        EnsembleDOctets somme = *this;
        for (std::size_t i = 0; i < autre.nombre_; ++i) {
            somme.ajoute(static_cast<char>(autre.membres_[i]));
        }
        return somme;
    }

    constexpr bool contient(unsigned char c) const { return dedans_[c]; }
    constexpr bool contient(char c) const { return dedans_[static_cast<unsigned char>(c)]; }

    // For each byte of the block, all ones where it belongs to the set.
    Bloc dansLeBloc(Bloc octets) const {
        Bloc trouve{};
        for (std::size_t i = 0; i < nombre_; ++i) {
            trouve |= reinterpret_cast<Bloc>(octets == membres_[i]);
        }
        return trouve;
    }

  private:
    static constexpr std::size_t nombreMaximal = 8;

    constexpr void ajoute(char c) {
        const auto octet = static_cast<unsigned char>(c);
        if (!dedans_[octet] && nombre_ < nombreMaximal) {
            dedans_[octet] = true;
            membres_[nombre_++] = octet;
        }
    }

    bool dedans_[256] = {};
    unsigned char membres_[nombreMaximal] = {};
    std::size_t nombre_ = 0;
};

// Whether any byte of the block belongs to the set.
inline bool contientUnOctetDe(const EnsembleDOctets& ensemble, const unsigned char* p) {
    Bloc octets;
    std::memcpy(&octets, p, sizeof octets);
    const Bloc trouve = ensemble.dansLeBloc(octets);
    unsigned long long moities[2];
    std::memcpy(moities, &trouve, sizeof moities);
    return (moities[0] | moities[1]) != 0;
}

// The blanks that a word's reader stops at, and that a link's target drops
// at its end: blank, tab, line feed, carriage return.
constexpr EnsembleDOctets blancsEtFinsDeLigne(" \t\n\r");
// What the readers of the quote-aware words stop at even inside quotes.
constexpr EnsembleDOctets finsDeLigneEtTabulation("\t\n\r");
// What sauteEspace skips.
constexpr EnsembleDOctets blancsEtSautsDeLigne(" \t\n");
// What sauteEspaceTabulations skips, and what stands before a link's line
// number.
constexpr EnsembleDOctets blancsEtTabulations(" \t");
// The two bytes that start a command or an escape in the text.
constexpr EnsembleDOctets debutsDeCommande("@\\");
