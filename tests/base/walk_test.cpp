// The run's walk of a path held against the system's own, over a table of shapes: for each
// path, where open(O_CREAT) puts a file and where a file written at the run's landing goes,
// compared by mount, device and inode, or the same error. Each shape is built afresh in a
// folder of its own, in a child process: in a mount namespace of its own where it mounts,
// and as a user without rights where it walks as one. The paths of a shape are walked in
// order through one Lookups, as a run walks its paths.
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/paths.hpp"
#include "temp_folder.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vorlanth::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

// A shape: the tree it is built from, then the paths walked. The tree's lines:
//   dir P | file P | link P -> TEXT | mode P OCTAL
//   links P N -> TEXT        a chain P1 -> P2 -> ... -> PN -> TEXT, each in P's folder
//   bind A B | robind A B | tmpfs P     (mounts: the shape runs in a namespace of its own)
//   fd NAME folder P | fd NAME file P | fd NAME removed P | fd NAME pipe | fd NAME memfd
//   fd NAME socket           a handle kept open, named {NAME} in the paths
//   cwd P                    the current folder
// A path or a text: {root} is the shape's folder (absolute), {NAME} a handle's number.
struct Shape {
    std::string what;
    std::vector<std::string> tree;
    std::vector<std::string> paths;
    bool as_user = false;  // walked as a user with no rights but its own (nobody)
};

bool mounts(const Shape& s) {
    for (const std::string& line : s.tree)
        if (line.starts_with("bind ") || line.starts_with("robind ") || line.starts_with("tmpfs ")) return true;
    return false;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string fill(std::string text, const std::string& root, const std::map<std::string, int>& handles) {
    for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
    for (const auto& [name, h] : handles) {
        const std::string mark = "{" + name + "}";
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), std::to_string(h));
    }
    return text;
}

// Where a file opened for writing is, or why it could not be opened.
struct Where {
    Error error = Error::Unexpected;  // Unexpected: opened
    unsigned long long mount = 0, device = 0, inode = 0;
    bool operator==(const Where&) const = default;
};

std::string said(const Where& w) {
    if (w.error != Error::Unexpected) return std::string(error_name(w.error));
    return "mount " + std::to_string(w.mount) + " file " + std::to_string(w.device) + ":" + std::to_string(w.inode);
}

Where where_open(int fd) {
    if (fd < 0) return {error_from_errno(errno)};
    struct statx sx {};
    Where w;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0) w.error = Error::InputOutput;
    w.mount = sx.stx_mnt_id;
    w.device = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
    w.inode = sx.stx_ino;
    ::close(fd);
    return w;
}

constexpr int write_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Where the system puts a file written at `path`.
Where system_puts(const std::string& path) { return where_open(::open(path.c_str(), write_flags | O_CREAT, 0666)); }

// Where the run puts it: at its landing, found through `names`.
Where run_puts(Lookups& names, const std::string& path) {
    Result<Landing> landing = names.land(cwd(), path);
    if (!landing) return {landing.error()};
    if (landing->nameless())
        return where_open(::open(("/proc/self/fd/" + std::to_string(landing->found.handle)).c_str(), write_flags));
    return where_open(::openat(landing->folder.handle, landing->name.c_str(), write_flags | O_CREAT | O_NOFOLLOW, 0666));
}

// Builds the tree; false, with why, where a line cannot be built.
bool build(const Shape& shape, const std::string& root, std::map<std::string, int>& handles, std::string& why) {
    for (const std::string& line : shape.tree) {
        const std::vector<std::string> w = words(line);
        const auto at = [&](size_t i) { return root + "/" + w.at(i); };
        int r = 0;
        std::error_code ec;
        if (w[0] == "dir") stdfs::create_directories(at(1), ec);
        else if (w[0] == "file") std::ofstream(at(1)) << "old";
        else if (w[0] == "link") r = ::symlink(fill(w.size() > 3 ? w[3] : "", root, handles).c_str(), at(1).c_str());
        else if (w[0] == "links") {
            const int n = std::stoi(w[2]);
            for (int i = 1; i <= n && r == 0; ++i) {
                const std::string next = i < n ? stdfs::path(w[1]).filename().string() + std::to_string(i + 1) : fill(w[4], root, handles);
                r = ::symlink(next.c_str(), (at(1) + std::to_string(i)).c_str());
            }
        } else if (w[0] == "mode") r = ::chmod(at(1).c_str(), static_cast<mode_t>(std::stoi(w[2], nullptr, 8)));
        else if (w[0] == "bind") r = ::mount(at(1).c_str(), at(2).c_str(), nullptr, MS_BIND, nullptr);
        else if (w[0] == "robind") {
            r = ::mount(at(1).c_str(), at(2).c_str(), nullptr, MS_BIND, nullptr);
            if (r == 0) r = ::mount(nullptr, at(2).c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
        } else if (w[0] == "tmpfs") r = ::mount("none", at(1).c_str(), "tmpfs", 0, nullptr);
        else if (w[0] == "cwd") r = ::chdir(at(1).c_str());
        else if (w[0] == "fd") {
            int h = -1;
            if (w[2] == "folder") h = ::open(at(3).c_str(), O_RDONLY | O_DIRECTORY);
            else if (w[2] == "file") h = ::open(at(3).c_str(), O_RDWR);
            else if (w[2] == "removed") {
                h = ::open(at(3).c_str(), O_RDWR);
                if (h >= 0) r = ::unlink(at(3).c_str());
            } else if (w[2] == "pipe") {
                int ends[2];
                if (::pipe(ends) == 0) h = ends[1];  // the reading end stays open, unnamed
            } else if (w[2] == "memfd") h = ::memfd_create("mine", 0);
            else if (w[2] == "socket") {
                int ends[2];
                if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) h = ends[0];
            }
            if (h < 0) r = -1;
            handles[w[1]] = h;
        } else {
            why = "no such line: " + line;
            return false;
        }
        if (r != 0 || ec) {
            why = line + ": " + (ec ? ec.message() : std::string(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

// Runs a shape in a child, and gives one line for each path where the run and the system
// part ("" where they agree), or the line that says why the shape could not be built.
std::vector<std::string> run_shape(const Shape& shape) {
    TempFolder t;
    const std::string root = stdfs::canonical(t.path).string();
    if (shape.as_user) ::chmod(root.c_str(), 0777);
    int out[2];
    if (::pipe(out) != 0) return {"no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        FILE* said_to = ::fdopen(out[1], "w");
        const auto tell = [&](const std::string& line) { std::fprintf(said_to, "%s\n", line.c_str()); };
        std::string why;
        if (mounts(shape) && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
            tell("cannot build: no mount namespace: " + std::string(std::strerror(errno)));
            std::fclose(said_to);
            ::_exit(0);
        }
        std::map<std::string, int> handles;
        if (!build(shape, root, handles, why)) {
            tell("cannot build: " + why);
            std::fclose(said_to);
            ::_exit(0);
        }
        if (shape.as_user) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
                tell("cannot build: cannot become nobody");
                std::fclose(said_to);
                ::_exit(0);
            }
            // A process that changed its user may not look at its own /proc/self otherwise.
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        Lookups names;
        for (const std::string& p : shape.paths) {
            const std::string path = fill(p, root, handles);
            const Where run = run_puts(names, path);
            const Where system = system_puts(path);
            // The run's place once more, now that the system may have made the file.
            const Where run_after = run.error == Error::Unexpected ? run_puts(names, path) : run;
            // A long path is told by its start and its length.
            const std::string shown = p.size() <= 120 ? p : p.substr(0, 60) + "... (" + std::to_string(p.size()) + " bytes)";
            if (system == run_after) tell("");
            else tell(shown + ": the system: " + said(system) + "; the run: " + said(run_after));
        }
        std::fclose(said_to);
        ::_exit(0);
    }
    ::close(out[1]);
    std::vector<std::string> lines;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"the child ended with status " + std::to_string(status)};
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The shapes without mounts or another user.
std::vector<Shape> plain_shapes() {
    const std::string long_name(256, 'n');
    return {
        {"names as they stand",
         {"dir a", "file a/f", "file f"},
         {"{root}/f", "{root}/new", "{root}/a", "{root}/a/", "{root}/new/", "{root}/f/", "{root}/a/.", "{root}/a/..",
          "{root}/.", "{root}/f/x", "{root}/missing/x", "{root}/missing/x/", "{root}//a//f", "{root}/./a/./g",
          "{root}/a/../a/f", "{root}/f/.", "{root}/" + long_name, "{root}/a/" + long_name + "/x"}},
        {"relative paths from the current folder",
         {"dir a/b", "file a/b/f", "link a/l -> b", "cwd a"},
         {"b/f", "l/f", "l/new", "./l/../b/g", "..", "../a/b/h", "l"}},
        {"a link at the end",
         {"dir a", "file f", "file a/g", "link l1 -> f", "link l2 -> {root}/f", "links c 3 -> f", "link dg -> newfile",
          "link dg2 -> nowhere/x", "link lf -> a", "link lp -> a/../a/g", "link lr -> a/../x2", "link loop -> loop",
          "link empty-dir -> a/missing"},
         {"{root}/l1", "{root}/l2", "{root}/c1", "{root}/dg", "{root}/dg2", "{root}/lf", "{root}/lp", "{root}/lr",
          "{root}/loop", "{root}/empty-dir"}},
        {"a link's text that ends in /",
         {"dir a", "dir b", "file b/file.png", "file t.txt", "link lfile -> b/file.png/", "link lt -> t.txt/",
          "link ld -> a/", "link lnew -> new/", "link lmid -> a/", "link lslash -> b//"},
         {"{root}/lfile", "{root}/lt", "{root}/ld", "{root}/lnew", "{root}/lmid/x", "{root}/lslash/file.png",
          "{root}/lt/", "{root}/ld/"}},
        {"links in the middle of a path",
         {"dir a/b", "file a/b/f", "link l -> a", "link lb -> a/b", "link la -> {root}/a", "link up -> a/b/..",
          "link a/b/back -> ../../l"},
         {"{root}/l/b/f", "{root}/lb/f", "{root}/la/b/new", "{root}/up/b/f", "{root}/lb/../b/f", "{root}/lb/back/b/f",
          "{root}/l/../l/b/g"}},
        {"the count of links over the whole walk",
         {"dir a", "file a/f", "links fl 10 -> a", "links e 3 -> fl1/f", "links a/g 3 -> f", "links m 30 -> a", "links n 10 -> m1/f",
          "links o 11 -> m1/f", "links p 40 -> a/f", "links q 41 -> a/f", "links r 40 -> a", "links s 41 -> a"},
         {"{root}/fl1/f", "{root}/e1", "{root}/fl1/g1", "{root}/n1", "{root}/o1", "{root}/p1", "{root}/q1", "{root}/r1/new",
          "{root}/s1/new", "{root}/r1/f"}},
        {"the length of a path: 4,095 bytes, 4,096 and more",
         {"dir t/b", "cwd ."},
         {"t/b/" + repeated("./", 2043) + "x.png", "t/b/" + repeated("./", 2043) + "xy.png",
          "t/b/" + repeated("./", 2044) + "x.png", "{root}/t/b/" + repeated("./", 2048) + "x.png"}},
        {"links of /proc: a handle on a folder, a file, a removed file, a pipe, a memfd, a socket",
         {"dir a", "file a/f", "file a/gone", "fd A folder a", "fd F file a/f", "fd R removed a/gone", "fd P pipe",
          "fd M memfd", "fd S socket", "cwd a"},
         {"/proc/self/fd/{A}/h.txt", "/dev/fd/{A}/../x", "/proc/self/fd/{F}", "/dev/fd/{F}", "/proc/self/fd/{R}",
          "/dev/fd/{R}", "/proc/self/fd/{P}", "/dev/fd/{M}", "/proc/self/fd/{S}", "/proc/self/cwd/h2.txt",
          "/proc/self/cwd", "/proc/self/fd/{A}", "/proc/self/fd/{F}/x", "/proc/self/fd/99999"}},
    };
}

// The shapes with mounts or another user.
std::vector<Shape> privileged_shapes() {
    return {
        {"two mounts of one folder",
         {"dir P1/A", "dir P2/B", "bind P1/A P2/B"},
         {"{root}/P1/A/../s.png", "{root}/P2/B/../h.txt", "{root}/P2/B/x", "{root}/P1/A/x"}},
        {"a read-only mount of a folder, after the folder",
         {"dir d/sub", "dir ro", "robind d ro"},
         {"{root}/d/sub/s.txt", "{root}/ro/sub/h.txt"}},
        {"a read-only mount of a folder, before the folder",
         {"dir d/sub", "dir ro", "robind d ro"},
         {"{root}/ro/sub/h.txt", "{root}/d/sub/s.txt"}},
        {"a folder mounted over in one mount of two",
         {"dir P1/A/sub", "dir P2/B", "bind P1/A P2/B", "tmpfs P1/A/sub"},
         {"{root}/P2/B/sub/x", "{root}/P1/A/sub/x", "{root}/P1/A/sub/../y", "{root}/P2/B/sub/../y"}},
        {"a link to a mount's root and up from it",
         {"dir P1/A", "dir P2/B", "bind P1/A P2/B", "link l -> P2/B", "link m -> P1/A"},
         {"{root}/l/../x", "{root}/m/../x", "{root}/l/y", "{root}/m/y"}},
        {"a folder the user cannot search, reached through /proc",
         {"dir locked/sub", "mode locked/sub 777", "mode locked 700", "fd L folder locked/sub", "cwd locked/sub"},
         {"/proc/self/fd/{L}/h.txt", "/proc/self/cwd/h2.txt", "/dev/fd/{L}/../x", "{root}/locked/sub/h3.txt"},
         true},
        {"a folder the user may write and search but not read",
         {"dir w", "mode w 733"},
         {"{root}/w/out.png"},
         true},
    };
}

// Runs the shapes; each path where the run and the system part is a failure. Prints how
// many paths agree, for the record.
void hold_against_the_system(const std::vector<Shape>& shapes) {
    size_t paths = 0, agreed = 0;
    for (const Shape& shape : shapes) {
        const std::vector<std::string> lines = run_shape(shape);
        if (lines.size() == 1 && lines[0].starts_with("cannot build")) {
            ADD_FAILURE() << shape.what << ": " << lines[0];
            continue;
        }
        ASSERT_EQ(lines.size(), shape.paths.size()) << shape.what << ": " << (lines.empty() ? "" : lines[0]);
        for (const std::string& line : lines) {
            ++paths;
            if (line.empty()) ++agreed;
            else ADD_FAILURE() << shape.what << ": " << line;
        }
    }
    std::printf("%zu shapes, %zu paths, %zu where the run goes where the system goes\n", shapes.size(), paths, agreed);
}

TEST(Walk, GoesWhereTheSystemGoes) { hold_against_the_system(plain_shapes()); }

// Mounts need a mount namespace, and another user the right to become one: root's.
TEST(Walk, GoesWhereTheSystemGoesThroughMountsAndAsAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounts and another user need root";
    hold_against_the_system(privileged_shapes());
}

// The names hold at most held_bound() handles however many folders a run walks through,
// and a folder whose handle went is found again by its name, where it must be the one
// looked at.
TEST(Walk, HandlesStayWithinTheirBoundAndAFolderLetGoIsTheSameWhenFoundAgain) {
    TempFolder t;
    const std::string root = stdfs::canonical(t.path).string();
    constexpr size_t deep = Lookups::most_held * 3;
    std::string path = root;
    for (size_t i = 0; i < deep; ++i) path += "/d";
    stdfs::create_directories(path);
    stdfs::create_directories(root + "/e");
    Lookups names;
    Result<Landing> at_bottom = names.land(cwd(), path + "/x");
    ASSERT_TRUE(at_bottom);
    EXPECT_LE(names.handles_held(), names.held_bound());
    // Up again to the top and down: every folder found again is the one looked at.
    Result<Landing> up = names.land(cwd(), path + "/" + repeated("../", deep) + "y");
    ASSERT_TRUE(up);
    EXPECT_EQ(stdfs::canonical("/proc/self/fd/" + std::to_string(up->folder.handle)).string(), root);
    EXPECT_LE(names.handles_held(), names.held_bound());
    // A folder whose handle went, moved away and another put at its name: the walk does not
    // go into the other.
    stdfs::rename(root + "/d", root + "/d-moved");
    stdfs::create_directories(root + "/d/d");
    Result<Landing> again = names.land(cwd(), root + "/d/d/z");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), Error::PathAlreadyExists);
    // Names looked up anew see the folder that is there now.
    Lookups anew;
    EXPECT_TRUE(anew.land(cwd(), root + "/d/d/z"));
}

// How many handles the names hold under the system's limit on a process's descriptors:
// all but those kept for the rest of the run, within their least and most.
TEST(Walk, TheHandlesHeldFollowTheSystemsLimit) {
    const struct {
        unsigned long long limit;
        size_t held;
    } cases[] = {
        {0, Lookups::least_held},
        {Lookups::kept_for_the_run, Lookups::least_held},
        {Lookups::kept_for_the_run + Lookups::least_held + 1, Lookups::least_held + 1},
        {32, 32 - Lookups::kept_for_the_run},
        {64, 64 - Lookups::kept_for_the_run},
        {Lookups::most_held + Lookups::kept_for_the_run, Lookups::most_held},
        {1024, Lookups::most_held},
        {RLIM_INFINITY, Lookups::most_held},
    };
    for (const auto& c : cases) EXPECT_EQ(Lookups::held_under(c.limit), c.held) << c.limit;
}

// Runs `walk` in a child process whose descriptors the system limits to `limit`: what it
// says ("" where all went well), or how the child ended.
std::string under_limit(rlim_t limit, const std::function<std::string()>& walk) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The child's own handles: the three streams and the pipe it answers on.
        ::close_range(3, static_cast<unsigned>(out[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(out[1]) + 1, ~0u, 0);
        const rlimit bound{limit, limit};
        std::string said = ::setrlimit(RLIMIT_NOFILE, &bound) == 0 ? walk() : "no limit";
        const ssize_t n = ::write(out[1], said.data(), said.size());
        ::_exit(n == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return said + " (the child ended with status " + std::to_string(status) + ")";
    return said;
}

// Under a limit of 32 descriptors a walk goes through 70 folders, each of them twice (in
// and up again), and through 70 more down one path; and where the rest of the process has
// taken every descriptor left, the names let go of theirs to walk on.
TEST(Walk, AWalkGoesThroughMoreFoldersThanTheSystemLetsItHold) {
    TempFolder t;
    const std::string root = stdfs::canonical(t.path).string();
    std::string across = root, down = root, other = root;
    for (int i = 0; i < 70; ++i) {
        stdfs::create_directories(root + "/s" + std::to_string(i));
        across += "/s" + std::to_string(i) + "/..";
        down += "/x";
        other += "/y";
    }
    stdfs::create_directories(down);
    stdfs::create_directories(other);
    const std::string said = under_limit(32, [&]() -> std::string {
        Lookups names;
        for (const std::string& path : {across + "/a.png", down + "/b.png"}) {
            const Result<Landing> landing = names.land(cwd(), path);
            if (!landing) return std::string(error_name(landing.error())) + " for " + path.substr(root.size());
            if (landing->folder_path + "/" + landing->name != path) return "landed at " + landing->name;
            if (names.handles_held() > names.held_bound()) return "held " + std::to_string(names.handles_held());
        }
        if (names.held_bound() != 32 - Lookups::kept_for_the_run) return "bound " + std::to_string(names.held_bound());
        // Every descriptor taken: a walk through 70 folders not looked at yet lets go of the
        // names' handles as it needs them.
        std::vector<int> taken;
        for (int h; (h = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(h);
        const Result<Landing> last = names.land(cwd(), other + "/c.png");
        if (!last) return std::string(error_name(last.error())) + " with no descriptor left";
        if (last->folder_path + "/" + last->name != other + "/c.png") return "landed at " + last->name;
        return "";
    });
    EXPECT_EQ(said, "");
}

}
}
