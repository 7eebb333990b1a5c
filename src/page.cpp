#include "page.h"

#include "console.h"
#include "html.h"

namespace tamponDePage {
std::FILE* fichierHTML = nullptr;
char octets[taille];
std::size_t remplissage = 0;
} // namespace tamponDePage

using namespace tamponDePage;

void ouvrePage(std::FILE* page) {
    // The writer has a buffer of its own.
    std::setvbuf(page, nullptr, _IONBF, 0);
    fichierHTML = page;
}

// Writes the buffer to the page; a failure is the write error.
static void videTampon() {
    const std::size_t n = remplissage;
    remplissage = 0;
    if (n != 0 && std::fwrite(octets, 1, n, fichierHTML) != n) {
        sortie(messageErreurEcriture);
    }
}

void ecritBlocLong(const char* debut, std::size_t longueur) {
    videTampon();
    // A long block (a run of plain text) is written from where it lies,
    // after what the buffer held, rather than copied through the buffer.
    if (longueur >= blocDirect) {
        if (std::fwrite(debut, 1, longueur, fichierHTML) != longueur) {
            sortie(messageErreurEcriture);
        }
        return;
    }
    std::memcpy(octets, debut, longueur);
    remplissage = longueur;
}

void ecritChar(char c) {
    if (fichierHTML == nullptr) {
        return;
    }
    if (remplissage == taille) {
        videTampon();
    }
    octets[remplissage++] = c;
}

void ecritCharTexte(char c) {
    const std::string_view entite = html::entite(c);
    if (entite.empty()) {
        ecritChar(c);
    } else {
        ecritChaine(entite);
    }
}

void ecritTexte(std::string_view texte) {
    std::size_t debut = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (html::balisage.contient(texte[i])) {
            ecritBloc(texte.data() + debut, i - debut);
            ecritChaine(html::entite(texte[i]));
            debut = i + 1;
        }
    }
    ecritBloc(texte.data() + debut, texte.size() - debut);
}

void terminePage() {
    ecritChaine(html::finPage);
    fermePage();
}

void fermePage() {
    videTampon();
    std::FILE* page = fichierHTML;
    fichierHTML = nullptr;
    if (std::fclose(page) != 0) {
        sortie(messageErreurEcriture);
    }
}

void abandonnePage() {
    std::FILE* page = fichierHTML;
    if (page == nullptr) {
        return;
    }
    fichierHTML = nullptr;
    if (remplissage != 0) {
        std::fwrite(octets, 1, remplissage, page);
        remplissage = 0;
    }
    std::fclose(page);
}
