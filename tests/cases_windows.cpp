// Node names that Windows reads as something other than a file inside the
// output folder (a climbing or rooted backslash path, a drive or stream
// colon, a device) are refused by the Windows build; on every other system
// they are plain names. Names in ISO-8859-1 give the same page everywhere.
#include "harness.h"

#include <algorithm>

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

// Whether the binary under test is the Windows build.
bool windowsBinary() {
    const std::string path = binaryPath();
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

struct Name {
    const char* name;
    std::string node; // as written after "@node"
    bool refusedOnWindows;
    const char* prefix = "out/";
};

const Name kNames[] = {
    {"BackslashParent", "..\\x", true},
    {"BackslashRoot", "\\x", true},
    {"BackslashDeepParent", "a\\..\\..\\x", true},
    {"OtherMachine", "\\\\server\\x", true},
    {"MixedSeparatorsParent", "a/..\\x", true},
    {"ParentWithATrailingBlank", "\"a/.. \"\\x", true},
    {"ThreeDots", "...\\x", true},
    {"Drive", "C:x", true},
    {"Stream", "a:b", true},
    {"Console", "CON", true},
    {"ConsoleInLowerCase", "con", true},
    {"ConsoleWithAnExtension", "Con.txt", true},
    {"ConsoleWithATrailingDot", "CON.", true},
    {"ConsoleWithATrailingBlank", "\"CON \"", true},
    {"Printer", "PRN", true},
    {"Auxiliary", "aux", true},
    {"Null", "NUL", true},
    {"FirstSerialPort", "COM1", true},
    {"LastSerialPort", "com9", true},
    {"SerialPortWithSuperscript", "COM\xb9", true},
    {"FirstParallelPort", "LPT1", true},
    {"LastParallelPortWithAnExtension", "lpt9.txt", true},
    {"ConsoleInput", "CONIN$", true},
    {"ConsoleOutputWithAnExtension", "conout$.txt", true},
    {"SerialPortZero", "COM0", true},
    {"ParallelPortZero", "Lpt0", true},
    {"DeviceAsAFolder", "CON/x", true},
    {"DeviceInAFolder", "a/NUL", true},
    // Names that only look like those.
    {"TenthSerialPort", "COM10", false},
    {"ConsoleInputWithoutItsSign", "CONIN", false},
    {"LongerThanADevice", "CONSOLE", false},
    {"DeviceInsideAName", "xNUL", false},
    {"DotsInsideAName", "a..b", false},
    {"Latin1Name",
     "\xdc"
     "bersicht",
     false},
    // Where the prefix and the name meet: ". ." climbs on Windows alone.
    {"DotsAndBlankWhereThePrefixMeetsTheName", "\" ./x\"", true, "out/."},
    {"DotWhereThePrefixMeetsTheName", "./x", true, "out/."},
};

std::vector<Case> nameCases() {
    std::vector<Case> cases;
    for (const Name& n : kNames) {
        // "./x" after "out/." climbs everywhere.
        const bool refused =
            n.refusedOnWindows && (windowsBinary() || std::string(n.node) == "./x");
        Case c = betweenTwoPages(std::string("Name") + n.name, n.node, n.prefix, refused);
        for (const char* folder : {"out/", "out/a/", "out/. ./"}) {
            c.files.push_back({folder, ""});
        }
        c.conditions.setup = [] {
            mkdir("out", 0755);
            mkdir("out/a", 0755);
            mkdir("out/. .", 0755);
        };
        // A folder that the name needs on systems where "/" is its only
        // separator.
        if (!windowsBinary() && n.node.compare(0, 4, "CON/") == 0) {
            c.conditions.setup = [] {
                mkdir("out", 0755);
                mkdir("out/a", 0755);
                mkdir("out/. .", 0755);
                mkdir("out/CON", 0755);
            };
            c.files.push_back({"out/CON/", ""});
        }
        cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SystemNames, CaseTest, ::testing::ValuesIn(nameCases()), CaseName());

} // namespace
} // namespace pagesmith_test
