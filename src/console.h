// The console (standard output), and the common exit through which every
// fatal condition ends the run.
#pragma once

#include <string_view>

constexpr const char* messageErreurLecture = "Pagesmith error: read error.\n";
constexpr const char* messageErreurEcriture = "Pagesmith error: write error.\n";

// Exit statuses: a run that met a fatal condition, could not create a page
// or could not write its console; and a command line of the wrong length.
constexpr int statutErreur = 1;
constexpr int statutUsage = 2;

// Sets up the standard streams and the console, before anything is opened
// or printed; false when the run cannot go on (a standard stream is closed
// and nothing can stand in its place).
bool preparePeripheriques();

// Prints a text on the console. A console that cannot be written does not
// stop the run; consoleEnEchec tells it at the end.
void affiche(std::string_view texte);

// Writes out what the console holds and tells whether any of it could not
// be written, or whether the run has no console at all.
bool consoleEnEchec();

// Prints the message (when given) followed by a line feed, closes the guide,
// writes out what the open page holds so far and closes it without its
// closing text, and ends the process with status 1.
[[noreturn]] void sortie(const char* message);
