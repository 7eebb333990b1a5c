// The console and the common exit.
#include "console.h"

#include "plateforme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Whether the run started without a console: nothing printed reaches anyone.
static bool consoleAbsente = false;

bool TamponDeConsole::interactive = false;
char TamponDeConsole::octets[taille];
std::size_t TamponDeConsole::remplissage = 0;

using T = TamponDeConsole;

bool preparePeripheriques() {
    const EtatConsole etat = prepareConsole();
    T::interactive = etat == EtatConsole::terminal;
    consoleAbsente = etat == EtatConsole::absente;
    // An absent console does not fail here: the run goes on, and videConsole returns false at the
    // end.
    return etat != EtatConsole::sansPeripheriqueNul;
}

// A short write is not tested here: it leaves stdout's error flag set, which videConsole reads.
void TamponDeConsole::vide() {
    std::fwrite(octets, 1, remplissage, stdout);
    remplissage = 0;
}

void affiche(std::string_view texte) {
    // remplissage stays within taille, so the subtraction cannot wrap. With 4090 bytes held, a
    // text of 10 empties the buffer first; one of 4097 then bypasses it, still in order.
    if (texte.size() > T::taille - T::remplissage) {
        T::vide();
        if (texte.size() > T::taille) {
            std::fwrite(texte.data(), 1, texte.size(), stdout);
            return;
        }
    }
    std::memcpy(T::octets + T::remplissage, texte.data(), texte.size());
    T::remplissage += texte.size();
    // Someone who watches the run sees each line as it comes.
    if (T::interactive && !texte.empty() && texte.back() == '\n') {
        T::vide();
        std::fflush(stdout);
    }
}

bool videConsole() {
    T::vide();
    // fflush tells of this last write, ferror of earlier ones too.
    const bool echec = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    return !echec && !consoleAbsente;
}

void sortie(std::string_view mots) {
    affiche(debutDErreur);
    affiche(mots);
    affiche("\n\n");
    // The result is dropped: the exit status already says error.
    videConsole();
    std::exit(statutErreur);
}
