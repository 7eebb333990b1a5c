#include "entreesSorties.h"

#include "plateforme.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::FILE* fichierAmigaGuide = nullptr;
std::FILE* fichierHTML = nullptr;
std::int64_t ligneCourante = 0;
char motClef[tailleMot] = {};
char chaine[tailleMot] = {};
const char* repertoire = "";

unsigned char tamponGuide[tailleTamponGuide];
std::size_t positionGuide = 0;
std::size_t finTamponGuide = 0;
// Where in the guide buffer the line count stopped.
static std::size_t positionLignes = 0;

char tamponPage[tailleTamponPage];
std::size_t remplissagePage = 0;

// A word of 254 bytes is read whole; the reader stops once it has stored a
// byte at this index, which then gives way to the terminating zero.
constexpr int indexLimite = tailleMot - 1;

// The line feeds in [p, fin), counted sixteen bytes at a time: each lane of a
// vector counts the line feeds of its column, for at most 255 blocks, then
// the lanes are added up.
static std::uint32_t compteSauts(const unsigned char* p, const unsigned char* fin) {
    std::uint32_t sauts = 0;
    while (fin - p >= static_cast<std::ptrdiff_t>(sizeof(Bloc))) {
        const auto blocs = std::min<std::ptrdiff_t>((fin - p) / sizeof(Bloc), 255);
        Bloc parColonne{};
        for (std::ptrdiff_t i = 0; i < blocs; ++i, p += sizeof(Bloc)) {
            Bloc octets;
            std::memcpy(&octets, p, sizeof octets);
            // A comparison gives 0xFF, that is minus one, where it holds.
            parColonne -= reinterpret_cast<Bloc>(octets == '\n');
        }
        for (std::size_t i = 0; i < sizeof(Bloc); ++i) {
            sauts += parColonne[i];
        }
    }
    for (; p < fin; ++p) {
        sauts += *p == '\n' ? 1 : 0;
    }
    return sauts;
}

std::int64_t compteLignes() {
    ligneCourante += compteSauts(tamponGuide + positionLignes, tamponGuide + positionGuide);
    positionLignes = positionGuide;
    return ligneCourante;
}

int remplitTamponGuide() {
    compteLignes();
    positionLignes = 0;
    positionGuide = 0;
    finTamponGuide = std::fread(tamponGuide, 1, tailleTamponGuide, fichierAmigaGuide);
    if (finTamponGuide == 0) {
        if (std::ferror(fichierAmigaGuide) != 0) {
            sortie(messageErreurLecture);
        }
        return finDuGuide;
    }
    positionGuide = 1;
    return tamponGuide[0];
}

void sauteEspace() {
    for (;;) {
        const int c = litOctet();
        if (c == finDuGuide) {
            return;
        }
        if (c != ' ' && c != '\t' && c != '\n') {
            repousseOctet();
            return;
        }
    }
}

void sauteEspaceTabulations() {
    for (;;) {
        const int c = litOctet();
        if (c == finDuGuide) {
            return;
        }
        if (c != ' ' && c != '\t') {
            repousseOctet();
            return;
        }
    }
}

// Makes sure that the guide buffer holds at least one unread byte; false at
// the end of the guide.
static bool remplitSiVide() {
    if (positionGuide < finTamponGuide) {
        return true;
    }
    if (remplitTamponGuide() == finDuGuide) {
        return false;
    }
    positionGuide = 0;
    return true;
}

// Classes of bytes for the word readers.
enum : unsigned char { blanc = 1, arretToujours = 2, guillemet = 4 };

struct TableDesOctets {
    unsigned char classe[256] = {};
    constexpr TableDesOctets() {
        classe[static_cast<unsigned char>(' ')] = blanc;
        classe[static_cast<unsigned char>('\t')] = blanc | arretToujours;
        classe[static_cast<unsigned char>('\n')] = blanc | arretToujours;
        classe[static_cast<unsigned char>('\r')] = blanc | arretToujours;
        classe[static_cast<unsigned char>('"')] = guillemet;
    }
};

constexpr TableDesOctets tableDesOctets;

// The loop shared by the word readers that stop at blanks, straight from the
// buffer. The word ends at a blank, tab, line feed or carriage return
// (consumed, not stored) or once a byte has been stored at indexLimite - 1.
// With guillemets, a double quote is dropped and flips the inside-quotes
// state, and a blank inside quotes does not end the word.
template <bool guillemets> int litMot(int debut, bool finPermise) {
    int i = debut;
    bool dedans = false;
    for (;;) {
        if (!remplitSiVide()) {
            if (!finPermise) {
                sortie(messageErreurLecture);
            }
            motClef[i] = '\0';
            return finDuGuide;
        }
        // Each byte read stores at most one, so the word cannot reach the
        // limit before this bound.
        std::size_t position = positionGuide;
        const std::size_t borne =
            std::min(finTamponGuide, position + static_cast<std::size_t>(indexLimite - i));
        while (position < borne) {
            const unsigned char c = tamponGuide[position++];
            const unsigned char classe = tableDesOctets.classe[c];
            if (classe != 0) {
                if (guillemets && (classe & guillemet) != 0) {
                    dedans = !dedans;
                    continue;
                }
                if ((classe & blanc) != 0 && !(dedans && (classe & arretToujours) == 0)) {
                    positionGuide = position;
                    motClef[i] = '\0';
                    return c;
                }
            }
            motClef[i++] = static_cast<char>(c);
        }
        positionGuide = position;
        if (i == indexLimite) {
            motClef[i - 1] = '\0';
            return limiteAtteinte;
        }
    }
}

int litMotClefJusquaUnEspace(int debut, bool finPermise) {
    return litMot<false>(debut, finPermise);
}

int litMotClefJusquaUnEspaceEnSautantLesGuillemets(int debut) {
    return litMot<true>(debut, false);
}

int litMotClefEntreGuillemets(int debut) {
    return litMot<true>(debut, false);
}

struct Copie {
    std::size_t fin;  // the index after the last byte stored
    bool arretTrouve; // whether the stop byte ended the copy
};

// Copies the guide into vers from index i up to the byte arret (consumed, not
// stored) or until index indexLimite - 1 has been filled, found with memchr
// run by run.
static Copie copieJusqua(char* vers, std::size_t i, unsigned char arret) {
    while (i < static_cast<std::size_t>(indexLimite)) {
        if (!remplitSiVide()) {
            sortie(messageErreurLecture);
        }
        const unsigned char* source = tamponGuide + positionGuide;
        const std::size_t dispo = std::min(finTamponGuide - positionGuide, indexLimite - i);
        const auto* fin = static_cast<const unsigned char*>(std::memchr(source, arret, dispo));
        const std::size_t n = fin != nullptr ? static_cast<std::size_t>(fin - source) : dispo;
        std::memcpy(vers + i, source, n);
        i += n;
        positionGuide += n;
        if (fin != nullptr) {
            ++positionGuide;
            return {i, true};
        }
    }
    return {i, false};
}

int litMotClefJusquaUneParenthese(int debut) {
    const Copie copie = copieJusqua(motClef, static_cast<std::size_t>(debut), '}');
    if (copie.arretTrouve) {
        motClef[copie.fin] = '\0';
        return '}';
    }
    // The byte stored last, at the limit, gives way to the terminating zero.
    motClef[copie.fin - 1] = '\0';
    return limiteAtteinte;
}

void litChaine() {
    const int premier = litOctet();
    if (premier == finDuGuide) {
        sortie(messageErreurLecture);
    }
    if (premier != '"') {
        repousseOctet();
        chaine[0] = '\0';
        return;
    }
    // A label keeps all the bytes it stored, up to indexLimite of them; past
    // that its rest and closing quote stay in the guide.
    chaine[copieJusqua(chaine, 0, '"').fin] = '\0';
}

void videTamponPage() {
    const std::size_t n = remplissagePage;
    remplissagePage = 0;
    if (n != 0 && std::fwrite(tamponPage, 1, n, fichierHTML) != n) {
        sortie(messageErreurEcriture);
    }
}

void ecritBlocLong(const char* debut, std::size_t longueur) {
    if (fichierHTML == nullptr) {
        return;
    }
    // A long block (a run of plain text) is written from where it lies,
    // after what the buffer holds, rather than copied through the buffer.
    if (longueur >= blocDirect) {
        videTamponPage();
        if (std::fwrite(debut, 1, longueur, fichierHTML) != longueur) {
            sortie(messageErreurEcriture);
        }
        return;
    }
    if (longueur > tailleTamponPage - remplissagePage) {
        videTamponPage();
    }
    std::memcpy(tamponPage + remplissagePage, debut, longueur);
    remplissagePage += longueur;
}

void ecritTexte(std::string_view texte) {
    std::size_t debut = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const std::string_view entite = entiteHTML(texte[i]);
        if (!entite.empty()) {
            ecritBloc(texte.data() + debut, i - debut);
            ecritChaine(entite);
            debut = i + 1;
        }
    }
    ecritBloc(texte.data() + debut, texte.size() - debut);
}

void fermePage() {
    videTamponPage();
    std::FILE* page = fichierHTML;
    fichierHTML = nullptr;
    if (std::fclose(page) != 0) {
        sortie(messageErreurEcriture);
    }
}

void abandonnePage() {
    std::FILE* page = fichierHTML;
    if (page == nullptr) {
        return;
    }
    fichierHTML = nullptr;
    if (remplissagePage != 0) {
        std::fwrite(tamponPage, 1, remplissagePage, page);
        remplissagePage = 0;
    }
    std::fclose(page);
}

// Whether someone watches the console (a terminal): then each line is
// written out as soon as it ends.
static bool consoleInteractive = false;
// Whether the run started without a console: nothing printed reaches anyone.
static bool consoleAbsente = false;

void preparePeripheriques() {
    const EtatConsole etat = prepareConsole();
    consoleInteractive = etat == EtatConsole::terminal;
    consoleAbsente = etat == EtatConsole::absente;
}

// The console's lines are gathered here and written in blocks: one library
// call per block rather than one per piece of a line.
constexpr std::size_t tailleTamponConsole = 4096;
static char tamponConsole[tailleTamponConsole];
static std::size_t remplissageConsole = 0;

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

bool consoleEnEchec() {
    videTamponConsole();
    return std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || consoleAbsente;
}

void sortie(const char* message) {
    if (message != nullptr) {
        affiche(message);
        affiche("\n");
    }
    if (fichierAmigaGuide != nullptr) {
        std::fclose(fichierAmigaGuide);
        fichierAmigaGuide = nullptr;
    }
    abandonnePage();
    consoleEnEchec();
    std::exit(statutErreur);
}
