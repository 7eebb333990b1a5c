// What Windows does.
#include "plateforme.h"

#include "nomswindows.h"

#include <cstdint>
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

// The file that the guide is, by volume and file index, so that no page is
// created over it; known only when the system gave an index (some network
// file systems give every file the index 0).
static BY_HANDLE_FILE_INFORMATION identiteDuGuide{};
static bool guideIdentifie = false;

static bool identite(HANDLE fichier, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(fichier, &info) != 0;
}

std::FILE* ouvreGuide(const char* chemin) {
    wchar_t* large = enUtf16(chemin);
    if (large == nullptr) {
        return nullptr;
    }
    std::FILE* guide = _wfopen(large, L"rb");
    std::free(large);
    if (guide != nullptr) {
        guideIdentifie =
            identite(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(guide))), identiteDuGuide) &&
            (identiteDuGuide.nFileIndexHigh | identiteDuGuide.nFileIndexLow) != 0;
    }
    return guide;
}

std::FILE* creePage(const char* chemin) {
    wchar_t* large = enUtf16(chemin);
    if (large == nullptr) {
        return nullptr;
    }
    // Opened without emptying it, so that the file can be compared with the
    // guide first: only a file that is not the guide is emptied.
    const HANDLE fichier = CreateFileW(large, GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::free(large);
    if (fichier == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    bool estLeGuide = false;
    if (guideIdentifie) {
        BY_HANDLE_FILE_INFORMATION info{};
        estLeGuide = !identite(fichier, info) ||
                     (info.dwVolumeSerialNumber == identiteDuGuide.dwVolumeSerialNumber &&
                      info.nFileIndexHigh == identiteDuGuide.nFileIndexHigh &&
                      info.nFileIndexLow == identiteDuGuide.nFileIndexLow);
    }
    // Only a file on a disk is emptied; a device or a pipe has nothing to
    // empty.
    if (estLeGuide || (GetFileType(fichier) == FILE_TYPE_DISK && SetEndOfFile(fichier) == 0)) {
        CloseHandle(fichier);
        return nullptr;
    }
    const int descripteur = _open_osfhandle(reinterpret_cast<intptr_t>(fichier), _O_BINARY);
    if (descripteur < 0) {
        CloseHandle(fichier);
        return nullptr;
    }
    std::FILE* page = _fdopen(descripteur, "wb+");
    if (page == nullptr) {
        _close(descripteur);
    }
    return page;
}

// A backslash is a separator as the slash is (one at the start names a root
// or another machine).
bool estUnSeparateur(char c) {
    return c == '/' || c == '\\';
}

// A component that climbs (".." and what Windows reads as "..", such as
// ".. " and "...") or that is a device, by the one rule of names that
// Windows cannot hold; a character that it forbids is left to Windows, which
// refuses to create the page, and so are the dots and blanks that it drops
// at a component's end.
bool estUnComposantSur(std::string_view composant) {
    const LectureWindows lecture = litCommeWindows(composant.data(), composant.size());
    return lecture != LectureWindows::remonte && lecture != LectureWindows::peripherique;
}

bool estUnNomSurPourLeSysteme(const char* nom) {
    return std::strchr(nom, ':') == nullptr;
}
