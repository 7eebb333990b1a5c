// What the program says: each line on standard output at once, the
// problems that fail the run, the stop for want of room, the progress line
// on a terminal, and the figures as the summary writes them.
#pragma once

#include "site.h"

#include <chrono>
#include <string>

// A line, each control byte in it (a name's line feed) written as \xHH, so
// that it stays one line.
void ditLigne(const std::string& ligne);
// A line about a problem: the run fails for it.
void signale(const std::string& ligne);
bool aSignale();
// The run stops: a file could not be written for want of room (or a write
// failed in a way that would fail every guide after it). Said once.
void arrete(const std::string& raison);
bool estArrete();

// The line that names a guide that failed, and its log.
std::string ligneDEchec(const fs::path& sortie, const Guide& g);

// 12,345; 4.2 s or 3 min 07 s.
std::string avecSeparateurs(std::size_t n);
std::string duree(double secondes);

// The progress line on standard error, where it is a terminal: guides done
// of all, pages, elapsed time and time left, ten times a second at most.
class Progression {
  public:
    Progression(std::chrono::steady_clock::time_point debut, std::size_t guides);
    void affiche(std::size_t finis, std::size_t pages);
    // Cleared from the terminal, as ditLigne clears it before each line.
    static void efface();

  private:
    std::chrono::steady_clock::time_point debut_;
    std::size_t guides_;
    bool active_;
    double afficheeA_ = -1;
};
