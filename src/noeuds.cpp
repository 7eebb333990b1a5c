// Node pages: the start of a node, which creates its page and writes the
// page's head, and the end of a node, which ends the page; and the words that
// only look like them. A page's name is the node's name in UTF-8, inside the
// folder that the prefix names.
#include "console.h"
#include "convertisseur.h"
#include "etat.h"
#include "html.h"
#include "lecteur.h"
#include "page.h"
#include "plateforme.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

bool pageManquante = false;

constexpr std::string_view messageSansFin =
    "Pagesmith error: a node was found without its endnode\n";

static bool estUneDesFormes(std::string_view mot, std::initializer_list<std::string_view> formes) {
    for (const std::string_view forme : formes) {
        if (mot == forme) {
            return true;
        }
    }
    return false;
}

// The name of the page being created: the node name in UTF-8, each byte
// above 127 as the ISO-8859-1 character that it stands for (two bytes at
// most for each of the 254 of a name), and its terminating zero.
static char nomPage[2 * tailleMot];

static void copieNomEnUtf8(std::string_view nom) {
    char* vers = nomPage;
    for (const char c : nom) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet < 0x80) {
            *vers++ = c;
        } else {
            *vers++ = static_cast<char>(0xC0 | (octet >> 6));
            *vers++ = static_cast<char>(0x80 | (octet & 0x3F));
        }
    }
    *vers = '\0';
}

static const char* finDuComposant(const char* composant) {
    while (*composant != '\0' && !estUnSeparateur(*composant)) {
        ++composant;
    }
    return composant;
}

// Whether the component that the prefix's last component and the name's
// first one (up to finPremier) form where they meet is one that the system
// reads as a file or folder: the prefix "out/." and the name "./x" would
// climb there. When the name has one component, the page suffix ends it.
static bool estUneJonctionSure(const char* nom, const char* finPremier) {
    const std::string_view prefixe(repertoire);
    std::size_t debut = prefixe.size();
    while (debut > 0 && !estUnSeparateur(prefixe[debut - 1])) {
        --debut;
    }
    if (debut == prefixe.size()) {
        return true; // the name's first component stands alone
    }
    const std::string_view fin = *finPremier == '\0' ? suffixePage : std::string_view();
    const std::string_view parties[] = {{prefixe.data() + debut, prefixe.size() - debut},
                                        {nom, static_cast<std::size_t>(finPremier - nom)},
                                        fin};
    char jonction[sizeof nomPage + suffixePage.size()];
    std::size_t longueur = 0;
    for (const std::string_view partie : parties) {
        // A component longer than this is longer than any file name:
        // creating its page fails by itself.
        if (partie.size() > sizeof jonction - longueur) {
            return true;
        }
        if (!partie.empty()) {
            std::memcpy(jonction + longueur, partie.data(), partie.size());
            longueur += partie.size();
        }
    }
    return estUnComposantSur(std::string_view(jonction, longueur));
}

// Whether a node name, in UTF-8, keeps its page inside the folder that the
// prefix names: no leading separator, and no component (the one where the
// prefix and the name meet included) that climbs or that the system reads
// as other than a file.
static bool estUnNomSur(const char* nom) {
    if (estUnSeparateur(nom[0]) || !estUnNomSurPourLeSysteme(nom)) {
        return false;
    }
    for (const char* composant = nom;;) {
        const char* fin = finDuComposant(composant);
        const std::string_view texte(composant, static_cast<std::size_t>(fin - composant));
        if (!estUnComposantSur(texte) || (composant == nom && !estUneJonctionSure(nom, fin))) {
            return false;
        }
        if (*fin == '\0') {
            return true;
        }
        composant = fin + 1;
    }
}

// Prints the path of the page being created: the prefix, the node name in
// UTF-8 and ".html", joined, as the page is created.
static void afficheChemin() {
    affiche(repertoire);
    affiche(nomPage);
    affiche(suffixePage);
}

// Creates the page of the node whose name is in nomPage under the prefix:
// repertoire, the name and ".html" joined. Null on failure.
static std::FILE* creePageSousLePrefixe() {
    const std::size_t longueurRepertoire = std::strlen(repertoire);
    const std::size_t longueurNom = std::strlen(nomPage);
    char* chemin =
        static_cast<char*>(std::malloc(longueurRepertoire + longueurNom + suffixePage.size() + 1));
    if (chemin == nullptr) {
        return nullptr;
    }
    char* fin = chemin;
    for (const std::string_view partie : {std::string_view(repertoire, longueurRepertoire),
                                          std::string_view(nomPage, longueurNom), suffixePage}) {
        std::memcpy(fin, partie.data(), partie.size());
        fin += partie.size();
    }
    *fin = '\0';
    std::FILE* page = creePage(chemin);
    std::free(chemin);
    return page;
}

// Creates the page of the node whose name is in nomPage. A page that cannot
// be created, or whose name is refused, costs that node alone: its text is
// dropped as text outside nodes is, and the run ends with status 1.
static void creeLaPage() {
    std::FILE* page = estUnNomSur(nomPage) ? creePageSousLePrefixe() : nullptr;
    if (page == nullptr) {
        affiche("Pagesmith error: Can't create file ");
        afficheChemin();
        affiche(" \n");
        pageManquante = true;
        return;
    }
    ouvrePage(page);
    affiche("Writing ");
    afficheChemin();
    affiche("\n");
}

void litFinDeNoeud(int c) {
    const Mot mot = litMotClefJusquaUnEspace(c, true);
    if (!estUneDesFormes(mot.texte, {"ENDNODE", "endnode", "Endnode", "EndNode"})) {
        ecritTexte(mot.texte);
    } else if (pageOuverte()) {
        terminePage();
    }
}

void litNoeud(int c) {
    const Mot mot = litMotClefJusquaUnEspace(c, true);
    if (!estUneDesFormes(mot.texte, {"NODE", "node", "Node"})) {
        // The blanks after the word are lost with its "@".
        std::string_view texte = mot.texte;
        garde(&texte);
        sauteEspace();
        relache();
        ecritTexte(texte);
        return;
    }
    sauteEspace();
    // A new node ends the one before, as readers of guides take it.
    if (pageOuverte()) {
        terminePage();
        affiche(messageSansFin);
    }

    const Mot nom = litMotClefEntreGuillemets();
    copieNomEnUtf8(nom.texte);
    creeLaPage();
    ecritChaine(html::debutPage);

    // A node line may carry no title: the title is then the node name, and
    // the next line stays the first text of the page.
    std::string_view titre = nom.texte;
    if (nom.arret != '\n') {
        garde(&titre);
        sauteEspaceTabulations();
        const int suivant = litOctet();
        relache();
        if (suivant != '\n' && suivant != '\r') {
            if (suivant != finDuGuide) {
                repousseOctet();
            }
            titre = litMotClefEntreGuillemets().texte;
        }
    }
    ecritChaine(html::debutTitre);
    ecritTexte(titre);
    ecritChaine(html::finTitre);
    ecritChaine(html::debutCorps);
    ecritChaine(html::policeDuTexte);
}
