// Files of the collection that are no guide but text (a ReadMe, an author's
// note), which the guides' own viewer shows as text: each linked one becomes
// a page of the site that shows it, at OUTPUT/<its path>.html.
#pragma once

#include "site.h"

#include <map>
#include <mutex>
#include <set>

// A text file made into a page.
struct PageDeTexte {
    CheminRelatif source; // relative to SOURCE
    CheminRelatif page;   // relative to OUTPUT
    std::string texte;    // its bytes (ISO-8859-1)
};

// Whether the bytes are text as the viewer's text reader takes them: no zero
// byte, and nearly all of them printable ISO-8859-1 or line ends and tabs.
bool estDuTexte(std::string_view octets);

class TextesLies {
  public:
    // racine: SOURCE (empty for guide files named, which make no text
    // pages); fichiers: the program's files of the previous run, which
    // alone a text page may replace.
    TextesLies(fs::path racine, fs::path sortie, const std::vector<Guide>& guides,
               const std::set<CheminRelatif>& fichiers);
    // The address, from the page `depuis` of the guide, of the page showing
    // the file (relative to SOURCE); false when it is no text or its page
    // cannot stand in OUTPUT.
    bool adresse(const Guide& guide, const Noeud& depuis, const CheminRelatif& fichier,
                 std::string& adresse);
    // The pages linked, by path.
    std::vector<const PageDeTexte*> pages() const;
    // Writes each page on travaux threads, noting it among the program's
    // files; the previous run's text pages that no link names now are
    // removed.
    void ecris(std::set<CheminRelatif>& fichiers, const std::set<CheminRelatif>& precedents,
               unsigned travaux);

  private:
    fs::path racine_;
    fs::path sortie_;
    std::set<CheminRelatif> prises_; // the guides' folders and the site's own names
    const std::set<CheminRelatif>& fichiers_;
    std::mutex verrou_; // adresse is called from the threads that resolve links
    std::map<CheminRelatif, PageDeTexte> pages_;
    std::set<CheminRelatif> refuses_;
};

// The HTML of a text page.
std::string pageDuTexte(const PageDeTexte& page);
