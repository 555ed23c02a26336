// Button scripts: the token grammar and where a script's text comes from.
#include "app/tools/script.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

// All tokens of a script, or the error of the first bad one.
Result<std::vector<ScriptToken>> tokens_of(std::string_view text) {
    // The reader keeps its place in the text, so each call below goes on where the last one
    // stopped. One reader has to serve the whole loop.
    ScriptReader reader{text};
    std::vector<ScriptToken> all;
    for (;;) {
        auto t = next_script_token(reader);
        // Two layers are unwrapped in order: a failed result is a bad token, and a good result
        // holding nothing is the end of the text. Asking for the inner value first would be
        // invalid on a failure. Tokens gathered before a bad one are dropped here.
        if (!t) return fail(t.error());
        if (!*t) return all;
        all.push_back(**t);
    }
}

TEST(Script, GoodTokens) {
    struct Case {
        std::string_view text;
        ScriptToken token;
    };
    // Letters may come in any order and repeat: "jr12" and "rj12" give equal tokens, and the
    // second r of "rr2" sets a bit already set. Seven different button letters fill the seven bits
    // of 0x7F. Leading zeros count for nothing, so "x007" is 7 steps, and 4294967295 is the
    // largest count that 32 bits hold.
    const Case cases[] = {
        {"r60", {.steps = 60, .buttons = button_right}},
        {"jr12", {.steps = 12, .buttons = button_jump | button_right}},
        {"rj12", {.steps = 12, .buttons = button_jump | button_right}},
        {"30", {.steps = 30}},
        {"n30", {.steps = 30}},
        {"bs1", {.steps = 1, .buttons = button_start, .big = true}},
        {"lrudjxs7", {.steps = 7, .buttons = 0x7F}},
        {"rr2", {.steps = 2, .buttons = button_right}},
        {"fb3", {.steps = 3, .big = true, .fire = true}},
        {"tm1", {.steps = 1, .title = true, .escape = true}},
        {"r0", {.steps = 0, .buttons = button_right}},
        {"x007", {.steps = 7, .buttons = button_run}},
        {"4294967295", {.steps = 4294967295u}},
    };
    for (const Case& c : cases) {
        auto t = tokens_of(c.text);
        ASSERT_TRUE(t.has_value()) << c.text;
        // The size is checked before front() is used, and it also shows that letters and digits
        // were not split into two tokens.
        ASSERT_EQ(t->size(), 1u) << c.text;
        EXPECT_EQ(t->front(), c.token) << c.text;
    }
}

TEST(Script, BadTokens) {
    // 4294967296 is one more than a 32-bit count holds, and it has to fail rather than wrap to 0.
    // The two-byte letter is a literal of its own because a hexadecimal escape would take the 5
    // after it as another digit. In "j1 r" only the second token is bad, which still fails the
    // whole list.
    for (std::string_view text : {"r", "R5", "a5", "r5x", "5r", "r-5", "r+5", "r 5x", "4294967296", "r5,",
                                  "\xc3\xa9" "5", "r\v5", "j1 r"}) {
        auto t = tokens_of(text);
        ASSERT_FALSE(t.has_value()) << text;
        EXPECT_EQ(t.error(), Error::BadScript) << text;
    }
}

TEST(Script, TokensAreSeparatedByAnyRunOfBlanksAndLineEnds) {
    // The blanks before the first token and the line end after the last one must not produce empty
    // tokens.
    auto t = tokens_of(" \t r10\r\n\n j1 \t\r\n 5\n");
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->size(), 3u);
    EXPECT_EQ((*t)[0], (ScriptToken{.steps = 10, .buttons = button_right}));
    EXPECT_EQ((*t)[1], (ScriptToken{.steps = 1, .buttons = button_jump}));
    EXPECT_EQ((*t)[2], (ScriptToken{.steps = 5}));
    // A text without tokens is a good script of length zero, not an error.
    for (std::string_view blank : {"", " ", "\r\n\t  "}) {
        auto none = tokens_of(blank);
        ASSERT_TRUE(none.has_value());
        EXPECT_TRUE(none->empty());
    }
}

TEST(Script, TheTokensBeforeABadOneAreRead) {
    ScriptReader reader{"r2 j1 Q3 r1"};
    // A token is judged only when its turn comes, so the two good ones are handed out although Q3
    // follows. A run can therefore end without meeting a bad token further on.
    EXPECT_TRUE(next_script_token(reader).has_value());
    EXPECT_TRUE(next_script_token(reader).has_value());
    auto bad = next_script_token(reader);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), Error::BadScript);
}

TEST(Script, TheSourceIsTheFileElseTheArgumentItself) {
    testing::TempFolder t;
    fs::Lookups names;
    t.write("s.txt", "r3\nj1\n");
    EXPECT_EQ(read_script_source(names, (t.path / "s.txt").string()), "r3\nj1\n");
    EXPECT_EQ(read_script_source(names, "r10 j1"), "r10 j1");
    // A path that names nothing comes back as the script text. A mistyped file name thus shows up
    // later as a bad token, not as a read failure here.
    EXPECT_EQ(read_script_source(names, (t.path / "missing").string()), (t.path / "missing").string());
    EXPECT_EQ(read_script_source(names, ""), "");
    // A script longer than any file name is the argument too.
    std::string long_script;
    // Ten characters 200 times make 2,000, well past the 255 bytes that common Linux file systems
    // allow for one name.
    for (int i = 0; i < 200; ++i) long_script += "xr10 jxr5 ";
    EXPECT_EQ(read_script_source(names, long_script), long_script);

    // Any other failure to read is an error, not a script.
    auto folder = read_script_source(names, t.path.string());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), Error::IsDir);
}

// Whether the argument names a file is the answer of the run's look at it, and the file
// read is the one that look found, whatever its name holds by the time of the read.
TEST(Script, TheFileReadIsTheOneTheRunsLookFound) {
    namespace stdfs = std::filesystem;
    using testing::TempFolder;
    const struct {
        const char* what;
        bool there_at_the_look;
        void (*change)(const TempFolder& t);
        std::optional<Error> refused;  // else the text read: "r3", or the argument itself
        bool a_file = true;
    } cases[] = {
        {"unchanged", true, [](const TempFolder&) {}, std::nullopt},
        {"a file put at a name that held none: the argument is the script", false,
         [](const TempFolder& t) { t.write("s", "r9"); }, std::nullopt, false},
        {"the file removed", true, [](const TempFolder& t) { stdfs::remove(t.path / "s"); }, Error::FileNotFound},
        {"another file put in its place", true,
         [](const TempFolder& t) {
             // The second file is made while the first still exists, so the two cannot share an
             // inode number. Removing the first beforehand could let the system reuse its number
             // and blur the difference under test.
             t.write("other", "r9");
             stdfs::rename(t.path / "other", t.path / "s");
         },
         Error::PathAlreadyExists},
        {"a link to another file put in its place", true,
         [](const TempFolder& t) {
             t.write("other", "r9");
             stdfs::remove(t.path / "s");
             stdfs::create_symlink("other", t.path / "s");
         },
         Error::PathAlreadyExists},
    };
    for (const auto& c : cases) {
        TempFolder t;
        if (c.there_at_the_look) t.write("s", "r3");
        const std::string argument = (t.path / "s").string();
        fs::Lookups names;
        // This look is remembered in names, and the read below must use the same object. The
        // change is made between the two, so the read meets a name that no longer matches what was
        // seen.
        ASSERT_TRUE(names.stamp_of(fs::cwd(), argument)) << c.what;
        c.change(t);
        const Result<std::string> read = read_script_source(names, argument);
        if (c.refused) {
            EXPECT_EQ(read, fail(*c.refused)) << c.what;
        } else {
            EXPECT_EQ(read, c.a_file ? "r3" : argument) << c.what;
        }
    }
}

TEST(Script, AFileOf16MiBIsReadALargerOneIsRefused) {
    testing::TempFolder t;
    fs::Lookups names;
    // The limit is inclusive: exactly max_script_bytes is read in full, and one byte more is
    // refused. Blanks will do as content because nothing here parses it.
    t.write("full", std::string(max_script_bytes, ' '));
    t.write("over", std::string(max_script_bytes + 1, ' '));
    auto full = read_script_source(names, (t.path / "full").string());
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->size(), max_script_bytes);
    auto over = read_script_source(names, (t.path / "over").string());
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), Error::StreamTooLong);
}

}
}
