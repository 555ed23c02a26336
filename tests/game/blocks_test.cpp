/*
 * Checks what happens when a player hits a block from below: the map cell, the events, the coins
 * and score, the things standing on the block and the objects that come out of it. Small areas are
 * built from strings of tile letters, and the tests then either call one game function directly or
 * run whole steps, reading the live game state afterwards. A hit on a breakable brick leaves a
 * bump entry that later counts turn into fragments and an empty cell, while other hits put a
 * bounce object in the object table at once. The last group of tests drives such objects pass by
 * pass through a fixture that keeps finished objects in the table, so that their end can be read.
 * Many expectations rely on the order of the object table, so the order in which objects are
 * spawned is part of what is checked.
 */
#include "game/blocks.hpp"
#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/fixture.hpp"
#include "game/object_table.hpp"
#include "game/objects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::one_area_pack;
using testing::start_session;
using testing::tile_of;

// Cells are 16 px wide and high, so this cell's top left corner is the pixel (64, 48). Later tests
// write those two numbers out, and the row strings put their block at index 4; moving the cell
// means changing all of them.
constexpr int64_t block_column = 4;
constexpr int64_t block_row = 3;

// 48 columns, ground in row 7; the blocks under test stand in row 3 (the one under test at
// column 4), with row 2 above them; the rows given are filled up with empty cells.
pack::Pack blocks_pack(std::string_view row3, std::string_view row2 = "") {
    // A row may have at most 48 characters: with more, the unsigned subtraction wraps to a huge
    // count and the string constructor throws.
    const auto row = [](std::string_view r) { return std::string(r) + std::string(48 - r.size(), '.'); };
    const std::string empty = row(""), above = row(row2), blocks = row(row3), ground(48, '#');
    // The ground is the last of eight rows, so its top is at 7 * 16 = 112 px, the height on which
    // players and landed items are expected to stand.
    return one_area_pack({empty, empty, above, blocks, empty, empty, empty, ground});
}

// Reads the running game's map rather than the pack, so it shows what a hit has changed. An
// emptied cell reads 0.
uint16_t cell(const Game& g, int64_t column, int64_t row) { return g.cells[cell_index(g, column, row)]; }

// The order of the objects is kept, so comparing the result with a list checks which object was
// spawned first as well as which kinds there are.
std::vector<ObjectKind> kinds(const Game& g) {
    std::vector<ObjectKind> k;
    for (const Object& o : live_objects(g)) k.push_back(kind_of(o));
    return k;
}

// Gives null when no object of the kind is there. The pointer leads to the game's own object, so a
// value needed from before a step has to be copied first.
const Object* first_of(const Game& g, ObjectKind kind) {
    for (const Object& o : live_objects(g))
        if (kind_of(o) == kind) return &o;
    return nullptr;
}

Fixed fx(Fraction f) { return fraction_to_fixed(f); }

// A player standing on the ground far from the blocks, so that a step leaves him be.
void stand_aside(Player& p) {
    // Pixel 200 lies in column 12, eight columns right of the block under test. A y of 80 is 32 px
    // above the ground's top at 112, where the player rests with no vertical speed.
    p.x = from_pixels(200);
    p.y = from_pixels(80);
    p.vy = 0;
    p.on_ground = true;
}

// A session whose players stand aside with a block hit of their own to make.
struct Hit {
    // The session is owned here, and the references that g(), pack() and player() give out point
    // into it, so a Hit has to outlive them.
    std::unique_ptr<testing::Session> s;
    Game& g() { return *s->game; }
    const pack::Pack& pack() { return s->pack; }
    Player& player(size_t i = 0) { return s->game->players[i]; }
    // Calls the reaction to a hit directly, with no collision and no step of the game. The player
    // need not be under the block, though his x still decides which way a bumped enemy is thrown.
    void hit(size_t who, int64_t column = block_column, int64_t row = block_row) {
        react_block_from_below(g(), pack(), player(who), column, row);
    }
};

// Each player gets an upward speed of 4 px per step after being stood aside, because stand_aside
// sets the speed to 0 and a hit that stops his rise could then not be told from one that does
// nothing. Events from starting the session are cleared, so that a test can compare the whole
// event mask.
Hit start_hit(pack::Pack pack, uint8_t players = 1, Power power = Power::small) {
    Hit h{start_session(std::move(pack), players)};
    for (size_t i = 0; i < players; ++i) {
        stand_aside(h.player(i));
        h.player(i).power = power;
        h.player(i).vy = from_pixels(-4);
    }
    h.g().events.reset();
    return h;
}

// ---------------------------------------------------------------------------------------
// Block state of a step

TEST(BlockState, CoinTimersCountDownToZeroAndStay) {
    auto h = start_hit(blocks_pack("....m..........."));
    Game& g = h.g();
    // An entry is column, row and frames left. Three counts take the first from 2 to 1 to 0 and
    // leave it there, and the second stays at 0 instead of wrapping. Entries at 0 are kept on
    // purpose: a later hit on that brick finds one and turns the brick used.
    g.area_state.coin_timers[0] = {4, 3, 2};
    g.area_state.coin_timers[1] = {6, 3, 0};
    g.area_state.coin_timer_count = 2;
    for (int i = 0; i < 3; ++i) count_coin_timers(g, h.pack());
    EXPECT_EQ(g.area_state.coin_timer_count, 2);
    EXPECT_EQ(g.area_state.coin_timers[0], (CoinTimer{4, 3, 0}));
    EXPECT_EQ(g.area_state.coin_timers[1], (CoinTimer{6, 3, 0}));
}

// A bonus block is granted to one conditional cell, and the granting clears the flag. Cells are
// taken column by column from the left and from the top down, so with a bonus (3, 2) keeps its
// tile while (3, 3) and (5, 3) are emptied.
TEST(BlockState, TheBonusBlockRuleKeepsTheFirstConditionalCellInView) {
    // Conditional cells ('c') in column 3 rows 2 and 3, column 5 row 3, and column 20 out
    // of the first view.
    const pack::Pack pack = one_area_pack({
        "................................",
        "................................",
        "...c............................",
        "...c.c..............c...........",
        "################################",
    });
    const uint16_t c = tile_of('c');
    struct Case {
        bool bonus;
        uint16_t upper, lower, right;
    } cases[] = {
        {true, c, 0, 0},   // the upper cell of the first column keeps its tile
        {false, 0, 0, 0},  // without a bonus block every one vanishes
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bonus);
        auto s = start_session(pack);
        Game& g = *s->game;
        g.bonus_block = k.bonus;
        judge_conditional_cells(g, s->pack);
        EXPECT_EQ(cell(g, 3, 2), k.upper);
        EXPECT_EQ(cell(g, 3, 3), k.lower);
        EXPECT_EQ(cell(g, 5, 3), k.right);
        EXPECT_EQ(cell(g, 20, 3), c);  // not in view yet
        EXPECT_FALSE(g.bonus_block);
        EXPECT_TRUE(g.seen.test(cell_index(g, 3, 2)));
        EXPECT_FALSE(g.seen.test(cell_index(g, 20, 3)));

        // A judged cell is never judged again: a new bonus goes to the next one in view.
        g.bonus_block = true;
        // Column 20 begins at pixel 320, which the moved camera brings into view. It is the first
        // cell not yet judged, so it takes the new bonus and keeps its tile. Cell (3, 2) keeps its
        // earlier result, even where that was to vanish.
        g.camera.x = 100;
        judge_conditional_cells(g, s->pack);
        EXPECT_EQ(cell(g, 3, 2), k.upper);
        EXPECT_EQ(cell(g, 20, 3), c);
        EXPECT_FALSE(g.bonus_block);
    }
}

TEST(BlockState, ABrokenBrickPaysAndThrowsFourFragments) {
    auto h = start_hit(blocks_pack("....B..........."), 1, Power::big);
    Game& g = h.g();
    const auto& blocks = h.pack().params.blocks;
    const auto& f = blocks.fragments;
    // The bump is written straight into the table to test the counting apart from the hit. The 2
    // is the count left: the first count_bumps pays the points and throws the fragments, the
    // second empties the cell and removes the entry.
    g.area_state.bumps[0] = {block_column, block_row, 2};
    g.area_state.bump_count = 1;
    const uint32_t score = g.score;

    count_bumps(g, h.pack());
    EXPECT_EQ(g.events, event_mask({Event::brick_break}));
    EXPECT_EQ(g.score, score + blocks.brick_points);
    EXPECT_EQ(cell(g, block_column, block_row), tile_of('B'));  // still there for this step
    ASSERT_EQ(g.object_count, 4);
    const int64_t x = block_column * 16, y = block_row * 16;
    // The absolute value makes the expected directions independent of the parameter's sign: left
    // pieces fly left and right pieces fly right.
    const Fixed side = std::abs(fx(f.side_speed));
    // Listed in spawn order: top left, top right, low left, low right. Positions are in whole
    // pixels and speeds already in Fixed, which is why only x and y are converted in the loop.
    struct Piece {
        int64_t x, y;
        Fixed dx, dy;
    } pieces[] = {
        {x, y, -side, fx(f.top_speed)},
        {x + f.dx, y, side, fx(f.top_speed)},
        {x, y + f.low_dy, -side, fx(f.low_speed)},
        {x + f.dx, y + f.low_dy, side, fx(f.low_speed)},
    };
    for (size_t i = 0; i < 4; ++i) {
        const Object& o = g.objects[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(kind_of(o), ObjectKind::fragment);
        EXPECT_EQ(o.x, from_pixels(pieces[i].x));
        EXPECT_EQ(o.y, from_pixels(pieces[i].y));
        EXPECT_EQ(o.dx, pieces[i].dx);
        EXPECT_EQ(o.dy, pieces[i].dy);
    }

    // Without this reset the first count's brick_break would still be in the mask, and the second
    // count could not be shown to raise no event and pay nothing more.
    g.events.reset();
    count_bumps(g, h.pack());
    EXPECT_EQ(cell(g, block_column, block_row), 0);
    EXPECT_EQ(g.area_state.bump_count, 0);
    EXPECT_TRUE(g.events.none());
    EXPECT_EQ(g.score, score + blocks.brick_points);
}

TEST(BlockState, AFullObjectTableDropsFragmentsButTheBrickStillBreaks) {
    auto h = start_hit(blocks_pack("....B..........."));
    Game& g = h.g();
    while (g.object_count < max_objects - 2) spawn_object(g, make_object(0, 0, Firework{}));
    g.area_state.bumps[0] = {block_column, block_row, 2};
    g.area_state.bump_count = 1;
    count_bumps(g, h.pack());
    // The table was filled up to two free places, so two of the four fragments fit and the other
    // two leave one warning each. The break event comes all the same, so the lack of room does not
    // stop the break.
    EXPECT_EQ(testing::take_warnings(g), std::vector<Warning>(2, Warning::objects_full));
    EXPECT_EQ(g.object_count, max_objects);
    EXPECT_TRUE(has_event(g.events, Event::brick_break));
}

// ---------------------------------------------------------------------------------------
// Blocks hit from below

TEST(BlockHit, ASmallPlayerBouncesAPlainBrickABigOneBreaksIt) {
    // The expected speeds come from the built-in parameters and not from the session's pack, so
    // these checks hold as long as the test pack carries the same values.
    const auto& params = testing::builtin_params();
    {
        auto h = start_hit(blocks_pack("....B..........."));
        h.hit(0);
        Game& g = h.g();
        EXPECT_EQ(cell(g, block_column, block_row), tile_of('B'));
        EXPECT_EQ(g.area_state.bump_count, 0);
        EXPECT_EQ(g.events, event_mask({Event::bump}));
        ASSERT_EQ(kinds(g), std::vector{ObjectKind::bounce});
        const Object& bounce = g.objects[0];
        EXPECT_EQ(bounce.x, from_pixels(64));
        EXPECT_EQ(bounce.y, from_pixels(48));
        EXPECT_EQ(bounce.dy, fx(params.blocks.bounce.speed));
        // The last two fields tell whether something standing on the block was bumped and which
        // player made the hit. In the test with two players the second one's bounce ends with true
        // and 1.
        EXPECT_EQ(*payload_as<Bounce>(bounce), (Bounce{block_column, block_row, false, 0}));
        EXPECT_EQ(h.player().vy, 0);
        EXPECT_EQ(h.player().since_bump, 0u);
    }
    {
        auto h = start_hit(blocks_pack("....B..........."), 1, Power::big);
        h.hit(0);
        Game& g = h.g();
        EXPECT_TRUE(g.events.none());  // the break makes its sound from the bump entry
        EXPECT_EQ(g.object_count, 0);
        ASSERT_EQ(g.area_state.bump_count, 1);
        EXPECT_EQ(g.area_state.bumps[0], (Bump{block_column, block_row, 2}));
        // Breaking a brick gives the player a speed of its own instead of stopping him at 0 as a
        // bounce does.
        EXPECT_EQ(h.player().vy, fx(params.player.brick_break_speed));
        EXPECT_EQ(h.player().since_bump, 0u);
    }
    {
        // With the bump table full, a big player only bounces the brick.
        auto h = start_hit(blocks_pack("....B..........."), 1, Power::fire);
        // Raising the count alone is enough to make the table look full. No step follows, so the
        // unset entries are not counted down.
        h.g().area_state.bump_count = max_bumps;
        h.hit(0);
        EXPECT_EQ(h.g().area_state.bump_count, max_bumps);
        EXPECT_EQ(kinds(h.g()), std::vector{ObjectKind::bounce});
        EXPECT_EQ(h.g().events, event_mask({Event::bump}));
        EXPECT_EQ(cell(h.g(), block_column, block_row), tile_of('B'));
    }
}

TEST(BlockHit, ABrickBreaksOneStepAfterTheHitAndEmptiesTheStepAfter) {
    auto h = start_hit(blocks_pack("....B..........."), 1, Power::big);
    Game& g = h.g();
    h.hit(0);
    // The hit gave the player the brick break speed. Setting him down again keeps the two steps
    // from moving him, so that the bump entry is what they test.
    stand_aside(h.player());
    testing::step(*h.s, 0);
    EXPECT_TRUE(has_event(g.events, Event::brick_break));
    EXPECT_EQ(cell(g, block_column, block_row), tile_of('B'));
    EXPECT_EQ(std::ranges::count(kinds(g), ObjectKind::fragment), 4);
    testing::step(*h.s, 0);
    // The test did not clear the events itself, so this also shows that a step starts with an
    // empty event mask.
    EXPECT_FALSE(has_event(g.events, Event::brick_break));
    EXPECT_EQ(cell(g, block_column, block_row), 0);
    EXPECT_EQ(g.area_state.bump_count, 0);
}

// In each case the block turns into the used tile and bounces, and its content is spawned before
// the bounce. The grow block looks at the player's power: a small one gets a grow item, while a
// big or fire one gets a fire item.
TEST(BlockHit, WhatEachBlockGives) {
    using enum ObjectKind;
    const uint16_t used = tile_of('U');
    struct Case {
        char block;
        Power power;
        std::vector<ObjectKind> objects;   // after the hit
        std::optional<ItemType> item;
        EventMask events;
        int coins;
    } cases[] = {
        {'?', Power::small, {block_coin, bounce}, {}, event_mask({Event::coin, Event::bump}), 1},
        {'H', Power::big, {block_coin, bounce}, {}, event_mask({Event::coin, Event::bump}), 1},
        {'M', Power::small, {item, bounce}, ItemType::grow, event_mask({Event::item_appears, Event::bump}), 0},
        {'M', Power::big, {item, bounce}, ItemType::fire, event_mask({Event::item_appears, Event::bump}), 0},
        {'M', Power::fire, {item, bounce}, ItemType::fire, event_mask({Event::item_appears, Event::bump}), 0},
        {'*', Power::small, {item, bounce}, ItemType::invincibility, event_mask({Event::item_appears, Event::bump}), 0},
        {'L', Power::fire, {item, bounce}, ItemType::extra_life, event_mask({Event::item_appears, Event::bump}), 0},
        {'V', Power::small, {climbing_vine, bounce}, {}, event_mask({Event::bump}), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.block) + " power " + std::to_string(static_cast<int>(k.power)));
        auto h = start_hit(blocks_pack(std::string("....") + k.block + "..........."), 1, k.power);
        Game& g = h.g();
        h.hit(0);
        EXPECT_EQ(cell(g, block_column, block_row), used);
        EXPECT_EQ(kinds(g), k.objects);
        EXPECT_EQ(g.events, k.events);
        EXPECT_EQ(g.coins, static_cast<uint32_t>(k.coins));
        EXPECT_EQ(g.area_coins, static_cast<uint32_t>(k.coins));
        EXPECT_EQ(g.area_state.bump_count, 0);
        // The content comes first in the table. An item starts at the block's own cell, (64, 48),
        // and not above it, because it has yet to rise out of the block.
        const Object& first = g.objects[0];
        if (k.item) {
            EXPECT_EQ(payload_as<Item>(first)->item_type, *k.item);
            EXPECT_EQ(first.x, from_pixels(64));
            EXPECT_EQ(first.y, from_pixels(48));
        }
        // The object's y is in Fixed and base_y in whole pixels, hence the two forms of the same
        // height.
        if (const ClimbingVine* vine = payload_as<ClimbingVine>(first)) {
            EXPECT_EQ(first.y, from_pixels(48));
            EXPECT_EQ(vine->base_y, 48);
        }
    }
}

TEST(BlockHit, AUsedBlockIsTheFirstUsedTileOrElseTileZero) {
    pack::Pack pack = blocks_pack("....?..........");
    // The copy goes to the end of the tile list, so its index is higher than that of 'U'. The
    // search has to stop at the first match for the cell to become 'U'.
    pack.tiles.push_back(pack.tiles[tile_of('U')]);  // a second used tile does not count
    {
        auto h = start_hit(pack);
        h.hit(0);
        EXPECT_EQ(cell(h.g(), block_column, block_row), tile_of('U'));
    }
    // start_hit took a copy of the pack, so this one can still be changed. Both used tiles have to
    // go, since a single one left would be found and the fallback to tile 0 would not be reached.
    for (pack::Tile& t : pack.tiles)
        if (t.kind == pack::TileKind::used) t.kind = pack::TileKind::solid;
    auto h = start_hit(pack);
    h.hit(0);
    EXPECT_EQ(cell(h.g(), block_column, block_row), 0);
}

TEST(BlockHit, ACoinFromABlockCountsAndFlies) {
    auto h = start_hit(blocks_pack("....?..........."));
    Game& g = h.g();
    const auto& blocks = h.pack().params.blocks;
    // Starting from a score other than 0 shows that the points are added and do not replace the
    // score.
    g.score = 1000;
    h.hit(0);
    EXPECT_EQ(g.score, 1000 + blocks.coin_points);
    const Object* coin = first_of(g, ObjectKind::block_coin);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->x, from_pixels(block_column * 16 + blocks.block_coin.dx));
    // The coin starts in the cell above the block, at (3 - 1) * 16 = 32 px, so it is seen to come
    // out of the block's top.
    EXPECT_EQ(coin->y, from_pixels((block_row - 1) * 16));
    EXPECT_EQ(coin->dx, 0);
    EXPECT_EQ(coin->dy, fx(blocks.block_coin.speed));
}

// The first hit starts the timer and later hits find it by its cell. While frames are left a hit
// pays a coin and keeps the brick. The first hit after the count has reached 0 still pays, then
// turns the brick used and removes the timer, which makes three coins here.
TEST(BlockHit, AMultiCoinBrickGivesCoinsForItsFramesThenTurnsUsed) {
    auto h = start_hit(blocks_pack("....m..........."));
    Game& g = h.g();
    const uint32_t frames = h.pack().params.blocks.multi_coin_frames;
    const uint16_t brick = tile_of('m');

    h.hit(0);
    EXPECT_EQ(cell(g, block_column, block_row), brick);
    ASSERT_EQ(g.area_state.coin_timer_count, 1);
    EXPECT_EQ(g.area_state.coin_timers[0], (CoinTimer{block_column, block_row, frames}));
    EXPECT_EQ(g.coins, 1u);

    // Steps of the game count the timer down; every hit meanwhile gives a coin.
    for (uint32_t i = 0; i + 1 < frames; ++i) testing::step(*h.s, 0);
    // One step fewer than the full time leaves a count of 1, the last value at which a hit must
    // leave the brick as it is.
    EXPECT_EQ(g.area_state.coin_timers[0].frames, 1u);
    h.hit(0);
    EXPECT_EQ(cell(g, block_column, block_row), brick);
    EXPECT_EQ(g.coins, 2u);
    EXPECT_EQ(g.area_state.coin_timer_count, 1);

    testing::step(*h.s, 0, 5);
    EXPECT_EQ(g.area_state.coin_timers[0].frames, 0u);
    g.events.reset();
    h.hit(0);
    EXPECT_EQ(cell(g, block_column, block_row), tile_of('U'));
    EXPECT_EQ(g.coins, 3u);
    EXPECT_EQ(g.area_state.coin_timer_count, 0);
    EXPECT_EQ(g.events, event_mask({Event::coin, Event::bump}));
}

TEST(BlockHit, AMultiCoinBrickWithTheTimerTableFullStaysABrick) {
    auto h = start_hit(blocks_pack("....m..........."));
    Game& g = h.g();
    // The timers are put in column 100, beyond the area's 48 columns, so none of them can be taken
    // for the brick's own. With no room for a timer of its own, the brick pays for both hits and
    // does not turn used.
    for (size_t i = 0; i < max_coin_timers; ++i) g.area_state.coin_timers[i] = {100, static_cast<int64_t>(i), 0};
    g.area_state.coin_timer_count = max_coin_timers;
    h.hit(0);
    h.hit(0);
    EXPECT_EQ(cell(g, block_column, block_row), tile_of('m'));
    EXPECT_EQ(g.coins, 2u);
    EXPECT_EQ(g.area_state.coin_timer_count, max_coin_timers);
}

TEST(BlockHit, TheCoinThatMakesCoinsForLifeGivesALife) {
    pack::Pack pack = blocks_pack("....?...........", "......o.........");
    // The limit is set here so that the counts of 98, 99 and 100 below do not depend on the
    // built-in parameters.
    pack.params.blocks.coins_for_life = 100;
    auto h = start_hit(std::move(pack));
    Game& g = h.g();
    g.coins = 98;
    g.lives = 3;
    take_coin_cell(g, h.pack(), 6, 2);  // the 99th, by the body
    EXPECT_EQ(g.coins, 99u);
    EXPECT_EQ(g.lives, 3u);
    EXPECT_EQ(g.events, event_mask({Event::coin}));
    h.hit(0);  // the 100th, from a block
    // Reaching the limit sets the coins back to 0 and gives the life at once. The area's own count
    // is not set back: it holds the coin taken by the body and the one from the block.
    EXPECT_EQ(g.coins, 0u);
    EXPECT_EQ(g.lives, 4u);
    EXPECT_EQ(g.area_coins, 2u);
    EXPECT_EQ(g.events, event_mask({Event::coin, Event::extra_life, Event::bump}));
}

TEST(BlockHit, TakingACoinCellMarksItWithTheCoinsPalette) {
    pack::Pack pack = blocks_pack("................", "......o.........");
    pack.tiles[tile_of('o')].palette = 3;
    auto h = start_hit(std::move(pack));
    Game& g = h.g();
    g.cell_marks[cell_index(g, 6, 2)] = 0x0006;  // the rope cover stays
    take_coin_cell(g, h.pack(), 6, 2);
    EXPECT_EQ(cell(g, 6, 2), 0);
    // Taking the coin adds to the marks already there: bit 0x0010, and the tile's palette from bit
    // 5 up. With palette 3 that is 0x0006 | 0x0010 | 0x0060 = 0x0076.
    EXPECT_EQ(g.cell_marks[cell_index(g, 6, 2)], 0x0006 | 0x0010 | (3 << 5));
    EXPECT_EQ(g.object_count, 0);  // a coin taken by the body does not fly
}

// ---------------------------------------------------------------------------------------
// What stands on a bumped block

TEST(BumpBlockTop, ACoinOnTheBlockIsTakenAndFliesFromTheCellAboveIt) {
    auto h = start_hit(blocks_pack("....B...........", "....o..........."));
    Game& g = h.g();
    h.hit(0);
    EXPECT_EQ(cell(g, block_column, block_row - 1), 0);
    EXPECT_NE(g.cell_marks[cell_index(g, block_column, block_row - 1)] & 0x0010, 0);
    EXPECT_EQ(g.coins, 1u);
    const Object* coin = first_of(g, ObjectKind::block_coin);
    ASSERT_NE(coin, nullptr);
    // The coin lay in row 2 and flies from the row above that, so its y is (3 - 2) * 16 = 16 px.
    // The brick gives no coin itself; the single coin counted is the one that lay on it.
    EXPECT_EQ(coin->y, from_pixels((block_row - 2) * 16));
    EXPECT_FALSE(payload_as<Bounce>(*first_of(g, ObjectKind::bounce))->bumped);  // a coin is no thing bumped
}

// An object of a kind standing on the cell (column, row) (its foot point at the cell's top),
// `nudge` pixels right of the cell's left edge.
Object standing_on(int64_t column, int64_t row, ObjectPayload payload, int64_t nudge = 0) {
    const Point foot = testing::builtin_params().items.object_points.foot;
    Object o;
    // Only y allows for the foot point. x places the object's left edge, so its foot is foot.x
    // further right, and that foot decides which cell it stands on. This is how a nudge of -8 can
    // still leave an object standing on its own cell.
    o.x = from_pixels(column * 16 + nudge);
    o.y = from_pixels(row * 16 - foot.y);
    o.payload = std::move(payload);
    return o;
}

TEST(BumpBlockTop, AnEnemyStandingOnABumpedBlockIsKnocked) {
    const auto& enemies = testing::builtin_params().enemies;
    auto h = start_hit(blocks_pack("...BBB.........."));
    Game& g = h.g();
    h.player().x = from_pixels(block_column * 16 + 8);  // the walker is right of him
    Walker flat;
    flat.flat = 2;
    spawn_object(g, standing_on(block_column, block_row, flat));              // lying flat: passed over
    spawn_object(g, standing_on(block_column + 1, block_row, Walker{}, -8));  // foot in the next cell
    const Object* target = spawn_object(g, standing_on(block_column, block_row, Walker{}, 2));
    spawn_object(g, standing_on(block_column, block_row, Walker{}, 4));       // not the first
    // Copied before the hit, because the hit moves this same object in place and `target` would
    // then show the new height.
    const Fixed y = target->y;

    h.hit(0);
    const Object& knocked = g.objects[2];
    EXPECT_TRUE(payload_as<Walker>(knocked)->enemy.beaten);
    EXPECT_EQ(knocked.y, y - from_pixels(enemies.bump_walker_rise));
    EXPECT_EQ(knocked.dy, fx(enemies.defeat_hop.speed));
    // The player's x is 4 * 16 + 8 = 72 and the walker's 64 + 2 = 66, so away from the player is
    // to the left and dx is negative.
    EXPECT_EQ(knocked.dx, -std::abs(fx(enemies.defeat_hop.side_speed)));  // away from him
    // One bump reaches a single object: the first in table order that is standing on the block and
    // can be bumped. The flat walker is passed over, and the search ends before the fourth.
    for (size_t i : {0, 1, 3}) EXPECT_FALSE(payload_as<Walker>(g.objects[i])->enemy.beaten) << i;
    EXPECT_EQ(g.events, event_mask({Event::bump, Event::kick}));
    const Object* popup = first_of(g, ObjectKind::popup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(payload_as<Popup>(*popup)->content, PopupContent{PopupPoints{enemies.bump_points}});
    EXPECT_TRUE(payload_as<Bounce>(*first_of(g, ObjectKind::bounce))->bumped);
}

// bump_block_top is called by itself, so no bounce object or bump sound gets in the way and its
// return value can be checked. Enemies are thrown by the defeat hop, while a moving shell and an
// item that is out only hop and turn away from the player, with no points.
TEST(BumpBlockTop, WhatABumpDoesToEachKind) {
    const auto& params = testing::builtin_params();
    const auto& enemies = params.enemies;
    const auto& hop = params.items.item_hop;
    ShellWalker moving;
    moving.shell = ShellState::moving;
    ShellWalker flying;
    flying.flight = Flight::vertical;
    Prickler egg;
    egg.egg = true;
    Item grow;
    // Having out_steps set is what marks an item as out of its block. `rising` leaves it unset and
    // is therefore expected to be passed over, although it is in the same place.
    grow.out_steps = 3;
    Item rising;  // still in its block: not standing on it
    const Fixed knock_dx = std::abs(fx(enemies.defeat_hop.side_speed));
    // `rise` is in whole pixels, while the speeds are in Fixed. A row with `bumped` false expects
    // the object untouched, so its zeros stand for no rise and no speed.
    struct Case {
        const char* name;
        ObjectPayload payload;
        Fixed dx;  // before the bump
        bool bumped;
        int64_t rise;
        Fixed dy, new_dx;
        std::optional<uint32_t> popup;
        bool kick;
    } cases[] = {
        {"shell walker", flying, 0, true, enemies.defeat_hop.rise, fx(enemies.defeat_hop.speed), knock_dx,
         enemies.bump_points, false},
        {"moving shell", moving, -fixed_one * 3, true, hop.rise, fx(hop.speed), fixed_one * 3, {}, false},
        {"lobber", Lobber{}, 0, true, enemies.defeat_hop.rise, fx(enemies.bump_lobber_hop), knock_dx,
         enemies.defeat_points.lobber, true},
        {"prickler", egg, 0, true, enemies.defeat_hop.rise, fx(enemies.defeat_hop.speed), knock_dx,
         enemies.bump_points, false},
        {"grow item", grow, -fixed_one, true, hop.rise, fx(hop.speed), std::abs(fx(params.items.item_speed)), {}, false},
        {"rising item", rising, 0, false, 0, 0, 0, {}, false},
        {"cannon", Cannon{}, 0, false, 0, 0, 0, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto h = start_hit(blocks_pack("....B..........."));
        Game& g = h.g();
        // The player is at 64 - 8 = 56, left of the object at 64, so each new_dx is positive. The
        // moving shell shows the turn: it comes in at -3 px per step and leaves at 3.
        h.player().x = from_pixels(block_column * 16 - 8);  // left of the block: away is right
        Object o = standing_on(block_column, block_row, k.payload);
        o.dx = k.dx;
        const Fixed y = o.y;
        spawn_object(g, o);
        EXPECT_EQ(bump_block_top(g, h.pack(), 0, block_column, block_row), k.bumped);
        const Object& after = g.objects[0];
        EXPECT_EQ(after.y, y - from_pixels(k.rise));
        EXPECT_EQ(after.dy, k.dy);
        EXPECT_EQ(after.dx, k.bumped ? k.new_dx : k.dx);
        EXPECT_EQ(has_event(g.events, Event::kick), k.kick);
        const Object* popup = first_of(g, ObjectKind::popup);
        EXPECT_EQ(popup != nullptr, k.popup.has_value());
        if (popup != nullptr && k.popup) { EXPECT_EQ(payload_as<Popup>(*popup)->content, PopupContent{PopupPoints{*k.popup}}); }
        // A dx of 0 picks out the flying shell walker. The moving shell starts with a speed and is
        // only turned round, so being knocked onto its back is not expected of it.
        if (const ShellWalker* s = payload_as<ShellWalker>(after); s != nullptr && k.dx == 0) {
            EXPECT_EQ(s->shell, ShellState::knocked);
            EXPECT_TRUE(s->upside_down);
            EXPECT_EQ(s->flight, Flight::none);
            EXPECT_FALSE(s->enemy.beaten);
        }
        // The bump ends the egg state and sets a flag of the prickler's own; unlike a walker or a
        // lobber it is not marked beaten.
        if (const Prickler* p = payload_as<Prickler>(after)) {
            EXPECT_FALSE(p->egg);
            EXPECT_TRUE(p->bumped);
            EXPECT_FALSE(p->enemy.beaten);
        }
        if (const Lobber* l = payload_as<Lobber>(after)) { EXPECT_TRUE(l->enemy.beaten); }
    }
}

// ---------------------------------------------------------------------------------------
// Two hits in one step

TEST(BlockHit, TwoBigPlayersBreakingNeighbouringBricksInOneStep) {
    auto h = start_hit(blocks_pack("....BB.........."), 2, Power::big);
    Game& g = h.g();
    const uint32_t score = g.score;
    h.hit(0, block_column);
    h.hit(1, block_column + 1);
    EXPECT_EQ(g.area_state.bump_count, 2);
    // Both players got the break speed from their hits and have to be set down again before the
    // game steps.
    stand_aside(h.player(0));
    stand_aside(h.player(1));

    testing::step(*h.s, 0);
    EXPECT_TRUE(has_event(g.events, Event::brick_break));
    EXPECT_EQ(g.score, score + 2 * h.pack().params.blocks.brick_points);
    ASSERT_EQ(std::ranges::count(kinds(g), ObjectKind::fragment), 8);
    // The fragments lie in two groups of four, one for each entry in the order of the hits.
    // Entries 0 and 4 are the same corner of neighbouring bricks, hence 16 px apart.
    EXPECT_EQ(g.objects[4].x - g.objects[0].x, from_pixels(16));  // the first brick's pieces first

    testing::step(*h.s, 0);
    EXPECT_EQ(cell(g, block_column, block_row), 0);
    EXPECT_EQ(cell(g, block_column + 1, block_row), 0);
    EXPECT_EQ(g.area_state.bump_count, 0);
}

TEST(BlockHit, TwoPlayersBumpingNeighbouringBlocksInOneStep) {
    // A walker whose foot stands on the right block: only the right bounce bumps it.
    auto h = start_hit(blocks_pack("....?B.........."), 2, Power::small);
    Game& g = h.g();
    spawn_object(g, standing_on(block_column + 1, block_row, Walker{}, 2));
    h.hit(0, block_column);
    h.hit(1, block_column + 1);
    EXPECT_EQ(cell(g, block_column, block_row), tile_of('U'));
    EXPECT_EQ(cell(g, block_column + 1, block_row), tile_of('B'));
    // The mask gathers both hits: the coin comes from the left block and the kick from the walker
    // on the right one. The bump appears once, however many blocks were hit.
    EXPECT_EQ(g.events, event_mask({Event::coin, Event::bump, Event::kick}));
    EXPECT_EQ(g.coins, 1u);
    // The table also holds the walker, the coin and the popup, so the bounces are picked out, in
    // the order in which they were made.
    std::vector<Bounce> bounces;
    for (const Object& o : live_objects(g))
        if (const Bounce* b = payload_as<Bounce>(o)) bounces.push_back(*b);
    EXPECT_EQ(bounces, (std::vector<Bounce>{{block_column, block_row, false, 0}, {block_column + 1, block_row, true, 1}}));
    EXPECT_TRUE(payload_as<Walker>(g.objects[0])->enemy.beaten);
}

// ---------------------------------------------------------------------------------------
// The objects that come out of blocks

struct BlockObjects : ::testing::Test {
    // The members below are references into this session and are set up in the order of
    // declaration, so it has to stay first.
    std::unique_ptr<testing::Session> s = start_session(blocks_pack("....B..........."));
    Game& g = *s->game;
    const pack::Pack& pack = s->pack;
    const params::Params& params = s->pack.params;

    void SetUp() override { stand_aside(g.players[0]); }
    // Returns the object in the table and not the one passed in. The pointer is used without a
    // check, so the table needs a free place.
    Object& add(Object o) { return *spawn_object(g, o); }
    // One update pass over every object but fireballs.
    void pass() {
        // Clearing first leaves the events of one pass alone. Objects that end are marked gone but
        // keep their place, which the loops below need when they watch g.objects[0].
        g.events.reset();
        update_objects(g, pack, 0, 0, ObjectPass::all_but_fireballs);
    }
};

TEST_F(BlockObjects, ABounceRisesAndEndsBackAtItsCellsTop) {
    Object b = make_object(64, 48, Bounce{4, 3, false, 0});
    b.dy = fx(params.blocks.bounce.speed);
    add(b);
    int64_t highest = 48;
    int passes = 0;
    // The limit of 100 ends the loop if the bounce fails to finish; the exact count is checked
    // afterwards.
    while (!g.objects[0].gone && passes < 100) {
        pass();
        highest = std::min(highest, whole_pixels(g.objects[0].y));
        ++passes;
    }
    // A first pass that only starts it, 8 in the air (built-in: up to 7 px), then back.
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(highest, 48 - 7);
    // The bounce moves in whole speed steps and may end a little below where it began, so the end
    // is checked as a range from 0 to end_depth and not as one height.
    const int64_t depth = whole_pixels(g.objects[0].y) - 48;
    EXPECT_GE(depth, 0);
    EXPECT_LE(depth, params.blocks.bounce.end_depth);
}

TEST_F(BlockObjects, ABlockCoinEndsAtItsEndSpeedAndItsPopupKeepsItsPlaceOnTheView) {
    collect_coin(g, pack, 4, 3);
    const Fixed start_y = g.objects[0].y;
    const Fixed end = fx(params.blocks.block_coin_end_speed);
    std::vector<Fixed> speeds;  // whole pixels per step after each pass
    while (!g.objects[0].gone && speeds.size() < 100) {
        pass();
        speeds.push_back(floor_fixed(g.objects[0].dy));
    }
    ASSERT_GE(speeds.size(), 2u);
    // The speed just before the last is one pixel per step lower, so the coin ends in the very
    // pass in which its speed reaches the end speed, not one pass later.
    EXPECT_EQ(speeds.back(), end);
    EXPECT_EQ(speeds[speeds.size() - 2], end - fixed_one);
    EXPECT_EQ(g.objects[0].y, start_y);  // it falls back its whole rise
    ASSERT_EQ(g.object_count, 2);
    const Object& popup = g.objects[1];
    ASSERT_EQ(kind_of(popup), ObjectKind::coin_popup);
    // It acted in the pass that made it: one step of its rise.
    EXPECT_EQ(payload_as<CoinPopup>(popup)->steps, 1u);
    EXPECT_EQ(popup.y, start_y - from_pixels(params.blocks.coin_popup_rise[0]));
    EXPECT_EQ(popup.x, g.objects[0].x);

    // With the finished coin taken out, the popup moves from place 1 to place 0, where the loop
    // below watches it.
    remove_gone_objects(g);
    const Fixed x_on_view = g.objects[0].x - from_pixels(compute_view_window(g, pack).x);
    std::vector<Fixed> on_view;
    // Starts at 1 because the popup already made a step in the pass that spawned it, and its
    // lifetime counts that step.
    int steps = 1;
    while (!g.objects[0].gone) {
        g.camera.x += 3;  // the view scrolls; the popup stays put on it
        pass();
        on_view.push_back(g.objects[0].x - from_pixels(compute_view_window(g, pack).x));
        ++steps;
    }
    EXPECT_EQ(steps, static_cast<int>(params.blocks.coin_popup_frames));
    EXPECT_EQ(on_view, std::vector<Fixed>(on_view.size(), x_on_view));
}

// The limits are exact to the pixel. At x = -size the last pixel column is at -1 and the fragment
// is gone, while at -size + 1 one column still shows at pixel 0. Below the area it is gone as soon
// as its top reaches the bottom edge.
TEST_F(BlockObjects, FragmentsAreGoneOnceOutOfTheViewOrBelowTheArea) {
    const int64_t size = params.blocks.fragments.size;
    const int64_t bottom = int64_t{g.rows} * 16;
    g.camera.x = 0;
    const int64_t last = last_column(compute_view_window(g, pack));
    struct Case {
        int64_t x, y;  // after its move (dx, dy 0)
        bool gone;
    } cases[] = {
        {-size, 40, true}, {-size + 1, 40, false}, {last, 40, false}, {last + 1, 40, true},
        {40, bottom - 1, false}, {40, bottom, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        Object f = make_object(k.x, k.y, Fragment{});
        update_fragment(g, pack, f);
        EXPECT_EQ(f.gone, k.gone);
        // Fragments fall by the bounce's gravity parameter, and it is added in the same update
        // that marks one as gone.
        EXPECT_EQ(f.dy, fx(params.blocks.bounce.gravity));
    }
}

TEST_F(BlockObjects, APopupPaysOnceAtItsCountDelay) {
    struct Case {
        PopupContent content;
        uint32_t score, lives;
    } cases[] = {
        {PopupPoints{400}, 400, 0},
        {PopupExtraLife{}, 0, 1},
    };
    for (const Case& k : cases) {
        g.object_count = 0;
        g.score = 0;
        g.lives = 0;
        spawn_popup(g, from_pixels(50), from_pixels(60), k.content);
        std::vector<uint32_t> paid_at;
        uint32_t passes = 0;
        while (!g.objects[0].gone) {
            // One sum covers both kinds of content, since either a score or a life raises it.
            const uint32_t before = g.score + g.lives;
            pass();
            // The pass has already raised the age when it is read, so 1 is taken off to get the
            // age at which the popup paid. Comparing the whole list then shows both the moment and
            // that it paid once.
            if (g.score + g.lives != before) paid_at.push_back(g.objects[0].age - 1);
            ++passes;
        }
        EXPECT_EQ(paid_at, std::vector<uint32_t>{params.items.popup_count_delay});
        EXPECT_EQ(g.score, k.score);
        EXPECT_EQ(g.lives, k.lives);
        EXPECT_EQ(passes, params.items.popup.frames);
        EXPECT_EQ(g.objects[0].y, from_pixels(60) - passes * fx(params.items.popup.rise));
    }
}

TEST_F(BlockObjects, ItemsRiseOutOfTheirBlock) {
    for (ItemType type : {ItemType::grow, ItemType::fire}) {
        SCOPED_TRACE(static_cast<int>(type));
        g.object_count = 0;
        Item item;
        item.item_type = type;
        add(make_object(64, 48, item));
        int passes = 0;
        while (!payload_as<Item>(g.objects[0])->out_steps) {
            pass();
            ++passes;
        }
        // 1, 2, 1, 2 ... up to 24 px: 16 passes.
        EXPECT_EQ(passes, 16);
        // Each pair of passes lifts the item 1 + 2 = 3 px, so 8 pairs give the full 24. A grow
        // item sets off sideways as it comes out, and a fire item stays where it is.
        EXPECT_EQ(payload_as<Item>(g.objects[0])->risen, params.items.item_rise_px);
        EXPECT_EQ(g.objects[0].y, from_pixels(48 - params.items.item_rise_px));
        EXPECT_EQ(g.objects[0].dx, type == ItemType::fire ? 0 : fx(params.items.item_speed));
    }
}

TEST_F(BlockObjects, AGrowItemSlidesOffItsBlockAndLandsOnTheGround) {
    Item item;
    item.out_steps = 0;
    item.risen = 24;
    Object o = make_object(64, 48 - 24, item);
    o.dx = fx(params.items.item_speed);
    add(o);
    pass();  // its first step out: it only slides
    EXPECT_EQ(g.objects[0].y, from_pixels(24));
    EXPECT_EQ(g.objects[0].x, from_pixels(64) + fx(params.items.item_speed));
    // Sixty passes give the item time to leave the block, which ends at x = 80, fall from row 3
    // and settle. The exact y and the dy of 0 show that it rests on the ground and does not sink
    // into it.
    for (int i = 0; i < 60; ++i) pass();
    EXPECT_FALSE(g.objects[0].gone);
    EXPECT_EQ(g.objects[0].y, from_pixels(7 * 16 - params.items.object_points.foot.y));  // on the ground
    EXPECT_EQ(g.objects[0].dy, 0);
}

TEST_F(BlockObjects, AnInvincibilityItemHopsAgainWhenItLands) {
    Item item;
    item.item_type = ItemType::invincibility;
    item.out_steps = 5;
    item.risen = 24;
    const int64_t foot = params.items.object_points.foot.y;
    Object o = make_object(150, 7 * 16 - foot, item);  // just above the ground, falling
    // A quarter of a pixel above the ground means that the pass has to make the landing itself.
    // The y checked below is exact, so the item must be set on the ground's top before it hops.
    o.y -= fixed_one / 4;
    o.dy = fx(params.items.invincible_hop.land);
    add(o);
    pass();
    EXPECT_EQ(g.objects[0].y, from_pixels(7 * 16 - foot));
    EXPECT_EQ(g.objects[0].dy, fx(params.items.invincible_hop.speed));
}

TEST_F(BlockObjects, AFireItemNeverLeavesByTheViewsEdges) {
    Item fire;
    fire.item_type = ItemType::fire;
    fire.out_steps = 0;
    fire.risen = 24;
    add(make_object(64, 24, fire));
    Item grow = fire;
    grow.item_type = ItemType::grow;
    add(make_object(64, 24, grow));
    // 48 columns are 768 px, and 768 - 256 = 512. Both items at x = 64 are then far left of the
    // view, and the grow item is gone while the fire item stays.
    g.camera.x = 512;  // the area's last view
    pass();
    EXPECT_FALSE(g.objects[0].gone);
    EXPECT_TRUE(g.objects[1].gone);
}

// A growing item lifts the power by one stage, whichever item it is: a small player becomes big
// even from a fire item, and a big one gets fire even from a grow item. At full power he still
// gets the points and the event but does not go into grow mode.
TEST_F(BlockObjects, WhatTakingAnItemDoes) {
    const uint32_t points = params.items.item_points;
    const PopupContent points_popup = PopupPoints{points};
    struct Case {
        ItemType item;
        Power power;
        Power new_power;
        bool grows;
        uint32_t invincible;
        EventMask events;
        PopupContent popup;
    } cases[] = {
        {ItemType::grow, Power::small, Power::big, true, 0, event_mask({Event::power_up}), points_popup},
        {ItemType::grow, Power::big, Power::fire, true, 0, event_mask({Event::power_up}), points_popup},
        {ItemType::fire, Power::small, Power::big, true, 0, event_mask({Event::power_up}), points_popup},
        {ItemType::fire, Power::fire, Power::fire, false, 0, event_mask({Event::power_up}), points_popup},
        {ItemType::invincibility, Power::big, Power::big, false, params.power.invincible_frames,
         event_mask({Event::power_up}), points_popup},
        {ItemType::extra_life, Power::small, Power::small, false, 0, event_mask({Event::extra_life}),
         PopupExtraLife{}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(k.item)) + " power " + std::to_string(static_cast<int>(k.power)));
        g.object_count = 0;
        Player& p = g.players[0];
        // A fresh player for each case, because the last one may have left him in grow mode or
        // invincible, which would change what the next item does.
        p = Player{};
        p.power = k.power;
        p.x = from_pixels(64);
        p.y = from_pixels(150 - 16);
        Item item;
        item.item_type = k.item;
        item.out_steps = 2;
        item.risen = 24;
        add(make_object(64, 150, item));  // below the map: it falls and takes no part in landing
        const uint32_t lives = g.lives;
        pass();
        EXPECT_TRUE(g.objects[0].gone);
        EXPECT_EQ(p.power, k.new_power);
        EXPECT_EQ(mode_of(p), k.grows ? PlayerMode::grow : PlayerMode::play);
        // The second field keeps the power from before the item, while p.power already holds the
        // new one.
        if (k.grows) { EXPECT_EQ(*mode_as<GrowMode>(p), (GrowMode{1, k.power})); }
        EXPECT_EQ(p.invincible_left, k.invincible);
        EXPECT_EQ(g.events, k.events);
        EXPECT_EQ(g.lives, lives);  // a life comes with the popup
        ASSERT_EQ(g.object_count, 2);
        EXPECT_EQ(payload_as<Popup>(g.objects[1])->content, k.popup);
        EXPECT_EQ(g.objects[1].x, g.objects[0].x);
    }
}

TEST_F(BlockObjects, WhoCanTakeAnItem) {
    Item item;
    item.item_type = ItemType::grow;
    struct Case {
        const char* name;
        void (*set)(Player&, Player&);
        int64_t risen;
        int taker;  // -1: nobody
    } cases[] = {
        {"both touch: the first takes it", [](Player&, Player&) {}, 7, 0},
        {"not risen far enough", [](Player&, Player&) {}, 6, -1},
        {"the first is dying", [](Player& a, Player&) { a.mode = DyingMode{}; }, 7, 1},
        {"the first fell into a pit", [](Player& a, Player&) { a.fallen = true; }, 7, 1},
        {"the first has no control yet", [](Player& a, Player&) { a.no_control = true; }, 7, 1},
        {"the first is in a pipe", [](Player& a, Player&) { a.mode = PipeMode{}; }, 7, 1},
        {"the first is out of play", [](Player& a, Player&) { a.presence = Presence::waiting; }, 7, 1},
        {"the first is growing", [](Player& a, Player&) { a.mode = GrowMode{3, Power::small}; a.power = Power::big; }, 7, 0},
        {"the second is in the goal", [](Player& a, Player& b) { a.x = 0; b.mode = GoalMode{}; }, 7, -1},
    };
    // The fixture's own session has one player, so a second one is started here, without blocks in
    // its area.
    auto two = start_session(blocks_pack("................"), 2);
    Game& g2 = *two->game;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g2.object_count = 0;
        for (Player& p : g2.players) {
            p = Player{};
            p.x = from_pixels(64);
            p.y = from_pixels(48 - 16);
        }
        k.set(g2.players[0], g2.players[1]);
        Item rising = item;
        // For the case with 7 the item starts at 6 risen and y = 42 and ends the pass at 7 and y =
        // 41, where it can be taken; the case with 6 ends one pixel short. The rise alternates
        // between 1 and 2 px, and a rise_steps of 2 picks the pass of 1.
        rising.risen = k.risen - 1;  // it rises 1 px in the pass
        rising.rise_steps = 2;
        spawn_object(g2, make_object(64, 48 - k.risen + 1, rising));
        // Read after `set`, since the growing case changes the power itself. That player is
        // already big and goes on to fire, so a change of power marks the taker there too.
        const Power before[2] = {g2.players[0].power, g2.players[1].power};
        update_objects(g2, two->pack, 0, 0, ObjectPass::all_but_fireballs);
        EXPECT_EQ(g2.objects[0].gone, k.taker >= 0);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(g2.players[i].power != before[i], i == k.taker) << i;
    }
}

}
}
