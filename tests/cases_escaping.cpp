// What the guide's own bytes become on a page: text, titles and link
// addresses are written for HTML ("&", "<" and ">" as entities), and an
// address that a browser would read as a URL of its own stays a page beside
// this one.
#include "harness.h"

namespace pagesmith_test {
namespace {

using namespace std::string_literals;

const Case kEscapingCases[] = {
    inNode("PlainText", "ADD <mailaddress> armag; a < b && c > d; <script>alert(1)</script>",
           "ADD &lt;mailaddress&gt; armag; a &lt; b &amp;&amp; c &gt; d; "
           "&lt;script&gt;alert(1)&lt;/script&gt;"),
    inNode("AfterABackslash", "\\<\\&\\>\\\\", "&lt;&amp;&gt;\\"),
    inNode("AfterAnAtThatStartsNoCommand", "x@<y@&", "x@&lt;y@&amp;", mnemonic(2) + mnemonic(2)),
    inNode("WordsThatOnlyLookLikeCommands", "@next<b> @e&x @N>  y", "next&lt;b&gt;e&amp;xN&gt;y"),
    // Long runs are copied in blocks: an entity at either end of one.
    inNode("AtTheEndsOfLongRuns", "&" + std::string(100, 't') + "<" + std::string(40, 'u') + ">",
           "&amp;" + std::string(100, 't') + "&lt;" + std::string(40, 'u') + "&gt;"),
    {"QuotedTitle",
     "@node M \"a </TITLE> & <script>\"\nx\n@endnode\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page("a &lt;/TITLE&gt; &amp; &lt;script&gt;", "x\n")}},
     {}},
    // The file and the console keep the name as it is; the title is
    // escaped.
    {"UntitledNodeNamedWithMarkup",
     "@node a&b<c\nx\n@endnode\n",
     {"%G"},
     writing("a&b<c.html"),
     0,
     {{"a&b<c.html", page("a&amp;b&lt;c", "x\n")}},
     posixOnly("a \"<\" in a file name")},
    inNode("LinkAddress", "@{\"L\" link a&b<c>\"d\"}", anchor("a&amp;b&lt;c&gt;d.html", "L")),
    inNode("LinkAddressToAnotherGuide", "@{\"L\" link R&D.Guide/Main}",
           anchor("r&amp;d.guide", "L")),
    inNode("LabelKeepsDroppingAngleBrackets", "@{\"<b>Tom & Jerry</b>\" link X}",
           anchor("X.html", "bTom &amp; Jerry/b")),
    {"NothingOutsideNodes", "<a> & \\< @{\"<\" link <}\n", {"%G"}, "", 0, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Escaping, CaseTest, ::testing::ValuesIn(kEscapingCases), CaseName());

// Link targets and the addresses they give. An address that a browser would
// take for a scheme or another host gets "./" before it.
const LinkTarget kAddresses[] = {
    {"Script", "javascript:alert(1)//", "./javascript:alert(1)//.html"},
    {"Data", "data:text/html,x", "./data:text/html,x.html"},
    {"AmigaVolume", "SYS:Docs/x", "./SYS:Docs/x.html"},
    {"AmigaVolumeWithDigitsAndSigns", "Work2+a-b.c:x", "./Work2+a-b.c:x.html"},
    {"QuotesDropped", "\"java\"script:x", "./javascript:x.html"},
    {"MainNodeForm", "\"JavaScript:x/Main\"", "./javascript:x"},
    {"TwoSlashes", "//host/x", ".///host/x.html"},
    {"TwoBackslashes", "\\\\host\\x", "./%5C%5Chost%5Cx.html"},
    {"SlashAndBackslash", "/\\host", ".//%5Chost.html"},
    {"CarriageReturnBefore", "\rjavascript:x", "./\rjavascript:x.html"},
    {"TabInside", "java\tscript:x", "./java\tscript:x.html"},
    {"ControlByteBefore", "\x01javascript:x", "./\x01javascript:x.html"},
    {"CarriageReturnBetweenSlashes", "/\r/host", ".//\r/host.html"},
    // Left as they are.
    {"ColonAfterAFolder", "dir/a:b", "dir/a:b.html"},
    {"ColonAfterADigit", "1:b", "1:b.html"},
    {"ColonAfterAnUnderscore", "a_b:c", "a_b:c.html"},
    {"ColonFirst", ":x", ":x.html"},
    {"OneSlash", "/x", "/x.html"},
    {"PlainName", "Chapter2", "Chapter2.html"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, CaseTest, ::testing::ValuesIn(linkCases("Address", kAddresses)),
                         CaseName());

} // namespace
} // namespace pagesmith_test
