// Compiled, not run: what the renderer and the tables of forms read a block
// at a time takes a word that may be read that far past its end, which only
// the reader and a word's copy make. The build compiles this with each USE:
// a word as the reader hands it out and its copy, which must compile, and a
// literal or another view, which must not.
#include "formes.h"
#include "lecteur.h"
#include "rendu.h"

#include <string_view>

constexpr Forme<int> formes[] = {{"b", 1}};
constexpr TableDeFormes<int> table(formes);

[[maybe_unused]] static void utilise() {
#if USE == 1 // the reader's words, a part of one, and a copy
    const MotLisible mot = litMotClefJusquaUnEspace();
    const CopieDeMot copie(mot);
    ecritMot(copie.texte());
    ecritLien(mot.partie(0, 1), "link", litMotClefJusquaUneAccolade());
    static_cast<void>(table.sensDe(mot));
#elif USE == 2 // a literal to the renderer
    ecritMot("over");
#elif USE == 3 // another view to a table of forms
    static_cast<void>(table.sensDe(std::string_view("b")));
#elif USE == 4 // a literal copied
    const CopieDeMot copie(std::string_view("x"));
#elif USE == 5 // made by anyone else
    const MotLisible mot(std::string_view("x"));
#endif
}
