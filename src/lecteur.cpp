// The guide reader.
#include "lecteur.h"

#include "console.h"
#include "plateforme.h"
#include "releve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What the console says of a guide that cannot be read on.
constexpr std::string_view motsErreurLecture = "read error.";

// The guide; opened by the run (pagesmith.cpp), closed at the end of the run
// or on the way out of a run that ends early.
static std::FILE* fichierAmigaGuide = nullptr;
// Line feeds consumed from the guide, up to where compteLignes last counted.
static std::int64_t ligneCourante = 0;
// Where the words that run across a refill are copied: a label into chaine,
// every other word into motClef.
// Each has room for the bytes that may be read past the longest word.
static char motClef[tailleMot + lisiblesDUnMot];
static char chaine[tailleMot + lisiblesDUnMot];

unsigned char TamponDuGuide::octets[taille + marge];
std::size_t TamponDuGuide::position = 0;
std::size_t TamponDuGuide::fin = 0;
TamponDuGuide::Retenu TamponDuGuide::retenus[2] = {
    {FabriqueDeMots::fait(retenus[0].octets, 0), {}},
    {FabriqueDeMots::fait(retenus[1].octets, 0), {}},
};

// The buffer's members, named for the rest of this file; and the copy of the
// words held (copieLesMotsRetenus), before a reading overwrites where they
// lie.
struct Lecteur {
    using T = TamponDuGuide;
    static constexpr auto& octets = T::octets;
    static constexpr auto& position = T::position;
    static constexpr auto& fin = T::fin;
    static constexpr std::size_t taille = T::taille;
    static constexpr std::size_t marge = T::marge;
    static int remplit() { return T::remplit(); }
    static bool passeUnBlancAuPlus(std::size_t& p) { return T::passeUnBlancAuPlus(p); }

    // A word held that lies anywhere but in its room (in the buffer, in a
    // copy of the reader's) is copied there, with the bytes that may be read
    // past it. A word held before the last command still lies in memory of
    // the reader's, which may be read: it is copied too, for nothing.
    static void copieLesMotsRetenus() {
        for (T::Retenu& retenu : T::retenus) {
            const MotLisible mot = retenu.mot;
            if (mot.data() != retenu.octets) {
                std::memcpy(retenu.octets, mot.data(), mot.size() + lisiblesDUnMot);
                retenu.mot = FabriqueDeMots::fait(retenu.octets, mot.size());
            }
        }
    }
};
static constexpr auto& octets = Lecteur::octets;
static constexpr auto& position = Lecteur::position;
static constexpr auto& fin = Lecteur::fin;
constexpr std::size_t taille = Lecteur::taille;
constexpr std::size_t marge = Lecteur::marge;

// Where in the buffer the line count stopped.
static std::size_t positionLignes = 0;

// A word is read whole up to this many bytes; the reader stops once it holds
// one more, which is then lost.
constexpr std::size_t longueurMaximale = tailleMot - 2;

bool ouvreLeGuide(const char* chemin) {
    fichierAmigaGuide = ouvreGuide(chemin);
    if (fichierAmigaGuide == nullptr) {
        return false;
    }
    // The reader has a buffer of its own.
    std::setvbuf(fichierAmigaGuide, nullptr, _IONBF, 0);
    std::atexit(fermeLeGuide);
    return true;
}

void fermeLeGuide() {
    if (fichierAmigaGuide != nullptr) {
        std::fclose(fichierAmigaGuide);
        fichierAmigaGuide = nullptr;
    }
}

std::int64_t compteLignes() {
    ligneCourante += balayage::compteSauts(octets + positionLignes, octets + position);
    positionLignes = position;
    return ligneCourante;
}

int TamponDuGuide::remplit() {
    compteLignes();
    // The words held lie where the buffer is about to be read.
    Lecteur::copieLesMotsRetenus();
    positionLignes = 0;
    position = 0;
    fin = std::fread(octets, 1, taille, fichierAmigaGuide);
    if (fin == 0) {
        if (std::ferror(fichierAmigaGuide) != 0) {
            erreurDeLecture();
        }
        return finDuGuide;
    }
    position = 1;
    return octets[0];
}

void erreurDeLecture() {
    releveEchec(Echec::lecture, {}, motsErreurLecture);
    sortie(motsErreurLecture);
}

// Makes sure that the buffer holds at least one unread byte; false at the
// end of the guide. A word that runs across the refill has been copied out
// before.
static bool remplitSiVide() {
    if (position < fin) {
        return true;
    }
    if (Lecteur::remplit() == finDuGuide) {
        return false;
    }
    position = 0;
    return true;
}

// Skips the bytes of the set, where they lie in the buffer and across its
// refills. At the end of the guide it stops; the next reading meets the end
// again.
static void sauteLesOctets(const EnsembleDOctets& ensemble) {
    for (;;) {
        while (position < fin && ensemble.contient(octets[position])) {
            ++position;
        }
        if (position < fin || !remplitSiVide()) {
            return;
        }
    }
}

void sauteEspaceAuLong() {
    sauteLesOctets(blancsTabulationsEtSautsDeLigne);
}

bool sauteEspaceDansLeTampon() {
    for (; position < fin; ++position) {
        if (!blancsTabulationsEtSautsDeLigne.contient(octets[position])) {
            return true;
        }
    }
    return false;
}

void sauteEspaceTabulations() {
    sauteLesOctets(blancsEtTabulations);
}

// A word being read: where it starts in the buffer while it lies there, its
// bytes so far, whether they have been copied out, and where its first zero
// byte stands (the word ends there).
class MotEnCours {
  public:
    // A word that begins with the byte just read takes it where it stands,
    // right before the position (litChar leaves it there).
    MotEnCours(char* copie, Depart depart) : copie_(copie), debut_(position) {
        if (depart == Depart::position) {
            return;
        }
        if (octets[position - 1] == '\0') {
            marqueZero();
        }
        longueur_ = 1;
        --debut_;
    }

    std::size_t longueur() const { return longueur_; }

    // Adds the byte just read.
    void ajoute(unsigned char c) {
        if (enCopie_) {
            copie_[longueur_] = static_cast<char>(c);
        }
        ++longueur_;
    }

    // The byte about to be added is a zero byte.
    void marqueZero() { zero_ = std::min(zero_, longueur_); }

    // The word no longer lies in the buffer as read: a byte of it is dropped
    // or a refill comes. What it holds so far is copied out.
    void copie() {
        if (!enCopie_) {
            // A word held may lie in the copy's room, or in the buffer that
            // the refill that follows overwrites.
            Lecteur::copieLesMotsRetenus();
            if (longueur_ != 0) {
                std::memcpy(copie_, octets + debut_, longueur_);
            }
            enCopie_ = true;
        }
    }

    Mot fin(int arret) const {
        const char* debut = enCopie_ ? copie_ : reinterpret_cast<const char*>(octets + debut_);
        return {FabriqueDeMots::fait(debut, std::min(longueur_, zero_)), arret};
    }

    // At the limit the last byte stored is lost.
    Mot coupe() {
        --longueur_;
        return fin(limiteAtteinte);
    }

  private:
    char* copie_;
    std::size_t debut_;
    std::size_t longueur_ = 0;
    std::size_t zero_ = tailleMot;
    bool enCopie_ = false;
};

// The bytes that a reader must look at twice: its stop bytes, the double
// quote and the zero byte; every other byte is simply added to the word.
constexpr EnsembleDOctets remarquablesDesMots =
    blancsTabulationsEtFinsDeLigne | EnsembleDOctets(std::string_view("\"\0", 2));
// Where a word read up to a blank lies in the buffer, the search goes for
// every byte up to the double quote, all of those among them, with one
// comparison a block: a word whose first such byte is no stop byte (an
// exclamation mark, a control byte) is read byte by byte, as it would be if
// that byte were a quote.
constexpr EnsembleDOctets cribleDesMots = EnsembleDOctets::jusqua('"');
static_assert(
    [] {
        for (int c = 0; c < 256; ++c) {
            if (remarquablesDesMots.contient(static_cast<unsigned char>(c)) &&
                !cribleDesMots.contient(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        return true;
    }(),
    "the search for a word's stop byte finds every byte looked at twice");
// The stop bytes of a word read up to a blank.
constexpr auto estUnBlanc = [](unsigned char c) {
    return blancsTabulationsEtFinsDeLigne.contient(c);
};

// A word that lies whole in the buffer, ended by a byte of arrets within its
// limit (the stop byte standing among its first `limite` bytes, the byte
// just read counting with Depart::octetLu), with no other byte of
// remarquables (those of arrets among them) before it: found a block at a
// time and handed out where it lies, the position after its stop byte. The
// place of the stop byte, or null, with nothing consumed, for any other
// word, which the byte-by-byte loops read.
struct MotDansLeTampon {
    const unsigned char* debut;
    const unsigned char* arret;
};
template <Depart depart, typename EstUnArret>
[[gnu::always_inline]] inline static MotDansLeTampon
litMotDansLeTampon(const EnsembleDOctets& remarquables, EstUnArret estUnArret, std::size_t limite) {
    std::size_t depuis = position;
    // One blank or none before the word, which starts in the buffer; more,
    // or the buffer's end, are left to sauteEspace.
    if (depart == Depart::apresEspace && !Lecteur::passeUnBlancAuPlus(depuis)) {
        return {nullptr, nullptr};
    }
    const unsigned char* debut = octets + depuis - (depart == Depart::octetLu ? 1 : 0);
    if (!cheminRapide || (depart == Depart::octetLu && *debut == '\0')) {
        return {debut, nullptr};
    }
    // The buffer may be read a block past its end.
    static_assert(sizeof(Bloc) <= marge && sizeof(Bloc) < longueurMaximale,
                  "the bytes searched are readable, more than a block");
    const unsigned char* arret = balayage::premierOctetDansLesPremiers(
        remarquables, octets + depuis, octets + fin,
        limite - static_cast<std::size_t>(octets + depuis - debut));
    if (arret == nullptr || !estUnArret(*arret)) {
        return {debut, nullptr};
    }
    return {debut, arret};
}

// The word found in the buffer, or the one that lire reads otherwise; the
// position after it is set once, after either, so that the next reading
// takes it where it is rather than from memory.
template <typename Lecture>
[[gnu::always_inline]] inline static Mot motDuTamponOu(MotDansLeTampon lu, const Lecture& lire) {
    const bool trouve = lu.arret != nullptr;
    const Mot mot = trouve
                        ? Mot{FabriqueDeMots::fait(reinterpret_cast<const char*>(lu.debut),
                                                   static_cast<std::size_t>(lu.arret - lu.debut)),
                              *lu.arret}
                        : lire();
    position = trouve ? static_cast<std::size_t>(lu.arret + 1 - octets) : position;
    return mot;
}

// The loop of the word readers that stop at blanks. The word ends at a
// blank, tab, line feed or carriage return (consumed, not part of it) or once
// it holds longueurMaximale + 1 bytes. With guillemets, a double quote is
// dropped and flips the inside-quotes state, and a blank inside quotes does
// not end the word.
template <bool guillemets>
[[gnu::noinline]] static Mot litMotParOctets(Depart depart, AuBout auBout) {
    MotEnCours mot(motClef, depart);
    bool dedans = false;
    for (;;) {
        if (position == fin) {
            mot.copie();
            if (!remplitSiVide()) {
                if (auBout == AuBout::erreur) {
                    erreurDeLecture();
                }
                return mot.fin(finDuGuide);
            }
        }
        // Each byte read adds at most one, so the word cannot reach the
        // limit before this bound.
        // The position is kept here while the loop runs: a byte stored in the
        // copy could otherwise stand for it.
        std::size_t p = position;
        const std::size_t borne = std::min(fin, p + longueurMaximale + 1 - mot.longueur());
        while (p < borne) {
            const unsigned char c = octets[p++];
            if (remarquablesDesMots.contient(c)) {
                if (c == '\0') {
                    mot.marqueZero();
                } else if (c == '"') {
                    if (guillemets) {
                        mot.copie();
                        dedans = !dedans;
                        continue;
                    }
                } else if (!(dedans && c == ' ')) {
                    position = p;
                    return mot.fin(c);
                }
            }
            mot.ajoute(c);
        }
        position = p;
        if (mot.longueur() == longueurMaximale + 1) {
            return mot.coupe();
        }
    }
}

// The word read up to a blank: where it lies whole in the buffer, as most
// do, taken there; any other byte by byte (and every word, without the fast
// path).
template <Depart depart> static MotLisible litJusquaUnEspace(AuBout auBout) {
    const MotDansLeTampon lu =
        litMotDansLeTampon<depart>(cribleDesMots, estUnBlanc, longueurMaximale + 1);
    return motDuTamponOu(lu,
                         [auBout] {
                             if (depart == Depart::apresEspace) {
                                 sauteEspace();
                                 return litMotParOctets<false>(Depart::position, auBout);
                             }
                             return litMotParOctets<false>(depart, auBout);
                         })
        .texte;
}

MotLisible litMotClefJusquaUnEspace(Depart depart, AuBout auBout) {
    switch (depart) {
    case Depart::position:
        return litJusquaUnEspace<Depart::position>(auBout);
    case Depart::octetLu:
        return litJusquaUnEspace<Depart::octetLu>(auBout);
    case Depart::apresEspace:
        return litJusquaUnEspace<Depart::apresEspace>(auBout);
    }
    __builtin_unreachable();
}

Mot litMotClefEntreGuillemets() {
    const MotDansLeTampon lu =
        litMotDansLeTampon<Depart::position>(cribleDesMots, estUnBlanc, longueurMaximale + 1);
    return motDuTamponOu(lu,
                         [] { return litMotParOctets<true>(Depart::position, AuBout::erreur); });
}

// The bytes that a word read up to the byte arret looks at twice: arret, and
// the zero byte.
template <unsigned char arret> struct RemarquablesJusqua {
    static constexpr char membres[] = {static_cast<char>(arret), '\0'};
    static constexpr EnsembleDOctets remarquables{std::string_view(membres, sizeof membres)};
};

// Reads up to the byte arret (consumed, not part of the word) or until the
// word holds limite bytes, byte by byte. At the limit, with perdLeDernier,
// the last byte read is lost.
template <unsigned char arret>
[[gnu::noinline]] static Mot litJusquaParOctets(char* copie, Depart depart, std::size_t limite,
                                                bool perdLeDernier) {
    constexpr const EnsembleDOctets& remarquables = RemarquablesJusqua<arret>::remarquables;
    MotEnCours mot(copie, depart);
    while (mot.longueur() < limite) {
        if (position == fin) {
            mot.copie();
            if (!remplitSiVide()) {
                erreurDeLecture();
            }
        }
        std::size_t p = position;
        const std::size_t borne = std::min(fin, p + limite - mot.longueur());
        while (p < borne) {
            const unsigned char c = octets[p++];
            if (remarquables.contient(c)) {
                if (c == arret) {
                    position = p;
                    return mot.fin(arret);
                }
                mot.marqueZero();
            }
            mot.ajoute(c);
        }
        position = p;
    }
    return perdLeDernier ? mot.coupe() : mot.fin(limiteAtteinte);
}

// The word read up to the byte arret: where it lies whole in the buffer, as
// most do, taken there; any other byte by byte.
template <unsigned char arret, Depart depart>
[[gnu::always_inline]] inline static MotLisible litJusqua(char* copie, std::size_t limite,
                                                          bool perdLeDernier) {
    const MotDansLeTampon lu = litMotDansLeTampon<depart>(
        RemarquablesJusqua<arret>::remarquables, [](unsigned char c) { return c == arret; },
        limite);
    return motDuTamponOu(lu,
                         [copie, limite, perdLeDernier] {
                             if (depart == Depart::apresEspace) {
                                 sauteEspace();
                                 return litJusquaParOctets<arret>(copie, Depart::position, limite,
                                                                  perdLeDernier);
                             }
                             return litJusquaParOctets<arret>(copie, depart, limite, perdLeDernier);
                         })
        .texte;
}

MotLisible litMotClefJusquaUneAccolade(Depart depart) {
    switch (depart) {
    case Depart::position:
        return litJusqua<'}', Depart::position>(motClef, longueurMaximale + 1, true);
    case Depart::octetLu:
        return litJusqua<'}', Depart::octetLu>(motClef, longueurMaximale + 1, true);
    case Depart::apresEspace:
        return litJusqua<'}', Depart::apresEspace>(motClef, longueurMaximale + 1, true);
    }
    __builtin_unreachable();
}

MotLisible litChaineOuverte() {
    // A label keeps all the bytes it stored, up to 255 of them.
    return litJusqua<'"', Depart::position>(chaine, tailleMot - 1, false);
}
