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

} // namespace
} // namespace pagesmith_test
