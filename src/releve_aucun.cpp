// The converter alone records nothing of its run.
#include "releve.h"

void releveNoeud(std::string_view /*nomDuNoeud*/, std::string_view /*nomDePage*/) {}
void releveTitre(std::string_view /*titre*/) {}
void releveLien(std::string_view /*libelle*/, std::string_view /*commande*/,
                std::string_view /*cible*/, std::string_view /*adresse*/) {}
void releveCreation(std::string_view /*nomDePage*/) {}
void releveEchec(Echec /*sorte*/, std::string_view /*chemin*/, std::string_view /*mots*/) {}
void releveAvertissement(Avertissement /*sorte*/, std::int64_t /*ligne*/) {}
void releveOctetsDePage(const char* /*octets*/, std::size_t /*longueur*/) {}
