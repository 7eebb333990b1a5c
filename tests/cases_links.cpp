// A link's target names a node: a line number after it, and blanks and line
// ends at its end, are not part of the page it points at.
#include "harness.h"

namespace pagesmith_test {
namespace {

const LinkTarget kTargets[] = {
    {"QuotedNameAndNumber", "\"Chapter2\" 0", "Chapter2.html"},
    {"UnquotedNameAndNumber", "Chapter2 12", "Chapter2.html"},
    {"TabBeforeTheNumber", "Chapter2\t3", "Chapter2.html"},
    {"BlanksAndTabsBeforeTheNumber", "Chapter2 \t 3", "Chapter2.html"},
    {"BlankBeforeTheBrace", "Main ", "Main.html"},
    {"LineFeedBeforeTheBrace", "Main\n", "Main.html"},
    {"LineEndsAfterTheNumber", "Main 7 \r\n ", "Main.html"},
    {"BlanksBeforeTheNumber", "\"My Node\"  \t 3 ", "My Node.html"},
    {"OneNumberOnly", "Node 1 2", "Node 1.html"},
    {"QuotesBalancedBeforeTheNumber", "\"a\" b\"c\" 4", "a bc.html"},
    {"MainNodeFormWithANumber", "Other.guide/Main 5", "other.guide"},
    {"QuotedMainNodeFormWithANumber", "\"Other.Guide/MAIN\" 0", "other.guide"},
    // Left as they are.
    {"DigitsInsideQuotes", "\"Chapter 2\"", "Chapter 2.html"},
    {"DigitsWithoutABlank", "1064", "1064.html"},
    {"DigitsAfterAQuote", "\"x\"0", "x0.html"},
    {"OnlyANumber", "12", "12.html"},
    {"UnclosedQuote", "\"My Node 2", "My Node 2.html"},
    {"LineFeedBeforeDigits", "X\n3", "X\n3.html"},
    {"DigitsThenLetters", "Node 2b", "Node 2b.html"},
};

std::vector<Case> targetCases() {
    std::vector<Case> cases = linkCases("Target", kTargets);
    // Line feeds inside a target still count: the warning gives line 4.
    cases.push_back(inNode("LineFeedsInATargetAreCounted", "@{\"L\" link X 3\n}\n@$",
                           anchor("X.html", "L") + "\n@$",
                           "Pagesmith error: unknown mnemonic on line 4\n"));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Targets, CaseTest, ::testing::ValuesIn(targetCases()), CaseName());

} // namespace
} // namespace pagesmith_test
