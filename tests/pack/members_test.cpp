/*
 * Tests how a pack's files are found and read, from a table in memory, a folder on disk or the
 * built-in members, and how problems are worded. A source ties the place to read from to a
 * Problem; a failed read returns BadPack and leaves its text there. The first text stays, which is
 * why tests that expect several messages make a new Problem and source for each. Table members are
 * borrowed in place, while folder members are read into memory, under a size limit and with the
 * allocations counted.
 */
#include "temp_folder.hpp"
#include "pack/heap_hook.hpp"
#include "pack/members.hpp"
#include "pack/pack_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vorlanth::pack {
namespace {

using testing::MemberTable;
using testing::heap_hook;

// A name is refused when it is empty, contains either slash or a zero byte, or has two stops in a
// row anywhere, even inside as in x..png. A single stop is fine, also at the front.
TEST(PlainFileName, RefusesPathsEmptyNamesAndDoubleStops) {
    struct Row {
        std::string_view name;
        bool plain;
        std::string_view shown = {};  // the name in the problem text, when not the name itself
    };
    // The names with a zero byte give their length, since a view made from a plain literal would
    // end at that byte. The problem text shows the byte as \x00.
    const Row rows[] = {
        {"", false},
        {"a/b.png", false},
        {"a\\b.png", false},
        {"..", false},
        {"...", false},
        {"x..png", false},
        {"a..b.png", false},
        {"/", false},
        {"\\", false},
        {std::string_view("a\0b.png", 7), false, "a\\x00b.png"},
        {std::string_view("\0", 1), false, "\\x00"},
        {".", true},
        {"b.png", true},
        {".b.png", true},
        {".hidden.png", true},
        {"x", true},
    };
    for (const Row& row : rows) {
        Problem problem;
        // The table stays empty, as the check looks at the name alone and not at whether such a
        // file exists.
        MemberTable t;
        PackSource source = source_of_table(t.table(), problem);
        Status s = check_plain_file_name(source, row.name);
        EXPECT_EQ(s.has_value(), row.plain) << '"' << row.name << '"';
        if (!row.plain) {
            EXPECT_EQ(s.error(), Error::BadPack);
            const std::string_view shown = row.shown.empty() ? row.name : row.shown;
            EXPECT_EQ(problem.text, "pack.zon: \"" + std::string(shown) + "\" is not a plain file name");
        } else {
            EXPECT_FALSE(problem.set);
        }
    }
}

// The whole name must match, so a.zo does not find a.zon, and of two members with the same name
// the first is taken. The bytes point into the table's storage, which must outlive them.
TEST(PackMember, TableLookupByExactNameWithoutCopy) {
    MemberTable t;
    t.add_text("a.zon", "first");
    t.add_text("ab.zon", "second");
    t.add_text("a.zon", "shadowed");
    Problem problem;
    PackSource source = source_of_table(t.table(), problem);

    Result<MemberBytes> m = read_pack_member(source, "a.zon");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(), "first");
    EXPECT_EQ(m->bytes().data(), t.storage[0].second.data());  // borrowed, not copied

    Result<MemberBytes> missing = read_pack_member(source, "a.zo");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::BadPack);
    EXPECT_EQ(problem.text, "a.zo: cannot read it (FileNotFound)");
}

// The second call still fails, but leaves the text of the first in place.
TEST(PackMember, FirstProblemWins) {
    MemberTable t;
    Problem problem;
    PackSource source = source_of_table(t.table(), problem);
    EXPECT_FALSE(read_pack_member(source, "one.png"));
    EXPECT_FALSE(check_plain_file_name(source, "a/b"));
    EXPECT_EQ(problem.text, "one.png: cannot read it (FileNotFound)");
}

using vorlanth::testing::TempFolder;

TEST(PackMember, FolderReadsAndReportsSystemErrors) {
    TempFolder dir;
    dir.write("pack.zon", ".{}");
    // A folder in place of a file gets its own error name, IsDir, instead of FileNotFound.
    std::filesystem::create_directory(dir.path / "sub");
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    Problem problem;
    PackSource source = source_of_folder(*folder, problem);

    Result<MemberBytes> m = read_pack_member(source, "pack.zon");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(), ".{}");

    struct Row {
        const char* name;
        const char* problem;
    };
    const Row rows[] = {
        {"missing.zon", "missing.zon: cannot read it (FileNotFound)"},
        {"sub", "sub: cannot read it (IsDir)"},
    };
    for (const Row& row : rows) {
        Problem p;
        PackSource s = source_of_folder(*folder, p);
        Result<MemberBytes> r = read_pack_member(s, row.name);
        ASSERT_FALSE(r) << row.name;
        EXPECT_EQ(r.error(), Error::BadPack);
        EXPECT_EQ(p.text, row.problem);
    }
}

// An empty folder opens without a problem; the missing pack.zon shows only when it is read.
TEST(PackMember, FolderWithoutPackZon) {
    TempFolder dir;
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    Problem problem;
    EXPECT_FALSE(read_pack_member(source_of_folder(*folder, problem), "pack.zon"));
    EXPECT_EQ(problem.text, "pack.zon: cannot read it (FileNotFound)");
}

// The limit itself is already too large: a member may have at most one byte less.
TEST(PackMember, SixtyFourMebibyteMemberIsRefused) {
    TempFolder dir;
    const uint64_t limit = member_size_limit;
    for (auto [name, size] : {std::pair{"big", limit}, std::pair{"fits", limit - 1}}) {
        int fd = ::open((dir.path / name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data, so the test need not fill a large file itself.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    Problem problem;
    PackSource source = source_of_folder(*folder, problem);
    Result<MemberBytes> fits = read_pack_member(source, "fits");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->bytes().size(), limit - 1);
    EXPECT_FALSE(read_pack_member(source, "big"));
    EXPECT_EQ(problem.text, "big: cannot read it (StreamTooLong)");
}

// A member of a folder is read into one block of its own size and the byte that finds the
// end, whatever its size: the read holds no more than the member and a page.
TEST(PackMember, FolderMemberIsReadIntoOneBlockOfItsSize) {
    TempFolder dir;
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    Problem problem;
    const PackSource source = source_of_folder(*folder, problem);
    // Sizes on both sides of a page and of a mebibyte, plus whole multiples, where a buffer that
    // grows in steps would allocate again or round up.
    for (size_t size : {size_t{1}, size_t{4095}, size_t{4097}, size_t{3} << 12, (size_t{1} << 20) - 1,
                        (size_t{1} << 20) + 1, size_t{3} << 20}) {
        std::string text(size, '\0');
        // The pattern repeats every 251 bytes, which does not divide a page, so a block read twice
        // or put in the wrong place changes the text.
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 % 251);
        dir.write("m", text);
        // Taken after the text and the file are made, so the peak below counts only what the read
        // adds.
        const size_t before = heap_hook.live_bytes;
        heap_hook.peak_bytes = before;
        heap_hook.count = 0;
        heap_hook.fail_at = 0;
        heap_hook.armed = true;
        Result<MemberBytes> m = read_pack_member(source, "m");
        // Disarmed before the checks, because gtest may allocate as well and would spoil the
        // count.
        heap_hook.armed = false;
        ASSERT_TRUE(m) << problem.text;
        EXPECT_EQ(m->text(), text) << size;
        EXPECT_EQ(heap_hook.count, 1) << size;
        // One page and 32 bytes may come on top of the member: for a size of 4097 the peak may
        // rise by 8225 bytes.
        EXPECT_LE(heap_hook.peak_bytes - before, size + 4096 + 32) << size;
    }
}

TEST(Reporters, ZonErrorCountsLinesAndColumnsInBytesAndEndsWithALineFeed) {
    MemberTable t;
    // The letter after the two escaped bytes must not be a hex digit, or it would become part of
    // the escape.
    const std::string_view text = ".{\n\t\xc3\xa9x = 1,\n}";
    struct Row {
        uint32_t offset;
        const char* expected;
    };
    const Row rows[] = {
        {0, "pack.zon: 1:1: error: bad\n"},
        {3, "pack.zon: 2:1: error: bad\n"},
        {6, "pack.zon: 2:4: error: bad\n"},   // the tab and both bytes of the letter count
        {static_cast<uint32_t>(text.size()), "pack.zon: 3:2: error: bad\n"},
    };
    for (const Row& row : rows) {
        Problem problem;
        PackSource source = source_of_table(t.table(), problem);
        EXPECT_EQ(report_zon_error(source, "pack.zon", text, row.offset, "bad").error(), Error::BadPack);
        EXPECT_EQ(problem.text, row.expected);
    }
}

// Both put the file name in front of the message and add no place and no line feed, unlike the zon
// reporter.
TEST(Reporters, FileAndSdlProblems) {
    MemberTable t;
    Problem a, b;
    EXPECT_EQ(report_file_problem(source_of_table(t.table(), a), "params.zon", "player.skid_factor: 0").error(),
              Error::BadPack);
    EXPECT_EQ(a.text, "params.zon: player.skid_factor: 0");
    EXPECT_EQ(report_sdl_error(source_of_table(t.table(), b), "s.wav", "Unrecognized format").error(),
              Error::BadPack);
    EXPECT_EQ(b.text, "s.wav: Unrecognized format");
}

}
}

namespace vorlanth::pack {
namespace {

// Equal addresses prove that the built-in bytes are used where they lie. As a lookup takes the
// first of equal names, two members sharing a name but not their bytes would fail here too.
TEST(PackMember, BuiltInTableIsReadInPlace) {
    const std::vector<PackFile> files = pack_files_of(builtin::members());
    ASSERT_EQ(files.size(), builtin::members().size());
    Problem problem;
    PackSource source = source_of_table(files, problem);
    for (const builtin::Member& m : builtin::members()) {
        Result<MemberBytes> bytes = read_pack_member(source, m.name);
        ASSERT_TRUE(bytes) << problem.text;
        EXPECT_EQ(bytes->bytes().data(), m.bytes.data()) << m.name;
        EXPECT_EQ(bytes->bytes().size(), m.bytes.size()) << m.name;
    }
}

}
}
