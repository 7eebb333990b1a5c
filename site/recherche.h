// The search of a site: OUTPUT/search.html, which finds any word of any page
// opened from disk, and its index in OUTPUT/search/, made of plain scripts
// that the page loads as a query needs them (a browser runs no fetch, no
// module and no WebAssembly from file://).
//
//   search/index.js       the parts' keys, and each guide: its name, its
//                         texts' file, its number of pages
//   search/w/_KEY.js      the words beginning with KEY (folded: lower case,
//                         ISO-8859-1 letters without their accents), each
//                         with the pages holding it; a part is cut by longer
//                         keys while it is large
//   search/t/ID.js        a guide's pages: title, address, text (for the
//                         line shown with each result)
//   search/search.js      the page's program
//
// Every file is made from the guides' records when what the search is made
// from has changed since the last run (its digest, in the state), and
// written only when its bytes differ; a guide's texts' file is kept while
// the guide is not converted again.
#pragma once

#include "site.h"
#include "textes.h"

#include <set>

// The words of a text, folded, in order.
std::vector<std::string> motsPlies(std::string_view texte);

// Writes the search of the guides and text pages, noting each of its files
// among the program's (fichiers), and removes those of the previous run
// (precedents) that it no longer has, its work spread over travaux threads.
// Returns the number of words indexed, or 0 when the search was left as it
// stands or not made.
std::size_t ecritLaRecherche(const fs::path& sortie, const std::vector<Guide>& guides,
                             const std::vector<const PageDeTexte*>& textes,
                             std::set<CheminRelatif>& fichiers,
                             const std::set<CheminRelatif>& precedents, unsigned travaux);

// search.html and search/search.js, as written.
std::string pageDeRecherche();
std::string_view programmeDeRecherche();
