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

// Addresses as a browser reads them: the bytes that it would take for an
// escape, a query, a fragment or a slash, and the bytes above 127, are
// percent-encoded, so that the link reaches the page named in UTF-8.
const LinkTarget kBrowserAddresses[] = {
    {"Latin1Letter", "L\xf6sung", "L%C3%B6sung.html"},
    {"FirstAndLastAbove127", "\x80\xff", "%C2%80%C3%BF.html"},
    {"QuestionMark", "What?", "What%3F.html"},
    {"Hash", "LIST#", "LIST%23.html"},
    {"Percent", "100%", "100%25.html"},
    {"PercentThatLooksLikeAnEscape", "jarg_%41", "jarg_%2541.html"},
    {"Backslash", "x\\y", "x%5Cy.html"},
    {"EntitiesBesideEscapes", "R&D?", "R&amp;D%3F.html"},
    {"AnotherGuideInLatin1", "\"Caf\xc9 #2.Guide/Main\"", "caf%C3%89 %232.guide"},
    // A blank or control byte at either end of an address, which a browser
    // would drop; not where "./" or the suffix stands before or after it.
    {"BlankFirst", "\" x\"", "%20x.html"},
    {"ControlByteFirst", "\x01x", "%01x.html"},
    {"BlankLastInAnotherGuide", "\"Foo /Main\"", "foo%20"},
    {"ControlByteLastInAnotherGuide", "\"Foo\x1f/Main\"", "foo%1F"},
    {"BlankOnlyInAnotherGuide", "\" /Main\"", "%20"},
    {"BlankAfterTheDotSlash", "\" a:b\"", "./ a:b.html"},
    {"BlankBeforeTheSuffix", "\"x \"", "x .html"},
    // Left as they are.
    {"Blanks", "\"My Node\"", "My Node.html"},
    {"OtherSigns", "a+b=c;d,e!$'()*~@[]^`{|", "a+b=c;d,e!$'()*~@[]^`{|.html"},
};

INSTANTIATE_TEST_SUITE_P(BrowserAddresses, CaseTest,
                         ::testing::ValuesIn(linkCases("Address", kBrowserAddresses)), CaseName());

// A page is named in UTF-8, and the console shows its path so.
const Case kUtf8Names[] = {
    {"PageNamedInUtf8",
     "@node L\xf6sung \"\xc4rger\"\n\xfc\n@endnode\n@node \xff\x80\n@endnode\n",
     {"%G"},
     writing("L\xc3\xb6sung.html") + writing("\xc3\xbf\xc2\x80.html"),
     0,
     {{"L\xc3\xb6sung.html", page("\xc4rger", "\xfc\n")},
      {"\xc3\xbf\xc2\x80.html", page("\xff\x80", "")}},
     {}},
    {"PageThatCannotBeCreatedNamedInUtf8",
     "@node missing/\xe9\nx\n",
     {"%G"},
     cantCreate("missing/\xc3\xa9.html"),
     1,
     {},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Names, CaseTest, ::testing::ValuesIn(kUtf8Names), CaseName());

} // namespace
} // namespace pagesmith_test
