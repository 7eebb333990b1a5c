// pagesmith-site: no link opens the wrong page, and names are decided and
// printed by one rule. Each case is a tree of guides of its own, the
// program run on it, and the addresses of one page (or the console) checked.
#include "site_harness.h"

#include <sys/stat.h>

namespace pagesmith_test {
namespace {

class SiteLinks : public SiteCase {};

// A guide of one node Main whose text is the links given, each written
// @{"x" link TARGET}.
std::string linking(const std::vector<std::string>& targets) {
    std::string text = "@database l\n@node Main\n";
    for (const std::string& t : targets) {
        text += "@{\"x\" link " + t + "} ";
    }
    return text + "\n@endnode\n";
}

std::string guideOf(const std::string& nodes) {
    return "@database g\n" + nodes;
}

struct LinkCase {
    const char* name;
    std::vector<File> files;
    const char* page; // the page whose anchors are checked, under out/
    std::vector<std::string> addresses;
};

void checkLinks(const LinkCase& c) {
    const std::string root = tree(c.files);
    const Outcome o = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(o.err, "") << c.name;
    EXPECT_EQ(addresses(fileIn(o, std::string("out/") + c.page)), c.addresses) << c.name << "\n"
                                                                               << o.out;
    removeTree(root);
}

// Each kind of link that a match by file name alone once sent to the page
// of an unrelated guide or node: each now opens the page it means, or
// leads nowhere and opens its row of the report.
TEST_F(SiteLinks, NoLinkOpensTheWrongPage) {
    const LinkCase cases[] = {
        // A path of folders that the collection does not have finds nothing,
        // though a guide of the collection bears the name of its last folder.
        {"a path of folders the collection does not have",
         {{"src/docs/Companion.guide",
           linking({"\"ADCD_2.1:Reference/DevCon/x/Debug/README/MAIN\""})},
          {"src/misc/NotSoFunny/NotSoFunny/Readme", guideOf("@node MAIN\nR\n@endnode\n")}},
         "docs/Companion.guide/Main.html",
         {"../../links.html#ddf5cb1a1-1"}},
        {"a guide's folder that the collection does not have",
         {{"src/A/Aos.guide", linking({"Lexikon.inc/Lexikon"})},
          {"src/help/aosguide/Lexikon", guideOf("@node Main\nL\n@endnode\n")}},
         "A/Aos.guide/Main.html",
         {"../../links.html#d3eb626a4-1"}},
        {"a guide of that file name in another folder",
         {{"src/x/Top.guide", linking({"Tools/Help.guide/Main"})},
          {"src/Games/Help.guide", guideOf("@node Main\nH\n@endnode\n")}},
         "x/Top.guide/Main.html",
         {"../../links.html#d614cf265-1"}},
        // A bare name that is no node of the guide is a guide of its folder
        // alone.
        {"a bare name that names a guide of another folder",
         {{"src/ANews/ANews.guide", linking({"video"})},
          {"src/pkg/Video/Video", guideOf("@node Main\nV\n@endnode\n")}},
         "ANews/ANews.guide/Main.html",
         {"../../links.html#d4e7a899e-1"}},
        // The part after the last slash is the node's name, "." too: its
        // page is "..html".
        {"a node named .",
         {{"src/ADB/Index.guide", linking({"\"ADB:Parts_31-40/39.Execute_&_Dot/.\""})},
          {"src/ADB/Parts_31-40/39.Execute_&_Dot",
           guideOf("@node Main\nM\n@endnode\n@node .\nDot\n@endnode\n")}},
         "ADB/Index.guide/Main.html",
         {"../Parts_31-40/39.Execute_&amp;_Dot/..html"}},
        // A colon typed twice is read from the last one.
        {"a colon typed twice",
         {{"src/pv/Read.guide", linking({"pv:docs/pv:docs/x.guide"})},
          {"src/pv/docs/x.guide", guideOf("@node Main\nX\n@endnode\n")},
          {"src/other/x.guide", guideOf("@node Main\nO\n@endnode\n")}},
         "pv/Read.guide/Main.html",
         {"../docs/x.guide/Main.html"}},
        // The path's tail names one guide where its file name names two.
        {"a volume's path whose tail one guide has",
         {{"src/Other/Index.guide", linking({"DieBibel:AT/Mose1.guide"})},
          {"src/Bibel/AT/Mose1.guide", guideOf("@node Main\nAT\n@endnode\n")},
          {"src/Bibel/NT/Mose1.guide", guideOf("@node Main\nNT\n@endnode\n")}},
         "Other/Index.guide/Main.html",
         {"../../Bibel/AT/Mose1.guide/Main.html"}},
    };
    for (const LinkCase& c : cases) {
        checkLinks(c);
    }
}

// What the links read as before: a volume's guide found by its path's tail
// alone, the whole target naming a guide, a path from the guide's folder,
// a bare name of its folder, letter case and ISO-8859-1 names (in a path
// too); a tail that two guides have finds nothing.
TEST_F(SiteLinks, KeepsWhatLinksMeant) {
    const LinkCase cases[] = {
        {"a volume's guide that one guide of the collection is",
         {{"src/a/Start.guide", linking({"XXPATH:stccg1.guide/X", "\"XXPATH:STCCG1.guide\""})},
          {"src/games/cards/stccg1.guide",
           guideOf("@node Main\nM\n@endnode\n@node X\nX\n@endnode\n")}},
         "a/Start.guide/Main.html",
         {"../../games/cards/stccg1.guide/X.html", "../../games/cards/stccg1.guide/Main.html"}},
        {"the whole target names a guide",
         {{"src/DieBibel/Index.guide", linking({"DieBibel:AT/Mose1.guide"})},
          {"src/DieBibel/AT/Mose1.guide", guideOf("@node Main\nM\n@endnode\n")}},
         "DieBibel/Index.guide/Main.html",
         {"../AT/Mose1.guide/Main.html"}},
        {"paths from the guide's folder and bare names of its folder",
         {{"src/m/n/Here.guide",
           linking({"/Up.guide/Two", "../up.guide", "sub/Down.guide/main", "Side",
                    "\"\xdc"
                    "ber\""})},
          {"src/m/Up.guide", guideOf("@node Main\nU\n@endnode\n@node Two\nT\n@endnode\n")},
          {"src/m/n/sub/Down.guide", guideOf("@node Main\nD\n@endnode\n")},
          {"src/m/n/Side", guideOf("@node Main\nS\n@endnode\n")},
          {"src/m/n/\xc3\x9c"
           "ber",
           guideOf("@node Main\nU\n@endnode\n")}},
         "m/n/Here.guide/Main.html",
         {"../../Up.guide/Two.html", "../../Up.guide/Main.html", "../sub/Down.guide/Main.html",
          "../Side/Main.html", "../%C3%9Cber/Main.html"}},
        {"a path in ISO-8859-1 and in other letters' case, to a guide named in UTF-8 (whose "
         "tail another guide has too)",
         {{"src/m/Here.guide", linking({"sub/\xdc"
                                        "BER.GUIDE/Two",
                                        "V:m/SUB/\xdc"
                                        "ber.guide"})},
          {"src/m/sub/\xc3\x9c"
           "ber.guide",
           guideOf("@node Main\nU\n@endnode\n@node Two\nT\n@endnode\n")},
          {"src/z/sub/\xc3\x9c"
           "ber.guide",
           guideOf("@node Main\nZ\n@endnode\n@node Two\nT\n@endnode\n")}},
         "m/Here.guide/Main.html",
         {"../sub/%C3%9Cber.guide/Two.html", "../sub/%C3%9Cber.guide/Main.html"}},
        {"a tail that two guides have",
         {{"src/a/Start.guide", linking({"V:docs/Help.guide/Main"})},
          {"src/b/docs/Help.guide", guideOf("@node Main\nB\n@endnode\n")},
          {"src/c/docs/Help.guide", guideOf("@node Main\nC\n@endnode\n")}},
         "a/Start.guide/Main.html",
         {"../../links.html#dddb7710d-1"}},
    };
    for (const LinkCase& c : cases) {
        checkLinks(c);
    }
}

struct NameCase {
    const char* name;
    std::string file; // the guide's path under src/
    std::string console;
};

std::string notConverted(const std::string& shown, const std::string& why) {
    return "pagesmith-site: " + shown + " is not converted: " + why + "\n";
}

// The names that Windows cannot hold are those that the converter refuses
// on Windows (src/nomswindows.cpp); a name is printed with its control bytes
// as \xHH, so that no line is broken.
TEST_F(SiteLinks, NamesWindowsCannotHoldAreTheConvertersAndArePrintedWhole) {
    const std::string device = "its name is one that Windows keeps for a device";
    const NameCase cases[] = {
        {"CONIN$", "conin$.guide", notConverted("conin$.guide", device)},
        {"CONOUT$ in a folder", "CONOUT$/a.guide", notConverted("CONOUT$/a.guide", device)},
        {"COM with a superscript digit", "com\xc2\xb9.guide",
         notConverted("com\xc2\xb9.guide", device)},
        {"LPT with a superscript digit", "Lpt\xc2\xb3.x.guide",
         notConverted("Lpt\xc2\xb3.x.guide", device)},
        {"a device with blanks before its extension", "con .guide",
         notConverted("con .guide", device)},
        {"a line feed", "a\nb.guide",
         notConverted("a\\x0ab.guide",
                      "its name holds a character that Windows cannot hold in a file name")},
        {"a carriage return and an escape in a folder", "d\r\x1b/x.guide",
         notConverted("d\\x0d\\x1b/x.guide",
                      "its name holds a character that Windows cannot hold in a file name")},
    };
    for (const NameCase& c : cases) {
        const std::string root = tree({{"src/" + c.file, "@node Main\nM\n@endnode\n"},
                                       {"src/ok.guide", "@node Main\nO\n@endnode\n"}});
        const Outcome o = runIn(root, {"src", "out"}, site());
        EXPECT_EQ(o.out.substr(0, c.console.size()), c.console) << c.name << "\n" << o.out;
        EXPECT_EQ(o.status, 1) << c.name;
        removeTree(root);
    }
}

// A name from the command line is printed as the names of guides are.
TEST_F(SiteLinks, NamesOnTheCommandLineArePrintedWhole) {
    const std::string root = tree({{"src/a.guide", "@node Main\nM\n@endnode\n"}});
    const Outcome option = runIn(root, {"-x\ny", "src", "out"}, site());
    EXPECT_EQ(option.out.substr(0, option.out.find('\n') + 1),
              "pagesmith-site: unknown option -x\\x0ay\n");
    EXPECT_EQ(option.status, 2);
    const Outcome nested = runIn(root, {"src", "src/o\tut"}, site());
    EXPECT_EQ(nested.out, "pagesmith-site: OUTPUT and SOURCE must not lie one inside the other "
                          "(src, src/o\\x09ut): the site would be read as guides, or the guides "
                          "written over\n");
    EXPECT_EQ(nested.status, 2);
    removeTree(root);
}

} // namespace
} // namespace pagesmith_test
