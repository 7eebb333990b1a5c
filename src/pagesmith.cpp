// Pagesmith: converts one AmigaGuide document into HTML pages, one page per
// node.
//
// The guide is read once, from start to end. Plain text is copied to the page
// of the node being converted; an "@" hands control to the command
// dispatcher litMotClef, which reads the whole command and returns with the
// guide positioned right after it.

#include "entreesSorties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr const char* banniere = "Pagesmith v1.0e - hypertext guides into web pages\n";
constexpr const char* messageUsage = "Usage: Pagesmith NameOfTheGuide [OutputDirectory]\n";
constexpr const char* messageSansFin = "Pagesmith error: a node was found without its endnode\n";

constexpr const char* debutPage = "<HTML>\n<HEAD>\n";
constexpr const char* debutTitre = "<TITLE> ";
constexpr const char* finTitre = " </TITLE>\n";
constexpr const char* debutCorps = "</HEAD>\n<BODY>\n<PRE>\n<FONT size=4 color=#000000>";
constexpr const char* finPage = "</PRE>\n</BODY>\n</HTML>\n";

constexpr int statutErreur = 1;
constexpr int statutUsage = 2;

// The path of the page being created. Composed whole, whatever the length of
// the prefix; its capacity is kept from one node to the next.
std::string cheminPage;

bool estUneDesFormes(const char* mot, std::initializer_list<const char*> formes) {
    for (const char* forme : formes) {
        if (std::strcmp(mot, forme) == 0) {
            return true;
        }
    }
    return false;
}

// A node name may not take its page out of the folder that the prefix names:
// no leading slash and no ".." component.
bool estUnNomSur(const char* nom) {
    if (nom[0] == '/') {
        return false;
    }
    const char* composant = nom;
    for (;;) {
        const char* fin = std::strchr(composant, '/');
        const std::size_t longueur =
            fin == nullptr ? std::strlen(composant) : static_cast<std::size_t>(fin - composant);
        if (longueur == 2 && composant[0] == '.' && composant[1] == '.') {
            return false;
        }
        if (fin == nullptr) {
            return true;
        }
        composant = fin + 1;
    }
}

[[noreturn]] void sortieSurCreation() {
    std::fputs("Pagesmith error: Can't create file ", stdout);
    std::fputs(cheminPage.c_str(), stdout);
    sortie(" \n");
}

// "@E..." or "@e...": the end of a node, or a word that only looks like one.
void litFinDeNoeud(int c) {
    motClef[0] = static_cast<char>(c);
    litMotClefJusquaUnEspace(1, true);
    if (estUneDesFormes(motClef, {"ENDNODE", "endnode", "Endnode", "EndNode"})) {
        if (fichierHTML != nullptr) {
            ecritChaine(finPage);
            fermePage();
        }
        return;
    }
    ecritChaine(motClef);
}

// "@N..." or "@n...": the start of a node, or a word that only looks like
// one.
void litNoeud(int c) {
    motClef[0] = static_cast<char>(c);
    litMotClefJusquaUnEspace(1, true);
    sauteEspace();
    if (!estUneDesFormes(motClef, {"NODE", "node", "Node"})) {
        ecritChaine(motClef);
        return;
    }
    if (fichierHTML != nullptr) {
        sortie(messageSansFin);
    }

    const int finDuNom = litMotClefJusquaUnEspaceEnSautantLesGuillemets(0);
    cheminPage.assign(repertoire);
    cheminPage.append(motClef);
    cheminPage.append(".html");
    if (!estUnNomSur(motClef)) {
        sortieSurCreation();
    }
    fichierHTML = std::fopen(cheminPage.c_str(), "w+");
    if (fichierHTML == nullptr) {
        sortieSurCreation();
    }
    std::setvbuf(fichierHTML, nullptr, _IONBF, 0);
    std::printf("Writing %s\n", cheminPage.c_str());
    ecritChaine(debutPage);

    // A node line may carry no title: the title is then the node name, and
    // the next line stays the first text of the page.
    bool sansTitre = finDuNom == '\n';
    if (!sansTitre) {
        sauteEspaceTabulations();
        const int suivant = litOctet();
        if (suivant == '\n' || suivant == '\r') {
            ligneCourante += suivant == '\n' ? 1 : 0;
            sansTitre = true;
        } else if (suivant != finDuGuide) {
            repousseOctet();
        }
    }
    if (!sansTitre) {
        litMotClefEntreGuillemets(0);
    }
    ecritChaine(debutTitre);
    ecritChaine(motClef);
    ecritChaine(finTitre);
    ecritChaine(debutCorps);
}

// "@" followed by a character that starts no command.
void avertitMnemonique(int c, std::int32_t ligne) {
    ecritChar('@');
    ecritChar(static_cast<char>(c));
    std::printf("Pagesmith error: unknown mnemonic on line %i\n", static_cast<int>(ligne));
}

void ecritLien() {
    ecritChaine(" <A HREF=\"");
    const char* cible = motClef;
    const char* principal = std::strstr(cible, "/Main");
    if (principal == nullptr) {
        principal = std::strstr(cible, "/main");
    }
    if (principal == nullptr) {
        principal = std::strstr(cible, "/MAIN");
    }
    if (principal != nullptr) {
        // The main node of another guide: the guide's file name, in lower case.
        for (const char* p = cible; p != principal; ++p) {
            if (*p != '"') {
                const char octet = *p;
                ecritChar(octet >= 'A' && octet <= 'Z' ? static_cast<char>(octet - 'A' + 'a')
                                                       : octet);
            }
        }
    } else {
        for (const char* p = cible; *p != '\0'; ++p) {
            if (*p != '"') {
                ecritChar(*p);
            }
        }
        ecritChaine(".html");
    }
    ecritChaine("\">");
    for (const char* p = chaine; *p != '\0'; ++p) {
        if (*p != '<' && *p != '>') {
            ecritChar(*p);
        }
    }
    ecritChaine("</A>");
}

struct Correspondance {
    const char* forme;
    const char* balise;
};

constexpr Correspondance attributs[] = {
    {"b", "<B>"},      {"B", "<B>"},      {"ub", "</B>"},      {"UB", "</B>"},
    {"u", "<STRONG>"}, {"U", "<STRONG>"}, {"uu", "</STRONG>"}, {"UU", "</STRONG>"},
    {"i", "<I>"},      {"I", "<I>"},      {"ui", "</I>"},      {"UI", "</I>"},
};

constexpr Correspondance couleurs[] = {
    {"shine", "<FONT size=4 color=#FFFFFF>"},
    {"SHINE", "<FONT size=4 color=#FFFFFF>"},
    {"shadow", "<FONT size=4 color=#000000>"},
    {"SHADOW", "<FONT size=4 color=#000000>"},
};

template <std::size_t N> void ecritCorrespondance(const Correspondance (&table)[N]) {
    for (const Correspondance& entree : table) {
        if (std::strcmp(motClef, entree.forme) == 0) {
            ecritChaine(entree.balise);
            return;
        }
    }
}

// "@{": a link, a colour or a text attribute, up to its closing brace.
void litAccolade() {
    const int d = litChar();
    if (d == '"') {
        repousseOctet();
        litChaine();
        sauteEspace();
        litMotClefJusquaUnEspace(0);
        sauteEspace();
        litMotClefJusquaUneParenthese(0);
        ecritLien();
        return;
    }
    motClef[0] = static_cast<char>(d);
    if (d == 'F' || d == 'f') {
        litMotClefJusquaUnEspace(1);
        if (std::strcmp(motClef, "fg") != 0 && std::strcmp(motClef, "FG") != 0) {
            return;
        }
        litMotClefJusquaUneParenthese(0);
        ecritCorrespondance(couleurs);
        return;
    }
    litMotClefJusquaUneParenthese(1);
    ecritCorrespondance(attributs);
}

// Called right after an "@": reads the command that follows and acts on it.
void litMotClef() {
    const std::int32_t ligneDeLArobase = ligneCourante + 1;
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
        avertitMnemonique(c, ligneDeLArobase);
        break;
    }
}

void convertitGuide() {
    for (;;) {
        const int c = litOctet();
        switch (c) {
        case finDuGuide:
            return;
        case '@':
            litMotClef();
            break;
        case '\\':
            ecritChar(static_cast<char>(litChar()));
            break;
        case '\n':
            ++ligneCourante;
            ecritChar('\n');
            break;
        default:
            ecritChar(static_cast<char>(c));
            break;
        }
    }
}

} // namespace

void sortie(const char* message) {
    if (message != nullptr) {
        std::printf("%s\n", message);
    }
    if (fichierAmigaGuide != nullptr) {
        std::fclose(fichierAmigaGuide);
        fichierAmigaGuide = nullptr;
    }
    abandonnePage();
    std::exit(statutErreur);
}

int main(int argc, char** argv) {
    std::fputs(banniere, stdout);
    if (argc != 2 && argc != 3) {
        std::fputs(messageUsage, stdout);
        return statutUsage;
    }
    if (argc == 3) {
        repertoire = argv[2];
    }
    fichierAmigaGuide = std::fopen(argv[1], "r");
    if (fichierAmigaGuide == nullptr) {
        std::printf("Pagesmith error: can't open file %s\n", argv[1]);
        return statutErreur;
    }
    std::setvbuf(fichierAmigaGuide, nullptr, _IONBF, 0);

    convertitGuide();

    std::fclose(fichierAmigaGuide);
    fichierAmigaGuide = nullptr;
    if (fichierHTML != nullptr) {
        fermePage();
    }
    return 0;
}
