// Failures of the system around the converter: pages that cannot be written
// or created, guides that cannot be read. Pages closed before the fault stay
// complete on disk.
#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pagesmith_test {
namespace {

const std::string kWriteError = fatal("Pagesmith error: write error.\n");

const std::string kFirst = "@node A\nsmall\n@endnode\n";
const std::string kFirstPage = page("A", "small\n");
const std::string kLong(200, 'L');
const std::string kHuge(100000, 'H');

// A node whose warnings print far more than a pipe holds, then a small one.
const std::string kWarnings(20000, '$');
std::string noisyGuide() {
    std::string text;
    for (const char c : kWarnings) {
        text += std::string("@") + c;
    }
    return "@node A\n" + text + "\n@endnode\n@node B\nb\n@endnode\n";
}
std::string noisyPage() {
    std::string text;
    for (const char c : kWarnings) {
        text += std::string("@") + c;
    }
    return page("A", text + "\n");
}

// Many nodes, whose Writing lines fill the console's buffer several times
// while pages are open.
constexpr int kManyNodes = 300;
std::string manyNodesGuide() {
    std::string guide;
    for (int i = 0; i < kManyNodes; ++i) {
        guide += "@node A_node_with_a_longer_name_" + std::to_string(i) + "\ntext " +
                 std::to_string(i) + "\n@endnode\n";
    }
    return guide;
}
std::vector<File> manyNodesPages(const std::string& prefix) {
    std::vector<File> pages{{prefix, ""}};
    for (int i = 0; i < kManyNodes; ++i) {
        const std::string name = "A_node_with_a_longer_name_" + std::to_string(i);
        pages.push_back({prefix + name + ".html", page(name, "text " + std::to_string(i) + "\n")});
    }
    return pages;
}
Conditions withoutStandardStreams() {
    Conditions conditions = console(Console::closed);
    conditions.inputClosed = true;
    conditions.setup = [] { mkdir("out", 0755); };
    conditions.needsPosix = "descriptors that the system hands out lowest first";
    return conditions;
}

// Started without standard input and output where the null device cannot
// be opened: nothing can keep the guide and the pages from taking the
// console's numbers, so the run ends at once, with nothing opened.
Conditions withoutStandardStreamsOrNullDevice() {
    Conditions conditions = withoutStandardStreams();
    conditions.noNullDevice = true;
    return conditions;
}

// Started without standard input alone, where the null device cannot be
// opened: the guide takes the input's number, which no page can then take,
// and the run is any run.
Conditions withoutStandardInputOrNullDevice() {
    Conditions conditions;
    conditions.inputClosed = true;
    conditions.noNullDevice = true;
    conditions.needsPosix = "descriptors that the system hands out lowest first";
    return conditions;
}

// A guide that holds the page of its first node's name: the page would
// truncate the guide while it is read.
const std::string kGuideAsItsPage =
    "@node Main\n" + std::string(70000, 'g') + "\n@endnode\n@node B\nb\n@endnode\n";

const Case kFaultCases[] = {
    // Started without standard input and output: the guide and the pages
    // take no console's place, every page is as in any run, and the lost
    // console makes the run a failure.
    {"NoStandardInputOrOutput",
     manyNodesGuide(),
     {"%G", "out/"},
     "",
     1,
     manyNodesPages("out/"),
     withoutStandardStreams()},
    {"NoStandardStreamsAndNoNullDevice",
     manyNodesGuide(),
     {"%G", "out/"},
     "",
     1,
     {{"out/", ""}},
     withoutStandardStreamsOrNullDevice()},
    {"NoStandardInputAndNoNullDevice",
     kFirst + "@node B\nb\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("B.html"),
     0,
     {{"A.html", kFirstPage}, {"B.html", page("B", "b\n")}},
     withoutStandardInputOrNullDevice()},
    // The guide, named as the page of its first node (another name of the
    // same file), is not written over: that page is refused, and the run
    // goes on.
    {"GuideNamedAsItsOwnPage",
     kGuideAsItsPage,
     {"Main.html"},
     cantCreate("Main.html") + writing("B.html"),
     1,
     {{"B.html", page("B", "b\n")}, {"Main.html", kGuideAsItsPage}},
     {[] { link("in.guide", "Main.html"); }}},
    // A console that cannot be written stops nothing: every page is written
    // whole, and the run ends with status 1, saying nothing.
    {"ConsoleClosedAfterTheBanner",
     noisyGuide(),
     {"%G"},
     "",
     1,
     {{"A.html", noisyPage()}, {"B.html", page("B", "b\n")}},
     console(Console::closedEarly, std::string(kBanner).size())},
    {"ConsoleOnAFullDevice",
     kFirst + "@node B\nb\n@endnode\n",
     {"%G"},
     "",
     1,
     {{"A.html", kFirstPage}, {"B.html", page("B", "b\n")}},
     console(Console::full)},
    {"FatalErrorWhileTheConsoleFails",
     kFirst + "@node B\nb @{\"unclosed",
     {"%G"},
     "",
     1,
     {{"A.html", kFirstPage}, {"B.html", pageHead("B") + "b "}},
     console(Console::full)},
    // On a terminal each line is written out as it ends; the lines are the
    // same.
    {"ConsoleIsATerminal",
     kFirst + "@node B\nb@$\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("B.html") + "Pagesmith error: unknown mnemonic on line 5\n",
     0,
     {{"A.html", kFirstPage}, {"B.html", page("B", "b@$\n")}},
     onATerminal()},
    // A wrong command line keeps its own status.
    {"UsageOnAFullDevice", kFirst, {}, "", 2, {}, console(Console::full)},
    // The page fills past the limit while its text is written.
    {"PageWriteFails",
     kFirst + "@node B\n" + kHuge + "\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("B.html") + kWriteError,
     1,
     {{"A.html", kFirstPage}, {"B.html", (pageHead("B") + kHuge).substr(0, 70000)}},
     limitedTo(70000)},
    // The limit reached on a later page, with the lines of the pages before
    // still in the console's buffer: they are printed with the error.
    {"FileSizeLimitOnALaterPage",
     kFirst + "@node B\nb\n@endnode\n@node C\n" + kHuge + "\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("B.html") + writing("C.html") + kWriteError,
     1,
     {{"A.html", kFirstPage},
      {"B.html", page("B", "b\n")},
      {"C.html", (pageHead("C") + kHuge).substr(0, 10240)}},
     limitedTo(10240)},
    // Only the closing text of the page no longer fits.
    {"ClosingWriteFails",
     kFirst + "@node B\n" + kLong + "\n@endnode\n",
     {"%G"},
     writing("A.html") + writing("B.html") + kWriteError,
     1,
     {{"A.html", kFirstPage},
      {"B.html", (page("B", kLong + "\n")).substr(0, pageHead("B").size() + kLong.size() + 5)}},
     limitedTo(static_cast<long>(pageHead("B").size() + kLong.size() + 5))},
    // A page left open at the end of the guide is still written out whole or
    // reported.
    {"ClosingAnOpenPageAtTheEndFails",
     kFirst + "@node B\n" + kLong,
     {"%G"},
     writing("A.html") + writing("B.html") + kWriteError,
     1,
     {{"A.html", kFirstPage}, {"B.html", (pageHead("B") + kLong).substr(0, kFirstPage.size())}},
     limitedTo(static_cast<long>(kFirstPage.size()))},
    // A page that cannot be created costs its node alone.
    {"LaterPageInAReadOnlyFolder",
     kFirst + "@node ro/B\nb\n@node C\nc\n@endnode\n",
     {"%G", "w/"},
     writing("w/A.html") + cantCreate("w/ro/B.html") + writing("w/C.html"),
     1,
     {{"w/", ""}, {"w/ro/", ""}, {"w/A.html", kFirstPage}, {"w/C.html", page("C", "c\n")}},
     asNobody([] {
         mkdir("w", 0777);
         chmod("w", 0777);
         mkdir("w/ro", 0555);
     })},
    {"ReadErrorAfterAClosedPage",
     kFirst + "@node B\nb @{\"unclosed",
     {"%G"},
     writing("A.html") + writing("B.html") + kReadError,
     1,
     {{"A.html", kFirstPage}, {"B.html", pageHead("B") + "b "}},
     {}},
    {"OutputFolderReadOnly",
     kFirst,
     {"%G", "ro/"},
     cantCreate("ro/A.html"),
     1,
     {{"ro/", ""}},
     asNobody([] { mkdir("ro", 0555); })},
    {"GuideWithoutReadPermission",
     kFirst,
     {"%G"},
     "Pagesmith error: can't open file in.guide\n",
     1,
     {},
     asNobody([] { chmod("in.guide", 0); })},
};

INSTANTIATE_TEST_SUITE_P(Faults, CaseTest, ::testing::ValuesIn(kFaultCases), CaseName());

} // namespace
} // namespace pagesmith_test
