// What each link means, read as the guides' own system reads a link: a bare
// name is a node of the linking guide, or else a guide of its folder (whose
// main node it opens); a path ("other.guide/Node", "other.guide/Main",
// "other.guide", "/up.guide/Node", "VOL:dir/file.guide/Node") is read from
// the linking guide's folder, each leading "/" (or "..") one folder up, a
// volume's path from each folder above the guide in turn, and, where no
// folder holds it, by its tail: the one guide of the collection whose path
// ends with every component that the link writes after its volume. The part
// after the last "/" is the node's name ("." and ".." too), the rest the
// guide's path; where that finds no guide, the whole path may be a guide's.
// Names are matched exactly first, then without regard to letter case. No
// link is sent to a guide that its written path does not end: a wrong page
// is worse than a dead link.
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

// A path's components applied to a folder: "" (a leading or doubled "/")
// and ".." climb, "." stays. False when it would climb above the top.
static bool applique(const std::vector<std::string>& dossier,
                     const std::vector<std::string>& composants, CheminRelatif& resultat) {
    // The folder's components that stay, then those of the path that stay.
    std::size_t gardes = dossier.size();
    std::vector<const std::string*> ajoutes;
    ajoutes.reserve(composants.size());
    for (std::size_t i = 0; i < composants.size(); ++i) {
        const std::string& c = composants[i];
        if (c == "." || (c.empty() && i + 1 == composants.size())) {
            continue;
        }
        if (c.empty() || c == "..") {
            if (!ajoutes.empty()) {
                ajoutes.pop_back();
            } else if (gardes > 0) {
                --gardes;
            } else {
                return false;
            }
            continue;
        }
        ajoutes.push_back(&c);
    }
    resultat.clear();
    const auto ajoute = [&](const std::string& c) {
        if (!resultat.empty()) {
            resultat += '/';
        }
        resultat += c;
    };
    for (std::size_t i = 0; i < gardes; ++i) {
        ajoute(dossier[i]);
    }
    for (const std::string* c : ajoutes) {
        ajoute(*c);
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

// The components of a path as its tail is compared: "." dropped, each ".."
// (or "", a leading or doubled "/") taking the one before it away, and those
// that climb above its start dropped.
static std::vector<std::string> sansLesMontees(const std::vector<std::string>& composants) {
    std::vector<std::string> restants;
    for (const std::string& c : composants) {
        if (c == ".") {
            continue;
        }
        if (c.empty() || c == "..") {
            if (!restants.empty()) {
                restants.pop_back();
            }
            continue;
        }
        restants.push_back(c);
    }
    return restants;
}

// The key of a path's tail: each component as cle() gives it, joined by "/".
static std::string cleDeFin(const std::vector<std::string>& composants, std::size_t debut) {
    std::string texte;
    for (std::size_t i = debut; i < composants.size(); ++i) {
        if (i > debut) {
            texte += '/';
        }
        texte += cle(composants[i]);
    }
    return texte;
}

// A file name's letters and digits as a number: its ASCII bytes, in lower
// case, and nothing of the others, which the ISO-8859-1 reading and the
// lower case of cle() change; so that two names that cle() or that reading
// makes one have the same number.
static std::uint64_t empreinteDuNom(std::string_view nom) {
    std::uint64_t empreinte = 14695981039346656037u;
    for (const char c : nom) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet >= 0x80) {
            continue;
        }
        empreinte ^= octet >= 'A' && octet <= 'Z' ? octet + 0x20u : octet;
        empreinte *= 1099511628211u;
    }
    return empreinte;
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
        // Every tail of its path, from its file name to the whole.
        const std::vector<std::string> composants = decoupe(guide.source);
        nomsDesGuides_.insert(empreinteDuNom(composants.back()));
        for (std::size_t debut = composants.size(); debut-- > 0;) {
            Fin& fin = parFin_[cleDeFin(composants, debut)];
            fin.guide = fin.nombre == 0 ? g : fin.guide;
            ++fin.nombre;
        }
        for (std::uint32_t n = 0; n < guide.noeuds.size(); ++n) {
            if (guide.noeuds[n].page.empty()) {
                continue;
            }
            noeuds_[g].emplace(guide.noeuds[n].nom, n);
            noeudsEnMinuscules_[g].emplace(cle(guide.noeuds[n].nom), n);
        }
    }
    noteLesDossiersDesGuides();
}

// The folders above the guides are there, since the walk found the guides
// in them: every link asks of them first, and they are known without a
// lock. (Were one gone since, the disk would still be asked for the file.)
void IndexDesGuides::noteLesDossiersDesGuides() {
    if (racine_.empty()) {
        return;
    }
    for (const Guide& guide : guides_) {
        for (CheminRelatif d = dossierDe(guide.source); !d.empty(); d = dossierDe(d)) {
            if (!dossiersDesGuides_.insert(d).second) {
                break;
            }
        }
    }
}

bool IndexDesGuides::peutEtreUnGuide(const std::vector<std::string>& composants) const {
    const std::string& dernier = composants.back();
    // A path that ends in a climb ends in a name that is not its last one.
    return dernier.empty() || dernier == "." || dernier == ".." ||
           nomsDesGuides_.count(empreinteDuNom(dernier)) != 0;
}

bool IndexDesGuides::trouveGuide(const CheminRelatif& chemin, std::uint32_t& guide) const {
    // The guide's bytes as they stand, and as the ISO-8859-1 characters that
    // they are, which a file name in UTF-8 holds.
    auto exact = parSource_.find(chemin);
    if (exact == parSource_.end() && !estDeLUtf8(chemin)) {
        exact = parSource_.find(depuisLatin1(chemin));
    }
    if (exact != parSource_.end()) {
        guide = exact->second;
        return true;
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

// Whether the folder under the base is there (the base itself is): each
// folder from the top down asked of the disk once, and none under a folder
// that is not there, since nothing under it can be. The drawers know a
// folder by the prefix and its path.
bool IndexDesGuides::dossierPresent(const fs::path& base, const std::string& prefixe,
                                    const CheminRelatif& dossier) const {
    for (std::size_t fin = dossier.find('/'); !dossier.empty(); fin = dossier.find('/', fin + 1)) {
        const CheminRelatif haut = dossier.substr(0, fin);
        if (prefixe.empty() && dossiersDesGuides_.count(haut) != 0) {
            if (fin == std::string::npos) {
                break;
            }
            continue;
        }
        std::string cle = prefixe + haut;
        Tiroir& tiroir = tiroirDe(cle);
        bool connu = false;
        bool present = false;
        {
            const std::lock_guard<std::mutex> garde(tiroir.verrou);
            auto place = tiroir.dossiers.find(cle);
            if (place != tiroir.dossiers.end()) {
                connu = true;
                present = place->second;
            }
        }
        if (!connu) {
            std::error_code erreur;
            present = fs::is_directory(sous(base, haut), erreur);
            const std::lock_guard<std::mutex> garde(tiroir.verrou);
            tiroir.dossiers.emplace(std::move(cle), present);
        }
        if (!present) {
            return false;
        }
        if (fin == std::string::npos) {
            break;
        }
    }
    return true;
}

IndexDesGuides::Tiroir& IndexDesGuides::tiroirDe(const std::string& cle) const {
    return tiroirs_[std::hash<std::string>()(cle) % tiroirs_.size()];
}

// What a path names that is no guide of the collection: a guide all the same
// (outside the collection, or refused), a file that is no guide, or nothing.
// The path is read from the collection's top or, for guides named one by
// one, from the linking guide's folder, whose name then leads its key.
IndexDesGuides::Fichier IndexDesGuides::fichierNomme(std::uint32_t depuis,
                                                     const CheminRelatif& chemin) const {
    if (chemin.empty()) {
        return Fichier::aucun;
    }
    const fs::path dossierDuGuide =
        racine_.empty() ? guides_[depuis].fichier.parent_path() : fs::path();
    const fs::path& base = racine_.empty() ? dossierDuGuide : racine_;
    const std::string prefixe = racine_.empty() ? depuisChemin(base) + '\n' : std::string();
    if (!dossierPresent(base, prefixe, dossierDe(chemin))) {
        return Fichier::aucun;
    }
    std::string cle = prefixe + chemin;
    Tiroir& tiroir = tiroirDe(cle);
    {
        const std::lock_guard<std::mutex> garde(tiroir.verrou);
        auto connu = tiroir.fichiers.find(cle);
        if (connu != tiroir.fichiers.end()) {
            return connu->second;
        }
    }
    // Two threads may ask the disk the same: both are told the same.
    const fs::path complet = sous(base, chemin);
    std::error_code erreur;
    const Fichier sorte = !fs::is_regular_file(complet, erreur) ? Fichier::aucun
                          : estUnFichierGuide(complet)          ? Fichier::guide
                                                                : Fichier::autre;
    const std::lock_guard<std::mutex> garde(tiroir.verrou);
    tiroir.fichiers.emplace(std::move(cle), sorte);
    return sorte;
}

bool IndexDesGuides::trouveParLaFin(const std::vector<std::string>& composants,
                                    std::uint32_t& guide) const {
    const std::vector<std::string> fin = sansLesMontees(composants);
    if (fin.empty()) {
        return false;
    }
    auto trouve = parFin_.find(cleDeFin(fin, 0));
    if (trouve == parFin_.end() || trouve->second.nombre != 1) {
        return false;
    }
    guide = trouve->second.guide;
    return true;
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
    // Else, without a volume, a guide of the guide's own folder.
    if (nom.find('/') == std::string::npos && nom.find(':') == std::string::npos) {
        CheminRelatif chemin;
        std::uint32_t g = 0;
        if (applique(ici, {nom}, chemin) && trouveGuide(chemin, g)) {
            d.guide = g;
            d.sorte = noeudPrincipal(g, d.noeud) ? SorteDeLien::vivant : SorteDeLien::noeudManquant;
            return d;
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

    // A path, perhaps after a volume, whose colon is the last one before the
    // last slash (the node's name may hold one): "pv:docs/pv:docs/x.guide"
    // is read from the second.
    const std::size_t derniereBarre = nom.rfind('/');
    const std::size_t deuxPoints =
        derniereBarre == std::string::npos ? nom.rfind(':') : nom.rfind(':', derniereBarre);
    std::string reste = nom;
    std::string volume;
    if (deuxPoints != std::string::npos) {
        const std::size_t barre = nom.rfind('/', deuxPoints);
        const std::size_t debut = barre == std::string::npos ? 0 : barre + 1;
        volume = nom.substr(debut, deuxPoints - debut);
        reste = nom.substr(deuxPoints + 1);
    }
    // The folders it may be read from: the guide's; for a volume, each
    // folder above it in turn, and each of those with the volume's name.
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
    // The two readings of the path: the part after the last slash the
    // node's name, always ("." and ".." too), the rest the guide's path;
    // then the whole path a guide's, its main node.
    const std::string& dernier = composants.back();
    const std::vector<std::string> sansLeDernier(composants.begin(), composants.end() - 1);
    const bool versUnNoeud = !sansLeDernier.empty();
    const bool toutUnGuide = dernier != "." && dernier != "..";

    // What a guide found gives: its node, or its main node.
    const auto vers = [&](std::uint32_t g, bool auNoeud) {
        Destination e;
        e.guide = g;
        const bool vivant =
            auNoeud ? trouveNoeud(g, dernier, e.noeud) ||
                          (enMinuscules(dernier) == "main" && noeudPrincipal(g, e.noeud))
                    : noeudPrincipal(g, e.noeud);
        e.sorte = vivant ? SorteDeLien::vivant : SorteDeLien::noeudManquant;
        return e;
    };
    // First from the folders that the path may be read from, nearest first;
    // then by its tail, where one guide of the collection has it. At each
    // step the first reading that opens a page wins, else the first that
    // finds a guide (its node missing).
    bool trouve = false;
    Destination retenue;
    const auto essaie = [&](std::uint32_t g, bool auNoeud) {
        const Destination e = vers(g, auNoeud);
        const bool vivant = e.sorte == SorteDeLien::vivant;
        if (vivant || !trouve) {
            retenue = e;
            trouve = true;
        }
        return vivant;
    };
    // A reading whose guide's file name no guide of the collection has is
    // tried from no folder.
    const bool guideDuNoeud = versUnNoeud && peutEtreUnGuide(sansLeDernier);
    const bool guideEntier = toutUnGuide && peutEtreUnGuide(composants);
    for (const std::vector<std::string>& base : bases) {
        CheminRelatif chemin;
        std::uint32_t g = 0;
        if ((guideDuNoeud && applique(base, sansLeDernier, chemin) && trouveGuide(chemin, g) &&
             essaie(g, true)) ||
            (guideEntier && applique(base, composants, chemin) && trouveGuide(chemin, g) &&
             essaie(g, false))) {
            return retenue;
        }
    }
    if (trouve) {
        return retenue;
    }
    std::uint32_t g = 0;
    if ((versUnNoeud && trouveParLaFin(sansLeDernier, g) && essaie(g, true)) ||
        (toutUnGuide && trouveParLaFin(composants, g) && essaie(g, false)) || trouve) {
        return retenue;
    }
    // Nowhere: what the path names on disk tells why.
    for (const std::vector<std::string>& base : bases) {
        CheminRelatif chemin;
        Fichier fichier = toutUnGuide && applique(base, composants, chemin)
                              ? fichierNomme(guide, chemin)
                              : Fichier::aucun;
        if (fichier == Fichier::aucun && versUnNoeud && applique(base, sansLeDernier, chemin)) {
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
