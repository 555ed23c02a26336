/*
 * Checks how the view follows the players by calling the camera functions directly, without
 * running whole game steps. The fixture loads a plain area into a fresh game, and the tests then
 * set positions by hand and compare the camera's x after each call. The first group covers
 * scroll_camera with its lag, limits and holds, and the later ones cover the visible window, the
 * choice of the followed player and the cases in which following rests. Much of the arithmetic
 * rests on a classic view of 256 pixels and tiles of 16.
 */
#include "game/camera.hpp"
#include "game/fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::game {
namespace {

using testing::add_area;
using testing::add_level;
using testing::empty_pack;

// A pack with one area of `columns` columns and the given camera holds.
pack::Pack area_pack(size_t columns, std::vector<int64_t> holds = {}) {
    pack::Pack p = empty_pack();
    const std::string row(columns, '.');
    const std::string ground(columns, '#');
    add_area(p, {row, row, ground});
    p.areas[0].camera_holds = std::move(holds);
    add_level(p, {0});
    return p;
}

// Each test starts with a new game. load() can be called again within a test to begin a case
// afresh, and its x becomes the camera's starting position.
struct CameraTest : ::testing::Test {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    void load(const pack::Pack& p, int64_t x = 0, CameraHold holds = CameraHold::free) {
        game->player_count = 1;
        load_area(*game, p, 0, x, EntryKind::start, holds);
    }
};

TEST_F(CameraTest, FollowsFrom136PixelsLaggingUntil149) {
    const pack::Pack p = area_pack(100);
    load(p);
    // He walks right 2 pixels a step from the view's left edge.
    std::vector<int64_t> trail;
    int64_t x = 0;
    for (int i = 0; i < 90; ++i) {
        const int64_t old = x;
        x += 2;
        // The camera is given his position before the move and the distance moved, so the lag
        // depends on where he stood when the step began.
        scroll_camera(*game, p, old, 2);
        trail.push_back(game->camera.x);
    }
    // Still until his left edge is 136 in (the 69th step starts at 136), then one pixel a step
    // while he is 136 to 148 in, then at his pace.
    EXPECT_EQ(trail[67], 0);
    EXPECT_EQ(trail[68], 1);
    int64_t d = 0;
    // Each lagging step widens his distance by one: 136 at step 68, 137 at step 69, and 149 at
    // step 81, where trail[80] is 13 and 162 - 13 = 149. From there both move 2 and the distance
    // stays 149. The loop starts at 68 because it reads the entry before.
    for (size_t i = 68; i < trail.size(); ++i) {
        const int64_t step = trail[i] - trail[i - 1];
        d = 2 * static_cast<int64_t>(i) - trail[i - 1];  // his distance at the step's start
        EXPECT_EQ(step, d < 149 ? 1 : 2) << "step " << i << " at " << d;
    }
    EXPECT_GE(d, 149);
}

TEST_F(CameraTest, LagNeverStopsAMovingView) {
    const pack::Pack p = area_pack(100);
    load(p);
    game->camera.x = 10;
    scroll_camera(*game, p, 10 + 140, 1);  // 1 - 1 would be 0: at least 1
    EXPECT_EQ(game->camera.x, 11);
    EXPECT_EQ(game->camera.scrolled, 1);
    scroll_camera(*game, p, 11 + 135, 5);  // not yet 136 in
    EXPECT_EQ(game->camera.x, 11);
}

TEST_F(CameraTest, ScrollingBack) {
    pack::Pack p = area_pack(100);
    load(p, 500);
    // Here r is 240 less his distance from the view's left edge, which mirrors the rule for
    // walking right: nothing below 136, a lag of one just above it, then his full pace.
    scroll_camera(*game, p, 500, -3);  // r = 240: far enough from the right side
    EXPECT_EQ(game->camera.x, 500) << "without scroll_back the view never moves left";

    // The setting is changed after loading and still takes effect, as scroll_camera reads it from
    // the pack it is given.
    p.params.camera.scroll_back = true;
    scroll_camera(*game, p, 500, -3);
    EXPECT_EQ(game->camera.x, 497);
    // He is 100 in, so r is 140 and the move of -3 becomes -2: 497 to 495.
    scroll_camera(*game, p, 497 + 240 - 140, -3);  // r = 140: lags by one
    EXPECT_EQ(game->camera.x, 495);
    scroll_camera(*game, p, 495 + 240 - 140, -1);  // never slower than -1
    EXPECT_EQ(game->camera.x, 494);
    scroll_camera(*game, p, 494 + 240 - 135, -4);  // r = 135: not far enough
    EXPECT_EQ(game->camera.x, 494);
}

TEST_F(CameraTest, StopsAtTheAreasEnd) {
    struct Case {
        size_t columns;
        int64_t most;
    };
    // The limit is the area's width less 256: 20 columns give 320 - 256 = 64, 16 give 0, and 10
    // would give -96, which must become 0.
    for (const Case c : {Case{20, 64}, Case{16, 0}, Case{10, 0}}) {
        const pack::Pack p = area_pack(c.columns);
        load(p);
        // Kept 200 pixels in, he is past the lag, so the view moves 4 a step and needs 16 steps to
        // reach 64; the rest push against the end.
        for (int i = 0; i < 200; ++i) scroll_camera(*game, p, game->camera.x + 200, 4);
        EXPECT_EQ(game->camera.x, c.most) << c.columns << " columns";
    }
}

TEST_F(CameraTest, AHoldSnapsTheViewAndStopsItForGood) {
    pack::Pack p = area_pack(100, {100});
    // With scrolling back allowed, it is the hold and not the default rule that stops the leftward
    // move at the end.
    p.params.camera.scroll_back = true;
    load(p);
    game->camera.x = 98;
    scroll_camera(*game, p, 98 + 150, 5);  // would reach 103
    EXPECT_EQ(game->camera.x, 100);
    EXPECT_TRUE(game->camera.held);
    // What is reported is the distance really moved, 98 to 100, and not the 5 asked for.
    EXPECT_EQ(game->camera.scrolled, 2);
    scroll_camera(*game, p, 100 + 200, 5);
    scroll_camera(*game, p, 100, -5);
    EXPECT_EQ(game->camera.x, 100);
}

// The hold at 150 is already behind the entry at 200. If it counted, the view would be snapped
// back to it, but it moves on by 8 and stays free.
TEST_F(CameraTest, HoldsLeftOfTheEntryDoNotCount) {
    const pack::Pack p = area_pack(100, {150, 400});
    load(p, 200);
    EXPECT_EQ(game->camera.low_x, 200);
    scroll_camera(*game, p, 200 + 150, 8);
    EXPECT_EQ(game->camera.x, 208);
    EXPECT_FALSE(game->camera.held);
}

TEST_F(CameraTest, ALinkThatHoldsTheCameraHoldsItFromTheStart) {
    const pack::Pack p = area_pack(100);
    load(p, 32, CameraHold::held);
    scroll_camera(*game, p, 32 + 200, 8);
    EXPECT_EQ(game->camera.x, 32);
}

TEST_F(CameraTest, ViewWindows) {
    struct Case {
        const char* what;
        size_t columns;
        std::vector<int64_t> holds;
        int64_t camera_x;
        bool holds_view;
        uint16_t width;
        ViewWindow expected;
    };
    // A width of 400 has 144 pixels more than the classic view, 72 on each side: 500 - 72 = 428.
    // On the right, 1344 - 72 = 1272 is cut to 1600 - 400 = 1200. Nineteen columns are 304 wide,
    // leaving 123, of which 61 go left. A hold at 600 ends the shown part at 856, so the window
    // starts at 456 instead of 488.
    const Case cases[] = {
        {"classic", 100, {}, 500, false, 256, {500, 256, 0}},
        {"wide, centred on the classic view", 100, {}, 500, false, 400, {428, 400, 0}},
        {"wide, kept inside the area on the left", 100, {}, 20, false, 400, {0, 400, 0}},
        {"wide, kept inside the area on the right", 100, {}, 1344, false, 400, {1200, 400, 0}},
        {"an area narrower than the view: the odd pixel on the right", 19, {}, 0, false, 427, {0, 304, 61}},
        {"a link that holds the camera shows 256", 100, {}, 640, true, 400, {640, 256, 72}},
        {"a hold ahead ends the shown part", 100, {600}, 560, false, 400, {456, 400, 0}},
        {"a hold behind the camera does not", 100, {300}, 560, false, 400, {488, 400, 0}},
    };
    for (const Case& c : cases) {
        const pack::Pack p = area_pack(c.columns, c.holds);
        load(p);
        game->camera.x = c.camera_x;
        game->camera.holds_view = c.holds_view;
        game->view_width = c.width;
        EXPECT_EQ(compute_view_window(*game, p), c.expected) << c.what;
    }
}

TEST_F(CameraTest, FollowedPlayerChoice) {
    const pack::Pack p = area_pack(100);
    struct Case {
        const char* what;
        uint8_t player_count;
        Fixed x1, x2;
        bool one_up, two_up;
        uint32_t out1, out2;
        uint8_t followed, rear;
        bool nobody_up;
    };
    // When both are up, the one further right is followed and the other is the rear; at equal x
    // player one is both. When one is up he takes both roles. When nobody is up, the higher out
    // order decides, and a tie goes to player one.
    const Case cases[] = {
        {"one player", 1, 10, 0, true, true, 0, 0, 0, 0, false},
        {"player two ahead", 2, 100, 200, true, true, 0, 0, 1, 0, false},
        {"player one ahead", 2, 200, 100, true, true, 0, 0, 0, 1, false},
        {"side by side: player one both", 2, 100, 100, true, true, 0, 0, 0, 0, false},
        {"player one dying", 2, 300, 100, false, true, 0, 0, 1, 1, false},
        {"player two out", 2, 100, 300, true, false, 0, 0, 0, 0, false},
        {"nobody up: the last out", 2, 0, 0, false, false, 3, 5, 1, 1, true},
        {"nobody up, a tie: player one", 2, 0, 0, false, false, 5, 5, 0, 0, true},
    };
    for (const Case& c : cases) {
        load(p);
        game->player_count = c.player_count;
        game->players[0].x = c.x1;
        game->players[1].x = c.x2;
        if (!c.one_up) game->players[0].mode = DyingMode{1};
        // The two players are put out in different ways, one by dying and the other by waiting, so
        // both count as not being up.
        if (!c.two_up) game->players[1].presence = Presence::waiting;
        game->players[0].out_order = c.out1;
        game->players[1].out_order = c.out2;
        choose_followed_players(*game, p);
        EXPECT_EQ(game->camera.followed, c.followed) << c.what;
        EXPECT_EQ(game->camera.rear, c.rear) << c.what;
        EXPECT_EQ(game->camera.nobody_up, c.nobody_up) << c.what;
    }
}

TEST_F(CameraTest, RestsAfterTheFollowedPlayerWasPushed) {
    const pack::Pack p = area_pack(100);
    load(p);
    // The push is seen by a single choice and then cleared, so the standstill that follows comes
    // from the rest it started.
    game->players[0].pushed = true;
    choose_followed_players(*game, p);
    game->players[0].pushed = false;
    const PlayerMove moves[2] = {{200, 4, true}, {}};
    int still = 0;
    for (int i = 0; i < 20 && game->camera.x == 0; ++i) {
        // The first round skips the choice because it was already made above; otherwise the rest
        // would be counted down once too often.
        if (i > 0) choose_followed_players(*game, p);
        follow_players(*game, p, moves);
        still += game->camera.x == 0;
    }
    EXPECT_EQ(still, 9);  // player.push_rest
}

TEST_F(CameraTest, DoesNotFollowAClimberOrASpringRider) {
    const pack::Pack p = area_pack(100);
    load(p);
    const PlayerMove moves[2] = {{200, 4, true}, {}};
    game->players[0].start_climbing = true;
    follow_players(*game, p, moves);
    game->players[0].start_climbing = false;
    game->players[0].on_spring = true;
    follow_players(*game, p, moves);
    EXPECT_EQ(game->camera.x, 0);
    game->players[0].on_spring = false;
    // The same move with both flags off scrolls by 4, which proves that the flags, and not the
    // distance or the area, kept the view still before.
    follow_players(*game, p, moves);
    EXPECT_EQ(game->camera.x, 4);
}

}
}
