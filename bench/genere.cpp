// Writes a generated guide to standard output.
//   genere text MIB | genere markup MIB | genere nodes COUNT
#include "forme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void ecrit(const std::string& texte) {
    std::fwrite(texte.data(), 1, texte.size(), stdout);
}

// Long nodes of ordinary text, or of lines dense in markup, up to the size.
void genereNoeuds(std::uint64_t octets, std::size_t tailleNoeud, bool balise) {
    banc::Alea alea(42);
    std::uint64_t ecrits = 0;
    std::string noeud;
    // The count takes in the node and end lines too, and it is tested only between nodes, so the
    // last node is finished whole and the output can pass the size asked for; a size of 0 writes
    // nothing.
    for (unsigned i = 0; ecrits < octets; ++i) {
        noeud = "@node Node" + std::to_string(i) + " \"Node number " + std::to_string(i) + "\"\n";
        // Both bounds are tested before a line is added, so a node may pass its size by part of a
        // line, but no line is cut.
        while (noeud.size() < tailleNoeud && ecrits + noeud.size() < octets) {
            if (balise) {
                banc::ajouteLigneBalisee(alea, noeud);
            } else {
                banc::ajouteLigneDeTexte(alea, noeud);
            }
        }
        noeud += "@endnode\n";
        ecrit(noeud);
        ecrits += noeud.size();
    }
}

void genereCourts(unsigned nombre) {
    for (unsigned i = 0; i < nombre; ++i) {
        // The short text ends in a line feed, which puts @endnode at the start of its own line.
        ecrit("@node " + banc::nomCourt(i) + " \"" + banc::titreCourt(i) + "\"\n" +
              banc::texteCourt(i) + "@endnode\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: genere text|markup MIB, or genere nodes COUNT\n", stderr);
        return 2;
    }
    const unsigned long n = std::strtoul(argv[2], nullptr, 10);
    if (std::strcmp(argv[1], "text") == 0) {
        // Shifting by 20 turns MiB into bytes: 2 gives 2097152. Nodes here are about 1 MiB, those
        // of markup about 256 KiB.
        genereNoeuds(n << 20, 1 << 20, false);
    } else if (std::strcmp(argv[1], "markup") == 0) {
        genereNoeuds(n << 20, 256 << 10, true);
    } else if (std::strcmp(argv[1], "nodes") == 0) {
        genereCourts(static_cast<unsigned>(n));
    } else {
        std::fputs("unknown shape\n", stderr);
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
