// The guide reader.
#include "lecteur.h"

#include "console.h"
#include "plateforme.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr std::string_view messageErreurLecture = "Pagesmith error: read error.\n";

// The guide; opened by main, closed at the end of the run or on the way out
// of a run that ends early.
static std::FILE* fichierAmigaGuide = nullptr;
// Line feeds consumed from the guide, up to where compteLignes last counted.
static std::int64_t ligneCourante = 0;
// Where the words that run across a refill are copied: a label into chaine,
// every other word into motClef.
static char motClef[tailleMot];
static char chaine[tailleMot];

namespace tamponDuGuide {
unsigned char octets[taille + marge];
std::size_t position = 0;
std::size_t fin = 0;
} // namespace tamponDuGuide

using namespace tamponDuGuide;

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

int tamponDuGuide::remplit() {
    compteLignes();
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
    sortie(messageErreurLecture);
}

// Skips the bytes of the set, then gives back the next byte. At the end of
// the guide it stops; the next reading meets the end again.
static void sauteLesOctets(const EnsembleDOctets& ensemble) {
    for (;;) {
        const int c = litOctet();
        if (c == finDuGuide) {
            return;
        }
        if (!ensemble.contient(static_cast<unsigned char>(c))) {
            repousseOctet();
            return;
        }
    }
}

void sauteEspace() {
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

// Makes sure that the buffer holds at least one unread byte; false at the
// end of the guide. A word that runs across the refill has been copied out
// before.
static bool remplitSiVide() {
    if (position < fin) {
        return true;
    }
    if (remplit() == finDuGuide) {
        return false;
    }
    position = 0;
    return true;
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
            if (longueur_ != 0) {
                std::memcpy(copie_, octets + debut_, longueur_);
            }
            enCopie_ = true;
        }
    }

    Mot fin(int arret) const {
        const char* debut = enCopie_ ? copie_ : reinterpret_cast<const char*>(octets + debut_);
        return {std::string_view(debut, std::min(longueur_, zero_)), arret};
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

// A word read up to a blank that lies whole in the buffer, with neither a
// double quote nor a zero byte before the byte that ends it, within its
// limit: found a block at a time, the first at once (most words are short),
// and handed out where it lies. False, with nothing consumed, for any other
// word.
[[gnu::always_inline]] inline static bool litMotDansLeTampon(Depart depart, Mot& lu) {
    const std::size_t debut = depart == Depart::octetLu ? position - 1 : position;
    if (depart == Depart::octetLu && octets[debut] == '\0') {
        return false;
    }
    // The buffer may be read a block past its end.
    static_assert(sizeof(Bloc) <= marge && sizeof(Bloc) < longueurMaximale,
                  "the bytes searched are readable, more than a block");
    const auto rend = [&](std::size_t arret) {
        const unsigned char c = octets[arret];
        if (c == '"' || c == '\0') {
            return false;
        }
        lu = {std::string_view(reinterpret_cast<const char*>(octets + debut), arret - debut), c};
        position = arret + 1;
        return true;
    };
    const unsigned char* arret =
        balayage::premierOctetDansLesPremiers(remarquablesDesMots, octets + position, octets + fin,
                                              longueurMaximale + 1 - (position - debut));
    return arret != nullptr && rend(static_cast<std::size_t>(arret - octets));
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

// The word that lies whole in the buffer, as most do, is read there; any
// other byte by byte (and every word, without the fast path).
template <bool guillemets> static Mot litMot(Depart depart, AuBout auBout) {
    if (Mot lu{}; cheminRapide && litMotDansLeTampon(depart, lu)) {
        return lu;
    }
    return litMotParOctets<guillemets>(depart, auBout);
}

Mot litMotClefJusquaUnEspace(Depart depart, AuBout auBout) {
    return litMot<false>(depart, auBout);
}

Mot litMotClefEntreGuillemets() {
    return litMot<true>(Depart::position, AuBout::erreur);
}

// Reads up to the byte arret (consumed, not part of the word) or until the
// word holds limite bytes. At the limit, with perdLeDernier, the last byte
// read is lost.
template <unsigned char arret>
static Mot litJusqua(char* copie, Depart depart, std::size_t limite, bool perdLeDernier) {
    static constexpr char membres[] = {static_cast<char>(arret), '\0'};
    static constexpr EnsembleDOctets remarquables(std::string_view(membres, sizeof membres));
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

Mot litMotClefJusquaUneAccolade(Depart depart) {
    return litJusqua<'}'>(motClef, depart, longueurMaximale + 1, true);
}

std::string_view litChaine() {
    if (litChar() != '"') {
        repousseOctet();
        return {};
    }
    // A label keeps all the bytes it stored, up to 255 of them.
    return litJusqua<'"'>(chaine, Depart::position, tailleMot - 1, false).texte;
}
