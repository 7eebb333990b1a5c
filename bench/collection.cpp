// Writes a generated collection of guides into a folder, in one of two
// shapes:
//   collection COUNT FOLDER
// a program's manuals or a magazine's issues: the guides stand in folders
// of a hundred; each has a main node and five parts of ordinary text, and
// links in every form that pagesmith-site resolves: its own nodes, a guide
// of its folder by node and by name alone, another folder's guide from the
// folder above ("/" and ".."), a volume, and one node that is missing and
// one command;
//   collection --archive FOLDER
// a documentation archive: 2,000 guides among 35,000 other files (pictures,
// icons, texts, each a few lines of text) in 15,000 folders of 500
// packages, 250,000 links, a sixth of them leading nowhere (missing nodes,
// paths of folders the archive does not have, commands) and some to those
// files; most of the others lead to the guide's own nodes, one in ten to
// another guide, from the first three nodes of a guide, as its contents do
// (so that about a tenth of the pages hold an address of another guide, as
// in the archive measured). Everything comes from fixed seeds.
#include "forme.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void ecritFichier(const fs::path& chemin, const std::string& contenu) {
    std::ofstream(chemin, std::ios::binary) << contenu;
}

void genereManuels(unsigned long nombre, const fs::path& racine) {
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
        const fs::path chemin =
            racine / ("d" + std::to_string(dossier)) / ("g" + std::to_string(i) + ".guide");
        fs::create_directories(chemin.parent_path());
        ecritFichier(chemin, guide);
    }
}

// A guide of the archive: where it stands and how many nodes it has.
struct GuideDArchive {
    std::string dossier; // relative to the archive's top
    std::string nom;     // its file name
    unsigned noeuds;
};

// The names that many packages give their guides, so that a file name alone
// names several.
constexpr const char* nomsCommuns[] = {"Readme", "Manual", "Help", "Tutorial", "Docs", "Install"};
constexpr const char* extensions[] = {".iff", ".info", ".txt", ".readme", "", ".doc", ".pic"};

std::string nomDeNoeud(unsigned n) {
    return n == 0 ? "Main" : "Node" + std::to_string(n);
}

// The kinds of link, by their share in a hundred: those up to versUnGuide
// lead to another guide.
constexpr unsigned versSesNoeuds = 70;
constexpr unsigned versUnGuide = 80;

// A link of a guide's text, of the kind drawn: to one of its nodes, to a
// guide of its package or of another, or nowhere.
std::string lienDArchive(banc::Alea& alea, unsigned sorte, const std::vector<GuideDArchive>& guides,
                         std::size_t ici, const std::vector<std::string>& autres,
                         const std::vector<std::string>& dossiers) {
    const GuideDArchive& g = guides[ici];
    std::string cible;
    std::string commande = "link";
    if (sorte < versSesNoeuds) {
        cible = nomDeNoeud(alea.sous(g.noeuds));
    } else if (sorte < 74) {
        // A guide of the same package, by the volume of the package's top.
        const std::size_t debut = ici - ici % 4;
        const GuideDArchive& v = guides[debut + alea.sous(4)];
        const std::string dansLePaquet = v.dossier.substr(v.dossier.find('/') + 1);
        cible = "\"Pkg:" + dansLePaquet + (dansLePaquet.empty() ? "" : "/") + v.nom + "/" +
                nomDeNoeud(alea.sous(v.noeuds)) + "\"";
    } else if (sorte < 76) {
        // A guide of the same folder, or the one of its package, by name.
        const GuideDArchive& v = guides[ici - ici % 4 + alea.sous(4)];
        cible = v.nom + (alea.sous(2) == 0 ? "" : "/" + nomDeNoeud(alea.sous(v.noeuds)));
    } else if (sorte < versUnGuide) {
        // Another package's guide, from the archive's top.
        const GuideDArchive& v = guides[alea.sous(static_cast<std::uint32_t>(guides.size()))];
        cible =
            "\"Archive:" + v.dossier + "/" + v.nom + "/" + nomDeNoeud(alea.sous(v.noeuds)) + "\"";
    } else if (sorte < 85) {
        cible = "Missing" + std::to_string(alea.sous(50));
    } else if (sorte < 91) {
        // A path of folders that the archive does not have.
        cible = "\"CD_2.1:Reference/Dev" + std::to_string(alea.sous(300)) + "/Lib" +
                std::to_string(alea.sous(40)) + ".guide/MAIN\"";
    } else if (sorte < 94) {
        // A file of the archive that is no guide.
        cible = "\"Archive:" + autres[alea.sous(static_cast<std::uint32_t>(autres.size()))] + "\"";
    } else if (sorte < 97) {
        const GuideDArchive& v = guides[alea.sous(static_cast<std::uint32_t>(guides.size()))];
        cible =
            "\"Archive:" + v.dossier + "/" + v.nom + "/Gone" + std::to_string(alea.sous(9)) + "\"";
    } else {
        commande = alea.sous(2) == 0 ? "system" : "rx";
        cible = "\"run " + dossiers[alea.sous(static_cast<std::uint32_t>(dossiers.size()))] + "\"";
    }
    return "@{\"" + std::string(banc::motOrdinaire(alea)) + "\" " + commande + " " + cible + "}";
}

void genereArchive(const fs::path& racine) {
    constexpr unsigned paquets = 500;
    constexpr unsigned dossiersParPaquet = 30;
    constexpr unsigned guidesParPaquet = 4;
    constexpr unsigned autresFichiers = 35000;
    constexpr unsigned long liens = 250000;
    banc::Alea alea(11);

    // Each package a tree of folders, every folder under one made before it.
    std::vector<std::string> dossiers;
    for (unsigned p = 0; p < paquets; ++p) {
        const std::size_t premier = dossiers.size();
        dossiers.push_back("pkg" + std::to_string(p));
        for (unsigned d = 1; d < dossiersParPaquet; ++d) {
            const std::string& parent = dossiers[premier + alea.sous(d)];
            dossiers.push_back(parent + "/" + (alea.sous(3) == 0 ? "Docs" : "d") +
                               std::to_string(d));
        }
    }
    for (const std::string& d : dossiers) {
        fs::create_directories(racine / d);
    }

    // The other files, spread over every folder; their names are kept for
    // the links that lead to them.
    std::vector<std::string> autres;
    for (unsigned i = 0; i < autresFichiers; ++i) {
        const std::string& d = dossiers[alea.sous(static_cast<std::uint32_t>(dossiers.size()))];
        const char* extension = extensions[alea.sous(sizeof extensions / sizeof extensions[0])];
        autres.push_back(d + "/file" + std::to_string(i) + extension);
        std::string contenu;
        const unsigned lignes = 1 + alea.sous(12);
        for (unsigned l = 0; l < lignes; ++l) {
            banc::ajouteLigneDeTexte(alea, contenu);
        }
        ecritFichier(racine / autres.back(), contenu);
    }

    // The guides: four in each package, in folders of the package.
    std::vector<GuideDArchive> guides;
    for (unsigned p = 0; p < paquets; ++p) {
        for (unsigned k = 0; k < guidesParPaquet; ++k) {
            GuideDArchive g;
            g.dossier = dossiers[p * dossiersParPaquet + alea.sous(dossiersParPaquet)];
            const std::string base =
                alea.sous(3) == 0
                    ? nomsCommuns[alea.sous(sizeof nomsCommuns / sizeof nomsCommuns[0])]
                    : "Guide" + std::to_string(p) + "_" + std::to_string(k);
            g.nom = base + "_" + std::to_string(k) + (alea.sous(10) == 0 ? ".GUIDE" : ".guide");
            g.noeuds = 1 + alea.sous(60);
            guides.push_back(g);
        }
    }
    const unsigned long parGuide = liens / guides.size();
    for (std::size_t i = 0; i < guides.size(); ++i) {
        const GuideDArchive& g = guides[i];
        // As many links as the shape asks, over the guide's nodes; those to
        // other guides on its first three.
        std::vector<std::vector<std::string>> liensDuNoeud(g.noeuds);
        for (unsigned long l = 0; l < parGuide; ++l) {
            const unsigned sorte = alea.sous(100);
            const bool versUnAutre = sorte >= versSesNoeuds && sorte < versUnGuide;
            const unsigned n = alea.sous(versUnAutre ? std::min(3U, g.noeuds) : g.noeuds);
            liensDuNoeud[n].push_back(lienDArchive(alea, sorte, guides, i, autres, dossiers));
        }
        std::string texte = "@database " + g.nom + "\n";
        for (unsigned n = 0; n < g.noeuds; ++n) {
            texte += "@node " + nomDeNoeud(n) + " \"" + g.nom + " " + std::to_string(n) + "\"\n";
            const unsigned lignes = 4 + alea.sous(20);
            for (unsigned l = 0; l < lignes; ++l) {
                banc::ajouteLigneDeTexte(alea, texte);
            }
            for (std::size_t l = 0; l < liensDuNoeud[n].size(); ++l) {
                texte += liensDuNoeud[n][l];
                texte += l % 3 == 2 ? "\n" : " ";
            }
            texte += "\n@endnode\n";
        }
        ecritFichier(racine / g.dossier / g.nom, texte);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--archive") == 0) {
        genereArchive(argv[2]);
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: collection COUNT FOLDER, or collection --archive FOLDER\n", stderr);
        return 2;
    }
    genereManuels(std::strtoul(argv[1], nullptr, 10), argv[2]);
    return 0;
}
