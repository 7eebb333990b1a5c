// Compiled, not run: a table of forms looks a word up by its number, which
// every word longer than seven bytes shares with the empty word, so a row
// must be one to seven bytes long, and one that is not must fail to compile
// rather than be found by every such word. The build compiles this with FORM
// set to seven bytes, which must succeed, and to eight or to none, which
// must fail.
#include "formes.h"

constexpr Forme<int> formes[] = {{"b", 1}, {FORM, 2}};
constexpr TableDeFormes<int> table(formes);
