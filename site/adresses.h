// The addresses that the site writes, and the pages' anchors rewritten to
// hold them.
#pragma once

#include "site.h"

#include <utility>

// The address, relative to the page `depuis` of guide `de`, of the page of
// node `vers` of guide `cible`: its components encoded as the converter
// encodes addresses.
std::string adresseEntre(const Guide& de, const Noeud& depuis, const Guide& cible,
                         const Noeud& vers);

// A page's path relative to OUTPUT.
CheminRelatif cheminDeLaPage(const Guide& guide, const Noeud& noeud);

// Puts in the page's anchors, in their order, the addresses given (the
// k-th anchor gets nouvelles[k], when it is not empty); the rest of the page
// stays byte for byte. The page is written beside itself, then renamed over
// itself. False, with the reason, on failure.
bool recritLesAncres(const fs::path& page, const std::vector<std::string>& nouvelles,
                     std::string& raison);

// A text of the guide's bytes (ISO-8859-1), or of a file name (UTF-8 where it
// is valid UTF-8), as UTF-8, escaped for HTML.
std::string enHtml(std::string_view texte, bool nomDeFichier = false);
// An address of OUTPUT's files (a relative path), encoded as an HREF.
std::string enAdresse(const CheminRelatif& chemin);
