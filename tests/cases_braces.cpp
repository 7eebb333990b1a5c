// Brace commands inside a node: links, style switches and colours.
#include "harness.h"

namespace pagesmith_test {
namespace {

const std::string k254(254, 'x');
const std::string k255(255, 'y');

const Case kBraceCases[] = {
    inNode("Overview", "Hello @{b}world@{ub}", "Hello <B>world</B>"),
    inNode("Link", "see @{\"Next\" link Chapter2} now",
           "see " + anchor("Chapter2.html", "Next") + " now"),
    inNode("LinkWithLineNumber", "@{\"Next\" link \"Chapter2\" 0}",
           anchor("Chapter2.html", "Next")),
    inNode("LinkToAnotherGuide", "@{\"G\" link \"Other.Guide/Main\"}", anchor("other.guide", "G")),
    inNode("LinkToAnotherGuideLower", "@{\"G\" link Dir/Docs.GUIDE/main}",
           anchor("dir/docs.guide", "G")),
    inNode("LinkToAnotherGuideUpper", "@{\"G\" link X.Guide/MAIN 12}", anchor("x.guide", "G")),
    inNode("LinkToBareMain", "@{\"G\" link /Main}", anchor("", "G")),
    inNode("LinkMatchesMainInsideAWord", "@{\"G\" link dir/Mainframe}", anchor("dir", "G")),
    inNode("LabelLosesAngleBrackets", "@{\"a<b>c & d\" link X}", anchor("X.html", "abc &amp; d")),
    inNode("CommandWordIsNotExamined", "@{\"L\" system X}", anchor("X.html", "L")),
    // Blanks and line feeds between the parts are skipped and counted.
    inNode("ExtraWhitespace", "@{\"L\"\n  link \n\t X}\n@$", anchor("X.html", "L") + "\n@$",
           "Pagesmith error: unknown mnemonic on line 5\n"),
    // A carriage return is not skipped: it ends an empty command word.
    inNode("CarriageReturnBeforeTheWord", "@{\"L\"\rlink X}", anchor("link X.html", "L")),
    inNode("LabelOf254", "@{\"" + k254 + "\" link T}", anchor("T.html", k254)),
    inNode("LabelOf255", "@{\"" + k255 + "\" link T}", anchor("link T.html", k255)),
    inNode("LinkWithoutTarget", "@{\"L\" link}\nmore text} after",
           anchor("more text.html", "L") + " after"),
    inNode("BlankAfterTheBrace", "a@{ \"L\" link X}b", "ab"),
    inNode("EmptyBracesReachTheNextBrace", "a@{}bc}d", "ad"),
    inNode("Attributes", "@{b}@{B}@{ub}@{UB}@{u}@{U}@{uu}@{UU}@{i}@{I}@{ui}@{UI}",
           "<B><B></B></B><STRONG><STRONG></STRONG></STRONG><I><I></I></I>"),
    inNode("UnknownAttributesWriteNothing", "a@{Bold}b@{Ub}c@{code}d@{uB}e@{bb}f@{uub}g@{iU}h",
           "abcdefgh"),
    inNode("Colours", "@{fg shine}a@{FG SHADOW}b@{fg SHINE}c@{FG shadow}",
           "<FONT size=4 color=#FFFFFF>a<FONT size=4 color=#000000>b"
           "<FONT size=4 color=#FFFFFF>c<FONT size=4 color=#000000>"),
    // The text pen is the page's own text colour.
    inNode("TextPen", "@{fg shine}T@{fg text}a@{FG text}b@{fg TEXT}c@{FG TEXT}d",
           "<FONT size=4 color=#FFFFFF>T<FONT size=4 color=#000000>a<FONT size=4 color=#000000>b"
           "<FONT size=4 color=#000000>c<FONT size=4 color=#000000>d"),
    inNode("OtherColoursWriteNothing",
           "a@{fg  shine}c@{fg Shine}d@{fg Text}e@{fg  text}f@{fg text }g@{fg texts}h@{fg back}i",
           "acdefghi"),
    // A first word other than fg is consumed only up to its end.
    inNode("OtherFirstWordIsConsumedToItsEnd", "@{Fg shine}|@{foo}bar baz", "shine}|baz"),
    {"BracesOutsideNodesWriteNothing",
     "@{\"L\" link X}\n@{b}@{fg shine}@{fg text}\n@node M\nm\n@endnode\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page("M", "m\n")}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Braces, CaseTest, ::testing::ValuesIn(kBraceCases), CaseName());

// The end of the guide anywhere inside the braces is the read error; the
// page keeps what was written before.
const char* const kTruncated[] = {
    "@{", "@{b", "@{\"L", "@{\"L\" link", "@{\"L\" link X", "@{fg", "@{fg shine", "@{\"L\"   "};

std::vector<Case> truncatedCases() {
    std::vector<Case> cases;
    int n = 0;
    for (const char* text : kTruncated) {
        cases.push_back({"TruncatedBrace" + std::to_string(n++),
                         std::string("@node M\nt") + text,
                         {"%G"},
                         writing("M.html") + kReadError,
                         1,
                         {{"M.html", pageHead("M") + "t"}},
                         {}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TruncatedBraces, CaseTest, ::testing::ValuesIn(truncatedCases()),
                         CaseName());

} // namespace
} // namespace pagesmith_test
