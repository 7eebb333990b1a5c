// The search's index, made from the text that each page showed as the
// converter wrote it (the recorder's texts, beside the guide's records):
// every word of a page's text and title, folded, with the pages that hold it,
// cut into parts by the words' first letters so that a query loads only the
// few parts that its words need.
//
// A word's pages are written as numbers, each in the letters of
// chiffresSuivis (all digits but the last) and chiffresDerniers (the last),
// forty-six values a letter. For each page: first 2 * s + e, where s is
// 2 * (its distance from the previous guide's number) - 1 when the guide
// changes, then followed by the page's number in the guide, or else
// 2 * (the distance from the previous page); e says whether the value
// 2 * (how many times the word stands in the page) + (whether it is in the
// title) follows, as it does unless it is 2 (once, not in the title). A
// part's words are in order, each written after the letter that says how
// many letters it shares with the word before it. The guides are numbered
// in the collection's order, their pages in the guide's, so that a guide
// that changes changes only the lines of its words.
#include "recherche.h"

#include "rapport.h"

#include "adresses.h"
#include "entrees.h"
#include "etat.h"
#include "execution.h"
#include "processus.h"
#include "travaux.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <unordered_map>

// The ISO-8859-1 letters from 0xC0 on, folded; empty for the two signs.
constexpr const char* plis[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// A longer word is indexed by its beginning.
constexpr std::size_t longueurMaximaleDUnMot = 40;
// A part larger than this is cut by a longer key, up to longueurMaximaleDUneCle.
constexpr std::size_t tailleDUnePartie = std::size_t{24} * 1024;
constexpr std::size_t longueurMaximaleDUneCle = 8;

// How many letters a word of a part shares with the word before it.
constexpr std::string_view longueursCommunes =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(longueursCommunes.size() > longueurMaximaleDUnMot, "every length has its letter");

constexpr std::string_view chiffresSuivis = "!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO";
constexpr std::string_view chiffresDerniers = "PQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";

template <typename Action> static void pourChaqueMot(std::string_view texte, Action&& action) {
    std::string mot;
    const auto finDuMot = [&] {
        if (!mot.empty()) {
            if (mot.size() > longueurMaximaleDUnMot) {
                mot.resize(longueurMaximaleDUnMot);
            }
            action(mot);
            mot.clear();
        }
    };
    for (const char c : texte) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet >= 'A' && octet <= 'Z') {
            mot += static_cast<char>(octet + ('a' - 'A'));
        } else if ((octet >= 'a' && octet <= 'z') || (octet >= '0' && octet <= '9')) {
            mot += c;
        } else if (octet >= 0xC0 && *plis[octet - 0xC0] != '\0') {
            mot += plis[octet - 0xC0];
        } else {
            finDuMot();
        }
    }
    finDuMot();
}

std::vector<std::string> motsPlies(std::string_view texte) {
    std::vector<std::string> mots;
    pourChaqueMot(texte, [&](const std::string& mot) { mots.push_back(mot); });
    return mots;
}

static_assert(chiffresSuivis.size() == chiffresDerniers.size(), "one base for every digit");
constexpr std::uint64_t base = chiffresDerniers.size();

static void ajouteNombre(std::string& vers, std::uint64_t n) {
    char chiffres[16];
    std::size_t k = 0;
    chiffres[k++] = chiffresDerniers[n % base];
    n /= base;
    while (n != 0) {
        chiffres[k++] = chiffresSuivis[n % base];
        n /= base;
    }
    while (k != 0) {
        vers += chiffres[--k];
    }
}

// A text (UTF-8) as a JavaScript string between double quotes.
static void ajouteChaine(std::string& vers, std::string_view texte) {
    vers += '"';
    for (const char c : texte) {
        const auto octet = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            vers += '\\';
            vers += c;
        } else if (c == '\n') {
            vers += "\\n";
        } else if (octet < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", octet);
            vers += code;
        } else {
            vers += c;
        }
    }
    vers += '"';
}

// An address of OUTPUT's files as a URL (enAdresse writes it for HTML).
static std::string enUrl(const CheminRelatif& chemin) {
    std::string adresse = enAdresse(chemin);
    std::string url;
    for (std::size_t i = 0; i < adresse.size(); ++i) {
        const std::string_view reste(adresse.data() + i, adresse.size() - i);
        if (reste.substr(0, 5) == "&amp;") {
            url += '&';
            i += 4;
        } else if (reste.substr(0, 4) == "&lt;") {
            url += "%3C";
            i += 3;
        } else if (reste.substr(0, 4) == "&gt;") {
            url += "%3E";
            i += 3;
        } else {
            url += adresse[i];
        }
    }
    return url;
}

// The name of a guide's texts' file: its records' own.
static std::string identifiantDe(const CheminRelatif& chemin) {
    return depuisChemin(cheminDuReleve(fs::path(), chemin).stem());
}

// The texts that a guide's pages showed, in the order of its records, read
// one at a time: a guide's texts may be as large as the guide.
class LecteurDeTextes {
  public:
    explicit LecteurDeTextes(const fs::path& chemin) : flux_(chemin, std::ios::binary) {}
    // The next text; false at the end, or at a text cut short.
    bool suivant(std::string& texte) {
        std::streambuf* tampon = flux_.rdbuf();
        if (!flux_.is_open() || tampon == nullptr) {
            return false;
        }
        std::size_t longueur = 0;
        int chiffres = 0;
        for (int c = tampon->sbumpc(); c != ':'; c = tampon->sbumpc()) {
            if (c < '0' || c > '9' || ++chiffres > 18) {
                return false;
            }
            longueur = longueur * 10 + static_cast<std::size_t>(c - '0');
        }
        texte.resize(longueur);
        if (longueur != 0 && tampon->sgetn(texte.data(), static_cast<std::streamsize>(longueur)) !=
                                 static_cast<std::streamsize>(longueur)) {
            return false;
        }
        tampon->sbumpc(); // its line feed
        return true;
    }

  private:
    std::ifstream flux_;
};

namespace {

// A page of the search: its title and text as the guide writes them
// (ISO-8859-1), and its address from OUTPUT.
struct PageCherchee {
    std::string titre;
    std::string url;
    std::string_view texte;
};

// A guide (or a text page) as the threads read it: its name, its texts'
// file, its number of pages, its words, and what came of writing its texts'
// file.
struct EnsembleLu {
    std::string nom;
    std::string id;
    std::size_t nombreDePages = 0;
    std::vector<MotPlie> mots;
    // The words in the order of their first letter: for each letter that
    // begins one, the letter and the place of its first word.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parLettre;
    std::vector<std::uint32_t> ordre; // the words' places in that order
    bool tente = false;
    bool ecrit = false;
    std::string raison;
};

// A word's pages, written as they come: the guides in order, and each
// guide's pages in order.
struct PagesDUnMot {
    std::string code;
    std::int64_t ensemblePrecedent = -1;

    void ajoute(std::uint32_t ensemble, const MotPlie& m) {
        const std::uint64_t avecLaValeur = m.valeur != 2 ? 1 : 0;
        const auto distance = static_cast<std::uint64_t>(ensemble - ensemblePrecedent);
        ajouteNombre(code, ((distance * 2 - 1) << 1) | avecLaValeur);
        ajouteNombre(code, m.page);
        if (avecLaValeur != 0) {
            ajouteNombre(code, m.valeur);
        }
        code += m.suite;
        ensemblePrecedent = ensemble;
    }
};

// The files of the search, each written when its bytes differ.
struct Ecriture {
    fs::path sortie;
    std::set<CheminRelatif>& fichiers;
    std::set<CheminRelatif> ecrits;
    bool manque = false; // a file that could not be written

    // What came of a file's writing, said where the run says it.
    void note(const CheminRelatif& relatif, bool ecrit, const std::string& raison) {
        manque = manque || !ecrit;
        if (ecrit) {
            fichiers.insert(relatif);
            ecrits.insert(relatif);
        } else if (estArrete()) {
            return;
        } else if (disqueEstPlein()) {
            arrete(raison);
        } else {
            signale("pagesmith-site: " + raison);
        }
    }

    void ecris(const CheminRelatif& relatif, const std::string& contenu) {
        if (estArrete()) {
            manque = true;
            return;
        }
        std::string raison;
        const bool ecrit = ecritSous(sortie, relatif, contenu, raison);
        note(relatif, ecrit, raison);
    }

    // Writes a file and says nothing: safe on any thread.
    static bool ecritSous(const fs::path& sortie, const CheminRelatif& relatif,
                          const std::string& contenu, std::string& raison,
                          Precedent precedent = Precedent::possible) {
        const fs::path chemin = sous(sortie, relatif);
        std::error_code erreur;
        fs::create_directories(chemin.parent_path(), erreur);
        return ecritFichierEntier(chemin, contenu, raison, precedent);
    }
};

} // namespace

// A text (ISO-8859-1) in UTF-8 as a JavaScript string between double
// quotes: what ajouteChaine writes of it once made UTF-8.
static void ajouteChaineLatin1(std::string& vers, std::string_view texte) {
    vers += '"';
    std::size_t debut = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        if (octet >= 0x20 && octet < 0x80 && octet != '"' && octet != '\\') {
            continue;
        }
        vers.append(texte, debut, i - debut);
        debut = i + 1;
        if (octet >= 0x80) {
            vers += static_cast<char>(0xC0 | (octet >> 6));
            vers += static_cast<char>(0x80 | (octet & 0x3F));
        } else if (octet == '"' || octet == '\\') {
            vers += '\\';
            vers += static_cast<char>(octet);
        } else if (octet == '\n') {
            vers += "\\n";
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", octet);
            vers += code;
        }
    }
    vers.append(texte, debut, std::string_view::npos);
    vers += '"';
}

// The texts' file of a guide, written a page at a time: its pages' titles,
// addresses and texts.
std::string debutDesTextes(const std::string& id) {
    return "pagesmithRecherche.textes(\"" + id + "\",[\n";
}

static std::string texteDeLaPage(const PageCherchee& p) {
    std::string js = "[";
    ajouteChaineLatin1(js, p.titre);
    js += ',';
    ajouteChaine(js, p.url);
    js += ',';
    ajouteChaineLatin1(js, p.texte);
    js += "],\n";
    return js;
}

std::string texteDeLaPage(std::string_view titre, const CheminRelatif& page,
                          std::string_view texte) {
    return texteDeLaPage(PageCherchee{std::string(titre), enUrl(page), texte});
}

static void commenceLesTextes(std::ostream& flux, const std::string& id) {
    const std::string js = debutDesTextes(id);
    flux.write(js.data(), static_cast<std::streamsize>(js.size()));
}

static void ecritUnTexte(std::ostream& flux, const PageCherchee& p) {
    const std::string js = texteDeLaPage(p);
    flux.write(js.data(), static_cast<std::streamsize>(js.size()));
}

static void termineLesTextes(std::ostream& flux) {
    flux.write(finDesTextes.data(), static_cast<std::streamsize>(finDesTextes.size()));
}

// Whether a guide's texts' file, as its conversion wrote it, is whole.
static bool textesEntiers(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary | std::ios::ate);
    const auto taille = static_cast<std::streamoff>(flux.tellg());
    const auto fin = static_cast<std::streamoff>(finDesTextes.size());
    if (!flux || taille < fin) {
        return false;
    }
    std::string dernier(finDesTextes.size(), '\0');
    flux.seekg(taille - fin);
    flux.read(dernier.data(), fin);
    return flux && dernier == finDesTextes;
}

using Partie = std::pair<std::string, std::pair<std::size_t, std::size_t>>;

// The words of lignes, in order, into parts: a key's words (those that it
// begins) make one part unless they are too many, when the word that is the
// key stands alone and the others go by the letter after the key, and so on.
static std::vector<Partie> coupe(const std::vector<std::pair<std::string, std::string>>& lignes) {
    std::vector<Partie> parts;
    // The keys still to cut, the next one last.
    std::vector<Partie> aCouper;
    const auto ajouteParLettre = [&](std::size_t debut, std::size_t fin, std::size_t longueur) {
        std::vector<Partie> suivantes;
        for (std::size_t i = debut; i < fin;) {
            std::size_t j = i;
            while (j < fin && lignes[j].first[longueur] == lignes[i].first[longueur]) {
                ++j;
            }
            suivantes.push_back({lignes[i].first.substr(0, longueur + 1), {i, j}});
            i = j;
        }
        aCouper.insert(aCouper.end(), suivantes.rbegin(), suivantes.rend());
    };
    ajouteParLettre(0, lignes.size(), 0);
    while (!aCouper.empty()) {
        const Partie p = aCouper.back();
        aCouper.pop_back();
        const auto [debut, fin] = p.second;
        std::size_t taille = 0;
        for (std::size_t i = debut; i < fin; ++i) {
            taille += lignes[i].first.size() + lignes[i].second.size() + 2;
        }
        if (taille <= tailleDUnePartie || p.first.size() >= longueurMaximaleDUneCle) {
            parts.push_back(p);
            continue;
        }
        std::size_t i = debut;
        if (lignes[i].first == p.first) {
            parts.push_back({p.first, {i, i + 1}});
            ++i;
        }
        ajouteParLettre(i, fin, p.first.size());
    }
    return parts;
}

// What the search's files are made from, in a few bytes: each guide as the
// run found it (its folder, its size and date, whether it converted, its
// pages: a guide of the same bytes converts to the same pages), each text
// page (its path and bytes), and the page's program.
static std::string empreinteDesSources(const std::vector<Guide>& guides,
                                       const std::vector<const PageDeTexte*>& textes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto ajoute = [&](std::string_view octets) {
        for (const char c : octets) {
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        h = (h ^ 0xFF) * 0x100000001b3ULL;
    };
    for (const Guide& g : guides) {
        if (g.etat != EtatDuGuide::converti && g.etat != EtatDuGuide::echoue) {
            continue;
        }
        ajoute(g.sortie);
        ajoute(std::to_string(g.taille) + ' ' + std::to_string(g.date) + ' ' +
               std::to_string(static_cast<int>(g.etat)) + ' ' + std::to_string(g.noeuds.size()));
    }
    for (const PageDeTexte* t : textes) {
        ajoute(t->page);
        ajoute(t->texte);
    }
    ajoute(programmeDeRecherche());
    ajoute(pageDeRecherche());
    char texte[17];
    std::snprintf(texte, sizeof texte, "%016llx", static_cast<unsigned long long>(h));
    return texte;
}

// How many bytes of guides a batch reads at most, and how many guides: the
// batch's words are held until they join the index.
constexpr std::uintmax_t octetsDUnLot = std::uintmax_t{8} * 1024 * 1024;
constexpr std::size_t guidesDUnLot = 2048;

// The index is cut into slices by the words' first byte, so that the slices
// in order hold the words in order, and each is joined on its own thread.
constexpr std::size_t lettres = 256;
static std::size_t lettreDe(const std::string& mot) {
    return mot.empty() ? std::size_t{0} : static_cast<unsigned char>(mot[0]);
}

// A guide's words in the order of their first letter (a guide holds each
// word once: their order is free), and where each letter's begin.
static void rangeParLettre(EnsembleLu& e) {
    std::vector<std::uint32_t> debuts(lettres + 1, 0);
    for (const MotPlie& m : e.mots) {
        ++debuts[lettreDe(m.mot) + 1];
    }
    for (std::size_t l = 0; l < lettres; ++l) {
        if (debuts[l + 1] != 0) {
            e.parLettre.emplace_back(static_cast<std::uint32_t>(l), debuts[l]);
        }
        debuts[l + 1] += debuts[l];
    }
    e.ordre.resize(e.mots.size());
    for (std::size_t i = 0; i < e.mots.size(); ++i) {
        e.ordre[debuts[lettreDe(e.mots[i].mot)]++] = static_cast<std::uint32_t>(i);
    }
}

// Where the guide's words of a letter stand in that order: [first, end).
static std::pair<std::size_t, std::size_t> bornesDeLaLettre(const EnsembleLu& e,
                                                            std::size_t lettre) {
    const auto place = std::lower_bound(e.parLettre.begin(), e.parLettre.end(), lettre,
                                        [](const auto& d, std::size_t l) { return d.first < l; });
    if (place == e.parLettre.end() || place->first != lettre) {
        return {0, 0};
    }
    return {place->second, place + 1 == e.parLettre.end() ? e.ordre.size() : (place + 1)->second};
}

// The largest text page whose texts' file is made in memory.
constexpr std::size_t tailleDUnTexteEnMemoire = std::size_t{64} * 1024;

namespace {

// What one of the search's guides is made from: a guide, or a text page.
struct Source {
    const Guide* guide;
    const PageDeTexte* texte;
};

} // namespace

void PlieurDeMots::ajoute(std::string_view texte, std::string_view titre) {
    const std::uint32_t page = pages_++;
    constexpr std::uint32_t compteMaximal = 1U << 20;
    dansLaPage_.clear();
    const auto note = [&](const std::string& mot, bool titreDeLaPage) {
        const std::uint32_t n = numero(mot);
        if (vuALaPage_[n] != std::uint64_t{page} + 1) {
            vuALaPage_[n] = std::uint64_t{page} + 1;
            comptes_[n] = 0;
            dansLeTitre_[n] = 0;
            dansLaPage_.push_back(n);
        }
        if (titreDeLaPage) {
            dansLeTitre_[n] = 1;
        } else if (comptes_[n] < compteMaximal) {
            ++comptes_[n];
        }
    };
    pourChaqueMot(texte, [&](const std::string& mot) { note(mot, false); });
    pourChaqueMot(titre, [&](const std::string& mot) { note(mot, true); });
    // Each word of the page on its own: their order does not matter.
    for (const std::uint32_t n : dansLaPage_) {
        const std::uint32_t valeur = comptes_[n] * 2 + (dansLeTitre_[n] != 0 ? 1 : 0);
        MotPlie& m = mots_[n];
        if (pagesPrecedentes_[n] < 0) {
            m.page = page;
            m.valeur = valeur;
        } else {
            const std::uint64_t avecLaValeur = valeur != 2 ? 1 : 0;
            const auto ecart = static_cast<std::uint64_t>(page - pagesPrecedentes_[n]);
            ajouteNombre(m.suite, ((ecart * 2) << 1) | avecLaValeur);
            if (avecLaValeur != 0) {
                ajouteNombre(m.suite, valeur);
            }
        }
        pagesPrecedentes_[n] = page;
    }
}

std::uint32_t PlieurDeMots::numero(const std::string& mot) {
    auto connu = numeros_.find(mot);
    if (connu == numeros_.end()) {
        connu = numeros_.emplace(mot, static_cast<std::uint32_t>(mots_.size())).first;
        mots_.push_back({mot, 0, 0, {}});
        pagesPrecedentes_.push_back(-1);
        vuALaPage_.push_back(0);
        comptes_.push_back(0);
        dansLeTitre_.push_back(0);
    }
    return connu->second;
}

// A guide's words file: a line a word (the word, its first page, its value
// there and the rest of its pages, between spaces: none of them holds one),
// then the number of pages after an equals sign, which says the file is
// whole.
bool ecritLesMots(std::FILE* fichier, const PlieurDeMots& plieur) {
    std::string ligne;
    for (const MotPlie& m : plieur.mots()) {
        ligne = m.mot;
        ligne += ' ';
        ligne += std::to_string(m.page);
        ligne += ' ';
        ligne += std::to_string(m.valeur);
        ligne += ' ';
        ligne += m.suite;
        ligne += '\n';
        std::fwrite(ligne.data(), 1, ligne.size(), fichier);
    }
    std::fprintf(fichier, "=%u\n", static_cast<unsigned>(plieur.pages()));
    return std::fflush(fichier) == 0 && std::ferror(fichier) == 0;
}

// A number of a words file's line, up to the space or line feed after it.
static bool litNombre(std::string_view& reste, std::uint32_t& n, char apres) {
    const std::size_t fin = reste.find(apres);
    if (fin == 0 || fin == std::string_view::npos || fin > 9) {
        return false;
    }
    n = 0;
    for (std::size_t i = 0; i < fin; ++i) {
        if (reste[i] < '0' || reste[i] > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::uint32_t>(reste[i] - '0');
    }
    reste.remove_prefix(fin + 1);
    return true;
}

bool litLesMots(const fs::path& chemin, std::vector<MotPlie>& mots, std::uint32_t& pages) {
    mots.clear();
    std::string octets;
    if (!litFichierEntier(chemin, octets)) {
        return false;
    }
    std::string_view reste = octets;
    while (!reste.empty() && reste.front() != '=') {
        const std::size_t espace = reste.find(' ');
        if (espace == 0 || espace == std::string_view::npos || espace > longueurMaximaleDUnMot) {
            return false;
        }
        MotPlie m;
        m.mot.assign(reste.data(), espace);
        reste.remove_prefix(espace + 1);
        if (!litNombre(reste, m.page, ' ') || !litNombre(reste, m.valeur, ' ')) {
            return false;
        }
        const std::size_t fin = reste.find('\n');
        if (fin == std::string_view::npos) {
            return false;
        }
        m.suite.assign(reste.data(), fin);
        reste.remove_prefix(fin + 1);
        mots.push_back(std::move(m));
    }
    if (reste.empty()) {
        return false;
    }
    reste.remove_prefix(1);
    return litNombre(reste, pages, '\n') && reste.empty();
}

// Reads a guide's texts a page at a time (or takes a text page's), folds
// its words and writes its texts' file, unless the guide was not converted
// in this run and the program's file from an earlier one is there and newer
// than its texts (a text page's, always). Safe on any thread: it says
// nothing.
static void litLEnsemble(const fs::path& sortie, const Source& source,
                         const std::set<CheminRelatif>& precedents, EnsembleLu& e) {
    bool converti = true;
    if (source.guide != nullptr) {
        const Guide& g = *source.guide;
        e.nom = estDeLUtf8(g.source) ? g.source : depuisLatin1(g.source);
        e.id = identifiantDe(g.sortie);
        converti = g.aEteConverti;
    } else {
        const PageDeTexte& t = *source.texte;
        e.nom = estDeLUtf8(t.source) ? t.source : depuisLatin1(t.source);
        e.id = identifiantDe(t.page);
    }
    // Each page, its text read as it comes.
    const auto parcours = [&](const std::function<void(const PageCherchee&)>& visite) {
        if (source.guide == nullptr) {
            const PageDeTexte& t = *source.texte;
            visite({nomDe(t.source), enUrl(t.page), t.texte});
            return;
        }
        const Guide& g = *source.guide;
        fs::path chemin = cheminDuReleve(sortie, g.sortie);
        chemin += suffixeDuTexte;
        LecteurDeTextes lecteur(chemin);
        std::string texte;
        bool lu = true;
        for (const Noeud& noeud : g.noeuds) {
            lu = lu && lecteur.suivant(texte);
            if (!lu) {
                texte.clear();
            }
            if (!noeud.page.empty()) {
                visite({noeud.titre.empty() ? noeud.nom : noeud.titre,
                        enUrl(cheminDeLaPage(g, noeud)), texte});
            }
        }
    };
    // A guide's words as its conversion folded them, where their file is
    // whole and holds as many pages as its records; else folded here.
    PlieurDeMots plieur;
    std::uint32_t pagesPliees = 0;
    bool dejaPlie = false;
    if (source.guide != nullptr) {
        fs::path chemin = cheminDuReleve(sortie, source.guide->sortie);
        chemin += suffixeDesMots;
        dejaPlie = litLesMots(chemin, e.mots, pagesPliees) && pagesPliees == pagesDe(*source.guide);
        if (!dejaPlie) {
            e.mots.clear();
        }
    }
    const auto plie = [&](const PageCherchee& p) {
        if (!dejaPlie) {
            plieur.ajoute(p.texte, p.titre);
        }
    };
    const CheminRelatif fichier = "search/t/" + e.id + ".js";
    // Whether an earlier run wrote it: only then is it compared.
    const Precedent precedent = precedentDans(precedents, fichier);
    std::error_code erreur;
    // The file of an earlier run stands as it is, unless the guide was
    // converted since it was written (by a run that ended before its search).
    const auto plusRecent = [&](const fs::path& a, const fs::path& b) {
        std::error_code e1;
        std::error_code e2;
        const auto da = fs::last_write_time(a, e1);
        const auto db = fs::last_write_time(b, e2);
        return !e1 && !e2 && da >= db;
    };
    const auto placeLesTextes = [&] {
        if (!converti && precedent == Precedent::possible &&
            fs::is_regular_file(sous(sortie, fichier), erreur) &&
            (source.guide == nullptr ||
             plusRecent(sous(sortie, fichier), cheminDuTexte(sortie, source.guide->sortie)))) {
            e.ecrit = true; // it stands as it is
            if (!dejaPlie) {
                parcours(plie);
            }
            return;
        }
        if (estArrete()) {
            return;
        }
        e.tente = true;
        const fs::path chemin = sous(sortie, fichier);
        fs::create_directories(chemin.parent_path(), erreur);
        // The texts' file that the guide's conversion wrote, put in its place
        // (or dropped where the place holds its bytes already).
        fs::path deLaConversion;
        if (source.guide != nullptr) {
            deLaConversion = cheminDuReleve(sortie, source.guide->sortie);
            deLaConversion += suffixeDesTextes;
        }
        if (dejaPlie && !deLaConversion.empty() && textesEntiers(deLaConversion)) {
            if (precedent == Precedent::possible && memesOctets(deLaConversion, chemin)) {
                fs::remove(deLaConversion, erreur);
                e.ecrit = true;
                return;
            }
            fs::rename(deLaConversion, chemin, erreur);
            if (!erreur) {
                e.ecrit = true;
                return;
            }
        }
        if (!deLaConversion.empty()) {
            fs::remove(deLaConversion, erreur); // made here instead
        }
        // A small text page's file, made whole in memory, is held against
        // the one that stands before anything is written: most stand as
        // they are when the search is made again.
        if (source.texte != nullptr && source.texte->texte.size() <= tailleDUnTexteEnMemoire) {
            std::string js = debutDesTextes(e.id);
            parcours([&](const PageCherchee& p) {
                js += texteDeLaPage(p);
                plie(p);
            });
            js += finDesTextes;
            std::string avant;
            e.ecrit =
                (precedent == Precedent::possible && fs::file_size(chemin, erreur) == js.size() &&
                 !erreur && litFichierEntier(chemin, avant) && avant == js) ||
                ecritFichierEntier(chemin, js, e.raison, precedent);
            return;
        }
        {
            bool parcouru = false;
            e.ecrit = ecritFichierEnFlux(
                chemin,
                [&](std::ostream& flux) {
                    commenceLesTextes(flux, e.id);
                    parcours([&](const PageCherchee& p) {
                        ecritUnTexte(flux, p);
                        plie(p);
                    });
                    termineLesTextes(flux);
                    parcouru = true;
                },
                e.raison, precedent);
            if (!parcouru && !dejaPlie) {
                parcours(plie);
            }
        }
    };
    placeLesTextes();
    if (dejaPlie) {
        e.nombreDePages = pagesPliees;
    } else {
        e.nombreDePages = plieur.pages();
        e.mots = plieur.prendsLesMots();
    }
}

static std::size_t ecritLesFichiersDeLaRecherche(const fs::path& sortie,
                                                 const std::vector<Guide>& guides,
                                                 const std::vector<const PageDeTexte*>& textes,
                                                 std::set<CheminRelatif>& fichiers,
                                                 const std::set<CheminRelatif>& precedents,
                                                 unsigned travaux) {
    std::error_code erreur;
    for (const Guide& g : guides) {
        if (g.sortie == "search" || g.sortie.compare(0, 7, "search/") == 0) {
            signale("pagesmith-site: the guide " + g.source +
                    " has the search's folder for its own: the site has no search");
            return 0;
        }
    }
    for (const char* nom : {"search.html", "search"}) {
        if (precedents.count("search.html") == 0 && fs::exists(sortie / nom, erreur)) {
            signale("pagesmith-site: " + depuisChemin(sortie / nom) +
                    " exists and was not made by pagesmith-site: the site has no search");
            return 0;
        }
    }
    // What the search is made from: when it is what the previous run made
    // it from, and its files are there, they stand as they are.
    const std::string empreinte = empreinteDesSources(guides, textes);
    const fs::path cheminDeLEmpreinte = dossierDEtat(sortie) / "search.digest";
    {
        std::string avant;
        bool entier = litFichierEntier(cheminDeLEmpreinte, avant) && avant == empreinte;
        for (const CheminRelatif& f : precedents) {
            if (entier && (f.compare(0, 7, "search/") == 0 || f == "search.html")) {
                entier = fs::is_regular_file(sous(sortie, f), erreur);
            }
        }
        if (entier && precedents.count("search/index.js") != 0) {
            return 0;
        }
    }
    Ecriture ecriture{sortie, fichiers, {}};
    std::string manifeste = "pagesmithRecherche.index({ensembles:[\n";
    std::vector<Source> sources;
    for (const Guide& g : guides) {
        if (g.etat == EtatDuGuide::converti || g.etat == EtatDuGuide::echoue) {
            sources.push_back({&g, nullptr});
        }
    }
    for (const PageDeTexte* t : textes) {
        sources.push_back({nullptr, t});
    }
    // The guides a batch at a time: each read, folded and its texts' file
    // written on the threads; then the batch's words joined to the index's
    // slices on the threads, a slice taking its words from each guide in
    // order.
    std::vector<std::unordered_map<std::string, PagesDUnMot>> tranches(lettres);
    rendsLaMemoireLibre();
    std::vector<EnsembleLu> lus;
    for (std::size_t debut = 0, fin = 0; debut < sources.size(); debut = fin) {
        std::uintmax_t octets = 0;
        for (fin = debut; fin < sources.size() && fin - debut < guidesDUnLot &&
                          (fin == debut || octets < octetsDUnLot);
             ++fin) {
            octets += sources[fin].guide != nullptr ? sources[fin].guide->taille
                                                    : sources[fin].texte->texte.size();
        }
        lus.assign(fin - debut, EnsembleLu());
        repartis(travaux, fin - debut, [&](std::size_t k) {
            litLEnsemble(sortie, sources[debut + k], precedents, lus[k]);
            rangeParLettre(lus[k]);
        });
        repartis(travaux, lettres, [&](std::size_t l) {
            for (std::size_t k = 0; k < lus.size(); ++k) {
                const auto ensemble = static_cast<std::uint32_t>(debut + k);
                const auto [premier, finDeLaLettre] = bornesDeLaLettre(lus[k], l);
                for (std::size_t i = premier; i < finDeLaLettre; ++i) {
                    MotPlie& m = lus[k].mots[lus[k].ordre[i]];
                    tranches[l][std::move(m.mot)].ajoute(ensemble, m);
                }
            }
        });
        // The batch's words go, freed on the threads.
        repartis(travaux, lus.size(), [&](std::size_t k) {
            lus[k].mots = std::vector<MotPlie>();
            lus[k].parLettre = {};
            lus[k].ordre = {};
        });
        for (const EnsembleLu& e : lus) {
            const CheminRelatif fichier = "search/t/" + e.id + ".js";
            if (e.tente) {
                ecriture.note(fichier, e.ecrit, e.raison);
            } else if (e.ecrit) {
                ecriture.ecrits.insert(fichier);
                fichiers.insert(fichier);
            }
            manifeste += '[';
            ajouteChaine(manifeste, e.nom);
            manifeste += ",\"" + e.id + "\"," + std::to_string(e.nombreDePages) + "],\n";
        }
    }
    lus = std::vector<EnsembleLu>();

    // Each word's line, in the order of the words' bytes: each slice's lines
    // moved to their stretch and sorted there, on the threads.
    std::vector<std::size_t> debutsDesLettres(lettres + 1, 0);
    for (std::size_t l = 0; l < lettres; ++l) {
        debutsDesLettres[l + 1] = debutsDesLettres[l] + tranches[l].size();
    }
    std::vector<std::pair<std::string, std::string>> lignes(debutsDesLettres[lettres]);
    repartis(travaux, lettres, [&](std::size_t l) {
        std::size_t place = debutsDesLettres[l];
        for (auto& [mot, pages] : tranches[l]) {
            lignes[place++] = {mot, std::move(pages.code)};
        }
        tranches[l] = std::unordered_map<std::string, PagesDUnMot>();
        std::sort(lignes.begin() + static_cast<std::ptrdiff_t>(debutsDesLettres[l]),
                  lignes.begin() + static_cast<std::ptrdiff_t>(debutsDesLettres[l + 1]),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    });

    const std::vector<Partie> parts = coupe(lignes);
    // The parts written on the threads, what came of each said in order.
    std::vector<char> ecrites(parts.size(), 0);
    std::vector<std::string> raisons(parts.size());
    repartis(travaux, parts.size(), [&](std::size_t n) {
        if (estArrete()) {
            return;
        }
        const auto& [cle, bornes] = parts[n];
        std::string js = "pagesmithRecherche.partie(\"" + cle + "\",\"";
        std::string_view precedent;
        for (std::size_t i = bornes.first; i < bornes.second; ++i) {
            // The word after what it shares with the one before it.
            const std::string& mot = lignes[i].first;
            std::size_t communs = 0;
            while (communs < mot.size() && communs < precedent.size() &&
                   mot[communs] == precedent[communs]) {
                ++communs;
            }
            js += longueursCommunes[communs];
            js.append(mot, communs, std::string::npos);
            precedent = mot;
            js += ' ';
            js += lignes[i].second;
            js += i + 1 < bornes.second ? "\\n" : "";
        }
        js += "\");\n";
        const CheminRelatif fichier = "search/w/_" + cle + ".js";
        ecrites[n] =
            Ecriture::ecritSous(sortie, fichier, js, raisons[n], precedentDans(precedents, fichier))
                ? 1
                : 2;
    });
    manifeste += "],parties:\"";
    bool premiere = true;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        const std::string& cle = parts[n].first;
        if (ecrites[n] != 0) {
            ecriture.note("search/w/_" + cle + ".js", ecrites[n] == 1, raisons[n]);
        }
        manifeste += (premiere ? "" : " ") + cle;
        premiere = false;
    }
    manifeste += "\"});\n";
    ecriture.ecris("search/index.js", manifeste);
    ecriture.ecris("search/search.js", std::string(programmeDeRecherche()));
    ecriture.ecris("search.html", pageDeRecherche());

    // The digest says the search stands whole: not where a file is missing,
    // which the next run makes again.
    std::string raison;
    if (ecriture.manque || !ecritFichierEntier(cheminDeLEmpreinte, empreinte, raison)) {
        fs::remove(cheminDeLEmpreinte, erreur);
    }
    for (const CheminRelatif& f : precedents) {
        if ((f.compare(0, 7, "search/") == 0 || f == "search.html") &&
            ecriture.ecrits.count(f) == 0) {
            fs::remove(sous(sortie, f), erreur);
            fichiers.erase(f);
        }
    }
    return lignes.size();
}

std::size_t ecritLaRecherche(const fs::path& sortie, const std::vector<Guide>& guides,
                             const std::vector<const PageDeTexte*>& textes,
                             std::set<CheminRelatif>& fichiers,
                             const std::set<CheminRelatif>& precedents, unsigned travaux) {
    const std::size_t ecrits =
        ecritLesFichiersDeLaRecherche(sortie, guides, textes, fichiers, precedents, travaux);
    // The texts' files that conversions wrote beside their records and that
    // the search did not put in place (a search that stands as it was, a site
    // without one, a run stopped on the way, or one killed before): none
    // stays.
    repartis(travaux, guides.size(), [&](std::size_t k) {
        fs::path laisse = cheminDuReleve(sortie, guides[k].sortie);
        laisse += suffixeDesTextes;
        std::error_code erreur;
        fs::remove(laisse, erreur);
    });
    return ecrits;
}
