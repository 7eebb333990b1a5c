/*
 * Builds a throwaway folder of guides for the collection's program, then picks files and link
 * targets out of what a run left behind.
 */
#include "site_harness.h"

#include <sys/stat.h>

namespace pagesmith_test {

Conditions site() {
    const char* fromEnv = std::getenv("PAGESMITH_SITE_BINARY");
    Conditions c;
    c.program = fromEnv != nullptr ? fromEnv : PAGESMITH_SITE_BINARY;
    return c;
}

void SiteCase::SetUp() {
    if (!runner().empty()) {
        GTEST_SKIP() << "the collection's program is compared under Wine tree for tree";
    }
}

std::string tree(const std::vector<File>& files) {
    const std::string root = makeTempFolder();
    for (const File& f : files) {
        // Parents are made outermost first because mkdir adds one level at a time: "a/b/c.guide"
        // makes "a", then "a/b". The result is ignored, since files that share a parent ask for it
        // again.
        for (std::size_t slash = f.path.find('/'); slash != std::string::npos;
             slash = f.path.find('/', slash + 1)) {
            mkdir((root + "/" + f.path.substr(0, slash)).c_str(), 0755);
        }
        writeFile(root + "/" + f.path, f.bytes);
    }
    return root;
}

std::string fileIn(const Outcome& o, const std::string& path) {
    for (const File& f : o.files) {
        if (f.path == path) {
            return f.bytes;
        }
    }
    ADD_FAILURE() << "no file " << path;
    return {};
}

std::vector<std::string> addresses(const std::string& page) {
    std::vector<std::string> found;
    const std::string href = "<A HREF=\"";
    for (std::size_t at = page.find(href); at != std::string::npos; at = page.find(href, at)) {
        // Stepping past the marker lands on the address and moves the next search on. Without a
        // closing quote, the address runs to the page's end.
        at += href.size();
        found.push_back(page.substr(at, page.find('"', at) - at));
    }
    return found;
}

} // namespace pagesmith_test
