// The console (standard output), and the common exit through which every
// fatal condition ends the run. The exit knows nothing of what the run has
// open: what is open closes itself on the way out (registered with atexit).
#pragma once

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

// Writes out what the console holds; false if any of it, then or before,
// could not be written, or if the run has no console at all.
bool videConsole();

// Prints the message followed by a line feed, writes out the console and
// ends the process with status 1.
[[noreturn]] void sortie(std::string_view message);
