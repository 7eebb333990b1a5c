// The baseline of the node-heavy shape: creates the same pages, with the same
// bytes, as the converter does for a guide of COUNT short nodes, and does
// nothing else (open, write, close).
//   pages COUNT PREFIX
#include "forme.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pages COUNT PREFIX\n", stderr);
        return 2;
    }
    const auto nombre = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const std::string prefixe = argv[2];
    std::string page;
    std::string chemin;
    for (unsigned i = 0; i < nombre; ++i) {
        page = "<HTML>\n<HEAD>\n<TITLE> " + banc::titreCourt(i) +
               " </TITLE>\n</HEAD>\n<BODY>\n<PRE>\n<FONT size=4 color=#000000>" +
               banc::texteCourt(i) + "</PRE>\n</BODY>\n</HTML>\n";
        chemin = prefixe + banc::nomCourt(i) + ".html";
        const int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size()) ||
            close(fd) != 0) {
            std::perror(chemin.c_str());
            return 1;
        }
    }
    return 0;
}
