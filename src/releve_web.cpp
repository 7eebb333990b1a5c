// The converter in the web page: what it says of its run on the console, told
// as it happens to the page's worker (web/convertisseur.js), through the
// function that the worker gives the module as Module.releve, so that the
// page learns the outcome from the converter itself. Each call is one line
// that the console says, in the console's order, as
// releve(kind, sort, text, more, number):
//   "N": a page written: text its file name under the prefix (more its
//        suffix);
//   "W": a warning: sort 'm' an unknown mnemonic, number the line on which
//        its @ stands, or 'f' a node without its end;
//   "E": a failure: sort the Echec's letter, text its path (a refused page's,
//        or the guide's), more the console's words of one that ends the run.
// The page's title, its links, its text and the pages about to be created are
// the collection's program's concern, not the page's.
#include "noms.h"
#include "releve.h"

#include <emscripten.h>

// One line's account, the texts as their bytes (the module's file system
// reads names as UTF-8, and so does this).
EM_JS(void, donneALaPage,
      (char evenement, char sorte, const char* texte, int longueurDuTexte, const char* plus,
       int longueurDePlus, double nombre),
      {
          const recoit = Module["releve"];
          if (recoit) {
              recoit(String.fromCharCode(evenement), String.fromCharCode(sorte),
                     UTF8ToString(texte, longueurDuTexte), UTF8ToString(plus, longueurDePlus),
                     nombre);
          }
      });

static void donne(char evenement, char sorte, std::string_view texte, std::string_view plus,
                  double nombre) {
    donneALaPage(evenement, sorte, texte.data(), static_cast<int>(texte.size()), plus.data(),
                 static_cast<int>(plus.size()), nombre);
}

void releveNoeud(std::string_view /*nomDuNoeud*/, std::string_view nomDePage) {
    donne('N', 0, nomDePage, suffixePage, 0);
}

void releveEchec(Echec sorte, std::string_view chemin, std::string_view mots) {
    donne('E', static_cast<char>(sorte), chemin, mots, 0);
}

void releveAvertissement(Avertissement sorte, std::int64_t ligne) {
    donne('W', static_cast<char>(sorte), {}, {}, static_cast<double>(ligne));
}

void releveTitre(std::string_view /*titre*/) {}
void releveLien(std::string_view /*libelle*/, std::string_view /*commande*/,
                std::string_view /*cible*/, std::string_view /*adresse*/) {}
void releveCreation(std::string_view /*nomDePage*/) {}
void releveOctetsDePage(const char* /*octets*/, std::size_t /*longueur*/) {}
