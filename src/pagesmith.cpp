// Pagesmith: converts one AmigaGuide document into HTML pages, one page per
// node. The run checks the command line, opens the guide and runs the
// conversion; the guide is read once, from start to end.
#include "pagesmith.h"

#include "console.h"
#include "convertisseur.h"
#include "lecteur.h"
#include "plateforme.h"
#include "releve.h"
#include "rendu.h"

#include <string_view>

constexpr std::string_view banniere = "Pagesmith v1.0e - hypertext guides into web pages\n";
constexpr std::string_view messageUsage = "Usage: Pagesmith NameOfTheGuide [OutputDirectory]\n";

int lancePagesmith(int argc, char** argv) {
    if (!preparePeripheriques()) {
        return statutErreur;
    }
    prepareArguments(argc, argv);
    affiche(banniere);
    if (argc != 2 && argc != 3) {
        affiche(messageUsage);
        videConsole();
        return statutUsage;
    }
    prepareRendu(argc == 3 ? argv[2] : "");
    if (!ouvreLeGuide(argv[1])) {
        releveEchec(Echec::ouverture, argv[1]);
        affiche(debutDErreur);
        affiche("can't open file ");
        affiche(argv[1]);
        affiche("\n");
        videConsole();
        return statutErreur;
    }

    convertitGuide();

    fermeLeGuide();
    const bool pagesEcrites = termineRendu();
    // The pages are all written; a page that could not be created, or a
    // console that failed on the way, still makes the run a failure.
    const bool consoleEcrite = videConsole();
    return !pagesEcrites || !consoleEcrite ? statutErreur : 0;
}
