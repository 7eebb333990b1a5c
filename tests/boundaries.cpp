// The guide is read through a 64 KiB buffer, and plain text, words and labels
// are taken from it in runs. Shifting one dense piece of guide across the
// buffer's end, a byte at a time, puts every construct, line feed and
// given-back byte on the boundary once; the pages and the console must not
// change.
#include "harness.h"

namespace pagesmith_test {
namespace {

constexpr std::size_t kBuffer = 64 * 1024;

const std::string kDense =
    "a@{b}b@{ub} @{\"Label one\" link Target}\n"
    "@{\"L2\"\n   system \"Other.guide/Main\"}@{fg shine}x@{fg  shadow}@{FG SHADOW}\n"
    "\\@ \\\\ \\\n@$ @next word @ENDnode\t@{Fg shine}@{foo}bar baz @{}q}r\n"
    "@\n@{i}@{ui}@{u}@{uu}@{code}\r\n"
    "a<b && c>d \\< @< @n&x @{\"<&>\" link a&b 3 }@{fg shine}s@{fg text}t\n"
    "@endnode\n"
    "@node \"Second node\" \"Its title\"\ntext@?\n@endnode\n"
    "@node Third \n@{\"x\" link y}\n@ENDNODE\n";

Outcome convert(const std::string& guide) {
    const std::string folder = makeTempFolder();
    writeFile(folder + "/in.guide", guide);
    Outcome outcome = runIn(folder, {"in.guide"});
    removeTree(folder);
    return outcome;
}

TEST(BufferBoundaries, EveryByteOfADensePieceOnTheBoundary) {
    const std::string head = "@node M\n";
    const Outcome reference = convert(head + kDense);
    ASSERT_EQ(reference.status, 0);
    ASSERT_EQ(reference.files.size(), 3U);

    // With the filler, the piece starts `before` bytes ahead of the buffer's
    // end, for every `before` from its whole length down to zero.
    for (std::size_t before = kDense.size() + 1; before-- > 0;) {
        const std::string filler(kBuffer - head.size() - before, 'f');
        const Outcome got = convert(head + filler + kDense);
        SCOPED_TRACE("piece starts " + std::to_string(before) + " bytes before the boundary");
        EXPECT_EQ(got.status, reference.status);
        EXPECT_EQ(got.out, reference.out);
        ASSERT_EQ(got.files.size(), reference.files.size());
        for (std::size_t i = 0; i < got.files.size(); ++i) {
            const File& want = reference.files[i];
            EXPECT_EQ(got.files[i].path, want.path);
            if (want.path == "M.html") {
                const std::size_t start = pageHead("M").size();
                EXPECT_EQ(got.files[i].bytes,
                          want.bytes.substr(0, start) + filler + want.bytes.substr(start));
            } else {
                EXPECT_EQ(got.files[i].bytes, want.bytes);
            }
        }
        if (HasFailure()) {
            break;
        }
    }
}

// A piece that the buffer's end cuts `before` bytes after its start, in the
// node M, with what the page holds for it and what the console says after
// the Writing line of M.
struct CutPiece {
    const char* name;
    std::string piece;
    std::size_t before;
    std::string body;
    std::string console;
};

// The constructs whose words are copied out of the buffer when a refill
// cuts them, each cut within its first word, and the short words copied for
// later: what is read past such a word's end is defined (memcheck runs these
// cases).
const CutPiece kCutPieces[] = {
    {"ShortLabel", "@{\"lab\" link T}", 4, anchor("T.html", "lab"), ""},
    {"LabelAtItsQuote", "@{\"lab\" link T}", 2, anchor("T.html", "lab"), ""},
    {"CommandWord", "@{\"lab\" link T}", 10, anchor("T.html", "lab"), ""},
    {"Target", "@{\"lab\" link Target}", 15, anchor("Target.html", "lab"), ""},
    {"MarkupInALabel", "@{\"<a&b>\" link T}", 4, anchor("T.html", "a&amp;b"), ""},
    {"Colour", "@{fg shine}", 4, "<FONT size=4 color=#FFFFFF>", ""},
    {"Style", "@{ub}", 3, "</B>", ""},
    {"WordThatIsNoNode", "@nodes   x", 3, "nodesx", ""},
    {"TitleThatIsTheName", "@endnode\n@node N \nt", 12, "", writing("N.html")},
};

std::vector<Case> cutCases() {
    std::vector<Case> cases;
    const std::string head = "@node M\n";
    for (const CutPiece& c : kCutPieces) {
        const std::string filler(kBuffer - head.size() - c.before, 'f');
        Case cut = inNode(c.name, filler + c.piece, filler + c.body, c.console);
        cut.guide = head + filler + c.piece + "\n@endnode\n";
        cases.push_back(cut);
    }
    // The node that the title case starts.
    cases.back().files = {{"M.html", page("M", std::string(kBuffer - head.size() - 12, 'f'))},
                          {"N.html", page("N", "t\n")}};
    return cases;
}

INSTANTIATE_TEST_SUITE_P(CutWords, CaseTest, ::testing::ValuesIn(cutCases()), CaseName());

} // namespace
} // namespace pagesmith_test
