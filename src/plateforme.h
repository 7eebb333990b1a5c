// What differs from one system to another: the standard streams and the
// console, the command line's text, how the guide is opened and a page
// created, and which node names the system reads as something other than a
// file inside the output folder. POSIX systems (the web page's file system
// among them) have their part in plateforme_posix.cpp, Windows in
// plateforme_windows.cpp; the build takes one. Everything here keeps the
// guide's and the pages' bytes as they are.
#pragma once

#include <cstdio>
#include <string_view>

// What the console is at the start of the run.
enum class EtatConsole {
    fichier,  // a file, a pipe, a device: written in blocks
    terminal, // someone watches: each line is written out as it ends
    absente,  // the run was started without one: nothing printed is seen
    // Standard output or standard error was closed and the null device
    // cannot be opened in its place: a page would take that place, so the
    // run cannot go on, and has nowhere to say why. (A closed standard input
    // stops nothing: the guide takes its place, and is only read.)
    sansPeripheriqueNul,
};

// Sets up the standard streams before anything is opened or printed: a
// console that can no longer be written (a closed pipe) makes the write fail
// instead of ending the process, a line feed stays a line feed, and a
// standard stream that the run was started without is opened on the null
// device, so that no guide or page takes its place.
EtatConsole prepareConsole();

// Gives the arguments as text in UTF-8 where the system passes them
// otherwise (Windows); elsewhere leaves them as they are.
void prepareArguments(int& argc, char**& argv);

// Opens the guide for reading; null on failure.
std::FILE* ouvreGuide(const char* chemin);

// Creates, or empties, the page at chemin (in UTF-8). Null on failure, and
// when chemin names the guide being read: a page never takes its place.
std::FILE* creePage(const char* chemin);

// Whether the byte separates the components of a path.
bool estUnSeparateur(char c);

// Whether the system reads a component of a node name (in UTF-8) as a file
// or folder inside the one that holds it: never "..", nor what the system
// takes for "..", nor a device.
bool estUnComposantSur(std::string_view composant);

// Whether the system reads a whole node name (in UTF-8) as a path of
// components at all; Windows takes a colon for a drive or a file's stream.
bool estUnNomSurPourLeSysteme(const char* nom);
