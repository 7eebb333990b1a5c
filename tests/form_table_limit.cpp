// Compiled, not run: a table of forms looks a word up by its number, which
// every word longer than seven bytes shares with the empty word, so a row
// must be one to seven bytes long, and one that is not must fail to compile
// rather than be found by every such word; and a row must hold no zero byte,
// where every word read from the guide ends. The build compiles this with
// FORM set to seven bytes, which must succeed, and to eight, to none or to
// bytes with a zero byte among them, which must fail.
#include "formes.h"

constexpr Forme<int> formes[] = {{"b", 1}, {std::string_view(FORM, sizeof FORM - 1), 2}};
constexpr TableDeFormes<int> table(formes);
