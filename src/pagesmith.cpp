// Pagesmith: converts one AmigaGuide document into HTML pages, one page per
// node.
//
// The guide is read once, from start to end. Plain text is copied to the page
// of the node being converted; an "@" hands control to the command
// dispatcher litMotClef, which reads the whole command and returns with the
// guide positioned right after it.

#include "entreesSorties.h"
#include "plateforme.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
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

bool estUneDesFormes(const char* mot, std::initializer_list<std::string_view> formes) {
    const std::string_view texte(mot);
    for (const std::string_view forme : formes) {
        if (texte == forme) {
            return true;
        }
    }
    return false;
}

// The node name nom in UTF-8, each byte above 127 as the ISO-8859-1
// character that it stands for, into vers, with its terminating zero.
void copieNomEnUtf8(char* vers, const char* nom) {
    for (const char* c = nom; *c != '\0'; ++c) {
        const auto octet = static_cast<unsigned char>(*c);
        if (octet < 0x80) {
            *vers++ = static_cast<char>(octet);
        } else {
            *vers++ = static_cast<char>(0xC0 | (octet >> 6));
            *vers++ = static_cast<char>(0x80 | (octet & 0x3F));
        }
    }
    *vers = '\0';
}

// The node name of the page being created, in UTF-8: a byte of the guide
// takes two at most.
char nomPage[2 * tailleMot];

const char* finDuComposant(const char* composant) {
    while (*composant != '\0' && !estUnSeparateur(*composant)) {
        ++composant;
    }
    return composant;
}

// Whether the component that the prefix's last component and the name's
// first one (up to finPremier) form where they meet is one that the system
// reads as a file or folder: the prefix "out/." and the name "./x" would
// climb there. When the name has one component, the page suffix ends it.
bool estUneJonctionSure(const char* nom, const char* finPremier) {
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
    char jonction[2 * tailleMot + suffixePage.size()];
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
bool estUnNomSur(const char* nom) {
    if (estUnSeparateur(nom[0]) || !estUnNomSurPourLeSysteme(nom)) {
        return false;
    }
    for (const char* composant = nom;;) {
        const char* fin = finDuComposant(composant);
        if (!estUnComposantSur(
                std::string_view(composant, static_cast<std::size_t>(fin - composant))) ||
            (composant == nom && !estUneJonctionSure(nom, fin))) {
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
void afficheChemin() {
    affiche(repertoire);
    affiche(nomPage);
    affiche(suffixePage);
}

// Ends the open page with its closing text and closes it; a failure is the
// write error.
void terminePage() {
    ecritChaine(finPage);
    fermePage();
}

// Whether the page of some node could not be created.
bool pageManquante = false;

// "@E..." or "@e...": the end of a node, or a word that only looks like one.
void litFinDeNoeud(int c) {
    motClef[0] = static_cast<char>(c);
    litMotClefJusquaUnEspace(1, true);
    if (estUneDesFormes(motClef, {"ENDNODE", "endnode", "Endnode", "EndNode"})) {
        if (fichierHTML != nullptr) {
            terminePage();
        }
        return;
    }
    ecritTexte(motClef);
}

// Creates the page of the node whose name is in nomPage. A page that cannot
// be created, or whose name is refused, costs that node alone: its text is
// dropped as text outside nodes is, and the run ends with status 1.
void creeLaPage() {
    if (estUnNomSur(nomPage)) {
        fichierHTML = creePage(repertoire, nomPage);
    }
    if (fichierHTML == nullptr) {
        affiche("Pagesmith error: Can't create file ");
        afficheChemin();
        affiche(" \n");
        pageManquante = true;
        return;
    }
    std::setvbuf(fichierHTML, nullptr, _IONBF, 0);
    affiche("Writing ");
    afficheChemin();
    affiche("\n");
}

// "@N..." or "@n...": the start of a node, or a word that only looks like
// one.
void litNoeud(int c) {
    motClef[0] = static_cast<char>(c);
    litMotClefJusquaUnEspace(1, true);
    sauteEspace();
    if (!estUneDesFormes(motClef, {"NODE", "node", "Node"})) {
        ecritTexte(motClef);
        return;
    }
    // A new node ends the one before, as readers of guides take it.
    if (fichierHTML != nullptr) {
        terminePage();
        affiche(messageSansFin);
    }

    const int finDuNom = litMotClefJusquaUnEspaceEnSautantLesGuillemets(0);
    copieNomEnUtf8(nomPage, motClef);
    creeLaPage();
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
    ecritTexte(motClef);
    ecritChaine(finTitre);
    ecritChaine(debutCorps);
}

// "@" followed by a character c, just read, that starts no command. The
// warning gives the line on which the "@" stands.
void avertitMnemonique(int c) {
    ecritChar('@');
    ecritCharTexte(static_cast<char>(c));
    const std::int64_t ligne = compteLignes() - (c == '\n' ? 1 : 0) + 1;
    // Composed and printed at once: printf would cost more than the rest of
    // the warning in guides that hold many of them.
    constexpr std::string_view debut = "Pagesmith error: unknown mnemonic on line ";
    char texte[debut.size() + 24];
    std::memcpy(texte, debut.data(), debut.size());
    char* fin = std::to_chars(texte + debut.size(), texte + sizeof texte - 1, ligne).ptr;
    *fin++ = '\n';
    affiche(std::string_view(texte, static_cast<std::size_t>(fin - texte)));
}

// The first "/Main" of the target; else its first "/main"; else its first
// "/MAIN"; else npos. One pass over the target's slashes.
std::size_t trouvePrincipal(std::string_view cible) {
    constexpr std::string_view formes[] = {"Main", "main", "MAIN"};
    std::size_t premiere[3] = {std::string_view::npos, std::string_view::npos,
                               std::string_view::npos};
    for (std::size_t barre = cible.find('/'); barre != std::string_view::npos;
         barre = cible.find('/', barre + 1)) {
        // Built by hand: substr would bring in the C++ library's exception.
        const std::string_view suite(cible.data() + barre + 1,
                                     std::min<std::size_t>(4, cible.size() - barre - 1));
        for (std::size_t f = 0; f < 3; ++f) {
            if (suite == formes[f] && premiere[f] == std::string_view::npos) {
                premiere[f] = barre;
            }
        }
    }
    return premiere[0] != std::string_view::npos   ? premiere[0]
           : premiere[1] != std::string_view::npos ? premiere[1]
                                                   : premiere[2];
}

bool estUnBlancOuUneFinDeLigne(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view sansBlancsALaFin(std::string_view texte) {
    while (!texte.empty() && estUnBlancOuUneFinDeLigne(texte.back())) {
        texte.remove_suffix(1);
    }
    return texte;
}

// A link's target names a node and may go on with a line of it: the digits
// after a blank or tab that stands outside double quotes. The node's name is
// what remains without them and without blanks and line ends at its end.
std::string_view nomDeLaCible(std::string_view cible) {
    cible = sansBlancsALaFin(cible);
    std::size_t debutNombre = cible.size();
    while (debutNombre > 0 && cible[debutNombre - 1] >= '0' && cible[debutNombre - 1] <= '9') {
        --debutNombre;
    }
    std::size_t debutBlancs = debutNombre;
    while (debutBlancs > 0 && (cible[debutBlancs - 1] == ' ' || cible[debutBlancs - 1] == '\t')) {
        --debutBlancs;
    }
    if (debutNombre == cible.size() || debutBlancs == debutNombre) {
        return cible;
    }
    std::size_t guillemets = 0;
    for (std::size_t i = 0; i < debutBlancs; ++i) {
        guillemets += cible[i] == '"' ? 1 : 0;
    }
    if (guillemets % 2 != 0) {
        return cible;
    }
    return sansBlancsALaFin(std::string_view(cible.data(), debutBlancs));
}

bool estUneLettre(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a browser reads the address as a URL of its own (a scheme such as
// "javascript:" or an Amiga volume such as "Work:", or another host after
// two slashes or backslashes) instead of a page beside this one. Tabs and
// line ends are dropped, and then the leading bytes up to the blank, as URL
// parsers do.
bool estUneAdresseAbsolue(std::string_view adresse) {
    const auto estUneBarre = [](char c) { return c == '/' || c == '\\'; };
    std::size_t lus = 0; // the bytes that count, so far
    char premier = '\0';
    bool schema = false; // a letter, then only letters, digits, "+", "-", "."
    for (const char c : adresse) {
        const auto octet = static_cast<unsigned char>(c);
        if (c == '\t' || c == '\n' || c == '\r' || (lus == 0 && octet <= ' ')) {
            continue;
        }
        ++lus;
        if (lus == 1) {
            premier = c;
            schema = estUneLettre(octet);
            continue;
        }
        if (lus == 2 && estUneBarre(premier) && estUneBarre(c)) {
            return true;
        }
        // Past that, only a scheme is left, and it needs a colon.
        if (lus == 2 && adresse.find(':') == std::string_view::npos) {
            return false;
        }
        if (schema && c == ':') {
            return true;
        }
        schema = schema && (estUneLettre(octet) || (octet >= '0' && octet <= '9') || c == '+' ||
                            c == '-' || c == '.');
        if (!schema) {
            return false;
        }
    }
    return false;
}

// The link's label, without "<" and ">", its "&" as the entity.
void ecritLibelle(const char* libelle) {
    const char* debut = libelle;
    const char* p = libelle;
    for (; *p != '\0'; ++p) {
        if (*p == '<' || *p == '>' || *p == '&') {
            ecritBloc(debut, static_cast<std::size_t>(p - debut));
            if (*p == '&') {
                ecritChaine(entiteHTML('&'));
            }
            debut = p + 1;
        }
    }
    ecritBloc(debut, static_cast<std::size_t>(p - debut));
}

// A byte of a link's address as a browser must read it to find the page
// named so: "&", "<" and ">" as entities; "%", "?", "#" and the backslash,
// which a browser reads as an escape, a query, a fragment and a slash, and
// the bytes above 127, as the percent-encoded UTF-8 of the ISO-8859-1
// character that they stand for. Every other byte as it is.
void ecritOctetDAdresse(char c) {
    constexpr char chiffres[] = "0123456789ABCDEF";
    const auto octet = static_cast<unsigned char>(c);
    if (octet >= 0x80) {
        // Two bytes, 110000xx then 10xxxxxx.
        const char code[] = {'%',
                             'C',
                             chiffres[octet >> 6],
                             '%',
                             chiffres[0x8 | ((octet >> 4) & 0x3)],
                             chiffres[octet & 0xF]};
        ecritBloc(code, sizeof code);
    } else if (c == '%' || c == '?' || c == '#' || c == '\\') {
        const char code[] = {'%', chiffres[octet >> 4], chiffres[octet & 0xF]};
        ecritBloc(code, sizeof code);
    } else {
        ecritCharTexte(c);
    }
}

void ecritLien() {
    // The address: the target's bytes without their double quotes, then
    // ".html"; or, for the main node of another guide, the guide's file name
    // in lower case.
    char adresse[tailleMot + suffixePage.size()];
    std::size_t longueur = 0;
    const std::string_view cible = nomDeLaCible(motClef);
    const std::size_t principal = trouvePrincipal(cible);
    const bool versUnAutreGuide = principal != std::string_view::npos;
    for (const char octet : std::string_view(cible.data(), std::min(principal, cible.size()))) {
        if (octet == '"') {
            continue;
        }
        adresse[longueur++] = versUnAutreGuide && octet >= 'A' && octet <= 'Z'
                                  ? static_cast<char>(octet - 'A' + 'a')
                                  : octet;
    }
    if (!versUnAutreGuide) {
        std::memcpy(adresse + longueur, suffixePage.data(), suffixePage.size());
        longueur += suffixePage.size();
    }
    const std::string_view texte(adresse, longueur);

    ecritChaine(" <A HREF=\"");
    if (estUneAdresseAbsolue(texte)) {
        ecritChaine("./");
    }
    for (const char octet : texte) {
        ecritOctetDAdresse(octet);
    }
    ecritChaine("\">");
    ecritLibelle(chaine);
    ecritChaine("</A>");
}

// The tag of a style switch: "b", "ub", "u", "uu", "i", "ui", each in lower
// case or in capitals; empty for any other brace text.
std::string_view baliseDAttribut(std::string_view texte) {
    const bool majuscule = !texte.empty() && texte[0] >= 'A' && texte[0] <= 'Z';
    const char u = majuscule ? 'U' : 'u';
    const bool ferme = texte.size() == 2 && texte[0] == u;
    if (texte.size() != (ferme ? 2U : 1U)) {
        return {};
    }
    const char lettre = texte.back();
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

std::string_view baliseDeCouleur(std::string_view nom) {
    if (nom == "shine" || nom == "SHINE") {
        return "<FONT size=4 color=#FFFFFF>";
    }
    // The text pen is the page's own text colour, which shadow also names.
    if (nom == "shadow" || nom == "SHADOW" || nom == "text" || nom == "TEXT") {
        return "<FONT size=4 color=#000000>";
    }
    return {};
}

// A brace text that begins at debut in the guide buffer, when its closing
// brace stands there, from depuis on, within a few bytes: the text, read
// where it lies and consumed with its brace. Otherwise, and for a text that
// holds a zero byte (which ends a word read into motClef), nothing is
// consumed and the answer is null; the caller then reads the text as usual.
const char* litAccoladeEnPlace(std::size_t debut, std::size_t depuis, std::size_t& longueur) {
    constexpr std::size_t court = 16;
    const std::size_t borne = std::min(finTamponGuide, depuis + court);
    for (std::size_t i = depuis; i < borne; ++i) {
        if (tamponGuide[i] == '}') {
            positionGuide = i + 1;
            longueur = i - debut;
            return reinterpret_cast<const char*>(tamponGuide + debut);
        }
        if (tamponGuide[i] == '\0') {
            return nullptr;
        }
    }
    return nullptr;
}

// The colour after "fg" or "FG", read where it lies when it can be; its tag.
void litCouleur(int d) {
    const std::size_t suite = positionGuide;
    const bool fgEnPlace =
        suite + 1 < finTamponGuide &&
        ((d == 'f' && tamponGuide[suite] == 'g') || (d == 'F' && tamponGuide[suite] == 'G')) &&
        estUnBlancOuUneFinDeLigne(static_cast<char>(tamponGuide[suite + 1]));
    if (fgEnPlace) {
        std::size_t longueur = 0;
        if (const char* nom = litAccoladeEnPlace(suite + 2, suite + 2, longueur)) {
            ecritChaine(baliseDeCouleur(std::string_view(nom, longueur)));
            return;
        }
    }
    motClef[0] = static_cast<char>(d);
    litMotClefJusquaUnEspace(1);
    if (std::strcmp(motClef, "fg") != 0 && std::strcmp(motClef, "FG") != 0) {
        return;
    }
    litMotClefJusquaUneParenthese(0);
    ecritChaine(baliseDeCouleur(motClef));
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
    if (d == 'F' || d == 'f') {
        litCouleur(d);
        return;
    }
    // The byte just read is the last one before positionGuide.
    std::size_t longueur = 0;
    if (const char* texte = litAccoladeEnPlace(positionGuide - 1, positionGuide, longueur)) {
        ecritChaine(baliseDAttribut(std::string_view(texte, longueur)));
        return;
    }
    motClef[0] = static_cast<char>(d);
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

// The bytes that end a run of plain text: the two that start a command or an
// escape, and the three that HTML reads as markup.
constexpr const char* finsDeTexte = "@\\&<>";

struct TableDesFinsDeTexte {
    bool fin[256] = {};
    constexpr TableDesFinsDeTexte() {
        for (const char* p = finsDeTexte; *p != '\0'; ++p) {
            fin[static_cast<unsigned char>(*p)] = true;
        }
    }
};
constexpr TableDesFinsDeTexte tableDesFinsDeTexte;

// For each byte of the block, all ones where it ends the plain text ("<" and
// ">" differ in one bit only).
auto finsDansLeBloc(const unsigned char* p) {
    Bloc octets;
    std::memcpy(&octets, p, sizeof octets);
    return (octets == '@') | (octets == '\\') | (octets == '&') | ((octets | 2) == '>');
}

// Whether two blocks, from p on, hold a byte that ends the plain text.
bool finitLeTexte(const unsigned char* p) {
    const auto trouve = finsDansLeBloc(p) | finsDansLeBloc(p + sizeof(Bloc));
    std::uint64_t moities[2];
    std::memcpy(moities, &trouve, sizeof moities);
    return (moities[0] | moities[1]) != 0;
}

// The first byte from p on that ends the plain text, or fin: tested two
// blocks at a time, then byte by byte.
const unsigned char* trouveFinDeTexte(const unsigned char* p, const unsigned char* fin) {
    while (fin - p >= static_cast<std::ptrdiff_t>(2 * sizeof(Bloc)) && !finitLeTexte(p)) {
        p += 2 * sizeof(Bloc);
    }
    while (p < fin && !tableDesFinsDeTexte.fin[*p]) {
        ++p;
    }
    return p;
}

// Copies the plain text at the current position of the guide buffer, up to
// the next byte that ends it or the end of the buffer.
void copieTexte() {
    const unsigned char* debut = tamponGuide + positionGuide;
    const unsigned char* p = trouveFinDeTexte(debut, tamponGuide + finTamponGuide);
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
            ecritCharTexte(static_cast<char>(litChar()));
            break;
        default:
            ecritCharTexte(static_cast<char>(c));
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    preparePeripheriques();
    prepareArguments(argc, argv);
    affiche(banniere);
    if (argc != 2 && argc != 3) {
        affiche(messageUsage);
        consoleEnEchec();
        return statutUsage;
    }
    if (argc == 3) {
        repertoire = argv[2];
    }
    fichierAmigaGuide = ouvreGuide(argv[1]);
    if (fichierAmigaGuide == nullptr) {
        affiche("Pagesmith error: can't open file ");
        affiche(argv[1]);
        affiche("\n");
        consoleEnEchec();
        return statutErreur;
    }
    std::setvbuf(fichierAmigaGuide, nullptr, _IONBF, 0);

    convertitGuide();

    std::fclose(fichierAmigaGuide);
    fichierAmigaGuide = nullptr;
    if (fichierHTML != nullptr) {
        fermePage();
    }
    // The pages are all written; a page that could not be created, or a
    // console that failed on the way, still makes the run a failure.
    const bool consoleEchouee = consoleEnEchec();
    return pageManquante || consoleEchouee ? statutErreur : 0;
}
