// The conversion loop and the command dispatcher. Plain text goes to the
// renderer; an "@" hands control to litMotClef, which reads the byte after
// it and passes the command that this byte starts to its reader (nodes in
// noeuds.cpp, braces in accolades.cpp). Each returns with the guide
// positioned after what it read: the whole command, but for a colour word
// that is not "fg", after which the rest stays in the guide as text, and an
// "@" that starts no command, after which only the byte that follows it is
// read.
#include "convertisseur.h"

#include "accolades.h"
#include "balayage.h"
#include "console.h"
#include "lecteur.h"
#include "noeuds.h"
#include "releve.h"
#include "rendu.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

// With the fast path, the plain text between two commands is found by
// scanning the guide buffer and handed to the renderer as one run; without
// it, every byte goes through the loop below.

// The two bytes that start a command or an escape in the text.
constexpr EnsembleDOctets debutsDeCommande("@\\");
// The bytes that end a run of plain text: those, and those that the
// renderer writes otherwise than as they are.
static_assert(debutsDeCommande.nombre() + octetsSpeciaux.nombre() <= EnsembleDOctets::capacite,
              "the renderer names more special bytes (rendu.h) than the text loop can stop at: "
              "with the two that start a command they must fit in one set of bytes");
constexpr EnsembleDOctets finsDeTexte = debutsDeCommande | octetsSpeciaux;

// The warning of an unknown mnemonic: its first words, then the line number
// and a line feed. The first words stand in whole blocks, copied one block
// at a time (a single copy of their length may be compiled as a slow string
// move).
constexpr std::string_view motsAvertissement = "unknown mnemonic on line ";
constexpr std::size_t longueurDebutAvertissement = debutDErreur.size() + motsAvertissement.size();
struct BlocsDAvertissement {
    char octets[(longueurDebutAvertissement + sizeof(Bloc) - 1) / sizeof(Bloc) * sizeof(Bloc)];
};
constexpr BlocsDAvertissement blocsDAvertissement = [] {
    BlocsDAvertissement blocs{};
    std::size_t i = 0;
    for (const char c : debutDErreur) {
        blocs.octets[i++] = c;
    }
    for (const char c : motsAvertissement) {
        blocs.octets[i++] = c;
    }
    return blocs;
}();
constexpr std::string_view debutAvertissement(blocsDAvertissement.octets,
                                              longueurDebutAvertissement);
constexpr std::size_t longueurMaximaleAvertissement = sizeof blocsDAvertissement.octets + 21;

// "@" followed by a character c, just read, that starts no command. The
// warning gives the line on which the "@" stands.
static void avertitMnemonique(int c) {
    ecritOctetDeTexte('@');
    ecritOctetDeTexte(static_cast<char>(c));
    const std::int64_t ligne = compteLignes() - (c == '\n' ? 1 : 0) + 1;
    releveAvertissement(Avertissement::mnemonique, ligne);
    // Composed where it is printed, when the console's buffer has the room:
    // printf, or a copy, would cost more than the rest of the warning in
    // guides that hold many of them.
    char composition[longueurMaximaleAvertissement];
    if (!cheminRapide) {
        // Plainly: the first words, then the number composed apart.
        affiche(debutAvertissement);
        char* fin = std::to_chars(composition, composition + sizeof composition - 1, ligne).ptr;
        *fin++ = '\n';
        affiche(std::string_view(composition, static_cast<std::size_t>(fin - composition)));
        return;
    }
    char* const ici = placeDansLaConsole(longueurMaximaleAvertissement);
    char* const debut = ici != nullptr ? ici : composition;
    for (std::size_t i = 0; i < sizeof blocsDAvertissement.octets; i += sizeof(Bloc)) {
        std::memcpy(debut + i, blocsDAvertissement.octets + i, sizeof(Bloc));
    }
    char* fin = std::to_chars(debut + longueurDebutAvertissement,
                              debut + longueurMaximaleAvertissement - 1, ligne)
                    .ptr;
    *fin++ = '\n';
    if (ici != nullptr) {
        valideDansLaConsole(fin);
    } else {
        affiche(std::string_view(composition, static_cast<std::size_t>(fin - composition)));
    }
}

// Called right after an "@": reads the byte that follows and passes the
// command it starts to that command's reader.
static void litMotClef() {
    const int c = litChar();
    if (c == '{') {
        litAccolade(litChar());
    } else if (c == 'E' || c == 'e') {
        litFinDeNoeud();
    } else if (c == 'N' || c == 'n') {
        litNoeud();
    } else {
        avertitMnemonique(c);
    }
}

// The loop is compiled with all that it calls inlined where the optimiser
// can (across the files, in a build optimised as a whole): the reader, the
// commands and the renderer stand apart in their files, and the calls
// between them cost nothing per byte or command.
[[gnu::flatten]] void convertitGuide() {
    for (;;) {
        const int c = cheminRapide ? litOctetApresLeTexte<finsDeTexte>(
                                         [](MotLisible texte) { ecritTexteOrdinaire(texte); })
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
