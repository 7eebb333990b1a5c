// The brace commands: a link becomes an anchor to its target's page, a
// style switch or a colour becomes its tag, and any other brace text writes
// nothing. Outside nodes the command is read and consumed all the same.
#include "convertisseur.h"
#include "html.h"
#include "lecteur.h"
#include "page.h"
#include "plateforme.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// The first "/Main" of the target; else its first "/main"; else its first
// "/MAIN"; else npos. One pass over the target's slashes.
static std::size_t trouvePrincipal(std::string_view cible) {
    constexpr std::string_view formes[] = {"Main", "main", "MAIN"};
    std::size_t premiere[3] = {std::string_view::npos, std::string_view::npos,
                               std::string_view::npos};
    for (std::size_t barre = cible.find('/'); barre != std::string_view::npos;
         barre = cible.find('/', barre + 1)) {
        // Built by hand: substr would bring in the C++ library's exception.
        const std::string_view suite(cible.data() + barre + 1,
                                     std::min<std::size_t>(4, cible.size() - barre - 1));
        for (std::size_t f = 0; f < 3; ++f) {
            if (suite == formes[f] && premiere[f] == std::string_view::npos) {
                premiere[f] = barre;
            }
        }
    }
    return premiere[0] != std::string_view::npos   ? premiere[0]
           : premiere[1] != std::string_view::npos ? premiere[1]
                                                   : premiere[2];
}

static std::string_view sansBlancsALaFin(std::string_view texte) {
    while (!texte.empty() && blancsEtFinsDeLigne.contient(texte.back())) {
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

// Writes the anchor of a link to the target cible with the label libelle,
// composed first and written as one block.
static void ecritLien(std::string_view cible, std::string_view libelle) {
    // The address: the target's bytes without their double quotes, then
    // ".html"; or, for the main node of another guide, the guide's file name
    // in lower case.
    const std::string_view nom = nomDeLaCible(cible);
    const std::size_t principal = trouvePrincipal(nom);
    const bool versUnAutreGuide = principal != std::string_view::npos;
    const std::string_view adresse(nom.data(), std::min(principal, nom.size()));

    char lien[html::debutLien.size() + html::adresseVoisine.size() +
              tailleMot * html::longueurOctetDAdresse + suffixePage.size() +
              html::milieuLien.size() + tailleMot * html::longueurEntite + html::finLien.size()];
    char* fin = html::composeFixe(lien, html::debutLien);
    const bool voisine = estUneAdresseAbsolue(adresse);
    if (voisine) {
        fin = html::composeFixe(fin, html::adresseVoisine);
    }
    // The bytes that stand first and last in the address as written (its
    // double quotes left out): a blank or control byte there is
    // percent-encoded, since a browser would drop it. The first is after
    // the "./" when there is one, and the last before the suffix when there
    // is one, so neither is then at an end.
    const std::size_t premier = adresse.find_first_not_of('"');
    const std::size_t dernier = adresse.find_last_not_of('"');
    for (std::size_t i = 0; i < adresse.size(); ++i) {
        char octet = adresse[i];
        if (octet == '"') {
            continue;
        }
        if (versUnAutreGuide && octet >= 'A' && octet <= 'Z') {
            octet = static_cast<char>(octet - 'A' + 'a');
        }
        const bool auBout = (i == premier && !voisine) || (i == dernier && versUnAutreGuide);
        fin = auBout && html::estRetireAuxBouts(octet) ? html::composeEnPourcent(fin, octet)
                                                       : html::composeOctetDAdresse(fin, octet);
    }
    if (!versUnAutreGuide) {
        fin = html::composeFixe(fin, suffixePage);
    }
    fin = html::composeFixe(fin, html::milieuLien);
    fin = html::composeLibelle(fin, libelle);
    fin = html::composeFixe(fin, html::finLien);
    ecritBloc(lien, static_cast<std::size_t>(fin - lien));
}

// Writes the tag of a style switch: "b", "ub", "u", "uu", "i", "ui", each in
// lower case or in capitals; nothing for any other brace text. Each tag is
// written as the fixed text it is.
static void ecritBaliseDAttribut(std::string_view texte) {
    const bool majuscule = !texte.empty() && texte[0] >= 'A' && texte[0] <= 'Z';
    const char u = majuscule ? 'U' : 'u';
    const bool ferme = texte.size() == 2 && texte[0] == u;
    if (texte.size() != (ferme ? 2U : 1U)) {
        return;
    }
    const char lettre = texte.back();
    if (lettre == (majuscule ? 'B' : 'b')) {
        ferme ? ecritChaine(html::finGras) : ecritChaine(html::gras);
    } else if (lettre == u) {
        ferme ? ecritChaine(html::finSouligne) : ecritChaine(html::souligne);
    } else if (lettre == (majuscule ? 'I' : 'i')) {
        ferme ? ecritChaine(html::finItalique) : ecritChaine(html::italique);
    }
}

// Writes the font tag of a colour after "fg": "shine", "shadow" and the text
// pen "text" (the page's own text colour, which shadow also names), each in
// lower case or in capitals; nothing for any other name.
static void ecritBaliseDeCouleur(std::string_view nom) {
    if (nom == "shine" || nom == "SHINE") {
        ecritChaine(html::policeBrillante);
    } else if (nom == "shadow" || nom == "SHADOW" || nom == "text" || nom == "TEXT") {
        ecritChaine(html::policeDuTexte);
    }
}

// "@{" then a double quote: the label, the command word (whatever it is)
// and the target up to the closing brace.
static void litLien() {
    std::string_view libelle = litChaine();
    // The label stays readable while the rest of the link is read.
    garde(&libelle);
    sauteEspace();
    litMotClefJusquaUnEspace();
    sauteEspace();
    const Mot cible = litMotClefJusquaUneAccolade();
    relache();
    ecritLien(cible.texte, libelle);
}

void litAccolade() {
    const int d = litChar();
    if (d == '"') {
        repousseOctet();
        litLien();
        return;
    }
    if (d == 'F' || d == 'f') {
        // A colour after "fg" or "FG"; after any other word, nothing, and
        // what follows the word stays in the guide.
        const std::string_view mot = litMotClefJusquaUnEspace(d).texte;
        if (mot == "fg" || mot == "FG") {
            ecritBaliseDeCouleur(litMotClefJusquaUneAccolade().texte);
        }
        return;
    }
    // The byte after the brace belongs to the text, even a closing brace.
    ecritBaliseDAttribut(litMotClefJusquaUneAccolade(d).texte);
}
