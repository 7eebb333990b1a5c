// What the web page does for the collection's program: it has no processes,
// so a conversion is a fresh instance of this same module, made and run by
// the page (Module.lanceConversion, in web/site.js) on the converter's own
// command line, with the guide and the pages copied between the two file
// systems. It runs to its end before lanceConversion returns; the instance
// is then dropped, so that no state of one guide's run reaches the next.
#include "processus.h"

#include <cstdlib>
#include <deque>
#include <utility>

#include <emscripten.h>

// The page's conversion: its exit status, or -1 when it could not run.
EM_JS(int, lanceDansLaPage,
      (const char* guide, const char* prefixe, const char* journal, const char* releve), {
          return Module["lanceConversion"](UTF8ToString(guide), UTF8ToString(prefixe),
                                           UTF8ToString(journal), UTF8ToString(releve));
      });

// The conversions ended, in the order they were started.
static std::deque<std::pair<long long, int>> finies;
static long long dernierIdentifiant = 0;

bool lanceConversion(const std::filesystem::path& guide, const std::string& prefixe,
                     const std::filesystem::path& journal, const std::filesystem::path& releve,
                     Processus& processus, std::string& raison) {
    const int statut =
        lanceDansLaPage(guide.c_str(), prefixe.c_str(), journal.c_str(), releve.c_str());
    if (statut < 0) {
        raison = "the page could not start a conversion";
        return false;
    }
    processus.identifiant = ++dernierIdentifiant;
    finies.emplace_back(processus.identifiant, statut);
    return true;
}

bool attendsUneConversion(Processus& fini, int& statut, std::string& raison) {
    if (finies.empty()) {
        return false;
    }
    fini.identifiant = finies.front().first;
    statut = finies.front().second;
    finies.pop_front();
    raison.clear();
    return true;
}

bool attendsLaConversion(const Processus& /*processus*/, int& /*statut*/, std::string& raison) {
    raison = "the page runs one conversion at a time";
    return false;
}

bool lancementsSimultanes() {
    return false;
}

void prepareInterruption() {}

// The page runs one conversion of a set at a time, in a file system of its
// own.
bool verrouilleLaSortie(const std::filesystem::path& /*dossierDEtat*/, std::string& /*autre*/) {
    return true;
}

void lieALaVieDuParent() {}

bool interrompu() {
    return false;
}

bool erreurEstUnTerminal() {
    return false;
}

unsigned nombreDeCoeurs() {
    return 1;
}

unsigned filsPossibles(unsigned /*voulus*/) {
    return 1;
}

void rendsLaMemoireLibre() {}

void prepareSortieStandard() {}

// The page's site worker takes each guide's links, then each guide they lead
// to, through functions that site.js gives the module.
EM_JS(void, montreUnGuideALaPage, (const char* guide, double nombre),
      { Module["liensDUnGuide"](UTF8ToString(guide), nombre); });
EM_JS(void, montreUnAutreGuideALaPage, (const char* autre, double nombre),
      { Module["liensVersUnGuide"](UTF8ToString(autre), nombre); });

EM_JS(void, montreUnRefusALaPage, (const char* guide, const char* raison),
      { Module["refusDUnGuide"](UTF8ToString(guide), UTF8ToString(raison)); });

void montreLeRefusDUnGuide(const std::string& guide, const std::string& raison) {
    montreUnRefusALaPage(guide.c_str(), raison.c_str());
}

void montreLesLiensDUnGuide(const std::string& guide, std::size_t nombre,
                            const std::vector<std::pair<std::string, std::size_t>>& versLesGuides) {
    montreUnGuideALaPage(guide.c_str(), static_cast<double>(nombre));
    for (const auto& [autre, n] : versLesGuides) {
        montreUnAutreGuideALaPage(autre.c_str(), static_cast<double>(n));
    }
}
