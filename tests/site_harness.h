// What the cases of the collection's program share: its binary, a tree of
// guides made in a fresh folder, and a file and the addresses of a page read
// back from what the run left.
#pragma once

#include "harness.h"

namespace pagesmith_test {

// pagesmith-site, from PAGESMITH_SITE_BINARY or as built here.
Conditions site();

// The collection's program runs as built here; under a runner (Wine), its
// Windows build is compared with this one tree for tree instead
// (tests/wine-compare-site.sh).
class SiteCase : public ::testing::Test {
  protected:
    void SetUp() override;
};

// A folder holding the files given (parents made as needed).
std::string tree(const std::vector<File>& files);
// The bytes of a file the run left (a failure when there is none).
std::string fileIn(const Outcome& o, const std::string& path);
// The addresses of a page's anchors, in order.
std::vector<std::string> addresses(const std::string& page);

} // namespace pagesmith_test
