/*
 * Loads whole packs with load_pack and checks the resulting Pack or the first problem reported.
 * The tests start from plain_pack, a table of member names and bytes, and change or add members.
 * Most load that table through source_of_table; others write the members to a temporary folder and
 * use source_of_folder. A broken pack is judged by its problem text, which also pins the order of
 * the load's steps. The last test runs the program itself and reads its exit status and standard
 * error.
 */
#include "temp_folder.hpp"
#include "pack/load.hpp"
#include "pack/pack_files.hpp"
#include "pack/test_pack.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlanth::pack {
namespace {

using namespace testing;

// The table and the source are made inside the one expression, so both last until load_pack has
// returned.
Result<Pack> load(MemberTable& t, Problem& problem) { return load_pack(source_of_table(t.table(), problem)); }

TEST(LoadPack, WithoutLooksTextsAndSound) {
    MemberTable t = plain_pack();
    Problem problem;
    Result<Pack> pack = load(t, problem);
    ASSERT_TRUE(pack) << problem.text;
    EXPECT_FALSE(problem.set);
    EXPECT_EQ(pack->name, "Test");
    EXPECT_EQ(pack->tile_sheet.width, 256u);
    EXPECT_EQ(pack->tiles.size(), 3u);
    ASSERT_EQ(pack->areas.size(), 2u);
    EXPECT_EQ(pack->areas[1].grid.column_count, 32);
    EXPECT_EQ(pack->areas[1].grid.row_count, 15);
    // Cells lie row after row, so this is row 13, column 0 of a grid 32 columns wide.
    EXPECT_EQ(pack->areas[1].grid.cells[13 * 32], 1);
    EXPECT_EQ(pack->levels.size(), 2u);
    EXPECT_FALSE(pack->looks);
    EXPECT_FALSE(pack->texts);
    EXPECT_FALSE(pack->sound);
    EXPECT_TRUE(pack->samples.empty());
    // The sheets of parts that pack.zon does not name stay empty with a size of 0, so neither may
    // be drawn from without a check.
    for (const Sheet* s : {&pack->figure_sheet, &pack->font_sheet}) {
        EXPECT_TRUE(s->pixels.empty());
        EXPECT_EQ(s->width, 0u);
        EXPECT_EQ(s->height, 0u);
    }
    EXPECT_FALSE(pack->expert);
    EXPECT_FALSE(pack->rope_picture);
}

TEST(LoadPack, WithTextsAndSound) {
    MemberTable t = plain_pack();
    add_texts(t);
    add_sound(t);
    // add_texts and add_sound only supply the members; pack.zon must also name them, or the load
    // leaves both parts out. `.expert` needs no member of its own.
    set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon", .expert = .{ .armored_walkers = true },)");
    Problem problem;
    Result<Pack> pack = load(t, problem);
    ASSERT_TRUE(pack) << problem.text;
    ASSERT_TRUE(pack->texts);
    EXPECT_EQ(pack->font_sheet.width, 128u);
    ASSERT_TRUE(pack->sound);
    ASSERT_EQ(pack->samples.size(), 2u);  // one per name, the same name twice
    EXPECT_EQ(pack->samples[0], pack->samples[1]);
    // The length after conversion is compared with a tolerance of two values, so 4798 to 4802
    // pass.
    EXPECT_NEAR(static_cast<double>(pack->samples[0].values.size()), 4800.0, 2.0);
    ASSERT_TRUE(pack->expert);
    EXPECT_TRUE(pack->expert->armored_walkers);
}

// Each row changes the plain pack and names the problem the load must report: the first
// one in the order of the load.
TEST(LoadPack, FirstProblemInLoadOrder) {
    // `change` is a plain function pointer, so the lambdas in the table can capture nothing and
    // work only on the MemberTable they are given.
    struct Row {
        const char* what;
        void (*change)(MemberTable&);
        std::string problem;
        bool prefix = false;  // the problem's beginning only: the rest is a library's own words
    };
    // Many rows break two things at once, and the expected text names the one the load must meet
    // first. Together they fix, among others, that names are judged before the tile sheet is read,
    // the sheet before params, params before areas, levels before the rope picture, texts before
    // sound, and sound with its samples before looks.
    const Row rows[] = {
        {"no pack.zon", [](MemberTable& t) { t.storage.erase(t.storage.begin()); },
         "pack.zon: cannot read it (FileNotFound)"},
        {"format before tile 0",
         [](MemberTable& t) {
             t.set_text("pack.zon", with(with(plain_pack_zon, ".format = 1", ".format = 2"), ".tiles = .{ .{},",
                                         ".tiles = .{ .{ .kind = .solid },"));
         },
         "pack.zon: format 2, not 1"},
        {"a bad area name before the tile sheet",
         [](MemberTable& t) {
             t.set_text("pack.zon", with(plain_pack_zon, "\"area-1.zon\"", "\"a/b.zon\""));
             t.set("tiles.png", testing::bytes_of("not a png"));
         },
         "pack.zon: \"a/b.zon\" is not a plain file name"},
        {"more areas than 16 bits number, before the plain names",
         [](MemberTable& t) {
             // Area numbers of 16 bits run from 0 to 65535, so 65537 names are one too many. Each
             // name also contains a slash, which would be refused by itself, so the count has to
             // be checked first.
             std::string names;
             for (int i = 0; i < 65537; ++i) names += "\"a/b\",";
             t.set_text("pack.zon", with(plain_pack_zon, "\"area-0.zon\", \"area-1.zon\"", names));
         },
         "pack.zon: 65537 areas, more than 65536"},
        {"names in problem texts with control bytes and bad UTF-8 escaped",
         [](MemberTable& t) { t.set_text("pack.zon", with(plain_pack_zon, "\"tiles.png\"", R"("a\nb\x1b[2J\x7f\xff\u{e9}.png")")); },
         "a\\x0ab\\x1b[2J\\x7f\\xff\xc3\xa9.png: cannot read it (FileNotFound)"},
        {"envelope names escaped in the sound checker's text",
         [](MemberTable& t) {
             add_sound(t);
             // In these raw strings the escapes are still plain text. Reading sound.zon turns them
             // into real bytes, and the problem text must escape them again without stopping at
             // the 0 byte.
             t.set_text("sound.zon",
                        R"(.{ .gain = .{ 1, 1 }, .tracks = .{ .areas = .{ .{ .parts = .{ .{ .pulse1 = .{ .notes = .{ )"
                        R"(.{ .frames = 1, .fast = 1, .envelope = "\x1b]0;hi\x07\x00" } } } } }, .lead_voice = .pulse1 } } } })");
             set_more(t, R"(.sound = "sound.zon",)");
         },
         "sound.zon: a note of pulse1 names envelope \"\\x1b]0;hi\\x07\\x00\", not there"},
        {"sheet name before params name",
         [](MemberTable& t) {
             t.set_text("pack.zon",
                        with(with(plain_pack_zon, "\"tiles.png\"", "\"..\""), "\"params.zon\"", "\"\""));
         },
         "pack.zon: \"..\" is not a plain file name"},
        {"tile sheet before params",
         [](MemberTable& t) {
             t.set("tiles.png", testing::bytes_of("not a png"));
             t.set_text("params.zon", "7");
         },
         "tiles.png: ", true},
        {"graphic 160 on a 256 x 160 sheet",
         [](MemberTable& t) {
             // A 256 x 160 sheet holds 16 by 10 graphics of 16 pixels, numbered 0 to 159, so 160
             // is the first one missing. The plain pack has tiles 0 to 2 and two empty ones
             // follow, which makes the added tile number 5.
             t.set_text("pack.zon", with(plain_pack_zon, ".{ .kind = .coin, .graphic = 2 } }",
                                         ".{ .kind = .coin, .graphic = 2 }, .{}, .{}, .{ .kind = .solid, .graphic = 160 } }"));
         },
         "tiles.png: tile 5: no graphic 160 on the sheet"},
        {"a tile 0 that gives",
         [](MemberTable& t) { t.set_text("pack.zon", with(plain_pack_zon, ".tiles = .{ .{},", ".tiles = .{ .{ .gives = .coin },")); },
         "pack.zon: tile 0: a empty gives nothing"},
        {"params under its name, before the areas",
         [](MemberTable& t) {
             t.set_text("params.zon", "\n  7");
             t.set_text("area-0.zon", "7");
         },
         "params.zon: 2:3: error: expected struct\n"},
        {"params rules before the areas",
         [](MemberTable& t) {
             // Taking the built-in params and changing one value keeps the file readable, so the
             // failure comes from the rule on that value and not from parsing.
             t.set_text("params.zon", with(file_text(VORLANTH_SOURCE_DIR "/src/builtin/params.zon"),
                                           ".repeat_group = 2", ".repeat_group = 0"));
             t.set_text("area-0.zon", "7");
         },
         "params.zon: flow.repeat_group: 0 checks"},
        {"areas in order",
         [](MemberTable& t) {
             t.set_text("area-0.zon", with(area_text(), ".x = 40", ".x = 9999"));
             t.set_text("area-1.zon", "7");
         },
         "area-0.zon: the start (9999, 176) is outside the area"},
        {"a missing area file",
         [](MemberTable& t) { t.storage.pop_back(); },
         "area-1.zon: cannot read it (FileNotFound)"},
        {"levels after every area",
         [](MemberTable& t) {
             t.set_text("pack.zon", with(plain_pack_zon, ".areas = .{ 1 } }", ".areas = .{ 7 } }"));
         },
         "pack.zon: a level names area 7"},
        {"no levels",
         [](MemberTable& t) {
             // The text to cut spans a line break, so its second line must keep exactly the
             // indentation it has in plain_pack_zon.
             t.set_text("pack.zon", with(plain_pack_zon,
                                         R"(.{ .world = 1, .level = 1, .areas = .{ 0 }, .links = .{ .{ .area = 0, .from = 256, .to = 1, .entry_x = 0 } } },
        .{ .world = 1, .level = 2, .areas = .{ 1 } },)",
                                         ""));
         },
         "pack.zon: no levels"},
        {"levels before the rope picture",
         [](MemberTable& t) { set_more(t, ".rope_picture = 160,"); t.set_text("pack.zon", with(with(plain_pack_zon, "// more", ".rope_picture = 160,"), ".from = 256", ".from = 512")); },
         "pack.zon: a link from X 512, outside area 0"},
        {"rope picture",
         [](MemberTable& t) { set_more(t, ".rope_picture = 160,"); },
         "tiles.png: rope picture: no graphic 160 on the sheet"},
        {"texts before sound",
         [](MemberTable& t) {
             add_sound(t);
             t.set_text("sound.zon", "7");
             set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon",)");
         },
         "texts.zon: cannot read it (FileNotFound)"},
        {"an end message beyond the texts",
         [](MemberTable& t) {
             // The texts hold one message, so 0 is the only valid number. This can be judged only
             // after texts.zon is read, yet the problem is reported under pack.zon, where the
             // number stands.
             add_texts(t);
             t.set_text("pack.zon",
                        with(with(plain_pack_zon, "// more", R"(.texts = "texts.zon",)"), ".areas = .{ 1 } }",
                             ".areas = .{ 1 }, .end_room_x = 10, .end_messages = .{ .lines = .{ .{ .at = 1, .message = 1 } }, .end_at = 9 } }"));
         },
         "pack.zon: end message 1, the texts have 1"},
        {"sound before looks",
         [](MemberTable& t) {
             add_texts(t);
             set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon", .looks = "x/looks.zon",)");
         },
         "sound.zon: cannot read it (FileNotFound)"},
        {"a bad looks name only after texts and sound",
         [](MemberTable& t) {
             add_texts(t);
             add_sound(t);
             set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon", .looks = "x/looks.zon",)");
         },
         "pack.zon: \"x/looks.zon\" is not a plain file name"},
        {"a sample missing",
         [](MemberTable& t) {
             add_sound(t);
             // This must follow add_sound, which supplies the sound.zon replaced here. The looks
             // name is bad as well, so the row also shows that samples are read before that name
             // is judged.
             t.set_text("sound.zon", with(plain_sound_zon, "\"beep.wav\" }", "\"boop.wav\" }"));
             set_more(t, R"(.sound = "sound.zon", .looks = "x/looks.zon",)");
         },
         "boop.wav: cannot read it (FileNotFound)"},
        {"an area track beyond the sound's",
         [](MemberTable& t) {
             add_sound(t);
             // The sound has no area tracks, so even track 0 is too high. The area is read before
             // the sound, so its track is checked later, but the problem still carries the area
             // file's name.
             t.set_text("area-1.zon", with(area_text(), ".backdrop", ".track = 0, .backdrop"));
             set_more(t, R"(.sound = "sound.zon", .looks = "x/looks.zon",)");
         },
         "area-1.zon: track 0, the sound has 0"},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh plain pack, so one row's change cannot leak into the next.
        MemberTable t = plain_pack();
        row.change(t);
        Problem problem;
        Result<Pack> pack = load(t, problem);
        ASSERT_FALSE(pack) << row.what;
        EXPECT_EQ(pack.error(), Error::BadPack) << row.what;
        if (row.prefix) {
            // The size comparison requires words after the prefix: a bare "tiles.png: " with no
            // reason would fail.
            EXPECT_TRUE(problem.text.starts_with(row.problem) && problem.text.size() > row.problem.size())
                << row.what << ": " << problem.text;
        } else {
            EXPECT_EQ(problem.text, row.problem) << row.what;
        }
    }
}

// An area file named again and again is read once and every entry gets its area: as many
// as 16-bit area numbers reach, whose cells (64 each) just fill what a pack may hold.
TEST(LoadPack, AnAreaNamedManyTimes) {
    MemberTable t = plain_pack();
    std::string names;
    for (int i = 0; i < 65536; ++i) names += "\"small.zon\",";
    t.set_text("pack.zon", with(plain_pack_zon, "\"area-0.zon\", \"area-1.zon\"", names));
    // Two hex digits make one cell, so a string of 64 digits is a row of 32 cells and the two rows
    // hold 64. Named 65536 times, that is 4194304 cells, exactly the limit, so an entry that
    // shares the file still counts in full.
    t.set_text("small.zon", ".{ .backdrop = 0, .palettes = .{ .{ 0, 1, 2, 3 } }, .start = .{ .x = 41, .y = 0 }, "
                            ".rows = .{ \"" + std::string(64, '0') + "\", \"" + std::string(64, '0') + "\" } }");
    Problem problem;
    Result<Pack> pack = load(t, problem);
    ASSERT_TRUE(pack) << problem.text;
    ASSERT_EQ(pack->areas.size(), 65536u);
    EXPECT_EQ(pack->areas.back(), pack->areas.front());
    EXPECT_EQ(pack->areas.back().start.x, 41);
    EXPECT_EQ(pack->areas.back().grid.cells.size(), 64u);
}

// 16 rows of 4096 cells: the largest area. 64 of them fill the cells a pack may hold.
TEST(LoadPack, CellsOfAllAreasAreBounded) {
    std::string rows;
    for (int r = 0; r < 16; ++r) rows += "\"" + std::string(2 * 4096, r >= 14 ? '1' : '0') + "\",";
    // Tile 0x11 does not exist: only 00 and a solid tile are used.
    for (size_t i = 0; (i = rows.find("11", i)) != std::string::npos;) rows.replace(i, 2, "01");
    const std::string big = ".{ .backdrop = 0, .palettes = .{ .{ 0, 1, 2, 3 } }, .start = .{ .x = 40, .y = 176 }, .rows = .{ " +
                            rows + " } }";
    // A large area holds 65536 cells. With 64 names, 63 large areas make 4128768 cells and leave
    // room for the small one. With 65, the 64 large ones alone make 4194304, so the small one
    // takes the sum over the limit.
    for (int count : {64, 65}) {
        MemberTable t = plain_pack();
        t.set_text("area-1.zon", big);
        std::string names = "\"area-0.zon\",";
        for (int i = 1; i < count; ++i) names += "\"area-1.zon\",";
        t.set_text("pack.zon", with(plain_pack_zon, "\"area-0.zon\", \"area-1.zon\"", names));
        Problem problem;
        Result<Pack> pack = load(t, problem);
        if (count == 64) {
            // 63 large areas and the small one.
            ASSERT_TRUE(pack) << problem.text;
            EXPECT_EQ(pack->areas[63].grid.cells.size(), 65536u);
        } else {
            ASSERT_FALSE(pack);
            EXPECT_EQ(problem.text, "area-1.zon: the areas hold more than 4194304 cells together");
        }
    }
}

// A member that is a named pipe is refused at once, like any file that is not a regular one.
TEST(LoadPack, AMemberThatIsANamedPipe) {
    vorlanth::testing::TempFolder dir;
    MemberTable t = plain_pack();
    for (const auto& [name, bytes] : t.storage)
        if (name != "tiles.png")
            std::ofstream(dir.path / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Opening a named pipe for reading normally blocks until something opens it for writing, which
    // nobody does here. Mode 0600 lets the owner read it, so the refusal comes from the kind of
    // file and not from its permissions.
    ASSERT_EQ(::mkfifo((dir.path / "tiles.png").c_str(), 0600), 0);
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    Problem problem;
    ::alarm(20);  // ends the test if the load waits for a writer
    Result<Pack> pack = load_pack(source_of_folder(*folder, problem));
    ::alarm(0);
    ASSERT_FALSE(pack);
    EXPECT_EQ(problem.text, "tiles.png: cannot read it (NotRegularFile)");
}

using vorlanth::testing::TempFolder;

TEST(LoadPack, SameFolderTwiceGivesEqualPacks) {
    MemberTable t = plain_pack();
    add_texts(t);
    add_sound(t);
    set_more(t, R"(.texts = "texts.zon", .sound = "sound.zon",)");
    TempFolder dir;
    for (const auto& [name, bytes] : t.storage)
        std::ofstream(dir.path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), dir.path.string());
    ASSERT_TRUE(folder);
    // Each load gets its own Problem, so a failure in one cannot be mistaken for a failure in the
    // other.
    Problem p1, p2;
    Result<Pack> a = load_pack(source_of_folder(*folder, p1));
    Result<Pack> b = load_pack(source_of_folder(*folder, p2));
    ASSERT_TRUE(a) << p1.text;
    ASSERT_TRUE(b) << p2.text;
    EXPECT_TRUE(*a == *b);
    // And the same as from a table of the same members.
    Problem p3;
    // Where the bytes come from must not show in the Pack, so the table has to give the same value
    // as the folder.
    Result<Pack> c = load(t, p3);
    ASSERT_TRUE(c) << p3.text;
    EXPECT_TRUE(*a == *c);
}

}
}

namespace vorlanth::pack {
namespace {

// Runs the program with the arguments, in a folder of its own whose home holds no data
// folder (not the user's, nor what another program left there); gives its exit status and
// what it wrote to standard error.
std::pair<int, std::string> run_vorlanth(const std::string& args) {
    // Must stay alive until the return statement has read the error file, which lies inside it.
    const vorlanth::testing::TempFolder own;
    const std::string err = (own.path / "err").string();
    // The shell splits this line at spaces, which lets `args` hold several arguments but means
    // that no path in it may contain a space. Unsetting both variables and pointing HOME at a
    // folder that is never created keeps the user's own data folder out of the run.
    const std::string command = "cd " + own.path.string() + " && env -u APPDATA -u XDG_DATA_HOME HOME=" +
                                (own.path / "home").string() + " " + VORLANTH_EXE + " " + args + " 2>" + err +
                                " >/dev/null";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. If the shell did not exit normally the
    // result is -1, which no exit code from 0 to 255 can equal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::file_text(err)};
}

TEST(LoadPackCommand, BrokenGoodAndMissingPackFolders) {
    using namespace testing;
    TempFolder good, broken;
    MemberTable t = plain_pack();
    for (const auto& [name, bytes] : t.storage) {
        std::ofstream(good.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream(broken.path / "pack.zon") << ".{\n  .format = 1,\n  .nme = \"x\",\n}\n";
    const std::string map = " --map " + (broken.path / "out.png").string();

    // The expected text ends in two line breaks: the parser's message brings one of its own and
    // the program adds another.
    EXPECT_EQ(run_vorlanth("--pack " + broken.path.string() + map),
              std::pair(1, std::string("vorlanth: the pack is broken: pack.zon: 3:4: error: unexpected field 'nme'\n\n")));
    // This folder is never created, so the run must stop at opening it, with a message that does
    // not call the pack broken.
    const std::string missing = (broken.path / "none").string();
    EXPECT_EQ(run_vorlanth("--pack " + missing + map),
              std::pair(1, "vorlanth: cannot open " + missing + ": FileNotFound\n"));
    // A good pack loads and the run goes on past the load.
    const std::string text = run_vorlanth("--pack " + good.path.string() + map).second;
    EXPECT_EQ(text.find("vorlanth: the pack is broken"), std::string::npos) << text;
    EXPECT_EQ(text.find("vorlanth: cannot open"), std::string::npos) << text;
}

}
}
