// The guide reader: reads the guide through a fixed buffer refilled in
// blocks, keeps the line count, and hands out words. A word is a view into
// the buffer when it lies there whole as read, and a copy (in motClef, or
// chaine for a label) when it runs across a refill or drops a byte (a node
// name's double quotes always); either way it holds until the next reading.
// A word that must outlive the readings of the rest of its command is held
// (retiens), one that must outlive more is copied (CopieDeMot).
#pragma once

#include "balayage.h"
#include "formes.h"
#include "mot.h"
#include "octets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Returned by the readers at the end of the guide.
constexpr int finDuGuide = -1;
// Returned by a word reader whose word was cut at its limit.
constexpr int limiteAtteinte = -2;

// The reader's alone: makes the words and runs of text that it hands out,
// which lie in its buffer or in its copies.
struct FabriqueDeMots {
    static constexpr MotLisible fait(const char* debut, std::size_t longueur) {
        return MotLisible({debut, longueur});
    }
};

// A word as read: its bytes, and the byte that ended it (consumed, not part
// of the word), limiteAtteinte, or finDuGuide where the end of the guide may
// end the word. A word stops at its first zero byte, as a word kept as text
// does.
struct Mot {
    MotLisible texte;
    int arret;
};

// Opens the guide for the whole run; false if it cannot be opened. A run
// that ends early closes it on its way out.
bool ouvreLeGuide(const char* chemin);
// Closes the guide, if it is open.
void fermeLeGuide();

// Reads the plain text from the current position up to the first byte of
// fins or the end of the buffer and hands it to ecrit: a run of the buffer,
// empty when such a byte comes first, as a MotLisible. Then returns the next
// byte, read as litOctet reads it: the byte of fins that ended the run, or
// at the buffer's end the first byte of the next one, or finDuGuide. The set
// is known where this is compiled, so that its tests are unrolled. Defined
// below.
template <const EnsembleDOctets& fins, typename Ecriture>
int litOctetApresLeTexte(const Ecriture& ecrit);
template <const EnsembleDOctets& fins, typename Ecriture>
[[gnu::noinline]] int litOctetApresUnLongTexte(const Ecriture& ecrit);

// Where a word begins.
enum class Depart {
    position,   // at the current position
    octetLu,    // with the byte that the caller has just read, whatever it is
                // (a stop byte included)
    apresEspace // after the blanks, tabs and line feeds that follow the
                // position, as sauteEspace skips them
};

// The reader's buffer and position, its own: read and moved by the routines
// below and those of lecteur.cpp alone.
class TamponDuGuide {
    static constexpr std::size_t taille = std::size_t{64} * 1024;
    // Bytes after the buffer's end that may be read and are never used: a
    // word or a run of text in the buffer may be read as MotLisible says.
    static constexpr std::size_t marge = lisiblesDUnMot;
    static unsigned char octets[taille + marge];
    static std::size_t position;
    static std::size_t fin;
    // The words held while the rest of their command is read (retiens):
    // each as handed out, until a reading that would overwrite where it lies
    // copies it into its room.
    struct Retenu {
        MotLisible mot;
        char octets[tailleMot + lisiblesDUnMot];
    };
    static Retenu retenus[2];
    // Refills the buffer and returns its first byte, or finDuGuide at the end
    // of the guide. A failed read is the read error.
    static int remplit();
    // Moves p past one blank, if one stands there, where what follows lies
    // in the buffer and is no blank, tab or line feed: nearly always, after
    // a word. False, with p as it was, otherwise.
    static bool passeUnBlancAuPlus(std::size_t& p) {
        if (__builtin_expect(fin - p < 2, 0)) {
            return false;
        }
        const std::size_t apres = octets[p] == ' ' ? p + 1 : p;
        if (__builtin_expect(blancsTabulationsEtSautsDeLigne.contient(octets[apres]), 0)) {
            return false;
        }
        p = apres;
        return true;
    }

    friend int litOctet();
    friend void repousseOctet();
    friend void sauteEspace();
    template <const EnsembleDOctets& fins, typename Ecriture>
    friend int litOctetApresLeTexte(const Ecriture& ecrit);
    template <const EnsembleDOctets& fins, typename Ecriture>
    friend int litOctetApresUnLongTexte(const Ecriture& ecrit);
    template <std::size_t place> friend const MotLisible& retiens(MotLisible mot);
    template <const auto& formes, const EnsembleDOctets& fins, Depart depart, typename Lecture>
    friend auto litFormeEnPlaceOu(const Lecture& lire);
    // lecteur.cpp's, which names the members for the rest of that file.
    friend struct Lecteur;
};

// The next byte of the guide, or finDuGuide; counts nothing.
inline int litOctet() {
    using T = TamponDuGuide;
    if (T::position < T::fin) {
        return T::octets[T::position++];
    }
    return T::remplit();
}

// Gives back the byte that litOctet or litChar has just returned (never
// finDuGuide), so that the next reading starts with it.
inline void repousseOctet() {
    --TamponDuGuide::position;
}

// Ends the run with the read error.
[[noreturn]] void erreurDeLecture();

// The next character of the guide; the end of the guide is the read error.
inline int litChar() {
    const int c = litOctet();
    if (c == finDuGuide) {
        erreurDeLecture();
    }
    return c;
}

// The number of line feeds consumed from the guide so far: counted from the
// buffer when asked (and before each refill), so that a line feed given back
// is not counted, and nothing is counted per character.
std::int64_t compteLignes();

// Skips blanks, tabs and line feeds, then gives back the next byte.
void sauteEspaceAuLong();
inline void sauteEspace() {
    if (!TamponDuGuide::passeUnBlancAuPlus(TamponDuGuide::position)) {
        sauteEspaceAuLong();
    }
}
// Skips blanks and tabs, then gives back the next byte (a line feed too).
void sauteEspaceTabulations();
// Skips blanks, tabs and line feeds as far as the buffer goes: true when
// another byte follows them there, so that nothing was read and every word
// read before still holds; false at the buffer's end, where sauteEspace goes
// on.
bool sauteEspaceDansLeTampon();

// The plain text's run (declared above).
template <const EnsembleDOctets& fins, typename Ecriture>
[[gnu::always_inline]] inline int litOctetApresLeTexte(const Ecriture& ecrit) {
    using T = TamponDuGuide;
    const unsigned char* debut = T::octets + T::position;
    // A run is often short: it ends in its first block, searched at once.
    if (__builtin_expect(T::fin - T::position >= sizeof(Bloc), 1)) {
        const std::size_t i = balayage::premierOctetDuBloc(fins, debut);
        if (__builtin_expect(i != sizeof(Bloc), 1)) {
            ecrit(FabriqueDeMots::fait(reinterpret_cast<const char*>(debut), i));
            T::position += i + 1;
            return debut[i];
        }
    }
    return litOctetApresUnLongTexte<fins>(ecrit);
}

// The run that does not end in its first block, or that the buffer's end may
// end.
template <const EnsembleDOctets& fins, typename Ecriture>
int litOctetApresUnLongTexte(const Ecriture& ecrit) {
    using T = TamponDuGuide;
    const unsigned char* debut = T::octets + T::position;
    const unsigned char* bout = T::octets + T::fin;
    // Where a whole block lies in the buffer, litOctetApresLeTexte has
    // searched it already.
    const unsigned char* p = debut;
    if (bout - p >= static_cast<std::ptrdiff_t>(sizeof(Bloc))) {
        p += sizeof(Bloc);
    }
    p = balayage::premierOctetDe(fins, p, bout);
    ecrit(FabriqueDeMots::fait(reinterpret_cast<const char*>(debut),
                               static_cast<std::size_t>(p - debut)));
    if (p < bout) {
        T::position = static_cast<std::size_t>(p + 1 - T::octets);
        return *p;
    }
    T::position = static_cast<std::size_t>(p - T::octets);
    return litOctet();
}

// The word readers. Each reads from the current position and stops at its
// stop byte or once its word holds 254 bytes: of a longer word the 255th byte
// is consumed and lost, and the rest stays in the guide.

// What the end of the guide is to a word read up to a blank.
enum class AuBout {
    erreur,   // the read error
    finDuMot, // the end of the word, as a blank would be
};

// Up to a blank, tab, line feed or carriage return.
MotLisible litMotClefJusquaUnEspace(Depart depart = Depart::position,
                                    AuBout auBout = AuBout::erreur);
// Up to a blank outside double quotes, or a tab, line feed or carriage
// return; the quotes are dropped. Node names and titles.
Mot litMotClefEntreGuillemets();
// Up to the closing brace.
MotLisible litMotClefJusquaUneAccolade(Depart depart = Depart::position);
// A double-quoted string whose opening quote has just been read, without its
// quotes: a label. A label holds 255 bytes at most; past that its rest and
// closing quote stay in the guide.
MotLisible litChaineOuverte();

// A word as a word reader reads it, and what it means among the forms of a
// table: sens is null when it is none of them.
template <typename Sens> struct MotEtSens {
    MotLisible mot;
    const Sens* sens;
};
// The word that ends at a byte of fins, where it is nearly always one of the
// forms, which is then found where it lies: a form followed by a byte of fins
// is the word that lire, the general reading, would find. Any other word, and
// every word without the fast path, is read by lire.
template <const auto& formes, const EnsembleDOctets& fins, Depart depart, typename Lecture>
[[gnu::always_inline]] inline auto litFormeEnPlaceOu(const Lecture& lire) {
    using T = TamponDuGuide;
    using Sens = std::remove_cv_t<std::remove_pointer_t<decltype(formes.sensDeLaCle(0))>>;
    static_assert(depart != Depart::apresEspace ||
                      formesEnPlace::aucuneFormeNeContient(formes, blancsTabulationsEtSautsDeLigne),
                  "a form begins where the blanks before it end");
    if (cheminRapide) {
        // The byte just read begins the word; or one blank may stand before
        // it, as sauteEspace passes it.
        std::size_t debut = T::position;
        if (depart == Depart::octetLu) {
            --debut;
        } else if (depart == Depart::apresEspace) {
            debut += T::octets[debut] == ' ' ? 1 : 0;
        }
        const unsigned char* mot = T::octets + debut;
        const formesEnPlace::FormeEnTete<Sens> forme =
            formesEnPlace::rapide::trouveLaFormeEnTete<formes, fins>(mot, T::octets + T::fin);
        if (forme.sens != nullptr) {
            T::position = debut + forme.longueur + 1;
            return MotEtSens<Sens>{
                FabriqueDeMots::fait(reinterpret_cast<const char*>(mot), forme.longueur),
                forme.sens};
        }
    }
    const MotLisible mot = lire();
    return MotEtSens<Sens>{mot, formes.sensDe(mot)};
}
// The closing brace, which ends a word read up to it.
constexpr EnsembleDOctets accoladeFermante("}");
// Up to a blank, as litMotClefJusquaUnEspace (the end of the guide the read
// error), and up to the closing brace, as litMotClefJusquaUneAccolade: each
// word looked for first among the forms of a table.
template <const auto& formes, Depart depart>
[[gnu::always_inline]] inline auto litFormeJusquaUnEspace() {
    return litFormeEnPlaceOu<formes, blancsTabulationsEtFinsDeLigne, depart>(
        [] { return litMotClefJusquaUnEspace(depart); });
}
template <const auto& formes, Depart depart = Depart::position>
[[gnu::always_inline]] inline auto litFormeJusquaUneAccolade() {
    return litFormeEnPlaceOu<formes, accoladeFermante, depart>(
        [] { return litMotClefJusquaUneAccolade(depart); });
}

// Holds a word that the reader has handed out while the rest of its command
// is read: the word stays readable, as it is, until the next word held in
// the same place (0 or 1), through the readings between, refills included.
// It is not copied unless a reading would overwrite where it lies.
template <std::size_t place> inline const MotLisible& retiens(MotLisible mot) {
    static_assert(place < sizeof TamponDuGuide::retenus / sizeof TamponDuGuide::retenus[0],
                  "two words are held at most");
    MotLisible& retenu = TamponDuGuide::retenus[place].mot;
    retenu = mot;
    return retenu;
}
