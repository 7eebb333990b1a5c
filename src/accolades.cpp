// The brace commands: a link, a style switch and a colour, each said to the
// renderer; any other brace text says nothing. Outside nodes the command is
// read and consumed all the same.
//
// A command that lies whole in the guide buffer, as nearly every one does,
// is read there in one pass, its words taken where they lie; one that runs
// across the buffer's end, or whose words reach their limits or hold a zero
// byte, is read by the word readers, with the same result.
#include "accolades.h"

#include "balayage.h"
#include "formes.h"
#include "lecteur.h"
#include "rendu.h"

#include <string_view>

// The style switches, each in lower case or in capitals.
constexpr Forme<Style> formesDeStyle[] = {
    {"b", Style::gras},         {"B", Style::gras},         {"ub", Style::finGras},
    {"UB", Style::finGras},     {"u", Style::souligne},     {"U", Style::souligne},
    {"uu", Style::finSouligne}, {"UU", Style::finSouligne}, {"i", Style::italique},
    {"I", Style::italique},     {"ui", Style::finItalique}, {"UI", Style::finItalique},
};
constexpr TableDeFormes<Style> styles(formesDeStyle);

// The word that a colour starts with, in lower case or in capitals.
constexpr Forme<bool> formesDePremierPlan[] = {{"fg", true}, {"FG", true}};
constexpr TableDeFormes<bool> premierPlan(formesDePremierPlan);

// The colours after "fg": "shine", "shadow" and the text pen "text" (the
// page's own text colour, which shadow also names), each in lower case or in
// capitals.
constexpr Forme<Couleur> formesDeCouleur[] = {
    {"shine", Couleur::brillante}, {"SHINE", Couleur::brillante}, {"shadow", Couleur::texte},
    {"SHADOW", Couleur::texte},    {"text", Couleur::texte},      {"TEXT", Couleur::texte},
};
constexpr TableDeFormes<Couleur> couleurs(formesDeCouleur);

static void ditLeStyle(MotLisible texte) {
    if (const Style* style = styles.sensDe(texte)) {
        ecritStyle(*style);
    }
}

[[gnu::always_inline]] inline static void ditLaCouleur(MotLisible nom) {
    if (const Couleur* couleur = couleurs.sensDe(nom)) {
        ecritCouleur(*couleur);
    }
}

// A word's limit in a brace command: at most this many bytes are looked at
// for its stop byte (the 255th of a longer word is lost, or, for a label,
// ends it).
constexpr std::size_t octetsRegardes = tailleMot - 1;

// The first byte of [p, fin) that the set does not hold, or fin.
template <const EnsembleDOctets& ensemble>
static const char* sauteDans(const char* p, const char* fin) {
    while (p != fin && ensemble.contient(*p)) {
        ++p;
    }
    return p;
}

// Where the first byte of the set stands among the first octetsRegardes
// bytes of [p, fin); null when none does. [p, fin) lies in the guide buffer.
template <const EnsembleDOctets& ensemble>
[[gnu::always_inline]] inline static const char* trouveDans(const char* p, const char* fin) {
    static_assert(sizeof(Bloc) < octetsRegardes, "more than a block is looked at");
    const auto* octets = reinterpret_cast<const unsigned char*>(p);
    const unsigned char* trouve = balayage::premierOctetDansLesPremiers(
        ensemble, octets, reinterpret_cast<const unsigned char*>(fin), octetsRegardes);
    return trouve == nullptr ? nullptr : p + (trouve - octets);
}

// The stop bytes of a label and of a target, with the zero byte, which ends
// a word where it stands: a command that holds one is left to the word
// readers.
constexpr EnsembleDOctets guillemetOuZero(std::string_view("\"\0", 2));
constexpr EnsembleDOctets accoladeOuZero(std::string_view("}\0", 2));
constexpr EnsembleDOctets blancsTabulationsEtFinsDeLigneOuZero =
    blancsTabulationsEtFinsDeLigne | EnsembleDOctets(std::string_view("\0", 1));

// Where the closing brace stands, from the start of tampon, when it is the
// first brace or zero byte of the block that starts at depuis, within
// tampon; 0 otherwise. A word that ends in that block is short, as a
// style's text and a colour's name nearly always are. (Where that block
// holds neither a brace nor a zero byte, the byte after it is the one
// looked at, as a longer search would.)
[[gnu::always_inline]] inline static std::size_t accoladeDuBloc(MotLisible tampon,
                                                                std::size_t depuis) {
    const std::size_t fin =
        depuis +
        balayage::premierOctetDuBloc(
            accoladeOuZero, reinterpret_cast<const unsigned char*>(tampon.data() + depuis));
    return fin < tampon.size() && tampon.data()[fin] == '}' ? fin : 0;
}

// The rest of a link after its opening quote, where it lies whole in the
// buffer: the label up to its closing quote, blanks, the command word
// (whatever it is) up to a blank, blanks, and the target up to the closing
// brace. False, with nothing consumed, when it does not lie there whole, a
// word reaches its limit, or the label or the target holds a zero byte.
static bool litLienDansLeTampon() {
    const MotLisible tampon = dansLeTampon();
    const char* const debut = tampon.data();
    const char* const fin = debut + tampon.size();
    const char* finLibelle = trouveDans<guillemetOuZero>(debut, fin);
    if (finLibelle == nullptr || *finLibelle == '\0') {
        return false;
    }
    // Between the label and the target stand, nearly always, one blank, the
    // word "link" and one blank: then the word ends at that second blank.
    const char* mot = finLibelle + 2;
    const char* finMot = nullptr;
    constexpr std::string_view lien = " link ";
    constexpr std::string_view lienEnCapitales = " LINK ";
    if (static_cast<std::size_t>(fin - finLibelle) > lien.size() &&
        (std::string_view(finLibelle + 1, lien.size()) == lien ||
         std::string_view(finLibelle + 1, lien.size()) == lienEnCapitales)) {
        finMot = finLibelle + lien.size();
    } else {
        mot = sauteDans<blancsTabulationsEtSautsDeLigne>(finLibelle + 1, fin);
        finMot = mot == fin ? nullptr : trouveDans<blancsTabulationsEtFinsDeLigne>(mot, fin);
        if (finMot == nullptr) {
            return false;
        }
    }
    const char* cible = sauteDans<blancsTabulationsEtSautsDeLigne>(finMot + 1, fin);
    const char* finCible = cible == fin ? nullptr : trouveDans<accoladeOuZero>(cible, fin);
    if (finCible == nullptr || *finCible == '\0') {
        return false;
    }
    avance(static_cast<std::size_t>(finCible + 1 - debut));
    // Whatever the command word is, the link is the same; the renderer
    // tells it to what records the run.
    const MotLisible commande = tampon.partie(static_cast<std::size_t>(mot - debut),
                                              static_cast<std::size_t>(finMot - mot));
    ecritLien(tampon.partie(0, static_cast<std::size_t>(finLibelle - debut)), commande.texte(),
              tampon.partie(static_cast<std::size_t>(cible - debut),
                            static_cast<std::size_t>(finCible - cible)));
    return true;
}

// "@{" then a double quote, just read: the label, the command word and the
// target up to the closing brace.
static void litLien() {
    if (litLienDansLeTampon()) {
        return;
    }
    // The label stays readable while the rest of the link is read.
    const CopieDeMot libelle(litChaineOuverte());
    sauteEspace();
    // The command word outlives the reading of the target, which takes its
    // buffer.
    const CopieDeMot commande(litMotClefJusquaUnEspace());
    sauteEspace();
    ecritLien(libelle.texte(), commande.texte().texte(), litMotClefJusquaUneAccolade());
}

// The word that "F" or "f", just read, begins: a colour after "fg" or "FG",
// up to the closing brace; after any other word, nothing, and what follows
// the word stays in the guide.
static void litCouleur() {
    const MotLisible tampon = dansLeTamponDepuisLOctetLu();
    const char* const debut = tampon.data();
    const char* const fin = debut + tampon.size();
    // Nearly always "fg" and one blank, and the colour's short name in the
    // block after them.
    constexpr std::size_t apresFg = 3;
    if (tampon.size() > apresFg && premierPlan.sensDe(tampon.partie(0, 2)) != nullptr &&
        blancsTabulationsEtFinsDeLigne.contient(debut[2])) {
        if (const std::size_t accolade = accoladeDuBloc(tampon, apresFg)) {
            avance(accolade);
            ditLaCouleur(tampon.partie(apresFg, accolade - apresFg));
            return;
        }
    }
    // The byte just read counts among those looked at.
    const char* finMot = trouveDans<blancsTabulationsEtFinsDeLigneOuZero>(debut + 1, fin);
    if (finMot != nullptr && *finMot != '\0' &&
        finMot - debut < static_cast<std::ptrdiff_t>(octetsRegardes)) {
        if (premierPlan.sensDe(tampon.partie(0, static_cast<std::size_t>(finMot - debut))) ==
            nullptr) {
            avance(static_cast<std::size_t>(finMot - debut));
            return;
        }
        const char* finNom = trouveDans<accoladeOuZero>(finMot + 1, fin);
        if (finNom != nullptr && *finNom == '}') {
            avance(static_cast<std::size_t>(finNom - debut));
            ditLaCouleur(tampon.partie(static_cast<std::size_t>(finMot + 1 - debut),
                                       static_cast<std::size_t>(finNom - finMot - 1)));
            return;
        }
    }
    if (premierPlan.sensDe(litMotClefJusquaUnEspace(Depart::octetLu)) != nullptr) {
        ditLaCouleur(litMotClefJusquaUneAccolade());
    }
}

// The brace text of a style switch, from the byte just read (whatever it is,
// a closing brace included) up to the closing brace.
static MotLisible litTexteDeStyle() {
    const MotLisible tampon = dansLeTamponDepuisLOctetLu();
    const char* const debut = tampon.data();
    const char* const fin = debut + tampon.size();
    if (*debut == '\0') {
        return litMotClefJusquaUneAccolade(Depart::octetLu);
    }
    // A style's brace stands in the block after the byte just read, which
    // counts among those looked at.
    if (const std::size_t accolade = accoladeDuBloc(tampon, 1);
        __builtin_expect(accolade != 0, 1)) {
        avance(accolade);
        return tampon.partie(0, accolade);
    }
    const char* finTexte = trouveDans<accoladeOuZero>(debut + 1, fin);
    if (finTexte != nullptr && *finTexte == '}' &&
        finTexte - debut < static_cast<std::ptrdiff_t>(octetsRegardes)) {
        avance(static_cast<std::size_t>(finTexte - debut));
        return tampon.partie(0, static_cast<std::size_t>(finTexte - debut));
    }
    return litMotClefJusquaUneAccolade(Depart::octetLu);
}

void litAccolade(int d) {
    if (d == '"') {
        litLien();
        return;
    }
    if (d == 'F' || d == 'f') {
        litCouleur();
        return;
    }
    ditLeStyle(litTexteDeStyle());
}
