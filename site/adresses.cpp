// The addresses that the site writes: relative, from the linking page's
// folder to the page meant, each component encoded as the converter encodes
// an address (the markup bytes as their entities; what a browser would read
// otherwise, and every byte above 127, percent-encoded), so that a link
// within one guide keeps the very address that the converter gave it.
#include "adresses.h"

#include "etat.h"

#include <cstdio>

// Appends to the address built so far, so a blank is encoded when it opens the whole address or
// ends a component, and stays as it is elsewhere: " a b " alone gives "%20a b%20".
static void ajouteComposant(std::string& adresse, std::string_view composant) {
    for (std::size_t i = 0; i < composant.size(); ++i) {
        const auto octet = static_cast<unsigned char>(composant[i]);
        const bool auBout = adresse.empty() || i + 1 == composant.size();
        if (octet == '&') {
            adresse += "&amp;";
        } else if (octet == '<') {
            adresse += "&lt;";
        } else if (octet == '>') {
            adresse += "&gt;";
        } else if (octet < ' ' || octet >= 0x80 || octet == '"' || octet == '%' || octet == '?' ||
                   octet == '#' || octet == '\\' || (octet == ' ' && auBout)) {
            char code[4];
            // The byte must be unsigned here: 0xE9 gives "%E9", where a negative char would be
            // widened to more digits than the buffer holds.
            std::snprintf(code, sizeof code, "%%%02X", octet);
            adresse += code;
        } else {
            adresse += static_cast<char>(octet);
        }
    }
}

// Splits at each slash: "d0/g1/Main.html" gives three parts, and an empty path gives none rather
// than one empty part.
static std::vector<std::string> composantsDe(const CheminRelatif& chemin) {
    std::vector<std::string> parties;
    std::size_t debut = 0;
    while (debut <= chemin.size() && !chemin.empty()) {
        const std::size_t barre = chemin.find('/', debut);
        parties.push_back(chemin.substr(debut, barre - debut));
        if (barre == std::string::npos) {
            break;
        }
        debut = barre + 1;
    }
    return parties;
}

// An address whose first component holds a colon would be read as a URL
// of its own ("Work:x.html"): it is written after "./".
static std::string voisine(std::string adresse) {
    const std::size_t deuxPoints = adresse.find(':');
    // With no slash at all, find returns npos, the largest value, so the test still holds for a
    // bare file name; in "a/b:c" the slash comes first and nothing is added.
    if (deuxPoints != std::string::npos && adresse.find('/') > deuxPoints) {
        return "./" + adresse;
    }
    return adresse;
}

std::string enAdresse(const CheminRelatif& chemin) {
    std::string adresse;
    bool premier = true;
    for (const std::string& c : composantsDe(chemin)) {
        if (!premier) {
            adresse += '/';
        }
        ajouteComposant(adresse, c);
        premier = false;
    }
    return voisine(adresse);
}

CheminRelatif cheminDeLaPage(const Guide& guide, const Noeud& noeud) {
    // A guide with an empty output folder has its pages directly in OUTPUT, without a leading
    // slash.
    return (guide.sortie.empty() ? "" : guide.sortie + "/") + noeud.page + ".html";
}

std::string adresseEntre(const Guide& de, const Noeud& depuis, const Guide& cible,
                         const Noeud& vers) {
    std::vector<std::string> ici = composantsDe(cheminDeLaPage(de, depuis));
    // Drops the file name, leaving the folders to climb from; the path ends in ".html", so there
    // is a part to drop.
    ici.pop_back();
    const std::vector<std::string> la = composantsDe(cheminDeLaPage(cible, vers));
    std::size_t communs = 0;
    // The target's file name is kept out of the comparison, so at least one part is left to write.
    // From d0/g1/Main.html to d0/g2/Part2.html one folder is shared, which gives
    // "../g2/Part2.html".
    while (communs < ici.size() && communs + 1 < la.size() && ici[communs] == la[communs]) {
        ++communs;
    }
    std::string adresse;
    for (std::size_t i = communs; i < ici.size(); ++i) {
        adresse += "../";
    }
    for (std::size_t i = communs; i < la.size(); ++i) {
        if (i != communs) {
            adresse += '/';
        }
        ajouteComposant(adresse, la[i]);
    }
    return voisine(adresse);
}

bool recritLesAncres(const fs::path& page, const std::vector<std::string>& nouvelles,
                     std::string& raison) {
    std::string texte;
    if (!litFichierEntier(page, texte)) {
        raison = "cannot read " + depuisChemin(page);
        return false;
    }
    constexpr std::string_view debutLien = "<A HREF=\"";
    std::string recrit;
    recrit.reserve(texte.size() + 64 * nouvelles.size());
    std::size_t lu = 0;
    // Stops at whichever runs out first, addresses or anchors; anchors left over keep their text
    // through the final append.
    for (const std::string& nouvelle : nouvelles) {
        const std::size_t ancre = texte.find(debutLien, lu);
        if (ancre == std::string::npos) {
            break;
        }
        const std::size_t debut = ancre + debutLien.size();
        const std::size_t fin = texte.find('"', debut);
        if (fin == std::string::npos) {
            break;
        }
        recrit.append(texte, lu, debut - lu);
        if (nouvelle.empty()) {
            recrit.append(texte, debut, fin - debut);
        } else {
            recrit += nouvelle;
        }
        // Resumes on the closing quote, which is copied with the next stretch of the page.
        lu = fin;
    }
    recrit.append(texte, lu, std::string::npos);
    // A page whose addresses are already right is not written again.
    if (recrit == texte) {
        return true;
    }
    return ecritFichierEntier(page, recrit, raison);
}

std::string enHtml(std::string_view texte, bool nomDeFichier) {
    // Conversion comes before escaping, so the loop below sees UTF-8 in both cases; a file name
    // that is not valid UTF-8 is read as ISO-8859-1.
    const std::string utf8 =
        nomDeFichier && estDeLUtf8(texte) ? std::string(texte) : depuisLatin1(texte);
    std::string html;
    for (const char c : utf8) {
        if (c == '&') {
            html += "&amp;";
        } else if (c == '<') {
            html += "&lt;";
        } else if (c == '>') {
            html += "&gt;";
        } else if (c == '"') {
            html += "&quot;";
        } else {
            // Control bytes except the tab become blanks, line feeds included. Without the cast,
            // the bytes of accented letters would be negative where char is signed, and be blanked
            // too.
            html += static_cast<unsigned char>(c) < ' ' && c != '\t' ? ' ' : c;
        }
    }
    return html;
}
