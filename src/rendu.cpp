// The renderer: the guide as the commands say it, written as HTML pages.
#include "rendu.h"

#include "balayage.h"
#include "console.h"
#include "html.h"
#include "noms.h"
#include "page.h"
#include "plateforme.h"
#include "releve.h"

#include <cstdlib>
#include <cstring>

// A style or a colour without its tag fails to compile in every build: each
// is a case of a switch without default.
#pragma GCC diagnostic error "-Wswitch"

// The bytes that the loop hands over one by one are those that HTML reads
// as markup, each of which has its entity.
static_assert(
    [] {
        for (int c = 0; c < 256; ++c) {
            const auto octet = static_cast<unsigned char>(c);
            if (octetsSpeciaux.contient(octet) != html::balisage.contient(octet) ||
                (html::balisage.contient(octet) && html::entite(static_cast<char>(c)).empty())) {
                return false;
            }
        }
        return true;
    }(),
    "the renderer's special bytes are HTML's markup bytes");

// The output prefix, verbatim from the command line, set before the
// conversion; and whether the page of some node could not be created.
static std::string_view prefixe;
static bool pageManquante = false;
// Whether the page just refused was refused for its node's name.
static bool refusSurLeNom = false;

void prepareRendu(const char* prefixeDonne) {
    prefixe = prefixeDonne;
}

bool termineRendu() {
    if (pageOuverte()) {
        fermePage();
    }
    return !pageManquante;
}

// Prints the path of a page: the prefix, the name and the suffix, joined, as
// the page is created.
static void afficheChemin(const NomDePage& nom) {
    affiche(prefixe);
    affiche(nom.texte());
    affiche(suffixePage);
}

// Creates the page of that name under the prefix; null on failure.
static std::FILE* creeLaPage(const NomDePage& nom) {
    if (!estUnNomSur(nom, prefixe)) {
        refusSurLeNom = true;
        return nullptr;
    }
    char* chemin = composeChemin(prefixe, nom);
    if (chemin == nullptr) {
        return nullptr;
    }
    releveCreation(nom.texte());
    std::FILE* page = creePage(chemin);
    std::free(chemin);
    return page;
}

bool commencePage(MotLisible nomDuNoeud) {
    const NomDePage nom = nommePage(nomDuNoeud.texte());
    refusSurLeNom = false;
    std::FILE* page = creeLaPage(nom);
    if (page == nullptr) {
        affiche(debutDErreur);
        affiche("Can't create file ");
        afficheChemin(nom);
        affiche(" \n");
        if (char* chemin = composeChemin(prefixe, nom)) {
            releveEchec(refusSurLeNom ? Echec::nom : Echec::creation, chemin);
            std::free(chemin);
        }
        pageManquante = true;
        return false;
    }
    ouvrePage(page);
    affiche("Writing ");
    afficheChemin(nom);
    affiche("\n");
    releveNoeud(nomDuNoeud.texte(), nom.texte());
    ecritChaine(html::debutPage);
    return true;
}

void titrePage(MotLisible titre) {
    if (pageOuverte()) {
        releveTitre(titre.texte());
    }
    ecritChaine(html::debutTitre);
    ecritMot(titre);
    ecritChaine(html::finTitre);
    ecritChaine(html::debutCorps);
    ecritChaine(html::policeDuTexte);
}

void terminePage() {
    ecritChaine(html::finPage);
    fermePage();
}

void ecritOctetDeTexte(char c) {
    if (html::balisage.contient(c)) {
        ecritChaine(html::entite(c));
    } else {
        ecritChar(c);
    }
}

void ecritTexteOrdinaire(MotLisible texte) {
    ecritBlocLisible<lisiblesDUnMot>(texte.texte());
}

// Whether the word fills a block at most and holds no markup byte, as most
// do: then it is written with one fixed-size move.
static bool estCourtEtOrdinaire(MotLisible mot) {
    return mot.size() <= lisiblesDUnMot &&
           balayage::premierOctetDuBloc(
               html::balisage, reinterpret_cast<const unsigned char*>(mot.data())) >= mot.size();
}

// A word with markup bytes, or a long one, byte by byte.
[[gnu::noinline]] static void ecritMotParOctets(std::string_view texte) {
    std::size_t debut = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (html::balisage.contient(texte[i])) {
            ecritBloc(texte.data() + debut, i - debut);
            ecritChaine(html::entite(texte[i]));
            debut = i + 1;
        }
    }
    ecritBloc(texte.data() + debut, texte.size() - debut);
}

void ecritMot(MotLisible mot) {
    // A short word without markup bytes, as most are, is copied with one
    // fixed-size move.
    if (estCourtEtOrdinaire(mot)) {
        ecritBlocLisible<lisiblesDUnMot>(mot.texte());
        return;
    }
    ecritMotParOctets(mot.texte());
}

// Composes at most longueurMaximale bytes with compose(vers), which returns
// their end, and writes them to the page: in place when the page's buffer
// has the room, else as a block composed here.
template <std::size_t longueurMaximale, typename Composition>
static void ecritCompose(const Composition& compose) {
    if (!pageOuverte()) {
        return;
    }
    if (char* ici = placeLibre(longueurMaximale)) {
        valide(compose(ici));
        return;
    }
    char bloc[longueurMaximale];
    ecritBloc(bloc, static_cast<std::size_t>(compose(bloc) - bloc));
}

// The longest anchor: its parts around the longest address and the longest
// label, each of whose bytes is an entity at most.
constexpr std::size_t longueurMaximaleDuLien =
    html::debutLien.size() + longueurMaximaleDAdresse + html::milieuLien.size() +
    tailleMot * html::longueurEntite + html::finLien.size();

// A label is a word: a short one without markup bytes is copied with one
// fixed-size move.
static char* composeLibelleDUnMot(char* vers, MotLisible libelle) {
    if (estCourtEtOrdinaire(libelle)) {
        std::memcpy(vers, libelle.data(), lisiblesDUnMot);
        return vers + libelle.size();
    }
    return html::composeLibelle(vers, libelle.texte());
}

void ecritLien(MotLisible libelle, std::string_view commande, MotLisible cible) {
    static_assert(lisiblesDUnMot <= tailleMot * html::longueurEntite,
                  "a label's fixed-size move stays within the room of the longest");
    ecritCompose<longueurMaximaleDuLien>([&](char* vers) {
        vers = html::composeFixe(vers, html::debutLien);
        char* const adresse = vers;
        vers = composeAdresse(vers, cible);
        releveLien(libelle.texte(), commande, cible.texte(),
                   std::string_view(adresse, static_cast<std::size_t>(vers - adresse)));
        vers = html::composeFixe(vers, html::milieuLien);
        vers = composeLibelleDUnMot(vers, libelle);
        return html::composeFixe(vers, html::finLien);
    });
}

// A tag of a style switch in a block of sixteen bytes, so that each is
// written with the same fixed-size move.
struct BaliseDeStyle {
    char octets[16];
    std::size_t longueur;
};
static constexpr BaliseDeStyle enBloc(std::string_view balise) {
    BaliseDeStyle bloc{};
    for (std::size_t i = 0; i < balise.size(); ++i) {
        bloc.octets[i] = balise[i];
    }
    bloc.longueur = balise.size();
    return bloc;
}
// Each style's tag.
static const BaliseDeStyle& baliseDe(Style style) {
    static constexpr BaliseDeStyle gras = enBloc(html::gras);
    static constexpr BaliseDeStyle finGras = enBloc(html::finGras);
    static constexpr BaliseDeStyle souligne = enBloc(html::souligne);
    static constexpr BaliseDeStyle finSouligne = enBloc(html::finSouligne);
    static constexpr BaliseDeStyle italique = enBloc(html::italique);
    static constexpr BaliseDeStyle finItalique = enBloc(html::finItalique);
    switch (style) {
    case Style::gras:
        return gras;
    case Style::finGras:
        return finGras;
    case Style::souligne:
        return souligne;
    case Style::finSouligne:
        return finSouligne;
    case Style::italique:
        return italique;
    case Style::finItalique:
        return finItalique;
    }
    __builtin_unreachable();
}

void ecritStyle(Style style) {
    const BaliseDeStyle& balise = baliseDe(style);
    // Every tag fills its block at most: enBloc cannot make a longer one
    // (it would fail to compile).
    if (balise.longueur > sizeof balise.octets) {
        __builtin_unreachable();
    }
    ecritBlocLisible<sizeof balise.octets>({balise.octets, balise.longueur});
}

// Each colour's font.
void ecritCouleur(Couleur couleur) {
    switch (couleur) {
    case Couleur::brillante:
        ecritChaine(html::policeBrillante);
        return;
    case Couleur::texte:
        ecritChaine(html::policeDuTexte);
        return;
    }
}
