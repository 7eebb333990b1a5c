// The HTML of a page, all of it: the frame of the page, the tags of the
// style switches and colours, the parts of an anchor, and how the guide's own
// bytes are written among them (as entities, and in an address as a browser
// must read it). Nothing here writes to a page: the page writer and the
// converter compose with these.
#pragma once

#include "octets.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace html {

// The frame: before the title, between the title and the text (which starts
// in the text's font), after the text.
constexpr std::string_view debutPage = "<HTML>\n<HEAD>\n";
constexpr std::string_view debutTitre = "<TITLE> ";
constexpr std::string_view finTitre = " </TITLE>\n";
constexpr std::string_view debutCorps = "</HEAD>\n<BODY>\n<PRE>\n";
constexpr std::string_view finPage = "</PRE>\n</BODY>\n</HTML>\n";

// The fonts: the text's own colour, and the highlight.
constexpr std::string_view policeDuTexte = "<FONT size=4 color=#000000>";
constexpr std::string_view policeBrillante = "<FONT size=4 color=#FFFFFF>";

// The style switches.
constexpr std::string_view gras = "<B>";
constexpr std::string_view finGras = "</B>";
constexpr std::string_view souligne = "<STRONG>";
constexpr std::string_view finSouligne = "</STRONG>";
constexpr std::string_view italique = "<I>";
constexpr std::string_view finItalique = "</I>";

// An anchor: debutLien, the address, milieuLien, the label, finLien. An
// address that a browser would read as a URL of its own starts with
// adresseVoisine.
constexpr std::string_view debutLien = " <A HREF=\"";
constexpr std::string_view adresseVoisine = "./";
constexpr std::string_view milieuLien = "\">";
constexpr std::string_view finLien = "</A>";

// The bytes of the guide that HTML reads as markup, and the entity that
// shows each instead.
constexpr EnsembleDOctets balisage("&<>");
constexpr std::string_view entite(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return {};
    }
}
// The longest entity.
constexpr std::size_t longueurEntite = 5;

// What a label drops: the angle brackets (its "&" is an entity).
constexpr EnsembleDOctets horsDuLibelle("<>");

// The bytes of an address that a browser reads as an escape, a query, a
// fragment and a slash: each is written percent-encoded.
constexpr EnsembleDOctets lusAutrementDansUneAdresse("%?#\\");
// The longest form of an address byte: a byte above 127, percent-encoded in
// UTF-8.
constexpr std::size_t longueurOctetDAdresse = 6;

// Writes one of the texts above; returns the end.
inline char* composeFixe(char* vers, std::string_view texte) {
    std::memcpy(vers, texte.data(), texte.size());
    return vers + texte.size();
}

// The bytes below 128 of an address that are written otherwise than as they
// are (every byte above 127 is too).
constexpr EnsembleDOctets speciauxDansUneAdresse = balisage | lusAutrementDansUneAdresse;

// The hexadecimal digits of a percent-encoded byte.
constexpr char chiffres[] = "0123456789ABCDEF";

// Writes a byte below 128 percent-encoded; returns the end.
inline char* composeEnPourcent(char* vers, char c) {
    const auto octet = static_cast<unsigned char>(c);
    const char code[] = {'%', chiffres[octet >> 4], chiffres[octet & 0xF]};
    return composeFixe(vers, std::string_view(code, sizeof code));
}

// Writes a byte of an address as a browser must read it to find the page
// named so: a markup byte as its entity; a byte that it reads otherwise, or a
// byte above 127, as the percent-encoded UTF-8 of the ISO-8859-1 character
// that it stands for; every other byte as it is. vers holds
// longueurOctetDAdresse bytes; returns the end.
inline char* composeOctetDAdresse(char* vers, char c) {
    const auto octet = static_cast<unsigned char>(c);
    if (octet < 0x80 && !speciauxDansUneAdresse.contient(octet)) {
        *vers = c;
        return vers + 1;
    }
    if (octet >= 0x80) {
        // Two bytes, 110000xx then 10xxxxxx.
        const char code[] = {'%',
                             'C',
                             chiffres[octet >> 6],
                             '%',
                             chiffres[0x8 | ((octet >> 4) & 0x3)],
                             chiffres[octet & 0xF]};
        return composeFixe(vers, std::string_view(code, sizeof code));
    }
    if (balisage.contient(octet)) {
        return composeFixe(vers, entite(c));
    }
    return composeEnPourcent(vers, c);
}

// Whether a browser drops the byte where it stands first or last in an
// address, as URL parsers drop blanks and control bytes from both ends.
constexpr bool estRetireAuxBouts(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Writes a link's label: without "<" and ">", its "&" as the entity. vers
// holds longueurEntite bytes for each byte of libelle; returns the end.
inline char* composeLibelle(char* vers, std::string_view libelle) {
    for (const char c : libelle) {
        if (!balisage.contient(c)) {
            *vers++ = c;
        } else if (!horsDuLibelle.contient(c)) {
            vers = composeFixe(vers, entite(c));
        }
    }
    return vers;
}

} // namespace html
