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
// the guide is not converted again. A guide's words and its texts' file are
// made by its conversion, beside its records, as it writes its pages: the
// run merges the words and puts the file in its place, and folds and writes
// them itself only where they are missing.
#pragma once

#include "site.h"
#include "textes.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>

// The words of a text, folded, in order.
std::vector<std::string> motsPlies(std::string_view texte);

// What a guide's pages bring to one word: the first page that holds it and
// its value there, then the rest of the word's pages in the guide, already
// written as the index writes them, for they depend on the guide alone.
struct MotPlie {
    std::string mot;
    std::uint32_t page = 0;
    std::uint32_t valeur = 0;
    std::string suite;
};

// A guide's words, each with its pages, folded a page at a time in the
// order of the guide's pages (the conversion's process does it as each page
// ends, the run itself for a guide whose words file is missing).
class PlieurDeMots {
  public:
    void ajoute(std::string_view texte, std::string_view titre);
    std::uint32_t pages() const { return pages_; }
    const std::vector<MotPlie>& mots() const { return mots_; }
    std::vector<MotPlie> prendsLesMots() { return std::move(mots_); }

  private:
    std::vector<MotPlie> mots_;
    std::unordered_map<std::string, std::uint32_t> numeros_;
    std::vector<std::int64_t> pagesPrecedentes_;
    // The page being folded: its words' numbers, once each, and by word
    // number, the last page that held it (plus one), its count in that
    // page's text and whether its title holds it.
    std::vector<std::uint32_t> dansLaPage_;
    std::vector<std::uint64_t> vuALaPage_;
    std::vector<std::uint32_t> comptes_;
    std::vector<char> dansLeTitre_;
    std::uint32_t pages_ = 0;

    std::uint32_t numero(const std::string& mot);
};

// A guide's folded words, kept beside its records (their name with
// suffixeDesMots) by the conversion that made its pages, so that the run
// merges them without folding its pages' text again. False where the file
// could not be written, or is not whole.
constexpr const char* suffixeDesMots = ".words";
bool ecritLesMots(std::FILE* fichier, const PlieurDeMots& plieur);
bool litLesMots(const fs::path& chemin, std::vector<MotPlie>& mots, std::uint32_t& pages);

// A guide's texts' file (search/t/ID.js), as its conversion writes it
// beside its records (their name with suffixeDesTextes) a page at a time:
// its beginning, each page's line (its title and text as the guide writes
// them, its page's path from OUTPUT), and its end, by which the run knows
// it whole before it puts it in its place.
constexpr const char* suffixeDesTextes = ".js";
constexpr std::string_view finDesTextes = "]);\n";
std::string debutDesTextes(const std::string& id);
std::string texteDeLaPage(std::string_view titre, const CheminRelatif& page,
                          std::string_view texte);

// In a conversion's process, before the run: the prefix of its command
// line, from which its guide's folder in OUTPUT is known (the one whose
// records the environment names).
void prepareLesTextesCherches(std::string_view prefixe);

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
