// The starting point of a run: the title, a level, or an area.
#include "app/start.hpp"
#include "play/fixture.hpp"

#include <gtest/gtest.h>

namespace vorlanth {
namespace {

using play::testing::Session;

// Three levels: level 0 in areas 0 and 1, level 1 in area 2 (world 2), level 2 in area 1
// (world 2); area 3 belongs to no level.
std::unique_ptr<Session> session(bool with_expert = true) {
    // The four areas share one 16 by 3 layout, so tests tell them apart by number alone. Levels
    // are numbered in the order they are added, and the worlds set below rely on that order.
    pack::Pack pack = game::testing::empty_pack();
    const std::initializer_list<std::string_view> rows{"................", "................", "################"};
    for (int i = 0; i < 4; ++i) game::testing::add_area(pack, rows);
    game::testing::add_level(pack, {0, 1});
    game::testing::add_level(pack, {2});
    game::testing::add_level(pack, {1});
    pack.levels[1].world = 2;
    pack.levels[2].world = 2;
    // expect_started compares the game's lives with this 4, so the two must change together.
    pack.params.flow.start_lives = 4;
    if (with_expert) pack.expert = pack::Expert{};
    return play::testing::new_session(std::move(pack));
}

// Where a case expects the run to begin: indices into the pack's levels and areas, and whether it
// is the expert run.
struct Start {
    uint16_t level;
    uint16_t area;
    bool expert;
};

// Call it after take_start: it reads the game, the menu and the progress that the start has
// changed.
void expect_started(const Session& s, Start at, const char* what) {
    const game::Game& g = *s.game;
    EXPECT_EQ(g.level, at.level) << what;
    EXPECT_EQ(g.area, at.area) << what;
    EXPECT_EQ(g.expert, at.expert) << what;
    EXPECT_EQ(g.lives, 4u) << what;
    EXPECT_FALSE(s.play.menu.open) << what;
    EXPECT_TRUE(s.play.keep_continue) << what;
    EXPECT_EQ(s.play.run, (play::LevelRun{0, at.level, at.expert, true})) << what;
    // In the table of the run's own kind, exactly the starting level may be marked reached; the
    // other kind's table is not looked at.
    const auto& records = at.expert ? s.progress.expert_levels : s.progress.levels;
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].reached, i == at.level) << what << " level " << i;
}

TEST(ChooseStart, AWindowRunWithoutAStartOptionKeepsTheTitle) {
    auto s = session();
    // Even a beaten game does not turn a plain window run away from the title.
    s->progress.beaten = true;
    Problem problem;
    const Result<StartPoint> start = find_start(s->pack, s->progress, Options{}, RunKind::window, problem);
    ASSERT_TRUE(start) << problem.text;
    EXPECT_EQ(start->kind, StartPoint::Kind::title);
    take_start(s->play, *start);
    EXPECT_TRUE(s->play.menu.open);
    EXPECT_EQ(s->play.menu.screen, play::MenuScreen::title);
    EXPECT_EQ(s->game->rows, 0) << "no area loaded";
}

// No command line is parsed here, so the number and its given flag are both set by hand.
Options area(uint16_t n) {
    Options o;
    o.area = n;
    o.area_given = true;
    return o;
}
Options expert(uint16_t world) {
    Options o;
    o.expert_world = world;
    o.expert_given = true;
    return o;
}
Options go_on() {
    Options o;
    o.continue_game = true;
    return o;
}

TEST(ChooseStart, StartingPoints) {
    struct Case {
        const char* what;
        Options options;
        RunKind kind;
        Start at;
        // These two go into the saved progress: the level --continue returns to, and whether that
        // was in the expert run.
        uint16_t continue_at = 0;
        bool continue_expert = false;
        bool with_expert = true;
    };
    // Area 1 is in levels 0 and 2, so --area 1 expects level 2. World 2 holds levels 1 and 2, so
    // --expert 2 expects level 1 and its first area, 2. A saved level 9 is past the last index, 2,
    // so level 0 is expected.
    const Case cases[] = {
        {"a window-less run starts in area 0", Options{}, RunKind::window_less, {0, 0, false}},
        {"an area of two levels is the later level's", area(1), RunKind::window_less, {2, 1, false}},
        {"so also in a window run", area(1), RunKind::window, {2, 1, false}},
        {"an area of no level keeps level 0", area(3), RunKind::window_less, {0, 3, false}},
        {"--expert starts the world's first level", expert(2), RunKind::window_less, {1, 2, true}},
        {"--expert wins over --area", [] {
             Options o = expert(1);
             // Alone, area 3 would give level 0 in area 3; the expected area 0 shows that it is
             // ignored.
             o.area = 3;
             o.area_given = true;
             return o;
         }(), RunKind::window_less,
         {0, 0, true}},
        {"--continue", go_on(), RunKind::window, {2, 1, true}, 2, true},
        {"--continue without an expert run plays the normal run", go_on(), RunKind::window, {2, 1, false}, 2,
         true, false},
        {"--continue beyond the levels starts the first", go_on(), RunKind::window_less, {0, 0, false}, 9},
    };
    for (const Case& c : cases) {
        // Each case gets a new session, since take_start changes the game and progress that the
        // next case would otherwise inherit.
        auto s = session(c.with_expert);
        // The saved place must be set before find_start, which is handed the progress to choose
        // from.
        s->progress.at = c.continue_at;
        s->progress.at_expert = c.continue_expert;
        Problem problem;
        const Result<StartPoint> start = find_start(s->pack, s->progress, c.options, c.kind, problem);
        ASSERT_TRUE(start) << c.what << ": " << problem.text;
        take_start(s->play, *start);
        expect_started(*s, c.at, c.what);
    }
}

}
}
