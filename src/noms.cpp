// The names of pages and the addresses of links.
#include "noms.h"

#include "balayage.h"
#include "html.h"
#include "octets.h"
#include "plateforme.h"

#include <cstdlib>
#include <cstring>

NomDePage nommePage(std::string_view nomDuNoeud) {
    // Only the bytes written are set: a name is short beside its room.
    NomDePage nom;
    nom.longueur = 0;
    for (const char c : nomDuNoeud) {
        const EnUtf8 caractere = enUtf8(static_cast<unsigned char>(c));
        std::memcpy(nom.octets + nom.longueur, caractere.octets, caractere.longueur);
        nom.longueur += caractere.longueur;
    }
    nom.octets[nom.longueur] = '\0';
    return nom;
}

static const char* finDuComposant(const char* composant) {
    while (*composant != '\0' && !estUnSeparateur(*composant)) {
        ++composant;
    }
    return composant;
}

// Whether the component that the prefix's last component and the name's
// first one (up to finPremier) form where they meet is one that the system
// reads as a file or folder: the prefix "out/." and the name "./x" would
// climb there. When the name has one component, the page suffix ends it.
static bool estUneJonctionSure(const char* nom, const char* finPremier, std::string_view prefixe) {
    std::size_t debut = prefixe.size();
    while (debut > 0 && !estUnSeparateur(prefixe[debut - 1])) {
        --debut;
    }
    if (debut == prefixe.size()) {
        return true; // the name's first component stands alone
    }
    const std::string_view fin = *finPremier == '\0' ? suffixePage : std::string_view();
    const std::string_view parties[] = {{prefixe.data() + debut, prefixe.size() - debut},
                                        {nom, static_cast<std::size_t>(finPremier - nom)},
                                        fin};
    char jonction[sizeof(NomDePage::octets) + suffixePage.size()];
    std::size_t longueur = 0;
    for (const std::string_view partie : parties) {
        // A component longer than this is longer than any file name:
        // creating its page fails by itself.
        if (partie.size() > sizeof jonction - longueur) {
            return true;
        }
        if (!partie.empty()) {
            std::memcpy(jonction + longueur, partie.data(), partie.size());
            longueur += partie.size();
        }
    }
    return estUnComposantSur(std::string_view(jonction, longueur));
}

bool estUnNomSur(const NomDePage& page, std::string_view prefixe) {
    const char* nom = page.octets;
    if (estUnSeparateur(nom[0]) || !estUnNomSurPourLeSysteme(nom)) {
        return false;
    }
    for (const char* composant = nom;;) {
        const char* fin = finDuComposant(composant);
        const std::string_view texte(composant, static_cast<std::size_t>(fin - composant));
        if (!estUnComposantSur(texte) ||
            (composant == nom && !estUneJonctionSure(nom, fin, prefixe))) {
            return false;
        }
        if (*fin == '\0') {
            return true;
        }
        composant = fin + 1;
    }
}

char* composeChemin(std::string_view prefixe, const NomDePage& nom) {
    const std::string_view parties[] = {prefixe, nom.texte(), suffixePage};
    std::size_t longueur = 1;
    for (const std::string_view partie : parties) {
        longueur += partie.size();
    }
    char* chemin = static_cast<char*>(std::malloc(longueur));
    if (chemin == nullptr) {
        return nullptr;
    }
    char* fin = chemin;
    for (const std::string_view partie : parties) {
        if (!partie.empty()) {
            std::memcpy(fin, partie.data(), partie.size());
            fin += partie.size();
        }
    }
    *fin = '\0';
    return chemin;
}

static std::string_view sansBlancsALaFin(std::string_view texte) {
    while (!texte.empty() && blancsTabulationsEtFinsDeLigne.contient(texte.back())) {
        texte.remove_suffix(1);
    }
    return texte;
}

// A link's target names a node and may go on with a line of it: the digits
// after a blank or tab that stands outside double quotes. The node's name is
// what remains without them and without blanks and line ends at its end.
static std::string_view nomDeLaCible(std::string_view cible) {
    cible = sansBlancsALaFin(cible);
    std::size_t debutNombre = cible.size();
    while (debutNombre > 0 && cible[debutNombre - 1] >= '0' && cible[debutNombre - 1] <= '9') {
        --debutNombre;
    }
    std::size_t debutBlancs = debutNombre;
    while (debutBlancs > 0 && blancsEtTabulations.contient(cible[debutBlancs - 1])) {
        --debutBlancs;
    }
    if (debutNombre == cible.size() || debutBlancs == debutNombre) {
        return cible;
    }
    std::size_t guillemets = 0;
    for (std::size_t i = 0; i < debutBlancs; ++i) {
        guillemets += cible[i] == '"' ? 1 : 0;
    }
    if (guillemets % 2 != 0) {
        return cible;
    }
    return sansBlancsALaFin(std::string_view(cible.data(), debutBlancs));
}

// The forms that end a target naming another guide's main node, in the
// order they are looked for.
constexpr std::string_view formesDuPrincipal[] = {"/Main", "/main", "/MAIN"};

static bool estUneFormeDuPrincipal(std::string_view texte) {
    for (const std::string_view forme : formesDuPrincipal) {
        if (texte == forme) {
            return true;
        }
    }
    return false;
}

// Where the name of another guide ends in a target that names its main node:
// at the first "/Main"; else the first "/main"; else the first "/MAIN"; npos
// when there is none. Looked for while the double quotes are still there.
static std::size_t trouvePrincipal(std::string_view nom) {
    if (nom.find('/') == std::string_view::npos) {
        return std::string_view::npos;
    }
    for (const std::string_view forme : formesDuPrincipal) {
        const std::size_t trouve = nom.find(forme);
        if (trouve != std::string_view::npos) {
            return trouve;
        }
    }
    return std::string_view::npos;
}

// A capital in lower case, any other byte as it is: another guide's file
// name is written so. The same for each byte of a block at once.
constexpr unsigned char ecartDesMinuscules = 'a' - 'A';
static unsigned char enMinuscule(unsigned char octet) {
    return static_cast<unsigned char>(octet - 'A') < 26
               ? static_cast<unsigned char>(octet + ecartDesMinuscules)
               : octet;
}
static Bloc enMinuscules(Bloc octets) {
    const auto capitales = reinterpret_cast<Bloc>(static_cast<Bloc>(octets - 'A') < 26);
    return octets + (capitales & ecartDesMinuscules);
}

static bool estUneLettre(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a browser reads the address as a URL of its own (a scheme such as
// "javascript:" or an Amiga volume such as "Work:", or another host after
// two slashes or backslashes) instead of a page beside this one. Double
// quotes, which the address leaves out, do not count; tabs and line ends are
// dropped, and then the leading bytes up to the blank, as URL parsers do.
// What the address adds after these bytes (".html") changes nothing.
static bool estUneAdresseAbsolue(std::string_view adresse) {
    const auto estUneBarre = [](char c) { return c == '/' || c == '\\'; };
    std::size_t lus = 0; // the bytes that count, so far
    char premier = '\0';
    bool schema = false; // a letter, then only letters, digits, "+", "-", "."
    for (const char c : adresse) {
        const auto octet = static_cast<unsigned char>(c);
        if (c == '"' || c == '\t' || c == '\n' || c == '\r' || (lus == 0 && octet <= ' ')) {
            continue;
        }
        ++lus;
        if (lus == 1) {
            premier = c;
            schema = estUneLettre(octet);
            continue;
        }
        if (lus == 2 && estUneBarre(premier) && estUneBarre(c)) {
            return true;
        }
        // Past that, only a scheme is left, and it needs a colon.
        if (lus == 2 && adresse.find(':') == std::string_view::npos) {
            return false;
        }
        if (schema && c == ':') {
            return true;
        }
        schema = schema && (estUneLettre(octet) || (octet >= '0' && octet <= '9') || c == '+' ||
                            c == '-' || c == '.');
        if (!schema) {
            return false;
        }
    }
    return false;
}

// The bytes below 128 that an address writes otherwise than as they are:
// the double quote; the markup bytes, as their entities; and those that a
// browser reads as an escape, a query, a fragment and a slash.
constexpr EnsembleDOctets lusAutrementDansUneAdresse("%?#\\");
constexpr EnsembleDOctets remarquablesDansUneAdresse =
    EnsembleDOctets("\"") | html::balisage | lusAutrementDansUneAdresse;

// Each byte's form in an address.
struct FormesDansUneAdresse {
    FormeDansUneAdresse forme[256];
};
constexpr FormesDansUneAdresse formesDansUneAdresse = [] {
    FormesDansUneAdresse table{};
    for (int c = 0; c < 256; ++c) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet <= ' ') {
            table.forme[c] = FormeDansUneAdresse::blanc;
        } else if (octet >= 0x80 || lusAutrementDansUneAdresse.contient(octet) || octet == '"') {
            table.forme[c] = FormeDansUneAdresse::pourcent;
        } else if (html::balisage.contient(octet)) {
            table.forme[c] = FormeDansUneAdresse::entite;
        } else {
            table.forme[c] = FormeDansUneAdresse::telle;
        }
    }
    return table;
}();

FormeDansUneAdresse formeDansUneAdresse(unsigned char octet) {
    return formesDansUneAdresse.forme[octet];
}

// The hexadecimal digits of a percent-encoded byte.
constexpr char chiffres[] = "0123456789ABCDEF";

char* composeEnPourcent(char* vers, unsigned char octet) {
    vers[0] = '%';
    vers[1] = chiffres[octet >> 4];
    vers[2] = chiffres[octet & 0xF];
    return vers + 3;
}

// Writes a byte of an address that is not written as it is: a markup byte as
// its entity; a byte that a browser reads otherwise, or a byte above 127, as
// the percent-encoded UTF-8 of the character of the page's name.
static char* composeOctetRemarquable(char* vers, unsigned char octet) {
    if (formeDansUneAdresse(octet) == FormeDansUneAdresse::entite) {
        return html::composeFixe(vers, html::entite(static_cast<char>(octet)));
    }
    const EnUtf8 caractere = enUtf8(octet);
    for (std::size_t i = 0; i < caractere.longueur; ++i) {
        vers = composeEnPourcent(vers, caractere.octets[i]);
    }
    return vers;
}

// Writes the bytes of an address as the guide writes them: a byte that is
// neither a blank, a control byte, nor remarkable is written as it is, in
// lower case for another guide's name; the others as their forms above. The
// double quotes are left out, and a blank or control byte that then stands
// first (when premierAuBout) or last (for another guide's name, which no
// suffix follows) is percent-encoded, since a browser would drop it there.
template <bool versUnAutreGuide>
static char* composeOctetsDAdresse(char* vers, std::string_view adresse, bool premierAuBout) {
    std::size_t dernier = std::string_view::npos;
    if (versUnAutreGuide) {
        std::size_t fin = adresse.size();
        while (fin > 0 && adresse[fin - 1] == '"') {
            --fin;
        }
        dernier = fin - 1;
    }
    bool premier = premierAuBout; // until a byte is written
    for (std::size_t i = 0; i < adresse.size(); ++i) {
        auto octet = static_cast<unsigned char>(adresse[i]);
        const FormeDansUneAdresse forme = formesDansUneAdresse.forme[octet];
        if (forme == FormeDansUneAdresse::telle) {
            if (versUnAutreGuide) {
                octet = enMinuscule(octet);
            }
            *vers++ = static_cast<char>(octet);
        } else if (octet == '"') {
            continue;
        } else if (forme == FormeDansUneAdresse::blanc) {
            if (premier || i == dernier) {
                vers = composeEnPourcent(vers, octet);
            } else {
                *vers++ = static_cast<char>(octet);
            }
        } else {
            vers = composeOctetRemarquable(vers, octet);
        }
        premier = false;
    }
    return vers;
}

// The bytes of a target that, when it holds no others, make it its own
// address before the suffix: no line number (it needs a blank), no other
// guide (a slash), no scheme or other host (a colon, slashes), nothing to
// leave out or encode. For each byte of the block, all ones where it is not
// one of them: a blank or control byte or a byte above 127 (below "!" as a
// signed byte), a remarkable one, a slash or a colon.
constexpr EnsembleDOctets barreOuDeuxPoints("/:");
static Bloc horsDesSimples(Bloc octets) {
    using BlocSigne = signed char __attribute__((vector_size(sizeof(Bloc))));
    const auto imprimables = reinterpret_cast<Bloc>(reinterpret_cast<BlocSigne>(octets) > ' ');
    return ~imprimables | remarquablesDansUneAdresse.dansLeBloc(octets) |
           barreOuDeuxPoints.dansLeBloc(octets);
}

// For each byte of the block, all ones where it is not a letter, a digit or
// a dot, the bytes of most names, each of which is simple; tested first,
// being cheaper.
static Bloc horsDesLettresChiffresEtPoints(Bloc octets) {
    const auto lettres =
        reinterpret_cast<Bloc>(static_cast<Bloc>((octets | ('a' - 'A')) - 'a') < 26);
    const auto chiffres = reinterpret_cast<Bloc>(static_cast<Bloc>(octets - '0') < 10);
    const auto points = reinterpret_cast<Bloc>(octets == '.');
    return ~(lettres | chiffres | points);
}

// The address of a target that holds a block at most without its double
// quotes and is a plain node name, or another guide's file name and its main
// node: the name, or the file name in lower case, as it stands, written from
// one block. Null for any other target.
static char* composeAdresseDUnBloc(char* vers, const char* debut, const char* fin) {
    const auto longueur = static_cast<std::size_t>(fin - debut);
    if (longueur == 0 || longueur > sizeof(Bloc)) {
        return nullptr;
    }
    Bloc octets;
    std::memcpy(&octets, debut, sizeof octets);
    // The simple bytes run up to the first byte that is none of those, when
    // that is the slash of another guide's name or past the target.
    std::size_t simples = balayage::rapide::premierTrouve(horsDesLettresChiffresEtPoints(octets));
    if (simples < longueur && debut[simples] != '/') {
        simples = balayage::rapide::premierTrouve(horsDesSimples(octets));
    }
    if (simples == 0) {
        return nullptr;
    }
    if (simples >= longueur) {
        std::memcpy(vers, &octets, sizeof octets);
        return html::composeFixe(vers + longueur, suffixePage);
    }
    const std::string_view suite(debut + simples, longueur - simples);
    if (!estUneFormeDuPrincipal(suite)) {
        return nullptr;
    }
    const Bloc minuscules = enMinuscules(octets);
    std::memcpy(vers, &minuscules, sizeof minuscules);
    return vers + simples;
}

// The address of any target that composeAdresseDUnBloc leaves.
[[gnu::noinline]] static char* composeAdresseLongue(char* vers, std::string_view cible) {
    // The target's node name: without the line number, then, for the main
    // node of another guide, only the guide's file name, in lower case and
    // without the suffix.
    const std::string_view nom = nomDeLaCible(cible);
    const std::size_t principal = trouvePrincipal(nom);
    const bool versUnAutreGuide = principal != std::string_view::npos;
    const std::string_view adresse(nom.data(), versUnAutreGuide ? principal : nom.size());

    // After a "./", the first byte is no longer at the address's start.
    const bool voisine = estUneAdresseAbsolue(adresse);
    if (voisine) {
        vers = html::composeFixe(vers, adresseVoisine);
    }
    if (versUnAutreGuide) {
        return composeOctetsDAdresse<true>(vers, adresse, !voisine);
    }
    vers = composeOctetsDAdresse<false>(vers, adresse, !voisine);
    return html::composeFixe(vers, suffixePage);
}

// A call of its own: composed within the anchor, the address would cost the
// anchor's other parts more than the call costs.
[[gnu::noinline]] char* composeAdresse(char* vers, MotLisible cibleLue) {
    const std::string_view cible = cibleLue.texte();
    // Most targets are a plain node name, or another guide's file name and
    // its main node, quoted or not: the address is then that name, or that
    // file name in lower case, as it stands. Without the fast path, every
    // address is composed by the general rule.
    const char* debut = cible.data();
    const char* fin = debut + cible.size();
    if (debut != fin && *debut == '"') {
        ++debut;
    }
    if (fin != debut && fin[-1] == '"') {
        --fin;
    }
    if (char* ecrit = cheminRapide ? composeAdresseDUnBloc(vers, debut, fin) : nullptr) {
        return ecrit;
    }
    return composeAdresseLongue(vers, cible);
}
