// The addresses that the site writes: relative, from the linking page's
// folder to the page meant, each component encoded as the converter encodes
// an address (the markup bytes as their entities; what a browser would read
// otherwise, and every byte above 127, percent-encoded), so that a link
// within one guide keeps the very address that the converter gave it.
#include "adresses.h"

#include "etat.h"

#include "html.h"
#include "noms.h"
#include "processus.h"

#include <algorithm>
#include <cerrno>
#include <memory>

// A component of a file's path, by the converter's rule for the bytes of an
// address, with two differences that a path needs: its bytes are UTF-8
// already, so that each byte above 127 is percent-encoded as it is; and a
// control byte is percent-encoded wherever it stands, since a browser drops
// a tab or a line feed from anywhere in an address, while a word of a guide
// never holds one.
static void ajouteComposant(std::string& adresse, std::string_view composant) {
    for (std::size_t i = 0; i < composant.size(); ++i) {
        const auto octet = static_cast<unsigned char>(composant[i]);
        const bool auBout = adresse.empty() || i + 1 == composant.size();
        const FormeDansUneAdresse forme = formeDansUneAdresse(octet);
        if (forme == FormeDansUneAdresse::entite) {
            adresse += html::entite(static_cast<char>(octet));
        } else if (forme == FormeDansUneAdresse::pourcent ||
                   (forme == FormeDansUneAdresse::blanc && (octet != ' ' || auBout))) {
            char code[3];
            adresse.append(code, composeEnPourcent(code, octet));
        } else {
            adresse += static_cast<char>(octet);
        }
    }
}

// The components of a path, as views of it.
static std::vector<std::string_view> composantsDe(std::string_view chemin) {
    std::vector<std::string_view> parties;
    std::size_t debut = 0;
    while (debut <= chemin.size() && !chemin.empty()) {
        const std::size_t barre = chemin.find('/', debut);
        parties.push_back(chemin.substr(debut, barre - debut));
        if (barre == std::string_view::npos) {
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
    for (const std::string_view c : composantsDe(chemin)) {
        if (!premier) {
            adresse += '/';
        }
        ajouteComposant(adresse, c);
        premier = false;
    }
    return voisine(adresse);
}

CheminRelatif cheminDeLaPage(const Guide& guide, const Noeud& noeud) {
    constexpr std::string_view extension = ".html";
    CheminRelatif chemin;
    chemin.reserve(guide.sortie.size() + 1 + noeud.page.size() + extension.size());
    if (!guide.sortie.empty()) {
        chemin += guide.sortie;
        chemin += '/';
    }
    chemin += noeud.page;
    chemin += extension;
    return chemin;
}

std::string adresseEntre(const Guide& de, const Noeud& depuis, const Guide& cible,
                         const Noeud& vers) {
    const CheminRelatif cheminDIci = cheminDeLaPage(de, depuis);
    const CheminRelatif cheminDeLa = cheminDeLaPage(cible, vers);
    std::vector<std::string_view> ici = composantsDe(cheminDIci);
    ici.pop_back();
    const std::vector<std::string_view> la = composantsDe(cheminDeLa);
    std::size_t communs = 0;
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

// A page read a block at a time, and its copy written in the state's tmp
// folder as the anchors are found.
class CopieDePage {
  public:
    CopieDePage(const fs::path& page, const fs::path& copie)
        : lu_(page, FichierSysteme::Sens::lecture), ecrit_(copie, FichierSysteme::Sens::ecriture),
          bloc_(new char[tailleDuBloc]) {
        if (!ecrit_.ouvert()) {
            erreur_ = errno;
        }
    }
    bool ouverte() const { return lu_.ouvert(); }
    // Whether the page was read to its end: a copy of a page that could not
    // be read whole never takes its place.
    bool lueEnEntier() const { return luEnEntier_; }
    // Whether every byte of the copy is written and the copy closed; errno
    // says why not.
    bool ecrite() {
        vide();
        if (erreur_ == 0 && !ecrit_.ferme()) {
            erreur_ = errno;
        }
        errno = erreur_;
        return erreur_ == 0;
    }
    void ferme() {
        lu_.ferme();
        ecrit_.ferme();
    }
    // Copies the bytes up to the motif and the motif itself; false, with
    // every byte left copied, when the page has no more.
    bool copieJusquA(std::string_view motif) {
        for (;;) {
            const std::size_t trouve = tampon_.find(motif, debut_);
            if (trouve != std::string::npos) {
                copie(trouve + motif.size());
                return true;
            }
            // The motif may begin in the last bytes: they wait for the next
            // block.
            const std::size_t garde = std::min(tampon_.size() - debut_, motif.size() - 1);
            copie(tampon_.size() - garde);
            if (!remplit()) {
                copie(tampon_.size());
                return false;
            }
        }
    }
    // Reads the bytes up to the byte `fin` (not taken) into lus; false, with
    // lus holding the rest of the page, when no such byte comes.
    bool litJusquA(char fin, std::string& lus) {
        lus.clear();
        for (;;) {
            const std::size_t trouve = tampon_.find(fin, debut_);
            if (trouve != std::string::npos) {
                lus.append(tampon_, debut_, trouve - debut_);
                debut_ = trouve;
                return true;
            }
            lus.append(tampon_, debut_, std::string::npos);
            debut_ = tampon_.size();
            if (!remplit()) {
                return false;
            }
        }
    }
    void copieLeReste() {
        do {
            copie(tampon_.size());
        } while (remplit());
    }
    void ecrit(std::string_view octets) {
        sortie_.append(octets);
        if (sortie_.size() >= tailleDuBloc) {
            vide();
        }
    }

  private:
    static constexpr std::size_t tailleDuBloc = std::size_t{64} * 1024;
    FichierSysteme lu_;
    FichierSysteme ecrit_;
    std::string sortie_;     // the copy's bytes not yet written
    int erreur_ = 0;         // why the copy stopped being written
    bool luEnEntier_ = true; // false once a read of the page failed
    // Each block read here first, so that no byte of the block is set
    // before it is read: most pages are a tenth of a block.
    std::unique_ptr<char[]> bloc_;
    std::string tampon_; // what is read and not yet copied, from debut_
    std::size_t debut_ = 0;

    void copie(std::size_t jusqua) {
        ecrit(std::string_view(tampon_).substr(debut_, jusqua - debut_));
        debut_ = jusqua;
    }
    // Writes out what the copy holds; after a failed write, nothing more.
    void vide() {
        if (erreur_ == 0 && !sortie_.empty() && !ecrit_.ecrit(sortie_.data(), sortie_.size())) {
            erreur_ = errno;
        }
        sortie_.clear();
    }
    bool remplit() {
        tampon_.erase(0, debut_);
        debut_ = 0;
        std::size_t lus = 0;
        if (!lu_.lit(bloc_.get(), tailleDuBloc, lus)) {
            luEnEntier_ = false;
        }
        tampon_.append(bloc_.get(), lus);
        return lus > 0;
    }
};

bool recritLesAncres(const fs::path& page, const std::function<bool(std::string&)>& suivante,
                     std::string& raison) {
    const fs::path provisoire = cheminProvisoire(page);
    CopieDePage copie(page, provisoire);
    std::error_code erreur;
    if (!copie.ouverte()) {
        copie.ferme();
        fs::remove(provisoire, erreur);
        raison = "cannot read " + depuisChemin(page);
        return false;
    }
    constexpr std::string_view debutLien = "<A HREF=\"";
    bool change = false;
    std::string nouvelle;
    std::string ancienne;
    while (suivante(nouvelle) && copie.copieJusquA(debutLien)) {
        const bool fermee = copie.litJusquA('"', ancienne);
        if (fermee && !nouvelle.empty()) {
            change = change || nouvelle != ancienne;
            copie.ecrit(nouvelle);
        } else {
            copie.ecrit(ancienne);
        }
        if (!fermee) {
            break;
        }
    }
    copie.copieLeReste();
    errno = 0;
    const bool ecrite = copie.ecrite();
    copie.ferme();
    if (!ecrite) {
        noteErreurDEcriture(errno);
    }
    if (!copie.lueEnEntier()) {
        fs::remove(provisoire, erreur);
        raison = "cannot read " + depuisChemin(page);
        return false;
    }
    if (!change) {
        fs::remove(provisoire, erreur);
        return true;
    }
    if (!ecrite || (fs::rename(provisoire, page, erreur), erreur)) {
        fs::remove(provisoire, erreur);
        raison = raisonDEcriture(page);
        return false;
    }
    return true;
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
