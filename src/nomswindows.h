// The names that Windows cannot hold, decided in one place: the converter's
// Windows build refuses a node name by it (plateforme_windows.cpp), the
// collection's program refuses a guide's folder by it on every system
// (site/collection.cpp), and the web page warns by it of the zip's entries
// that Windows cannot extract (web/site.js calls it in the collection's
// WebAssembly module). A plain function over bytes: no heap, no library.
#pragma once

#include <cstddef>

// What Windows makes of one component of a path (a file or folder name, in
// UTF-8).
enum class LectureWindows {
    fichier,      // a file or folder of that name
    remonte,      // dots and blanks alone, two dots or more: read as ".."
    peripherique, // a device: CON, CONIN$, CONOUT$, PRN, AUX, NUL, COM0 to
                  // COM9, LPT0 to LPT9, COM¹ to COM³, LPT¹ to LPT³, in any
                  // case, with or without an extension, and with the dots
                  // and blanks that Windows drops at its end
    caractere,    // a byte below 32, or one of < > : " / \ | ? *, which no
                  // file name holds
    finPerdue,    // it ends in a dot or a blank, which Windows drops
};

// The first of those that the component is, in that order; fichier when
// Windows holds it as it is.
LectureWindows litCommeWindows(const char* octets, std::size_t longueur);

// litCommeWindows for the web page, which calls it in an instance of the
// collection's WebAssembly module that it does not start (web/site.js): the
// component is first written to the room that pagesmith_place_de_composant
// gives, of pagesmith_taille_de_place bytes; gives the LectureWindows as a
// number (0: fichier).
constexpr std::size_t taillePlaceDeComposant = 1024;
extern "C" char* pagesmith_place_de_composant();
extern "C" std::size_t pagesmith_taille_de_place();
extern "C" int pagesmith_lecture_windows(std::size_t longueur);
