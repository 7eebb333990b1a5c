// What Windows does.
#include "plateforme.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

EtatConsole prepareConsole() {
    // A process started without a console has no handle for it; the C
    // library keeps the console's number for it all the same, so no page
    // takes its place.
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    if (console == nullptr || console == INVALID_HANDLE_VALUE) {
        return EtatConsole::absente;
    }
    // Binary mode: the console's line feeds stay line feeds, as on every
    // other system, so that logs compare byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    // Anything but a console window (a file, a pipe, NUL) is written in
    // blocks, as the C library does elsewhere, rather than one system call
    // per line.
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0) {
        std::setvbuf(stdout, nullptr, _IOFBF, 64 * 1024);
        return EtatConsole::fichier;
    }
    return EtatConsole::terminal;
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

// Opens a file named in UTF-8 with the given mode; null on failure.
static std::FILE* ouvre(const char* chemin, const wchar_t* mode) {
    wchar_t* large = enUtf16(chemin);
    if (large == nullptr) {
        return nullptr;
    }
    std::FILE* fichier = _wfopen(large, mode);
    std::free(large);
    return fichier;
}

std::FILE* ouvreGuide(const char* chemin) {
    return ouvre(chemin, L"rb");
}

std::FILE* creePage(const char* chemin) {
    return ouvre(chemin, L"wb+");
}

static char enMajuscule(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a component (in UTF-8), without its extension and the dots and
// blanks that Windows drops at its end, is a device: CON, PRN, AUX, NUL,
// COM1 to COM9 or LPT1 to LPT9 (also with the superscript digits 1 to 3),
// in any case.
static bool estUnPeripherique(std::string_view composant) {
    std::string_view base = composant;
    const std::size_t point = composant.find('.');
    if (point != std::string_view::npos) {
        base.remove_suffix(base.size() - point);
    }
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) {
        base.remove_suffix(1);
    }
    if (base.size() < 3 || base.size() > 5) {
        return false;
    }
    char debut[4] = {enMajuscule(base[0]), enMajuscule(base[1]), enMajuscule(base[2]), '\0'};
    const std::string_view nom(debut, 3);
    const std::string_view numero(base.data() + 3, base.size() - 3);
    if (numero.empty()) {
        return nom == "CON" || nom == "PRN" || nom == "AUX" || nom == "NUL";
    }
    const bool chiffre = (numero.size() == 1 && numero[0] >= '1' && numero[0] <= '9') ||
                         numero == "\xC2\xB9" || numero == "\xC2\xB2" || numero == "\xC2\xB3";
    return chiffre && (nom == "COM" || nom == "LPT");
}

// Whether a component climbs: made of dots and blanks only, with two dots or
// more (Windows drops the dots and blanks at its end, so ".. " and "..." are
// read as "..").
static bool remonte(std::string_view composant) {
    int points = 0;
    for (const char c : composant) {
        if (c == '.') {
            ++points;
        } else if (c != ' ') {
            return false;
        }
    }
    return points >= 2;
}

// A backslash is a separator as the slash is (one at the start names a root
// or another machine).
bool estUnSeparateur(char c) {
    return c == '/' || c == '\\';
}

bool estUnComposantSur(std::string_view composant) {
    return !remonte(composant) && !estUnPeripherique(composant);
}

bool estUnNomSurPourLeSysteme(const char* nom) {
    return std::strchr(nom, ':') == nullptr;
}
