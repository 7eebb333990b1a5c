// The scanning kernels, a block at a time and a byte at a time, driven over
// the same random buffers, offsets, lengths and byte sets: every answer must
// be the same. Each range is cut from a buffer that ends one block past it
// (AddressSanitizer catches a read further on), and that block is filled
// with members of the set and line feeds, so that a kernel that took
// anything from it for the range would answer otherwise. The same for the
// form of a table found at the head of a range, in one probe and a byte at a
// time.
#include "balayage.h"
#include "formes.h"

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace pagesmith_test {
namespace {

// A random byte, weighted towards those that set tests tell apart poorly:
// the zero byte, the line feed, bytes above 127 and bytes one bit apart.
constexpr unsigned char octetPseudoAleatoire(std::uint64_t& etat) {
    etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto tirage = static_cast<unsigned char>(etat >> 56);
    const auto choix = static_cast<unsigned>((etat >> 32) & 7);
    constexpr unsigned char delicats[] = {0, '\n', 0x80, 0xFF, '<', '>', '"', 0x7F};
    return choix == 0 ? delicats[tirage & 7] : tirage;
}

// The n-th of the random sets: one to eight members, some of them one bit
// apart (which a single vector test covers in pairs). Made where this is
// compiled, since a set is built there.
constexpr EnsembleDOctets ensembleNumero(std::uint64_t n) {
    std::uint64_t etat = n * 0x9E3779B97F4A7C15ULL + 1;
    char membres[8] = {};
    const std::size_t nombre = 1 + octetPseudoAleatoire(etat) % 8;
    for (std::size_t i = 0; i < nombre; ++i) {
        const unsigned char octet = octetPseudoAleatoire(etat);
        const bool voisin = i > 0 && octetPseudoAleatoire(etat) % 3 == 0;
        const auto bit = static_cast<unsigned char>(1U << (octetPseudoAleatoire(etat) % 8));
        membres[i] =
            static_cast<char>(voisin ? static_cast<unsigned char>(membres[i - 1]) ^ bit : octet);
    }
    return EnsembleDOctets(std::string_view(membres, nombre));
}

constexpr std::size_t nombreDEnsembles = 48;
struct Ensembles {
    EnsembleDOctets ensembles[nombreDEnsembles];
};
template <std::size_t... i> constexpr Ensembles ensemblesNumerotes(std::index_sequence<i...>) {
    return {{ensembleNumero(i)...}};
}
constexpr Ensembles ensemblesAleatoires =
    ensemblesNumerotes(std::make_index_sequence<nombreDEnsembles>());

// The sets that the converter itself scans for, besides the random ones;
// and sets of every byte up to a bound, alone and joined to members below,
// at and above it (the lowest and highest bounds, one at a signed byte's
// turn).
constexpr EnsembleDOctets ensemblesDuConvertisseur[] = {
    EnsembleDOctets("@\\&<>"),
    EnsembleDOctets(std::string_view(" \t\n\r\"\0", 6)),
    EnsembleDOctets(std::string_view("}\0", 2)),
    EnsembleDOctets("&<>"),
    EnsembleDOctets::jusqua('"'),
    EnsembleDOctets::jusqua(0),
    EnsembleDOctets::jusqua(0x7F) | EnsembleDOctets("\x80"),
    EnsembleDOctets::jusqua(0xFE),
    EnsembleDOctets("<>\n\"}") | EnsembleDOctets::jusqua('\n'),
};

std::vector<const EnsembleDOctets*> tousLesEnsembles() {
    std::vector<const EnsembleDOctets*> tous;
    for (const EnsembleDOctets& e : ensemblesAleatoires.ensembles) {
        tous.push_back(&e);
    }
    for (const EnsembleDOctets& e : ensemblesDuConvertisseur) {
        tous.push_back(&e);
    }
    return tous;
}

// A range of a buffer and the buffer that holds it, a block past the range's
// end and no further.
struct Plage {
    std::vector<unsigned char> tampon;
    std::size_t debut;
    std::size_t fin;
    const unsigned char* p() const { return tampon.data() + debut; }
    const unsigned char* bout() const { return tampon.data() + fin; }
};

// A random range: its bytes members of the set one time in `rarete` (runs of
// every length come of the rarer ones), the block after it members and line
// feeds alone.
Plage plageAleatoire(std::mt19937& alea, const EnsembleDOctets& ensemble) {
    std::vector<unsigned char> membres;
    for (int c = 0; c < 256; ++c) {
        if (ensemble.contient(static_cast<unsigned char>(c))) {
            membres.push_back(static_cast<unsigned char>(c));
        }
    }
    constexpr std::uint32_t raretes[] = {2, 8, 40, 300, 5000, 0};
    const std::uint32_t rarete = raretes[alea() % 6];
    // Short ranges, and ranges that cross a count's 252 blocks.
    const std::size_t longueur = alea() % 3 == 0 ? alea() % 40 : alea() % 9000;
    const std::size_t debut = alea() % 48;
    Plage plage{std::vector<unsigned char>(debut + longueur + sizeof(Bloc)), debut,
                debut + longueur};
    for (std::size_t i = 0; i < plage.tampon.size(); ++i) {
        unsigned char octet = static_cast<unsigned char>(alea());
        if (i >= plage.fin) {
            octet = alea() % 2 == 0 ? '\n' : membres[alea() % membres.size()];
        } else if (rarete == 0) {
            octet = '\n';
        } else if (alea() % rarete == 0) {
            octet = membres[alea() % membres.size()];
        } else {
            while (ensemble.contient(octet)) {
                ++octet;
            }
        }
        plage.tampon[i] = octet;
    }
    return plage;
}

constexpr int tiragesParEnsemble = 300;

std::string decrit(const Plage& plage) {
    return "range [" + std::to_string(plage.debut) + ", " + std::to_string(plage.fin) + ")";
}

TEST(ScanningKernels, FirstMemberOfABlock) {
    std::mt19937 alea(1);
    for (const EnsembleDOctets* ensemble : tousLesEnsembles()) {
        for (int i = 0; i < tiragesParEnsemble; ++i) {
            const Plage plage = plageAleatoire(alea, *ensemble);
            EXPECT_EQ(balayage::rapide::premierOctetDuBloc(*ensemble, plage.p()),
                      balayage::simple::premierOctetDuBloc(*ensemble, plage.p()))
                << decrit(plage);
        }
    }
}

TEST(ScanningKernels, FirstMemberAmongTheFirstBytes) {
    std::mt19937 alea(2);
    for (const EnsembleDOctets* ensemble : tousLesEnsembles()) {
        for (int i = 0; i < tiragesParEnsemble; ++i) {
            const Plage plage = plageAleatoire(alea, *ensemble);
            // More than a block, as the words' limits are; some beyond the
            // range, some within it.
            const std::size_t limite = sizeof(Bloc) + 1 + alea() % 300;
            EXPECT_EQ(balayage::rapide::premierOctetDansLesPremiers(*ensemble, plage.p(),
                                                                    plage.bout(), limite),
                      balayage::simple::premierOctetDansLesPremiers(*ensemble, plage.p(),
                                                                    plage.bout(), limite))
                << decrit(plage) << ", limit " << limite;
        }
    }
}

TEST(ScanningKernels, FirstMemberOfARun) {
    std::mt19937 alea(3);
    for (const EnsembleDOctets* ensemble : tousLesEnsembles()) {
        for (int i = 0; i < tiragesParEnsemble; ++i) {
            const Plage plage = plageAleatoire(alea, *ensemble);
            EXPECT_EQ(balayage::rapide::premierOctetDe(*ensemble, plage.p(), plage.bout()),
                      balayage::simple::premierOctetDe(*ensemble, plage.p(), plage.bout()))
                << decrit(plage);
        }
    }
}

TEST(ScanningKernels, LineFeeds) {
    std::mt19937 alea(4);
    for (const EnsembleDOctets* ensemble : tousLesEnsembles()) {
        for (int i = 0; i < tiragesParEnsemble; ++i) {
            const Plage plage = plageAleatoire(alea, *ensemble);
            EXPECT_EQ(balayage::rapide::compteSauts(plage.p(), plage.bout()),
                      balayage::simple::compteSauts(plage.p(), plage.bout()))
                << decrit(plage);
        }
    }
    // A reversed range counts nothing, as an empty one does.
    const std::vector<unsigned char> sauts(64, '\n');
    EXPECT_EQ(balayage::rapide::compteSauts(sauts.data() + 20, sauts.data() + 3), 0U);
    EXPECT_EQ(balayage::simple::compteSauts(sauts.data() + 20, sauts.data() + 3), 0U);
}

// Tables of forms of one length each (one, two, four and seven bytes) and of
// several, and the stop bytes that end their words: the reader's blanks, its
// closing brace, and a set whose members are letters next to those of the
// forms.
constexpr Forme<int> formesDUnOctet[] = {{"b", 1}, {"B", 2}, {"i", 3}};
constexpr Forme<int> formesDeDeuxOctets[] = {{"fg", 1}, {"FG", 2}};
constexpr Forme<int> formesDeQuatreOctets[] = {{"link", 1}, {"LINK", 2}, {"lINK", 3}};
constexpr Forme<int> formesDeSeptOctets[] = {{"abcdefg", 1}, {"ABCDEFG", 2}};
constexpr Forme<int> formesDeLongueurs[] = {{"u", 1},     {"uu", 2},     {"text", 3},
                                            {"shine", 4}, {"shadow", 5}, {"shadows", 6}};
constexpr TableDeFormes<int> tableDUnOctet(formesDUnOctet);
constexpr TableDeFormes<int> tableDeDeuxOctets(formesDeDeuxOctets);
constexpr TableDeFormes<int> tableDeQuatreOctets(formesDeQuatreOctets);
constexpr TableDeFormes<int> tableDeSeptOctets(formesDeSeptOctets);
constexpr TableDeFormes<int> tableDeLongueurs(formesDeLongueurs);
constexpr EnsembleDOctets finsVoisines(std::string_view("}hjmM\0\x80", 7));
constexpr EnsembleDOctets accolade("}");

// Buffers that begin with a form, a part of one, or a form with one byte
// changed, then one of the stop bytes or another byte, cut at every length
// near the form's: wherever either kernel finds a form, both find the same.
template <const TableDeFormes<int>& table, const EnsembleDOctets& fins, std::size_t nombre>
void compareLesFormesEnTete(std::mt19937& alea, const Forme<int> (&lignes)[nombre]) {
    for (int tirage = 0; tirage < 4000; ++tirage) {
        const std::string_view forme = lignes[alea() % nombre].mot;
        std::vector<unsigned char> octets(forme.begin(), forme.end());
        if (alea() % 4 == 0) {
            octets[alea() % octets.size()] = static_cast<unsigned char>(alea());
        }
        if (alea() % 4 == 0) {
            octets.resize(alea() % octets.size());
        }
        std::vector<unsigned char> membres;
        for (int c = 0; c < 256; ++c) {
            if (fins.contient(static_cast<unsigned char>(c))) {
                membres.push_back(static_cast<unsigned char>(c));
            }
        }
        while (octets.size() < 24) {
            octets.push_back(alea() % 2 == 0 ? membres[alea() % membres.size()]
                                             : static_cast<unsigned char>(alea()));
        }
        const std::size_t longueur = alea() % 12;
        octets.resize(longueur + sizeof(Bloc), '\n');
        const unsigned char* fin = octets.data() + longueur;
        const auto rapide =
            formesEnPlace::rapide::trouveLaFormeEnTete<table, fins>(octets.data(), fin);
        const auto simple =
            formesEnPlace::simple::trouveLaFormeEnTete<table, fins>(octets.data(), fin);
        const std::string vus(octets.begin(),
                              octets.begin() + static_cast<std::ptrdiff_t>(longueur));
        EXPECT_EQ(rapide.sens, simple.sens) << vus;
        if (rapide.sens != nullptr) {
            EXPECT_EQ(rapide.longueur, simple.longueur) << vus;
        }
    }
}

TEST(ScanningKernels, FormAtTheHead) {
    std::mt19937 alea(5);
    compareLesFormesEnTete<tableDUnOctet, blancsTabulationsEtFinsDeLigne>(alea, formesDUnOctet);
    compareLesFormesEnTete<tableDeDeuxOctets, blancsTabulationsEtFinsDeLigne>(alea,
                                                                              formesDeDeuxOctets);
    compareLesFormesEnTete<tableDeQuatreOctets, blancsTabulationsEtFinsDeLigne>(
        alea, formesDeQuatreOctets);
    compareLesFormesEnTete<tableDeSeptOctets, blancsTabulationsEtFinsDeLigne>(alea,
                                                                              formesDeSeptOctets);
    compareLesFormesEnTete<tableDeDeuxOctets, finsVoisines>(alea, formesDeDeuxOctets);
    compareLesFormesEnTete<tableDeQuatreOctets, finsVoisines>(alea, formesDeQuatreOctets);
    compareLesFormesEnTete<tableDeLongueurs, accolade>(alea, formesDeLongueurs);
    compareLesFormesEnTete<tableDeLongueurs, blancsTabulationsEtFinsDeLigne>(alea,
                                                                             formesDeLongueurs);
    // And the fast kernel finds a form where it stands whole with its stop
    // byte, at the range's end too, the shortest of those that stand there.
    const unsigned char lien[] = "LINK Node\0...............";
    const auto trouve =
        formesEnPlace::rapide::trouveLaFormeEnTete<tableDeQuatreOctets,
                                                   blancsTabulationsEtFinsDeLigne>(lien, lien + 5);
    ASSERT_NE(trouve.sens, nullptr);
    EXPECT_EQ(*trouve.sens, 2);
    EXPECT_EQ(trouve.longueur, 4U);
    EXPECT_EQ(
        (formesEnPlace::rapide::trouveLaFormeEnTete<tableDeQuatreOctets,
                                                    blancsTabulationsEtFinsDeLigne>(lien, lien + 4)
             .sens),
        nullptr);
    const unsigned char couleur[] = "shadow}uu}.................";
    const auto nom = formesEnPlace::rapide::trouveLaFormeEnTete<tableDeLongueurs, accolade>(
        couleur, couleur + 7);
    ASSERT_NE(nom.sens, nullptr);
    EXPECT_EQ(*nom.sens, 5);
    EXPECT_EQ(nom.longueur, 6U);
}

} // namespace
} // namespace pagesmith_test
