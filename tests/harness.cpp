/*
 * Starts a child process on a guide in a temporary folder and compares what it printed, how it
 * ended and what it left on disk with a case's expectations. checkCase drives it: it asks
 * unsupported whether the case can run here, writes the guide, runs the setup, then calls runIn
 * and compares the Outcome. runIn forks, applies the conditions in the child before the exec,
 * drains both streams in the parent, waits, and lists the folder. The rest builds expected texts
 * and whole cases, which must match the program's output byte for byte.
 */
#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace pagesmith_test {

const char* const kBanner = "Pagesmith v1.0e - hypertext guides into web pages\n";
const char* const kPageTail = "</PRE>\n</BODY>\n</HTML>\n";

namespace {

// The same name serves to write the guide, to replace "%G" in the arguments and to leave the guide
// out of the files a run produced.
constexpr const char* kGuideName = "in.guide";
// A run that has not ended by then is killed by SIGALRM and so fails: a
// limit for a hang, not for a slow machine. Under a runner (Wine), which
// creates each page through a server of its own, a run takes many times as
// long as natively, more so on a loaded machine.
unsigned secondsPerRun() {
    return runner().empty() ? 60 : 600;
}

// Whether the run can be given a mount namespace of its own, where a file
// can stand over the null device: as root, where the system allows it.
bool canHideTheNullDevice() {
    if (geteuid() != 0) {
        return false;
    }
    // The attempt is made in a child because unshare would move the harness itself into the new
    // namespace. A failed fork, a failed wait or a death by signal all count as "cannot".
    const pid_t child = fork();
    if (child == 0) {
        _exit(unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// In the child: a mount namespace of its own, where a read-only file (the
// binary) stands over the null device, so that opening it for writing
// fails.
bool hideTheNullDevice(const char* readOnlyFile) {
    // The order matters. Mounts are first made private, recursively, so that the bind does not
    // propagate back to the system's own namespace. The bind then puts the file over the device,
    // and a second call makes it read-only, since Linux ignores MS_RDONLY on the call that creates
    // a bind mount.
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(readOnlyFile, "/dev/null", nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, "/dev/null", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Appends everything below `root`, with paths relative to it: `relative` is empty at the top and
// grows by one name at each level. A folder that cannot be opened adds no entries, though its
// caller has already listed the folder itself.
void listTree(const std::string& root, const std::string& relative, std::vector<File>& out) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat info {};
        // lstat does not follow symbolic links, so a link falls to the last branch below and is
        // never walked or read through.
        if (lstat((root + "/" + rel).c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            out.push_back({rel + "/", ""});
            listTree(root, rel, out);
        } else if (S_ISREG(info.st_mode)) {
            out.push_back({rel, readFile(root + "/" + rel)});
        } else {
            // The suffix keeps such an entry from equal standing with a plain file of that name,
            // so it shows up as a difference in the set of files.
            out.push_back({rel + " (not a regular file)", ""});
        }
    }
    closedir(dir);
}

std::vector<File> listFiles(const std::string& root) {
    std::vector<File> files;
    listTree(root, "", files);
    // readdir gives entries in no particular order; sorting by path makes the list comparable with
    // the expected one, which checkCase sorts the same way.
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.path < b.path; });
    return files;
}

} // namespace

const char* binaryPath() {
    const char* fromEnv = std::getenv("PAGESMITH_BINARY");
    return fromEnv != nullptr ? fromEnv : PAGESMITH_BINARY;
}

const std::vector<std::string>& runner() {
    // Split once, on the first call: a later change of the variable has no effect. Quotes are not
    // interpreted, so a word cannot contain a blank.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> split;
        const char* fromEnv = std::getenv("PAGESMITH_RUNNER");
        std::istringstream in(fromEnv != nullptr ? fromEnv : "");
        for (std::string w; in >> w;) {
            split.push_back(w);
        }
        return split;
    }();
    return words;
}

std::string unsupported(const Conditions& conditions) {
    // Tested ahead of the early return for a direct run, because this condition can be missing
    // without a runner too. The fork behind canHideTheNullDevice happens just for cases that ask
    // for it.
    if (conditions.noNullDevice && (!runner().empty() || !canHideTheNullDevice())) {
        return "a mount namespace of its own, which needs root and a system that allows it";
    }
    if (runner().empty()) {
        return "";
    }
    // Another user cannot use the runner's own state (Wine's prefix belongs
    // to the user who made it).
    if (conditions.asNobody) {
        return "another user's permissions, under a runner";
    }
    if (conditions.needsPosix != nullptr) {
        return std::string(conditions.needsPosix) + ", which Windows does not have";
    }
    return "";
}

std::string makeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/pagesmith-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy of
    // the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return "/nonexistent";
    }
    // mkdtemp creates the folder with mode 0700; a run as uid 65534 must be able to enter it and
    // read from it.
    chmod(buffer.data(), 0755);
    return buffer.data();
}

void removeTree(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir != nullptr) {
        // A case's setup may have taken write permission away, without which the entries could not
        // be unlinked.
        chmod(folder.c_str(), 0755);
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = folder + "/" + name;
            struct stat info {};
            // As lstat reports the link itself, a symbolic link to a folder is unlinked and the
            // folder it points to is left alone.
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                removeTree(path);
            } else {
                unlink(path.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, the same as a file of no bytes.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Reads both pipes until the child has closed them. Pipes rather than files,
// so that a file-size limit set on the child does not cut its console output.
// Standard output is closed once `outLimit` bytes of it have been read.
static void drain(int outFd, int errFd, Outcome& outcome, std::size_t outLimit) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // Never reads past the limit: with a limit of 10 and 4 bytes held, at most 6 are asked
            // for. With a limit of 0 the read asks for nothing, returns 0, and so closes the pipe
            // below.
            const std::size_t room = i == 0 ? outLimit - outcome.out.size() : sizeof buffer;
            const ssize_t n = read(fds[i].fd, buffer, std::min(room, sizeof buffer));
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            }
            // A stream ends when output reaches its limit, at end of file, or on an error other
            // than EINTR. That includes the EIO that Linux gives on a terminal's master side once
            // the other side is closed. Closing at the limit leaves the child writing to a pipe
            // without a reader.
            if ((n > 0 && i == 0 && outcome.out.size() == outLimit) ||
                (n <= 0 && (n == 0 || errno != EINTR))) {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the other stream can go on being awaited
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

Outcome runIn(const std::string& folder, const std::vector<std::string>& args,
              const Conditions& conditions) {
    Outcome outcome;
    // A user without privileges may not reach the build tree: give it a copy.
    std::string binary = conditions.program != nullptr ? conditions.program : binaryPath();
    // Stays empty unless a copy is made; at the end, a name here is what calls for its removal.
    std::string copyFolder;
    if (conditions.asNobody && geteuid() == 0) {
        copyFolder = makeTempFolder();
        binary = copyFolder + "/pagesmith";
        writeFile(binary,
                  readFile(conditions.program != nullptr ? conditions.program : binaryPath()));
        chmod(binary.c_str(), 0755);
    }
    std::vector<std::string> words = runner();
    words.push_back(binary);
    words.insert(words.end(), args.begin(), args.end());
    // Without a runner the program sees its usual name as argv[0].
    const std::string program = words[0];
    if (runner().empty()) {
        words[0] = conditions.program != nullptr ? "pagesmith-site" : "pagesmith";
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        // These pointers lead into the strings of `words`, which must not change or move from here
        // until the exec.
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return outcome;
    }
    // A terminal in raw mode, so that its line feeds reach the harness as
    // they were written: it stands in for the console's pipe.
    if (conditions.console == Console::terminal) {
        termios raw{};
        cfmakeraw(&raw);
        // openpty fills the same two slots: the harness reads the master side in outPipe[0], and
        // the child writes to the other side in outPipe[1].
        close(outPipe[0]);
        close(outPipe[1]);
        if (openpty(&outPipe[0], &outPipe[1], nullptr, &raw, nullptr) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return outcome;
        }
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || chdir(folder.c_str()) != 0) {
            // The child's own failures end in 124 to 127, each with its own number, and reach the
            // case as the exit status: 126 here, 124 for the null device, 125 for the change of
            // user, 127 for the exec.
            _exit(126);
        }
        dup2(in, 0);
        // If descriptor 0 was free, open returned it, and closing it here would leave the program
        // without the input just set up.
        if (in != 0) {
            close(in);
        }
        if (conditions.inputClosed) {
            close(0);
        }
        dup2(errPipe[1], 2);
        // Standard error stays on its own pipe whatever the console is, so
        // that every run is checked to write nothing there.
        if (conditions.console == Console::discarded || conditions.console == Console::full) {
            const int sink =
                open(conditions.console == Console::full ? "/dev/full" : "/dev/null", O_WRONLY);
            dup2(sink, 1);
        } else if (conditions.console == Console::closed) {
            close(1);
        } else {
            dup2(outPipe[1], 1);
        }
        // The child must not keep the reading ends: with one still open in itself, it would not
        // notice that the harness had closed the pipe early.
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        // Comes after the null device has been opened for input and output, as those descriptors
        // keep the real device, and before the change of user, because mounting needs root.
        if (conditions.noNullDevice && !hideTheNullDevice(binary.c_str())) {
            _exit(124);
        }
        if (conditions.fileSizeLimit >= 0) {
            // Windows has no such signal: under a runner it is the runner's.
            if (!runner().empty()) {
                // An ignored signal stays ignored across the exec, so the runner inherits this.
                std::signal(SIGXFSZ, SIG_IGN);
            }
            const rlimit limit{static_cast<rlim_t>(conditions.fileSizeLimit),
                               static_cast<rlim_t>(conditions.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (conditions.asNobody && geteuid() == 0) {
            // Groups go first: once setuid has given up root, the process may no longer change
            // them.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(125);
            }
        }
        // Set in the child, since fork does not pass on a pending alarm, whereas exec keeps it.
        alarm(secondsPerRun());
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    // The harness's copies of the writing ends must go before draining, or the pipes would never
    // reach end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    // Draining comes before waiting: a child that fills a pipe blocks until someone reads it, and
    // would never end.
    drain(outPipe[0], errPipe[0], outcome,
          conditions.console == Console::closedEarly ? conditions.consoleBytes : SIZE_MAX);
    int status = 0;
    rusage usage{};
    // wait4 gives the processor time of this one child, where getrusage would add up all children
    // waited for so far. If the fork failed, the status stays -1.
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        // A run stopped by SIGALRM, signal 14 on Linux, gives 142.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    if (!copyFolder.empty()) {
        removeTree(copyFolder);
    }
    // Checked here rather than in checkCase, so that it also holds for tests that call runIn
    // directly.
    EXPECT_EQ(outcome.err, "") << "the run wrote to standard error";

    for (File& f : listFiles(folder)) {
        if (f.path != kGuideName) {
            outcome.files.push_back(std::move(f));
        }
    }
    return outcome;
}

Conditions limitedTo(long bytes) {
    Conditions conditions;
    conditions.fileSizeLimit = bytes;
    return conditions;
}

Conditions asNobody(std::function<void()> setup) {
    Conditions conditions;
    conditions.setup = std::move(setup);
    conditions.asNobody = true;
    return conditions;
}

Conditions console(Console where, std::size_t bytes) {
    Conditions conditions;
    conditions.console = where;
    conditions.consoleBytes = bytes;
    return conditions;
}

Conditions onATerminal() {
    Conditions conditions = console(Console::terminal);
    conditions.needsPosix = "a terminal that shows the bytes as written";
    return conditions;
}

Conditions posixOnly(const char* why, std::function<void()> setup) {
    Conditions conditions;
    conditions.setup = std::move(setup);
    conditions.needsPosix = why;
    return conditions;
}

std::string pageHead(const std::string& title) {
    return "<HTML>\n<HEAD>\n<TITLE> " + title +
           " </TITLE>\n</HEAD>\n<BODY>\n<PRE>\n<FONT size=4 color=#000000>";
}

std::string page(const std::string& title, const std::string& body) {
    return pageHead(title) + body + kPageTail;
}

std::string writing(const std::string& path) {
    return "Writing " + path + "\n";
}

std::string fatal(const std::string& message) {
    return message + "\n";
}

std::string cantCreate(const std::string& path) {
    // The space before the line feed is part of the expected message.
    return "Pagesmith error: Can't create file " + path + " \n";
}

const std::string kNoEndnode = "Pagesmith error: a node was found without its endnode\n";

std::string mnemonic(long long line) {
    return "Pagesmith error: unknown mnemonic on line " + std::to_string(line) + "\n";
}

// Bytes below 0x80 stay as they are; the others become two, the top two bits in the first and the
// low six in the second. So 0xE9 gives 0xC3 0xA9.
std::string utf8(const std::string& latin1) {
    std::string text;
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

Case inNode(const std::string& name, const std::string& text, const std::string& body,
            const std::string& console) {
    // The body gains a line feed because the one that ends the text's last line, before
    // "@endnode", is expected in the page too.
    return {name, "@node M\n" + text + "\n@endnode\n",  {"%G"}, writing("M.html") + console,
            0,    {{"M.html", page("M", body + "\n")}}, {}};
}

Case betweenTwoPages(const std::string& name, const std::string& node, const std::string& prefix,
                     bool refused) {
    // The quotes around a node's name appear in neither its path nor its title. With `node` as "a
    // b" in quotes and the prefix "out/", the page is out/a b.html, titled a b. The path is in
    // UTF-8, while the title keeps the guide's bytes.
    std::string unquoted = node;
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    const std::string path = prefix + utf8(unquoted) + ".html";
    Case c{
        name,
        "@node ok\nfine\n@endnode\n@node " + node + "\nx\n@endnode\n@node after\ny\n@endnode\n",
        {"%G", prefix},
        writing(prefix + "ok.html") + (refused ? cantCreate(path) : writing(path)) +
            writing(prefix + "after.html"),
        refused ? 1 : 0,
        {{prefix + "ok.html", page("ok", "fine\n")}, {prefix + "after.html", page("after", "y\n")}},
        {}};
    // A refused name leaves no file, so the case then expects just the two neighbours, with the
    // warning on the console and exit status 1.
    if (!refused) {
        c.files.push_back({path, page(unquoted, "x\n")});
    }
    return c;
}

std::string anchor(const std::string& address, const std::string& label) {
    return " <A HREF=\"" + address + "\">" + label + "</A>";
}

// The message carries its own line feed and fatal adds another, which makes the blank line.
const std::string kReadError = fatal("Pagesmith error: read error.\n");

// One path per line, so that a single string comparison shows which files are missing or extra.
static std::string describe(const std::vector<File>& files) {
    std::string text;
    for (const File& f : files) {
        text += f.path + "\n";
    }
    return text;
}

void checkCase(const Case& c) {
    const std::string why = unsupported(c.conditions);
    if (!why.empty()) {
        // The skip returns from checkCase before a folder is made, so there is nothing to remove.
        GTEST_SKIP() << "needs " << why;
    }
    const std::string folder = makeTempFolder();
    writeFile(folder + "/" + kGuideName, c.guide);
    if (c.conditions.setup) {
        std::vector<char> here(4096);
        ASSERT_NE(getcwd(here.data(), here.size()), nullptr);
        // The setup uses paths relative to the case folder, so the harness itself moves there and
        // back. The old folder must be restored before the run, or later relative paths, such as
        // that of the binary, would resolve elsewhere.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        c.conditions.setup();
        ASSERT_EQ(chdir(here.data()), 0);
    }
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
        // Replaced when it is the whole argument; "%G" inside a longer one is passed on as it
        // stands.
        if (a == "%G") {
            a = kGuideName;
        }
    }
    const Outcome got = runIn(folder, args, c.conditions);

    // A full device, or none, keeps nothing of the console.
    const bool kept =
        c.conditions.console != Console::full && c.conditions.console != Console::closed;
    EXPECT_EQ(got.out, kept ? kBanner + c.console : c.console);
    EXPECT_EQ(got.status, c.status);

    std::vector<File> expected = c.files;
    std::sort(expected.begin(), expected.end(),
              [](const File& a, const File& b) { return a.path < b.path; });
    EXPECT_EQ(describe(got.files), describe(expected)) << "the set of files differs";
    // Contents are compared for paths present on both sides; a path on one side alone has already
    // failed the comparison above.
    for (const File& e : expected) {
        for (const File& g : got.files) {
            if (g.path == e.path) {
                EXPECT_EQ(g.bytes, e.bytes) << "in " << e.path;
            }
        }
    }
    // runIn leaves the guide out of its list, so its bytes are checked separately.
    EXPECT_EQ(readFile(folder + "/" + kGuideName), c.guide) << "the guide was changed";
    removeTree(folder);
}

TEST_P(CaseTest, Run) {
    checkCase(GetParam());
}

} // namespace pagesmith_test
