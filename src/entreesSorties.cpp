#include "entreesSorties.h"

#include <cstring>

std::FILE* fichierAmigaGuide = nullptr;
std::FILE* fichierHTML = nullptr;
std::int32_t ligneCourante = 0;
char motClef[tailleMot] = {};
char chaine[tailleMot] = {};
const char* repertoire = "";

unsigned char tamponGuide[tailleTamponGuide];
std::size_t positionGuide = 0;
std::size_t finTamponGuide = 0;

char tamponPage[tailleTamponPage];
std::size_t remplissagePage = 0;

// A word of 254 bytes is read whole; the reader stops once it has stored a
// byte at this index, which then gives way to the terminating zero.
constexpr int indexLimite = tailleMot - 1;

int remplitTamponGuide() {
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
        if (c == '\n') {
            ++ligneCourante;
        } else if (c != ' ' && c != '\t') {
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

static bool estBlanc(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The loop shared by the word readers. With guillemets, a double quote is
// dropped and flips the inside-quotes state, and a blank inside quotes does
// not end the word.
static int litMot(int debut, bool guillemets, bool finPermise) {
    int i = debut;
    bool dedans = false;
    for (;;) {
        const int c = litOctet();
        if (c == finDuGuide) {
            if (!finPermise) {
                sortie(messageErreurLecture);
            }
            motClef[i] = '\0';
            return finDuGuide;
        }
        if (c == '\n') {
            ++ligneCourante;
        }
        if (guillemets && c == '"') {
            dedans = !dedans;
            continue;
        }
        motClef[i++] = static_cast<char>(c);
        const bool arret = guillemets
                               ? (c == '\t' || c == '\n' || c == '\r' || (c == ' ' && !dedans))
                               : estBlanc(c);
        if (arret || i == indexLimite) {
            motClef[i - 1] = '\0';
            return arret ? c : limiteAtteinte;
        }
    }
}

int litMotClefJusquaUnEspace(int debut, bool finPermise) {
    return litMot(debut, false, finPermise);
}

int litMotClefJusquaUnEspaceEnSautantLesGuillemets(int debut) {
    return litMot(debut, true, false);
}

int litMotClefEntreGuillemets(int debut) {
    return litMot(debut, true, false);
}

int litMotClefJusquaUneParenthese(int debut) {
    int i = debut;
    for (;;) {
        const int c = litChar();
        motClef[i++] = static_cast<char>(c);
        if (c == '}' || i == indexLimite) {
            motClef[i - 1] = '\0';
            return c == '}' ? c : limiteAtteinte;
        }
    }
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
    int i = 0;
    while (i < indexLimite) {
        const int c = litChar();
        if (c == '"') {
            break;
        }
        chaine[i++] = static_cast<char>(c);
    }
    chaine[i] = '\0';
}

void videTamponPage() {
    const std::size_t n = remplissagePage;
    remplissagePage = 0;
    if (n != 0 && std::fwrite(tamponPage, 1, n, fichierHTML) != n) {
        sortie(messageErreurEcriture);
    }
}

void ecritBloc(const char* debut, std::size_t longueur) {
    if (fichierHTML == nullptr) {
        return;
    }
    if (longueur > tailleTamponPage - remplissagePage) {
        videTamponPage();
        if (longueur >= tailleTamponPage) {
            if (std::fwrite(debut, 1, longueur, fichierHTML) != longueur) {
                sortie(messageErreurEcriture);
            }
            return;
        }
    }
    std::memcpy(tamponPage + remplissagePage, debut, longueur);
    remplissagePage += longueur;
}

void ecritChaine(const char* texte) {
    ecritBloc(texte, std::strlen(texte));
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
