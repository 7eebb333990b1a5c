// The true limit of a conversion: given what a run of the converter did (its
// console output and the pages it announced, with their sizes), does the same
// work of the system and nothing else. It reads the guide in blocks of the
// converter's size, creates each page in the same order and writes as many
// bytes to it, and writes as many console bytes, in the blocks that the C
// library would use. It uses the C library alone, as the converter does, so
// that it starts as fast.
//
//   limite --manifeste CONSOLE PREFIX    prints the manifest of a run whose
//                                        console output is CONSOLE and whose
//                                        prefix was PREFIX
//   limite MANIFEST GUIDE PREFIX         does the same work into PREFIX
//
// A manifest is the console's byte count on its first line, then one line per
// page created, in order: its byte count, a tab, its name after the prefix. A
// page created twice gets its bytes on its last creation only (earlier ones
// were emptied again), so the limit never does more than the converter did.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t tailleBloc = 64 * 1024;
constexpr std::size_t tailleBlocConsole = 4096;
char bloc[tailleBloc];

// The whole of a file, in memory from malloc, ended with a zero byte.
char* litTout(const char* chemin, std::size_t& taille) {
    const int fd = open(chemin, O_RDONLY);
    struct stat etat {};
    if (fd < 0 || fstat(fd, &etat) != 0) {
        std::perror(chemin);
        std::exit(1);
    }
    taille = static_cast<std::size_t>(etat.st_size);
    char* texte = static_cast<char*>(std::malloc(taille + 1));
    std::size_t lus = 0;
    while (texte != nullptr && lus < taille) {
        const ssize_t n = read(fd, texte + lus, taille - lus);
        if (n <= 0) {
            break;
        }
        lus += static_cast<std::size_t>(n);
    }
    if (texte == nullptr || lus != taille) {
        std::perror(chemin);
        std::exit(1);
    }
    texte[taille] = '\0';
    close(fd);
    return texte;
}

void ecritOctets(int fd, std::size_t octets, std::size_t parBloc) {
    while (octets > 0) {
        const std::size_t n = octets < parBloc ? octets : parBloc;
        if (write(fd, bloc, n) != static_cast<ssize_t>(n)) {
            std::perror("write");
            std::exit(1);
        }
        octets -= n;
    }
}

struct Creation {
    const char* chemin;
    std::size_t rang;
};

int compareCreations(const void* a, const void* b) {
    const auto* x = static_cast<const Creation*>(a);
    const auto* y = static_cast<const Creation*>(b);
    const int ordre = std::strcmp(x->chemin, y->chemin);
    return ordre != 0 ? ordre : (x->rang < y->rang ? -1 : x->rang > y->rang ? 1 : 0);
}

int faitManifeste(const char* console, const char* prefixe) {
    std::size_t taille = 0;
    char* texte = litTout(console, taille);
    std::printf("%zu\n", taille);
    constexpr const char* ecriture = "Writing ";
    const std::size_t longueurEcriture = std::strlen(ecriture);
    // The pages' paths, in order.
    std::size_t nombre = 0;
    auto* creations = static_cast<Creation*>(std::malloc((taille / 9 + 1) * sizeof(Creation)));
    for (char* ligne = texte; *ligne != '\0';) {
        char* fin = std::strchr(ligne, '\n');
        if (fin == nullptr) {
            break;
        }
        *fin = '\0';
        if (std::strncmp(ligne, ecriture, longueurEcriture) == 0) {
            creations[nombre] = {ligne + longueurEcriture, nombre};
            ++nombre;
        }
        ligne = fin + 1;
    }
    // Which creation of each path is its last.
    auto* derniere = static_cast<bool*>(std::calloc(nombre + 1, sizeof(bool)));
    auto* chemins = static_cast<const char**>(std::malloc((nombre + 1) * sizeof(char*)));
    for (std::size_t i = 0; i < nombre; ++i) {
        chemins[i] = creations[i].chemin;
    }
    std::qsort(creations, nombre, sizeof(Creation), compareCreations);
    for (std::size_t i = 0; i < nombre; ++i) {
        derniere[creations[i].rang] =
            i + 1 == nombre || std::strcmp(creations[i].chemin, creations[i + 1].chemin) != 0;
    }
    const std::size_t longueurPrefixe = std::strlen(prefixe);
    for (std::size_t i = 0; i < nombre; ++i) {
        struct stat etat {};
        const long octets = derniere[i] && stat(chemins[i], &etat) == 0 ? etat.st_size : 0;
        std::printf("%ld\t%s\n", octets, chemins[i] + longueurPrefixe);
    }
    std::free(chemins);
    std::free(derniere);
    std::free(creations);
    std::free(texte);
    return 0;
}

int refaitLeTravail(const char* manifeste, const char* guide, const char* prefixe) {
    std::size_t taille = 0;
    char* texte = litTout(manifeste, taille);
    const int fd = open(guide, O_RDONLY);
    if (fd < 0) {
        std::perror(guide);
        return 1;
    }
    while (read(fd, bloc, tailleBloc) > 0) {
    }
    close(fd);

    char* ligne = texte;
    const std::size_t console = std::strtoul(ligne, &ligne, 10);
    const std::size_t longueurPrefixe = std::strlen(prefixe);
    char* chemin = static_cast<char*>(std::malloc(longueurPrefixe + taille + 1));
    std::memcpy(chemin, prefixe, longueurPrefixe);
    while (*ligne == '\n') {
        char* suite = ligne + 1;
        if (*suite == '\0') {
            break;
        }
        const std::size_t octets = std::strtoul(suite, &suite, 10);
        char* nom = suite + 1;
        char* fin = std::strchr(nom, '\n');
        const std::size_t longueur =
            fin != nullptr ? static_cast<std::size_t>(fin - nom) : std::strlen(nom);
        std::memcpy(chemin + longueurPrefixe, nom, longueur);
        chemin[longueurPrefixe + longueur] = '\0';
        const int page = open(chemin, O_RDWR | O_CREAT | O_TRUNC, 0666);
        if (page < 0) {
            std::perror(chemin);
            return 1;
        }
        ecritOctets(page, octets, tailleBloc);
        close(page);
        ligne = nom + longueur;
    }
    ecritOctets(1, console, tailleBlocConsole);
    std::free(chemin);
    std::free(texte);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--manifeste") == 0) {
        return faitManifeste(argv[2], argv[3]);
    }
    if (argc == 4) {
        return refaitLeTravail(argv[1], argv[2], argv[3]);
    }
    std::fputs("usage: limite --manifeste CONSOLE PREFIX | limite MANIFEST GUIDE PREFIX\n", stderr);
    return 2;
}
