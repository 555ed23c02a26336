// Figures: looks in their passes, repeats, the kinds drawn in their own ways, players and
// bubbles, and the boxes that stand in where the pack has no picture.
#include "draw/figures.hpp"
#include "draw/fixture.hpp"

#include <gtest/gtest.h>

namespace vorlanth::testing {
namespace {

using draw::Pass;
using pack::PoseId;

// A payload of kind T with some fields set.
template <class T, class F>
game::ObjectPayload make(F set) {
    // Value-initialised, so the fields that the setter leaves alone keep the defaults of T, and a
    // test sets just what its case depends on. Returning it converts the T into the
    // game::ObjectPayload that add_object and Object::payload take.
    T payload{};
    set(payload);
    return payload;
}

// The fixture's picture 1 (16 x 16 of value 1) in figure palette 0.
constexpr uint32_t solid = figure_colour(0, 1);

// Draws both passes onto one target, behind first, so that front figures land over the behind ones
// as in a whole picture. The offset is the view's: a figure at x lands in column x - offset. With
// no_blend the positions are those of the game state as it stands.
void draw_both(const draw::DrawTarget& target, const game::Game& game, const pack::Pack& pack, int64_t offset = 0) {
    draw::draw_figures(target, game, pack, draw::no_blend, offset, Pass::behind);
    draw::draw_figures(target, game, pack, draw::no_blend, offset, Pass::front);
}

// The number of copies is the width divided by the picture's 16 columns, rounded up, and at least
// one. Width 40 gives 3 copies, the last one drawn whole to column 48 and not cut at 40; 17 gives
// 2; 0 still gives 1.
TEST(DrawObjectFigure, RepeatsThePictureAcrossTheWidth) {
    pack::Pack pack = make_pack();
    pack.looks->poses.spring = pack::Pose{.pictures = {1}};
    const struct Case {
        int64_t width;
        size_t copies;
    } cases[] = {{48, 3}, {40, 3}, {16, 1}, {17, 2}, {0, 1}};
    for (const Case& c : cases) {
        Canvas canvas(256);
        EXPECT_TRUE(draw::draw_object_figure(canvas.target(), pack, pack.areas[0], look_of(PoseId::spring), {}, 10, 20,
                                             c.width, Pass::front));
        EXPECT_EQ(canvas.count(solid), c.copies * 256) << c.width;
        // The last column of the last copy: for width 48 this is 10 + 48 - 1 = 57. Together with
        // the count it shows that the copies lie side by side without overlapping.
        EXPECT_EQ(canvas.at(10 + 16 * int64_t(c.copies) - 1, 20), solid) << c.width;
    }
}

TEST(DrawObjectFigure, SecondAndThirdPicturesAndInvisibleLooks) {
    pack::Pack pack = make_pack();
    // Picture 2 is 8 x 8 of value 3, so it can be told from picture 1 by colour, and each whole
    // copy adds 64 pixels to a count.
    pack.looks->poses.boss.front = pack::Pose{.pictures = {2}};
    pack.looks->poses.boss.rear = pack::Pose{.pictures = {2}};
    // The member ends in an underscore because throw is a C++ keyword.
    pack.looks->poses.player.big.throw_ = pack::Pose{.pictures = {1}};
    game::LookRecord look = look_of(PoseId::boss_front);
    look.second = true;
    look.second_pose = PoseId::boss_rear;
    look.second_dx = 30;
    look.second_dy = -2;
    look.third = true;
    look.third_pose = PoseId::player_big_throw;
    look.third_rows = 3;
    Canvas canvas(256);
    EXPECT_TRUE(draw::draw_object_figure(canvas.target(), pack, pack.areas[0], look, {}, 100, 100, 0, Pass::front));
    // Two copies of 64 pixels less the 3 rows of 8 columns that the third picture hides: 128 - 24
    // = 104. The third is therefore drawn after the first, at the same corner.
    EXPECT_EQ(canvas.count(figure_colour(0, 3)), 2u * 64 - 3 * 8);  // the third picture covers 3 rows of the first
    EXPECT_EQ(canvas.at(130, 98), figure_colour(0, 3));             // the second picture, offset
    EXPECT_EQ(canvas.count(solid), 3u * 16);                         // the third, 3 rows of it
    // The far corner of the third picture's strip: column 100 + 16 - 1, row 100 + 3 - 1.
    EXPECT_EQ(canvas.at(115, 102), solid);

    look.visible = false;
    Canvas none(256);
    EXPECT_TRUE(draw::draw_object_figure(none.target(), pack, pack.areas[0], look, {}, 100, 100, 0, Pass::front));
    EXPECT_EQ(none.count(0), none.pixels.size());

    Canvas missing(256);
    EXPECT_FALSE(draw::draw_object_figure(missing.target(), pack, pack.areas[0], look_of(PoseId::flag), {}, 0, 0, 0, Pass::front));
}

TEST(DrawFigures, APictureMarkedBehindGoesInTheBehindPassWithoutABox) {
    pack::Pack pack = make_pack();
    // The mark belongs to the picture, not to the object or the pose, so the pass is found only
    // after the walker's pose has led to picture 2.
    pack.looks->pictures[2].behind = true;
    pack.looks->poses.walker.move = pack::Pose{.pictures = {2}};
    pack.params.boxes.walker = Box{.x = 0, .y = 0, .w = 16, .h = 16};
    auto game = make_game(16, 15);
    // No players, so that the front canvas can be checked for being wholly empty.
    game->player_count = 0;
    add_object(*game, 50, 60, game::Walker{}).look.record = look_of(PoseId::walker_move);

    Canvas behind(256), front(256);
    draw::draw_figures(behind.target(), *game, pack, draw::no_blend, 0, Pass::behind);
    draw::draw_figures(front.target(), *game, pack, draw::no_blend, 0, Pass::front);
    EXPECT_EQ(behind.count(figure_colour(0, 3)), 64u);
    EXPECT_EQ(behind.at(50, 60), figure_colour(0, 3));
    EXPECT_EQ(front.count(0), front.pixels.size()) << "drawn behind, so no box in front";
}

TEST(DrawFigures, WithoutLooksEveryObjectAndPlayerGetsItsBox) {
    pack::Pack pack = make_pack();
    pack.looks.reset();
    pack.params.boxes.walker = Box{.x = 2, .y = 4, .w = 12, .h = 12};
    pack.params.boxes.lift_narrow = Box{.x = 0, .y = 0, .w = 32, .h = 8};
    pack.params.camera.status_height = 32;
    auto game = make_game(32, 15, 2);
    game->camera.x = 8;  // the view's offset, which the figures are drawn with
    add_object(*game, 50, 60, game::Walker{}).look.record = look_of(PoseId::walker_move);
    // The lift's width class picks the box: narrow takes lift_narrow, 32 x 8, which gives the 256
    // pixels counted below.
    add_object(*game, 100, 0, make<game::Lift>([](auto& l) { l.width = game::LiftWidth::narrow; }));
    add_object(*game, 150, 10, game::Bridge{});
    game->players[0].x = game::from_pixels(120);
    game->players[0].y = game::from_pixels(40);
    game->players[1].x = game::from_pixels(200);
    game->players[1].power = game::Power::big;
    for (game::Player& p : game->players) p.look.record.visible = true;

    Canvas behind(256);
    draw::draw_figures(behind.target(), *game, pack, draw::no_blend, 8, Pass::behind);
    EXPECT_EQ(behind.count(0), behind.pixels.size());

    Canvas front(256);
    draw::draw_figures(front.target(), *game, pack, draw::no_blend, 8, Pass::front);
    EXPECT_EQ(front.count(0xA06030), 144u);                  // the walker's box from params
    // The box's corner on screen: x is 50 less the view's 8 plus the box's own 2, which is 44; y
    // is 60 plus the status height of 32 plus the box's 4, which is 96.
    EXPECT_EQ(front.at(50 - 8 + 2, 60 + 32 + 4), 0xA06030u);
    EXPECT_EQ(front.count(0xD0A060), 256u);                   // the lift's box by its width
    EXPECT_EQ(front.count(0xF0F0F0), 16u * 16 + 16u * 32);    // small and big players, bottoms at y + 32
    // A player's y is the top of a big figure's space, so a small box starts 16 rows further down:
    // 40 + 32 + 16 = 88. Row 87, checked next, must be empty. The big player's box starts straight
    // at his y of 0, which is row 32.
    EXPECT_EQ(front.at(120 - 8, 40 + 32 + 16), 0xF0F0F0u);
    EXPECT_EQ(front.at(120 - 8, 40 + 32 + 15), 0u);
    EXPECT_EQ(front.at(200 - 8, 32), 0xF0F0F0u);

    // Growing from small: the box keeps the small size; a waiting player is not drawn.
    game->players[0].mode = game::GrowMode{.frames = 3, .from = game::Power::small};
    // The power already says big here; the mode's from field is what keeps the box at 16 x 16.
    // With the second player waiting, 256 pixels are left.
    game->players[0].power = game::Power::big;
    game->players[1].presence = game::Presence::waiting;
    Canvas again(256);
    draw::draw_figures(again.target(), *game, pack, draw::no_blend, 8, Pass::front);
    EXPECT_EQ(again.count(0xF0F0F0), 16u * 16);
}

TEST(DrawFigures, PopupsShowThePictureOfTheirPointsOrAWhiteBox) {
    pack::Pack pack = make_pack();
    pack.params.blocks.coin_points = 200;
    // The entry with empty points is the one an extra life shows. The entry for 200 is there for
    // the coin popup, which carries no points itself and takes them from coin_points.
    pack.looks->poses.popups = {pack::PopupLook{.points = 100, .picture = 2}, pack::PopupLook{.points = {}, .picture = 0},
                                pack::PopupLook{.points = 200, .picture = 2}};
    auto game = make_game(16, 15, 0);
    add_object(*game, 0, 0, game::Popup{.content = game::PopupPoints{100}});
    // No entry has 3 points, so this one falls back to a white box of 16 x 8, whose far corner is
    // checked at (55, 7).
    add_object(*game, 40, 0, game::Popup{.content = game::PopupPoints{3}});
    add_object(*game, 80, 0, game::Popup{.content = game::PopupExtraLife{}});
    add_object(*game, 120, 0, game::CoinPopup{});
    add_object(*game, 160, 0, game::PolePoints{100});  // no pole popups at all

    Canvas behind(256);
    draw::draw_figures(behind.target(), *game, pack, draw::no_blend, 0, Pass::behind);
    EXPECT_EQ(behind.count(0), behind.pixels.size());
    Canvas front(256);
    draw::draw_figures(front.target(), *game, pack, draw::no_blend, 0, Pass::front);
    EXPECT_EQ(front.at(0, 0), figure_colour(0, 3));
    EXPECT_EQ(front.at(40, 0), 0xFFFFFFu);
    EXPECT_EQ(front.at(55, 7), 0xFFFFFFu);
    EXPECT_EQ(front.at(80, 0), figure_colour(0, 1));  // picture 0: value 1 in column 0
    EXPECT_EQ(front.at(120, 0), figure_colour(0, 3));
    EXPECT_EQ(front.at(160, 0), 0xFFFFFFu);
    // Two boxes of 128 pixels: the popup of 3 points and the pole's. The pole's 100 points do have
    // an entry in popups, but it is not used for them.
    EXPECT_EQ(front.count(0xFFFFFF), 2u * 128);
}

TEST(DrawFigures, SpinBarBallsAndVineStalks) {
    pack::Pack pack = make_pack();
    pack.params.spin_bars.spin_steps = 4;
    // One list of offsets for each of the 4 angle steps, with an offset for each ball. Only the
    // second list is long enough to tell three balls apart, so a wrong step would put them on one
    // spot.
    pack.params.spin_bars.spin_positions = {{{0, 0}}, {{0, 0}, {10, 0}, {20, 0}}, {{0, 0}}, {{0, 0}}};
    pack.looks->poses.spin_ball = pack::Pose{.pictures = {2}};
    pack.looks->poses.vine_top = pack::Pose{.pictures = {2}};       // 8 high: the stalk begins there
    pack.looks->poses.vine_stalk = pack::Pose{.pictures = {0, 1}};  // its first picture is 4 high
    auto game = make_game(16, 15, 0);
    // Angle step 5 - 4: the second list of offsets.
    add_object(*game, 20, 20, make<game::SpinBar>([](auto& b) {
                   // The angle is fixed-point and its whole part wraps at spin_steps: 5 becomes 1.
                   // The balls land at x 20, 30 and 40, and being 8 wide they do not overlap, so
                   // their counts add up.
                   b.balls = 3;
                   b.angle = game::from_pixels(5);
               })).look.record = look_of(PoseId::spin_ball);
    add_object(*game, 100, 50, make<game::ClimbingVine>([](auto& v) { v.height = 20; })).look.record = look_of(PoseId::vine_top);

    Canvas canvas(256);
    draw_both(canvas.target(), *game, pack);
    EXPECT_EQ(canvas.count(figure_colour(0, 3)), 4u * 64);  // three balls and the vine's top
    EXPECT_EQ(canvas.at(40, 27), figure_colour(0, 3));
    // Stalks at 8, 12 and 16 below the top (20 is the vine's length): column 0 of picture 0.
    EXPECT_EQ(canvas.count(figure_colour(0, 1)), 3u * 4);
    EXPECT_EQ(canvas.at(100, 58), figure_colour(0, 1));
    EXPECT_EQ(canvas.at(100, 69), figure_colour(0, 1));
    EXPECT_EQ(canvas.at(100, 70), 0u);

    // Without a ball picture the spin bar stands in with its box at its own position; a
    // vine without its top picture with a box as long as the vine.
    pack.looks->poses.spin_ball.reset();
    pack.looks->poses.vine_top.reset();
    Canvas boxes(256);
    draw_both(boxes.target(), *game, pack);
    EXPECT_EQ(boxes.count(0xFF9040), 64u);
    EXPECT_EQ(boxes.at(20, 20), 0xFF9040u);
    EXPECT_EQ(boxes.count(0x50B040), 16u * 20);
}

TEST(DrawFigures, PlayerTwoColoursComeBeforeTheFireColoursAndPlayerOneIsOnTop) {
    pack::Pack pack = make_pack();
    pack::Looks& looks = *pack.looks;
    looks.player_palette = 0;
    // Value 1 of a picture takes the colour at index 1, so this one entry decides what picture 1
    // looks like. The two sets differ there to show whose colours were used.
    looks.fire_colours = {0, 0x0000F1, 0, 0};
    looks.player_two_palettes.fire = {0, 0x0000B1, 0, 0};
    looks.poses.player.small.stand = pack::Pose{.pictures = {1}};
    auto game = make_game(16, 15, 2);
    for (game::Player& p : game->players) {
        p.power = game::Power::fire;
        p.look.record = look_of(PoseId::player_small_stand);
        p.look.record.fire = true;
    }
    // Player one covers columns 8 to 23 and player two 0 to 15, so they overlap in 8 to 15. Column
    // 8 shows who is drawn last, column 0 is player two alone and column 23 player one alone.
    game->players[0].x = game::from_pixels(8);
    game->players[1].x = game::from_pixels(0);

    Canvas canvas(256);
    draw_both(canvas.target(), *game, pack);
    EXPECT_EQ(canvas.at(0, 0), 0x0000B1u);   // player two, his own fire colours
    EXPECT_EQ(canvas.at(8, 0), 0x0000F1u);   // player one over him
    EXPECT_EQ(canvas.at(23, 0), 0x0000F1u);
}

TEST(DrawFigures, BubblesAreNeverBlendedAndBoxedWithoutAPicture) {
    pack::Pack pack = make_pack();
    pack.params.camera.status_height = 16;
    auto game = make_game(16, 15, 1);
    game->players[0].presence = game::Presence::out;  // his bubbles still rise
    // A bubble's x is in whole pixels but its y is fixed-point. On screen it lands at 30 - 10 = 20
    // across and 40 + 16 = 56 down, the 16 being the status height.
    game->players[0].bubbles[0] = game::Bubble{.x = 30, .y = game::from_pixels(40)};
    game->players[0].bubble_count = 1;
    Canvas canvas(256);
    draw_both(canvas.target(), *game, pack, 10);
    EXPECT_EQ(canvas.count(0xE0F0FF), 16u);
    EXPECT_EQ(canvas.at(20, 56), 0xE0F0FFu);

    pack.looks->poses.bubble = pack::Pose{.pictures = {2}};
    Canvas pictured(256);
    draw_both(pictured.target(), *game, pack, 10);
    EXPECT_EQ(pictured.at(20, 56), figure_colour(0, 3));
}

// Most kinds come as a pair, one with a field set and one without, so that the colour is shown to
// follow the field and not just the payload's type.
TEST(ObjectBox, ColoursFollowTheObjectsState) {
    const pack::Pack pack = make_pack();
    const struct Case {
        const char* name;
        game::ObjectPayload payload;
        uint32_t colour;
    } cases[] = {
        {"grow item", make<game::Item>([](auto& i) { i.item_type = game::ItemType::grow; }), 0xE04040},
        {"extra life", make<game::Item>([](auto& i) { i.item_type = game::ItemType::extra_life; }), 0x40C040},
        {"fireball", game::Fireball{}, 0xFF7020},
        {"exploding fireball", make<game::Fireball>([](auto& f) { f.burst = 3; }), 0xFFD0A0},
        {"armored shell walker", make<game::ShellWalker>([](auto& w) { w.armored = true; }), 0x8090A0},
        {"shell walker", game::ShellWalker{}, 0x40A040},
        {"prickler egg", make<game::Prickler>([](auto& p) { p.egg = true; }), 0xF04040},
        {"prickler", game::Prickler{}, 0xC02020},
        {"pulsing swimmer", game::PulsingSwimmer{}, 0xF0F0F0},
    };
    for (const Case& c : cases) {
        game::Object o;
        o.payload = c.payload;
        EXPECT_EQ(draw::object_box(o, pack).colour, c.colour) << c.name;
    }
}

}
}
