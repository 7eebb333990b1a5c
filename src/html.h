// The HTML of a page, all of it: the frame of the page, the tags of the
// style switches and colours, the parts of an anchor, and the entities that
// show the guide's markup bytes. Part of the renderer: nothing that reads
// the guide includes it.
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

// An anchor: debutLien, the address, milieuLien, the label, finLien.
constexpr std::string_view debutLien = " <A HREF=\"";
constexpr std::string_view milieuLien = "\">";
constexpr std::string_view finLien = "</A>";

// The bytes that HTML reads as markup, and the entity that shows each
// instead.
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

// Writes one of the texts above; returns the end.
inline char* composeFixe(char* vers, std::string_view texte) {
    std::memcpy(vers, texte.data(), texte.size());
    return vers + texte.size();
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
