// The boss's fight (pacing, turning, hops, lobs, flames), its defeats and fall, and the
// flight of its flames.
#include "fixture.hpp"

#include "game/boss.hpp"
#include "game/object_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vorlanth::game {
namespace {

// The rule numbers come from the built-in parameters, so the expectations below are computed from
// the same values the fight is given and follow them when they change.
const params::CastleParams& castle() { return testing::builtin_params().castle; }

constexpr int64_t home_x = 160;
// The boss's y is that of its top edge: 160 is 32 above the floor at 192, the same height the axe
// test gives it over its bridge.
constexpr int64_t home_y = 160;

// A hall with a floor at y 192; the player starts at x 32 on it.
pack::Pack hall_pack() {
    // Twelve open rows of 16 pixels put the top of the ground at 12 * 16 = 192, and sixteen
    // columns make the hall 256 pixels wide.
    return testing::one_area_pack({
        "................", "................", "................", "................",
        "................", "................", "................", "................",
        "................", "................", "................", "................",
        "################", "################",
    });
}

// The boss as its placement makes it, at its home, having been updated once already.
Object& place_boss(Game& game, int64_t chase) {
    Boss boss;
    boss.home_x = home_x;
    boss.home_y = home_y;
    boss.chase = chase;
    // The step and the four timers need their starting values here, because the boss goes into the
    // table directly and no placement code fills them in.
    boss.step = castle().boss_fast_step;
    boss.step_timer = castle().boss_step;
    boss.wait = castle().boss_first_wait;
    boss.flame_timer = castle().flame_first;
    boss.feet_timer = castle().boss_feet.first;
    boss.facing_left = true;
    Object* object = spawn_object(game, make_object(home_x, home_y, boss));
    object->age = 1;
    return *object;
}

// Gives the first boss in the table, or null when there is none. The axe test takes null as the
// sign that the boss has been removed.
Object* find_boss(Game& game) {
    for (Object& o : live_objects(game))
        if (kind_of(o) == ObjectKind::boss) return &o;
    return nullptr;
}

// Owns the session and looks the boss up again on each call to boss() or object(), so no reference
// has to stay valid from one step to the next. Both dereference the result without a check, so
// they may be called only while a boss is in the table.
struct Fight {
    std::unique_ptr<testing::Session> s;
    Game& game() { return *s->game; }
    Boss& boss() { return std::get<Boss>(find_boss(game())->payload); }
    Object& object() { return *find_boss(game()); }
};

// A fight in the hall; the player stays invincible, so that the flames go out on him.
Fight start_fight(pack::Pack pack, int64_t chase = 40, bool expert = false) {
    Fight f{testing::start_session(std::move(pack), 1, expert)};
    place_boss(f.game(), chase);
    // The count has to outlast the longest loop run on a fight, 3000 steps. A small player would
    // die at the first touch of a flame and end the fight early.
    f.game().players[0].invincible_left = 1000000;
    return f;
}

TEST(Boss, PacesAboutItsHomeWhileThePlayerIsLeftOfIt) {
    pack::Pack pack = hall_pack();
    // A quiet boss sends out no flames, which leaves the pacing as the thing under test.
    pack.levels[0].quiet_boss = true;
    Fight f = start_fight(std::move(pack));
    // The boss has several ranges to pace in, so the bound over a long run has to be the widest of
    // them.
    const int64_t widest = *std::ranges::max_element(castle().boss_ranges);
    int64_t low = home_x, high = home_x;
    int crossings = 0;
    for (int i = 0; i < 1200; ++i) {
        testing::step(*f.s, 0);
        const int64_t x = whole_pixels(f.object().x);
        low = std::min(low, x);
        high = std::max(high, x);
        crossings += f.boss().passed_home ? 1 : 0;
        // The player stays at x 32, left of the whole pacing range, so the boss must not turn even
        // while it walks away from him to the right.
        ASSERT_TRUE(f.boss().facing_left) << "step " << i;
    }
    EXPECT_GE(crossings, 4);
    // A move may begin just inside the range and end past it, so the overshoot must stay below one
    // step: the slow step on the left, the fast one on the right.
    EXPECT_LT(home_x - low, widest + castle().boss_slow_step);
    EXPECT_LT(high - home_x, widest + castle().boss_fast_step);
    // A boss that never left its home would also satisfy the two upper bounds, so these two checks
    // demand that it went to both sides.
    EXPECT_LT(low, home_x);
    EXPECT_GT(high, home_x);
}

TEST(Boss, TurnsToAPlayerBehindItAndFollowsNoFurtherThanItsChase) {
    pack::Pack pack = hall_pack();
    pack.levels[0].quiet_boss = true;
    const int64_t chase = 24;
    Fight f = start_fight(std::move(pack), chase);
    // At 160 + 80 = 240 the player is right of the boss, which was placed facing left, so the very
    // next update has to turn it.
    f.game().players[0].x = from_pixels(home_x + 80);
    testing::step(*f.s, 0);
    EXPECT_FALSE(f.boss().facing_left);
    EXPECT_EQ(f.boss().step, castle().boss_fast_step);
    // The turn sets the wait and the same update already counts it down by one, hence the -1.
    EXPECT_EQ(f.boss().wait, castle().boss_turn_wait - 1);
    int64_t high = home_x;
    for (int i = 0; i < 600; ++i) {
        testing::step(*f.s, 0);
        high = std::max(high, whole_pixels(f.object().x));
    }
    // With a chase of 24 the boss must get to x 184 at least, and may pass it by less than one
    // fast step although the player is still further right.
    EXPECT_GE(high - home_x, chase);
    EXPECT_LT(high - home_x, chase + castle().boss_fast_step);
}

TEST(Boss, LobsAndFlamesAsTheLevelAllows) {
    // The four combinations show that the two settings are independent: a quiet boss with lobs
    // still throws, and one without lobs still sends flames.
    const struct { bool lobs, quiet; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        pack::Pack pack = hall_pack();
        pack.levels[0].boss_lobs = c.lobs;
        pack.levels[0].quiet_boss = c.quiet;
        Fight f = start_fight(std::move(pack));
        // A lob stays in the table for many steps, so collecting serials counts it once. The check
        // afterwards needs no more than whether there were any.
        std::set<uint32_t> lobs;
        int flames = 0;
        for (int i = 0; i < 1200; ++i) {
            testing::step(*f.s, 0);
            // Events are read after each step, before the next step can replace them.
            flames += has_event(f.game().events, Event::flame) ? 1 : 0;
            for (const Object& o : live_objects(f.game())) {
                if (const Lob* lob = payload_as<Lob>(o)) {
                    lobs.insert(o.serial);
                    EXPECT_EQ(lob->thrower, f.object().serial);
                }
            }
        }
        EXPECT_EQ(!lobs.empty(), c.lobs) << "lobs " << c.lobs << " quiet " << c.quiet;
        EXPECT_EQ(flames > 0, !c.quiet) << "lobs " << c.lobs << " quiet " << c.quiet;
    }
}

TEST(Boss, FlamesFlyLeftToTheListedHeights) {
    for (const bool expert : {false, true}) {
        Fight f = start_fight(hall_pack(), 40, expert);
        std::set<int64_t> heights;
        // The timer is compared on the first flame alone, since later flames are followed by other
        // entries of the pattern.
        bool first = true;
        for (int i = 0; i < 3000; ++i) {
            testing::step(*f.s, 0);
            if (!has_event(f.game().events, Event::flame)) continue;
            if (first) {
                // The pattern's first wait, shortened in the expert run, less this update.
                const uint32_t less = expert ? castle().hard_flame_less : 0;
                EXPECT_EQ(f.boss().flame_timer, castle().flame_pattern[0] - less - 1) << "expert " << expert;
                first = false;
            }
            // The flame sent out in this step is expected to be the last live object. The
            // assertion on its kind has to come before std::get, which throws on any other
            // payload.
            const Object& flame = live_objects(f.game()).back();
            ASSERT_EQ(kind_of(flame), ObjectKind::boss_flame);
            // A negative dx is a flight to the left. The expert run uses its own flame speed as
            // well as shorter waits.
            EXPECT_EQ(flame.dx, -fraction_to_fixed(expert ? castle().hard_flame_speed : castle().flame_speed));
            heights.insert(std::get<BossFlame>(flame.payload).target_y);
        }
        // Comparing whole sets works both ways: no flame may aim at an unlisted height, and each
        // listed height must have turned up at least once in the 3000 steps.
        EXPECT_EQ(heights, std::set<int64_t>(castle().flame_heights.begin(), castle().flame_heights.end()));
    }
}

TEST(Boss, AFlameClimbsOrSinksToItsHeightWithoutPassingIt) {
    const Fixed climb = fraction_to_fixed(castle().flame_climb);
    // y grows downwards, so the flame from 100 has to sink 20 pixels to reach 120 and the one from
    // 140 has to climb 20.
    for (const int64_t start : {100, 140}) {
        auto s = testing::start_session(hall_pack());
        Game& g = *s->game;
        Object flame = make_object(200, start, BossFlame{{}, 120});
        flame.dx = -fraction_to_fixed(castle().flame_speed);
        flame.age = 1;
        Object& f = *spawn_object(g, flame);
        Fixed distance = std::abs(f.y - from_pixels(120));
        for (int i = 0; i < 40; ++i) {
            const Fixed x = f.x;
            // Calling the update directly instead of stepping the game leaves nothing else to move
            // the flame, so its path can be compared exactly.
            update_boss_flame(g, s->pack, f);
            EXPECT_EQ(f.x, x + flame.dx);
            const Fixed now = std::abs(f.y - from_pixels(120));
            // Each update takes one climb off the distance and the last one takes just what is
            // left, so the flame lands on 120 and stays there. Covering 20 pixels in 40 updates
            // needs a climb of at least half a pixel.
            EXPECT_EQ(now, std::max<Fixed>(distance - climb, 0)) << "from y " << start;
            distance = now;
        }
        EXPECT_EQ(f.y, from_pixels(120));
    }
}

TEST(Boss, TouchesOfBossAndFlame) {
    enum class Who : uint8_t { small, big, invincible };
    const struct { Who who; bool flame; } cases[] = {
        {Who::small, false}, {Who::big, false}, {Who::invincible, false},
        {Who::small, true},  {Who::big, true},  {Who::invincible, true},
    };
    // Each case gets a session of its own, because a touch changes the player's mode and can
    // remove the target.
    for (const auto& c : cases) {
        auto s = testing::start_session(hall_pack());
        Game& g = *s->game;
        Object* target = nullptr;
        if (c.flame) {
            // Low enough for the small player's box.
            Object flame = make_object(home_x, home_y + 16, BossFlame{{}, home_y + 16});
            flame.age = 1;
            target = spawn_object(g, flame);
        } else {
            target = &place_boss(g, 40);
        }
        Player& p = g.players[0];
        // The player is put right onto the target, so that a single direct update is enough to
        // find the touch.
        p.x = from_pixels(home_x);
        p.y = from_pixels(home_y);
        p.power = c.who == Who::big ? Power::big : Power::small;
        p.invincible_left = c.who == Who::invincible ? 100 : 0;
        // Events from setting up are cleared, so those checked below must come from this one
        // update.
        g.events.reset();
        if (c.flame) update_boss_flame(g, s->pack, *target);
        else update_boss(g, s->pack, *target);

        const char* what = c.flame ? "flame" : "boss";
        switch (c.who) {
        case Who::small: EXPECT_EQ(mode_of(p), PlayerMode::dying) << what; break;
        case Who::big:
            // A big player survives the touch but loses his size, while the small one above dies
            // of it.
            EXPECT_EQ(mode_of(p), PlayerMode::hurt) << what;
            EXPECT_EQ(p.power, Power::small) << what;
            break;
        case Who::invincible:
            EXPECT_EQ(mode_of(p), PlayerMode::play) << what;
            if (c.flame) {
                // For an invincible player the flame simply disappears. It must not count as a
                // defeat, unlike the boss, which is beaten by the same touch and pays points.
                EXPECT_TRUE(target->gone);
                EXPECT_FALSE(has_event(g.events, Event::invincible_defeat));
            } else {
                const Boss& boss = std::get<Boss>(target->payload);
                EXPECT_TRUE(boss.enemy.beaten);
                EXPECT_EQ(boss.defeat, BossDefeat::falling);
                EXPECT_TRUE(has_event(g.events, Event::invincible_defeat));
                EXPECT_TRUE(has_event(g.events, Event::boss_falls));
                // The points popup is spawned during the update and so expected last in the table.
                // The null check must stop the test before its content is read.
                const Popup* popup = payload_as<Popup>(live_objects(g).back());
                ASSERT_NE(popup, nullptr);
                EXPECT_EQ(popup->content, PopupContent{PopupPoints{castle().boss_points}});
            }
            break;
        }
    }
}

TEST(Boss, FireballHitsBeatItAndItFallsOutOfTheLevel) {
    const struct { bool figure; BossDefeat want; bool removed; } cases[] = {
        {false, BossDefeat::falling, true},
        {true, BossDefeat::turning, false},  // the defeat figure falls without being taken away
    };
    for (const auto& c : cases) {
        pack::Pack pack = hall_pack();
        if (c.figure) pack.levels[0].defeat_figure = pack::DefeatFigure::walker;
        auto s = testing::start_session(std::move(pack));
        Game& g = *s->game;
        Object& boss = place_boss(g, 40);
        // Counting from 1 gives boss_hits - 1 hits, which must leave the boss fighting. The next
        // hit, after the events are cleared, is the one that beats it.
        for (uint32_t i = 1; i < castle().boss_hits; ++i) hit_boss(g, s->pack, boss);
        EXPECT_EQ(std::get<Boss>(boss.payload).defeat, BossDefeat::fighting);
        EXPECT_EQ(std::get<Boss>(boss.payload).hits, castle().boss_hits - 1);
        g.events.reset();
        hit_boss(g, s->pack, boss);
        // The boss is looked up again after the last hit, which has also added a popup to the
        // table, and the rest of the case works on this object.
        Object& beaten = *find_boss(g);
        EXPECT_EQ(std::get<Boss>(beaten.payload).defeat, c.want);
        EXPECT_TRUE(std::get<Boss>(beaten.payload).enemy.beaten);
        // The defeat sets the vertical speed at once, before any update of the fall has run.
        EXPECT_EQ(beaten.dy, fraction_to_fixed(castle().boss_defeat_speed));
        EXPECT_TRUE(has_event(g.events, Event::fireball_defeat));
        EXPECT_TRUE(has_event(g.events, Event::boss_falls));
        ASSERT_NE(payload_as<Popup>(live_objects(g).back()), nullptr);

        int updates = 0;
        // A boss with a defeat figure is not taken away, so gone alone could not end the loop.
        // Letting it fall 64 pixels past boss_gone shows that it really passes the limit without
        // being removed, and 1000 updates cap the run.
        while (!beaten.gone && whole_pixels(beaten.y) < castle().boss_gone + 64 && updates < 1000) {
            update_boss(g, s->pack, beaten);
            ++updates;
        }
        EXPECT_EQ(beaten.gone, c.removed);
        if (c.removed) {
            // Being removed is not enough: it must not happen before the boss has reached
            // boss_gone.
            EXPECT_GE(whole_pixels(beaten.y), castle().boss_gone);
        }
    }
}

TEST(Boss, ADroppedBossFallsAndIsTakenAwayBelowTheBridge) {
    auto s = testing::start_session(hall_pack());
    Game& g = *s->game;
    Object& boss = place_boss(g, 40);
    std::get<Boss>(boss.payload).defeat = BossDefeat::dropped;
    Fixed dy = 0;
    while (!boss.gone) {
        const Fixed y = boss.y;
        update_boss(g, s->pack, boss);
        // The update that removes the boss is not compared with the expected motion; only its
        // final height is checked, after the loop.
        if (boss.gone) break;
        // An update moves the boss by the speed it already had and adds gravity afterwards, up to
        // the maximum. Starting from 0, the first update therefore leaves y unchanged and the
        // second moves it by one gravity.
        EXPECT_EQ(boss.y, y + dy);
        dy = std::min(dy + fraction_to_fixed(castle().boss_fall.gravity), fraction_to_fixed(castle().boss_fall.max));
        EXPECT_EQ(boss.dy, dy);
    }
    EXPECT_GE(whole_pixels(boss.y), castle().boss_gone);
}

}
}

namespace vorlanth::game {
namespace {

// The axe: the bridge (columns 5 to 10 of row 11) collapses under the boss, which drops
// with its last piece and falls out of the level; once it is gone the castle is clear.
TEST(Boss, TheAxeDropsTheBridgeUnderIt) {
    pack::Pack pack = testing::empty_pack();
    const uint16_t area = testing::add_area(pack, {
        "........................................", "........................................",
        "........................................", "........................................",
        "........................................", "........................................",
        "........................................", "........................................",
        "........................................", "........................................",
        "..........C.............................", "##...======#............................",
        "##.........#............................", "##.........#############################",
        "##.........#############################",
    });
    pack::Tile axe;
    axe.kind = pack::TileKind::solid;
    axe.mark = pack::TileMark::axe;
    pack.tiles.push_back(axe);
    // With 40 columns to a row, row 11 and column 11 give cell 11 * 40 + 11 = 451, the ground tile
    // just right of the bridge. The axe was pushed last, so its index is size() - 1.
    pack.areas[area].grid.cells[11 * 40 + 11] = static_cast<uint16_t>(pack.tiles.size() - 1);
    pack.levels.clear();
    pack.levels.emplace_back();
    pack.levels[0].world = 1;
    pack.levels[0].level = 1;
    pack.levels[0].areas = {area};
    pack.levels[0].end_room_x = 480;
    pack.levels[0].quiet_boss = true;
    auto s = testing::start_session(std::move(pack));
    Game& g = *s->game;

    Boss placed;
    // Column 7 lies within the bridge's columns 5 to 10, and y 176 - 32 = 144 sets the boss on top
    // of it.
    placed.home_x = 7 * 16;
    placed.home_y = 11 * 16 - 32;
    placed.step_timer = castle().boss_step;
    placed.wait = castle().boss_first_wait;
    placed.facing_left = true;
    spawn_object(g, make_object(7 * 16, 11 * 16 - 32, placed))->age = 1;
    Player& p = g.players[0];
    // He is placed directly over the axe tile, whose top is at y 176, so that the first step makes
    // him touch it.
    p.x = from_pixels(11 * 16);
    p.y = from_pixels(11 * 16 - 32);
    p.still_frames = 0;
    p.no_control = false;
    testing::step(*s, 0);
    ASSERT_EQ(mode_of(p), PlayerMode::castle);

    // While the bridge collapses the boss stands still; it drops with the last piece.
    const Object* boss = find_boss(g);
    ASSERT_NE(boss, nullptr);
    const Fixed x = boss->x, y = boss->y;
    int steps = 0;
    // The step count is shared with the next loop: up to 200 steps for the collapse and 400 for
    // collapse and fall together.
    while (std::get<Boss>(boss->payload).defeat == BossDefeat::fighting && steps++ < 200) {
        testing::step(*s, 0);
        EXPECT_EQ(boss->x, x);
        EXPECT_EQ(boss->y, y);
    }
    ASSERT_EQ(std::get<Boss>(boss->payload).defeat, BossDefeat::dropped);
    int64_t lowest = whole_pixels(boss->y);
    while (find_boss(g) != nullptr && steps++ < 400) {
        // The height is noted before each step, because after the step that removes the boss there
        // is none left to read it from.
        lowest = whole_pixels(find_boss(g)->y);
        testing::step(*s, 0);
    }
    // Gone below the level (or at castle.boss_gone, whichever comes first).
    EXPECT_EQ(find_boss(g), nullptr);
    EXPECT_GT(lowest, g.rows * 16);
    testing::step(*s, 0);
    // The castle mode notices the missing boss one step later, so its state is read after an extra
    // step.
    EXPECT_EQ(std::get<CastleMode>(p.mode).state, 1);
}

}
}

namespace vorlanth::game {
namespace {

// A fiery player left of the boss throws fireballs along the floor until it is beaten:
// castle.boss_hits of them beat it.
TEST(Boss, TheFireballHitsThatTheRulesGiveBeatIt) {
    pack::Pack pack = hall_pack();
    pack.levels[0].quiet_boss = true;
    Fight f = start_fight(std::move(pack));
    Player& p = f.game().players[0];
    p.power = Power::fire;
    p.x = from_pixels(home_x - 112);
    uint32_t hits = 0;
    int defeats = 0;
    for (int i = 0; i < 3000 && f.boss().defeat == BossDefeat::fighting; ++i) {
        // The button is down for one step in eight (0, 8, 16 and so on) and up for the seven
        // between, which makes each press a new one rather than a held button.
        testing::step(*f.s, i % 8 == 0 ? button_run : 0);
        if (f.boss().hits != hits) {
            EXPECT_EQ(f.boss().hits, hits + 1) << "one hit at a time";
            hits = f.boss().hits;
        }
        // The step that beats the boss also ends the loop, but its event is still counted here
        // first. A total of one shows that the defeat is announced once.
        defeats += has_event(f.game().events, Event::boss_falls) ? 1 : 0;
    }
    EXPECT_EQ(f.boss().defeat, BossDefeat::falling);
    // The invincible player's touch would beat the boss too, so the exact number of hits is what
    // ties this defeat to the fireballs.
    EXPECT_EQ(hits, castle().boss_hits);
    EXPECT_EQ(defeats, 1);
}

}
}
