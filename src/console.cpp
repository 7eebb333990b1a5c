// The console and the common exit.
#include "console.h"

#include "plateforme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Whether the run started without a console: nothing printed reaches anyone.
static bool consoleAbsente = false;

namespace tamponDeConsole {
bool interactive = false;
char octets[taille];
std::size_t remplissage = 0;
} // namespace tamponDeConsole

using namespace tamponDeConsole;

bool preparePeripheriques() {
    const EtatConsole etat = prepareConsole();
    interactive = etat == EtatConsole::terminal;
    consoleAbsente = etat == EtatConsole::absente;
    return etat != EtatConsole::sansPeripheriqueNul;
}

static void videTamponConsole() {
    std::fwrite(octets, 1, remplissage, stdout);
    remplissage = 0;
}

void affiche(std::string_view texte) {
    if (texte.size() > taille - remplissage) {
        videTamponConsole();
        if (texte.size() > taille) {
            std::fwrite(texte.data(), 1, texte.size(), stdout);
            return;
        }
    }
    std::memcpy(octets + remplissage, texte.data(), texte.size());
    remplissage += texte.size();
    // Someone who watches the run sees each line as it comes.
    if (interactive && !texte.empty() && texte.back() == '\n') {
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
