// The brace commands: a link, a style switch and a colour, each said to the
// renderer; any other brace text says nothing. Outside nodes the command is
// read and consumed all the same.
//
// Each is read by the word readers, which take a word where it lies in the
// guide's buffer when they can.
#include "accolades.h"

#include "formes.h"
#include "lecteur.h"
#include "rendu.h"

#include <string_view>

// The style switches, each in lower case or in capitals.
constexpr Forme<Style> formesDeStyle[] = {
    {"b", Style::gras},         {"B", Style::gras},         {"ub", Style::finGras},
    {"UB", Style::finGras},     {"u", Style::souligne},     {"U", Style::souligne},
    {"uu", Style::finSouligne}, {"UU", Style::finSouligne}, {"i", Style::italique},
    {"I", Style::italique},     {"ui", Style::finItalique}, {"UI", Style::finItalique},
};
constexpr TableDeFormes<Style> styles(formesDeStyle);

// The word that a colour starts with, in lower case or in capitals.
constexpr Forme<bool> formesDePremierPlan[] = {{"fg", true}, {"FG", true}};
constexpr TableDeFormes<bool> premierPlan(formesDePremierPlan);

// The colours after "fg": "shine", "shadow" and the text pen "text" (the
// page's own text colour, which shadow also names), each in lower case or in
// capitals.
constexpr Forme<Couleur> formesDeCouleur[] = {
    {"shine", Couleur::brillante}, {"SHINE", Couleur::brillante}, {"shadow", Couleur::texte},
    {"SHADOW", Couleur::texte},    {"text", Couleur::texte},      {"TEXT", Couleur::texte},
};
constexpr TableDeFormes<Couleur> couleurs(formesDeCouleur);

static void ditLeStyle(MotLisible texte) {
    if (const Style* style = styles.sensDe(texte)) {
        ecritStyle(*style);
    }
}

// The command word that a link nearly always has, in lower case or in
// capitals: the reader finds it where it lies. Any other word is read all the
// same, and makes the same link.
constexpr Forme<bool> formesDeCommandeDeLien[] = {{"link", true}, {"LINK", true}};
constexpr TableDeFormes<bool> commandesDeLien(formesDeCommandeDeLien);

// "@{" then a double quote, just read: the label, the command word and the
// target up to the closing brace. Whatever the command word is, the link is
// the same; the renderer tells it to what records the run.
static void litLien() {
    const MotLisible& libelle = retiens<0>(litChaineOuverte());
    const MotLisible& commande =
        retiens<1>(litFormeJusquaUnEspace<commandesDeLien, Depart::apresEspace>().mot);
    const MotLisible cible = litMotClefJusquaUneAccolade(Depart::apresEspace);
    ecritLien(libelle, commande.texte(), cible);
}

// The word that "F" or "f", just read, begins: a colour after "fg" or "FG",
// up to the closing brace; after any other word, nothing, and what follows
// the word stays in the guide.
static void litCouleur() {
    if (litFormeJusquaUnEspace<premierPlan, Depart::octetLu>().sens != nullptr) {
        if (const Couleur* couleur = litFormeJusquaUneAccolade<couleurs>().sens) {
            ecritCouleur(*couleur);
        }
    }
}

void litAccolade(int d) {
    if (d == '"') {
        litLien();
        return;
    }
    if (d == 'F' || d == 'f') {
        litCouleur();
        return;
    }
    // A style switch: the brace text from the byte just read (whatever it
    // is, a closing brace included) up to the closing brace.
    ditLeStyle(litMotClefJusquaUneAccolade(Depart::octetLu));
}
