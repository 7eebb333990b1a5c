// The command line, the conversion loop, backslash escapes, the end of the
// guide and the exit statuses.
#include "harness.h"

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

using namespace std::string_literals;

// Expected word for word, together with status 2, for no argument at all and for three; a run that
// starts and then fails ends with 1 instead.
const std::string kUsage = "Usage: Pagesmith NameOfTheGuide [OutputDirectory]\n";
// One complete node without a title, for cases where the command line matters and not the guide:
// its page is Main.html, titled Main, with "hi" and a line feed as its text.
const std::string kSmall = "@node Main\nhi\n@endnode\n";

// A prefix longer than 255 characters, through folders that exist.
const std::string kDeep =
    std::string(100, 'p') + "/" + std::string(100, 'q') + "/" + std::string(100, 'r') + "/";

// Each row gives a name, the guide's text, the arguments ("%G" stands for the guide), the console
// text, the exit status, the files left behind and the conditions. A folder made by the setup is
// listed among the files too, with a slash at its end and empty content.
const Case kFrameCases[] = {
    {"EmptyGuide", "", {"%G"}, "", 0, {}, {}},
    {"TextWithoutNodesCreatesNothing", "just text\n\\@ and more\n", {"%G"}, "", 0, {}, {}},
    {"NoArgumentIsUsage", kSmall, {}, kUsage, 2, {}, {}},
    {"ThreeArgumentsIsUsage", kSmall, {"%G", "out/", "extra"}, kUsage, 2, {}, {}},
    {"EmptyPrefixIsNoPrefix",
     kSmall,
     {"%G", ""},
     writing("Main.html"),
     0,
     {{"Main.html", page("Main", "hi\n")}},
     {}},
    {"PrefixIsVerbatimWithSlash",
     kSmall,
     {"%G", "out/"},
     writing("out/Main.html"),
     0,
     {{"out/", ""}, {"out/Main.html", page("Main", "hi\n")}},
     {[] { mkdir("out", 0755); }}},
    {"PrefixIsVerbatimWithoutSlash",
     kSmall,
     {"%G", "out"},
     writing("outMain.html"),
     0,
     {{"outMain.html", page("Main", "hi\n")}},
     {}},
    {"LongPrefixIsKeptWhole",
     kSmall,
     {"%G", kDeep},
     writing(kDeep + "Main.html"),
     0,
     {{kDeep.substr(0, 101), ""},
      {kDeep.substr(0, 202), ""},
      {kDeep, ""},
      {kDeep + "Main.html", page("Main", "hi\n")}},
     {[] {
         // mkdir makes one level at a time, so the outermost folder comes first. kDeep is 303
         // characters, three times 100 letters and a slash; the cut at 100 stops before the first
         // slash.
         mkdir(kDeep.substr(0, 100).c_str(), 0755);
         // 100 + 1 + 100 = 201 characters reach the end of the second folder's name.
         mkdir(kDeep.substr(0, 201).c_str(), 0755);
         // 302 leaves out only the final slash. Each name stays at 100 characters, so just the
         // whole path passes 255.
         mkdir(kDeep.substr(0, 302).c_str(), 0755);
     }}},
    {"LongMissingPrefixIsReportedWhole",
     kSmall,
     {"%G", kDeep + kDeep},
     cantCreate(kDeep + kDeep + "Main.html"),
     1,
     {},
     {}},
    {"MissingGuide",
     kSmall,
     {"missing.guide"},
     "Pagesmith error: can't open file missing.guide\n",
     1,
     {},
     {}},
    {"GuideThatIsAFolderIsAReadError",
     "",
     {"adir"},
     kReadError,
     1,
     {{"adir/", ""}},
     posixOnly("a folder that opens as a file", [] { mkdir("adir", 0755); })},
    {"BackslashEscapes",
     "@node M\na\\@b \\\\ c\\\nd\\{\n@endnode\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page("M", "a@b \\ c\nd{\n")}},
     {}},
    {"LastByteBackslashIsAReadError",
     "@node M\nx\\",
     {"%G"},
     writing("M.html") + kReadError,
     1,
     {{"M.html", pageHead("M") + "x"}},
     {}},
    {"TextOutsideNodesIsDropped",
     "before\n@node A\nin A\n@endnode\nbetween\n@node B\nin B\n@endnode\nafter\n",
     {"%G"},
     writing("A.html") + writing("B.html"),
     0,
     {{"A.html", page("A", "in A\n")}, {"B.html", page("B", "in B\n")}},
     {}},
    {"GuideEndingInsideANodeLeavesThePageWithoutItsEnd",
     "@node M\ntext\n",
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", pageHead("M") + "text\n"}},
     {}},
    // Only the three bytes that HTML reads as markup change.
    {"BytesAreCopiedAsTheyAre",
     "@node M\n<b>&amp;\"'\r\n\xff\x01\0z\n@endnode\n"s,
     {"%G"},
     writing("M.html"),
     0,
     {{"M.html", page("M", "&lt;b&gt;&amp;amp;\"'\r\n\xff\x01\0z\n"s)}},
     {}},
};

// Every row runs as a test of its own; GoogleTest needs the names from CaseName to be unique here,
// and the prefix Frame to differ from CaseTest's other instantiations.
INSTANTIATE_TEST_SUITE_P(Frame, CaseTest, ::testing::ValuesIn(kFrameCases), CaseName());

} // namespace
} // namespace pagesmith_test
