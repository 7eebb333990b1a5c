// The names of pages and the addresses of links, from one routine of names:
// a page's file name is its node's name in UTF-8, and an address that names
// a node is that same name, percent-encoded where a browser would read it
// otherwise, so that the two cannot disagree. Part of the renderer.
#pragma once

#include "mot.h"

#include <cstddef>
#include <string_view>

// A byte of a name as UTF-8: a byte below 128 as it is, any other as the
// ISO-8859-1 character that it stands for, in two bytes (110000xx, then
// 10xxxxxx). The one mapping of the guide's bytes to the characters of page
// names and addresses, which the collection's program uses too.
struct EnUtf8 {
    unsigned char octets[2];
    std::size_t longueur;
};
constexpr EnUtf8 enUtf8(unsigned char octet) {
    if (octet < 0x80) {
        return {{octet, 0}, 1};
    }
    return {{static_cast<unsigned char>(0xC0 | (octet >> 6)),
             static_cast<unsigned char>(0x80 | (octet & 0x3F))},
            2};
}

// What follows a node's name in the name of its page.
constexpr std::string_view suffixePage = ".html";

// A page's name: a node's name in UTF-8, each byte above 127 as the
// ISO-8859-1 character that it stands for (two bytes at most for each byte
// of a word), followed by a zero byte.
struct NomDePage {
    char octets[2 * tailleMot];
    std::size_t longueur;
    std::string_view texte() const { return {octets, longueur}; }
};
NomDePage nommePage(std::string_view nomDuNoeud);

// Whether the page keeps inside the folder that the prefix names: no leading
// separator, and no component (the one where the prefix and the name meet
// included) that climbs or that the system reads as other than a file.
bool estUnNomSur(const NomDePage& page, std::string_view prefixe);

// The page's path, the prefix, the name and the suffix joined, with a zero
// byte after it, in memory from malloc (for free); null when there is none.
char* composeChemin(std::string_view prefixe, const NomDePage& nom);

// How an address writes a byte of a name, the one rule for the converter's
// links and the collection's: as it is; a markup byte as its entity; a blank
// or control byte as it is, but percent-encoded where it would stand first or
// last, since a browser drops it there; any other byte (one that a browser
// reads as an escape, a query, a fragment or a slash, the double quote, and
// every byte above 127) percent-encoded.
enum class FormeDansUneAdresse : unsigned char { telle, entite, blanc, pourcent };
FormeDansUneAdresse formeDansUneAdresse(unsigned char octet);

// Writes a byte as "%" and its two hexadecimal digits; returns the end.
char* composeEnPourcent(char* vers, unsigned char octet);

// What an address that a browser would read as a URL of its own starts
// with, so that it stays a page beside this one.
constexpr std::string_view adresseVoisine = "./";

// The longest address that composeAdresse writes for a target of a word's
// length: adresseVoisine, then each byte as an entity or a percent-encoded
// UTF-8 character at most, then the suffix.
constexpr std::size_t longueurOctetDAdresse = 6;
constexpr std::size_t longueurMaximaleDAdresse =
    adresseVoisine.size() + tailleMot * longueurOctetDAdresse + suffixePage.size();

// Writes the address of a link to the target, a word as the guide writes it,
// as it stands in an anchor's HREF: vers holds longueurMaximaleDAdresse
// bytes; returns the end.
char* composeAdresse(char* vers, MotLisible cibleLue);
