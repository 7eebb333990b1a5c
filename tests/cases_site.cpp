// pagesmith-site, driven as users run it: a tree of guides in a fresh
// folder, the program run on it, and its console, status and files checked.
#include "site_harness.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace pagesmith_test {
namespace {

class Site : public SiteCase {};

// The run's console with its elapsed time, which differs run to run, as "T".
std::string console(const Outcome& o) {
    std::string out = o.out;
    // The last ", in " is taken, so the same letters earlier in the console, in a message or a
    // name, are left alone.
    const std::size_t at = out.rfind(", in ");
    const std::size_t end = at == std::string::npos ? at : out.find(" s\n", at);
    if (end != std::string::npos) {
        // The 5 skips ", in " and the 2 takes in " s" but not the line's end. With ", in 0.3 s\n",
        // at is 0 and end is 8, so five characters from 5 on are replaced and ", in T\n" is left.
        // A console without a time, such as a usage message, comes back unchanged.
        out.replace(at + 5, end + 2 - (at + 5), "T");
    }
    return out;
}

// Entries whose path ends in "/" are folders and are left out. The order is that of the outcome's
// list, and callers compare it with literal lists, so they rely on that order too.
std::vector<std::string> pathsUnder(const Outcome& o, const std::string& prefix) {
    std::vector<std::string> paths;
    for (const File& f : o.files) {
        if (f.path.compare(0, prefix.size(), prefix) == 0 && f.path.back() != '/') {
            paths.push_back(f.path);
        }
    }
    return paths;
}

// Expects the "T" that console() puts in place of the time, so it can be compared with a console
// that went through there, not with raw output.
std::string summary(const std::string& counts) {
    return "pagesmith-site: " + counts + ", in T\n";
}

// The guide converted by pagesmith alone, as the site converts it: the
// guide named `name` in a fresh folder, its pages into out/NAME/.
Outcome convertedAlone(const std::string& guide, const std::string& name) {
    const std::string alone = makeTempFolder();
    writeFile(alone + "/" + name, guide);
    mkdir((alone + "/out").c_str(), 0755);
    mkdir((alone + "/out/" + name).c_str(), 0755);
    const Outcome converter = runIn(alone, {name, "out/" + name + "/"});
    removeTree(alone);
    return converter;
}

// The line that follows the summary when a run gets as far as writing the site. The folder is
// given without its last slash, as the slash is added here.
std::string closing(const std::string& out) {
    return "pagesmith-site: the site: " + out + "/index.html; the links that lead nowhere: " + out +
           "/links.html\n";
}

// A collection that links in every form a reader means: another guide's
// node and main node, a path from the folder above ("/" and ".."), a
// volume, a bare guide name, letter case that differs, "&" and ISO-8859-1
// names; and links that lead nowhere, one of each kind.
const std::vector<File> collection = {
    {"src/Manual.guide",
     "@database Manual\n@node Main \"The manual\"\n"
     "@{\"i\" link Install} @{\"l1\" link lessons/Lesson_1.guide/Main} "
     "@{\"l2\" link \"lessons/lesson_2.guide\"} @{\"q\" link \"Q&A.guide/A & B\"} "
     "@{\"n\" link notes.ag/main}\n@endnode\n"
     "@node Install \"Installing\"\n@{\"m\" link main} @{\"x\" link Nowhere}\n"
     "@endnode\n"},
    {"src/lessons/Lesson_1.guide",
     "@node Main \"Lesson 1\"\n@{\"a\" link /Manual.guide/Main} "
     "@{\"b\" link ../manual.guide/install} @{\"c\" link lesson_2.guide} "
     "@{\"d\" link \"Lesson_2.guide/\xdc"
     "bung\"} @{\"e\" link \"DOCS:Manual.guide/Install\"} @{\"f\" link \"/pics/s.iff/main\"} "
     "@{\"g\" system \"c:dir\"} @{\"h\" link \"Other.guide/Main\"}\n@endnode\n"},
    {"src/lessons/lesson_2.guide", "@node Main \"Lesson 2\"\n@{\"u\" link \"\xdc"
                                   "bung\"} @{\"v\" link \"Lesson_1.guide/MAIN\"}\n@endnode\n"
                                   "@node \"\xdc"
                                   "bung\" \"\xdc"
                                   "bung\"\n@{\"w\" link MAIN}\n@endnode\n"},
    {"src/Q&A.guide",
     "@node Main \"Q & A\"\n@{\"A & B\" link \"A & B\"} @{\"m\" link Manual.guide}\n"
     "@endnode\n@node \"A & B\" \"A & B\"\n@{\"t\" link Main}\n@endnode\n"},
    {"src/notes.ag", "@database notes\n@node main \"Notes\"\n@{\"m\" link manual.guide/main}\n"
                     "@endnode\n"},
    {"src/pics/s.iff", "FORM\x01\x02ILBM"},
    {"src/readme.txt", "not a guide\n"},
};

TEST_F(Site, EveryLinkWhoseTargetExistsOpensThePageMeant) {
    const std::string root = tree(collection);
    const Outcome o = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(console(o),
              summary("5 guides converted (5 in this run), 0 failed, 8 pages, 2 warnings, 18 "
                      "links that open a page, 4 that lead nowhere (1 node missing from its "
                      "guide, 1 guide not in the collection, 1 file that is not a guide, 1 "
                      "command the pages cannot run)") +
                  closing("out"));
    const struct {
        const char* page;
        std::vector<std::string> addresses;
    } pages[] = {
        {"out/Manual.guide/Main.html",
         {"Install.html", "../lessons/Lesson_1.guide/Main.html",
          "../lessons/lesson_2.guide/Main.html", "../Q&amp;A.guide/A &amp; B.html",
          "../notes.ag/main.html"}},
        // A link that leads nowhere opens its row of the report.
        {"out/Manual.guide/Install.html", {"Main.html", "../links.html#df0bddaf5-1"}},
        {"out/lessons/Lesson_1.guide/Main.html",
         {"../../Manual.guide/Main.html", "../../Manual.guide/Install.html",
          "../lesson_2.guide/Main.html", "../lesson_2.guide/%C3%9Cbung.html",
          "../../Manual.guide/Install.html", "../../links.html#dabadd6fd-1",
          "../../links.html#dabadd6fd-2", "../../links.html#dabadd6fd-3"}},
        {"out/lessons/lesson_2.guide/Main.html",
         {"%C3%9Cbung.html", "../Lesson_1.guide/Main.html"}},
        {"out/lessons/lesson_2.guide/\xc3\x9c"
         "bung.html",
         {"Main.html"}},
        {"out/Q&A.guide/Main.html", {"A &amp; B.html", "../Manual.guide/Main.html"}},
        {"out/notes.ag/main.html", {"../Manual.guide/Main.html"}},
    };
    for (const auto& p : pages) {
        EXPECT_EQ(addresses(fileIn(o, p.page)), p.addresses) << p.page;
    }
    // The report keeps the converter's address, as written.
    EXPECT_EQ(fileIn(o, "out/links.tsv"),
              "kind\tguide\tpage\tcommand\tlabel\ttarget\taddress\trow\n"
              "missing-node\tManual.guide\tManual.guide/Install.html\tlink\tx\tNowhere\t"
              "Nowhere.html\tdf0bddaf5-1\n"
              "missing-guide\tlessons/Lesson_1.guide\tlessons/Lesson_1.guide/Main.html\tlink\th\t"
              "\"Other.guide/Main\"\tother.guide\tdabadd6fd-3\n"
              "not-a-guide\tlessons/Lesson_1.guide\tlessons/Lesson_1.guide/Main.html\tlink\tf\t"
              "\"/pics/s.iff/main\"\t/pics/s.iff\tdabadd6fd-1\n"
              "command\tlessons/Lesson_1.guide\tlessons/Lesson_1.guide/Main.html\tsystem\tg\t"
              "\"c:dir\"\t./c:dir.html\tdabadd6fd-2\n");
    // Each guide's folder opens on its first page.
    EXPECT_NE(fileIn(o, "out/lessons/lesson_2.guide/index.html")
                  .find("<meta http-equiv=\"refresh\" content=\"0; url=Main.html\">"),
              std::string::npos);
    removeTree(root);
}

// A guide's pages are the converter's own, byte for byte, and its log is
// what the converter prints, where its links need no other address.
TEST_F(Site, PagesAreTheConvertersOwnAndItsLogWhatItPrints) {
    const std::string guide =
        "@database g\n@node Main \"M & <m>\"\nText @{b}bold@{ub} @{\"N\" link "
        "Next} @x\n@endnode\n@node Next\nNext line\n@endnode\n";
    const std::string root = tree({{"src/g.guide", guide}});
    const Outcome o = runIn(root, {"src", "out/"}, site());
    EXPECT_EQ(o.status, 0);
    const Outcome converter = convertedAlone(guide, "g.guide");
    EXPECT_EQ(fileIn(o, "out/g.guide/Main.html"), fileIn(converter, "out/g.guide/Main.html"));
    EXPECT_EQ(fileIn(o, "out/g.guide/Next.html"), fileIn(converter, "out/g.guide/Next.html"));
    EXPECT_EQ(fileIn(o, "out/g.guide/pagesmith.log"), converter.out);
    EXPECT_EQ(pathsUnder(o, "out/g.guide/"),
              (std::vector<std::string>{"out/g.guide/Main.html", "out/g.guide/Next.html",
                                        "out/g.guide/index.html", "out/g.guide/pagesmith.log"}));
    removeTree(root);
}

TEST_F(Site, ASecondRunConvertsOnlyWhatChangedAndTouchesNothingElse) {
    const std::string root =
        tree({{"src/a.guide", "@node Main\n@{\"b\" link b.guide/Main}\n@endnode\n"},
              {"src/b.guide", "@node Main\nB\n@endnode\n"},
              {"out/mine.txt", "the user's\n"}});
    const Outcome first = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(first.status, 0);
    writeFile(root + "/out/a.guide/mine.txt", "also the user's\n");

    const Outcome again = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(console(again),
              summary("2 guides converted (0 in this run), 0 failed, 2 pages, 0 warnings, 1 link "
                      "that opens a page, 0 that lead nowhere") +
                  closing("out"));
    EXPECT_EQ(addresses(fileIn(again, "out/a.guide/Main.html")),
              std::vector<std::string>{"../b.guide/Main.html"});

    // b removed: its pages go, a's link to it now leads nowhere and opens
    // its row of the report; the user's files stay.
    unlink((root + "/src/b.guide").c_str());
    const Outcome removed = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(std::count_if(removed.files.begin(), removed.files.end(),
                            [](const File& f) { return f.path.rfind("out/b.guide", 0) == 0; }),
              0);
    EXPECT_EQ(addresses(fileIn(removed, "out/a.guide/Main.html")),
              std::vector<std::string>{"../links.html#d084df8ce-1"});
    EXPECT_EQ(fileIn(removed, "out/mine.txt"), "the user's\n");
    EXPECT_EQ(fileIn(removed, "out/a.guide/mine.txt"), "also the user's\n");

    // A changed guide is converted again, alone.
    writeFile(root + "/src/a.guide", "@node Main\nChanged, and longer than before\n@endnode\n");
    const Outcome changed = runIn(root, {"src", "out"}, site());
    EXPECT_NE(console(changed).find("1 guide converted (1 in this run)"), std::string::npos)
        << changed.out;
    EXPECT_NE(fileIn(changed, "out/a.guide/Main.html").find("Changed"), std::string::npos);
    removeTree(root);
}

// A link that leads nowhere opens its row of the report, which says what
// the link names and why nothing answers, and links back to its page.
TEST_F(Site, ADeadLinkOpensItsRowOfTheReport) {
    const std::string root = tree(collection);
    const Outcome o = runIn(root, {"src", "out"}, site());
    const std::string report = fileIn(o, "out/links.html");
    const struct {
        const char* id;
        const char* page;
        const char* why;
    } rows[] = {
        {"df0bddaf5-1", "Manual.guide/Install.html",
         "No page of the guide it names has the node <code>Nowhere</code>."},
        {"dabadd6fd-1", "lessons/Lesson_1.guide/Main.html",
         "<code>/pics/s.iff/main</code> names a file of the collection that is not a guide nor "
         "text (a picture or another file)."},
        {"dabadd6fd-2", "lessons/Lesson_1.guide/Main.html",
         "<code>system</code> runs a command on the guide's system, which a page cannot do."},
        {"dabadd6fd-3", "lessons/Lesson_1.guide/Main.html",
         "<code>Other.guide/Main</code> names a guide that is not in the collection."},
    };
    for (const auto& r : rows) {
        const std::size_t at = report.find(std::string("<tr id=\"") + r.id + "\">");
        ASSERT_NE(at, std::string::npos) << r.id;
        const std::string row = report.substr(at, report.find("</tr>", at) - at);
        EXPECT_NE(row.find(std::string("<a href=\"") + r.page + "\">"), std::string::npos) << row;
        EXPECT_NE(row.find(std::string("<td data-l=\"Why\">") + r.why + "</td>"), std::string::npos)
            << row;
    }
    EXPECT_NE(report.find("<code>link Nowhere</code>"), std::string::npos);
    EXPECT_NE(report.find("<br>address: <code>Nowhere.html</code>"), std::string::npos);
    removeTree(root);
}

// The report holds a guide's dead links in the order of its pages, their
// words whole, however long, for the first links that the run keeps in
// memory as for those it sets aside in a file.
TEST_F(Site, EveryDeadLinkOfAGuideIsReportedWhole) {
    constexpr int links = 70;
    const auto label = [](int k) { return "L" + std::to_string(k) + std::string(150, 'x'); };
    const auto target = [](int k) { return "N" + std::to_string(k) + std::string(140, 'y'); };
    std::string guide = "@node Main \"M\"\n";
    for (int k = 1; k <= links; ++k) {
        guide += "@{\"" + label(k) + "\" link \"" + target(k) + "\"}\n";
    }
    guide += "@endnode\n";
    const std::string root = tree({{"src/a.guide", guide}});
    const Outcome o = runIn(root, {"src", "out"}, site());
    const std::string report = fileIn(o, "out/links.html");
    for (int k = 1; k <= links; ++k) {
        const std::string id = "<tr id=\"d084df8ce-" + std::to_string(k) + "\">";
        const std::size_t at = report.find(id);
        ASSERT_NE(at, std::string::npos) << k;
        const std::string row = report.substr(at, report.find("</tr>", at) - at);
        EXPECT_NE(row.find("<td data-l=\"Label\">" + label(k) + "</td>"), std::string::npos) << row;
        EXPECT_NE(row.find("<code>link &quot;" + target(k) + "&quot;</code>"), std::string::npos)
            << row;
    }
    removeTree(root);
}

// A linked file that is text opens as a page of the site that shows it; a
// picture stays a file that is not a guide.
TEST_F(Site, ALinkedTextFileOpensAsAPage) {
    const std::string root = tree({
        {"src/docs/a.guide", "@node Main\n@{\"r\" link /ReadMe.txt/main} @{\"p\" link "
                             "/pic.iff/main} @{\"again\" link \"/ReadMe.txt\"}\n@endnode\n"},
        {"src/ReadMe.txt", "Fish & <chips>\r\ncaf\xe9\tbar\r\n\n"},
        {"src/pic.iff", std::string("FORM\0\0\0\4ILBM", 12)},
    });
    const Outcome o = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(console(o),
              summary("1 guide converted (1 in this run), 0 failed, 1 page, 0 warnings, 2 links "
                      "that open a page, 1 that leads nowhere (1 file that is not a guide)") +
                  closing("out"));
    EXPECT_EQ(addresses(fileIn(o, "out/docs/a.guide/Main.html")),
              (std::vector<std::string>{"../../ReadMe.txt.html", "../../links.html#d9f2e5f74-1",
                                        "../../ReadMe.txt.html"}));
    const std::string page = fileIn(o, "out/ReadMe.txt.html");
    for (const char* part : {"<html lang=\"en\">", "<meta charset=\"utf-8\">", "name=\"viewport\"",
                             "content=\"light dark\"", "<title>ReadMe.txt</title>",
                             "<pre>Fish &amp; &lt;chips&gt;\ncaf\xc3\xa9\tbar\n\n</pre>"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    }
    EXPECT_NE(fileIn(o, "out/links.html")
                  .find("<p>1 linked text file opens as a page of the "
                        "site.</p>"),
              std::string::npos);
    EXPECT_NE(fileIn(o, "out/links.tsv").find("not-a-guide\tdocs/a.guide\t"), std::string::npos);

    // No longer linked, its page goes.
    writeFile(root + "/src/docs/a.guide",
              "@node Main\nNo link, and longer than before\n@endnode\n");
    const Outcome unlinked = runIn(root, {"src", "out"}, site());
    EXPECT_TRUE(pathsUnder(unlinked, "out/ReadMe").empty());
    removeTree(root);
}

ino_t inodeOf(const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

// The search's index: its files, byte for byte, from the text that each page
// shows; a run that changes nothing rewrites none of them, and a changed
// guide rewrites only the parts of its words.
TEST_F(Site, TheSearchIndexHoldsEveryPagesWordsAndChangesOnlyWhereGuidesDo) {
    const std::string root = tree({
        {"src/a.guide", "@node Main \"Apple &amp\"\nApple @{b}banana@{ub} apple \xc4pfel\n"
                        "@{\"Banana split\" link Two}\n@endnode\n@node Two\nbanana\n@endnode\n"},
        {"src/b.guide", "@node Main\ncherry\n@endnode\n"},
    });
    const Outcome o = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(o.status, 0);
    const std::string a = "search/t/92da43c477bdc60e.js";
    const std::string b = "search/t/5f851224e3ed586f.js";
    EXPECT_EQ(fileIn(o, "out/search/index.js"), "pagesmithRecherche.index({ensembles:[\n"
                                                "[\"a.guide\",\"92da43c477bdc60e\",2],\n"
                                                "[\"b.guide\",\"5f851224e3ed586f\",1],\n"
                                                "],parties:\"a b c m s t\"});\n");
    // The text as each page shows it: tags dropped, entities as their bytes.
    EXPECT_EQ(fileIn(o, "out/" + a),
              "pagesmithRecherche.textes(\"92da43c477bdc60e\",[\n"
              "[\"Apple &amp\",\"a.guide/Main.html\",\"Apple banana apple \xc3\x84pfel\\n "
              "Banana split\\n\"],\n"
              "[\"Two\",\"a.guide/Two.html\",\"banana\\n\"],\n]);\n");
    // Each word after how many letters it shares with the one before, and
    // its pages: the step to the page (R: the next guide, no value; S: the
    // next guide, and a value follows; V: the guide after it, no value; T:
    // the next page, no value), the page (P: 0), the value (Q: in the title
    // alone; T: twice; U: twice and in the title).
    EXPECT_EQ(fileIn(o, "out/search/w/_a.js"),
              "pagesmithRecherche.partie(\"a\",\"0amp SPQ\\n1pfel RP\\n2ple SPU\");\n");
    EXPECT_EQ(fileIn(o, "out/search/w/_b.js"),
              "pagesmithRecherche.partie(\"b\",\"0banana SPTT\");\n");
    EXPECT_EQ(fileIn(o, "out/search/w/_c.js"),
              "pagesmithRecherche.partie(\"c\",\"0cherry VP\");\n");
    EXPECT_NE(fileIn(o, "out/search.html").find("<script src=\"search/search.js\"></script>"),
              std::string::npos);
    EXPECT_NE(fileIn(o, "out/index.html").find("<form action=\"search.html\""), std::string::npos);

    std::map<std::string, ino_t> inodes;
    for (const std::string& f : pathsUnder(o, "out/search")) {
        inodes[f] = inodeOf(root + "/" + f);
    }
    const Outcome again = runIn(root, {"src", "out"}, site());
    for (const auto& [f, inode] : inodes) {
        EXPECT_EQ(inodeOf(root + "/" + f), inode) << f << " was written again";
        EXPECT_EQ(fileIn(again, f), fileIn(o, f)) << f;
    }

    writeFile(root + "/src/b.guide", "@node Main\ncherry date\n@endnode\n");
    const Outcome changed = runIn(root, {"src", "out"}, site());
    for (const char* f : {"out/search/w/_a.js", "out/search/w/_b.js", "out/search/w/_c.js",
                          "out/search/search.js", "out/search.html"}) {
        EXPECT_EQ(inodeOf(root + "/" + f), inodes[f]) << f << " was written again";
    }
    EXPECT_NE(inodeOf(root + "/out/" + b), inodes["out/" + b]);
    EXPECT_EQ(fileIn(changed, "out/search/w/_d.js"),
              "pagesmithRecherche.partie(\"d\",\"0date VP\");\n");

    // A guide whose pages' texts are not kept (a site made before the
    // search) is converted again, and its words found as before.
    EXPECT_EQ(unlink((root + "/out/.pagesmith-site/92da43c477bdc60e.records.text").c_str()), 0);
    const Outcome older = runIn(root, {"src", "out"}, site());
    EXPECT_NE(console(older).find("2 guides converted (1 in this run)"), std::string::npos)
        << older.out;
    EXPECT_EQ(fileIn(older, "out/search/w/_a.js"), fileIn(o, "out/search/w/_a.js"));
    removeTree(root);
}

// A word's pages in the search come guide after guide in the collection's
// order, whichever guides the word is in and whatever guides without words
// stand between them; and the same where the guides before are so large that
// the run reads the collection in more than one batch.
TEST_F(Site, TheSearchHoldsAWordsGuidesInTheirOrder) {
    const std::string large =
        "@node Main\ncommon\n" + std::string(8 * 1024 * 1024, 'k') + "\n@endnode\n";
    const struct {
        const char* name;
        std::vector<File> guides;
        std::vector<std::pair<std::string, std::string>> parts;
    } cases[] = {
        {"one batch",
         {{"src/a.guide", "@node Main\ncommon zebra alpha\n@endnode\n"},
          {"src/b.guide", "@node Main\nalpha common\n@endnode\n"},
          {"src/c.guide", "@node Main\n@endnode\n"},
          {"src/d.guide", "@node Main\nzebra common\n@endnode\n"}},
         {{"a", "pagesmithRecherche.partie(\"a\",\"0alpha RPRP\");\n"},
          {"c", "pagesmithRecherche.partie(\"c\",\"0common RPRPVP\");\n"},
          {"z", "pagesmithRecherche.partie(\"z\",\"0zebra RPZP\");\n"}}},
        {"two batches",
         {{"src/a.guide", large}, {"src/b.guide", "@node Main\ncommon\n@endnode\n"}},
         {{"c", "pagesmithRecherche.partie(\"c\",\"0common RPRP\");\n"}}},
    };
    for (const auto& c : cases) {
        const std::string root = tree(c.guides);
        const Outcome o = runIn(root, {"src", "out"}, site());
        EXPECT_EQ(o.status, 0) << c.name << o.out;
        for (const auto& [key, part] : c.parts) {
            EXPECT_EQ(fileIn(o, "out/search/w/_" + key + ".js"), part) << c.name;
        }
        removeTree(root);
    }
}

// Each conversion folds its own pages' words and writes its texts' file
// beside its records; the run folds them itself where those are missing.
// Both ways must give the same search, byte for byte, whatever the guide:
// a node that comes again (its first page dropped), titles, ISO-8859-1
// letters, no node at all, a guide in a folder of its own (and a text
// page, whose words the run always folds).
TEST_F(Site, TheSearchIsTheSameWhetherTheConversionsFoldedItsWordsOrNot) {
    const std::string root = tree({
        {"src/again.guide", "@node Main\nfirst words\n@endnode\n@node Other\nmiddle\n@endnode\n"
                            "@node Main\nsecond words\n@endnode\n"},
        {"src/titles.guide", "@node Main \"Title of Main\"\nbody\n@endnode\n"
                             "@node Two\n@title \"Late title\"\nbody body two\n@endnode\n"},
        {"src/latin.guide", "@node \xc9t\xe9 \"\xc9t\xe9 d'\xe0 c\xf4t\xe9\"\n\xc6ther "
                            "Stra\xdf"
                            "e \xfe\xff\n@endnode\n"},
        {"src/empty.guide", "@database empty\n"},
        {"src/deep/er/d.guide",
         "@node Main\nwords & <more> @{\"notes\" link //notes.txt/main}\n@endnode\n"},
        {"src/notes.txt", "plain \xe9t\xe9 notes\r\n"},
        {"src/long.guide", "@node Main\ninternationally internationalisation international "
                           "interna internationalise\n@endnode\n"},
    });
    const Outcome folded = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(folded.status, 0) << folded.out;
    const std::vector<std::string> files = pathsUnder(folded, "out/search/");
    EXPECT_EQ(pathsUnder(folded, "out/search/t/").size(), 7U) << folded.out;
    // Words that share their first eight letters, in order all the same.
    EXPECT_EQ(fileIn(folded, "out/search/w/_i.js"),
              "pagesmithRecherche.partie(\"i\",\"0interna cP\\n7tional cP\\ndisation cP\\nfe "
              "cP\\ndly cP\");\n");
    EXPECT_EQ(fileIn(folded, "out/search/t/8da8ae394bf168e6.js"),
              "pagesmithRecherche.textes(\"8da8ae394bf168e6\",[\n"
              "[\"Main\",\"deep/er/d.guide/Main.html\",\"words & <more>  notes\\n\"],\n]);\n");
    EXPECT_EQ(
        fileIn(folded, "out/search/t/f07fd621453ca01b.js"),
        "pagesmithRecherche.textes(\"f07fd621453ca01b\",[\n"
        "[\"notes.txt\",\"notes.txt.html\",\"plain \xc3\xa9t\xc3\xa9 notes\\u000d\\n\"],\n]);\n");
    // Nothing that a conversion wrote for the search is left beside the
    // records but the words.
    for (const std::string& f : pathsUnder(folded, "out/.pagesmith-site/")) {
        EXPECT_NE(f.substr(f.size() - 3), ".js") << f;
    }

    // Without the conversions' words, their texts newer than the texts'
    // files and a search to make again, the run folds every page and writes
    // every texts' file itself, and finds every file as it stands.
    std::map<std::string, ino_t> inodes;
    for (const std::string& f : files) {
        inodes[f] = inodeOf(root + "/" + f);
    }
    const auto endsWith = [](const std::string& f, const std::string& end) {
        return f.size() > end.size() && f.compare(f.size() - end.size(), end.size(), end) == 0;
    };
    for (const std::string& f : pathsUnder(folded, "out/.pagesmith-site/")) {
        if (endsWith(f, ".words")) {
            EXPECT_EQ(unlink((root + "/" + f).c_str()), 0) << f;
        } else if (endsWith(f, ".text")) {
            const struct timespec later[2] = {{time(nullptr) + 100, 0}, {time(nullptr) + 100, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, (root + "/" + f).c_str(), later, 0), 0) << f;
        }
    }
    EXPECT_EQ(unlink((root + "/out/.pagesmith-site/search.digest").c_str()), 0);
    const Outcome itself = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(itself.status, 0) << itself.out;
    EXPECT_EQ(pathsUnder(itself, "out/search/"), files);
    for (const std::string& f : files) {
        EXPECT_EQ(fileIn(itself, f), fileIn(folded, f)) << f;
        EXPECT_EQ(inodeOf(root + "/" + f), inodes[f]) << f << " was written again";
    }
    // Converted again where the search stands as it was (--force), the
    // conversions' texts' files are not left beside their records.
    const Outcome forced = runIn(root, {"--force", "src", "out"}, site());
    EXPECT_EQ(forced.status, 0) << forced.out;
    for (const std::string& f : pathsUnder(forced, "out/.pagesmith-site/")) {
        EXPECT_FALSE(endsWith(f, ".js")) << f;
    }
    removeTree(root);
}

TEST_F(Site, BadInputCostsOnlyItselfAndIsNamed) {
    const std::string usage =
        "Usage: pagesmith-site [-j N] [--force] SOURCE OUTPUT\n"
        "       pagesmith-site [-j N] [--force] GUIDE... OUTPUT\n"
        "Converts every guide of SOURCE (a folder, walked at every depth) or the guides named\n"
        "into one site in OUTPUT whose links open from disk. See pagesmith-site(1).\n";
    const struct {
        const char* name;
        std::vector<File> files;
        std::vector<std::string> args;
        std::string console;
        int status;
    } cases[] = {
        {"no arguments", {}, {}, usage, 2},
        {"a bad -j",
         {},
         {"-j", "0", "src", "out"},
         "pagesmith-site: -j takes a number from 1 to 1024\n" + usage,
         2},
        {"OUTPUT inside SOURCE",
         {{"src/a.guide", "@node Main\n@endnode\n"}},
         {"src", "src/out"},
         "pagesmith-site: OUTPUT and SOURCE must not lie one inside the other (src, src/out): "
         "the site would be read as guides, or the guides written over\n",
         2},
        {"a guide that ends inside a command",
         {{"src/a.guide", "@node Main\nA\n@endnode\n"}, {"src/bad.guide", "@node Main\n@{\"x"}},
         {"src", "out"},
         "pagesmith-site: failed: bad.guide: Pagesmith error: read error. (its log: "
         "out/bad.guide/pagesmith.log)\n" +
             summary("1 guide converted (1 in this run), 1 failed, 2 pages, 0 warnings, 0 links "
                     "that open a page, 0 that lead nowhere") +
             closing("out"),
         1},
        {"names that differ by letter case alone",
         {{"src/A.guide", "@node Main\n@endnode\n"}, {"src/a.guide", "@node Main\n@endnode\n"}},
         {"src", "out"},
         "pagesmith-site: a.guide is not converted: its name differs from that of A.guide by "
         "letter case alone, and systems that do not tell case apart would give both one "
         "folder\n" +
             summary("1 guide converted (1 in this run), 1 failed, 1 page, 0 warnings, 0 links "
                     "that open a page, 0 that lead nowhere") +
             closing("out"),
         1},
        {"a guide whose folder would be the search's",
         {{"src/search", "@database x\n@node Main\n@endnode\n"}},
         {"src", "out"},
         "pagesmith-site: the guide search has the search's folder for its own: the site has no "
         "search\n" +
             summary("1 guide converted (1 in this run), 0 failed, 1 page, 1 warning, 0 links "
                     "that open a page, 0 that lead nowhere") +
             closing("out"),
         1},
        {"a name that Windows cannot hold",
         {{"src/what?.guide", "@node Main\n@endnode\n"}},
         {"src", "out"},
         "pagesmith-site: what?.guide is not converted: its name holds a character that "
         "Windows cannot hold in a file name\n" +
             summary("0 guides converted (0 in this run), 1 failed, 0 pages, 0 warnings, 0 links "
                     "that open a page, 0 that lead nowhere") +
             closing("out"),
         1},
        {"a folder in OUTPUT that the program did not make",
         {{"src/a.guide", "@node Main\n@endnode\n"}, {"out/a.guide/keep.txt", "mine\n"}},
         {"src", "out"},
         "pagesmith-site: a.guide is not converted: out/a.guide exists and was not made by "
         "pagesmith-site\n" +
             summary("0 guides converted (0 in this run), 1 failed, 0 pages, 0 warnings, 0 links "
                     "that open a page, 0 that lead nowhere") +
             closing("out"),
         1},
        // A guide without a node writes no page and no records, and is
        // converted all the same, as pagesmith converts it.
        {"a guide without a node",
         {{"src/a.guide", "@node Main\n@endnode\n"}, {"src/empty.guide", "@database e\ntext\n"}},
         {"src", "out"},
         summary("2 guides converted (2 in this run), 0 failed, 1 page, 1 warning, 0 links that "
                 "open a page, 0 that lead nowhere") +
             closing("out"),
         0},
        // Before anything is written or removed: a mistyped name must not
        // empty a site.
        {"a SOURCE that does not exist",
         {},
         {"nothing.guide", "out"},
         "pagesmith-site: nothing.guide does not exist\n",
         1},
    };
    for (const auto& c : cases) {
        const std::string root = tree(c.files);
        const Outcome o = runIn(root, c.args, site());
        EXPECT_EQ(console(o), c.console) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        if (std::string(c.name) == "a folder in OUTPUT that the program did not make") {
            EXPECT_EQ(fileIn(o, "out/a.guide/keep.txt"), "mine\n");
        }
        if (std::string(c.name) == "a guide without a node") {
            EXPECT_EQ(console(runIn(root, c.args, site())),
                      summary("2 guides converted (0 in this run), 0 failed, 1 page, 1 warning, 0 "
                              "links that open a page, 0 that lead nowhere") +
                          closing("out"))
                << "a second run converts it again";
        }
        if (std::string(c.name) == "a guide that ends inside a command") {
            EXPECT_EQ(fileIn(o, "out/a.guide/Main.html"), page("Main", "A\n"));
        }
        removeTree(root);
    }
}

// What is a guide: a name ending in ".guide" in any letter case, or a file
// that begins with "@database"; a link to a folder is not followed.
TEST_F(Site, FindsEveryGuideAndFollowsNoLinkToAFolder) {
    // One.GUIDE counts by its ending and Two by its first word, in capitals here. The file
    // three.txt has a node but neither of these marks, so it must not appear in the site.
    const std::string root = tree({{"src/x/One.GUIDE", "@node Main\n@endnode\n"},
                                   {"src/x/Two", "@DATABASE two\n@node Main\n@endnode\n"},
                                   {"src/x/three.txt", "@node Main\n@endnode\n"}});
    // The target is read from the link's own folder, so src/x/loop leads back to src. A walk that
    // followed it would meet x again inside itself without end. The test stops if the link cannot
    // be made, as it would then prove nothing.
    ASSERT_EQ(symlink("..", (root + "/src/x/loop").c_str()), 0);
    // The smallest number that -j takes.
    const Outcome o = runIn(root, {"-j", "1", "src", "out"}, site());
    EXPECT_EQ(o.status, 0);
    std::vector<std::string> pages;
    for (const std::string& p : pathsUnder(o, "out/")) {
        // "/Main.html" has 10 characters. The length is checked first because the sizes are
        // unsigned: for a shorter path the subtraction would wrap round and compare would throw.
        // The filter leaves out the indexes, logs and reports, which leaves one path per guide
        // here.
        if (p.size() > 10 && p.compare(p.size() - 10, 10, "/Main.html") == 0) {
            pages.push_back(p);
        }
    }
    EXPECT_EQ(pages,
              (std::vector<std::string>{"out/x/One.GUIDE/Main.html", "out/x/Two/Main.html"}));
    removeTree(root);
}

// An OUTPUT that cannot be written ends the run at once, with its name, and
// nothing is said to be written.
TEST_F(Site, AnOutputThatCannotBeWrittenIsNamed) {
    const std::string root = tree({{"src/a.guide", "@node Main\n@endnode\n"}});
    mkdir((root + "/out").c_str(), 0755);
    Conditions c = asNobody([] {
        chmod(".", 0777);
        chmod("src", 0755);
        chmod("out", 0555);
    });
    c.program = site().program;
    const Outcome o = runIn(root, {"src", "out"}, c);
    EXPECT_EQ(o.out, "pagesmith-site: cannot write in out\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(pathsUnder(o, "out/"), std::vector<std::string>{});
    chmod((root + "/out").c_str(), 0755);
    removeTree(root);
}

// A mistyped SOURCE, or a page of the user's where a guide's page would go,
// costs nothing that was there.
TEST_F(Site, KeepsWhatItDidNotWriteAndASiteWhoseSourceIsMistyped) {
    const std::string root = tree({{"src/a.guide", "@node Main\nA\n@endnode\n"}});
    // The rest of the test needs a site that could be lost, so a failure here ends it.
    ASSERT_EQ(runIn(root, {"src", "out"}, site()).status, 0);

    // A guide that is gone from SOURCE loses its pages, so a SOURCE that is missing altogether
    // must not be taken for an empty one: that would remove the whole site.
    const Outcome mistyped = runIn(root, {"scr", "out"}, site());
    EXPECT_EQ(mistyped.out, "pagesmith-site: scr does not exist\n");
    EXPECT_EQ(mistyped.status, 1);
    EXPECT_EQ(fileIn(mistyped, "out/a.guide/Main.html"), page("Main", "A\n"));

    // The file takes the name of the page that the new node Extra would get, and it is there
    // before the guide changes. The guide's folder is the program's own, so the refusal has to
    // come from this single file.
    writeFile(root + "/out/a.guide/Extra.html", "the user's\n");
    writeFile(root + "/src/a.guide", "@node Main\nA\n@endnode\n@node Extra\nB, longer\n@endnode\n");
    const Outcome o = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(o.status, 1);
    // Searched for rather than compared whole, so the test does not depend on what else the
    // console says about a run with a refused guide.
    EXPECT_NE(o.out.find("pagesmith-site: a.guide is not converted: out/a.guide/Extra.html was not "
                         "written by pagesmith-site, and a page of the guide could take its place: "
                         "move it away\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(fileIn(o, "out/a.guide/Extra.html"), "the user's\n");
    removeTree(root);
}

// Names as the guides' system reads them: a colon in a node's name, a
// file name in UTF-8 matched without regard to letter case from a target in
// ISO-8859-1, and a guide that is not in the collection though its file is
// there.
TEST_F(Site, ReadsNamesAsTheGuidesSystemDoes) {
    const std::string root =
        tree({{"src/m.guide", "@node Main\n@{\"c\" link \"o.guide/o:p\"} @{\"u\" link "
                              "\"\xfc"
                              "ber.guide/Main\"} @{\"b\" link b.guide}\n@endnode\n"},
              {"src/o.guide",
               "@node Main\n@{\"l\" link \"o:p\"}\n@endnode\n@node \"o:p\"\nP\n@endnode\n"},
              {"src/\xc3\x9c"
               "ber.guide",
               "@node Main\nU\n@endnode\n"},
              {"src/b.guide", "@node Main\nB\n@endnode\n"}});
    const Outcome o = runIn(root,
                            {"src/m.guide", "src/o.guide",
                             "src/\xc3\x9c"
                             "ber.guide",
                             "out"},
                            site());
    EXPECT_EQ(addresses(fileIn(o, "out/m.guide/Main.html")),
              (std::vector<std::string>{"../o.guide/o:p.html", "../%C3%9Cber.guide/Main.html",
                                        "../links.html#d3a0139b2-1"}));
    EXPECT_EQ(addresses(fileIn(o, "out/o.guide/Main.html")),
              std::vector<std::string>{"./o:p.html"});
    EXPECT_EQ(fileIn(o, "out/links.tsv"),
              "kind\tguide\tpage\tcommand\tlabel\ttarget\taddress\trow\n"
              "missing-guide\tm.guide\tm.guide/Main.html\tlink\tb\tb.guide\tb.guide.html\t"
              "d3a0139b2-1\n");
    removeTree(root);
}

// The page with its anchors' addresses replaced, in order: what the site is
// to make of the converter's page.
std::string withAddresses(std::string page, const std::vector<std::string>& wanted) {
    const std::string href = "<A HREF=\"";
    std::size_t at = 0;
    for (const std::string& address : wanted) {
        at = page.find(href, at) + href.size();
        const std::size_t end = page.find('"', at);
        page.replace(at, end - at, address);
        at += address.size();
    }
    return page;
}

// A page far longer than the blocks it is rewritten in, its anchors falling
// across their ends at every place: each line a link to another guide (its
// address rewritten), to a node of the guide or to nowhere (its row of the
// report), and text of a length that varies line by line.
TEST_F(Site, ARewrittenPageIsTheConvertersButForItsAddressesWhereverItsAnchorsFall) {
    std::string guide = "@node Main \"Long\"\n";
    std::vector<std::string> wanted;
    for (int line = 0; line < 60000; ++line) {
        const int kind = line % 3;
        guide += kind == 0   ? "@{\"b\" link sub/b.guide/Two}"
                 : kind == 1 ? "@{\"own\" link Main}"
                             : "@{\"gone\" link Nowhere}";
        guide += std::string(static_cast<std::size_t>(line * 7 % 23), 'x') + "\n";
        wanted.push_back(kind == 0   ? "../sub/b.guide/Two.html"
                         : kind == 1 ? "Main.html"
                                     : "../links.html#d084df8ce-" + std::to_string(line / 3 + 1));
    }
    guide += "@endnode\n";
    const std::string b =
        "@node Main\nB\n@endnode\n@node Two\n@{\"a\" link /a.guide/Main}\n@endnode\n";
    const std::string root = tree({{"src/a.guide", guide}, {"src/sub/b.guide", b}});
    const Outcome o = runIn(root, {"src", "out"}, site());
    EXPECT_EQ(o.status, 0);
    const Outcome converter = convertedAlone(guide, "a.guide");
    const std::string original = fileIn(converter, "out/a.guide/Main.html");
    ASSERT_GT(original.size(), 20U * 65536);
    const std::string made = fileIn(o, "out/a.guide/Main.html");
    EXPECT_EQ(made.size(), withAddresses(original, wanted).size());
    EXPECT_TRUE(made == withAddresses(original, wanted));
    EXPECT_EQ(addresses(fileIn(o, "out/sub/b.guide/Two.html")),
              std::vector<std::string>{"../../a.guide/Main.html"});
    removeTree(root);
}

// The guides resolved on one thread and on eight give the same site, byte
// for byte: the report in the guides' order, a guide's links that lead
// nowhere all there however many (more than it holds in memory), the pages
// the same; and nothing is left of what the run kept aside.
TEST_F(Site, TheSiteIsTheSameOnOneThreadAsOnMany) {
    std::vector<File> files;
    for (int g = 0; g < 24; ++g) {
        std::string text = "@node Main\n";
        for (int l = 0; l < (g == 5 ? 300 : 3); ++l) {
            text += "@{\"d" + std::to_string(l) + "\" link \"Nowhere" + std::to_string(l) +
                    "\"} @{\"v\" link \"VOL:d" + std::to_string((g + 1) % 6) + "/g" +
                    std::to_string((g + 1) % 24) + ".guide/Main\"} @{\"p\" link \"/pic" +
                    std::to_string(l % 2) + ".iff\"}\n";
        }
        text += "@endnode\n";
        files.push_back(
            {"src/d" + std::to_string(g % 6) + "/g" + std::to_string(g) + ".guide", text});
    }
    files.push_back({"src/pic0.iff", "FORM"});
    const std::string one = tree(files);
    const std::string many = tree(files);
    const Outcome a = runIn(one, {"-j", "1", "src", "out"}, site());
    const Outcome b = runIn(many, {"-j", "8", "src", "out"}, site());
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(console(a), console(b));
    ASSERT_EQ(a.files.size(), b.files.size());
    for (std::size_t k = 0; k < a.files.size(); ++k) {
        EXPECT_EQ(a.files[k].path, b.files[k].path);
        // (The state and the search's digest hold the dates of the two
        // trees' guides, and the lock the number of the process that held
        // it, which differ.)
        EXPECT_TRUE(a.files[k].bytes == b.files[k].bytes ||
                    a.files[k].path == "out/.pagesmith-site/state" ||
                    a.files[k].path == "out/.pagesmith-site/search.digest" ||
                    a.files[k].path == "out/.pagesmith-site/lock")
            << a.files[k].path;
        EXPECT_EQ(a.files[k].path.find(".dead"), std::string::npos) << a.files[k].path;
    }
    // The guide of 300: its links that lead nowhere in the order it writes them.
    std::vector<std::string> labels;
    const std::string tsv = fileIn(b, "out/links.tsv");
    for (std::size_t at = tsv.find("missing-node\td5/g5.guide"); at != std::string::npos;
         at = tsv.find("missing-node\td5/g5.guide", at + 1)) {
        const std::size_t label = tsv.find("\tlink\t", at) + 6;
        labels.push_back(tsv.substr(label, tsv.find('\t', label) - label));
    }
    ASSERT_EQ(labels.size(), 300U);
    for (std::size_t l = 0; l < labels.size(); ++l) {
        EXPECT_EQ(labels[l], "d" + std::to_string(l));
    }
    removeTree(one);
    removeTree(many);
}

} // namespace
} // namespace pagesmith_test
