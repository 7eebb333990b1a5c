// Generated guides, from a fixed seed: every construct the converter knows,
// mixed with random bytes, cut at random points, with very long words,
// unbalanced quotes and braces, carriage returns, 0xFF and 0x00. Whatever the
// guide, the run ends by itself with status 0 or 1, prints nothing on
// standard error, creates files only inside the output folder and only ones
// it announced, and every page it closed normally ends with the closing text.
#include "harness.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

constexpr int kShards = 8;
constexpr int kGuidesPerShard = 300;

const char* const kPieces[] = {
    "@node ",   "@NODE ",   "@Node ",     "@endnode\n",  "@ENDNODE", "@EndNode ", "@nODE ",
    "@ENDnode", "@next ",   "@database ", "@$",          "@",        "@{",        "}",
    "@{b}",     "@{ub}",    "@{UI}",      "@{fg shine}", "@{FG ",    "@{Fg ",     "shadow}",
    "@{\"",     "\" link ", "\" system ", "/Main}",      "/main",    "\"",        "\\",
    "\\@",      "\n",       "\r\n",       "\r",          "\t",       " ",         "  ",
    "Main",     "sub/",     "../",        "/",           "..",       "a b",       "\"T i t\"",
    "<>&",      "\xff",     "<script>",   "javascript:", "//",       " 12}",      "@{fg text}",
};

// The tags that Pagesmith writes itself: every "<" on a page begins one.
const char* const kOwnTags[] = {
    "<HTML>",
    "<HEAD>",
    "<TITLE> ",
    "</TITLE>",
    "</HEAD>",
    "<BODY>",
    "<PRE>",
    "</PRE>",
    "</BODY>",
    "</HTML>",
    "<B>",
    "</B>",
    "<STRONG>",
    "</STRONG>",
    "<I>",
    "</I>",
    "</A>",
    "<A HREF=\"",
    "<FONT size=4 color=#",
};

// Where a page holds a "<" that starts none of Pagesmith's tags, or an
// anchor whose address begins like a URL of its own; npos if nowhere.
std::size_t strayMarkup(const std::string& page) {
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        bool own = false;
        for (const char* tag : kOwnTags) {
            own = own || page.compare(at, std::strlen(tag), tag) == 0;
        }
        if (!own) {
            return at;
        }
        constexpr std::string_view anchor = "<A HREF=\"";
        if (page.compare(at, anchor.size(), anchor) == 0) {
            const std::string address = page.substr(at + anchor.size(), 2);
            if (address == "//" || address == "\\\\" || address == "ja") {
                return at;
            }
        }
    }
    return std::string::npos;
}

// Node names that the generator likes to reuse, so that pages get rewritten.
const char* const kNames[] = {"Main", "A", "\"Two words\"", "sub/x", "../x", "/abs", "a/..", ".."};

std::string generateGuide(std::mt19937& rng) {
    std::string guide;
    std::uniform_int_distribution<int> kind(0, 99);
    const int length = std::uniform_int_distribution<int>(0, 120)(rng);
    for (int n = 0; n < length; ++n) {
        const int k = kind(rng);
        if (k < 45) {
            const std::size_t i = std::uniform_int_distribution<std::size_t>(
                0, sizeof kPieces / sizeof kPieces[0] - 1)(rng);
            guide += kPieces[i];
        } else if (k < 60) {
            guide += "@node ";
            guide += kNames[std::uniform_int_distribution<std::size_t>(
                0, sizeof kNames / sizeof kNames[0] - 1)(rng)];
            guide += kind(rng) < 50 ? " \"Title\"\n" : "\n";
        } else if (k < 70) {
            guide += "plain text, ";
        } else if (k < 75) {
            // A very long word, label or brace text.
            const std::size_t size = std::uniform_int_distribution<std::size_t>(240, 600)(rng);
            guide += std::string(size, static_cast<char>('a' + kind(rng) % 26));
        } else {
            guide += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        }
    }
    // Cut at a random point, often inside a command.
    if (!guide.empty() && kind(rng) < 40) {
        guide.resize(std::uniform_int_distribution<std::size_t>(0, guide.size() - 1)(rng));
    }
    return guide;
}

// A UTF-8 path as a file system that ignores case names it: in lower case
// (ASCII and the ISO-8859-1 letters).
std::string caseFolded(std::string path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c >= 'A' && c <= 'Z') {
            path[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < path.size()) {
            const auto next = static_cast<unsigned char>(path[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) {
                path[i + 1] = static_cast<char>(next + 0x20);
            }
        }
    }
    return path;
}

// A path as the file system resolves it: no empty or "." components, and
// under a runner (Windows) with the backslash as a separator and without
// regard to case. (The converter refuses ".." components.)
std::string normalized(std::string_view original) {
    std::string separated(original);
    if (!runner().empty()) {
        std::replace(separated.begin(), separated.end(), '\\', '/');
    }
    const std::string_view path = separated;
    std::string result;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            result += result.empty() ? "" : "/";
            result += part;
        }
        start = end + 1;
    }
    return runner().empty() ? result : caseFolded(result);
}

// The paths announced by the "Writing" lines, in order, normalized.
std::vector<std::string> announced(const std::string& console) {
    std::vector<std::string> paths;
    constexpr std::string_view prefix = "Writing ";
    std::size_t start = 0;
    while (start < console.size()) {
        std::size_t end = console.find('\n', start);
        if (end == std::string::npos) {
            end = console.size();
        }
        const std::string_view line(console.data() + start, end - start);
        if (line.substr(0, prefix.size()) == prefix) {
            paths.push_back(normalized(line.substr(prefix.size())));
        }
        start = end + 1;
    }
    return paths;
}

class GeneratedGuides : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedGuides, EndCleanlyAndWriteOnlyAnnouncedPages) {
    std::mt19937 rng(static_cast<std::uint32_t>(20261220 + GetParam()));
    for (int n = 0; n < kGuidesPerShard; ++n) {
        const std::string guide = generateGuide(rng);
        const std::string folder = makeTempFolder();
        writeFile(folder + "/in.guide", guide);
        mkdir((folder + "/out").c_str(), 0755);
        mkdir((folder + "/out/sub").c_str(), 0755);
        const Outcome got = runIn(folder, {"in.guide", "out/"});
        removeTree(folder);

        SCOPED_TRACE("shard " + std::to_string(GetParam()) + ", guide " + std::to_string(n) + ": " +
                     ::testing::PrintToString(guide));
        EXPECT_TRUE(got.status == 0 || got.status == 1) << "status " << got.status;
        EXPECT_EQ(got.out.rfind(kBanner, 0), 0U) << "console: " << got.out.substr(0, 200);

        // The last announcement of each path, and the last of all.
        const std::vector<std::string> paths = announced(got.out);
        std::map<std::string, std::size_t> last;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            last[paths[i]] = i;
        }
        std::set<std::string> seen;
        for (const File& f : got.files) {
            if (f.path == "out/" || f.path == "out/sub/") {
                continue;
            }
            const std::string path = normalized(f.path);
            seen.insert(path);
            EXPECT_EQ(strayMarkup(f.bytes), std::string::npos)
                << "markup from the guide in " << path;
            const auto it = last.find(path);
            ASSERT_NE(it, last.end()) << "not announced, or outside out/: " << path;
            // Only the page open at the end of the run may lack its end.
            if (it->second + 1 != paths.size()) {
                const std::string tail = kPageTail;
                EXPECT_TRUE(f.bytes.size() >= tail.size() &&
                            f.bytes.compare(f.bytes.size() - tail.size(), tail.size(), tail) == 0)
                    << path << " was closed without its closing text";
            }
        }
        for (const auto& entry : last) {
            EXPECT_EQ(seen.count(entry.first), 1U) << "announced but missing: " << entry.first;
        }
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, GeneratedGuides, ::testing::Range(0, kShards));

} // namespace
} // namespace pagesmith_test
