// Guides made of one construct repeated run in time linear in their size:
// each shape is converted at two sizes 16 times apart, and the larger may
// take at most 32 times the processor time of the smaller.
#include "harness.h"

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pagesmith_test {
namespace {

struct Shape {
    const char* name;
    std::string head;  // once, at the start
    std::string unit;  // repeated up to the size
    std::size_t small; // bytes of the smaller guide; the larger is 16 times that
};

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
};

std::string build(const Shape& shape, std::size_t size) {
    std::string guide = shape.head;
    guide.reserve(size + shape.unit.size());
    while (guide.size() < size) {
        guide += shape.unit;
    }
    return guide;
}

// Processor time (user and system) of one conversion, its console thrown
// away; the status is returned through `status`.
double cpuSeconds(const std::string& folder, int& status) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        dup2(null, 1);
        dup2(null, 2);
        alarm(120);
        execl(binaryPath(), "pagesmith", "in.guide", "out/", static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    rusage usage{};
    wait4(child, &raw, 0, &usage);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double timeShape(const Shape& shape, std::size_t size) {
    const std::string folder = makeTempFolder();
    writeFile(folder + "/in.guide", build(shape, size));
    mkdir((folder + "/out").c_str(), 0755);
    // The best of three runs: a stall can only make a run slower.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        int status = -1;
        best = std::min(best, cpuSeconds(folder, status));
        EXPECT_TRUE(status == 0 || status == 1) << shape.name << ": status " << status;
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
