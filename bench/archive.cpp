// Writes a generated tree shaped as a documentation archive, for the timings
// of a site's search (browser/search-banc.mjs):
//   archive COUNT FOLDER
// COUNT guides in folders of a hundred, of 5 to 63 nodes each (34 on
// average, as the archive's 2,250 guides hold 67,850 pages), each node a
// few dozen lines of text drawn from a vocabulary of 60,000 words, the most
// common the most often (as in any language), some with ISO-8859-1
// accents; links to the guide's nodes, to a neighbour, to a linked text
// file (an author's note) and to a picture.
#include "forme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

static std::vector<std::string> vocabulaire() {
    static const char* const courants[] = {
        "the",    "of",   "and",    "to",     "a",       "in",     "is",        "file",
        "it",     "you",  "that",   "for",    "this",    "with",   "on",        "be",
        "are",    "as",   "can",    "not",    "or",      "by",     "from",      "program",
        "disk",   "will", "if",     "screen", "window",  "menu",   "your",      "use",
        "an",     "all",  "when",   "which",  "at",      "have",   "gadget",    "memory",
        "drawer", "icon", "select", "press",  "library", "device", "workbench", "guide"};
    static const char* const syllabes[] = {
        "ka", "to", "re", "mi", "sa", "lo",  "ne", "di", "pu", "ra", "ve",  "ti", "co",
        "ba", "lu", "fe", "gi", "ho", "ja",  "zu", "an", "er", "in", "on",  "us", "st",
        "tr", "pl", "ex", "ec", "ut", "ion", "ar", "el", "om", "qu", "sch", "wa", "y",
        "ma", "no", "pe", "ri", "se", "da",  "fu", "go", "hi", "ke", "la",  "mo", "nu"};
    constexpr unsigned nombre = sizeof syllabes / sizeof syllabes[0];
    std::vector<std::string> mots(std::begin(courants), std::end(courants));
    banc::Alea alea(11);
    for (unsigned i = 0; mots.size() < 60000; ++i) {
        std::string mot;
        for (unsigned n = i + 1; n != 0; n /= nombre) {
            mot += syllabes[n % nombre];
        }
        // Some words with the accents of German and French.
        const unsigned accent = alea.sous(100);
        if (accent < 2) {
            std::replace(mot.begin(), mot.end(), 'u', static_cast<char>(0xFC));
        } else if (accent < 4) {
            std::replace(mot.begin(), mot.end(), 'e', static_cast<char>(0xE9));
        } else if (accent < 5) {
            mot[0] = static_cast<char>(mot[0] - 'a' + 'A');
        }
        mots.push_back(mot);
    }
    return mots;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: archive COUNT FOLDER\n", stderr);
        return 2;
    }
    const unsigned long nombre = std::strtoul(argv[1], nullptr, 10);
    const std::filesystem::path racine = argv[2];
    constexpr unsigned long parDossier = 100;
    const std::vector<std::string> mots = vocabulaire();
    // The words' shares: the r-th most common about as often as 1/r.
    std::vector<double> cumul(mots.size());
    double total = 0;
    for (std::size_t r = 0; r < mots.size(); ++r) {
        total += 1.0 / static_cast<double>(r + 1);
        cumul[r] = total;
    }
    banc::Alea alea(7);
    const auto unMot = [&]() -> const std::string& {
        const double x = static_cast<double>(alea.suivant()) / 2147483648.0 * total;
        return mots[static_cast<std::size_t>(std::lower_bound(cumul.begin(), cumul.end(), x) -
                                             cumul.begin())];
    };
    for (unsigned long i = 0; i < nombre; ++i) {
        const unsigned long dossier = i / parDossier;
        const std::filesystem::path ici = racine / ("d" + std::to_string(dossier));
        std::filesystem::create_directories(ici);
        const unsigned noeuds = 5 + alea.sous(59);
        std::string guide = "@database g" + std::to_string(i) + ".guide\n@node Main \"Guide " +
                            std::to_string(i) + " " + unMot() + "\"\n";
        for (unsigned p = 1; p < noeuds; ++p) {
            guide += "@{\"" + unMot() + "\" link N" + std::to_string(p) + "}\n";
        }
        guide += "@{\"next\" link g" + std::to_string((i + 1) % parDossier + dossier * parDossier) +
                 ".guide/N1} @{\"author\" link Author.txt/main} @{\"picture\" link "
                 "pic.iff/main}\n@endnode\n";
        for (unsigned p = 1; p < noeuds; ++p) {
            guide += "@node N" + std::to_string(p) + " \"" + unMot() + " " + unMot() + "\"\n";
            const unsigned lignes = 10 + alea.sous(30);
            for (unsigned l = 0; l < lignes; ++l) {
                std::string ligne;
                while (ligne.size() < 64) {
                    ligne += unMot();
                    ligne += ' ';
                }
                ligne.back() = '.';
                guide += ligne + "\n";
            }
            guide += "@{\"back\" link Main}\n@endnode\n";
        }
        std::ofstream(ici / ("g" + std::to_string(i) + ".guide"), std::ios::binary) << guide;
        if (i % parDossier == 0) {
            std::ofstream(ici / "Author.txt", std::ios::binary)
                << "The guides of this folder were written by their authors, " << unMot() << ".\n";
            std::ofstream(ici / "pic.iff", std::ios::binary) << std::string("FORM\0\0\0\4ILBM", 12);
        }
    }
    return 0;
}
