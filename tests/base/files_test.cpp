#include "base/files.hpp"
#include "base/unfinished.hpp"
#include "file_keys.hpp"
#include "temp_folder.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlanth::fs {
namespace {

constexpr WriteKey key = testing::FileKeys::write;

namespace stdfs = std::filesystem;

using testing::TempFolder;

void put(const stdfs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string get(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const stdfs::path& p) {
    std::vector<std::string> out;
    for (auto& e : stdfs::directory_iterator(p)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Files, ReadLimitRefusesAFileOfExactlyTheLimit) {
    TempFolder t;
    struct Case {
        size_t size;
        size_t limit;
        bool read;
    };
    for (Case c : {Case{0, 1, true}, Case{9, 10, true}, Case{10, 10, false}, Case{11, 10, false},
                   Case{5000, 5001, true}, Case{5001, 5001, false}, Case{1048575, 1048576, true},
                   Case{1048576, 1048576, false}}) {
        put(t.path / "f", std::string(c.size, 'x'));
        auto dir = open_dir(cwd(), t.path.string());
        ASSERT_TRUE(dir);
        auto bytes = read_file(*dir, "f", c.limit);
        if (c.read) {
            ASSERT_TRUE(bytes) << c.size << " of " << c.limit;
            EXPECT_EQ(bytes->size(), c.size);
        } else {
            ASSERT_FALSE(bytes) << c.size << " of " << c.limit;
            EXPECT_EQ(bytes.error(), Error::StreamTooLong);
        }
    }
}

// A file longer than the size it reports grows the buffer as it is read, under the same
// limit: a pipe reports none. Both kinds of buffer hold the bytes in order.
TEST(Files, ReadGrowsPastTheReportedSizeUpToTheLimit) {
    struct Case {
        size_t size;
        size_t limit;
        bool read;
    };
    for (Case c : {Case{0, 1, true}, Case{4096, 4097, true}, Case{4097, 4097, false}, Case{10000, 10001, true},
                   Case{10000, 10000, false}, Case{10000, 5000, false}}) {
        std::string text(c.size, '\0');
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 % 251);
        const auto check = [&]<class Bytes>() {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
            ::close(ends[1]);
            const File reading(ends[0]);
            Result<Bytes> bytes = read_to_end<Bytes>(reading, c.limit);
            if (c.read) {
                ASSERT_TRUE(bytes) << c.size << " of " << c.limit;
                EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text) << c.size;
            } else {
                ASSERT_FALSE(bytes) << c.size << " of " << c.limit;
                EXPECT_EQ(bytes.error(), Error::StreamTooLong);
            }
        };
        check.template operator()<std::vector<unsigned char>>();
        check.template operator()<ReadBytes>();
    }
}

TEST(Files, OpenAndReadFailuresAreErrorValues) {
    TempFolder t;
    stdfs::create_directory(t.path / "sub");
    put(t.path / "plain", "x");
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    EXPECT_EQ(read_file(*dir, "missing", 100).error(), Error::FileNotFound);
    EXPECT_EQ(read_file(*dir, "sub", 100).error(), Error::IsDir);
    EXPECT_EQ(open_dir(*dir, "plain").error(), Error::NotDir);
    EXPECT_EQ(open_dir(*dir, "missing").error(), Error::FileNotFound);
    EXPECT_EQ(read_file(*dir, std::string_view("pl\0in", 5), 100).error(), Error::BadPathName);
}

// Only regular files are read, and refusing the others never waits: opening a named pipe
// for reading would wait for a writer for ever (the alarm ends a test that hangs).
TEST(Files, OnlyRegularFilesAreReadAndNoneBlocks) {
    TempFolder t;
    put(t.path / "plain", "x");
    ASSERT_EQ(::mkfifo((t.path / "pipe").c_str(), 0600), 0);
    stdfs::create_symlink(t.path / "pipe", t.path / "link-to-pipe");
    stdfs::create_symlink(t.path / "plain", t.path / "link-to-plain");
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    ::alarm(20);
    EXPECT_EQ(read_file(*dir, "pipe", 100).error(), Error::NotRegularFile);
    EXPECT_EQ(read_file(*dir, "link-to-pipe", 100).error(), Error::NotRegularFile);
    EXPECT_EQ(read_file(cwd(), "/dev/null", 100).error(), Error::NotRegularFile);
    EXPECT_EQ(open_file(*dir, "pipe").error(), Error::NotRegularFile);
    ::alarm(0);
    auto linked = read_file(*dir, "link-to-plain", 100);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->size(), 1u);
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    TempFolder t;
    stdfs::create_directories(t.path / "a" / "b");
    put(t.path / "a" / "b" / "f.zon", "old");
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    ASSERT_TRUE(write_file_atomically(key, *dir, "a/b/f.zon", std::string_view("new text")));
    EXPECT_EQ(get(t.path / "a" / "b" / "f.zon"), "new text");
    EXPECT_EQ(names_in(t.path / "a" / "b"), std::vector<std::string>{"f.zon"});
    ASSERT_TRUE(write_file_atomically(key, *dir, "top", std::string_view("")));
    EXPECT_EQ(get(t.path / "top"), "");
}

// A file kept aside hands back its mode and owner, and the file made where none is takes
// them; a file that is there keeps its own, and without them a new file has the mode
// 0666 less the umask.
TEST(Files, AFileMadeWhereOneWasKeptAsideTakesItsModeAndOwner) {
    TempFolder t;
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    put(t.path / "f", "private");
    ASSERT_EQ(::chmod((t.path / "f").c_str(), 0640), 0);
    Ownership moved;
    ASSERT_EQ(keep_aside(key, *dir, "f", KeptCopy::bad, &moved), "f.bad");
    EXPECT_EQ(moved.mode, 0640u);
    EXPECT_EQ(moved.uid, ::geteuid());
    EXPECT_EQ(ownership_of(*dir, "f.bad"), moved);
    EXPECT_EQ(ownership_of(*dir, "f").error(), Error::FileNotFound);
    ASSERT_TRUE(write_file_atomically(key, *dir, "f", std::string_view("new"), nullptr, &moved));
    EXPECT_EQ(ownership_of(*dir, "f"), moved);
    // A file in place keeps its own mode whatever is given.
    ASSERT_EQ(::chmod((t.path / "f").c_str(), 0604), 0);
    ASSERT_TRUE(write_file_atomically(key, *dir, "f", std::string_view("newer"), nullptr, &moved));
    EXPECT_EQ(ownership_of(*dir, "f")->mode, 0604u);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    ASSERT_TRUE(write_file_atomically(key, *dir, "g", std::string_view("plain")));
    EXPECT_EQ(ownership_of(*dir, "g")->mode, 0666u & ~umask);
    EXPECT_FALSE(read_only(*ownership_of(*dir, "g")));
    EXPECT_TRUE(read_only(Ownership{.mode = 0555, .uid = 0, .gid = 0}));
}

TEST(Files, FailedAtomicWriteKeepsTheOldFileAndRemovesTheTemporary) {
    TempFolder t;
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    // The rename fails: the destination is a folder that is not empty.
    stdfs::create_directories(t.path / "dest" / "inside");
    auto renamed = write_file_atomically(key, *dir, "dest", std::string_view("bytes"));
    ASSERT_FALSE(renamed);
    EXPECT_TRUE(renamed.error() == Error::IsDir || renamed.error() == Error::DirNotEmpty)
        << error_name(renamed.error());
    EXPECT_EQ(names_in(t.path), std::vector<std::string>{"dest"});

    // The destination's folder is a plain file.
    put(t.path / "saves", "keep me");
    EXPECT_EQ(write_file_atomically(key, *dir, "saves/x.zon", std::string_view("y")).error(), Error::NotDir);
    EXPECT_EQ(get(t.path / "saves"), "keep me");
}

TEST(Files, AtomicWriteThatFailsWhileWritingKeepsTheOldFile) {
    // The file size limit makes the write itself fail after the temporary file exists.
    TempFolder t;
    put(t.path / "f", "the old contents");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto dir = open_dir(cwd(), t.path.string());
        if (!dir) ::_exit(2);
        auto done = write_file_atomically(key, *dir, "f", std::string_view(std::string(100000, 'z')));
        ::_exit(!done && done.error() == Error::FileTooBig ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get(t.path / "f"), "the old contents");
    EXPECT_EQ(names_in(t.path), std::vector<std::string>{"f"});
}

// Temporaries put in place as one: all of them, or, when one cannot go, none (those put
// already are taken back), with every temporary gone either way.
TEST(Files, TemporariesGoInPlaceAllOrNone) {
    // The third cannot go: its temporary is gone, or a folder stands in its file's place.
    for (const bool folder_in_place : {false, true}) {
        TempFolder t;
        stdfs::create_directories(t.path / "one");
        put(t.path / "one" / "a.txt", "old a");  // replaced
        put(t.path / "c.txt", "old c");
        auto dir = open_dir(cwd(), t.path.string());
        ASSERT_TRUE(dir);
        Result<Temporary> a = create_temporary(key, *dir, "one/a.txt");
        Result<Temporary> b = create_temporary(key, *dir, "b.txt");  // made
        Result<Temporary> c = create_temporary(key, *dir, "c.txt");
        ASSERT_TRUE(a && b && c);
        for (Temporary* temporary : {&*a, &*b, &*c}) {
            ASSERT_TRUE(write_all(temporary->file, std::span(reinterpret_cast<const unsigned char*>("new"), 3)));
            ASSERT_TRUE(close_written(temporary->file));
        }
        if (folder_in_place) {
            stdfs::remove(t.path / "c.txt");
            stdfs::create_directories(t.path / "c.txt" / "inside");
        } else {
            stdfs::remove(t.path / c->name);
        }
        Temporary* all[] = {&*a, &*b, &*c};
        size_t failed = 9;
        const Status placed = place_temporaries(all, failed);
        ASSERT_FALSE(placed);
        EXPECT_EQ(placed.error(), folder_in_place ? Error::IsDir : Error::FileNotFound);
        EXPECT_EQ(failed, 2u);
        EXPECT_EQ(get(t.path / "one" / "a.txt"), "old a");
        EXPECT_EQ(names_in(t.path / "one"), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"c.txt", "one"}));
    }

    // All of them can go: each destination holds its new file, and nothing else is left.
    TempFolder t;
    put(t.path / "a.txt", "old a");
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    Result<Temporary> a = create_temporary(key, *dir, "a.txt");
    Result<Temporary> b = create_temporary(key, *dir, "b.txt");
    ASSERT_TRUE(a && b);
    for (Temporary* temporary : {&*a, &*b}) {
        ASSERT_TRUE(write_all(temporary->file, std::span(reinterpret_cast<const unsigned char*>("new"), 3)));
        ASSERT_TRUE(close_written(temporary->file));
    }
    Temporary* both[] = {&*a, &*b};
    size_t failed = 9;
    ASSERT_TRUE(place_temporaries(both, failed));
    EXPECT_EQ(get(t.path / "a.txt"), "new");
    EXPECT_EQ(get(t.path / "b.txt"), "new");
    EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"a.txt", "b.txt"}));
    // A temporary still open is not whole: none goes.
    Result<Temporary> open = create_temporary(key, *dir, "a.txt");
    ASSERT_TRUE(open);
    Temporary* one[] = {&*open};
    EXPECT_EQ(place_temporaries(one, failed), fail(Error::WriteFailed));
    EXPECT_EQ(get(t.path / "a.txt"), "new");
    EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(Files, MakePathRenameDeleteAndList) {
    TempFolder t;
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    ASSERT_TRUE(make_path(key, *dir, "saves/packs"));
    ASSERT_TRUE(make_path(key, *dir, "saves/packs/"));  // existing folders are accepted
    EXPECT_TRUE(stdfs::is_directory(t.path / "saves" / "packs"));
    put(t.path / "file", "1");
    EXPECT_EQ(make_path(key, *dir, "file/below").error(), Error::NotDir);

    ASSERT_TRUE(rename_file(key, *dir, "file", "saves/moved"));
    EXPECT_EQ(get(t.path / "saves" / "moved"), "1");
    EXPECT_EQ(rename_file(key, *dir, "file", "other").error(), Error::FileNotFound);
    ASSERT_TRUE(delete_file(key, *dir, "saves/moved"));
    EXPECT_EQ(delete_file(key, *dir, "saves/moved").error(), Error::FileNotFound);
    EXPECT_EQ(delete_dir(key, *dir, "saves").error(), Error::DirNotEmpty);
    ASSERT_TRUE(delete_dir(key, *dir, "saves/packs"));
    EXPECT_FALSE(stdfs::exists(t.path / "saves" / "packs"));

    stdfs::create_directory(t.path / "b");
    put(t.path / "0", "");
    stdfs::create_directory_symlink(t.path / "b", t.path / "link");
    auto listing = list_dir(*dir);
    ASSERT_TRUE(listing);
    std::vector<std::pair<std::string, bool>> got;
    for (auto& e : *listing) got.emplace_back(e.name, e.is_dir);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"0", false}, {"b", true}, {"link", true}, {"saves", true}}));
}

// A folder's lock belongs to the open folder and every duplicate of its handle: a second
// opening of the same folder is refused until the last of them closes.
TEST(Files, AFolderLockIsHeldByItsHandleAndItsDuplicates) {
    TempFolder t;
    auto first = open_dir(cwd(), t.path.string());
    auto second = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(try_lock_dir(*first), DirLock::held);
    EXPECT_EQ(try_lock_dir(*second), DirLock::held_elsewhere);
    auto copy = duplicate_dir(*first);
    ASSERT_TRUE(copy);
    EXPECT_EQ(try_lock_dir(*copy), DirLock::held);  // the same lock, taken again
    *first = Dir{};
    EXPECT_EQ(try_lock_dir(*second), DirLock::held_elsewhere);
    *copy = Dir{};
    EXPECT_EQ(try_lock_dir(*second), DirLock::held);
    EXPECT_FALSE(duplicate_dir(Dir{}));  // a closed handle has nothing to share
    EXPECT_EQ(try_lock_dir(Dir{}), fail(Error::Unexpected));  // EBADF: a failure of its own
}

// What try_lock_dir gives for `dir` when the system's lock call fails with `err`: a child
// process whose every flock fails so (a seccomp filter: no privilege needed) makes the
// attempt and exits with the outcome. None when the system takes no such filter.
std::optional<Result<DirLock>> lock_attempt_failing_with(const Dir& dir, int err) {
    constexpr int outcome_error = 100, no_filter = 255;  // exit codes past the DirLock values
    static_assert(outcome_error + static_cast<int>(Error::Unexpected) < no_filter);
    const pid_t child = ::fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(err) & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{.len = std::size(filter), .filter = filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(no_filter);
        const Result<DirLock> got = try_lock_dir(dir);
        ::_exit(got ? static_cast<int>(*got) : outcome_error + static_cast<int>(got.error()));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == no_filter)
        return std::nullopt;
    const int code = WEXITSTATUS(status);
    if (code >= outcome_error) return fail(static_cast<Error>(code - outcome_error));
    return static_cast<DirLock>(code);
}

// Only "another holds it" and "no locks here" are outcomes of a failed lock attempt; any
// other cause is an error.
TEST(Files, ALockAttemptThatFailsIsHeldElsewhereNoLocksOrAnError) {
    TempFolder t;
    const auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    const struct Case {
        int err;
        Result<DirLock> outcome;
    } cases[] = {
        {EWOULDBLOCK, DirLock::held_elsewhere},
        {ENOLCK, DirLock::no_locks},
        {EOPNOTSUPP, DirLock::no_locks},
        {ENOSYS, DirLock::no_locks},
        {EBADF, fail(Error::Unexpected)},
        {EINVAL, fail(Error::BadPathName)},
        {EIO, fail(Error::InputOutput)},
        {EACCES, fail(Error::AccessDenied)},
    };
    for (const Case& c : cases) {
        const std::optional<Result<DirLock>> got = lock_attempt_failing_with(*dir, c.err);
        if (!got) GTEST_SKIP() << "this system takes no seccomp filter";
        EXPECT_EQ(*got, c.outcome) << std::strerror(c.err);
    }
    EXPECT_EQ(try_lock_dir(*dir), DirLock::held) << "the children's attempts took nothing";
}

TEST(Files, CreateFileWritesAndTruncates) {
    TempFolder t;
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    put(t.path / "out", "a much longer old text");
    {
        auto file = create_file(key, *dir, "out");
        ASSERT_TRUE(file);
        std::string_view text = "short";
        ASSERT_TRUE(write_all(*file, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size())));
    }
    EXPECT_EQ(get(t.path / "out"), "short");
    EXPECT_EQ(create_file(key, *dir, "no/such/folder").error(), Error::FileNotFound);
}

// What another step leaves unfinished (a folder being filled, say) goes with the output
// files' temporaries when an ending signal stops the process.
TEST(Files, AListedCleanUpRunsOnAnEndingSignal) {
    TempFolder t;
    put(t.path / "unfinished", "half");
    static std::string unfinished;
    unfinished = (t.path / "unfinished").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (list_unfinished_clean_up([] { ::unlink(unfinished.c_str()); }) < 0) ::_exit(1);
        ::raise(SIGTERM);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(stdfs::exists(t.path / "unfinished"));
}

// Two names of one file, a link to it and the file itself have one identity.
TEST(Files, FileIdsTellFilesApart) {
    TempFolder t;
    put(t.path / "a", "a");
    put(t.path / "b", "a");
    stdfs::create_hard_link(t.path / "a", t.path / "hard");
    stdfs::create_symlink("a", t.path / "soft");
    // The identity of the file a path opens, as the pack loader takes it of a member.
    const auto id_of_path = [](const stdfs::path& path) -> Result<FileId> {
        const Result<File> opened = open_file(cwd(), path.string());
        if (!opened) return fail(opened.error());
        return file_id(*opened);
    };
    const Result<FileId> a = id_of_path(t.path / "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(id_of_path(t.path / "hard"), a);
    EXPECT_EQ(id_of_path(t.path / "soft"), a);
    EXPECT_NE(id_of_path(t.path / "b"), a);
    EXPECT_EQ(id_of_path(t.path / "missing"), fail(Error::FileNotFound));
}

// The entries of a folder as they stand (a link is not followed), moved without replacing
// anything, swapped, and removed as a tree by the signal handler's removal.
TEST(Files, EntriesMovesAndSwaps) {
    TempFolder t;
    put(t.path / "a", "one");
    put(t.path / "b", "two");
    stdfs::create_directories(t.path / "tree/deep/deeper");
    put(t.path / "tree/deep/deeper/f", "x");
    stdfs::create_symlink("a", t.path / "link");
    stdfs::create_directory_symlink("tree", t.path / "folder-link");
    auto dir = open_dir(cwd(), t.path.string());
    ASSERT_TRUE(dir);
    struct Case {
        const char* name;
        EntryKind kind;
    };
    for (const Case& c : {Case{"a", EntryKind::file}, Case{"tree", EntryKind::folder}, Case{"link", EntryKind::link}}) {
        Result<Entry> entry = entry_of(*dir, c.name);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->kind, c.kind) << c.name;
    }
    EXPECT_EQ(entry_of(*dir, "missing").error(), Error::FileNotFound);
    EXPECT_EQ(read_link(*dir, "link"), "a");
    EXPECT_TRUE(open_dir_entry(*dir, "tree"));
    EXPECT_EQ(open_dir_entry(*dir, "folder-link").error(), Error::NotDir);
    EXPECT_EQ(open_file_entry(*dir, "link").error(), Error::SymLinkLoop);

    EXPECT_EQ(move_without_replacing(key, *dir, "a", *dir, "b").error(), Error::PathAlreadyExists);
    ASSERT_TRUE(swap_names(key, *dir, "a", "b"));
    EXPECT_EQ(get(t.path / "a"), "two");
    EXPECT_EQ(get(t.path / "b"), "one");
    ASSERT_TRUE(move_without_replacing(key, *dir, "a", *dir, "c"));
    EXPECT_EQ(get(t.path / "c"), "two");

    remove_tree_signal_safe(key, dir->handle, "tree");
    EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"b", "c", "folder-link", "link"}));
}

// Where a file written at a path lands: a link at its end followed (a relative one from its
// own folder, chains, one whose target is not there) to the folder that holds the file,
// held, and its name there; the folders on the way as the system takes them, and a link's
// text that ends in "/" names a folder, as a path's own "/" does.
TEST(Files, LandFollowsTheLinkAtTheEndToTheFolderThatHoldsTheFile) {
    TempFolder t;
    const std::string root = stdfs::canonical(t.path).string();
    stdfs::create_directories(t.path / "d/saves/packs");
    put(t.path / "d/file", "x");
    stdfs::create_directories(t.path / "l");
    stdfs::create_directory_symlink("../d/saves/packs", t.path / "l/pk");
    stdfs::create_symlink("c2", t.path / "l/c1");
    stdfs::create_symlink(root + "/d/saves/", t.path / "l/c2");
    stdfs::create_symlink("../gone/settings.zon", t.path / "d/settings.zon");
    stdfs::create_symlink("saves/builtin.zon", t.path / "d/packs-link");
    stdfs::create_symlink("loop", t.path / "loop");
    const auto folder_of = [&](const char* path) { return stdfs::canonical(t.path / path).string(); };
    const struct {
        const char* path;
        Result<std::pair<std::string, std::string>> lands;  // the folder, canonical, and the name
    } cases[] = {
        {"d/saves/packs/mine.zon", std::pair{folder_of("d/saves/packs"), std::string("mine.zon")}},
        {"l/pk/mine.zon", std::pair{folder_of("d/saves/packs"), std::string("mine.zon")}},
        {"l/pk/../../x.png", std::pair{folder_of("d"), std::string("x.png")}},
        {"l/c1", fail(Error::IsDir)},
        {"d/packs-link", std::pair{folder_of("d/saves"), std::string("builtin.zon")}},
        {"d/settings.zon", fail(Error::FileNotFound)},
        {"d/new/../x", fail(Error::FileNotFound)},
        {"d/file/x", fail(Error::NotDir)},
        {"loop", fail(Error::SymLinkLoop)},
        {"d/saves/", fail(Error::IsDir)},
        {"d/..", fail(Error::IsDir)},
    };
    for (const auto& c : cases) {
        Result<Landing> landed = land(cwd(), root + "/" + c.path);
        ASSERT_EQ(landed.has_value(), c.lands.has_value()) << c.path;
        if (!landed) {
            EXPECT_EQ(landed.error(), c.lands.error()) << c.path;
            continue;
        }
        EXPECT_EQ(stdfs::canonical("/proc/self/fd/" + std::to_string(landed->folder.handle)).string(), c.lands->first)
            << c.path;
        EXPECT_EQ(landed->name, c.lands->second) << c.path;
    }
    // A relative path keeps its folder relative; the folder stays the one found when its
    // name is given to another.
    const std::string here = stdfs::current_path().string();
    stdfs::current_path(t.path);
    Result<Landing> relative = land(cwd(), "l/pk/new.zon");
    stdfs::current_path(here);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->folder_path, "l/pk");
    stdfs::rename(t.path / "d/saves", t.path / "d/saves-moved");
    EXPECT_EQ(stdfs::canonical("/proc/self/fd/" + std::to_string(relative->folder.handle)).string(),
              folder_of("d/saves-moved/packs"));
}

// The names of a run's paths are each looked up once: a link turned, or a folder moved and
// another made in its place, after a path went through it leaves every later path of the
// same Lookups going where the first look found, a link at a path's end included. Names
// looked up anew see them as they are.
TEST(Files, EveryPathThroughANameGoesWhereItsFirstLookFound) {
    TempFolder t;
    const std::string root = stdfs::canonical(t.path).string();
    for (const char* folder : {"a/sub", "b/sub"}) stdfs::create_directories(t.path / folder);
    put(t.path / "a/f", "a");
    put(t.path / "b/f", "b");
    stdfs::create_directory_symlink("a", t.path / "l");
    stdfs::create_symlink("a/f", t.path / "lf");
    const auto held_at = [](int handle) { return stdfs::canonical("/proc/self/fd/" + std::to_string(handle)).string(); };
    const auto inode_of = [](const stdfs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return static_cast<unsigned long long>(st.st_ino);
    };
    const unsigned long long a_f = inode_of(t.path / "a/f"), a_sub = inode_of(t.path / "a/sub");

    Lookups names;
    Result<Dir> data = names.hold_dir(cwd(), root + "/l");
    ASSERT_TRUE(data);
    ASSERT_TRUE(names.land(cwd(), root + "/lf"));
    // Both links turned to b, and the folder a moved away with a new one at its name.
    for (const char* link : {"l", "lf"}) stdfs::remove(t.path / link);
    stdfs::create_directory_symlink("b", t.path / "l");
    stdfs::create_symlink("b/f", t.path / "lf");
    stdfs::rename(t.path / "a", t.path / "a-moved");
    stdfs::create_directories(t.path / "a");
    EXPECT_EQ(held_at(data->handle), root + "/a-moved");
    for (const char* path : {"/l/f", "/lf", "/a/f"}) {
        Result<Landing> landed = names.land(cwd(), root + path);
        ASSERT_TRUE(landed) << path;
        EXPECT_EQ(held_at(landed->folder.handle), root + "/a-moved") << path;
        EXPECT_EQ(landed->name, "f") << path;
        ASSERT_TRUE(landed->found.is_open()) << path;
        EXPECT_EQ(file_id(landed->found)->inode, a_f) << path;
    }
    const Result<Stamp> sub = names.stamp_of(cwd(), root + "/l/sub");
    ASSERT_TRUE(sub && sub->exists);
    EXPECT_EQ(sub->inode, a_sub);
    Result<Dir> sub_held = names.hold_dir(cwd(), root + "/l/sub/");
    ASSERT_TRUE(sub_held);
    EXPECT_EQ(held_at(sub_held->handle), root + "/a-moved/sub");

    Lookups anew;
    Result<Landing> now = anew.land(cwd(), root + "/l/f");
    ASSERT_TRUE(now);
    EXPECT_EQ(held_at(now->folder.handle), root + "/b");
    const Result<Stamp> new_a = anew.stamp_of(cwd(), root + "/a/f");
    ASSERT_TRUE(new_a);
    EXPECT_FALSE(new_a->exists);
}

// A temporary replaces only what the look at its destination's name found there: the file
// found, or nothing where nothing was. A link or another file put at the name since, before
// the temporary is made or before it goes in place, stays as it is, and the write is
// PathAlreadyExists, with no temporary left; a file found and removed since leaves the name
// free, and the new file takes it.
TEST(Files, ATemporaryReplacesOnlyWhatWasFoundAtItsName) {
    enum class Put : unsigned char { nothing, link, other_file, removed };
    const struct {
        bool old_file;  // what the look found: the old file, or nothing
        Put put;
        bool before_made;  // put there before the temporary is made, else before it goes in place
        Error refused;     // Error::Unexpected: placed
    } cases[] = {
        {true, Put::nothing, false, Error::Unexpected},     {false, Put::nothing, false, Error::Unexpected},
        {true, Put::link, true, Error::PathAlreadyExists},  {true, Put::link, false, Error::PathAlreadyExists},
        {false, Put::link, true, Error::PathAlreadyExists}, {false, Put::link, false, Error::PathAlreadyExists},
        {true, Put::other_file, true, Error::PathAlreadyExists},
        {true, Put::other_file, false, Error::PathAlreadyExists},
        {false, Put::other_file, false, Error::PathAlreadyExists},
        {true, Put::removed, true, Error::Unexpected},      {true, Put::removed, false, Error::Unexpected},
    };
    for (const auto& c : cases) {
        constexpr const char* puts[] = {"nothing changed", "a link put there", "another file put there",
                                        "the file removed"};
        const std::string what = std::string(c.old_file ? "an old file" : "nothing") + " found, " +
                                 puts[static_cast<int>(c.put)] + (c.before_made ? " before it is made" : " before it goes");
        TempFolder t;
        if (c.old_file) put(t.path / "x", "old");
        put(t.path / "y", "other");
        Result<Landing> landing = land(cwd(), (t.path / "x").string());
        ASSERT_TRUE(landing) << what;
        const auto put_there = [&] {
            if (c.put == Put::nothing) return;
            stdfs::remove(t.path / "x");
            if (c.put == Put::link) stdfs::create_symlink("y", t.path / "x");
            if (c.put == Put::other_file) stdfs::copy_file(t.path / "y", t.path / "x");
        };
        if (c.before_made) put_there();
        Result<Temporary> temporary = create_temporary(key, std::move(*landing));
        Status placed = temporary ? Status{} : fail(temporary.error());
        if (temporary) {
            ASSERT_TRUE(write_all(temporary->file, std::span(reinterpret_cast<const unsigned char*>("new"), 3)));
            ASSERT_TRUE(close_written(temporary->file));
            if (!c.before_made) put_there();
            Temporary* one[] = {&*temporary};
            size_t failed = 9;
            placed = place_temporaries(one, failed);
        }
        if (c.refused == Error::Unexpected) {
            EXPECT_TRUE(placed) << what;
            EXPECT_EQ(get(t.path / "x"), "new") << what;
            EXPECT_FALSE(stdfs::is_symlink(t.path / "x")) << what;
        } else {
            EXPECT_EQ(placed, fail(c.refused)) << what;
            if (c.put == Put::link) EXPECT_EQ(stdfs::read_symlink(t.path / "x"), "y") << what;
            else EXPECT_EQ(get(t.path / "x"), "other") << what;
        }
        EXPECT_EQ(get(t.path / "y"), "other") << what;
        EXPECT_EQ(names_in(t.path), (std::vector<std::string>{"x", "y"})) << what;
    }
}

TEST(Files, PathHelpers) {
    EXPECT_EQ(join_path("data", "saves"), "data/saves");
    EXPECT_EQ(join_path("data/", "saves"), "data/saves");
    EXPECT_EQ(join_path("", "saves"), "saves");
    EXPECT_EQ(parent_path("saves/packs/x.zon"), "saves/packs");
    EXPECT_EQ(parent_path("x.zon"), "");
    EXPECT_EQ(parent_path("/x"), "/");
    EXPECT_EQ(base_name("saves/packs/x.zon"), "x.zon");
    EXPECT_EQ(base_name("x.zon"), "x.zon");
}

}
}
