/*
 * Plays pipe rides step by step in small hand-built levels and checks where a player ends up, how
 * long it takes and what happens to the other player. A test finishes its pack and links first,
 * because start_session takes the pack over, and makes later changes in the session's game. For a
 * ride, stand_on_pipe places player one and a step with button_down starts pipe mode. A transition
 * counted by transition_frames follows, and step_through_transition waits for the next area to
 * load. One test calls find_link directly, without a ride.
 */
#include "game/fixture.hpp"
#include "game/level_end.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace vorlanth::game {
namespace {

using testing::add_area;
using testing::add_level;
using testing::add_link;
using testing::empty_pack;
using testing::start_session;
using testing::step;

const params::Params& params() { return testing::builtin_params(); }

// A tile of kind solid that marks the mouth of a side pipe (the fixture has none).
uint16_t add_mouth_tile(pack::Pack& pack) {
    pack::Tile mouth;
    mouth.kind = pack::TileKind::solid;
    mouth.mark = pack::TileMark::mouth;
    // Appending leaves the tile numbers already stored in grids valid; the new tile's number is
    // its position at the end.
    pack.tiles.push_back(mouth);
    return static_cast<uint16_t>(pack.tiles.size() - 1);
}

// Area 0: a pipe (columns 4 and 5) on the ground. Area 1: a room whose wall at column 10
// has a side pipe's mouth in the row above the floor.
pack::Pack two_area_pack() {
    pack::Pack pack = empty_pack();
    // The order of the two add_area calls matters: the tests write 0 for this area and 1 for the
    // next.
    const uint16_t meadow = add_area(pack, {
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "....[]..........................",
        "################################",
        "################################",
    });
    const uint16_t cellar = add_area(pack, {
        "##########################",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........................",
        "..........#...............",
        "..........#...............",
        "##########################",
    });
    const uint16_t mouth = add_mouth_tile(pack);
    // Cells lie row by row, 26 to a row, so 10 * 26 + 10 = 270 is row 10, column 10. The wall cell
    // above it in row 9 stays plain.
    pack.areas[cellar].grid.cells[10 * 26 + 10] = mouth;
    pack.areas[cellar].start.y = 11 * 16 - 32;
    add_level(pack, {meadow});
    return pack;
}

// Puts player one standing with his feet on both pipe cells of area 0.
void stand_on_pipe(Game& g) {
    Player& p = g.players[0];
    // This gives x = 72, 8 pixels into column 4, and y = 128, which puts his feet 32 pixels lower
    // at 160, the top of row 10.
    p.x = from_pixels(4 * 16 + 8);
    p.y = from_pixels(10 * 16 - 32);
    p.vx = 0;
    p.still_frames = 0;
}

// Steps until the transition has run out and the next area is loaded.
void step_through_transition(testing::Session& s, uint16_t buttons = 0) {
    // Call this after the transition has begun: with area_loaded still true the loop would not
    // take a single step. The limit of 400 turns a transition that hangs into a failed check.
    for (int i = 0; i < 400 && !s.game->area_loaded; ++i) step(s, buttons);
    ASSERT_TRUE(s.game->area_loaded);
}

TEST(Pipes, DownAPipeIntoAnotherAreaAndBackUpThroughASidePipe) {
    pack::Pack pack = two_area_pack();
    add_link(pack, 0, 0, 0, 1, 16);
    pack::Link& back = add_link(pack, 0, 1, 0, 0, 256);
    back.change_frames = 32;
    back.rises = true;
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    Player& p = g.players[0];
    stand_on_pipe(g);

    step(*s, button_down);
    ASSERT_EQ(mode_of(p), PlayerMode::pipe);
    EXPECT_TRUE(has_event(g.events, Event::pipe));
    // An ordinary pipe keeps the music going; the warp test below expects the opposite.
    EXPECT_FALSE(has_event(g.events, Event::music_ends));
    const Fixed y0 = p.y;
    EXPECT_EQ(p.vx, 0);

    // He sinks for pipe_down_frames, then the dark change takes him through link 0.
    const auto& flow = params().flow;
    // The step that took the button was already the first of pipe_down_frames, so one fewer is
    // left. y0 was read after that step, so he has sunk pipe_down_frames - 1 times since.
    step(*s, 0, static_cast<int>(flow.pipe_down_frames) - 1);
    EXPECT_EQ(p.y, y0 + static_cast<Fixed>(flow.pipe_down_frames - 1) * fraction_to_fixed(flow.pipe_down));
    EXPECT_EQ(g.transition_frames, flow.area_change_frames);
    EXPECT_EQ(g.transition.kind, TransitionKind::link);
    EXPECT_EQ(g.transition.link, 0);
    step_through_transition(*s);
    EXPECT_EQ(g.area, 1);
    EXPECT_EQ(whole_pixels(p.x), 16 + flow.pipe_entry_x);
    EXPECT_EQ(mode_of(p), PlayerMode::play);

    // He walks right into the mouth, then on to the next column edge, where he stands.
    int steps = 0;
    while (mode_of(p) != PlayerMode::pipe && steps++ < 300) step(*s, button_right);
    ASSERT_EQ(mode_of(p), PlayerMode::pipe);
    EXPECT_TRUE(std::holds_alternative<PipeSide>(std::get<PipeMode>(p.mode).way));
    EXPECT_TRUE(has_event(g.events, Event::pipe));
    // Entering the mouth was frame 1 of the link's change_frames = 32. These 30 steps reach frame
    // 31, so the transition must still be at 0 afterwards.
    for (int i = 1; i < 31; ++i) step(*s, 0);
    EXPECT_EQ(whole_pixels(p.x) % 16, 0);
    EXPECT_EQ(p.vx, 0);
    EXPECT_EQ(g.transition_frames, 0u);
    step(*s, 0);  // frames 32: the change begins
    EXPECT_EQ(g.transition.kind, TransitionKind::link);
    EXPECT_EQ(g.transition.link, 1);
    EXPECT_GT(g.transition_frames, 0u);

    // He rises out of the pipe in area 0 where the link says, not in the area's first step.
    step_through_transition(*s);
    EXPECT_EQ(g.area, 0);
    // Rising out of a pipe adds pipe_exit_x to the link's target column 256, while the arrival in
    // area 1 added pipe_entry_x to 16.
    EXPECT_EQ(whole_pixels(p.x), 256 + flow.pipe_exit_x);
    EXPECT_EQ(whole_pixels(p.y), flow.pipe_exit_y);
    step(*s, 0);
    EXPECT_EQ(whole_pixels(p.y), flow.pipe_exit_y);
    step(*s, 0);
    EXPECT_LT(whole_pixels(p.y), flow.pipe_exit_y);
    while (mode_of(p) == PlayerMode::pipe && steps++ < 600) step(*s, 0);
    // The loop above goes on with the count from the walk to the mouth, so both share its limit of
    // 600 steps. This check fails if he is still in the pipe by then.
    EXPECT_EQ(mode_of(p), PlayerMode::play);
    EXPECT_LT(whole_pixels(p.y), params().flow.pipe_rise.to);
    // Out of the pipe he falls (here onto the ground) and can jump again.
    for (int i = 0; i < 60 && !p.on_ground; ++i) step(*s, 0);
    EXPECT_TRUE(p.on_ground);
    EXPECT_EQ(whole_pixels(p.y), 11 * 16 - 32);
    step(*s, button_jump);
    EXPECT_LT(p.vy, 0);
}

TEST(Pipes, APipeTakesHimOnlyWithBothFeetOnItAndALinkAtOrLeftOfIt) {
    struct Case {
        int64_t x;          // his whole-pixel x
        int64_t link_from;  // the area's only link
        bool enters;
    };
    // At x = 72 he stands as stand_on_pipe puts him; 64 and 80 are 8 pixels to either side, which
    // is enough to be refused. The last two cases keep him at 72 and move the link: one starting
    // exactly at 72 still counts, one at 200 lies to his right and does not.
    for (const Case c : {Case{4 * 16 + 8, 0, true}, Case{4 * 16, 0, false}, Case{5 * 16, 0, false},
                         Case{4 * 16 + 8, 4 * 16 + 8, true}, Case{4 * 16 + 8, 200, false}}) {
        SCOPED_TRACE(c.x);
        pack::Pack pack = two_area_pack();
        add_link(pack, 0, 0, c.link_from, 1, 16);
        auto s = start_session(std::move(pack));
        stand_on_pipe(*s->game);
        s->game->players[0].x = from_pixels(c.x);
        step(*s, button_down);
        EXPECT_EQ(mode_of(s->game->players[0]) == PlayerMode::pipe, c.enters);
    }
}

TEST(Pipes, FindLinkTakesTheLastLinkAtOrLeftOfThePlaceMappedBackThroughStretches) {
    pack::Pack pack = two_area_pack();
    add_link(pack, 0, 0, 0, 1, 16);
    add_link(pack, 0, 1, 50, 0, 16);  // another area's link does not count
    add_link(pack, 0, 0, 100, 1, 16);
    add_link(pack, 0, 0, 300, 1, 16);
    auto s = start_session(std::move(pack));
    Game& g = *s->game;
    EXPECT_EQ(find_link(g, s->pack, -1), std::nullopt);
    // The result is an index into the level's whole list of links. The skipped link of area 1
    // still holds index 1, so the link at 100 is number 2.
    EXPECT_EQ(find_link(g, s->pack, 99), 0);
    EXPECT_EQ(find_link(g, s->pack, 100), 2);
    EXPECT_EQ(find_link(g, s->pack, 1000), 3);

    // A stretch that put the columns 64..191 in again at 400 (128 pixels long).
    g.area_state.stretches[0] = Stretch{400, 128, 64};
    g.area_state.stretch_count = 1;
    struct Case {
        int64_t x;
        std::optional<uint16_t> link;
    };
    // Inside the copy, x maps back to x - 400 + 64. So 400 becomes 64 and finds link 0, 428
    // becomes 92 and still finds link 0, while 440 becomes 104 and finds link 2. 399 and 528 lie
    // just outside the copy and find link 3.
    for (const Case c : {Case{399, 3}, Case{400, 0}, Case{440, 2}, Case{527, 2}, Case{528, 3}, Case{428, 0}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(find_link(g, s->pack, c.x), c.link);
    }
}

TEST(Pipes, AWarpPipeLeadsToTheFirstLevelOfItsWorldAndAPipeWithoutWorldLeadsNowhere) {
    struct Case {
        std::optional<uint16_t> world;
        int64_t pipe_x;
        std::optional<uint16_t> warp_level;  // where he warps to
        bool enters;
    };
    // He stands on the pipe at 64. With world 3 there he warps; with no world he is refused,
    // although link 0 would match. A warp entry at 96 belongs to another place, so his pipe works
    // as an ordinary one through the link.
    for (const Case c : {Case{3, 64, 2, true}, Case{std::nullopt, 64, std::nullopt, false},
                         Case{3, 96, std::nullopt, true}}) {
        SCOPED_TRACE(c.pipe_x);
        pack::Pack pack = two_area_pack();
        add_link(pack, 0, 0, 0, 1, 16);
        add_level(pack, {1});
        // Levels 2 and 3 both get world 3, so a warp to that world has to choose the first of
        // them, level 2.
        pack.levels[add_level(pack, {1})].world = 3;
        pack.levels[add_level(pack, {1})].world = 3;
        pack.areas[0].warp_zone = pack::WarpZone{.from = 0, .text_x = 0, .numbers = {}, .pipes = {{c.pipe_x, c.world}}};
        auto s = start_session(std::move(pack));
        Game& g = *s->game;
        Player& p = g.players[0];
        stand_on_pipe(g);
        step(*s, button_down);
        ASSERT_EQ(mode_of(p) == PlayerMode::pipe, c.enters);
        if (!c.enters) continue;
        EXPECT_EQ(std::get<PipeDown>(std::get<PipeMode>(p.mode).way).warp_level, c.warp_level);
        EXPECT_EQ(has_event(g.events, Event::music_ends), c.warp_level.has_value());
        // Both flags are set to the opposite of what entering a level leaves behind, so the checks
        // below prove that the warp resets them.
        g.bonus_block = false;
        g.midpoint_reached = true;
        step(*s, 0, static_cast<int>(params().flow.pipe_down_frames) - 1);
        if (!c.warp_level) {
            EXPECT_EQ(g.transition.kind, TransitionKind::link);
            continue;
        }
        EXPECT_EQ(g.transition.kind, TransitionKind::enter_level);
        EXPECT_EQ(g.transition_frames, params().flow.area_change_frames + params().flow.screen_frames);
        // The level number changes as soon as the transition starts, before the new area is
        // loaded.
        EXPECT_EQ(g.level, *c.warp_level);
        EXPECT_TRUE(g.bonus_block);
        EXPECT_FALSE(g.midpoint_reached);
        step_through_transition(*s);
        EXPECT_EQ(g.level, *c.warp_level);
        EXPECT_EQ(g.area, 1);
    }
}

TEST(Pipes, TheOtherPlayerIsHeldWhileOneGoesDown) {
    struct Case {
        Presence presence;
        DeathState death;
        Presence held_as;
        Power power;  // his power afterwards; he was big
    };
    // A player who had died or was leaving comes back small, and one in play or waiting keeps his
    // power. A player who is out stays out and is left as he was, which is why the later checks
    // skip him.
    for (const Case c : {Case{Presence::in_play, DeathState::alive, Presence::held, Power::big},
                         Case{Presence::in_play, DeathState::died, Presence::held, Power::small},
                         Case{Presence::leaving, DeathState::alive, Presence::held, Power::small},
                         Case{Presence::waiting, DeathState::alive, Presence::held, Power::big},
                         Case{Presence::out, DeathState::alive, Presence::out, Power::big}}) {
        SCOPED_TRACE(static_cast<int>(c.presence));
        pack::Pack pack = two_area_pack();
        add_link(pack, 0, 0, 0, 1, 16);
        auto s = start_session(std::move(pack), 2);
        Game& g = *s->game;
        stand_on_pipe(g);
        Player& two = g.players[1];
        // Big power and 50 invincible frames are given first so that losing them can be seen.
        two.power = Power::big;
        two.invincible_left = 50;
        two.presence = c.presence;
        two.death = c.death;
        step(*s, button_down);
        ASSERT_EQ(mode_of(g.players[0]), PlayerMode::pipe);
        EXPECT_EQ(two.presence, c.held_as);
        EXPECT_EQ(two.power, c.power);
        if (c.presence == Presence::out) continue;
        EXPECT_EQ(two.death, DeathState::alive);
        EXPECT_EQ(two.invincible_left, 0u);
        // Only a player who was up goes out of play in order.
        EXPECT_EQ(two.out_order != 0, c.presence == Presence::in_play);

        // Held, he does not move while the other goes down.
        const Fixed y = two.y;
        step(*s, 0, 5);
        EXPECT_EQ(two.y, y);
    }
}

}
}
