// What the program wrote, kept in OUTPUT/.pagesmith-site for the next run:
// the state (each guide's source, folder, size and date, outcome; the
// folders and files the program made) and each guide's records (its pages
// and links, as the converter's run recorded them, with the address each
// anchor now holds). Every file here but the journal is written in the
// state's tmp folder and then renamed over its place, so that an interrupted
// run leaves the old one or the new; the journal is only ever added to.
#include "etat.h"

#include "noms.h"
#include "processus.h"
#include "releve.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

// Whether the bytes are valid UTF-8.
bool estDeLUtf8(std::string_view texte) {
    // The loop has no step of its own: i moves on by the length of each sequence, so it stands on
    // a leading byte at the start of each turn.
    for (std::size_t i = 0; i < texte.size();) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        // The high bits of the leading byte give the length: 0xC3 shifted right by 5 is 6, so two
        // bytes. A byte such as 0x80, which can only continue a sequence, gives 0.
        const std::size_t longueur = octet < 0x80         ? 1
                                     : (octet >> 5) == 6  ? 2
                                     : (octet >> 4) == 14 ? 3
                                     : (octet >> 3) == 30 ? 4
                                                          : 0;
        // The length is checked against the end before the following bytes are read. A text ending
        // in the single byte 0xE9 asks for three bytes and is turned down here.
        if (longueur == 0 || i + longueur > texte.size()) {
            return false;
        }
        // Each following byte must have the form 10xxxxxx, which leaves 2 after the shift.
        for (std::size_t k = 1; k < longueur; ++k) {
            if ((static_cast<unsigned char>(texte[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += longueur;
    }
    return true;
}

// By the converter's own mapping of a guide's bytes to page names.
std::string depuisLatin1(std::string_view texte) {
    std::string utf8;
    utf8.reserve(texte.size());
    for (const char c : texte) {
        const EnUtf8 caractere = enUtf8(static_cast<unsigned char>(c));
        utf8.append(reinterpret_cast<const char*>(caractere.octets), caractere.longueur);
    }
    return utf8;
}

fs::path versChemin(const CheminRelatif& relatif) {
#ifdef _WIN32
    // A name from a guide may be ISO-8859-1, which Windows holds as the
    // characters it stands for.
    return fs::u8path(estDeLUtf8(relatif) ? relatif : depuisLatin1(relatif));
#else
    // Here the bytes of the name are kept as they are, whatever their encoding.
    return fs::path(relatif);
#endif
}

// The generic form separates folders with '/' on every platform, which is what dossierDe and nomDe
// search for.
CheminRelatif depuisChemin(const fs::path& chemin) {
#ifdef _WIN32
    return chemin.generic_u8string();
#else
    return chemin.generic_string();
#endif
}

fs::path sous(const fs::path& dossier, const CheminRelatif& relatif) {
    // Joining an empty path would add a separator at the end, so the folder itself is returned.
    return relatif.empty() ? dossier : dossier / versChemin(relatif);
}

// "a/b/c.guide" gives "a/b"; a path without a slash gives the empty path, which stands for the top
// folder. nomDe gives the other half, "c.guide".
CheminRelatif dossierDe(const CheminRelatif& relatif) {
    const std::size_t barre = relatif.rfind('/');
    return barre == std::string::npos ? CheminRelatif() : relatif.substr(0, barre);
}

std::string nomDe(const CheminRelatif& relatif) {
    const std::size_t barre = relatif.rfind('/');
    return barre == std::string::npos ? relatif : relatif.substr(barre + 1);
}

// Works on ISO-8859-1 bytes, not on UTF-8, and does not depend on the locale. Capitals lie 0x20
// below their small letters, so 0xC9 becomes 0xE9; 0xD7 is left alone because it is the
// multiplication sign, not a letter.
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
        // Tabs separate the fields and line ends the entries, so neither may stand in a value. The
        // percent sign is encoded too, or a name that really contains "%09" would come back with a
        // tab.
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            // Room for the percent sign, two hexadecimal digits and the closing zero: a tab
            // becomes "%09".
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
        // A percent sign is decoded only when two characters follow it; otherwise it is kept as it
        // stands. In "a%09b" the sign is at 1, "09" is read as 9, and i skips to the "b".
        if (texte[i] == '%' && i + 2 < texte.size()) {
            clair += static_cast<char>(std::stoi(std::string(texte.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            clair += texte[i];
        }
    }
    return clair;
}

// The line is cut at its tabs before the fields are decoded, so a tab restored by desechappe
// cannot split a field. Empty fields are kept, and even an empty line gives one field, which is
// why litEtat can read c[0] without a test.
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

// Where the files being written stand until they are renamed into place:
// one folder of the state, emptied as a run begins, so that a run ended on
// the way leaves no half-written file beside the site's. Each thread writes
// in a drawer of its own there, so that the threads that write at once do
// not all wait on one folder's lock to create and rename their files.
static fs::path dossierProvisoire;
static std::atomic<unsigned long> provisoiresFaits{0};
static std::atomic<unsigned> filsProvisoires{0};
constexpr unsigned tiroirsProvisoires = 32;
static std::atomic<int> erreurDEcriture{0};

static fs::path tiroirProvisoire(unsigned k) {
    return dossierProvisoire / std::to_string(k);
}

// Empties the folder of everything that it holds.
static void videLeDossier(const fs::path& dossier, std::error_code& erreur) {
    for (fs::directory_iterator i(dossier, erreur), fin; !erreur && i != fin; i.increment(erreur)) {
        std::error_code ignore;
        fs::remove_all(i->path(), ignore);
    }
}

static bool estUnTiroir(const fs::directory_entry& entree) {
    const std::string nom = depuisChemin(entree.path().filename());
    std::error_code erreur;
    for (unsigned k = 0; k < tiroirsProvisoires; ++k) {
        if (nom == std::to_string(k)) {
            return fs::is_directory(entree.symlink_status(erreur));
        }
    }
    return false;
}

bool prepareLesProvisoires(const fs::path& sortie) {
    std::error_code erreur;
    dossierProvisoire = dossierDEtat(sortie) / "tmp";
    if (!fs::is_directory(dossierProvisoire, erreur)) {
        fs::remove(dossierProvisoire, erreur);
        fs::create_directory(dossierProvisoire, erreur);
    }
    // The drawers stay, emptied; anything else goes.
    for (fs::directory_iterator i(dossierProvisoire, erreur), fin; !erreur && i != fin;
         i.increment(erreur)) {
        std::error_code ignore;
        if (estUnTiroir(*i)) {
            videLeDossier(i->path(), ignore);
        } else {
            fs::remove_all(i->path(), ignore);
        }
    }
    for (unsigned k = 0; k < tiroirsProvisoires && !erreur; ++k) {
        fs::create_directory(tiroirProvisoire(k), erreur);
        if (!erreur && !fs::is_directory(fs::symlink_status(tiroirProvisoire(k), erreur))) {
            return false;
        }
    }
    return !erreur;
}

fs::path cheminProvisoire(const fs::path& chemin) {
    if (dossierProvisoire.empty()) {
        fs::path provisoire = chemin;
        provisoire += ".pagesmith-site-tmp";
        return provisoire;
    }
    thread_local const unsigned tiroir = filsProvisoires++ % tiroirsProvisoires;
    return tiroirProvisoire(tiroir) / std::to_string(++provisoiresFaits);
}

void noteErreurDEcriture(int numero) {
    int attendu = 0;
    erreurDEcriture.compare_exchange_strong(attendu, numero == 0 ? EIO : numero);
}

bool disqueEstPlein() {
    const int numero = erreurDEcriture.load();
    return numero == ENOSPC
#ifdef EDQUOT
           || numero == EDQUOT
#endif
        ;
}

std::string raisonDEcriture(const fs::path& chemin) {
    return (disqueEstPlein() ? "the disk is full: cannot write " : "cannot write ") +
           depuisChemin(chemin);
}

// Whether two files hold the same bytes, read a block at a time.
bool memesOctets(const fs::path& a, const fs::path& b) {
    std::error_code erreur;
    const std::uintmax_t taille = fs::file_size(a, erreur);
    if (erreur || fs::file_size(b, erreur) != taille || erreur) {
        return false;
    }
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    constexpr std::size_t bloc = std::size_t{64} * 1024;
    std::string ta(bloc, '\0');
    std::string tb(bloc, '\0');
    while (fa && fb) {
        fa.read(ta.data(), static_cast<std::streamsize>(bloc));
        fb.read(tb.data(), static_cast<std::streamsize>(bloc));
        if (fa.gcount() != fb.gcount() ||
            ta.compare(0, static_cast<std::size_t>(fa.gcount()), tb, 0,
                       static_cast<std::size_t>(fb.gcount())) != 0) {
            return false;
        }
    }
    return fa.eof() && fb.eof();
}

bool ecritFichierEntier(const fs::path& chemin, std::string_view contenu, std::string& raison,
                        Precedent precedent) {
    return ecritFichierEnFlux(
        chemin,
        [&](std::ostream& fichier) {
            fichier.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
        },
        raison, precedent);
}

bool ecritFichierEnFlux(const fs::path& chemin, const std::function<void(std::ostream&)>& ecrit,
                        std::string& raison, Precedent precedent) {
    const fs::path provisoire = cheminProvisoire(chemin);
    {
        errno = 0;
        std::ofstream fichier(provisoire, std::ios::binary | std::ios::trunc);
        if (fichier) {
            ecrit(fichier);
        }
        fichier.close();
        if (!fichier) {
            noteErreurDEcriture(errno);
            std::error_code ignore;
            fs::remove(provisoire, ignore);
            raison = raisonDEcriture(chemin);
            return false;
        }
    }
    std::error_code erreur;
    if (precedent == Precedent::possible && memesOctets(provisoire, chemin)) {
        fs::remove(provisoire, erreur); // the file stays as it is
        return true;
    }
    fs::rename(provisoire, chemin, erreur);
    if (erreur) {
        fs::remove(provisoire, erreur);
        raison = "cannot write " + depuisChemin(chemin);
        return false;
    }
    return true;
}

// An empty file gives an empty text and true; false on opening leaves contenu untouched.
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

constexpr std::string_view enTeteDEtat = "pagesmith-site state 2";
// A state of the first kind knew no failure on a guide's own bytes: its
// failed guides are converted again.
constexpr std::string_view enTeteDEtatPremier = "pagesmith-site state 1";

// These words are stored on disk and read back by etatNomme, so the two functions must change
// together.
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
    // Any other word, "pending" included, counts as a guide still to be converted.
    return EtatDuGuide::aConvertir;
}

static fs::path cheminDuJournal(const fs::path& sortie, unsigned long numero) {
    return dossierDEtat(sortie) / ("journal-" + std::to_string(numero));
}

// A line of the state or of the journal, read into the state.
static void litLigneDEtat(const std::string& ligne, bool premier, EtatPrecedent& etat,
                          std::map<CheminRelatif, std::size_t>& parSource) {
    const std::vector<std::string> c = champs(ligne);
    if (c[0] == "G" && c.size() >= 9) {
        GuidePrecedent g;
        g.source = c[1];
        g.sortie = c[2];
        g.taille = std::strtoull(c[3].c_str(), nullptr, 10);
        g.date = std::strtoll(c[4].c_str(), nullptr, 10);
        g.etat = etatNomme(c[5]);
        if (premier && g.etat == EtatDuGuide::echoue) {
            g.etat = EtatDuGuide::aConvertir;
        }
        g.avertissements = std::atoi(c[6].c_str());
        g.pageIndex = c[7] == "1";
        g.raison = c[8];
        auto [place, nouveau] = parSource.emplace(g.source, etat.guides.size());
        if (nouveau) {
            etat.guides.push_back(std::move(g));
        } else {
            etat.guides[place->second] = std::move(g);
        }
    } else if (c[0] == "D" && c.size() >= 2) {
        etat.dossiers.insert(c[1]);
    } else if (c[0] == "F" && c.size() >= 2) {
        etat.fichiers.insert(c[1]);
    } else if (c[0] == "J" && c.size() >= 2) {
        etat.journal = std::strtoul(c[1].c_str(), nullptr, 10);
    }
}

bool litEtat(const fs::path& sortie, EtatPrecedent& etat) {
    std::string contenu;
    if (!litFichierEntier(dossierDEtat(sortie) / "state", contenu)) {
        return false;
    }
    std::istringstream lignes(contenu);
    std::string ligne;
    if (!std::getline(lignes, ligne) || (ligne != enTeteDEtat && ligne != enTeteDEtatPremier)) {
        return false;
    }
    const bool premier = ligne == enTeteDEtatPremier;
    std::map<CheminRelatif, std::size_t> parSource;
    while (std::getline(lignes, ligne)) {
        litLigneDEtat(ligne, premier, etat, parSource);
        if (!premier && ligne.compare(0, 2, "J\t") != 0) {
            etat.texte += ligne + '\n';
        }
    }
    // What the run that wrote this state noted after it, each guide as its
    // conversion ended: whole lines only (a run ended while writing one
    // leaves it without its line feed).
    if (etat.journal != 0 && litFichierEntier(cheminDuJournal(sortie, etat.journal), contenu) &&
        !contenu.empty()) {
        etat.texte.clear(); // the state alone is no longer the whole account
        std::size_t debut = 0;
        for (std::size_t fin; (fin = contenu.find('\n', debut)) != std::string::npos;
             debut = fin + 1) {
            litLigneDEtat(contenu.substr(debut, fin - debut), false, etat, parSource);
        }
    }
    return true;
}

std::string ligneDEtat(const Guide& g) {
    return "G\t" + echappe(g.source) + '\t' + echappe(g.sortie) + '\t' + std::to_string(g.taille) +
           '\t' + std::to_string(g.date) + '\t' + nomDEtat(g.etat) + '\t' +
           std::to_string(g.avertissements) + '\t' + (g.pageIndex ? "1" : "0") + '\t' +
           echappe(g.raison) + '\n';
}

bool Journal::ecritEtat(const std::vector<Guide>& guides, const std::set<CheminRelatif>& dossiers,
                        const std::set<CheminRelatif>& fichiers, std::string& raison) {
    if (fichier_ != nullptr) {
        std::fclose(fichier_);
        fichier_ = nullptr;
    }
    const unsigned long ancien = numero_;
    const unsigned long nouveau = numero_ + 1;
    std::string corps;
    for (const Guide& g : guides) {
        if (g.etat != EtatDuGuide::refuse) {
            corps += ligneDEtat(g);
        }
    }
    for (const CheminRelatif& d : dossiers) {
        corps += "D\t" + echappe(d) + '\n';
    }
    for (const CheminRelatif& f : fichiers) {
        corps += "F\t" + echappe(f) + '\n';
    }
    // A state that would not change is not written again.
    if (!corps.empty() && corps == ecrit_) {
        return true;
    }
    std::string texte(enTeteDEtat);
    texte += "\nJ\t" + std::to_string(nouveau) + '\n' + corps;
    // The new journal is empty before the state names it.
    std::error_code erreur;
    fs::remove(cheminDuJournal(sortie_, nouveau), erreur);
    if (!ecritFichierEntier(dossierDEtat(sortie_) / "state", texte, raison)) {
        return false;
    }
    numero_ = nouveau;
    ecrit_ = std::move(corps);
    if (ancien != 0) {
        fs::remove(cheminDuJournal(sortie_, ancien), erreur);
    }
    return true;
}

bool Journal::note(const Guide& g, std::string& raison) {
    const fs::path chemin = cheminDuJournal(sortie_, numero_);
    if (fichier_ == nullptr) {
#ifdef _WIN32
        // Not given to the conversions, which would keep it open.
        fichier_ = _wfopen(chemin.c_str(), L"abN");
#else
        fichier_ = std::fopen(chemin.c_str(), "ab");
#endif
    }
    const std::string ligne = ligneDEtat(g);
    ecrit_.clear(); // the state alone is no longer the whole account
    errno = 0;
    if (fichier_ == nullptr ||
        std::fwrite(ligne.data(), 1, ligne.size(), fichier_) != ligne.size() ||
        std::fflush(fichier_) != 0) {
        noteErreurDEcriture(errno);
        raison = raisonDEcriture(chemin);
        return false;
    }
    return true;
}

Journal::~Journal() {
    if (fichier_ != nullptr) {
        std::fclose(fichier_);
    }
}

// The identifier of a guide's records: a hash of its folder's path (FNV-1a).
static std::string identifiant(const CheminRelatif& sortie) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : sortie) {
        // The cast keeps bytes above 0x7F from being extended with their sign, so the same path
        // gives the same name whether char is signed or not. The product is meant to wrap at 64
        // bits.
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    // Sixteen hexadecimal digits and the closing zero; smaller values are padded, so the names all
    // have the same length.
    char texte[17];
    std::snprintf(texte, sizeof texte, "%016llx", static_cast<unsigned long long>(h));
    return texte;
}

// The name depends only on the guide's folder path, so a later run finds the records again as long
// as that path is spelled the same. Hashing also turns a path with slashes into one plain file
// name.
fs::path cheminDuReleve(const fs::path& sortie, const CheminRelatif& dossierDuGuide) {
    return dossierDEtat(sortie) / (identifiant(dossierDuGuide) + ".records");
}

fs::path cheminDuTexte(const fs::path& sortie, const CheminRelatif& dossierDuGuide) {
    return fs::path(cheminDuReleve(sortie, dossierDuGuide)) += suffixeDuTexte;
}

LecteurDeReleve::LecteurDeReleve(const fs::path& chemin) : flux_(chemin, std::ios::binary) {}

bool LecteurDeReleve::ouvert() const {
    return flux_.is_open();
}

// A record's word: its length, a colon, its bytes. Read from the stream's
// buffer itself: the stream's own reads cost more than the records.
LongueurDeMot longueurDeMot(std::size_t longueurDuMot) {
    LongueurDeMot l{};
    char* fin = std::to_chars(l.octets, l.octets + sizeof l.octets - 1, longueurDuMot).ptr;
    *fin++ = ':';
    l.longueur = static_cast<std::size_t>(fin - l.octets);
    return l;
}

// A record's word: its length, a colon, its bytes. Read from the stream's
// buffer itself: the stream's own reads cost more than the records.
bool LecteurDeReleve::litMot(std::string& mot) {
    std::streambuf& tampon = *flux_.rdbuf();
    std::size_t longueur = 0;
    int chiffres = 0;
    // The end of the file comes back as a negative value and fails the digit test, so a length cut
    // short ends in false. The limit of 18 digits keeps the sum within 64 bits.
    for (int c = tampon.sbumpc(); c != ':'; c = tampon.sbumpc()) {
        if (c < '0' || c > '9' || ++chiffres > 18) {
            return false;
        }
        longueur = longueur * 10 + static_cast<std::size_t>(c - '0');
    }
    mot.resize(longueur);
    // Fewer bytes than announced means a record cut short. For "5:hello" exactly five bytes are
    // taken; "0:" is a valid empty word and reads nothing.
    return longueur == 0 || tampon.sgetn(mot.data(), static_cast<std::streamsize>(longueur)) ==
                                static_cast<std::streamsize>(longueur);
}

bool LecteurDeReleve::suivant(Enregistrement& e) {
    std::streambuf& tampon = *flux_.rdbuf();
    const int sorte = tampon.sbumpc();
    switch (sorte) {
    case 'N':
        e.nombre = 2;
        break;
    case 'L':
        e.nombre = 4;
        break;
    case 'T':
    case 'P':
        e.nombre = 1;
        break;
    case 'E':
        e.nombre = 2;
        break;
    case 'W':
    case 'Z':
        e.nombre = 0;
        break;
    case 'M':
        e.nombre = 7;
        break;
    default:
        return false;
    }
    e.sorte = static_cast<char>(sorte);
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
    : chemin_(std::move(chemin)), provisoire_(cheminProvisoire(chemin_)) {
    flux_.open(provisoire_, std::ios::binary | std::ios::trunc);
    if (!flux_) {
        noteErreurDEcriture(errno);
    }
}

// Every write checked: once one fails, nothing more is written.
void EcrivainDeReleve::ecrit(const Enregistrement& e) {
    if (!flux_) {
        return;
    }
    std::streambuf& tampon = *flux_.rdbuf();
    const auto ecritTout = [&](const char* octets, std::size_t n) {
        return tampon.sputn(octets, static_cast<std::streamsize>(n)) ==
               static_cast<std::streamsize>(n);
    };
    bool bon = ecritTout(&e.sorte, 1);
    for (std::size_t i = 0; bon && i < e.nombre; ++i) {
        const LongueurDeMot longueur = longueurDeMot(e.mots[i].size());
        bon = ecritTout(longueur.octets, longueur.longueur) &&
              ecritTout(e.mots[i].data(), e.mots[i].size());
    }
    if (!bon || tampon.sputc('\n') == std::char_traits<char>::eof()) {
        noteErreurDEcriture(errno);
        flux_.setstate(std::ios::badbit);
    }
}

bool EcrivainDeReleve::termine(std::string& raison) {
    if (flux_) {
        flux_.close();
        if (!flux_) {
            noteErreurDEcriture(errno);
        }
    }
    std::error_code erreur;
    if (!flux_ || (fs::rename(provisoire_, chemin_, erreur), erreur)) {
        flux_.close();
        raison = raisonDEcriture(chemin_);
        fs::remove(provisoire_, erreur);
        return false;
    }
    return true;
}

// Drops the temporary file and leaves the records already in place as they were.
void EcrivainDeReleve::abandonne() {
    flux_.close();
    std::error_code erreur;
    fs::remove(provisoire_, erreur);
}

// The console line of a failure, as the converter says it.
static std::string ligneDEchec(char sorte, const std::string& chemin) {
    switch (static_cast<Echec>(sorte)) {
    case Echec::lecture:
        return "Pagesmith error: read error.";
    case Echec::nom:
    case Echec::creation:
        return "Pagesmith error: Can't create file " + chemin + " ";
    case Echec::ouverture:
        return "Pagesmith error: can't open file " + chemin;
    case Echec::ecriture:
        return "Pagesmith error: write error.";
    }
    return "Pagesmith error: " + chemin;
}

bool litReleve(const fs::path& chemin, Guide& guide, CompteRendu* compteRendu) {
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
        } else if (compteRendu == nullptr) {
            continue;
        } else if (e.sorte == 'P') {
            compteRendu->pagesAVenir.push_back(std::move(e.mots[0]));
        } else if (e.sorte == 'W') {
            ++compteRendu->avertissements;
        } else if (e.sorte == 'E' && e.mots[0].size() == 1) {
            const char sorte = e.mots[0][0];
            compteRendu->raison = ligneDEchec(sorte, e.mots[1]);
            switch (static_cast<Echec>(sorte)) {
            case Echec::lecture:
            case Echec::nom:
                compteRendu->surSesOctets = true;
                break;
            case Echec::creation:
            case Echec::ouverture:
                compteRendu->auDehors = true;
                break;
            case Echec::ecriture:
                compteRendu->aLEcriture = true;
                break;
            }
        } else if (e.sorte == 'Z') {
            compteRendu->entier = true;
        }
    }
    return true;
}
