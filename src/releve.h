// What a program around the converter learns of a run as it goes: each page
// about to be created and begun, its title, each link written on it (as the
// guide writes them and as the page holds them) and the page's bytes, which
// the renderer and the page writer tell; each warning and failure, which the
// routine that says it on the console tells. The converter alone keeps
// nothing of it (releve_aucun.cpp); the program that converts a collection
// of guides records it (site/releve.cpp), so that the names and links of a
// collection come from the converter's own reading of each guide; the web
// page's converter hands it to the page's worker as it comes
// (releve_web.cpp), so that the page learns the run's outcome from the
// converter itself rather than from its console's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A page is about to be created, under this file name (without its suffix):
// a program around the converter notes it as its own before it exists, so
// that a run ended on the way leaves no page it cannot name.
void releveCreation(std::string_view nomDePage);
// A page is created for a node: the node's name as the guide writes it, and
// the page's file name, without its suffix.
void releveNoeud(std::string_view nomDuNoeud, std::string_view nomDePage);
// The title of the page just begun.
void releveTitre(std::string_view titre);
// A link written on the open page: its label, command word and target as the
// guide writes them, and the address that the anchor holds.
void releveLien(std::string_view libelle, std::string_view commande, std::string_view cible,
                std::string_view adresse);
// What ends a run, or a page, in failure: on the guide's own bytes (it ends
// inside a command; a node's name that no page may take), or outside them
// (a page that cannot be created, the guide that cannot be opened, a page
// that cannot be written). Each is also said on the console; for one that
// ends the run, mots are the words that the console says of it after the
// start common to all its messages.
enum class Echec : char {
    lecture = 'r',   // the guide ends where a character is still needed
    nom = 'n',       // a page refused for its node's name (the page's path)
    creation = 'c',  // a page that the system does not let be created (its path)
    ouverture = 'o', // the guide cannot be opened (its path)
    ecriture = 'w',  // a page cannot be written
};
void releveEchec(Echec sorte, std::string_view chemin = {}, std::string_view mots = {});
// A warning said on the console: an unknown mnemonic (the line on which its
// @ stands), or a node without its end.
enum class Avertissement : char {
    mnemonique = 'm',
    sansFin = 'f',
};
void releveAvertissement(Avertissement sorte, std::int64_t ligne = 0);
// The bytes of the open page, as the page writer writes them out: a block
// of its buffer at a time, so that the text the page shows is told without
// a call for each character.
void releveOctetsDePage(const char* octets, std::size_t longueur);
