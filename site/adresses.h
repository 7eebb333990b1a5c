// The addresses that the site writes, and the pages' anchors rewritten to
// hold them.
#pragma once

#include "site.h"

#include <functional>
#include <utility>

// The address, relative to the page `depuis` of guide `de`, of the page of
// node `vers` of guide `cible`: its components encoded as the converter
// encodes addresses.
std::string adresseEntre(const Guide& de, const Noeud& depuis, const Guide& cible,
                         const Noeud& vers);

// A page's path relative to OUTPUT.
CheminRelatif cheminDeLaPage(const Guide& guide, const Noeud& noeud);

// Puts in the page's anchors, in their order, the addresses that suivante
// gives (false when there are no more; an empty one leaves its anchor's
// address as it is); the rest of the page stays byte for byte. The page is
// read and written a block at a time, its copy in the state's tmp folder,
// then renamed over it, unless no address changed. False, with the reason, on failure.
bool recritLesAncres(const fs::path& page, const std::function<bool(std::string&)>& suivante,
                     std::string& raison);

// A text of the guide's bytes (ISO-8859-1), or of a file name (UTF-8 where it
// is valid UTF-8), as UTF-8, escaped for HTML.
std::string enHtml(std::string_view texte, bool nomDeFichier = false);
// An address of OUTPUT's files (a relative path), encoded as an HREF.
std::string enAdresse(const CheminRelatif& chemin);
