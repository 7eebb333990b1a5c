// The shapes of guide that the benchmark generates. Everything is derived
// from a fixed seed, so every run converts the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace banc {

// A small linear congruential generator: the same sequence everywhere.
class Alea {
  public:
    explicit Alea(std::uint64_t graine) : etat_(graine) {}
    std::uint32_t suivant() {
        etat_ = etat_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(etat_ >> 33);
    }
    std::uint32_t sous(std::uint32_t n) { return suivant() % n; }

  private:
    std::uint64_t etat_;
};

inline const char* motOrdinaire(Alea& alea) {
    static const char* const mots[] = {
        "the",     "guide",  "node",      "window", "screen", "disk",   "program", "of",
        "and",     "to",     "a",         "in",     "file",   "menu",   "gadget",  "is",
        "library", "device", "workbench", "icon",   "press",  "select", "drawer",  "memory"};
    return mots[alea.sous(sizeof mots / sizeof mots[0])];
}

// One line of ordinary text, about 70 bytes, with its line feed.
inline void ajouteLigneDeTexte(Alea& alea, std::string& sortie) {
    std::size_t debut = sortie.size();
    while (sortie.size() - debut < 64) {
        sortie += motOrdinaire(alea);
        sortie += ' ';
    }
    sortie += motOrdinaire(alea);
    sortie += ".\n";
}

// One line in which every construct the converter knows stands at least once.
inline void ajouteLigneBalisee(Alea& alea, std::string& sortie) {
    const unsigned n = alea.sous(1000);
    sortie += "See @{\"";
    sortie += motOrdinaire(alea);
    sortie +=
        " part\" link Node" + std::to_string(n) + "} or @{\"other\" link \"Other.guide/Main\"}, ";
    sortie += "@{b}";
    sortie += motOrdinaire(alea);
    sortie += "@{ub} @{i}it@{ui} @{u}un@{uu} @{fg shine}light@{fg shadow} @{code} ";
    sortie += "a\\@b c\\\\d @$ @next ";
    sortie += motOrdinaire(alea);
    sortie += '\n';
}

// The text of a short node of the node-heavy shape, and its page's title.
inline std::string titreCourt(unsigned i) {
    return "Title of page " + std::to_string(i);
}
inline std::string texteCourt(unsigned i) {
    return "This is page " + std::to_string(i) + " of many.\nIt has two lines.\n";
}
inline std::string nomCourt(unsigned i) {
    return "Page" + std::to_string(i);
}

} // namespace banc
