// Node pages: keywords, names, titles, the end of a node, refused names and
// the unknown-mnemonic warning.
#include "harness.h"

#include <algorithm>

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

const std::string k254(254, 'a');
const std::string k300(300, 'b');

const Case kNodeCases[] = {
    {"QuotedTitleAndPrefix",
     "@node Main \"Main page\"\nHello\n@endnode\n",
     {"%G", "out/"},
     writing("out/Main.html"),
     0,
     {{"out/", ""}, {"out/Main.html", page("Main page", "Hello\n")}},
     {[] { mkdir("out", 0755); }}},
    {"KeywordFormsThatStartAndEndNodes",
     "@NODE A\na\n@ENDNODE\n@Node B\nb\n@Endnode\n@node C\nc\n@EndNode\n@node D\nd\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("B.html") + writing("C.html") + writing("D.html"),
     0,
     {{"A.html", page("A", "a\n")},
      {"B.html", page("B", "b\n")},
      {"C.html", page("C", "c\n")},
      {"D.html", page("D", "d\n")}},
     {}},
    // Other spellings are words on the page, without their "@" and their
    // stop character; after a word that starts like "node" the whitespace is
    // lost too.
    {"OtherSpellingsAreText",
     "@node M\na @nODE  \n x\n@ENDnode\ny @next\tz @eNdNoDe w\n@endnode\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page("M", "a nODEx\nENDnodey nextz eNdNoDew\n")}},
     {}},
    {"QuotedNameKeepsItsBlank",
     "@node \"My Node\" \"T\"\nx\n@endnode\n",
     {"%G"},
     writing("My Node.html"),
     0,
     {{"My Node.html", page("T", "x\n")}},
     {}},
    {"NodeNameOnTheNextLine",
     "@node\n\n  Main \"T\"\nx\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("T", "x\n")}},
     {}},
    // A node line without a title: the title is the node name and the next
    // line stays the first text of the page.
    {"NoTitleAfterTheName",
     "@node Main\nFirst line\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("Main", "First line\n")}},
     {}},
    {"NoTitleAfterBlanks",
     "@node Main \t \nFirst\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("Main", "First\n")}},
     {}},
    {"NoTitleWithCarriageReturns",
     "@node Main\r\nFirst\r\n@endnode\r\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("Main", "First\r\n")}},
     {}},
    {"NoTitleBlankThenCarriageReturn",
     "@node Main \r\nFirst\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("Main", "\nFirst\n")}},
     {}},
    {"EmptyQuotedTitleStaysEmpty",
     "@node Main \"\"\nx\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("", "x\n")}},
     {}},
    {"UnquotedTitleIsItsFirstWord",
     "@node Main Intro text\nx\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("Intro", "text\nx\n")}},
     {}},
    {"TitleEndsAtATabEvenInQuotes",
     "@node Main \"a b\tc\"\n@endnode\n",
     {"%G"},
     writing("Main.html"),
     0,
     {{"Main.html", page("a b", "c\"\n")}},
     {}},
    {"EndnodeWithoutAPageDoesNothing", "@endnode\n@ENDNODE x\n", {"%G"}, "", 0, {}, {}},
    {"SameNameTwiceRewritesThePage",
     "@node A\none\n@endnode\n@node A\ntwo\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("A.html"),
     0,
     {{"A.html", page("A", "two\n")}},
     {}},
    {"LastEndnodeWithoutLineFeed",
     "@node A\na\n@endnode",
     {"%G"},
     writing("A.html"),
     0,
     {{"A.html", page("A", "a\n")}},
     {}},
    {"LastWordWithoutLineFeed",
     "@node A\nx @next",
     {"%G"},
     writing("A.html"),
     0,
     {{"A.html", pageHead("A") + "x next"}},
     {}},
    {"NodeKeywordAtTheEnd", "@node", {"%G"}, kReadError, 1, {}, {}},
    {"NodeNameAtTheEnd", "@node Main", {"%G"}, kReadError, 1, {}, {}},
    {"GuideEndsInsideTheTitle",
     "@node A \"unterminated",
     {"%G"},
     writing("A.html") + kReadError,
     1,
     {{"A.html", "<HTML>\n<HEAD>\n"}},
     {}},
    {"GuideEndsAfterTheAt",
     "@node A\nx@",
     {"%G"},
     writing("A.html") + kReadError,
     1,
     {{"A.html", pageHead("A") + "x"}},
     {}},
    {"TitleOf254IsKept",
     "@node M \"" + k254 + "\"\nx\n@endnode\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page(k254, "x\n")}},
     {}},
    // Of a longer word the first 254 bytes are kept, the 255th is lost and the
    // rest stays in the guide.
    {"LongerTitleIsCut",
     "@node M " + k300 + " T\nx\n@endnode\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page(std::string(254, 'b'), std::string(45, 'b') + " T\nx\n")}},
     {}},
    // A page name longer than the system allows is refused with its whole
    // path; the rest of its line is dropped with the page.
    {"OverlongNameCannotBeCreated",
     "@node " + k300 + " T\nx\n@endnode\n@node ok\nfine\n@endnode\n",
     {"%G", "out/"},
     cantCreate("out/" + std::string(254, 'b') + ".html") + writing("out/ok.html"),
     1,
     {{"out/", ""}, {"out/ok.html", page("ok", "fine\n")}},
     {[] { mkdir("out", 0755); }}},
    {"ExistingSubfolder",
     "@node sub/x\ny\n@endnode\n@node ..x\nz\n@endnode\n",
     {"%G", "out/"},
     writing("out/sub/x.html") + writing("out/..x.html"),
     0,
     {{"out/", ""},
      {"out/sub/", ""},
      {"out/sub/x.html", page("sub/x", "y\n")},
      {"out/..x.html", page("..x", "z\n")}},
     {[] {
         mkdir("out", 0755);
         mkdir("out/sub", 0755);
     }}},
    // Warnings give the line of the "@"; with no page open only the warning.
    {"UnknownMnemonics",
     "@database x\n@node M\na@\nb @$c\n\\\n@?\n@endnode\n@$\n",
     {"%G"},
     mnemonic(1) + writing("M.html") + mnemonic(3) + mnemonic(4) + mnemonic(6) + mnemonic(8),
     0,
     {{"M.html", page("M", "a@\nb @$c\n\n@?\n")}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Nodes, CaseTest, ::testing::ValuesIn(kNodeCases), CaseName());

// Names that would place a page outside the prefix's folder are refused
// before anything is created; the node after goes on. The component where
// the prefix and the name meet counts as one of the name's.
struct Refused {
    const char* name;
    const char* guideName;
    const char* prefix = "out/";
};

const Refused kRefused[] = {
    {"Absolute", "/tmp/pagesmith-abs"},
    {"Parent", "../x"},
    {"DeepParent", "a/../../x"},
    {"DotDot", ".."},
    {"TrailingDotDot", "a/.."},
    {"QuotedParent", "\"../x\""},
    {"DotAfterAPrefixThatEndsInADot", "./x", "out/."},
    {"DotAfterADotPrefix", "./x", "."},
};

std::vector<Case> refusedCases() {
    std::vector<Case> cases;
    for (const Refused& r : kRefused) {
        Case c = betweenTwoPages(std::string("Refused") + r.name, r.guideName, r.prefix, true);
        c.files.push_back({"out/", ""});
        c.files.push_back({"out/a/", ""});
        c.conditions.setup = [] {
            mkdir("out", 0755);
            mkdir("out/a", 0755);
        };
        cases.push_back(c);
    }
    return cases;
}

// Where the prefix and the name meet without climbing, the page is written.
const Case kMeetingCases[] = {
    {"DotSlashAfterAPrefixThatEndsInASlash",
     "@node ./x\nx\n@endnode\n",
     {"%G", "out/"},
     writing("out/./x.html"),
     0,
     {{"out/", ""}, {"out/x.html", page("./x", "x\n")}},
     {[] { mkdir("out", 0755); }}},
    {"DotNameAfterAPrefixThatEndsInADot",
     "@node .x/y\ny\n@endnode\n@node .\nz\n@endnode\n",
     {"%G", "out/."},
     writing("out/..x/y.html") + writing("out/...html"),
     0,
     {{"out/", ""},
      {"out/..x/", ""},
      {"out/..x/y.html", page(".x/y", "y\n")},
      {"out/...html", page(".", "z\n")}},
     {[] {
         mkdir("out", 0755);
         mkdir("out/..x", 0755);
     }}},
};

INSTANTIATE_TEST_SUITE_P(MeetingPrefix, CaseTest, ::testing::ValuesIn(kMeetingCases), CaseName());

INSTANTIATE_TEST_SUITE_P(RefusedNames, CaseTest, ::testing::ValuesIn(refusedCases()), CaseName());

} // namespace
} // namespace pagesmith_test
