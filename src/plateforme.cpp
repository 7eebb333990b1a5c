#include "plateforme.h"

#include <cstdlib>
#include <cstring>

#ifndef _WIN32

#include <csignal>

#include <unistd.h>

bool prepareConsole() {
    std::signal(SIGPIPE, SIG_IGN);
    return isatty(STDOUT_FILENO) != 0;
}

void prepareArguments(int& /*argc*/, char**& /*argv*/) {}

std::FILE* ouvreGuide(const char* chemin) {
    return std::fopen(chemin, "rb");
}

#ifdef __EMSCRIPTEN__
// The web page's file system names files in UTF-8: each of the name's bytes
// is given as the ISO-8859-1 character it stands for, as on Windows.
constexpr std::size_t octetsParOctetDuNom = 2;
static char* copieNom(char* vers, const char* nom) {
    for (const char* c = nom; *c != '\0'; ++c) {
        const auto octet = static_cast<unsigned char>(*c);
        if (octet < 0x80) {
            *vers++ = static_cast<char>(octet);
        } else {
            *vers++ = static_cast<char>(0xC0 | (octet >> 6));
            *vers++ = static_cast<char>(0x80 | (octet & 0x3F));
        }
    }
    return vers;
}
#else
// The bytes as they are: a name is whatever bytes the guide gives.
constexpr std::size_t octetsParOctetDuNom = 1;
static char* copieNom(char* vers, const char* nom) {
    const std::size_t longueur = std::strlen(nom);
    std::memcpy(vers, nom, longueur);
    return vers + longueur;
}
#endif

std::FILE* creePage(const char* repertoire, const char* nom) {
    const std::size_t longueurRepertoire = std::strlen(repertoire);
    const std::size_t longueurSuffixe = suffixePage.size();
    char* chemin = static_cast<char*>(std::malloc(
        longueurRepertoire + octetsParOctetDuNom * std::strlen(nom) + longueurSuffixe + 1));
    if (chemin == nullptr) {
        return nullptr;
    }
    std::memcpy(chemin, repertoire, longueurRepertoire);
    char* p = copieNom(chemin + longueurRepertoire, nom);
    std::memcpy(p, suffixePage.data(), longueurSuffixe);
    p[longueurSuffixe] = '\0';
    std::FILE* page = std::fopen(chemin, "wb+");
    std::free(chemin);
    return page;
}

// The common rule is the whole rule here: any other byte is part of a file
// name.
bool estUnNomSurPourLeSysteme(const char* /*nom*/) {
    return true;
}

#else

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

bool prepareConsole() {
    // Binary mode: the console's line feeds stay line feeds, as on every
    // other system, so that logs compare byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    // Anything but a console window (a file, a pipe, NUL) is written in
    // blocks, as the C library does elsewhere, rather than one system call
    // per line.
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) {
        std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
        return false;
    }
    return true;
}

// A text in UTF-8 as UTF-16, in memory from malloc; null if it cannot be.
static wchar_t* enUtf16(const char* texte) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, texte, -1, nullptr, 0);
    if (n <= 0) {
        return nullptr;
    }
    auto* large = static_cast<wchar_t*>(std::malloc(static_cast<std::size_t>(n) * sizeof(wchar_t)));
    if (large != nullptr) {
        MultiByteToWideChar(CP_UTF8, 0, texte, -1, large, n);
    }
    return large;
}

void prepareArguments(int& argc, char**& argv) {
    int n = 0;
    wchar_t** larges = CommandLineToArgvW(GetCommandLineW(), &n);
    if (larges == nullptr) {
        return;
    }
    auto** textes =
        static_cast<char**>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(char*)));
    if (textes == nullptr) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int taille =
            WideCharToMultiByte(CP_UTF8, 0, larges[i], -1, nullptr, 0, nullptr, nullptr);
        textes[i] =
            static_cast<char*>(std::malloc(static_cast<std::size_t>(taille > 0 ? taille : 1)));
        if (textes[i] == nullptr) {
            return;
        }
        textes[i][0] = '\0';
        WideCharToMultiByte(CP_UTF8, 0, larges[i], -1, textes[i], taille, nullptr, nullptr);
    }
    LocalFree(larges);
    argc = n;
    argv = textes;
}

std::FILE* ouvreGuide(const char* chemin) {
    wchar_t* large = enUtf16(chemin);
    if (large == nullptr) {
        return nullptr;
    }
    std::FILE* guide = _wfopen(large, L"rb");
    std::free(large);
    return guide;
}

std::FILE* creePage(const char* repertoire, const char* nom) {
    // The prefix is the command line's text; the name is the guide's bytes,
    // each the character of the same number in ISO-8859-1.
    wchar_t* debut = enUtf16(repertoire);
    if (debut == nullptr) {
        return nullptr;
    }
    const std::size_t longueurRepertoire = wcslen(debut);
    const std::size_t longueurNom = std::strlen(nom);
    const std::size_t longueurSuffixe = suffixePage.size();
    auto* chemin = static_cast<wchar_t*>(std::realloc(
        debut, (longueurRepertoire + longueurNom + longueurSuffixe + 1) * sizeof(wchar_t)));
    if (chemin == nullptr) {
        std::free(debut);
        return nullptr;
    }
    wchar_t* p = chemin + longueurRepertoire;
    for (const char* c = nom; *c != '\0'; ++c) {
        *p++ = static_cast<unsigned char>(*c);
    }
    for (const char c : suffixePage) {
        *p++ = static_cast<unsigned char>(c);
    }
    *p = L'\0';
    std::FILE* page = _wfopen(chemin, L"wb+");
    std::free(chemin);
    return page;
}

static char enMajuscule(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a component, without its extension and the dots and blanks that
// Windows drops at its end, is a device: CON, PRN, AUX, NUL, COM1 to COM9 or
// LPT1 to LPT9 (also with the superscript digits 1 to 3), in any case.
static bool estUnPeripherique(const char* debut, const char* fin) {
    const char* finBase = debut;
    while (finBase < fin && *finBase != '.') {
        ++finBase;
    }
    while (finBase > debut && (finBase[-1] == ' ' || finBase[-1] == '.')) {
        --finBase;
    }
    const std::size_t longueur = static_cast<std::size_t>(finBase - debut);
    char base[4];
    if (longueur != 3 && longueur != 4) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        base[i] = enMajuscule(debut[i]);
    }
    base[3] = '\0';
    if (longueur == 3) {
        return std::strcmp(base, "CON") == 0 || std::strcmp(base, "PRN") == 0 ||
               std::strcmp(base, "AUX") == 0 || std::strcmp(base, "NUL") == 0;
    }
    const auto chiffre = static_cast<unsigned char>(debut[3]);
    const bool numero =
        (chiffre >= '1' && chiffre <= '9') || chiffre == 0xB9 || chiffre == 0xB2 || chiffre == 0xB3;
    return numero && (std::strcmp(base, "COM") == 0 || std::strcmp(base, "LPT") == 0);
}

// Whether a component climbs: made of dots and blanks only, with two dots or
// more (Windows drops the dots and blanks at its end, so ".. " and "..." are
// read as "..").
static bool remonte(const char* debut, const char* fin) {
    int points = 0;
    for (const char* p = debut; p < fin; ++p) {
        if (*p == '.') {
            ++points;
        } else if (*p != ' ') {
            return false;
        }
    }
    return points >= 2;
}

bool estUnNomSurPourLeSysteme(const char* nom) {
    // A backslash is a separator as the slash is; one at the start names a
    // root or another machine, a colon a drive or a file's stream.
    if (nom[0] == '\\' || std::strchr(nom, ':') != nullptr) {
        return false;
    }
    const char* debut = nom;
    for (;;) {
        const char* fin = debut;
        while (*fin != '\0' && *fin != '/' && *fin != '\\') {
            ++fin;
        }
        if (remonte(debut, fin) || estUnPeripherique(debut, fin)) {
            return false;
        }
        if (*fin == '\0') {
            return true;
        }
        debut = fin + 1;
    }
}

#endif
