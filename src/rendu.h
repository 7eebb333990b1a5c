// The renderer: what the conversion loop and the commands say of the guide
// (a page starts with its node's name, then has its title, then ends; text;
// a link with its label and target as the guide writes them; a style switch;
// a colour), written as HTML pages. It alone chooses the tags, composes the
// addresses and the file names, and escapes; what reads the guide knows none
// of that. Its rooms: this file and rendu.cpp, the HTML vocabulary
// (html.h), the names of pages and addresses (noms.h) and the page writer
// (page.h), none of which its callers see.
#pragma once

#include "mot.h"
#include "octets.h"

#include <cstddef>
#include <string_view>

// Sets the output prefix, verbatim: every page's path starts with it.
void prepareRendu(const char* prefixe);

// A node starts: creates the page named after it under the prefix, says so
// on the console, and begins its head; true when the page is open. Names and
// titles are words. A page that cannot be created, or whose name is refused,
// is said so too and costs that node alone: what the node writes is dropped,
// as text outside nodes is.
bool commencePage(MotLisible nomDuNoeud);
// The title of the page just begun, which ends its head.
void titrePage(MotLisible titre);
// A node ends: the page's closing text, then the page is closed.
void terminePage();
// The guide ends: a page left open keeps its text, without the closing text
// of an end of node, and is closed. False when the page of some node could
// not be created.
bool termineRendu();

// The bytes of the guide's text that the renderer writes otherwise than as
// they are (HTML reads them as markup). A run of text without them may be
// given to ecritTexteOrdinaire.
constexpr EnsembleDOctets octetsSpeciaux("&<>");

// The guide's text: a word of it (a word that only looks like a command), or
// a byte of it.
void ecritMot(MotLisible mot);
void ecritOctetDeTexte(char c);
// A run of text that holds none of octetsSpeciaux.
void ecritTexteOrdinaire(MotLisible texte);

// A link: its label, its command word ("link", "system" ...) and its target,
// as the guide writes them (the target with its double quotes, and its line
// number if it has one). Every command becomes an anchor; the command word
// is only told to what records the run.
void ecritLien(MotLisible libelle, std::string_view commande, MotLisible cible);

enum class Style { gras, finGras, souligne, finSouligne, italique, finItalique };
void ecritStyle(Style style);

// The highlight, and the text's own colour.
enum class Couleur { brillante, texte };
void ecritCouleur(Couleur couleur);
