// Writes a generated collection of guides that link to each other, as a
// program's manuals or a magazine's issues do, into a folder:
//   collection COUNT FOLDER
// The guides stand in folders of a hundred; each has a main node and five
// parts of ordinary text, and links in every form that pagesmith-site
// resolves: its own nodes, a guide of its folder by node and by name alone,
// another folder's guide from the folder above ("/" and ".."), a volume,
// and one node that is missing and one command.
#include "forme.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: collection COUNT FOLDER\n", stderr);
        return 2;
    }
    const unsigned long nombre = std::strtoul(argv[1], nullptr, 10);
    const std::filesystem::path racine = argv[2];
    constexpr unsigned long parDossier = 100;
    const unsigned long dossiers = (nombre + parDossier - 1) / parDossier;
    banc::Alea alea(7);
    for (unsigned long i = 0; i < nombre; ++i) {
        const unsigned long dossier = i / parDossier;
        const std::string voisin =
            "g" + std::to_string((i + 1) % parDossier + dossier * parDossier);
        const unsigned long autreDossier = (dossier + 1) % dossiers;
        const std::string ailleurs =
            "d" + std::to_string(autreDossier) + "/g" + std::to_string(autreDossier * parDossier);
        std::string guide = "@database g" + std::to_string(i) + ".guide\n@node Main \"Guide " +
                            std::to_string(i) + "\"\n";
        for (int p = 1; p <= 5; ++p) {
            guide += "@{\"Part " + std::to_string(p) + "\" link Part" + std::to_string(p) + "}\n";
        }
        guide += "@{\"next\" link " + voisin + ".guide/Part2} @{\"its main\" link " + voisin +
                 ".guide}\n@{\"elsewhere\" link /" + ailleurs + ".guide/Main} @{\"up\" link \"../" +
                 ailleurs + ".guide/part3\"} @{\"volume\" link \"DOCS:" + ailleurs +
                 ".guide/Part4\"}\n@{\"gone\" link Part9} @{\"run\" system \"c:dir\"}\n@endnode\n";
        for (int p = 1; p <= 5; ++p) {
            guide += "@node Part" + std::to_string(p) + " \"Part " + std::to_string(p) + "\"\n";
            for (int ligne = 0; ligne < 40; ++ligne) {
                banc::ajouteLigneDeTexte(alea, guide);
            }
            guide += "@{\"back\" link Main}\n@endnode\n";
        }
        const std::filesystem::path chemin =
            racine / ("d" + std::to_string(dossier)) / ("g" + std::to_string(i) + ".guide");
        std::filesystem::create_directories(chemin.parent_path());
        std::ofstream(chemin, std::ios::binary) << guide;
    }
    return 0;
}
