// The one rule of the names that Windows cannot hold (src/nomswindows.cpp),
// which the converter's Windows build, the collection's program and the web
// page's zip all use: each kind of name, and those that only look like one.
#include "nomswindows.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Hands over bytes and length separately, as the converter's call takes them. Both tests use it:
// the first checks its answers against the table, the second takes them as the reference for the
// web page's call.
LectureWindows lit(const std::string& nom) {
    return litCommeWindows(nom.data(), nom.size());
}

// Some rows fit two kinds and so fix which one wins: ".. " ends in a space yet counts as remonte,
// and "Con." ends in a dot yet counts as peripherique. A lone "." is finPerdue, not remonte.
TEST(WindowsNames, EachKindOfName) {
    const struct {
        const char* nom;
        LectureWindows lecture;
    } cas[] = {
        {"a.guide", LectureWindows::fichier},
        {"", LectureWindows::fichier},
        {"..", LectureWindows::remonte},
        {"...", LectureWindows::remonte},
        {". .", LectureWindows::remonte},
        {".. ", LectureWindows::remonte},
        {".", LectureWindows::finPerdue},
        {"CON", LectureWindows::peripherique},
        {"con.guide", LectureWindows::peripherique},
        {"Con.", LectureWindows::peripherique},
        {"con .guide", LectureWindows::peripherique},
        {"CONIN$", LectureWindows::peripherique},
        {"conin$.guide", LectureWindows::peripherique},
        {"ConOut$.x.y", LectureWindows::peripherique},
        {"PRN", LectureWindows::peripherique},
        {"aux", LectureWindows::peripherique},
        {"NUL.html", LectureWindows::peripherique},
        {"COM0", LectureWindows::peripherique},
        {"com9.guide", LectureWindows::peripherique},
        {"LPT1", LectureWindows::peripherique},
        {"com\xc2\xb9.guide", LectureWindows::peripherique},
        {"LPT\xc2\xb2", LectureWindows::peripherique},
        {"lpt\xc2\xb3.html", LectureWindows::peripherique},
        {"a?b", LectureWindows::caractere},
        {"a*b", LectureWindows::caractere},
        {"a<b", LectureWindows::caractere},
        {"a>b", LectureWindows::caractere},
        {"a|b", LectureWindows::caractere},
        {"a:b", LectureWindows::caractere},
        {"a\"b", LectureWindows::caractere},
        {"a\\b", LectureWindows::caractere},
        {"a\nb", LectureWindows::caractere},
        {"a\x1f", LectureWindows::caractere},
        {"a.", LectureWindows::finPerdue},
        {"a ", LectureWindows::finPerdue},
        // Names that only look like those.
        {"COM10", LectureWindows::fichier},
        {"COM\xc2\xb4", LectureWindows::fichier},
        {"COM\xb9", LectureWindows::fichier}, // not UTF-8: no superscript
        {"CONIN", LectureWindows::fichier},
        {"CONSOLE", LectureWindows::fichier},
        {"xNUL", LectureWindows::fichier},
        {"NULx.html", LectureWindows::fichier},
        {"a..b", LectureWindows::fichier},
        {"..a", LectureWindows::fichier},
        {"\xc3\x9c"
         "ber",
         LectureWindows::fichier},
        {"a\x7f", LectureWindows::fichier},
    };
    for (const auto& c : cas) {
        // Compared as integers, so a mismatch shows two numbers, with the name after them to
        // identify the row. The loop carries on after a failure.
        EXPECT_EQ(static_cast<int>(lit(c.nom)), static_cast<int>(c.lecture)) << c.nom;
    }
}

// What the web page calls, in the room that the module gives.
TEST(WindowsNames, TheWebPagesCallGivesTheSame) {
    for (const std::string nom :
         {"a.guide", "CONIN$.html", "com\xc2\xb9", "a?b.html", "a.", ".. "}) {
        // The name travels through a buffer that the module owns, so it must be copied in before
        // the call, which receives only the length. No terminator is written and earlier bytes
        // stay: after "CONIN$.html", the five bytes of "com\xc2\xb9" are still followed by
        // "$.html", so only the length marks the end.
        char* place = pagesmith_place_de_composant();
        nom.copy(place, nom.size());
        EXPECT_EQ(pagesmith_lecture_windows(nom.size()), static_cast<int>(lit(nom))) << nom;
    }
    EXPECT_EQ(pagesmith_taille_de_place(), taillePlaceDeComposant);
    // One more than the room holds. Nothing new is copied in, so the length alone has to give
    // caractere; the last name left there, ".. ", reads as remonte.
    EXPECT_EQ(pagesmith_lecture_windows(taillePlaceDeComposant + 1),
              static_cast<int>(LectureWindows::caractere));
}

} // namespace
