/*
 * Feeds hand-built levels and areas to check_levels and compares the stored problem text word for
 * word, which fixes both the limits of the rules and the order they are judged in. Small builders
 * make areas, levels and links; run joins each case with the three test tiles into a PackRecord
 * and expects success or Error::BadPack. Cells are 16 pixels wide, so an area of 10 columns ends
 * before X 160. The last test calls has_marked_tile_between directly.
 */
#include "pack/level_rules.hpp"
#include "pack/pack_files.hpp"

#include <gtest/gtest.h>

namespace vorlanth::pack {
namespace {

// Tiles: 0 empty, 1 a side pipe's mouth, 2 an axe.
constexpr uint16_t mouth = 1;
constexpr uint16_t axe = 2;

std::vector<Tile> test_tiles() {
    Tile m;
    m.kind = TileKind::solid;
    m.mark = TileMark::mouth;
    Tile a;
    a.kind = TileKind::solid;
    a.mark = TileMark::axe;
    // A tile's position here is its number in the cells, so this order must match the constants
    // above. The default tile stays first because area_of fills its cells with 0.
    return {Tile{}, m, a};
}

// An area of one row of `columns` cells, all empty but the given ones.
Area area_of(uint16_t columns, std::vector<std::pair<uint16_t, uint16_t>> cells = {}) {
    Area a;
    // There are two rows and the upper one stays all 0, so a tile placed by a test is found only
    // by looking below the first row.
    a.grid.row_count = 2;
    a.grid.column_count = columns;
    a.grid.cells.assign(2u * columns, 0);
    // The second row begins at index `columns`: with 10 columns, {4, mouth} sets cell 14. A given
    // column must be below `columns`, or the index runs past the last cell.
    for (auto [column, t] : cells) a.grid.cells[columns + column] = t;  // in the second row
    return a;
}

Level level_of(std::vector<uint16_t> areas, std::vector<Link> links = {}) {
    Level l;
    l.world = 1;
    l.level = 1;
    l.areas = std::move(areas);
    l.links = std::move(links);
    return l;
}

// `from` is a pixel X in `area`, `entry_x` a pixel X in `to`. Neither is checked here, so a test
// can pass -1 or an X beyond the width.
Link link(uint16_t area, int64_t from, uint16_t to, int64_t entry_x = 0) {
    Link l;
    l.area = area;
    l.from = from;
    l.to = to;
    l.entry_x = entry_x;
    return l;
}

Link fall_link(uint16_t area, int64_t from, uint16_t to) {
    Link l = link(area, from, to);
    l.fall = true;
    return l;
}

Link with_frames(Link l, uint32_t frames) {
    l.change_frames = frames;
    return l;
}

struct Case {
    const char* what;
    std::vector<Area> areas;
    std::vector<Level> levels;
    std::string problem;  // "" when the pack passes
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        PackRecord record;
        record.tiles = test_tiles();
        record.levels = c.levels;
        Problem problem;
        // The table of members is empty because levels and areas are passed in directly; the
        // source is needed to carry `problem`, where the text of a broken rule ends up.
        Status s = check_levels(source_of_table({}, problem), record, c.areas);
        if (c.problem.empty()) {
            EXPECT_TRUE(s) << c.what << ": " << problem.text;
        } else {
            // An unexpected pass has no error to compare, so run returns here and the cases after
            // it are not tried.
            ASSERT_FALSE(s) << c.what;
            EXPECT_EQ(s.error(), Error::BadPack);
            EXPECT_EQ(problem.text, c.problem) << c.what;
        }
    }
}

std::vector<Area> five_areas() {
    return {area_of(10), area_of(20), area_of(30), area_of(40), area_of(50)};
}

Area lead_in(Area a) {
    a.lead_in = true;
    return a;
}

Area with_warp(Area a, std::vector<std::optional<uint16_t>> worlds) {
    a.warp_zone.emplace();
    for (auto w : worlds) a.warp_zone->pipes.push_back(WarpPipe{0, w});
    return a;
}

TEST(LevelRules, AreasOfALevel) {
    std::vector<Level> world_2 = {level_of({0}), level_of({1})};
    // The warp in area 0 leads to world 2, which only the second level has. It must pass, so the
    // worlds of later levels count too.
    world_2[1].world = 2;
    // Area numbers start at 0, so 4 is the last of five. A lead-in area needs a link out of it,
    // and even with one it may not be the last in its level's list.
    run({
        {"no levels", five_areas(), {}, "pack.zon: no levels"},
        {"no areas", five_areas(), {level_of({})}, "pack.zon: a level without areas"},
        {"area 4 of 5", five_areas(), {level_of({4})}, ""},
        {"area 5 of 5", five_areas(), {level_of({0, 5})}, "pack.zon: a level names area 5"},
        {"lead-in last", {area_of(10), lead_in(area_of(10))}, {level_of({0, 1}, {link(1, 0, 0)})},
         "pack.zon: lead-in area 1 ends its level"},
        {"lead-in with link", {lead_in(area_of(10)), area_of(10)}, {level_of({0, 1}, {link(0, 0, 1)})}, ""},
        {"lead-in without link", {lead_in(area_of(10)), area_of(10)}, {level_of({0, 1}, {link(1, 0, 0)})},
         "pack.zon: lead-in area 0 has no link"},
        {"warp to a missing world", {with_warp(area_of(10), {std::nullopt, 9})}, {level_of({0})},
         "pack.zon: area 0: a warp to world 9"},
        {"warp without world", {with_warp(area_of(10), {std::nullopt})}, {level_of({0})}, ""},
        {"warp to a later level's world", {with_warp(area_of(10), {2}), area_of(10)}, world_2, ""},
        {"first level's problem first", five_areas(), {level_of({7}), level_of({})}, "pack.zon: a level names area 7"},
    });
}

TEST(LevelRules, MidpointEndRoomAndSlowShare) {
    auto level = [](std::optional<int64_t> midpoint, std::optional<int64_t> end_room, std::optional<Fraction> share) {
        // Area 0 is last in the list but has the lower number. A check that took the first entry
        // or the highest number would measure against 320 pixels and let X 160 pass.
        Level l = level_of({1, 0}, {link(1, 0, 0)});
        l.midpoint = midpoint;
        l.end_room_x = end_room;
        l.slow_share = share;
        return std::vector<Level>{l};
    };
    // The level's last area is area 0, 160 pixels wide; area 1 is wider.
    const std::vector<Area> areas = {area_of(10), area_of(20)};
    // A share must lie from 0 to 1 and be a whole number of 65536ths: 3/4 is 49152 of them, while
    // 1/131072 would be half of one. 2^32/2^32 equals 1 but is refused for its denominator. The
    // last case breaks all three rules, and the midpoint is reported.
    run({
        {"midpoint at the width", areas, level(160, {}, {}), "pack.zon: a midpoint at X 160, outside area 0"},
        {"midpoint one less", areas, level(159, {}, {}), ""},
        {"negative midpoint", areas, level(-1, {}, {}), "pack.zon: a midpoint at X -1, outside area 0"},
        {"end room at the width", areas, level({}, 160, {}), "pack.zon: an end room at X 160, outside area 0"},
        {"end room one less", areas, level({}, 159, {}), ""},
        {"share 0/1", areas, level({}, {}, Fraction{0, 1}), ""},
        {"share 1/1", areas, level({}, {}, Fraction{1, 1}), ""},
        {"share 3/4", areas, level({}, {}, Fraction{3, 4}), ""},
        {"share 1/65536", areas, level({}, {}, Fraction{1, 65536}), ""},
        {"share 2/1", areas, level({}, {}, Fraction{2, 1}), "pack.zon: a slow share of 2/1"},
        {"share 0/0", areas, level({}, {}, Fraction{0, 0}), "pack.zon: a slow share of 0/0"},
        {"share -1/2", areas, level({}, {}, Fraction{-1, 2}), "pack.zon: a slow share of -1/2"},
        // Shares that 16.16 cannot hold exactly, or whose denominator does not fit 32 bits.
        {"share 1/3", areas, level({}, {}, Fraction{1, 3}), "pack.zon: a slow share of 1/3"},
        {"share 1/131072", areas, level({}, {}, Fraction{1, 131072}), "pack.zon: a slow share of 1/131072"},
        {"share 2^32/2^32", areas, level({}, {}, Fraction{int64_t{1} << 32, int64_t{1} << 32}),
         "pack.zon: a slow share of 4294967296/4294967296"},
        {"share 0/2^62", areas, level({}, {}, Fraction{0, int64_t{1} << 62}),
         "pack.zon: a slow share of 0/4611686018427387904"},
        {"midpoint before end room", areas, level(-5, -6, Fraction{2, 1}), "pack.zon: a midpoint at X -5, outside area 0"},
    });
}

TEST(LevelRules, AxesNeedAnEndRoom) {
    // Area 2 holds an axe; level A reaches it through a link, level B never does.
    const std::vector<Area> areas = {area_of(10), area_of(10), area_of(10, {{3, axe}})};
    // Only area 0 is listed. Area 2 belongs to the level through the link alone, so a search of
    // the listed areas would miss the axe.
    Level reaching = level_of({0}, {link(0, 0, 2)});
    Level not_reaching = level_of({0, 1}, {link(0, 0, 1)});
    Level with_end_room = reaching;
    with_end_room.end_room_x = 10;
    run({
        {"axe reached through a link", areas, {reaching}, "pack.zon: area 2 has an axe, the level has no end_room_x"},
        {"axe not reached", areas, {not_reaching}, ""},
        {"axe with an end room", areas, {with_end_room}, ""},
    });
}

TEST(LevelRules, EndMessages) {
    auto level = [](size_t lines, std::optional<uint16_t> victory, uint32_t last_at, uint32_t end_at) {
        Level l = level_of({0});
        l.end_messages.emplace();
        l.end_messages->lines.assign(lines, EndMessageLine{0, 0});
        // The other lines stay at frame 0, so a check that looked at the final line alone would
        // miss this one. With no lines there is no first element to write.
        if (lines) l.end_messages->lines[0].at = last_at;  // lines need not be in order of frames
        l.end_messages->victory = victory;
        l.end_messages->end_at = end_at;
        return std::vector<Level>{l};
    };
    const std::vector<Area> areas = {area_of(10)};
    // `victory` is a line's index, so 31 is the highest allowed for 32 lines, and even 0 is too
    // high when there are none. A line may fall on end_at itself, but not one frame later.
    run({
        {"32 lines", areas, level(32, 31, 0, 0), ""},
        {"33 lines", areas, level(33, {}, 0, 0), "pack.zon: 33 end_messages lines, more than 32"},
        {"victory at the count", areas, level(3, 3, 0, 0), "pack.zon: end_messages.victory 3, 3 lines"},
        {"victory on no lines", areas, level(0, 0, 0, 0), "pack.zon: end_messages.victory 0, 0 lines"},
        {"line at end_at", areas, level(2, {}, 160, 160), ""},
        {"line after end_at", areas, level(2, {}, 161, 160), "pack.zon: an end_messages line at frame 161, after end_at 160"},
    });
}

TEST(LevelRules, Links) {
    const std::vector<Area> areas = five_areas();  // 160, 320, 480, 640, 800 pixels wide
    // Within one area `from` must rise strictly, so equal values fail as falling ones do. A fall
    // link starts at 0 and is its area's only link. `from` is measured against the area left and
    // the entry against the area entered. An area is reached through the level's own list and
    // links, in whatever order these stand.
    run({
        {"link into area 5", areas, {level_of({0}, {link(0, 0, 5)})}, "pack.zon: a link from area 0 to area 5"},
        {"link out of area 9", areas, {level_of({0}, {link(9, 0, 1)})}, "pack.zon: a link from area 9 to area 1"},
        {"from at the width", areas, {level_of({1}, {link(1, 320, 0)})}, "pack.zon: a link from X 320, outside area 1"},
        {"from negative", areas, {level_of({1}, {link(1, -1, 0)})}, "pack.zon: a link from X -1, outside area 1"},
        {"entry at the width", areas, {level_of({1}, {link(1, 0, 0, 160)})}, "pack.zon: a link to X 160, outside area 0"},
        {"entry one less", areas, {level_of({1}, {link(1, 319, 0, 159)})}, ""},
        {"same from twice", areas, {level_of({1}, {link(1, 100, 0), link(1, 100, 2)})},
         "pack.zon: links of area 1 out of order"},
        {"falling from", areas, {level_of({1}, {link(1, 200, 0), link(1, 100, 2)})},
         "pack.zon: links of area 1 out of order"},
        {"other areas between", areas, {level_of({0, 1}, {link(1, 100, 2), link(0, 150, 1), link(1, 200, 3)})}, ""},
        {"fall link not at 0", areas, {level_of({1}, {fall_link(1, 5, 0)})}, "pack.zon: a fall link of area 1 from 5, not 0"},
        {"fall link alone", areas, {level_of({1}, {fall_link(1, 0, 0)})}, ""},
        {"fall link then another", areas, {level_of({1}, {fall_link(1, 0, 0), link(1, 100, 2)})},
         "pack.zon: area 1 has a fall link and another"},
        {"another then a fall link", areas, {level_of({1}, {link(1, 0, 2), fall_link(1, 0, 0)})},
         "pack.zon: area 1 has a fall link and another"},
        {"never reached", areas, {level_of({0}, {link(3, 0, 4)})}, "pack.zon: a link out of area 3, never reached"},
        // Area 3 is reached through the later link, so the earlier one out of it passes.
        {"reached through a later link", areas, {level_of({0}, {link(3, 0, 4), link(0, 0, 3)})}, ""},
        {"reach is per level", areas, {level_of({0}, {link(0, 0, 3)}), level_of({1}, {link(3, 0, 4)})},
         "pack.zon: a link out of area 3, never reached"},
        {"change frames 1", areas, {level_of({0}, {with_frames(link(0, 16, 1), 1)})},
         "pack.zon: a link from X 16 with change frames 1, less than 2"},
        {"change frames 2", areas, {level_of({0}, {with_frames(link(0, 16, 1), 2)})}, ""},
    });
}

TEST(LevelRules, SidePipesNeedChangeFrames) {
    // Area 0: 10 columns; a mouth in column 4 (X 64).
    const std::vector<Area> areas = {area_of(10, {{4, mouth}}), area_of(10)};
    // A link governs the stretch from its `from` up to, but not including, the next link's. The
    // mouth counts where its column begins, at X 64: links from 0 and 64 leave it to the second,
    // links from 60 and 65 to the first. A lone link from 65 misses it, although the mouth's cell
    // goes on to X 79.
    run({
        {"mouth in the stretch", areas, {level_of({0}, {link(0, 0, 1)})},
         "pack.zon: a side pipe's link from X 0 without change frames"},
        {"mouth at the stretch's end", areas, {level_of({0}, {link(0, 0, 1), with_frames(link(0, 64, 1), 2)})}, ""},
        {"mouth at the stretch's from", areas, {level_of({0}, {with_frames(link(0, 0, 1), 2), link(0, 64, 1)})},
         "pack.zon: a side pipe's link from X 64 without change frames"},
        {"from inside the mouth's cell", areas, {level_of({0}, {link(0, 60, 1), with_frames(link(0, 65, 1), 2)})},
         "pack.zon: a side pipe's link from X 60 without change frames"},
        {"mouth past the from, column start before", areas, {level_of({0}, {link(0, 65, 1)})}, ""},
        {"frames on a plain stretch", areas, {level_of({1}, {with_frames(link(1, 0, 0), 2)})}, ""},
    });
}

TEST(LevelRules, MarkedTileBetween) {
    const std::vector<Tile> tiles = test_tiles();
    Area a = area_of(4, {{2, mouth}});  // X 32
    // The range includes its start and excludes its end, and a column counts by its left edge
    // alone. The mouth at X 32 is therefore outside both 0 to 32 and 33 to 64.
    EXPECT_TRUE(has_marked_tile_between(a, tiles, TileMark::mouth, 32, 33));
    EXPECT_FALSE(has_marked_tile_between(a, tiles, TileMark::mouth, 0, 32));
    EXPECT_FALSE(has_marked_tile_between(a, tiles, TileMark::mouth, 33, 64));
    EXPECT_FALSE(has_marked_tile_between(a, tiles, TileMark::axe, 0, 64));
    // With the widest bounds there are, the search must neither overflow nor reach for cells in an
    // area that has none.
    EXPECT_FALSE(has_marked_tile_between(Area{}, tiles, TileMark::mouth, INT64_MIN, INT64_MAX));
    // A cell beyond the tiles marks nothing.
    Area b = area_of(4);
    // Only tiles 0 to 2 exist. Searching for TileMark::none is the strict test, since an unknown
    // tile taken for an unmarked one would match.
    b.grid.cells.assign(b.grid.cells.size(), 77);
    EXPECT_FALSE(has_marked_tile_between(b, tiles, TileMark::none, 0, 64));
    // With four columns, cell 5 is row 1, column 1, which begins at X 16. Tile 0 exists and has no
    // mark, so this one cell is a match.
    b.grid.cells[5] = 0;
    EXPECT_TRUE(has_marked_tile_between(b, tiles, TileMark::none, 16, 32));
}

}
}
