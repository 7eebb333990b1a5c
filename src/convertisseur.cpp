// The conversion loop and the command dispatcher. Plain text is copied to
// the page of the node being converted; an "@" hands control to litMotClef,
// which reads the whole command and returns with the guide positioned right
// after it.
#include "convertisseur.h"

#include "console.h"
#include "html.h"
#include "lecteur.h"
#include "page.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifndef PAGESMITH_FAST_PATH
#define PAGESMITH_FAST_PATH 1
#endif
// With the fast path, the plain text between two commands is found by
// scanning the guide buffer and copied to the page as one block; without it,
// every byte goes through the loop below. The pages are the same either way.
constexpr bool cheminRapide = PAGESMITH_FAST_PATH != 0;

// The bytes that end a run of plain text: the two that start a command or an
// escape, and those that HTML reads as markup.
constexpr EnsembleDOctets finsDeTexte = debutsDeCommande | html::balisage;

// "@" followed by a character c, just read, that starts no command. The
// warning gives the line on which the "@" stands.
static void avertitMnemonique(int c) {
    ecritChar('@');
    ecritCharTexte(static_cast<char>(c));
    const std::int64_t ligne = compteLignes() - (c == '\n' ? 1 : 0) + 1;
    // Composed and printed at once: printf would cost more than the rest of
    // the warning in guides that hold many of them.
    constexpr std::string_view debut = "Pagesmith error: unknown mnemonic on line ";
    char texte[debut.size() + 24];
    std::memcpy(texte, debut.data(), debut.size());
    char* fin = std::to_chars(texte + debut.size(), texte + sizeof texte - 1, ligne).ptr;
    *fin++ = '\n';
    affiche(std::string_view(texte, static_cast<std::size_t>(fin - texte)));
}

// Called right after an "@": reads the command that follows and acts on it.
static void litMotClef() {
    const int c = litChar();
    switch (c) {
    case 'E':
    case 'e':
        litFinDeNoeud(c);
        break;
    case 'N':
    case 'n':
        litNoeud(c);
        break;
    case '{':
        litAccolade();
        break;
    default:
        avertitMnemonique(c);
        break;
    }
}

void convertitGuide() {
    for (;;) {
        if constexpr (cheminRapide) {
            ecritTexteLisible<tamponDuGuide::marge>(litTexte<finsDeTexte>());
        }
        const int c = litOctet();
        switch (c) {
        case finDuGuide:
            return;
        case '@':
            litMotClef();
            break;
        case '\\':
            ecritCharTexte(static_cast<char>(litChar()));
            break;
        default:
            ecritCharTexte(static_cast<char>(c));
            break;
        }
    }
}
