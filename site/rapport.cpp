// What the program says, and whether the run fails or stops for it.
#include "rapport.h"

#include "processus.h"

#include <cstdio>

// Like arret, goes from false to true and is never set back.
static bool echec = false;
static bool arret = false;
// Kept outside the class because efface is static and ditLigne has no Progression at hand.
static bool progressionAffichee = false;

void Progression::efface() {
    if (progressionAffichee) {
        // Back to the first column, then clear to the end of the line; the flag keeps these codes
        // out of a standard error that showed no progress.
        std::fputs("\r\033[K", stderr);
        progressionAffichee = false;
    }
}

void ditLigne(const std::string& ligne) {
    Progression::efface();
    for (const char c : ligne) {
        // Unsigned, so that bytes from 0x80 up pass unchanged and UTF-8 names stay readable.
        const auto octet = static_cast<unsigned char>(c);
        if (octet < 0x20 || octet == 0x7F) {
            std::fprintf(stdout, "\\x%02x", octet);
        } else {
            std::fputc(c, stdout);
        }
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void signale(const std::string& ligne) {
    ditLigne(ligne);
    echec = true;
}

bool aSignale() {
    return echec;
}

void arrete(const std::string& raison) {
    if (!arret) {
        // Set before the message, so only the first reason is said; signale also makes the run
        // fail.
        arret = true;
        signale("pagesmith-site: " + raison +
                "; nothing more is written: run again once there is "
                "room");
    }
}

bool estArrete() {
    return arret;
}

std::string ligneDEchec(const fs::path& sortie, const Guide& g) {
    return "pagesmith-site: failed: " + g.source + ": " + g.raison +
           " (its log: " + depuisChemin(sous(sortie, g.sortie) / "pagesmith.log") + ")";
}

std::string avecSeparateurs(std::size_t n) {
    std::string texte = std::to_string(n);
    // Going from the right keeps the places to the left valid: 1234567 becomes 1234,567, then
    // 1,234,567.
    for (int i = static_cast<int>(texte.size()) - 3; i > 0; i -= 3) {
        texte.insert(static_cast<std::size_t>(i), ",");
    }
    return texte;
}

std::string duree(double secondes) {
    char texte[32];
    if (secondes < 60) {
        std::snprintf(texte, sizeof texte, "%.1f s", secondes);
    } else {
        std::snprintf(texte, sizeof texte, "%d min %02d s", static_cast<int>(secondes) / 60,
                      static_cast<int>(secondes) % 60);
    }
    return texte;
}

Progression::Progression(std::chrono::steady_clock::time_point debut, std::size_t guides)
    : debut_(debut), guides_(guides), active_(erreurEstUnTerminal()) {}

void Progression::affiche(std::size_t finis, std::size_t pages) {
    if (!active_) {
        return;
    }
    const double ecoule =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - debut_).count();
    // Ten times a second at most: a line a guide would cost a terminal
    // more than the conversions of small guides.
    if (ecoule - afficheeA_ < 0.1 && finis != guides_) {
        return;
    }
    afficheeA_ = ecoule;
    std::string ligne = "\r" + std::to_string(finis) + "/" + std::to_string(guides_) + " guides, " +
                        avecSeparateurs(pages) + " pages, " + duree(ecoule);
    // Needs one guide done to divide by: 10 of 40 in 20 s leaves 20 / 10 * 30, so 1 min 00 s.
    if (finis > 0 && finis < guides_) {
        ligne += ", about " +
                 duree(ecoule / static_cast<double>(finis) * static_cast<double>(guides_ - finis)) +
                 " left";
    }
    // Clears what a longer line before it left on the right.
    ligne += "\033[K";
    std::fputs(ligne.c_str(), stderr);
    progressionAffichee = true;
}
