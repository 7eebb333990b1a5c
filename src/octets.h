// Sets of bytes, each defined once by its members: a table for testing one
// byte, and the same members compared sixteen bytes at a time with the
// compiler's vector type, for the scanning kernels (balayage.h).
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

    // Every byte up to borne (in the order of their values), tested sixteen
    // at a time with a single comparison.
    static constexpr EnsembleDOctets jusqua(unsigned char borne) {
        EnsembleDOctets ensemble{std::string_view()};
        ensemble.borne_ = borne;
        for (int c = 0; c <= borne; ++c) {
            ensemble.dedans_[c] = true;
        }
        return ensemble;
    }

    // The union of two sets.
    constexpr EnsembleDOctets operator|(const EnsembleDOctets& autre) const {
        EnsembleDOctets somme = *this;
        for (std::size_t i = 0; i < autre.nombre_; ++i) {
            somme.ajoute(static_cast<char>(autre.membres_[i]));
        }
        if (autre.borne_ > somme.borne_) {
            somme.borne_ = autre.borne_;
        }
        for (int c = 0; c <= somme.borne_; ++c) {
            somme.dedans_[c] = true;
        }
        somme.apparie();
        return somme;
    }

    // The most members that a set is given one by one, and how many this one
    // was given (those up to a bound not counted).
    static constexpr std::size_t capacite = 8;
    constexpr std::size_t nombre() const { return nombre_; }

    constexpr bool contient(unsigned char c) const { return dedans_[c]; }
    constexpr bool contient(char c) const { return dedans_[static_cast<unsigned char>(c)]; }

    // For each byte of the block, all ones where it belongs to the set.
    Bloc dansLeBloc(Bloc octets) const {
        Bloc trouve{};
        if (borne_ >= 0) {
            trouve = reinterpret_cast<Bloc>(octets <= static_cast<unsigned char>(borne_));
        }
        for (std::size_t i = 0; i < nombreDeTests_; ++i) {
            trouve |= reinterpret_cast<Bloc>((octets | ou_[i]) == valeur_[i]);
        }
        return trouve;
    }

  private:
    static constexpr std::size_t nombreMaximal = capacite;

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
            // A member up to the bound is found by the bound's comparison.
            if (pris[i] || static_cast<int>(membres_[i]) <= borne_) {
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
    // The highest of the bytes that belong from 0 on (jusqua), or -1.
    int borne_ = -1;
    unsigned char membres_[nombreMaximal] = {};
    std::size_t nombre_ = 0;
    unsigned char ou_[nombreMaximal] = {};
    unsigned char valeur_[nombreMaximal] = {};
    std::size_t nombreDeTests_ = 0;
};

// The bytes that end a word read up to a blank, and that a link's target
// drops at its end: blank, tab, line feed, carriage return.
constexpr EnsembleDOctets blancsTabulationsEtFinsDeLigne(" \t\n\r");
// What sauteEspace skips: blank, tab, line feed.
constexpr EnsembleDOctets blancsTabulationsEtSautsDeLigne(" \t\n");
// What sauteEspaceTabulations skips, and what stands before a link's line
// number: blank, tab.
constexpr EnsembleDOctets blancsEtTabulations(" \t");
