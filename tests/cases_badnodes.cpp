// One bad node costs that node alone. A node that starts while a page is open
// ends that page as an end of node would, with a warning; a page that cannot
// be created is reported, its node's text is dropped, and the run goes on
// with the next node and ends with status 1.
#include "harness.h"

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

const Case kBadNodeCases[] = {
    {"MissingEnd",
     "@node A\na\n@node B\nb\n@endnode\n",
     {"%G"},
     writing("A.html") + kNoEndnode + writing("B.html"),
     0,
     {{"A.html", page("A", "a\n")}, {"B.html", page("B", "b\n")}},
     {}},
    {"MissingEndTwiceInARow",
     "@node A \"T a\"\na\n@node B\nb\n@NODE C\nc\n@endnode\n",
     {"%G"},
     writing("A.html") + kNoEndnode + writing("B.html") + kNoEndnode + writing("C.html"),
     0,
     {{"A.html", page("T a", "a\n")}, {"B.html", page("B", "b\n")}, {"C.html", page("C", "c\n")}},
     {}},
    // The second node of the name empties the page and writes it again.
    {"MissingEndBeforeANodeOfTheSameName",
     "@node A\none\n@node A\ntwo\n@endnode\n",
     {"%G"},
     writing("A.html") + kNoEndnode + writing("A.html"),
     0,
     {{"A.html", page("A", "two\n")}},
     {}},
    // The refused node opens no page, so the node after it ends nothing.
    {"MissingEndBeforeARefusedName",
     "@node A\na\n@node ../x\nx\n@node B\nb\n@endnode\n",
     {"%G"},
     writing("A.html") + kNoEndnode + cantCreate("../x.html") + writing("B.html"),
     1,
     {{"A.html", page("A", "a\n")}, {"B.html", page("B", "b\n")}},
     {}},
    // A warning inside a dropped node is still printed, as outside nodes.
    {"UncreatablePageInTheMiddle",
     "@node A\na\n@endnode\n@node missing/B\nb @{b}x@{ub} @$\n@endnode\n@node C\nc\n@endnode\n",
     {"%G"},
     writing("A.html") + cantCreate("missing/B.html") + mnemonic(5) + writing("C.html"),
     1,
     {{"A.html", page("A", "a\n")}, {"C.html", page("C", "c\n")}},
     {}},
    {"UncreatablePageAsTheLastNode",
     "@node A\na\n@endnode\n@node missing/B\nb\n@endnode\n",
     {"%G"},
     writing("A.html") + cantCreate("missing/B.html"),
     1,
     {{"A.html", page("A", "a\n")}},
     {}},
    // A node without its end whose page cannot be created: the next node
    // starts as after any dropped text.
    {"UncreatablePageWithoutItsEnd",
     "@node missing/B\nb\n@node C\nc\n@endnode\n",
     {"%G"},
     cantCreate("missing/B.html") + writing("C.html"),
     1,
     {{"C.html", page("C", "c\n")}},
     {}},
    {"EveryPageInAMissingFolderOfThePrefix",
     "@node A\na\n@endnode\n@node B\nb\n@endnode\n",
     {"%G", "nowhere/"},
     cantCreate("nowhere/A.html") + cantCreate("nowhere/B.html"),
     1,
     {},
     {}},
    // Untitled: the next line stays the node's text, read as any text is.
    {"UncreatableUntitledPage",
     "@node missing/B\n@node C\n@endnode\n@node D\nd\n@endnode\n",
     {"%G"},
     cantCreate("missing/B.html") + writing("C.html") + writing("D.html"),
     1,
     {{"C.html", page("C", "")}, {"D.html", page("D", "d\n")}},
     {}},
    // The title is read as usual: a title that looks like a node starts none.
    {"UncreatablePageKeepsItsTitle",
     "@node missing/B \"@node C\"\nb\n@endnode\n@node D\nd\n@endnode\n",
     {"%G"},
     cantCreate("missing/B.html") + writing("D.html"),
     1,
     {{"D.html", page("D", "d\n")}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(BadNodes, CaseTest, ::testing::ValuesIn(kBadNodeCases), CaseName());

} // namespace
} // namespace pagesmith_test
