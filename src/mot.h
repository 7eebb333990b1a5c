// A word of the guide (a command word, a node name, a title, a link's label
// or target) and its limits, shared by the reader that reads words and the
// renderer that writes them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// A word holds at most 255 bytes (a label), the other words 254.
constexpr std::size_t tailleMot = 256;

// A word's first lisiblesDUnMot bytes may be read even where it is shorter,
// and where it starts with a double quote, the lisiblesDUnMot after that
// quote: it lies in the guide buffer, which may be read that far past its
// end, or at the start of a copy of tailleMot bytes.
constexpr std::size_t lisiblesDUnMot = 16;

// A word that must outlive the readings that follow it: a copy of its bytes,
// which no later reading touches.
class CopieDeMot {
  public:
    // A word is never longer than tailleMot bytes; the bound only keeps the
    // copy inside its own.
    // The bytes that a reader of the copy may look at past a short word are
    // defined, zero, before the word is copied over them.
    explicit CopieDeMot(std::string_view mot)
        : longueur_(mot.size() < tailleMot ? mot.size() : tailleMot) {
        static_assert(lisiblesDUnMot <= tailleMot, "a short word is read within the copy");
        std::memset(octets_, 0, lisiblesDUnMot);
        if (longueur_ != 0) {
            std::memcpy(octets_, mot.data(), longueur_);
        }
    }
    std::string_view texte() const { return {octets_, longueur_}; }

  private:
    char octets_[tailleMot];
    std::size_t longueur_;
};
