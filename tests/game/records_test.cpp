/*
 * Checks the layout, the reset and the kind rules of the game's records. A visitor collects the
 * field names of a walk over the whole record, and the text dump of the same record then serves to
 * compare a cleared game with a fresh one. Because the dump leaves out table entries beyond their
 * counts, the tests set those counts along with the entries. The last tests build an object of
 * each kind and put each row of the rules table into words, so a changed rule shows up as a
 * changed string.
 */
#include "game/game.hpp"
#include "game/state_dump.hpp"
#include "game/visit.hpp"
#include "pack/pack.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::dump_state;

// The names of a record's own fields, in the order a walk visits them; the fields of the
// records named in `groups` are listed too, after the group's own name.
struct TopNames : StateVisitor<TopNames> {
    // Must be filled before the walk starts; a name added later would miss the fields already
    // visited.
    std::vector<std::string> groups;
    std::vector<std::string> names;
    // Names of the records, lists, optionals and unions now open, outermost first. The game itself
    // sits at index 0 under an empty name, so size 1 means a field of the game and path[1] is the
    // field being looked into.
    std::vector<std::string> path;
    template <class T>
    void leaf(std::string_view name, T) { note(name); }
    void note(std::string_view name) {
        // The root is walked with an empty name. It must not be listed, but open still pushes it,
        // and the depth tests below count on that entry.
        if (name.empty()) return;
        if (path.size() == 1) names.emplace_back(name);
        // With the path at {"", "swarms"}, the name "active" is listed as "swarms.active".
        // Anything deeper has a longer path and is dropped.
        if (path.size() == 2 && std::ranges::find(groups, path[1]) != groups.end())
            names.push_back(path[1] + "." + std::string(name));
    }
    void open(std::string_view name) {
        // Noted before the push, so the name is judged at its parent's depth. That puts
        // "area_state" in the list ahead of "area_state.placement_fates"; after the push it would
        // be taken for a field of itself.
        note(name);
        path.emplace_back(name);
    }
    void begin_record(std::string_view name) { open(name); }
    // Each end call removes what its begin call pushed. An unmatched one would shift the depth of
    // all names that follow.
    void end_record() { path.pop_back(); }
    void begin_list(std::string_view name, size_t) { open(name); }
    void end_list() { path.pop_back(); }
    void begin_optional(std::string_view name, bool) { open(name); }
    void end_optional() { path.pop_back(); }
    void begin_union(std::string_view name, size_t) { open(name); }
    void end_union() { path.pop_back(); }
};

TEST(GameRecord, WalkVisitsTheFiftyFieldsInDeclarationOrder) {
    auto game = std::make_unique<Game>();
    TopNames walk;
    walk.groups = {"area_state", "swarms"};
    walk.field("", *game);
    // The list has 52 names: 39 fields of the game, 10 of area_state and 3 of swarms. Without the
    // two group names themselves that leaves the 50 rows. A field that is added, removed or moved
    // has to be changed here too.
    const std::vector<std::string> expected{
        "area", "rows", "columns", "cells", "cell_marks", "camera", "view_width", "players",
        "player_count", "out_counter", "objects", "next_serial",
        "area_state", "area_state.placement_fates", "area_state.placement_rearm", "area_state.placement_shift",
        "area_state.bumps", "area_state.checkpoints", "area_state.group_count", "area_state.group_missed",
        "area_state.stretches", "area_state.bubble_random", "area_state.coin_timers",
        "events", "sequencer", "sound_queue", "random", "frames_in_area",
        "score", "coins", "lives", "level", "expert", "clock", "clock_tick", "midpoint_reached",
        "classic_lives", "bonus_block", "area_coins", "seen", "time_up", "transition_frames",
        "transition", "swarms", "swarms.active", "swarms.state", "swarms.started", "screen", "paused", "halted",
        "in_transition", "area_loaded"};
    // 50 rows of the record, two groups of them reset together; objects, bumps,
    // checkpoints, stretches and coin timers carry their counts as live tables. A group adds
    // nothing to the state hash, so the hash sees the 50 rows in this order.
    EXPECT_EQ(walk.names, expected);
}

TEST(GameRecord, DumpShowsLiveEntriesOnlyAndNamesNestedFields) {
    auto game = std::make_unique<Game>();
    game->rows = 1;
    // One row of two columns makes cells 0 and 1 live, so index 2 is the first one past the map.
    game->columns = 2;
    game->cells = {};
    game->cells[1] = 7;
    game->cells[2] = 9;  // beyond rows x columns: not shown
    game->object_count = 1;
    Walker walker;
    walker.enemy.placement = 3;
    walker.flat = 4;
    game->objects[0].payload = walker;
    game->players[1].mode = GrowMode{.frames = 5, .from = Power::big};
    game->events.set(13);
    const std::string dump = dump_state(*game);
    EXPECT_NE(dump.find("cells[1] = 7\n"), std::string::npos);
    EXPECT_EQ(dump.find("cells[2]"), std::string::npos);
    // A union prints the index of its current alternative, and walker is number 7 counting from 0.
    // The fields of that alternative follow under the same name. The line break in the searched
    // text keeps 7 from matching 70.
    EXPECT_NE(dump.find("objects[0].kind = 7\n"), std::string::npos);
    EXPECT_NE(dump.find("objects[0].kind.enemy.placement = 3\n"), std::string::npos);
    EXPECT_NE(dump.find("objects[0].kind.flat = 4\n"), std::string::npos);
    EXPECT_NE(dump.find("objects[0].kind.enemy.contact = none\n"), std::string::npos);
    EXPECT_EQ(dump.find("objects[1]"), std::string::npos);
    EXPECT_NE(dump.find("players[1].mode = 1\n"), std::string::npos);
    EXPECT_NE(dump.find("players[1].mode.frames = 5\n"), std::string::npos);
    // A bit set is dumped as the numbers of its set bits, so entry 0 is the first set bit, 13, and
    // not the value of bit 0.
    EXPECT_NE(dump.find("events[0] = 13\n"), std::string::npos);
    // A transition's link is part of the state only for the link kinds.
    EXPECT_EQ(dump.find("transition.link"), std::string::npos);
    game->transition = {TransitionKind::vine_link, 2};
    EXPECT_NE(dump_state(*game).find("transition.link = 2\n"), std::string::npos);
}

TEST(GameRecord, ClearedStateIsAFreshRecordWithTheCallersValues) {
    const auto fresh = std::make_unique<Game>();
    auto game = std::make_unique<Game>();
    // Dirty every part of the record a play could have touched.
    game->area = 3;
    // A size other than 0 matters here: the dump would not show the filled cells of a map without
    // rows.
    game->rows = 2;
    game->columns = 3;
    game->cells.fill(5);
    game->cell_marks.fill(1);
    game->camera = {.x = 40, .held = true, .holds_view = true, .low_x = 8, .scrolled = 2, .rest = 3,
                    .resting = true, .followed = 1, .rear = 1, .nobody_up = true};
    game->players[0].power = Power::fire;
    game->players[0].mode = DyingMode{4};
    game->players[1].bubble_count = 2;
    game->out_counter = 2;
    game->objects[4].gone = true;
    // Makes the entry changed above, index 4, a live one, so the dump would show it if the count
    // survived the reset.
    game->object_count = 5;
    game->next_serial = 40;
    game->area_state.placement_fates[3] = PlacementFate::done;
    game->area_state.placement_rearm.set(7);
    game->area_state.placement_shift[9] = 32;
    game->area_state.bump_count = 1;
    game->area_state.checkpoint_count = 2;
    game->area_state.group_count = 1;
    game->area_state.group_missed = true;
    game->area_state.stretch_count = 1;
    // One draw is enough to move this generator off its seed. The game's main generator is a
    // separate state and gets its own draw further down.
    next_random(game->area_state.bubble_random);
    game->area_state.coin_timer_count = 1;
    game->events.set(4);
    game->sequencer.playing = true;
    sound::push_command(game->sound_queue, 77);
    next_random(game->random);
    game->frames_in_area = 9;
    game->score = 100;
    game->coins = 4;
    game->lives = 3;
    game->level = 2;
    game->clock = 300;
    game->clock_tick = 4;
    game->midpoint_reached = true;
    // The cleared value is true, so false is the value that dirties it. A field left at its
    // default here would prove nothing about the reset, and the same goes for a new field that
    // gets no line in this block.
    game->bonus_block = false;
    game->area_coins = 3;
    game->seen.set(11);
    game->time_up = true;
    game->transition_frames = 6;
    game->transition = {TransitionKind::link, 1};
    game->swarms.active.set(1);
    game->swarms.state[2].countdown = 5;
    game->swarms.started.set(3);
    game->screen = GameScreen::lives;
    game->paused = true;
    game->halted = true;
    game->in_transition = true;
    game->area_loaded = true;

    // Four values come from the caller and differ from what the record was dirtied with or starts
    // from, so they are checked on their own before the full comparison.
    clear_game(*game, {.players = 2, .expert = true, .classic_lives = true, .view_width = 400});

    // The caller's values, then everything else as in a fresh record.
    EXPECT_EQ(game->player_count, 2);
    EXPECT_TRUE(game->classic_lives);
    EXPECT_EQ(game->view_width, 400);
    EXPECT_TRUE(game->expert);
    // Puts the caller's four values back to those of a fresh record, so the two dumps can be
    // compared whole. A further value taken from the caller would need the same treatment.
    game->player_count = fresh->player_count;
    game->classic_lives = fresh->classic_lives;
    game->view_width = fresh->view_width;
    game->expert = fresh->expert;
    // The cells still hold 5 at this point, yet the dumps agree: with 0 rows and 0 columns no cell
    // is live.
    EXPECT_EQ(dump_state(*game), dump_state(*fresh));
    // The map is kept for the next area load to fill.
    EXPECT_EQ(game->cells[0], 5);

    // The values the cleared state names.
    EXPECT_TRUE(game->bonus_block);
    // The comparison above only shows that a cleared game equals a fresh one. Naming the values
    // also catches a changed default, which would alter both sides alike.
    EXPECT_EQ(game->transition_frames, 0u);
    EXPECT_EQ(game->transition.kind, TransitionKind::enter_level);
    EXPECT_EQ(game->random.state, random_seed);
    EXPECT_EQ(game->area_state.bubble_random.state, random_seed);
    EXPECT_EQ(game->screen, GameScreen::none);
    EXPECT_FALSE(game->clock.has_value());
    EXPECT_EQ(game->rows, 0);
    EXPECT_EQ(game->columns, 0);
}

TEST(PlayerRecord, TemplateValues) {
    const Player p;
    EXPECT_EQ(p.look.pose_frames, 1u);
    EXPECT_EQ(p.start_facing, Side::right);
    EXPECT_EQ(p.facing, Side::right);
    EXPECT_EQ(p.heading, Side::right);
    // The three counters start at the largest 32-bit value, so a test such as "fewer than 10
    // frames since" is false for a new player. Starting at 0 would make it true.
    EXPECT_EQ(p.since_stroke, 0xFFFFFFFFu);
    EXPECT_EQ(p.since_bump, 0xFFFFFFFFu);
    EXPECT_EQ(p.since_run, 0xFFFFFFFFu);
    EXPECT_EQ(mode_of(p), PlayerMode::play);
    EXPECT_EQ(p.presence, Presence::in_play);
    EXPECT_EQ(p.power, Power::small);
}

TEST(ObjectRecord, KindSetsAndEnemyPart) {
    // The 13 enemy kinds carry an EnemyPart; no other kind does.
    int enemies = 0;
    int first_step = 0;
    for (size_t k = 0; k < object_kind_count; ++k) {
        Object o;
        o.payload = [&] {
            ObjectPayload p;
            // emplace needs its index at compile time, but k is known only at run time. The fold
            // therefore runs through all indices and builds the one alternative equal to k; void()
            // gives the other branch the same type.
            [&]<size_t... I>(std::index_sequence<I...>) {
                ((I == k ? (void)p.emplace<I>() : void()), ...);
            }(std::make_index_sequence<object_kind_count>{});
            return p;
        }();
        // The enumerators of ObjectKind must stand in the order of the payload's alternatives.
        // Stops the test at the first mismatch, as the checks after it would speak of the wrong
        // kind.
        ASSERT_EQ(static_cast<size_t>(kind_of(o)), k);
        EXPECT_EQ(enemy_part(o) != nullptr, is_enemy(o)) << "kind " << k;
        enemies += is_enemy(o);
        first_step += is_first_step_kind(kind_of(o));
    }
    EXPECT_EQ(enemies, 13);
    // Eleven of the 13 enemies, without pipe_lurker and boss, plus bounce, block_coin and flag: 11
    // + 3 = 14.
    EXPECT_EQ(first_step, 14);
    EXPECT_FALSE(is_enemy_kind(ObjectKind::lob));
    EXPECT_TRUE(is_first_step_kind(ObjectKind::flag));
    EXPECT_FALSE(is_first_step_kind(ObjectKind::pipe_lurker));
}


// A row of the kinds' table in words: the rules it sets, its touch box and the defeat
// points a fireball pays for it.
std::string describe(const KindRules& row) {
    using B = params::BoxParams;
    using D = params::DefeatPoints;
    // The row refers to its box by pointer to member, so the comparison tells which parameter is
    // used, not what size it has. Two boxes of equal size still get different words.
    const std::pair<std::string_view, Box B::*> boxes[] = {
        {"item", &B::item}, {"fireball", &B::fireball}, {"walker", &B::walker},
        {"shell_walker", &B::shell_walker}, {"pipe_lurker", &B::pipe_lurker}, {"lift_small", &B::lift_small},
        {"lift_narrow", &B::lift_narrow}, {"lift_wide", &B::lift_wide}, {"boss_half", &B::boss_half},
        {"flame", &B::flame}, {"lob", &B::lob}, {"lobber", &B::lobber}, {"bullet", &B::bullet},
        {"drifter", &B::drifter}, {"prickler", &B::prickler}, {"lava_jumper", &B::lava_jumper},
        {"leaping_fish", &B::leaping_fish}, {"fish", &B::fish}};
    // A row that matches none of these adds no word, as with the boss. Members that no row is
    // expected to use, such as bullet, are listed as well, so a row that began to pay them would
    // show it.
    const std::pair<std::string_view, uint32_t D::*> points[] = {
        {"walker", &D::walker}, {"shell_walker", &D::shell_walker}, {"pipe_lurker", &D::pipe_lurker},
        {"fish", &D::fish}, {"lobber", &D::lobber}, {"bullet", &D::bullet}, {"drifter", &D::drifter},
        {"prickler", &D::prickler}, {"lava_jumper", &D::lava_jumper}, {"leaping_fish", &D::leaping_fish}};
    std::vector<std::string> words;
    // The order of these checks is the order of the words in the expected strings below; moving
    // one breaks the rows that use it.
    if (row.enemy) words.emplace_back("enemy");
    if (row.first_step) words.emplace_back("first_step");
    // A row with neither kind of wait gets no word, so bounce reads just "first_step box=item".
    if (row.world_wait == WorldWait::stands_still) words.emplace_back("waits");
    if (row.world_wait == WorldWait::once_out_of_block) words.emplace_back("waits_once_out");
    if (row.leaves_at_stretch) words.emplace_back("stretch");
    if (row.meets_enemies) words.emplace_back("meets");
    if (row.step_timed) words.emplace_back("timed");
    for (const auto& [name, box] : boxes)
        if (row.box == box) words.push_back("box=" + std::string(name));
    for (const auto& [name, paid] : points)
        if (row.fireball_points == paid) words.push_back("points=" + std::string(name));
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

TEST(ObjectRecord, EachKindsRowGivesTheRulesOfThatKind) {
    // waits: stands still while a player grows, is hurt or dies (waits_once_out: once it is
    // out of its block); stretch: leaves when a stretch is put in; meets: can take part in
    // the collision pass between enemies; timed: its pictures follow its pose's own step.
    const std::pair<ObjectKind, std::string_view> expected[] = {
        {ObjectKind::bounce, "first_step box=item"},
        {ObjectKind::block_coin, "first_step timed box=item"},
        {ObjectKind::fragment, "timed box=item"},
        {ObjectKind::popup, "box=item"},
        {ObjectKind::coin_popup, "box=item"},
        {ObjectKind::item, "waits_once_out box=item"},
        {ObjectKind::fireball, "timed box=fireball"},
        {ObjectKind::walker, "enemy first_step waits stretch meets box=walker points=walker"},
        {ObjectKind::shell_walker, "enemy first_step waits stretch meets box=shell_walker points=shell_walker"},
        {ObjectKind::pipe_lurker, "enemy waits stretch box=pipe_lurker points=pipe_lurker"},
        {ObjectKind::lift, "waits stretch box=item"},
        {ObjectKind::spring, "waits stretch box=item"},
        {ObjectKind::spin_bar, "waits stretch timed box=item"},
        {ObjectKind::boss, "enemy waits stretch box=boss_half"},
        {ObjectKind::boss_flame, "enemy first_step waits stretch timed box=flame"},
        {ObjectKind::bridge, "waits box=item"},
        {ObjectKind::end_figure, "waits box=item"},
        {ObjectKind::lob, "waits box=item"},
        {ObjectKind::lobber, "enemy first_step waits stretch meets box=lobber points=lobber"},
        {ObjectKind::cannon, "waits box=item"},
        {ObjectKind::bullet, "enemy first_step waits stretch meets box=bullet"},
        {ObjectKind::lava_jumper, "enemy first_step waits stretch meets box=lava_jumper"},
        {ObjectKind::leaping_fish, "enemy first_step waits stretch meets box=leaping_fish points=leaping_fish"},
        {ObjectKind::drifter, "enemy first_step waits stretch meets box=drifter points=drifter"},
        {ObjectKind::prickler, "enemy first_step waits stretch meets box=prickler points=prickler"},
        {ObjectKind::fish, "enemy first_step waits stretch meets box=fish points=fish"},
        {ObjectKind::pulsing_swimmer, "enemy first_step waits stretch meets box=fish points=fish"},
        {ObjectKind::flag, "first_step waits box=item"},
        {ObjectKind::castle_flag, "waits box=item"},
        {ObjectKind::pole_points, "waits box=item"},
        {ObjectKind::firework, "waits timed box=item"},
        {ObjectKind::climbing_vine, "box=item"},
    };
    // A kind added to the payload without a row in this table fails the build here, and the loop
    // below can index the table up to the last kind.
    static_assert(std::size(expected) == object_kind_count);
    for (size_t k = 0; k < object_kind_count; ++k) {
        const auto& [kind, rules] = expected[k];
        // The table is read by position, so its rows must follow the order of ObjectKind.
        ASSERT_EQ(kind, static_cast<ObjectKind>(k));
        EXPECT_EQ(describe(rules_of(kind)), rules) << "kind " << k;
    }
}
}
}
