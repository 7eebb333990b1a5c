// A word of the guide (a command word, a node name, a title, a link's label
// or target) and its limits, shared by the reader that reads words and the
// renderer that writes them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// A word holds at most 255 bytes (a label), the other words 254.
constexpr std::size_t tailleMot = 256;

// A word as the reader hands it out may be read lisiblesDUnMot bytes past
// its end: it lies in the guide buffer, which may be read that far past its
// end, or in a copy that has that room after the longest word.
constexpr std::size_t lisiblesDUnMot = 16;

// Bytes of the guide that may be read that far past their end: a word or a
// run of text as the reader hands it out, a part of one, or a CopieDeMot's
// word. Only the reader and the copy make one, so that a literal or any
// other view, which may not be read past its end, does not compile where a
// block of it is read at once (the renderer, the tables of forms).
class MotLisible {
  public:
    std::string_view texte() const { return texte_; }
    std::size_t size() const { return texte_.size(); }
    const char* data() const { return texte_.data(); }
    // The bytes from debut on, longueur of them, within the word: they end
    // where the word does or before, so that they may be read as far.
    MotLisible partie(std::size_t debut, std::size_t longueur) const {
        return MotLisible({texte_.data() + debut, longueur});
    }

  private:
    constexpr explicit MotLisible(std::string_view texte) : texte_(texte) {}
    friend class CopieDeMot;
    friend struct FabriqueDeMots; // the reader's, in lecteur.h

    std::string_view texte_;
};

// A word that must outlive the readings that follow it: a copy of its bytes,
// which no later reading touches. The lisiblesDUnMot bytes after the word are
// copied with it, so that they are as defined in the copy as they were.
class CopieDeMot {
  public:
    explicit CopieDeMot(MotLisible mot) : longueur_(mot.size()) {
        // A word is never longer than tailleMot bytes.
        if (longueur_ > tailleMot) {
            __builtin_unreachable();
        }
        std::memcpy(octets_, mot.data(), longueur_ + lisiblesDUnMot);
    }
    MotLisible texte() const { return MotLisible({octets_, longueur_}); }

  private:
    char octets_[tailleMot + lisiblesDUnMot];
    std::size_t longueur_;
};
