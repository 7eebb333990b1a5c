// Compiled, not run: a byte set holds at most eight members, and one given
// more must fail to compile rather than drop the extra ones. The build
// compiles this with MEMBERS set to eight bytes, which must succeed, and to
// nine, which must fail.
#include "octets.h"

constexpr EnsembleDOctets ensemble(MEMBERS);
static_assert(ensemble.contient('a'), "a member given is a member");

// The union counts every member of both sets.
constexpr EnsembleDOctets somme = EnsembleDOctets("a") | ensemble;
static_assert(somme.contient('a'), "a member of both is a member of the union");
