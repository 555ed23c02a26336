// The built-in pack: its 22 members in table order, the sizes of its sheets, that it loads
// with no problem, and that its members are what src/builtin/gen/pack.py makes.
#include "builtin/members.hpp"
#include "pack/area.hpp"
#include "pack/load.hpp"
#include "pack/looks.hpp"
#include "pack/pack_zon.hpp"
#include "pack/texts.hpp"
#include "params/params.hpp"
#include "sound/bank.hpp"
#include "temp_folder.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

std::vector<pack::PackFile> builtin_table() {
    std::vector<pack::PackFile> files;
    for (const builtin::Member& m : builtin::members()) files.push_back({m.name, m.bytes});
    return files;
}

TEST(BuiltinPack, MembersStandInTheTableOrder) {
    std::vector<std::string> want = {"pack.zon", "params.zon", "tiles.png", "looks.zon",
                                     "figures.png", "texts.zon", "font.png", "sound.zon"};
    for (int i = 0; i < 9; ++i) want.push_back("sample-" + std::to_string(i) + ".wav");
    for (int i = 0; i < 5; ++i) want.push_back("area-" + std::to_string(i) + ".zon");
    std::vector<std::string> names;
    for (const builtin::Member& m : builtin::members()) names.emplace_back(m.name);
    EXPECT_EQ(names, want);
}

Result<pack::Pack> load_builtin(Problem& problem) {
    static const std::vector<pack::PackFile> files = builtin_table();
    return pack::load_pack(pack::source_of_table(files, problem));
}

// The program loads the built-in pack with its samples converted when it was built: they
// are the values that converting the members gives, bit for bit, for every sample the
// bank names (and only for members that are samples of it).
TEST(BuiltinPack, SamplesConvertedWithTheProgramAreThoseOfTheLoader) {
    static const std::vector<pack::PackFile> files = builtin_table();
    Problem problem;
    Result<pack::Pack> converted_here = load_builtin(problem);
    ASSERT_TRUE(converted_here) << problem.text;
    Result<pack::Pack> ready = pack::load_pack(pack::source_of_table(files, problem, builtin::converted_samples()));
    ASSERT_TRUE(ready) << problem.text;
    ASSERT_EQ(ready->samples.size(), 9u);
    ASSERT_EQ(ready->samples.size(), converted_here->samples.size());
    for (size_t i = 0; i < ready->samples.size(); ++i) {
        const std::span<const float> a = ready->samples[i].values, b = converted_here->samples[i].values;
        ASSERT_EQ(a.size(), b.size()) << i;
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size_bytes()), 0) << i;
        EXPECT_EQ(a.data(), builtin::converted_samples()[i].values.data()) << i;   // not converted again
    }
    std::vector<std::string> names;
    for (const builtin::ConvertedSample& c : builtin::converted_samples()) names.emplace_back(c.name);
    EXPECT_EQ(names, ready->sound->samples);
}

// Each member in ZON read straight from its text, as the loader reads it: the quick path
// takes the large ones (texts.zon names a field with @"..."), with the value that reading
// it through the tree gives.
template <class T>
void expect_quick_read_as_tree(std::string_view name, std::string_view text, bool taken = true) {
    T quick{};
    EXPECT_EQ(zon::read_plain_text(text, quick), taken) << name;
    if (!taken) return;
    zon::Diagnostic diag;
    Result<zon::Document> doc = zon::parse(text, diag);
    ASSERT_TRUE(doc) << name;
    T tree{};
    ASSERT_TRUE(zon::read_value(*doc, doc->root, tree, diag)) << name << ": " << diag.message;
    EXPECT_EQ(zon::write_text(quick), zon::write_text(tree)) << name;
}

TEST(BuiltinPack, EveryMemberReadsStraightFromItsTextAsThroughTheTree) {
    for (const builtin::Member& m : builtin::members()) {
        const std::string_view text(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size());
        if (m.name == "pack.zon") expect_quick_read_as_tree<pack::PackRecord>(m.name, text);
        else if (m.name == "params.zon") expect_quick_read_as_tree<params::Params>(m.name, text);
        else if (m.name == "looks.zon") expect_quick_read_as_tree<pack::Looks>(m.name, text);
        else if (m.name == "texts.zon") expect_quick_read_as_tree<pack::Texts>(m.name, text, false);
        else if (m.name == "sound.zon") expect_quick_read_as_tree<sound::SoundBank>(m.name, text);
        else if (m.name.starts_with("area-")) expect_quick_read_as_tree<pack::Area>(m.name, text);
    }
}

TEST(BuiltinPack, LoadsWithNoProblem) {
    Problem problem;
    Result<pack::Pack> loaded = load_builtin(problem);
    ASSERT_TRUE(loaded) << problem.text;
    const pack::Pack& p = *loaded;
    EXPECT_EQ(p.name, "Vorlanth");
    EXPECT_EQ(p.tiles.size(), 182u);
    EXPECT_EQ(p.areas.size(), 5u);
    ASSERT_EQ(p.levels.size(), 4u);
    for (size_t i = 0; i < p.levels.size(); ++i) {
        EXPECT_EQ(p.levels[i].world, 1);
        EXPECT_EQ(p.levels[i].level, i + 1);
    }
    EXPECT_EQ(p.rope_picture, std::optional<uint16_t>(155));
    EXPECT_TRUE(p.expert.has_value());
    // The sheets and their sizes.
    EXPECT_EQ(p.tile_sheet.width, 256u);
    EXPECT_EQ(p.tile_sheet.height, 160u);
    EXPECT_EQ(p.figure_sheet.width, 256u);
    EXPECT_EQ(p.figure_sheet.height, 140u);
    EXPECT_EQ(p.font_sheet.width, 128u);
    EXPECT_EQ(p.font_sheet.height, 24u);
    ASSERT_TRUE(p.looks.has_value());
    EXPECT_EQ(p.looks->pictures.size(), 111u);
    EXPECT_EQ(p.looks->fire_colours.size(), 111u);
    EXPECT_EQ(p.looks->player_two_palettes.small.size(), 111u);
    EXPECT_EQ(p.looks->player_two_palettes.big.size(), 111u);
    EXPECT_EQ(p.looks->player_two_palettes.fire.size(), 111u);
    EXPECT_EQ(p.looks->poses.popups.size(), 28u);
    EXPECT_FALSE(p.looks->poses.popups.back().points.has_value());
    EXPECT_EQ(p.looks->poses.pole_popups.size(), 4u);
    EXPECT_EQ(p.looks->sets.size(), 1u);
    ASSERT_TRUE(p.texts.has_value());
    EXPECT_EQ(p.texts->messages.size(), 1u);
    EXPECT_TRUE(p.sound.has_value());
    EXPECT_EQ(p.samples.size(), 9u);
}

// Every pose of the engine has a picture in the built-in looks, so nothing is drawn as a
// placeholder box (the end figure has none: the built-in levels place none).
TEST(BuiltinPack, EveryPoseHasPictures) {
    Problem problem;
    Result<pack::Pack> loaded = load_builtin(problem);
    ASSERT_TRUE(loaded) << problem.text;
    for (uint16_t id = 0; id < pack::pose_id_count; ++id) {
        const auto pose = static_cast<pack::PoseId>(id);
        if (pose == pack::PoseId::set_end_figure) continue;
        const pack::Pose* got = pack::get_pose(*loaded->looks, pose, 0);
        ASSERT_NE(got, nullptr) << pack::name_pose_id(pose);
        EXPECT_FALSE(got->pictures.empty()) << pack::name_pose_id(pose);
    }
}

// The values that the format descriptions give for the built-in pack.
TEST(BuiltinPack, HoldsTheTabledExamples) {
    Problem problem;
    Result<pack::Pack> loaded = load_builtin(problem);
    ASSERT_TRUE(loaded) << problem.text;
    const pack::Pack& p = *loaded;

    // pack.zon: tile 0 empty, a question block of graphic 3 that gives a coin, a side
    // pipe's mouth of graphic 71; level 1-2 of areas 1 and 2 with its link and values;
    // the keep's end room and its one end-message line.
    EXPECT_EQ(p.tiles[0], pack::Tile{});
    bool coin_question = false, mouth_71 = false;
    for (const pack::Tile& t : p.tiles) {
        coin_question |= t.kind == pack::TileKind::question && t.graphic == 3 && t.gives == pack::Gives::coin;
        mouth_71 |= t.kind == pack::TileKind::solid && t.graphic == 71 && t.mark == pack::TileMark::mouth;
    }
    EXPECT_TRUE(coin_question);
    EXPECT_TRUE(mouth_71);
    const pack::Level& two = p.levels[1];
    EXPECT_EQ(two.areas, (std::vector<uint16_t>{1, 2}));
    // One link out of area 1 (the heights' own links follow it).
    ASSERT_FALSE(two.links.empty());
    EXPECT_EQ(two.links[0].area, 1);
    EXPECT_EQ(two.links[0].from, 1456);
    EXPECT_EQ(two.links[0].to, 2);
    EXPECT_EQ(two.links[0].entry_x, 0);
    for (size_t i = 1; i < two.links.size(); ++i) EXPECT_NE(two.links[i].area, 1) << "link " << i;
    EXPECT_EQ(two.clock, std::optional<uint16_t>(240));
    EXPECT_EQ(two.midpoint, std::optional<int64_t>(1120));
    const pack::Level& keep = p.levels[3];
    EXPECT_EQ(keep.end_room_x, std::optional<int64_t>(2272));
    ASSERT_TRUE(keep.end_messages.has_value());
    ASSERT_EQ(keep.end_messages->lines.size(), 1u);
    EXPECT_EQ(keep.end_messages->lines[0].at, 40u);
    EXPECT_EQ(keep.end_messages->lines[0].message, 0);
    EXPECT_EQ(keep.end_messages->end_at, 160u);
    bool boss = false;
    for (const pack::Placement& pl : p.areas[4].placements)
        if (pl.kind == pack::PlacementKind::boss) boss = pl.chase == std::optional<int64_t>(40);
    EXPECT_TRUE(boss);

    // looks.zon: the look set's pictures, the steps of the timed poses, the popups.
    const pack::Looks& looks = *p.looks;
    ASSERT_EQ(looks.sets.size(), 1u);
    ASSERT_TRUE(looks.sets[0].bumped && looks.sets[0].used && looks.sets[0].lift);
    EXPECT_EQ(looks.sets[0].bumped->pictures, std::vector<uint16_t>{79});
    EXPECT_EQ(looks.sets[0].used->pictures, std::vector<uint16_t>{80});
    EXPECT_EQ(looks.sets[0].lift->pictures, std::vector<uint16_t>{75});
    EXPECT_FALSE(looks.sets[0].end_figure.has_value());
    const std::pair<pack::PoseId, uint16_t> steps[] = {
        {pack::PoseId::flame, 4},     {pack::PoseId::coin, 4},      {pack::PoseId::fireball, 3},
        {pack::PoseId::explosion, 3}, {pack::PoseId::firework, 6}, {pack::PoseId::fragment, 4}};
    for (uint16_t id = 0; id < pack::fixed_pose_count; ++id) {
        const auto pose = static_cast<pack::PoseId>(id);
        uint16_t want = 0;
        for (const auto& [timed, step] : steps)
            if (timed == pose) want = step;
        const pack::Pose* got = pack::get_pose(looks, pose, 0);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->step, want) << pack::name_pose_id(pose);
    }
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (size_t i = 0; i + 1 < looks.poses.popups.size(); ++i) {
        ASSERT_TRUE(looks.poses.popups[i].points.has_value());
        lowest = std::min(lowest, *looks.poses.popups[i].points);
        highest = std::max(highest, *looks.poses.popups[i].points);
    }
    EXPECT_EQ(lowest, 30u);
    EXPECT_EQ(highest, 1800u);
    std::vector<uint32_t> pole;
    for (const pack::PopupLook& popup : looks.poses.pole_popups) pole.push_back(popup.points.value_or(0));
    EXPECT_EQ(pole, (std::vector<uint32_t>{50, 200, 450, 1200}));

    // texts.zon: the font and a few of the tabled texts.
    const pack::Texts& texts = *p.texts;
    EXPECT_EQ(texts.font.chars, " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.!'+@%$");
    EXPECT_EQ(texts.font.sign, static_cast<uint32_t>('$'));
    ASSERT_EQ(texts.messages[0].size(), 1u);
    EXPECT_EQ(texts.messages[0][0], (pack::TextLine{6, 7, "THE KEEP FALLS SILENT"}));
    EXPECT_EQ(texts.screens.time_up, (std::vector<pack::TextLine>{{10, 18, "OUT OF TIME"}}));
    EXPECT_EQ(texts.screens.game_over, (std::vector<pack::TextLine>{{9, 18, "NO LIVES LEFT"}}));
    EXPECT_EQ(texts.screens.lives.figure, (Point{120, 102}));
    EXPECT_EQ(texts.status.score, (pack::TextNumber{25, 1, 5}));
}

// Whether a player whose box is 16 wide with its left edge at x and its top at y (32 high)
// stands on a tile that is not empty, with nothing but empty tiles in his box.
bool stands_free(const pack::Pack& p, const pack::Area& area, int64_t x, int64_t y) {
    const int64_t feet_row = (y + 32) / 16;
    bool ground = false, free = true;
    for (int64_t column = x / 16; column <= (x + 15) / 16; ++column) {
        if (column >= area.grid.column_count || feet_row >= area.grid.row_count) return false;
        const auto tile = [&](int64_t row) { return p.tiles[area.grid.cells[row * area.grid.column_count + column]]; };
        ground |= tile(feet_row).kind != pack::TileKind::empty;
        for (int64_t row = std::max<int64_t>(y / 16, 0); row < feet_row; ++row)
            free &= tile(row).kind == pack::TileKind::empty;
    }
    return ground && free;
}

// A level that begins again at its midpoint lands the players on solid ground: the
// start point of the last area, moved to the midpoint.
TEST(BuiltinPack, MidpointsStandOnGround) {
    Problem problem;
    Result<pack::Pack> loaded = load_builtin(problem);
    ASSERT_TRUE(loaded) << problem.text;
    const pack::Pack& p = *loaded;
    for (const pack::Level& level : p.levels) {
        ASSERT_TRUE(level.midpoint.has_value());
        const pack::Area& area = p.areas[level.areas.back()];
        EXPECT_TRUE(stands_free(p, area, *level.midpoint + area.start.x, area.start.y)) << "level " << level.level;
        EXPECT_TRUE(stands_free(p, p.areas[level.areas.front()], p.areas[level.areas.front()].start.x,
                                p.areas[level.areas.front()].start.y))
            << "level " << level.level;
    }
}

// Every link can be taken and leads somewhere sensible: its stretch holds the top of a
// pipe or a side pipe's mouth, a link that rises comes out of a pipe whose left edge is
// its entry X, and any other comes in standing on the ground. A stretch whose only way in
// is a block that gives a vine is a vine link: its vine comes up at the entry beside a
// floor to step off onto.
TEST(BuiltinPack, LinksLeadFromPipesToGround) {
    Problem problem;
    Result<pack::Pack> loaded = load_builtin(problem);
    ASSERT_TRUE(loaded) << problem.text;
    const pack::Pack& p = *loaded;
    const auto mark = [&](const pack::Area& area, int64_t row, int64_t column) {
        return p.tiles[area.grid.cells[row * area.grid.column_count + column]].mark;
    };
    for (const pack::Level& level : p.levels) {
        for (size_t i = 0; i < level.links.size(); ++i) {
            const pack::Link& link = level.links[i];
            const pack::Area& from = p.areas[link.area];
            int64_t end = from.grid.column_count * 16;
            for (size_t j = i + 1; j < level.links.size(); ++j)
                if (level.links[j].area == link.area) {
                    end = level.links[j].from;
                    break;
                }
            bool way_in = false, vine = false;
            for (int64_t column = link.from / 16; column * 16 < end; ++column)
                for (int64_t row = 0; row < from.grid.row_count; ++row) {
                    way_in |= mark(from, row, column) == pack::TileMark::pipe_left ||
                              mark(from, row, column) == pack::TileMark::mouth;
                    vine |= p.tiles[from.grid.cells[row * from.grid.column_count + column]].gives ==
                            pack::Gives::vine;
                }
            EXPECT_TRUE(way_in || vine) << "level " << level.level << " link " << i;

            const pack::Area& to = p.areas[link.to];
            if (!way_in && vine) {
                const auto& flow = p.params.flow;
                const int64_t column = (link.entry_x + flow.vine_entry.x + 8) / 16 + 1;
                const int64_t row = flow.vine_ground_y / 16;
                ASSERT_LT(column, to.grid.column_count);
                EXPECT_NE(p.tiles[to.grid.cells[row * to.grid.column_count + column]].kind, pack::TileKind::empty)
                    << "level " << level.level << " link " << i;
            } else if (link.rises) {
                bool pipe = false;
                const int64_t column = link.entry_x / 16;
                for (int64_t row = 0; row < to.grid.row_count; ++row)
                    pipe |= mark(to, row, column) == pack::TileMark::pipe_left &&
                            mark(to, row, column + 1) == pack::TileMark::pipe_right;
                EXPECT_EQ(link.entry_x % 16, 0);
                EXPECT_TRUE(pipe) << "level " << level.level << " link " << i;
            } else {
                EXPECT_TRUE(stands_free(p, to, link.entry_x + p.params.flow.pipe_entry_x, to.start.y))
                    << "level " << level.level << " link " << i;
            }
        }
    }
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed members are exactly what the generator makes from the sources.
TEST(BuiltinPack, MembersAreWhatTheGeneratorMakes) {
    const testing::TempFolder folder;
    const std::filesystem::path& out = folder.path;
    const std::string command = "python3 " VORLANTH_SOURCE_DIR "/src/builtin/gen/pack.py --no-preview --out " +
                                out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const char* made[] = {"pack.zon",   "tiles.png",  "looks.zon",  "figures.png", "texts.zon", "font.png",
                          "area-0.zon", "area-1.zon", "area-2.zon", "area-3.zon",  "area-4.zon"};
    for (const char* name : made) {
        const std::string generated = file_bytes(out / name);
        EXPECT_FALSE(generated.empty()) << name;
        EXPECT_EQ(generated, file_bytes(std::filesystem::path(VORLANTH_SOURCE_DIR "/src/builtin") / name))
            << name << " differs from the generator's output: run python3 src/builtin/gen/pack.py";
    }
}

}
}
