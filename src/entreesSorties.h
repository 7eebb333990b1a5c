// The process-wide state of the converter and the routines that read the
// guide and write the pages, one character (or one run of plain text) at a
// time.
//
// The guide is read through a fixed buffer that is refilled in blocks; a page
// is written through a fixed buffer that is flushed in blocks. Both buffers
// live for the whole run, so nothing is allocated per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

// Size of the keyword and label buffers: a word holds at most 255 bytes and
// its terminating zero.
constexpr int tailleMot = 256;

// Returned by the raw readers at the end of the guide.
constexpr int finDuGuide = -1;

// The guide; opened by main, closed at the end of the run or by sortie.
extern std::FILE* fichierAmigaGuide;
// The page of the node being converted; null outside nodes.
extern std::FILE* fichierHTML;
// Line feeds consumed from the guide, up to where compteLignes last counted.
extern std::int64_t ligneCourante;
// The word that a reader has just read.
extern char motClef[tailleMot];
// The quoted label of a link.
extern char chaine[tailleMot];
// The output prefix, verbatim from the command line; never null.
extern const char* repertoire;

constexpr const char* messageErreurLecture = "Pagesmith error: read error.\n";
constexpr const char* messageErreurEcriture = "Pagesmith error: write error.\n";

// Exit statuses: a run that met a fatal condition or could not write its
// console, and a command line of the wrong length.
constexpr int statutErreur = 1;
constexpr int statutUsage = 2;

// Sets up the standard streams and the console, before anything is opened
// or printed.
void preparePeripheriques();
// Prints a text on the console (standard output). A console that cannot be
// written does not stop the run; consoleEnEchec tells it at the end.
void affiche(std::string_view texte);
// Writes out what the console holds and tells whether any of it could not
// be written.
bool consoleEnEchec();

// Prints the message (when given) followed by a line feed, closes the guide,
// writes out what the open page holds so far and closes it without its
// closing text, and ends the process with status 1.
[[noreturn]] void sortie(const char* message);

// --- Reading -------------------------------------------------------------

constexpr std::size_t tailleTamponGuide = 64 * 1024;
// Sixteen bytes of the guide, as the compiler's vector type, for the loops
// that test many bytes at once.
using Bloc = unsigned char __attribute__((vector_size(16)));
extern unsigned char tamponGuide[tailleTamponGuide];
extern std::size_t positionGuide;
extern std::size_t finTamponGuide;

// The number of line feeds consumed from the guide so far. Lines are counted
// from the buffer when the number is needed (and before each refill), so a
// line feed that is read and given back is not counted, and nothing is
// counted per character.
std::int64_t compteLignes();

// Refills the guide buffer and returns its first byte, or finDuGuide at the
// end of the guide. A failed read is the read error.
int remplitTamponGuide();

// The next byte of the guide, or finDuGuide; counts nothing.
inline int litOctet() {
    if (positionGuide < finTamponGuide) {
        return tamponGuide[positionGuide++];
    }
    return remplitTamponGuide();
}

// Gives back the byte that litOctet has just returned (never finDuGuide).
inline void repousseOctet() {
    --positionGuide;
}

// The next character of the guide; the end of the guide is the read error.
inline int litChar() {
    const int c = litOctet();
    if (c == finDuGuide) {
        sortie(messageErreurLecture);
    }
    return c;
}

// Skips blanks, tabs and line feeds, then gives back the next byte.
void sauteEspace();
// Skips blanks and tabs, then gives back the next byte (a line feed too).
void sauteEspaceTabulations();

// Returned by a word reader whose word was cut at the 255-byte limit.
constexpr int limiteAtteinte = -2;

// The word readers fill motClef from the given index and return the
// character that ended the word (consumed, not stored), limiteAtteinte, or
// finDuGuide where the end of the guide is allowed to end the word.

// Up to a blank, tab, line feed or carriage return. With finPermise, the end
// of the guide ends the word as a blank would, instead of being the read
// error.
int litMotClefJusquaUnEspace(int debut, bool finPermise = false);
// Up to a blank outside double quotes, or a tab, line feed or carriage
// return; the quotes are dropped. Node names.
int litMotClefJusquaUnEspaceEnSautantLesGuillemets(int debut);
// The same rule, for node titles.
int litMotClefEntreGuillemets(int debut);
// Up to the closing brace.
int litMotClefJusquaUneParenthese(int debut);
// An optional double-quoted string, into chaine.
void litChaine();

// --- Writing -------------------------------------------------------------

constexpr std::size_t tailleTamponPage = 64 * 1024;
extern char tamponPage[tailleTamponPage];
extern std::size_t remplissagePage;

// Writes the page buffer to the page; a failure is the write error.
void videTamponPage();

// Writes a block, a text or a character to the open page; does nothing when
// no page is open. A failed write is the write error. Short blocks are
// gathered in the page buffer; ecritBlocLong takes the others.
void ecritBlocLong(const char* debut, std::size_t longueur);
// Copies n bytes, from sizeof(Mot) to twice that, as two words that may
// overlap: fixed-size moves that the compiler inlines.
template <typename Mot> void copieDeuxMots(char* vers, const char* depuis, std::size_t n) {
    Mot a{};
    Mot b{};
    std::memcpy(&a, depuis, sizeof a);
    std::memcpy(&b, depuis + n - sizeof b, sizeof b);
    std::memcpy(vers, &a, sizeof a);
    std::memcpy(vers + n - sizeof b, &b, sizeof b);
}

// Copies up to 16 bytes without a library call for a few bytes.
inline void copieCourte(char* vers, const char* depuis, std::size_t n) {
    if (n >= 8) {
        copieDeuxMots<std::uint64_t>(vers, depuis, n);
    } else if (n >= 4) {
        copieDeuxMots<std::uint32_t>(vers, depuis, n);
    } else if (n != 0) {
        vers[0] = depuis[0];
        vers[n / 2] = depuis[n / 2];
        vers[n - 1] = depuis[n - 1];
    }
}

// From this length on, a block is written straight to the page.
constexpr std::size_t blocDirect = tailleTamponPage / 4;

inline void ecritBloc(const char* debut, std::size_t longueur) {
    if (longueur <= tailleTamponPage - remplissagePage && longueur < blocDirect) {
        if (fichierHTML != nullptr) {
            char* vers = tamponPage + remplissagePage;
            if (longueur <= 16) {
                copieCourte(vers, debut, longueur);
            } else {
                std::memcpy(vers, debut, longueur);
            }
            remplissagePage += longueur;
        }
        return;
    }
    ecritBlocLong(debut, longueur);
}
inline void ecritChaine(std::string_view texte) {
    ecritBloc(texte.data(), texte.size());
}
inline void ecritChar(char c) {
    if (fichierHTML == nullptr) {
        return;
    }
    if (remplissagePage == tailleTamponPage) {
        videTamponPage();
    }
    tamponPage[remplissagePage++] = c;
}

// A byte of the guide's text that HTML reads as markup, and the entity that
// shows it instead: "&", "<" and ">". Empty for every other byte.
constexpr std::string_view entiteHTML(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return {};
    }
}

// Writes one byte, or a text, that comes from the guide: the bytes that HTML
// reads as markup become their entities, every other byte is written as it
// is. The page's own markup goes through ecritChaine and ecritChar instead.
inline void ecritCharTexte(char c) {
    const std::string_view entite = entiteHTML(c);
    if (entite.empty()) {
        ecritChar(c);
    } else {
        ecritChaine(entite);
    }
}
void ecritTexte(std::string_view texte);

// Flushes and closes the open page; a failure is the write error.
void fermePage();
// Flushes and closes the open page, ignoring failures (used on the way out of
// a run that already failed).
void abandonnePage();
