// What differs from one system to another, and nothing else: the command
// line's text, the console, how the guide is opened and a page created, and
// which node names the system would read as something other than a file
// inside the output folder. POSIX systems, Windows and the web page's file
// system (which names files in UTF-8) each have their part in
// plateforme.cpp. Everything here keeps the guide's and the pages' bytes as
// they are.
#pragma once

#include <cstdio>
#include <string_view>

// What follows a node's name in the name of its page.
constexpr std::string_view suffixePage = ".html";

// Sets up the console before anything is printed: a console that can no
// longer be written (a closed pipe) makes the write fail instead of ending
// the process, and a line feed stays a line feed. Tells whether the console
// is a terminal that someone watches.
bool prepareConsole();

// Gives the arguments as text in UTF-8 where the system passes them
// otherwise (Windows); elsewhere leaves them as they are.
void prepareArguments(int& argc, char**& argv);

// Opens the guide for reading; null on failure.
std::FILE* ouvreGuide(const char* chemin);

// Creates, or empties, the page of the node `nom` (its bytes read as
// ISO-8859-1) under the prefix: repertoire, nom and ".html" joined. Null on
// failure.
std::FILE* creePage(const char* repertoire, const char* nom);

// Whether the system would take a node name, which the common rule already
// allows, for something other than a file inside the prefix's folder.
bool estUnNomSurPourLeSysteme(const char* nom);
