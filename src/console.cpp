// The console and the common exit.
#include "console.h"

#include "plateforme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Whether someone watches the console (a terminal): then each line is
// written out as soon as it ends.
static bool consoleInteractive = false;
// Whether the run started without a console: nothing printed reaches anyone.
static bool consoleAbsente = false;

// The console's lines are gathered here and written in blocks: one library
// call per block rather than one per piece of a line.
constexpr std::size_t tailleTamponConsole = 4096;
static char tamponConsole[tailleTamponConsole];
static std::size_t remplissageConsole = 0;

bool preparePeripheriques() {
    const EtatConsole etat = prepareConsole();
    consoleInteractive = etat == EtatConsole::terminal;
    consoleAbsente = etat == EtatConsole::absente;
    return etat != EtatConsole::sansPeripheriqueNul;
}

static void videTamponConsole() {
    std::fwrite(tamponConsole, 1, remplissageConsole, stdout);
    remplissageConsole = 0;
}

void affiche(std::string_view texte) {
    if (texte.size() > tailleTamponConsole - remplissageConsole) {
        videTamponConsole();
        if (texte.size() > tailleTamponConsole) {
            std::fwrite(texte.data(), 1, texte.size(), stdout);
            return;
        }
    }
    std::memcpy(tamponConsole + remplissageConsole, texte.data(), texte.size());
    remplissageConsole += texte.size();
    // Someone who watches the run sees each line as it comes.
    if (consoleInteractive && !texte.empty() && texte.back() == '\n') {
        videTamponConsole();
        std::fflush(stdout);
    }
}

bool videConsole() {
    videTamponConsole();
    const bool echec = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    return !echec && !consoleAbsente;
}

void sortie(std::string_view message) {
    affiche(message);
    affiche("\n");
    videConsole();
    std::exit(statutErreur);
}
