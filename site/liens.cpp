// What each link means, read as the guides' own system reads a link: a bare
// name is a node of the linking guide, or else a guide (whose main node it
// opens); a path ("other.guide/Node", "other.guide/Main", "other.guide",
// "/up.guide/Node", "VOL:dir/file.guide/Node") is read from the linking
// guide's folder, each leading "/" (or "..") one folder up, a volume's path
// from each folder above the guide in turn, and, where no folder holds it,
// the file name alone where one guide of the collection has it. Names are
// matched exactly first, then without regard to letter case.
#include "liens.h"

#include "collection.h"

#include <utility>

std::string nomDeLaCible(std::string_view cible) {
    if (!cible.empty() && cible[0] == '"') {
        const std::size_t fin = cible.find('"', 1);
        return std::string(cible.substr(1, fin == std::string_view::npos ? fin : fin - 1));
    }
    const std::size_t fin = cible.find_first_of(" \t\r\n");
    return std::string(cible.substr(0, fin));
}

// A name as the guides' system compares it without regard to letter case:
// its characters (the bytes of a file name in UTF-8, or else ISO-8859-1, as
// a guide writes them), ASCII and ISO-8859-1 letters in lower case, in UTF-8.
static std::string cle(std::string_view nom) {
    std::string utf8 = estDeLUtf8(nom) ? std::string(nom) : depuisLatin1(nom);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto octet = static_cast<unsigned char>(utf8[i]);
        if (octet >= 'A' && octet <= 'Z') {
            utf8[i] = static_cast<char>(octet + 0x20);
        } else if (octet == 0xC3 && i + 1 < utf8.size()) {
            // U+00C0 to U+00DE, but for U+00D7: 0xC3 then 0x80 to 0x9E.
            const auto suite = static_cast<unsigned char>(utf8[i + 1]);
            if (suite >= 0x80 && suite <= 0x9E && suite != 0x97) {
                utf8[i + 1] = static_cast<char>(suite + 0x20);
            }
            ++i;
        }
    }
    return utf8;
}

IndexDesGuides::IndexDesGuides(const std::vector<Guide>& guides, fs::path racine)
    : guides_(guides), racine_(std::move(racine)) {
    noeuds_.resize(guides.size());
    noeudsEnMinuscules_.resize(guides.size());
    for (std::uint32_t g = 0; g < guides.size(); ++g) {
        const Guide& guide = guides[g];
        if (guide.etat == EtatDuGuide::refuse) {
            continue;
        }
        parSource_.emplace(guide.source, g);
        parSourceEnMinuscules_.emplace(cle(guide.source), g);
        parNomDeFichier_[cle(nomDe(guide.source))].push_back(g);
        for (std::uint32_t n = 0; n < guide.noeuds.size(); ++n) {
            if (guide.noeuds[n].page.empty()) {
                continue;
            }
            noeuds_[g].emplace(guide.noeuds[n].nom, n);
            noeudsEnMinuscules_[g].emplace(cle(guide.noeuds[n].nom), n);
        }
    }
}

bool IndexDesGuides::trouveGuide(const CheminRelatif& chemin, std::uint32_t& guide) const {
    // The guide's bytes as they stand, and as the ISO-8859-1 characters that
    // they are, which a file name in UTF-8 holds.
    for (const CheminRelatif& nom :
         {chemin, estDeLUtf8(chemin) ? CheminRelatif() : depuisLatin1(chemin)}) {
        auto exact = parSource_.find(nom);
        if (exact != parSource_.end()) {
            guide = exact->second;
            return true;
        }
    }
    auto minuscules = parSourceEnMinuscules_.find(cle(chemin));
    if (minuscules != parSourceEnMinuscules_.end()) {
        guide = minuscules->second;
        return true;
    }
    return false;
}

bool IndexDesGuides::trouveNoeud(std::uint32_t guide, const std::string& nom,
                                 std::uint32_t& noeud) const {
    auto exact = noeuds_[guide].find(nom);
    if (exact != noeuds_[guide].end()) {
        noeud = exact->second;
        return true;
    }
    auto minuscules = noeudsEnMinuscules_[guide].find(cle(nom));
    if (minuscules != noeudsEnMinuscules_[guide].end()) {
        noeud = minuscules->second;
        return true;
    }
    return false;
}

// The node a guide opens on: its node "Main", or else its first.
bool IndexDesGuides::noeudPrincipal(std::uint32_t guide, std::uint32_t& noeud) const {
    if (trouveNoeud(guide, "Main", noeud)) {
        return true;
    }
    const std::vector<Noeud>& noeuds = guides_[guide].noeuds;
    for (std::uint32_t n = 0; n < noeuds.size(); ++n) {
        if (!noeuds[n].page.empty()) {
            noeud = n;
            return true;
        }
    }
    return false;
}

// What a path names that is no guide of the collection: a guide all the same
// (outside the collection, or refused), a file that is no guide, or nothing.
IndexDesGuides::Fichier IndexDesGuides::fichierNomme(std::uint32_t depuis,
                                                     const CheminRelatif& chemin) const {
    std::error_code erreur;
    const fs::path base = racine_.empty() ? guides_[depuis].fichier.parent_path() : racine_;
    if (chemin.empty()) {
        return Fichier::aucun;
    }
    const fs::path complet = sous(base, chemin);
    auto connu = fichiers_.find(complet.native());
    if (connu == fichiers_.end()) {
        const Fichier sorte = !fs::is_regular_file(complet, erreur) ? Fichier::aucun
                              : estUnFichierGuide(complet)          ? Fichier::guide
                                                                    : Fichier::autre;
        connu = fichiers_.emplace(complet.native(), sorte).first;
    }
    return connu->second;
}

// A path's components applied to a folder: "" (a leading or doubled "/")
// and ".." climb, "." stays. False when it would climb above the top.
static bool applique(std::vector<std::string> dossier, const std::vector<std::string>& composants,
                     CheminRelatif& resultat) {
    for (std::size_t i = 0; i < composants.size(); ++i) {
        const std::string& c = composants[i];
        if (c == "." || (c.empty() && i + 1 == composants.size())) {
            continue;
        }
        if (c.empty() || c == "..") {
            if (dossier.empty()) {
                return false;
            }
            dossier.pop_back();
            continue;
        }
        dossier.push_back(c);
    }
    resultat.clear();
    for (const std::string& c : dossier) {
        resultat += resultat.empty() ? c : "/" + c;
    }
    return !resultat.empty();
}

static std::vector<std::string> decoupe(const std::string& chemin) {
    std::vector<std::string> parties;
    std::size_t debut = 0;
    for (;;) {
        const std::size_t barre = chemin.find('/', debut);
        parties.push_back(chemin.substr(debut, barre - debut));
        if (barre == std::string::npos) {
            return parties;
        }
        debut = barre + 1;
    }
}

Destination IndexDesGuides::resous(std::uint32_t guide, const Lien& lien) const {
    Destination d;
    const std::string commande = enMinuscules(lien.commande);
    if (!commande.empty() && commande != "link" && commande != "alink") {
        d.sorte = SorteDeLien::commande;
        return d;
    }
    const std::string nom = nomDeLaCible(lien.cible);
    const CheminRelatif dossier = dossierDe(guides_[guide].source);
    const std::vector<std::string> ici =
        dossier.empty() ? std::vector<std::string>() : decoupe(dossier);

    const auto versLePrincipal = [&](std::uint32_t g) {
        d.guide = g;
        d.sorte = noeudPrincipal(g, d.noeud) ? SorteDeLien::vivant : SorteDeLien::noeudManquant;
        return d;
    };
    const auto versLeNoeud = [&](std::uint32_t g, const std::string& noeud) {
        d.guide = g;
        const bool trouve = trouveNoeud(g, noeud, d.noeud) ||
                            (enMinuscules(noeud) == "main" && noeudPrincipal(g, d.noeud));
        d.sorte = trouve ? SorteDeLien::vivant : SorteDeLien::noeudManquant;
        return d;
    };
    // The one guide of the collection with that file name.
    const auto seulDeCeNom = [&](const std::string& fichier, std::uint32_t& g) {
        auto trouve = parNomDeFichier_.find(cle(fichier));
        if (trouve == parNomDeFichier_.end() || trouve->second.size() != 1) {
            return false;
        }
        g = trouve->second[0];
        return true;
    };

    // A name without a slash is a node of the guide first, whatever it holds.
    if (nom.find('/') == std::string::npos) {
        std::uint32_t n = 0;
        if (!nom.empty() && trouveNoeud(guide, nom, n)) {
            d.sorte = SorteDeLien::vivant;
            d.guide = guide;
            d.noeud = n;
            return d;
        }
    }
    if (nom.find('/') == std::string::npos && nom.find(':') == std::string::npos) {
        CheminRelatif chemin;
        std::uint32_t g = 0;
        if (applique(ici, {nom}, chemin) && (trouveGuide(chemin, g) || seulDeCeNom(nom, g))) {
            return versLePrincipal(g);
        }
        d.guide = guide;
        const Fichier fichier = fichierNomme(guide, chemin);
        d.sorte = fichier == Fichier::guide   ? SorteDeLien::guideAbsent
                  : fichier == Fichier::autre ? SorteDeLien::pasUnGuide
                                              : SorteDeLien::noeudManquant;
        if (d.sorte == SorteDeLien::pasUnGuide && !racine_.empty()) {
            d.fichier = chemin;
        }
        return d;
    }

    // A path, perhaps after a volume: the folders it may be read from.
    std::string reste = nom;
    std::string volume;
    // A volume's colon stands before the first slash: after it, a colon is
    // part of a node's name.
    std::size_t deuxPoints = nom.find(':');
    if (deuxPoints > nom.find('/')) {
        deuxPoints = std::string::npos;
    }
    if (deuxPoints != std::string::npos) {
        volume = nom.substr(0, deuxPoints);
        reste = nom.substr(deuxPoints + 1);
    }
    std::vector<std::vector<std::string>> bases = {ici};
    if (deuxPoints != std::string::npos) {
        for (std::vector<std::string> haut = ici; !haut.empty();) {
            haut.pop_back();
            bases.push_back(haut);
        }
        if (!volume.empty()) {
            const std::size_t n = bases.size();
            for (std::size_t i = 0; i < n; ++i) {
                std::vector<std::string> avecLeVolume = bases[i];
                avecLeVolume.push_back(volume);
                bases.push_back(avecLeVolume);
            }
        }
    }
    std::vector<std::string> composants = decoupe(reste);
    if (composants.size() > 1 && composants.back().empty()) {
        composants.pop_back();
    }
    std::vector<std::string> sansLeDernier(composants.begin(), composants.end() - 1);
    std::uint32_t g = 0;
    for (const std::vector<std::string>& base : bases) {
        CheminRelatif chemin;
        if (applique(base, composants, chemin) && trouveGuide(chemin, g)) {
            return versLePrincipal(g);
        }
        if (!sansLeDernier.empty() && applique(base, sansLeDernier, chemin) &&
            trouveGuide(chemin, g)) {
            return versLeNoeud(g, composants.back());
        }
    }
    if (seulDeCeNom(composants.back(), g)) {
        return versLePrincipal(g);
    }
    if (sansLeDernier.size() >= 1 && seulDeCeNom(sansLeDernier.back(), g)) {
        return versLeNoeud(g, composants.back());
    }
    for (const std::vector<std::string>& base : bases) {
        CheminRelatif chemin;
        Fichier fichier =
            applique(base, composants, chemin) ? fichierNomme(guide, chemin) : Fichier::aucun;
        if (fichier == Fichier::aucun && !sansLeDernier.empty() &&
            applique(base, sansLeDernier, chemin)) {
            fichier = fichierNomme(guide, chemin);
        }
        if (fichier != Fichier::aucun) {
            d.sorte =
                fichier == Fichier::guide ? SorteDeLien::guideAbsent : SorteDeLien::pasUnGuide;
            if (d.sorte == SorteDeLien::pasUnGuide && !racine_.empty()) {
                d.fichier = chemin;
            }
            return d;
        }
    }
    d.sorte = SorteDeLien::guideAbsent;
    return d;
}
