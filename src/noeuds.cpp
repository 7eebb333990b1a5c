// Node pages: the start of a node, which starts its page with the node's
// name and title, and the end of a node, which ends the page; and the words
// that only look like them.
#include "noeuds.h"

#include "console.h"
#include "formes.h"
#include "lecteur.h"
#include "releve.h"
#include "rendu.h"

#include <string_view>

constexpr std::string_view motsSansFin = "a node was found without its endnode\n";

// The forms of the two words, which mean the command whatever form it has.
constexpr Forme<bool> formesDeFin[] = {
    {"ENDNODE", true}, {"endnode", true}, {"Endnode", true}, {"EndNode", true}};
constexpr TableDeFormes<bool> finsDeNoeud(formesDeFin);
constexpr Forme<bool> formesDeNoeud[] = {{"NODE", true}, {"node", true}, {"Node", true}};
constexpr TableDeFormes<bool> noeuds(formesDeNoeud);

// Whether the node being read has its page open: what an end of node or the
// next node ends.
static bool pageDuNoeud = false;

void litFinDeNoeud() {
    const MotLisible mot = litMotClefJusquaUnEspace(Depart::octetLu, AuBout::finDuMot);
    if (finsDeNoeud.sensDe(mot) == nullptr) {
        ecritMot(mot);
    } else if (pageDuNoeud) {
        terminePage();
        pageDuNoeud = false;
    }
}

// The word of litNoeud that is no node command, whose blanks run on past
// the buffer: copied while they are skipped.
[[gnu::noinline]] static void ecritMotAuBoutDuTampon(MotLisible mot) {
    const CopieDeMot texte(mot);
    sauteEspace();
    ecritMot(texte.texte());
}

// The node command, just read: the node's name and title, which start its
// page.
[[gnu::noinline]] static void commenceNoeud() {
    sauteEspace();
    // A new node ends the one before, as readers of guides take it.
    if (pageDuNoeud) {
        terminePage();
        affiche(debutDErreur);
        affiche(motsSansFin);
        releveAvertissement(Avertissement::sansFin);
    }

    const Mot nom = litMotClefEntreGuillemets();
    pageDuNoeud = commencePage(nom.texte);
    // A node line may carry no title: the title is then the node name, and
    // the next line stays the first text of the page.
    if (nom.arret == '\n') {
        titrePage(nom.texte);
        return;
    }
    const CopieDeMot copieDuNom(nom.texte);
    sauteEspaceTabulations();
    const int suivant = litOctet();
    if (suivant == '\n' || suivant == '\r') {
        titrePage(copieDuNom.texte());
        return;
    }
    if (suivant != finDuGuide) {
        repousseOctet();
    }
    titrePage(litMotClefEntreGuillemets().texte);
}

void litNoeud() {
    const MotLisible mot = litMotClefJusquaUnEspace(Depart::octetLu, AuBout::finDuMot);
    if (noeuds.sensDe(mot) != nullptr) {
        commenceNoeud();
        return;
    }
    // The blanks after the word are lost with its "@". The word is copied
    // only where skipping them reads on past the buffer.
    if (sauteEspaceDansLeTampon()) {
        ecritMot(mot);
        return;
    }
    ecritMotAuBoutDuTampon(mot);
}
