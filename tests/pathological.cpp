// Guides made of one construct repeated run in time linear in their size:
// each shape is converted at two sizes 16 times apart, and the larger may
// take at most 32 times the processor time of the smaller.
#include "harness.h"

#include <algorithm>

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

struct Shape {
    const char* name;
    std::string head;  // once, at the start
    std::string unit;  // repeated up to the size
    std::size_t small; // bytes of the smaller guide; the larger is 16 times that
};

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

constexpr std::size_t kMiB = 1 << 20;

const Shape kShapes[] = {
    {"AtBeforeEveryByte", "@node M\n", "@x", kMiB},
    {"AtBeforeEveryByteOfAWord", "@node M\n", "@e", kMiB},
    {"BraceNeverClosed", "@node M\n", "@{a ", kMiB},
    {"LabelNeverClosed", "@node M\n@{\"", "label text ", kMiB},
    {"UnbalancedQuotesInNodeNames", "", "@node \"a b\n@endnode\n", 8 * 1024},
    {"EmptyNodesOfOneName", "", "@node A\n@endnode\n", 8 * 1024},
    {"OneLineWithoutLineFeed", "@node M\n", "abcdefgh", kMiB},
    {"LongWordsAfterAt", "@node M\n", "@n" + std::string(300, 'w') + " ", kMiB},
    {"MarkupCharactersEverywhere", "@node M\n", "<&>", kMiB},
    {"MarkupCharacterAfterEveryLongRun", "@node M\n", std::string(40, 't') + "<", kMiB},
};

std::string build(const Shape& shape, std::size_t size) {
    std::string guide = shape.head;
    guide.reserve(size + shape.unit.size());
    while (guide.size() < size) {
        guide += shape.unit;
    }
    return guide;
}

double timeShape(const Shape& shape, std::size_t size) {
    const std::string folder = makeTempFolder();
    writeFile(folder + "/in.guide", build(shape, size));
    mkdir((folder + "/out").c_str(), 0755);
    // The best of three runs: a stall can only make a run slower.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        Conditions quiet;
        quiet.console = Console::discarded;
        const Outcome got = runIn(folder, {"in.guide", "out/"}, quiet);
        best = std::min(best, got.cpuSeconds);
        EXPECT_TRUE(got.status == 0 || got.status == 1) << shape.name << ": status " << got.status;
    }
    removeTree(folder);
    return best;
}

class Pathological : public ::testing::TestWithParam<Shape> {};

TEST_P(Pathological, RunsInLinearTime) {
    const Shape& shape = GetParam();
    const double small = timeShape(shape, shape.small);
    const double large = timeShape(shape, shape.small * 16);
    // Processor time is counted in coarse ticks: give the smaller run at
    // least one.
    const double floor = std::max(small, 0.004);
    EXPECT_LE(large, 32 * floor) << shape.name << ": " << small << " s, then " << large << " s";
}

INSTANTIATE_TEST_SUITE_P(Shapes, Pathological, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pagesmith_test
