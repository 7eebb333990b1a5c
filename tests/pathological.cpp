// Guides made of one construct repeated run in time linear in their size:
// each shape is converted at two sizes 16 times apart, and the larger may
// take at most 32 times the processor time of the smaller.
#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Under a runner (Wine) each page costs a round trip to its server: the
    // shapes are made smaller there, where the runs check the converter's
    // answers; its time is measured natively.
    const std::size_t size = runner().empty() ? shape.small : shape.small / 4;
    const double small = timeShape(shape, size);
    const double large = timeShape(shape, size * 16);
    // Processor time is counted in coarse ticks: give the smaller run at
    // least one.
    const double floor = std::max(small, 0.004);
    EXPECT_LE(large, 32 * floor) << shape.name << ": " << small << " s, then " << large << " s";
}

INSTANTIATE_TEST_SUITE_P(Shapes, Pathological, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

// Writes `lines` line feeds and then "@$" into the named pipe, once the
// converter has opened it; gives up if it never does.
void feedLineFeeds(const std::string& fifo, std::uint64_t lines) {
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
        fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (fd < 0) {
        ADD_FAILURE() << "the converter never opened the guide";
        return;
    }
    fcntl(fd, F_SETFL, 0);
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    const std::string block(1 << 20, '\n');
    std::uint64_t left = lines;
    while (left > 0) {
        const ssize_t n = write(fd, block.data(), std::min<std::uint64_t>(left, block.size()));
        if (n <= 0 && errno != EINTR) {
            ADD_FAILURE() << "the converter stopped reading: " << std::strerror(errno);
            break;
        }
        left -= n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }
    (void)!write(fd, "@$", 2);
    close(fd);
}

// Lines are counted past 2^31: a guide of that many line feeds, fed through
// a named pipe so that it is never stored, ends with a warning that gives the
// true line number.
TEST(LineCount, PastTwoToThe31) {
    if (!runner().empty()) {
        GTEST_SKIP() << "needs a named pipe as the guide, which Windows does not have";
    }
    std::signal(SIGPIPE, SIG_IGN);
    const std::string folder = makeTempFolder();
    ASSERT_EQ(mkfifo((folder + "/in.guide").c_str(), 0600), 0);
    constexpr std::uint64_t kLines = (std::uint64_t{1} << 31) + 5;
    std::thread feeder(feedLineFeeds, folder + "/in.guide", kLines);
    const Outcome got = runIn(folder, {"in.guide"});
    feeder.join();
    EXPECT_EQ(got.out, kBanner + mnemonic(static_cast<long long>(kLines) + 1));
    EXPECT_EQ(got.status, 0);
    removeTree(folder);
}

} // namespace
} // namespace pagesmith_test
