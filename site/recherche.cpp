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
#include "processus.h"

#include <algorithm>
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

// The texts that a guide's pages showed, in the order of its records.
static std::vector<std::string> litLesTextes(const fs::path& chemin) {
    std::vector<std::string> textes;
    std::string tout;
    if (!litFichierEntier(chemin, tout)) {
        return textes;
    }
    std::size_t i = 0;
    while (i < tout.size()) {
        const std::size_t deuxPoints = tout.find(':', i);
        if (deuxPoints == std::string::npos) {
            break;
        }
        const std::size_t longueur = std::strtoull(tout.c_str() + i, nullptr, 10);
        if (deuxPoints + 1 + longueur > tout.size()) {
            break;
        }
        textes.emplace_back(tout, deuxPoints + 1, longueur);
        i = deuxPoints + 1 + longueur + 1;
    }
    return textes;
}

namespace {

// A page of the search: its title and text as the guide writes them
// (ISO-8859-1), and its address from OUTPUT.
struct PageCherchee {
    std::string titre;
    std::string url;
    std::string texte;
};

// A word's pages, written as they come: the guides in order, and each
// guide's pages in order.
struct PagesDUnMot {
    std::string code;
    std::int64_t ensemblePrecedent = -1;
    std::uint32_t pagePrecedente = 0;

    void ajoute(std::uint32_t ensemble, std::uint32_t page, std::uint32_t valeur) {
        const std::uint64_t avecLaValeur = valeur != 2 ? 1 : 0;
        if (static_cast<std::int64_t>(ensemble) != ensemblePrecedent) {
            const auto distance = static_cast<std::uint64_t>(ensemble - ensemblePrecedent);
            ajouteNombre(code, ((distance * 2 - 1) << 1) | avecLaValeur);
            ajouteNombre(code, page);
        } else {
            ajouteNombre(code, ((std::uint64_t{page - pagePrecedente} * 2) << 1) | avecLaValeur);
        }
        if (avecLaValeur != 0) {
            ajouteNombre(code, valeur);
        }
        ensemblePrecedent = ensemble;
        pagePrecedente = page;
    }
};

class Index {
  public:
    std::vector<std::string> mots;
    std::vector<PagesDUnMot> pages;

    std::uint32_t numero(const std::string& mot) {
        auto connu = numeros_.find(mot);
        if (connu == numeros_.end()) {
            connu = numeros_.emplace(mot, static_cast<std::uint32_t>(mots.size())).first;
            mots.push_back(mot);
            pages.emplace_back();
        }
        return connu->second;
    }

    // The pages must come in order: the guides', then each guide's.
    void ajoutePage(std::uint32_t ensemble, std::uint32_t page, const PageCherchee& p) {
        dansLaPage_.clear();
        pourChaqueMot(p.texte, [&](const std::string& mot) {
            dansLaPage_.push_back(std::uint64_t{numero(mot)} << 1);
        });
        pourChaqueMot(p.titre, [&](const std::string& mot) {
            dansLaPage_.push_back((std::uint64_t{numero(mot)} << 1) | 1);
        });
        std::sort(dansLaPage_.begin(), dansLaPage_.end());
        for (std::size_t i = 0; i < dansLaPage_.size();) {
            const std::uint64_t mot = dansLaPage_[i] >> 1;
            std::uint32_t compte = 0;
            std::uint32_t titre = 0;
            for (; i < dansLaPage_.size() && dansLaPage_[i] >> 1 == mot; ++i) {
                if ((dansLaPage_[i] & 1) != 0) {
                    titre = 1;
                } else {
                    ++compte;
                }
            }
            pages[mot].ajoute(ensemble, page,
                              std::min<std::uint32_t>(compte, 1U << 20) * 2 + titre);
        }
    }

  private:
    std::unordered_map<std::string, std::uint32_t> numeros_;
    std::vector<std::uint64_t> dansLaPage_; // each word's number * 2 + in the title
};

// The files of the search, each written when its bytes differ.
struct Ecriture {
    fs::path sortie;
    std::set<CheminRelatif>& fichiers;
    std::set<CheminRelatif> ecrits;

    void ecris(const CheminRelatif& relatif, const std::string& contenu) {
        if (estArrete()) {
            return;
        }
        const fs::path chemin = sous(sortie, relatif);
        std::error_code erreur;
        fs::create_directories(chemin.parent_path(), erreur);
        std::string raison;
        if (ecritFichierEntier(chemin, contenu, raison)) {
            fichiers.insert(relatif);
            ecrits.insert(relatif);
        } else if (disqueEstPlein()) {
            arrete(raison);
        } else {
            signale("pagesmith-site: " + raison);
        }
    }
};

} // namespace

// The texts' file of a guide: its pages' titles, addresses and texts.
static std::string fichierDesTextes(const std::string& id, const std::vector<PageCherchee>& pages) {
    std::string js = "pagesmithRecherche.textes(\"" + id + "\",[\n";
    for (const PageCherchee& p : pages) {
        js += '[';
        ajouteChaine(js, depuisLatin1(p.titre));
        js += ',';
        ajouteChaine(js, p.url);
        js += ',';
        ajouteChaine(js, depuisLatin1(p.texte));
        js += "],\n";
    }
    js += "]);\n";
    return js;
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

std::size_t ecritLaRecherche(const fs::path& sortie, const std::vector<Guide>& guides,
                             const std::vector<const PageDeTexte*>& textes,
                             std::set<CheminRelatif>& fichiers,
                             const std::set<CheminRelatif>& precedents) {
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
    Index index;
    std::string manifeste = "pagesmithRecherche.index({ensembles:[\n";
    std::uint32_t ensemble = 0;
    // A guide's texts' file is written again when the guide was converted in
    // this run, or when it is missing.
    const auto ajouteEnsemble = [&](const std::string& nom, const std::string& id,
                                    const std::vector<PageCherchee>& pages, bool converti) {
        for (std::uint32_t p = 0; p < pages.size(); ++p) {
            index.ajoutePage(ensemble, p, pages[p]);
        }
        const CheminRelatif fichier = "search/t/" + id + ".js";
        if (!converti && precedents.count(fichier) != 0 &&
            fs::is_regular_file(sous(sortie, fichier), erreur)) {
            ecriture.ecrits.insert(fichier);
            fichiers.insert(fichier);
        } else {
            ecriture.ecris(fichier, fichierDesTextes(id, pages));
        }
        manifeste += '[';
        ajouteChaine(manifeste, nom);
        manifeste += ",\"" + id + "\"," + std::to_string(pages.size()) + "],\n";
        ++ensemble;
    };
    for (const Guide& g : guides) {
        if (g.etat != EtatDuGuide::converti && g.etat != EtatDuGuide::echoue) {
            continue;
        }
        fs::path chemin = cheminDuReleve(sortie, g.sortie);
        chemin += suffixeDuTexte;
        std::vector<std::string> lus = litLesTextes(chemin);
        std::vector<PageCherchee> pages;
        for (std::size_t n = 0; n < g.noeuds.size(); ++n) {
            const Noeud& noeud = g.noeuds[n];
            if (noeud.page.empty()) {
                continue;
            }
            pages.push_back({noeud.titre.empty() ? noeud.nom : noeud.titre,
                             enUrl(cheminDeLaPage(g, noeud)),
                             n < lus.size() ? std::move(lus[n]) : std::string()});
        }
        ajouteEnsemble(estDeLUtf8(g.source) ? g.source : depuisLatin1(g.source),
                       identifiantDe(g.sortie), pages, g.aEteConverti);
    }
    for (const PageDeTexte* t : textes) {
        ajouteEnsemble(estDeLUtf8(t->source) ? t->source : depuisLatin1(t->source),
                       identifiantDe(t->page), {{nomDe(t->source), enUrl(t->page), t->texte}},
                       true);
    }

    // Each word's line, in the order of the words.
    std::vector<std::uint32_t> ordre(index.mots.size());
    for (std::uint32_t i = 0; i < ordre.size(); ++i) {
        ordre[i] = i;
    }
    std::sort(ordre.begin(), ordre.end(),
              [&](std::uint32_t a, std::uint32_t b) { return index.mots[a] < index.mots[b]; });
    std::vector<std::pair<std::string, std::string>> lignes;
    lignes.reserve(ordre.size());
    for (const std::uint32_t m : ordre) {
        lignes.emplace_back(std::move(index.mots[m]), std::move(index.pages[m].code));
    }
    index = Index();

    const std::vector<Partie> parts = coupe(lignes);
    manifeste += "],parties:\"";
    bool premiere = true;
    for (const auto& [cle, bornes] : parts) {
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
        ecriture.ecris("search/w/_" + cle + ".js", js);
        manifeste += (premiere ? "" : " ") + cle;
        premiere = false;
    }
    manifeste += "\"});\n";
    ecriture.ecris("search/index.js", manifeste);
    ecriture.ecris("search/search.js", std::string(programmeDeRecherche()));
    ecriture.ecris("search.html", pageDeRecherche());

    std::string raison;
    if (!ecritFichierEntier(cheminDeLEmpreinte, empreinte, raison)) {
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
