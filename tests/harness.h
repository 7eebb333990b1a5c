// Runs the built pagesmith binary on one case in a fresh temporary folder and
// checks everything it did: console output, exit status, and the exact set of
// files it left with their bytes.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pagesmith_test {

// The banner that starts every run's console output.
extern const char* const kBanner;

struct File {
    std::string path; // relative to the case folder
    std::string bytes;
};

// Where the child's standard output goes.
enum class Console {
    pipe,        // read whole by the harness
    discarded,   // /dev/null, for runs that print much (standard error stays a pipe)
    full,        // /dev/full: every write fails
    closedEarly, // a pipe that the harness closes after consoleBytes bytes
    terminal,    // a terminal, as when someone watches the run
    closed       // no standard output at all: the descriptor is closed
};

// How the child process is started.
struct Conditions {
    // Runs in the case folder before the binary (make folders, change modes).
    std::function<void()> setup;
    // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it (SIGXFSZ is the
    // program's to ignore; a runner's, under one); -1: none.
    long fileSizeLimit = -1;
    bool asNobody = false; // drop to uid/gid 65534 before exec (when root)
    Console console = Console::pipe;
    std::size_t consoleBytes = 0; // with closedEarly
    bool inputClosed = false;     // start without standard input
    // Start where the null device cannot be opened: a read-only file stands
    // over it, in a mount namespace of the run's own (needs root).
    bool noNullDevice = false;
    // What of a POSIX system the case relies on, for a case that Windows (or
    // Wine) answers otherwise; such a case is skipped under a runner.
    const char* needsPosix = nullptr;
    // Another program than the converter (the collection's), by its path.
    const char* program = nullptr;
};

// Named builders of the conditions that a case needs.
Conditions limitedTo(long bytes);
Conditions asNobody(std::function<void()> setup);
Conditions console(Console where, std::size_t bytes = 0);
// A terminal as a POSIX system gives it (Wine draws a console of its own).
Conditions onATerminal();
// What of a POSIX system the case relies on, with an optional setup.
Conditions posixOnly(const char* why, std::function<void()> setup = {});

struct Case {
    std::string name;
    std::string guide;             // written to "in.guide" in the case folder
    std::vector<std::string> args; // "%G" stands for the guide's path
    std::string console;           // expected standard output after the banner
    int status = 0;
    std::vector<File> files; // every file expected afterwards, guide aside
    Conditions conditions;
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1; // exit status, or 128 + signal
    // Sorted by path; folders end with "/".
    std::vector<File> files;
    double cpuSeconds = 0; // user and system time of the run
};

// Path of the binary under test: $PAGESMITH_BINARY, or the one built here.
const char* binaryPath();
// The command that runs the binary, split at blanks ($PAGESMITH_RUNNER, such
// as "wine"); empty to run it directly.
const std::vector<std::string>& runner();
// Why a case cannot run with this runner (a condition that it cannot
// provide), or empty.
std::string unsupported(const Conditions& conditions);

// Runs the binary with the given arguments (argv[1] on) in `folder`, where the
// guide has already been placed; every run must leave standard error empty.
Outcome runIn(const std::string& folder, const std::vector<std::string>& args,
              const Conditions& conditions = {});

// A fresh, empty temporary folder; removed by removeTree.
std::string makeTempFolder();
void removeTree(const std::string& folder);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Page texts, for building expectations.
std::string pageHead(const std::string& title);
extern const char* const kPageTail;
std::string page(const std::string& title, const std::string& body);
std::string writing(const std::string& path);
std::string fatal(const std::string& message);
// The warning for a page that cannot be created, or whose name is refused.
std::string cantCreate(const std::string& path);
// The warning for a node that starts while a page is open.
extern const std::string kNoEndnode;
// The warning for an "@" that starts no command, on the given line.
std::string mnemonic(long long line);
// ISO-8859-1 bytes (a node name as a guide spells it) in UTF-8 (the name of
// its page).
std::string utf8(const std::string& latin1);
// The read error's console text, with its blank line.
extern const std::string kReadError;

// A case of one node whose text is `text`, converted to M.html; `body` is
// the page's expected text, `console` what is printed after the Writing line.
Case inNode(const std::string& name, const std::string& text, const std::string& body,
            const std::string& console = "");
// A guide of the page "ok", then the node written `node` after "@node" (its
// text "x"), then the page "after", converted under `prefix`: what it gives
// when the node's page is written, or when its name is refused (the other
// two pages are written all the same). Folders are the caller's to add.
Case betweenTwoPages(const std::string& name, const std::string& node, const std::string& prefix,
                     bool refused);
// The anchor that a link writes.
std::string anchor(const std::string& address, const std::string& label);

// A link with `target` between its command word and its closing brace, and
// the address that its anchor must hold.
struct LinkTarget {
    const char* name;
    std::string target;
    std::string address;
};
// One case per link, named `prefix` + its name, each in a node of its own.
template <std::size_t N>
std::vector<Case> linkCases(const std::string& prefix, const LinkTarget (&links)[N]) {
    std::vector<Case> cases;
    for (const LinkTarget& l : links) {
        cases.push_back(
            inNode(prefix + l.name, "@{\"L\" link " + l.target + "}", anchor(l.address, "L")));
    }
    return cases;
}

// Runs a case and reports every difference through GoogleTest.
void checkCase(const Case& c);

class CaseTest : public ::testing::TestWithParam<Case> {};

struct CaseName {
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

} // namespace pagesmith_test
