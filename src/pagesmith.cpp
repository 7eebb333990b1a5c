// Pagesmith: converts one AmigaGuide document into HTML pages, one page per
// node.
//
// The guide is read once, from start to end. Plain text is copied to the page
// of the node being converted; an "@" hands control to the command
// dispatcher litMotClef, which reads the whole command and returns with the
// guide positioned right after it.

#include "entreesSorties.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr std::string_view banniere = "Pagesmith v1.0e - hypertext guides into web pages\n";
constexpr std::string_view messageUsage = "Usage: Pagesmith NameOfTheGuide [OutputDirectory]\n";
constexpr const char* messageSansFin = "Pagesmith error: a node was found without its endnode\n";

constexpr std::string_view debutPage = "<HTML>\n<HEAD>\n";
constexpr std::string_view debutTitre = "<TITLE> ";
constexpr std::string_view finTitre = " </TITLE>\n";
constexpr std::string_view debutCorps = "</HEAD>\n<BODY>\n<PRE>\n<FONT size=4 color=#000000>";
constexpr std::string_view finPage = "</PRE>\n</BODY>\n</HTML>\n";

constexpr int statutErreur = 1;
constexpr int statutUsage = 2;

// Prints a text on standard output.
void affiche(std::string_view texte) {
    std::fwrite(texte.data(), 1, texte.size(), stdout);
}

// The path of the page being created. Composed whole, whatever the length of
// the prefix; its capacity is kept from one node to the next.
std::string cheminPage;

bool estUneDesFormes(const char* mot, std::initializer_list<std::string_view> formes) {
    const std::string_view texte(mot);
    for (const std::string_view forme : formes) {
        if (texte == forme) {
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
    affiche("Pagesmith error: Can't create file ");
    affiche(cheminPage);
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
    affiche("Writing ");
    affiche(cheminPage);
    affiche("\n");
    ecritChaine(debutPage);

    // A node line may carry no title: the title is then the node name, and
    // the next line stays the first text of the page.
    if (finDuNom != '\n') {
        sauteEspaceTabulations();
        const int suivant = litOctet();
        if (suivant != '\n' && suivant != '\r') {
            if (suivant != finDuGuide) {
                repousseOctet();
            }
            litMotClefEntreGuillemets(0);
        }
    }
    ecritChaine(debutTitre);
    ecritChaine(motClef);
    ecritChaine(finTitre);
    ecritChaine(debutCorps);
}

// "@" followed by a character c, just read, that starts no command. The
// warning gives the line on which the "@" stands.
void avertitMnemonique(int c) {
    ecritChar('@');
    ecritChar(static_cast<char>(c));
    const auto ligne = static_cast<std::int32_t>(static_cast<std::uint32_t>(compteLignes()) -
                                                 (c == '\n' ? 1U : 0U) + 1U);
    // Composed and printed at once: printf would cost more than the rest of
    // the warning in guides that hold many of them.
    constexpr std::string_view debut = "Pagesmith error: unknown mnemonic on line ";
    char texte[debut.size() + 16];
    std::memcpy(texte, debut.data(), debut.size());
    char* fin = std::to_chars(texte + debut.size(), texte + sizeof texte - 1, ligne).ptr;
    *fin++ = '\n';
    affiche(std::string_view(texte, static_cast<std::size_t>(fin - texte)));
}

// The first "/Main" of the target; else its first "/main"; else its first
// "/MAIN"; else null.
const char* trouvePrincipal(const char* cible) {
    const char* formes[3] = {nullptr, nullptr, nullptr};
    for (const char* p = std::strchr(cible, '/'); p != nullptr; p = std::strchr(p + 1, '/')) {
        const char* suite = p + 1;
        const int forme = std::strncmp(suite, "Main", 4) == 0   ? 0
                          : std::strncmp(suite, "main", 4) == 0 ? 1
                          : std::strncmp(suite, "MAIN", 4) == 0 ? 2
                                                                : -1;
        if (forme >= 0 && formes[forme] == nullptr) {
            formes[forme] = p;
        }
    }
    return formes[0] != nullptr ? formes[0] : formes[1] != nullptr ? formes[1] : formes[2];
}

// Writes a text without the bytes omis1 and omis2, in runs between them.
void ecritEnOmettant(const char* texte, char omis1, char omis2) {
    const char* debut = texte;
    const char* p = texte;
    for (; *p != '\0'; ++p) {
        if (*p == omis1 || *p == omis2) {
            ecritBloc(debut, static_cast<std::size_t>(p - debut));
            debut = p + 1;
        }
    }
    ecritBloc(debut, static_cast<std::size_t>(p - debut));
}

void ecritLien() {
    ecritChaine(" <A HREF=\"");
    const char* cible = motClef;
    const char* principal = trouvePrincipal(cible);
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
        ecritEnOmettant(cible, '"', '"');
        ecritChaine(".html");
    }
    ecritChaine("\">");
    ecritEnOmettant(chaine, '<', '>');
    ecritChaine("</A>");
}

// The tag of a style switch: "b", "ub", "u", "uu", "i", "ui", each in lower
// case or in capitals; empty for any other brace text.
std::string_view baliseDAttribut(const char* texte) {
    const bool majuscule = texte[0] >= 'A' && texte[0] <= 'Z';
    const char u = majuscule ? 'U' : 'u';
    const bool ferme = texte[0] == u && texte[1] != '\0';
    const char lettre = ferme ? texte[1] : texte[0];
    if (lettre == '\0' || texte[ferme ? 2 : 1] != '\0') {
        return {};
    }
    if (lettre == (majuscule ? 'B' : 'b')) {
        return ferme ? "</B>"sv : "<B>"sv;
    }
    if (lettre == u) {
        return ferme ? "</STRONG>"sv : "<STRONG>"sv;
    }
    if (lettre == (majuscule ? 'I' : 'i')) {
        return ferme ? "</I>"sv : "<I>"sv;
    }
    return {};
}

std::string_view baliseDeCouleur(const char* nom) {
    if (std::strcmp(nom, "shine") == 0 || std::strcmp(nom, "SHINE") == 0) {
        return "<FONT size=4 color=#FFFFFF>";
    }
    if (std::strcmp(nom, "shadow") == 0 || std::strcmp(nom, "SHADOW") == 0) {
        return "<FONT size=4 color=#000000>";
    }
    return {};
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
        ecritChaine(baliseDeCouleur(motClef));
        return;
    }
    litMotClefJusquaUneParenthese(1);
    ecritChaine(baliseDAttribut(motClef));
}

// Called right after an "@": reads the command that follows and acts on it.
void litMotClef() {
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
        avertitMnemonique(c);
        break;
    }
}

#ifndef PAGESMITH_CHEMIN_RAPIDE
#define PAGESMITH_CHEMIN_RAPIDE 1
#endif
// With the fast path, the plain text between two commands is found by
// scanning the guide buffer and copied to the page as one block; without it,
// every byte goes through the loop below. The pages are the same either way.
constexpr bool cheminRapide = PAGESMITH_CHEMIN_RAPIDE != 0;

// Copies the plain text at the current position of the guide buffer, up to
// the next "@" or backslash or the end of the buffer. Short runs, common in
// text dense in commands, are scanned byte by byte; longer ones with memchr.
void copieTexte() {
    constexpr std::size_t courte = 32;
    const unsigned char* debut = tamponGuide + positionGuide;
    const unsigned char* fin = tamponGuide + finTamponGuide;
    const unsigned char* p = debut;
    const unsigned char* finCourte =
        fin - debut > static_cast<std::ptrdiff_t>(courte) ? debut + courte : fin;
    while (p < finCourte && *p != '@' && *p != '\\') {
        ++p;
    }
    if (p == finCourte && p < fin) {
        const auto* arobase = static_cast<const unsigned char*>(
            std::memchr(p, '@', static_cast<std::size_t>(fin - p)));
        const unsigned char* finRun = arobase != nullptr ? arobase : fin;
        const auto* antislash = static_cast<const unsigned char*>(
            std::memchr(p, '\\', static_cast<std::size_t>(finRun - p)));
        p = antislash != nullptr ? antislash : finRun;
    }
    const auto longueur = static_cast<std::size_t>(p - debut);
    if (longueur != 0) {
        ecritBloc(reinterpret_cast<const char*>(debut), longueur);
        positionGuide += longueur;
    }
}

void convertitGuide() {
    for (;;) {
        if constexpr (cheminRapide) {
            copieTexte();
        }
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
    affiche(banniere);
    if (argc != 2 && argc != 3) {
        affiche(messageUsage);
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
