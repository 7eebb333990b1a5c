// The conversion loop and the command dispatcher. Plain text goes to the
// renderer; an "@" hands control to litMotClef, which reads the byte after
// it and passes the command that this byte starts to its reader (nodes in
// noeuds.cpp, braces in accolades.cpp). Each returns with the guide
// positioned after what it read: the whole command, but for a colour word
// that is not "fg", after which the rest stays in the guide as text.
#include "convertisseur.h"

#include "accolades.h"
#include "console.h"
#include "lecteur.h"
#include "noeuds.h"
#include "rendu.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifndef PAGESMITH_FAST_PATH
#define PAGESMITH_FAST_PATH 1
#endif
// With the fast path, the plain text between two commands is found by
// scanning the guide buffer and handed to the renderer as one run; without
// it, every byte goes through the loop below. The pages are the same either
// way.
constexpr bool cheminRapide = PAGESMITH_FAST_PATH != 0;

// The two bytes that start a command or an escape in the text.
constexpr EnsembleDOctets debutsDeCommande("@\\");
// The bytes that end a run of plain text: those, and those that the
// renderer writes otherwise than as they are.
constexpr EnsembleDOctets finsDeTexte = debutsDeCommande | octetsSpeciaux;

// The warning of an unknown mnemonic: its first words, then the line number
// and a line feed, composed where those words already stand.
constexpr std::string_view debutAvertissement = "Pagesmith error: unknown mnemonic on line ";
struct Avertissement {
    char octets[debutAvertissement.size() + 24];
};
static Avertissement avertissement = [] {
    Avertissement texte{};
    for (std::size_t i = 0; i < debutAvertissement.size(); ++i) {
        texte.octets[i] = debutAvertissement[i];
    }
    return texte;
}();

// "@" followed by a character c, just read, that starts no command. The
// warning gives the line on which the "@" stands.
static void avertitMnemonique(int c) {
    ecritOctetDeTexte('@');
    ecritOctetDeTexte(static_cast<char>(c));
    const std::int64_t ligne = compteLignes() - (c == '\n' ? 1 : 0) + 1;
    // Printed at once: printf, or copying the first words each time, would
    // cost more than the rest of the warning in guides that hold many.
    char* const debut = avertissement.octets;
    char* fin = std::to_chars(debut + debutAvertissement.size(),
                              debut + sizeof avertissement.octets - 1, ligne)
                    .ptr;
    *fin++ = '\n';
    affiche(std::string_view(debut, static_cast<std::size_t>(fin - debut)));
}

// Called right after an "@": reads the byte that follows and passes the
// command it starts to that command's reader.
static void litMotClef() {
    const int c = litChar();
    if (c == '{') {
        litAccolade();
    } else if (c == 'E' || c == 'e') {
        litFinDeNoeud();
    } else if (c == 'N' || c == 'n') {
        litNoeud();
    } else {
        avertitMnemonique(c);
    }
}

void convertitGuide() {
    for (;;) {
        const int c = cheminRapide ? litOctetApresLeTexte<finsDeTexte>([](std::string_view texte) {
            ecritTexteOrdinaire<tamponDuGuide::marge>(texte);
        })
                                   : litOctet();
        if (c == '@') {
            litMotClef();
        } else if (c == '\\') {
            ecritOctetDeTexte(static_cast<char>(litChar()));
        } else if (c == finDuGuide) {
            return;
        } else if (cheminRapide && !finsDeTexte.contient(static_cast<unsigned char>(c))) {
            // A plain byte here is the first of a refilled buffer: given
            // back, it starts the next run, which is then written whole
            // rather than after a write of its first byte alone.
            repousseOctet();
        } else {
            ecritOctetDeTexte(static_cast<char>(c));
        }
    }
}
