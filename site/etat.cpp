// What the program wrote, kept in OUTPUT/.pagesmith-site for the next run:
// the state (each guide's source, folder, size and date, outcome; the
// folders and files the program made) and each guide's records (its pages
// and links, as the converter's run recorded them, with the address each
// anchor now holds). Every file here is written beside its place and then
// renamed over it, so that an interrupted run leaves the old one or the new.
#include "etat.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

// Whether the bytes are valid UTF-8.
bool estDeLUtf8(std::string_view texte) {
    for (std::size_t i = 0; i < texte.size();) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        const std::size_t longueur = octet < 0x80         ? 1
                                     : (octet >> 5) == 6  ? 2
                                     : (octet >> 4) == 14 ? 3
                                     : (octet >> 3) == 30 ? 4
                                                          : 0;
        if (longueur == 0 || i + longueur > texte.size()) {
            return false;
        }
        for (std::size_t k = 1; k < longueur; ++k) {
            if ((static_cast<unsigned char>(texte[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += longueur;
    }
    return true;
}

std::string depuisLatin1(std::string_view texte) {
    std::string utf8;
    for (const char c : texte) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (octet >> 6));
            utf8 += static_cast<char>(0x80 | (octet & 0x3F));
        }
    }
    return utf8;
}

fs::path versChemin(const CheminRelatif& relatif) {
#ifdef _WIN32
    // A name from a guide may be ISO-8859-1, which Windows holds as the
    // characters it stands for.
    return fs::u8path(estDeLUtf8(relatif) ? relatif : depuisLatin1(relatif));
#else
    return fs::path(relatif);
#endif
}

CheminRelatif depuisChemin(const fs::path& chemin) {
#ifdef _WIN32
    return chemin.generic_u8string();
#else
    return chemin.generic_string();
#endif
}

fs::path sous(const fs::path& dossier, const CheminRelatif& relatif) {
    return relatif.empty() ? dossier : dossier / versChemin(relatif);
}

CheminRelatif dossierDe(const CheminRelatif& relatif) {
    const std::size_t barre = relatif.rfind('/');
    return barre == std::string::npos ? CheminRelatif() : relatif.substr(0, barre);
}

std::string nomDe(const CheminRelatif& relatif) {
    const std::size_t barre = relatif.rfind('/');
    return barre == std::string::npos ? relatif : relatif.substr(barre + 1);
}

std::string enMinuscules(std::string_view texte) {
    std::string minuscules(texte);
    for (char& c : minuscules) {
        const auto octet = static_cast<unsigned char>(c);
        if ((octet >= 'A' && octet <= 'Z') || (octet >= 0xC0 && octet <= 0xDE && octet != 0xD7)) {
            c = static_cast<char>(octet + 0x20);
        }
    }
    return minuscules;
}

fs::path dossierDEtat(const fs::path& sortie) {
    return sortie / nomDuDossierDEtat;
}

// A field of a line of the state: its tabs, line ends and percent signs
// percent-encoded.
static std::string echappe(std::string_view texte) {
    std::string echappe;
    for (const char c : texte) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
            echappe += code;
        } else {
            echappe += c;
        }
    }
    return echappe;
}

static std::string desechappe(std::string_view texte) {
    std::string clair;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] == '%' && i + 2 < texte.size()) {
            clair += static_cast<char>(std::stoi(std::string(texte.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            clair += texte[i];
        }
    }
    return clair;
}

static std::vector<std::string> champs(const std::string& ligne) {
    std::vector<std::string> resultat;
    std::size_t debut = 0;
    for (;;) {
        const std::size_t tab = ligne.find('\t', debut);
        resultat.push_back(desechappe(std::string_view(ligne).substr(
            debut, tab == std::string::npos ? std::string::npos : tab - debut)));
        if (tab == std::string::npos) {
            return resultat;
        }
        debut = tab + 1;
    }
}

bool ecritFichierEntier(const fs::path& chemin, std::string_view contenu, std::string& raison) {
    return ecritFichierEnFlux(
        chemin,
        [&](std::ostream& fichier) {
            fichier.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
        },
        raison);
}

bool ecritFichierEnFlux(const fs::path& chemin, const std::function<void(std::ostream&)>& ecrit,
                        std::string& raison) {
    fs::path provisoire = chemin;
    provisoire += ".pagesmith-site-tmp";
    {
        std::ofstream fichier(provisoire, std::ios::binary | std::ios::trunc);
        if (fichier) {
            ecrit(fichier);
        }
        fichier.close();
        if (!fichier) {
            std::error_code ignore;
            fs::remove(provisoire, ignore);
            raison = "cannot write " + depuisChemin(chemin);
            return false;
        }
    }
    std::error_code erreur;
    fs::rename(provisoire, chemin, erreur);
    if (erreur) {
        fs::remove(provisoire, erreur);
        raison = "cannot write " + depuisChemin(chemin);
        return false;
    }
    return true;
}

bool litFichierEntier(const fs::path& chemin, std::string& contenu) {
    std::ifstream fichier(chemin, std::ios::binary);
    if (!fichier) {
        return false;
    }
    std::ostringstream tout;
    tout << fichier.rdbuf();
    contenu = std::move(tout).str();
    return !fichier.bad();
}

constexpr std::string_view enTeteDEtat = "pagesmith-site state 1";

static const char* nomDEtat(EtatDuGuide etat) {
    switch (etat) {
    case EtatDuGuide::converti:
        return "converted";
    case EtatDuGuide::echoue:
        return "failed";
    case EtatDuGuide::refuse:
        return "refused";
    case EtatDuGuide::aConvertir:
        return "pending";
    }
    return "pending";
}

static EtatDuGuide etatNomme(const std::string& nom) {
    if (nom == "converted") {
        return EtatDuGuide::converti;
    }
    if (nom == "failed") {
        return EtatDuGuide::echoue;
    }
    if (nom == "refused") {
        return EtatDuGuide::refuse;
    }
    return EtatDuGuide::aConvertir;
}

bool litEtat(const fs::path& sortie, EtatPrecedent& etat) {
    std::string contenu;
    if (!litFichierEntier(dossierDEtat(sortie) / "state", contenu)) {
        return false;
    }
    std::istringstream lignes(contenu);
    std::string ligne;
    if (!std::getline(lignes, ligne) || ligne != enTeteDEtat) {
        return false;
    }
    while (std::getline(lignes, ligne)) {
        const std::vector<std::string> c = champs(ligne);
        if (c[0] == "G" && c.size() >= 9) {
            GuidePrecedent g;
            g.source = c[1];
            g.sortie = c[2];
            g.taille = std::stoull(c[3]);
            g.date = std::stoll(c[4]);
            g.etat = etatNomme(c[5]);
            g.avertissements = std::stoi(c[6]);
            g.pageIndex = c[7] == "1";
            g.raison = c[8];
            etat.guides.push_back(std::move(g));
        } else if (c[0] == "D" && c.size() >= 2) {
            etat.dossiers.insert(c[1]);
        } else if (c[0] == "F" && c.size() >= 2) {
            etat.fichiers.insert(c[1]);
        }
    }
    return true;
}

bool ecritEtat(const fs::path& sortie, const std::vector<Guide>& guides,
               const std::set<CheminRelatif>& dossiers, const std::set<CheminRelatif>& fichiers,
               std::string& raison) {
    std::string texte(enTeteDEtat);
    texte += '\n';
    for (const Guide& g : guides) {
        if (g.etat == EtatDuGuide::refuse) {
            continue;
        }
        texte += "G\t" + echappe(g.source) + '\t' + echappe(g.sortie) + '\t' +
                 std::to_string(g.taille) + '\t' + std::to_string(g.date) + '\t' +
                 nomDEtat(g.etat) + '\t' + std::to_string(g.avertissements) + '\t' +
                 (g.pageIndex ? "1" : "0") + '\t' + echappe(g.raison) + '\n';
    }
    for (const CheminRelatif& d : dossiers) {
        texte += "D\t" + echappe(d) + '\n';
    }
    for (const CheminRelatif& f : fichiers) {
        texte += "F\t" + echappe(f) + '\n';
    }
    return ecritFichierEntier(dossierDEtat(sortie) / "state", texte, raison);
}

// The identifier of a guide's records: a hash of its folder's path (FNV-1a).
static std::string identifiant(const CheminRelatif& sortie) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : sortie) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    char texte[17];
    std::snprintf(texte, sizeof texte, "%016llx", static_cast<unsigned long long>(h));
    return texte;
}

fs::path cheminDuReleve(const fs::path& sortie, const CheminRelatif& dossierDuGuide) {
    return dossierDEtat(sortie) / (identifiant(dossierDuGuide) + ".records");
}

LecteurDeReleve::LecteurDeReleve(const fs::path& chemin) : flux_(chemin, std::ios::binary) {}

bool LecteurDeReleve::ouvert() const {
    return flux_.is_open();
}

// A record's word: its length, a colon, its bytes. Read from the stream's
// buffer itself: the stream's own reads cost more than the records.
bool LecteurDeReleve::litMot(std::string& mot) {
    std::streambuf& tampon = *flux_.rdbuf();
    std::size_t longueur = 0;
    int chiffres = 0;
    for (int c = tampon.sbumpc(); c != ':'; c = tampon.sbumpc()) {
        if (c < '0' || c > '9' || ++chiffres > 18) {
            return false;
        }
        longueur = longueur * 10 + static_cast<std::size_t>(c - '0');
    }
    mot.resize(longueur);
    return longueur == 0 || tampon.sgetn(mot.data(), static_cast<std::streamsize>(longueur)) ==
                                static_cast<std::streamsize>(longueur);
}

bool LecteurDeReleve::suivant(Enregistrement& e) {
    std::streambuf& tampon = *flux_.rdbuf();
    const int sorte = tampon.sbumpc();
    if (sorte != 'N' && sorte != 'T' && sorte != 'L') {
        return false;
    }
    e.sorte = static_cast<char>(sorte);
    e.nombre = sorte == 'N' ? 2 : sorte == 'T' ? 1 : 4;
    for (std::size_t i = 0; i < e.nombre; ++i) {
        if (!litMot(e.mots[i])) {
            return false;
        }
    }
    // A link as the conversion recorded it has no fifth word: the address
    // written is then the converter's.
    if (sorte == 'L') {
        if (tampon.sgetc() != '\n') {
            if (!litMot(e.mots[4])) {
                return false;
            }
        } else {
            e.mots[4] = e.mots[3];
        }
        e.nombre = 5;
    }
    return tampon.sbumpc() == '\n';
}

EcrivainDeReleve::EcrivainDeReleve(fs::path chemin)
    : chemin_(std::move(chemin)), provisoire_(chemin_) {
    provisoire_ += ".pagesmith-site-tmp";
    flux_.open(provisoire_, std::ios::binary | std::ios::trunc);
}

void EcrivainDeReleve::ecrit(const Enregistrement& e) {
    std::streambuf& tampon = *flux_.rdbuf();
    tampon.sputc(e.sorte);
    for (std::size_t i = 0; i < e.nombre; ++i) {
        char longueur[24];
        char* fin = std::to_chars(longueur, longueur + sizeof longueur - 1, e.mots[i].size()).ptr;
        *fin++ = ':';
        tampon.sputn(longueur, fin - longueur);
        tampon.sputn(e.mots[i].data(), static_cast<std::streamsize>(e.mots[i].size()));
    }
    if (tampon.sputc('\n') == std::char_traits<char>::eof()) {
        flux_.setstate(std::ios::badbit);
    }
}

bool EcrivainDeReleve::termine(std::string& raison) {
    flux_.close();
    std::error_code erreur;
    if (!flux_ || (fs::rename(provisoire_, chemin_, erreur), erreur)) {
        fs::remove(provisoire_, erreur);
        raison = "cannot write " + depuisChemin(chemin_);
        return false;
    }
    return true;
}

void EcrivainDeReleve::abandonne() {
    flux_.close();
    std::error_code erreur;
    fs::remove(provisoire_, erreur);
}

bool litReleve(const fs::path& chemin, Guide& guide) {
    guide.noeuds.clear();
    LecteurDeReleve lecteur(chemin);
    if (!lecteur.ouvert()) {
        return false;
    }
    // A node that comes again creates the same page again: the earlier one
    // has no page left.
    std::unordered_map<std::string, std::uint32_t> pages; // the node that holds each page
    Enregistrement e;
    while (lecteur.suivant(e)) {
        if (e.sorte == 'N') {
            auto [place, nouvelle] =
                pages.emplace(e.mots[1], static_cast<std::uint32_t>(guide.noeuds.size()));
            if (!nouvelle) {
                guide.noeuds[place->second].page.clear();
                place->second = static_cast<std::uint32_t>(guide.noeuds.size());
            }
            guide.noeuds.push_back({std::move(e.mots[0]), std::move(e.mots[1]), {}});
        } else if (e.sorte == 'T' && !guide.noeuds.empty()) {
            guide.noeuds.back().titre = std::move(e.mots[0]);
        }
    }
    return true;
}
