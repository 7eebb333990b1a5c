// The console (standard output), and the common exit through which every
// fatal condition ends the run. The exit knows nothing of what the run has
// open: what is open closes itself on the way out (registered with atexit).
#pragma once

#include <cstddef>
#include <string_view>

// Exit statuses: a run that met a fatal condition, could not create a page
// or could not write its console; and a command line of the wrong length.
constexpr int statutErreur = 1;
constexpr int statutUsage = 2;

// Sets up the standard streams and the console, before anything is opened
// or printed; false when the run cannot go on (a standard stream is closed
// and nothing can stand in its place).
bool preparePeripheriques();

// Prints a text on the console. A console that cannot be written does not
// stop the run; videConsole tells it at the end.
void affiche(std::string_view texte);

// The console's lines are gathered in a buffer and written in blocks: one
// library call per block rather than one per piece of a line. The buffer is
// the console's own, read and moved by its routines alone, the inline ones
// among them.
class TamponDeConsole {
    static constexpr std::size_t taille = 4096;
    // Whether someone watches the console (a terminal): then each line is
    // written out as soon as it ends.
    static bool interactive;
    static char octets[taille];
    static std::size_t remplissage;
    // Writes out what the buffer holds.
    static void vide();

    friend bool preparePeripheriques();
    friend void affiche(std::string_view texte);
    friend bool videConsole();
    friend char* placeDansLaConsole(std::size_t longueur);
    friend void valideDansLaConsole(const char* fin);
};

// Room for composing up to `longueur` bytes of the console's text in place,
// at the end of what the buffer holds: null when the buffer has less room
// left, or when someone watches the console (the bytes are then composed
// elsewhere and printed with affiche). valideDansLaConsole then prints the
// bytes composed up to fin.
inline char* placeDansLaConsole(std::size_t longueur) {
    using T = TamponDeConsole;
    if (T::interactive || longueur > T::taille - T::remplissage) {
        return nullptr;
    }
    return T::octets + T::remplissage;
}
inline void valideDansLaConsole(const char* fin) {
    using T = TamponDeConsole;
    T::remplissage = static_cast<std::size_t>(fin - T::octets);
}

// Writes out what the console holds; false if any of it, then or before,
// could not be written, or if the run has no console at all.
bool videConsole();

// The words that start each message of a fault on the console.
constexpr std::string_view debutDErreur = "Pagesmith error: ";

// Prints the message of a fault that ends the run (debutDErreur, its words,
// a line feed) and a blank line, writes out the console and ends the
// process with status 1.
[[noreturn]] void sortie(std::string_view mots);
