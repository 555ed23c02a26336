// Blending between updates: the rule for one value, the snapshot, and which frames blend.
#include "draw/blend.hpp"
#include "draw/figures.hpp"
#include "draw/fixture.hpp"

#include <gtest/gtest.h>

namespace vorlanth::testing {
namespace {

TEST(BlendValue, MovesByTheFractionRoundingDown) {
    const struct Case {
        int64_t from, to;
        uint32_t fraction;
        int64_t blended;
    } cases[] = {
        {game::from_pixels(10), game::from_pixels(10) - game::fixed_one / 2, 32768, game::from_pixels(10) - game::fixed_one / 4},
        {100, 200, 0, 100},
        {100, 200, 32768, 150},
        {100, 200, 65535, 199},
        {0, -1, 32768, -1},  // backwards rounds towards minus infinity
        {INT64_MIN, INT64_MAX, 65535, 9223090561878065151},  // no overflow on the way
    };
    for (const Case& c : cases) EXPECT_EQ(draw::blend_value(c.from, c.to, c.fraction), c.blended) << c.from << " " << c.to;
}

TEST(SnapshotGame, KeepsTheDrawablePositions) {
    const pack::Pack pack = make_pack();
    auto game = make_game(64, 15, 2, 400);
    game->area = 0;
    game->camera.x = 300;
    game->players[1].x = 7;
    game->players[1].y = 9;
    add_object(*game, 1, 2, game::Fragment{});
    add_object(*game, 3, 4, game::Fragment{}).serial = 40;
    const draw::Snapshot s = draw::snapshot_game(*game, pack);
    EXPECT_EQ(s.view_offset, 300 - 72);  // a 400-wide view centres the classic one
    EXPECT_EQ(s.players[1][0], 7);
    EXPECT_EQ(s.players[1][1], 9);
    ASSERT_EQ(s.object_count, 2u);
    EXPECT_EQ(s.objects[1].serial, 40u);
    EXPECT_EQ(s.objects[1].x, game::from_pixels(3));
}

// One object and one player, drawn as boxes (the pack has no looks) after an update that
// moved the object from x 100 to 110, the view from 0 to 10 and the player from 100 to 110:
// where does each land?
struct Moved {
    pack::Pack pack = make_pack();
    std::unique_ptr<game::Game> game = make_game(64, 15, 1);
    draw::Snapshot before;

    Moved() {
        pack.looks.reset();
        pack.params.boxes.walker = Box{.x = 0, .y = 0, .w = 1, .h = 1};
        game->players[0].look.record.visible = true;
        game->players[0].x = game::from_pixels(100);
        add_object(*game, 100, 0, game::Walker{});
        before = draw::snapshot_game(*game, pack);
        game->objects[0].x = game::from_pixels(110);
        game->camera.x = 10;
        game->players[0].x = game::from_pixels(110);
    }

    // The frame columns of the object's box and of the player's box.
    std::pair<int64_t, int64_t> draw(const draw::Blend& blend) {
        const int64_t now = draw::camera_offset(*game, pack);
        const int64_t offset = draw::blends(blend, *game) ? draw::blend_value(before.view_offset, now, blend.fraction) : now;
        Canvas canvas(256);
        draw::draw_figures(canvas.target(), *game, pack, blend, offset, draw::Pass::front);
        std::pair<int64_t, int64_t> found{-1, -1};
        for (int64_t x = 0; x < 256; ++x) {
            if (canvas.at(x, 0) == 0xA06030) found.first = x;
            if (canvas.at(x, 16) == 0xF0F0F0 && found.second < 0) found.second = x;
        }
        return found;
    }
};

using Columns = std::pair<int64_t, int64_t>;

draw::Blend blend_at(const Moved& m, uint32_t fraction) { return draw::Blend{.snapshot = &m.before, .fraction = fraction, .on = true}; }

TEST(Blending, ObjectsMoveByTheFractionAndPlayersKeepTheirPlaceOnScreen) {
    Moved m;
    // At one half the view is at 5 and the object at 105: on screen at 100. The player
    // stays at 100 on the screen whatever the fraction.
    EXPECT_EQ(m.draw(blend_at(m, 32768)), Columns(100, 100));
    EXPECT_EQ(m.draw(blend_at(m, 0)), Columns(100, 100));
    // The view moves, the object keeps its old place: at fraction 0 it shows at 100 - 0.
    m.game->objects[0].x = game::from_pixels(100);
    EXPECT_EQ(m.draw(blend_at(m, 0)).first, 100);
    EXPECT_EQ(m.draw(blend_at(m, 32768)).first, 95);
}

TEST(Blending, NotAcrossAnAreaLoadNorForANewObject) {
    const draw::Blend half_off{};
    {
        Moved m;
        EXPECT_EQ(m.draw(half_off).first, 100) << "blending off: the state after the update";
    }
    {
        Moved m;
        m.game->area_loaded = true;
        EXPECT_EQ(m.draw(blend_at(m, 32768)).first, 100);
    }
    {
        Moved m;
        m.before.area = 1;
        EXPECT_EQ(m.draw(blend_at(m, 32768)).first, 100);
    }
    {
        // Removed and a new one spawned into the same slot: a new serial, not blended.
        Moved m;
        m.game->objects[0].serial = 77;
        const auto [object, player] = m.draw(blend_at(m, 32768));
        EXPECT_EQ(object, 110 - 5);
        EXPECT_EQ(player, 100);
    }
}

}
}
