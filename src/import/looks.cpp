/*
 * Draws the figures of a ROM image onto one sheet and builds the Looks record, its PNG and its
 * text from them. build_figure_looks runs four builders in turn over a single LooksBuilder:
 * player, objects, small figures, then popups and look sets. Each reads tile, attribute and layout
 * bytes at fixed image offsets, places pictures on the shared sheet and puts their numbers into
 * poses, so moving a draw call changes the picture numbers. A failed read or draw does not stop
 * the code at once: the builder keeps the failure, and ok() has to be asked between steps. The PNG
 * is encoded only after the last picture is placed.
 */
#include "import/looks.hpp"

#include "import/colour.hpp"
#include "import/output.hpp"
#include "import/png.hpp"

#include <array>
#include <initializer_list>
#include <utility>

namespace vorlanth::import {

namespace {

// The player request of a layout byte offset: four rows, optionally mirrored from a row.
PlayerPictureRequest req(uint8_t layout_offset, std::optional<uint8_t> first_mirrored_row = std::nullopt) {
    // A player layout takes 8 bytes, two tiles for each of four rows, so byte offset 40 is layout
    // 5. A remainder of the division is dropped.
    return PlayerPictureRequest{.layout = static_cast<uint8_t>(layout_offset / 8),
                                .rows = 4,
                                .mirror_lower = first_mirrored_row.has_value(),
                                .first_mirrored_row = first_mirrored_row.value_or(0)};
}

// The callers pass 6 - position after testing that position is at most 6, so the exponent stays
// between 0 and 6. Without that test the negative difference would become a large uint8_t and the
// product would wrap.
uint32_t power_of_ten(uint8_t exponent) {
    uint32_t value = 1;
    for (uint8_t i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// The steps of build_figure_looks share one sheet and the first failure: each helper gives
// an empty value once something failed, and the caller checks ok() after every step.
struct LooksBuilder {
    // Holds the image reader as well as the drawn pixels and pictures. build_player_pictures moves
    // it into a builder of its own and back again, so the reader's outside flag travels with it.
    FigureSheet sheet;
    bool failed = false;
    // Means something only once failed is set.
    Error error = Error::CannotImport;

    // A read outside the image gives no error here. The reader's outside flag becomes a failure at
    // the next ok(), so a value from the image should not decide anything lasting before that.
    uint8_t byte_at(size_t offset) { return sheet.rom.byte_at(offset); }
    int8_t signed_at(size_t offset) { return sheet.rom.signed_at(offset); }

    // Keeps the first error. Steps that run on with an empty value may fail again as a
    // consequence, and such a later CannotImport must not hide, say, an OutOfMemory that came
    // first.
    void fail_with(Error e) {
        if (!failed) error = e;
        failed = true;
    }
    // A consistency test of the image.
    void require(bool holds) {
        if (!holds) fail_with(Error::CannotImport);
    }
    // Also turns an outside read into CannotImport. Since the flag is looked at only here, a draw
    // that failed between the read and this call has its own error kept instead.
    bool ok() {
        if (sheet.rom.outside) fail_with(Error::CannotImport);
        return !failed;
    }

    // Unwraps a result so that calls can be nested in one expression. After a failure the caller
    // gets T{}, for a picture number 0, which looks like a real picture; only ok() tells the two
    // apart.
    template <class T>
    T take(Result<T> result) {
        if (!result) {
            fail_with(result.error());
            return T{};
        }
        return std::move(*result);
    }

    // An object layout takes 6 bytes, two tiles for each of three rows, and the table holds byte
    // offsets: an offset of 18 is layout 3.
    uint8_t kind_layout(size_t kind) { return static_cast<uint8_t>(byte_at(object_layout_offsets + kind) / 6); }
    uint8_t kind_attribute(size_t kind) { return byte_at(object_attributes + kind); }

    // Expects a layout number, not a byte offset. Callers that read an offset straight from the
    // image divide it by 6 first; kind_layout has already done so.
    uint16_t obj(size_t layout, const ObjectDrawOptions& options, int64_t dy, uint8_t attribute) {
        return take(build_metasprite_picture(sheet, layout, options, attribute_params(attribute, dy)));
    }
    // The span points into the list's own array, which lives until the caller's full expression
    // ends and so outlasts this call.
    uint16_t place(std::initializer_list<SpriteTile> sprites, const PictureParams& params) {
        return take(place_picture(sheet, std::span(sprites.begin(), sprites.size()), params));
    }
    pack::Pose pose(std::span<const uint16_t> pictures, uint16_t step = 0) { return take(make_pose(pictures, step)); }
    pack::Pose pose(std::initializer_list<uint16_t> pictures, uint16_t step = 0) {
        return pose(std::span(pictures.begin(), pictures.size()), step);
    }
    pack::Pose move(size_t kind, const ObjectDrawOptions& options) {
        return take(build_object_move_pose(sheet, kind, options));
    }
    pack::Pose still(size_t kind, LayoutRows rows) { return take(build_object_still_pose(sheet, kind, rows)); }
    pack::ShellWalkerKindPoses look(size_t kind, size_t upside_down, size_t shell, uint8_t low) {
        return take(build_object_look(sheet, kind, upside_down, shell, low));
    }
};

// How a sprite's tile is turned: mirrored left to right, upside down, or both.
enum class Flip : uint8_t { none = 0, mirrored = 1, upside_down = 2, both = 3 };

// The flips of an attribute byte: bit 6 mirrors, bit 7 turns upside down.
Flip attribute_flip(uint8_t attribute) { return static_cast<Flip>((attribute >> 6) & 3); }

// A sprite at (x, y).
SpriteTile sprite(int64_t x, int64_t y, uint8_t tile, Flip flip = Flip::none) {
    const auto bits = static_cast<uint8_t>(flip);
    return SpriteTile{.x = x, .y = y, .tile = tile, .flip_h = (bits & 1) != 0, .flip_v = (bits & 2) != 0};
}

// Whether a picture is drawn in front of the tiles or behind them.
enum class Depth : uint8_t { front, behind };

// Takes a whole attribute byte but keeps only its low two bits, the palette. The flip bits are
// dropped here, so each sprite has to carry its own flip.
PictureParams palette_params(uint8_t byte, Depth depth = Depth::front) {
    return PictureParams{.palette = static_cast<uint8_t>(byte & 3), .behind = depth == Depth::behind};
}

// Gives exactly `count` colours even when a byte lies outside the image; the caller has to ask
// ok() before it uses them.
std::vector<uint32_t> console_colours(LooksBuilder& b, size_t first, size_t count) {
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < count; ++i)
        colours.push_back(compute_console_colour(b.byte_at(first + i), importer_colours));
    return colours;
}

enum class PlayerForm : uint8_t { small, big };

// The poses of one player form from its pose table (big_player_poses or
// small_player_poses). A swim picture whose row-3 left tile is neither `kick_tile` nor
// `exempt_tile` gets a swim_kick picture with that tile replaced by the kick tile. The
// small form has no crouch and no throw. `defeated` is copied in as it is.
Result<pack::PlayerFormPoses> build_player_pictures(FigureSheet& sheet, PlayerForm which, uint8_t kick_tile,
                                                    uint8_t exempt_tile, const pack::Pose& defeated) {
    const bool big = which == PlayerForm::big;
    // The caller's sheet is empty-handed from here until it is moved back near the end, so no path
    // may return in between.
    LooksBuilder b{.sheet = std::move(sheet)};
    const size_t table = big ? big_player_poses : small_player_poses;
    auto pose_entry = [&](size_t e) { return b.byte_at(table + e); };
    // Both forms read the same two counts: the first is the length of walk and of swim, the second
    // that of climb.
    const uint8_t count = b.byte_at(28793), climb_count = b.byte_at(28798);
    // A run of `n` layouts from a pose table entry, each as a four-row request.
    auto run = [&](uint8_t entry, size_t n) {
        std::vector<uint16_t> pictures;
        for (size_t i = 0; i < n; ++i) {
            // Tested before the number is narrowed to uint8_t and drawn. An entry of 24 with n = 3
            // asks for layouts 3, 4 and 5, and each of them must lie within the table. After a
            // failure the list stays short, but the recorded error keeps the pose from being used.
            b.require(entry / 8 + i < player_layout_count);
            if (!b.ok()) break;
            PlayerPictureRequest request = req(entry);
            request.layout = static_cast<uint8_t>(entry / 8 + i);
            pictures.push_back(b.take(get_or_place_picture(b.sheet, request)));
        }
        return b.pose(pictures);
    };

    pack::PlayerFormPoses form;
    // The poses are drawn in another order than their table entries have: walk (4), swim (1),
    // stand (2), skid (3), jump (0), climb (5). Reordering these lines would renumber the
    // pictures.
    form.walk = run(pose_entry(4), count);
    std::vector<uint16_t> swim, swim_kick;
    for (size_t i = 0; i < count; ++i) {
        const size_t n = pose_entry(1) / 8 + i;
        b.require(n < player_layout_count);
        if (!b.ok()) break;
        const PlayerPictureRequest plain{.layout = static_cast<uint8_t>(n)};
        swim.push_back(b.take(get_or_place_picture(b.sheet, plain)));
        // A row's left tile is at twice the row number, so row 3, counted from 0, is at byte 6.
        // For layout 5 that is byte 46 of the table.
        const uint8_t row3_left = b.byte_at(player_layout_table + 8 * n + 6);
        // For the big form the caller passes one tile as both arguments, so the second test
        // matters for the small form alone.
        if (row3_left != kick_tile && row3_left != exempt_tile) {
            PlayerPictureRequest kicking = plain;
            kicking.kick_tile = kick_tile;
            swim_kick.push_back(b.take(get_or_place_picture(b.sheet, kicking)));
        } else {
            // The plain picture stands in again, so that swim_kick has one picture for each one of
            // swim and the same index fits both.
            swim_kick.push_back(swim.back());
        }
    }
    form.swim = b.pose(swim);
    form.swim_kick = b.pose(swim_kick);
    form.stand = b.pose({b.take(get_or_place_picture(b.sheet, req(pose_entry(2), 3)))});
    form.skid = b.pose({b.take(get_or_place_picture(b.sheet, req(pose_entry(3))))});
    form.jump = b.pose({b.take(get_or_place_picture(b.sheet, req(pose_entry(0))))});
    form.climb = run(pose_entry(5), climb_count);
    // The small table has no such entries: its bytes 6 and 7 would be 28197 and 28198, which
    // build_player reads as the layouts of the defeated and grow poses.
    if (big) {
        form.crouch = b.pose({b.take(get_or_place_picture(b.sheet, req(pose_entry(6), 3)))});
        form.throw_ = b.pose({b.take(get_or_place_picture(b.sheet, req(pose_entry(7))))});
    }
    form.defeated = defeated;
    // Handed back before the failure test, so the caller has its sheet again on both ways out,
    // along with an outside read noted during this call.
    sheet = std::move(b.sheet);
    if (!b.ok()) return fail(b.error);
    return form;
}

// The player's pictures and poses (the first pictures of the sheet).
void build_player(LooksBuilder& b, pack::Poses& poses) {
    // Drawn once, before either form, and then shared by both. Its rows are mirrored from row 2
    // on.
    const pack::Pose defeated = b.pose({b.take(get_or_place_picture(b.sheet, req(b.byte_at(28197), 2)))});
    if (!b.ok()) return;
    const uint8_t big_kick = b.byte_at(28407);
    poses.player.big = b.take(build_player_pictures(b.sheet, PlayerForm::big, big_kick, big_kick, defeated));
    if (!b.ok()) return;
    poses.player.small =
        b.take(build_player_pictures(b.sheet, PlayerForm::small, b.byte_at(28408), b.byte_at(28357), defeated));
    if (!b.ok()) return;

    // A byte offset to three layouts in a row: 80 gives layouts 10, 11 and 12. req sets the first
    // of them, and the loop then overwrites the layout while keeping the mirroring from row 3.
    const uint8_t g = b.byte_at(28198);
    std::array<uint16_t, 3> grow{};
    for (size_t i = 0; i < 3; ++i) {
        PlayerPictureRequest request = req(g, 3);
        request.layout = static_cast<uint8_t>(g / 8 + i);
        grow[i] = b.take(get_or_place_picture(b.sheet, request));
    }
    poses.player.grow = b.pose(grow);
    if (!b.ok()) return;

    // The change down shows the two swim pictures; a form without one cannot shrink.
    const pack::OptionalPose& big_swim = poses.player.big.swim;
    const pack::OptionalPose& small_swim = poses.player.small.swim;
    // Has to hold before pictures[0] is read below; a count byte of 0 would leave no swim picture
    // to take.
    b.require(big_swim && !big_swim->pictures.empty() && small_swim && !small_swim->pictures.empty());
    if (!b.ok()) return;
    poses.player.shrink = b.pose({big_swim->pictures[0], small_swim->pictures[0]});

    // These bytes go straight into the request. A layout has four rows at most, the palette bits
    // of the attribute must be clear, and 28591 may be 1 (as it is) or 2 (mirrored); without the
    // test another value there would pass as not mirrored.
    b.require(b.byte_at(28595) <= 4 && (b.byte_at(28592) & 3) == 0 && (b.byte_at(28591) == 1 || b.byte_at(28591) == 2));
    if (!b.ok()) return;
    const PlayerPictureRequest lives{.layout = static_cast<uint8_t>(b.byte_at(28607) / 8),
                                     .rows = b.byte_at(28595),
                                     .mirror_lower = true,
                                     .first_mirrored_row = 3,
                                     .attributes = b.byte_at(28592),
                                     .mirrored = b.byte_at(28591) == 2};
    poses.lives_figure = b.pose({b.take(get_or_place_picture(b.sheet, lives))});
}

// The enemies' and the spring's pictures and poses, after the player's.
void build_objects(LooksBuilder& b, pack::Poses& poses) {
    // Four pairs of bytes must agree before an object is drawn. An image in which one pair differs
    // is refused as a whole.
    b.require(b.byte_at(26998) == b.byte_at(26722) && b.byte_at(27019) == b.byte_at(26721) &&
              b.byte_at(27119) == b.byte_at(26714) && b.byte_at(27130) == b.byte_at(26711));
    if (!b.ok()) return;

    const uint8_t walker = b.kind_attribute(6);
    {
        // One layout gives both steps of the walk: first as it is, then mirrored.
        const uint16_t a = b.obj(b.kind_layout(6), draw_plain, 0, walker);
        const uint16_t c = b.obj(b.kind_layout(6), draw_mirrored, 0, walker);
        poses.walker.move = b.pose({a, c});
    }
    // The flat and defeated layouts come from byte offsets of their own, hence the division by 6,
    // while the attribute stays that of kind 6.
    poses.walker.flat = b.pose({b.obj(b.byte_at(27095) / 6, draw_shell, 1, walker)});
    poses.walker.defeated = b.pose({b.obj(b.byte_at(27087) / 6, draw_upside_down, 2, walker)});
    if (!b.ok()) return;

    // plain and edge_turning take the same two offsets and differ by kind only; armored has other
    // offsets and passes 1 as the last argument.
    poses.shell_walker.plain = b.look(0, 27051, 27079, 0);
    poses.shell_walker.edge_turning = b.look(3, 27051, 27079, 0);
    poses.shell_walker.armored = b.look(2, 27059, 27069, 1);
    poses.shell_walker.hop = b.move(14, draw_plain);
    poses.shell_walker.horizontal = b.move(16, draw_plain);
    poses.shell_walker.vertical = b.move(15, draw_plain);
    poses.pipe_lurker = b.move(13, draw_symmetric);
    if (!b.ok()) return;

    const uint8_t swimmer = b.kind_attribute(7);
    // The closed picture is the layout right after the kind's own, and the open one is the kind's
    // own. Closed is drawn first and so comes first on the sheet.
    poses.pulsing_swimmer.closed = b.pose({b.obj(b.kind_layout(7) + 1, draw_symmetric, 3, swimmer)});
    poses.pulsing_swimmer.open = b.pose({b.obj(b.kind_layout(7), draw_symmetric, 0, swimmer)});
    poses.pulsing_swimmer.defeated = b.still(7, LayoutRows::two);
    if (!b.ok()) return;

    // Pairs each kind with the group it fills. The order of the rows is the drawing order.
    const std::pair<size_t, pack::MoveDefeatedPoses*> fish[] = {
        {10, &poses.fish_slow}, {11, &poses.fish_fast}, {20, &poses.leaping_fish}};
    for (const auto& [kind, group] : fish) {
        group->move = b.move(kind, draw_plain);
        group->defeated = b.still(kind, LayoutRows::two);
    }
    if (!b.ok()) return;

    const uint8_t drifter = b.kind_attribute(17);
    poses.drifter.move = b.pose({b.obj(b.kind_layout(17), draw_corner_mirror, 0, drifter)});
    poses.drifter.throwing = b.pose({b.obj(b.byte_at(27036) / 6, draw_side_mirror, 0, drifter)});
    poses.drifter.defeated = b.still(17, LayoutRows::three);
    if (!b.ok()) return;

    // The egg: the layout drawn mirrored by hand, left and right tiles swapped.
    const uint8_t egg = b.byte_at(27006);
    // Keeps egg / 6 at 41 or less (252 / 6 would be 42), so the second egg picture reads layout 42
    // at the most.
    b.require(egg <= 251);
    if (!b.ok()) return;
    std::array<uint16_t, 2> eggs{};
    for (size_t i = 0; i < 2; ++i) {
        // Two layouts in a row, back in bytes: egg = 60 is layout 10, so the pictures start 60 and
        // 66 bytes into the table.
        const size_t at = object_layout_table + (size_t{egg} / 6 + i) * 6;
        std::array<SpriteTile, 6> sprites{};
        size_t count = 0;
        for (size_t row = 0; row < 3; ++row) {
            const uint8_t left = b.byte_at(at + 2 * row), right = b.byte_at(at + 2 * row + 1);
            const int64_t y = int64_t(row) * 8;
            // A blank tile takes no sprite. The sprites fill the array from the front, and only
            // the first `count` of them are placed.
            if (right != no_tile) sprites[count++] = sprite(0, y, right);
            // The tile moved to the right half is turned both ways, while the one at x = 0 is
            // drawn as it is.
            if (left != no_tile) sprites[count++] = sprite(8, y, left, Flip::both);
        }
        PictureParams params = attribute_params(b.kind_attribute(18), -8);
        eggs[i] = b.take(place_picture(b.sheet, std::span(sprites.data(), count), params));
    }
    poses.prickler.egg = b.pose(eggs);
    poses.prickler.move = b.move(18, draw_plain);
    poses.prickler.defeated = b.still(18, LayoutRows::two);
    if (!b.ok()) return;

    const uint8_t lobber = b.kind_attribute(5);
    poses.lobber.move = b.move(5, draw_plain);
    {
        const size_t m = b.byte_at(27115) / 6;
        const uint16_t a = b.obj(m, draw_plain, 0, lobber);
        const uint16_t c = b.obj(m + 1, draw_plain, 0, lobber);
        poses.lobber.holding = b.pose({a, c});
    }
    poses.lobber.defeated = b.still(5, LayoutRows::three);
    if (!b.ok()) return;

    const uint8_t jumper = b.kind_attribute(12);
    poses.lava_jumper.rising = b.pose({b.obj(b.kind_layout(12), draw_symmetric, 0, jumper)});
    poses.lava_jumper.falling = b.pose({b.obj(b.kind_layout(12), draw_falling, 0, jumper)});
    poses.bullet = b.pose({b.obj(b.kind_layout(8), draw_plain, 0, b.kind_attribute(8))});
    if (!b.ok()) return;

    const uint8_t front = b.kind_attribute(22), rear = b.kind_attribute(23);
    poses.boss.front = b.pose({b.obj(b.kind_layout(22), draw_plain, 8, front)});
    poses.boss.front_open = b.pose({b.obj(b.byte_at(26959) / 6, draw_plain, 8, front)});
    poses.boss.front_defeated = b.pose({b.obj(b.kind_layout(22), draw_upside_down_tall, 8, front)});
    poses.boss.rear = b.pose({b.obj(b.kind_layout(23), draw_plain, 8, rear)});
    poses.boss.rear_moved = b.pose({b.obj(b.byte_at(26980) / 6, draw_plain, 8, rear)});
    poses.boss.rear_defeated = b.pose({b.obj(b.kind_layout(23), draw_upside_down_tall, 8, rear)});
    if (!b.ok()) return;

    std::array<uint16_t, 5> spring{};
    for (size_t i = 0; i < 5; ++i) {
        const uint8_t kind = b.byte_at(26760 + i);
        // The kind is a byte of the image and indexes both the layout and the attribute table, so
        // it is tested before kind_layout and kind_attribute use it.
        b.require(kind < object_kind_count);
        if (!b.ok()) return;
        spring[i] = b.obj(b.kind_layout(kind), draw_shell, 0, b.kind_attribute(kind));
    }
    poses.spring = b.pose(spring);
}

// Then items, coins, balls, explosions, fragments, lobs, flames, flags, vines
// and the bubble.
void build_small_figures(LooksBuilder& b, pack::Poses& poses) {
    pack::OptionalPose* items[] = {&poses.items.grow, &poses.items.fire, &poses.items.invincibility,
                                   &poses.items.extra_life};
    // Goes by the same index as `items`: the second and third item get glow rows, 8 and 16, the
    // others none.
    const std::optional<uint16_t> glow[] = {std::nullopt, 8, 16, std::nullopt};
    for (size_t i = 0; i < 4; ++i) {
        // Four tiles for each item, upper left, upper right, lower left, lower right; item 2
        // starts at 26326. The palette bytes follow right after the sixteen tiles, at 26334.
        const size_t t = 26318 + 4 * i;
        const Flip right = i == 1 || i == 2 ? Flip::mirrored : Flip::none;
        PictureParams params = palette_params(b.byte_at(26334 + i));
        params.glow_rows = glow[i];
        *items[i] = b.pose({b.place({sprite(0, 0, b.byte_at(t)), sprite(8, 0, b.byte_at(t + 1), right),
                                     sprite(0, 8, b.byte_at(t + 2)), sprite(8, 8, b.byte_at(t + 3), right)},
                                    params)});
    }
    if (!b.ok()) return;

    // The coin's lower half is drawn below as the upper tile upside down. This tests that the
    // image says the same: a palette byte of 0x02 needs 0x82 here.
    b.require(b.byte_at(26311) == ((b.byte_at(26306) & 3) | 0x80));
    if (!b.ok()) return;
    std::array<uint16_t, 4> coin{};
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t tile = b.byte_at(26258 + i);
        coin[i] = b.place({sprite(0, 0, tile), sprite(0, 8, tile, Flip::upside_down)},
                          palette_params(b.byte_at(26306)));
    }
    poses.coin = b.pose(coin, 2);
    if (!b.ok()) return;

    // The popup of the coin from a block must be the one whose picture the block shows.
    const uint32_t coin_points = uint32_t{b.byte_at(15411)} * 100;
    std::optional<size_t> coin_popup;
    // Stops at the first popup worth the coin's points; a byte of 2 at 15411 means 200. Popups
    // without points are passed over.
    for (size_t n = 1; n <= 11 && !coin_popup; ++n) {
        const std::optional<uint32_t> points = b.take(read_optional_points_value(b.sheet.rom.rom, n));
        if (points && *points == coin_points) coin_popup = n;
    }
    // The search must have found a popup before it is dereferenced. For popup 5 the two tiles are
    // compared with bytes 1209 and 1210.
    b.require(coin_popup && b.byte_at(26246) == b.byte_at(1199 + 2 * *coin_popup) &&
              b.byte_at(26251) == b.byte_at(1200 + 2 * *coin_popup));
    if (!b.ok()) return;
    {
        const uint8_t t = b.byte_at(27909);
        const PictureParams params = palette_params(b.byte_at(27917));
        // Flips the lowest bit, which gives the other tile of an even and odd pair: 0x64 and 0x65
        // lead to each other. The four pictures are t, u, and then both again turned both ways.
        const uint8_t u = t ^ 1;
        const std::array<uint16_t, 4> balls{b.place({sprite(0, 0, t)}, params), b.place({sprite(0, 0, u)}, params),
                                            b.place({sprite(0, 0, t, Flip::both)}, params),
                                            b.place({sprite(0, 0, u, Flip::both)}, params)};
        poses.fireball = b.pose(balls, 4);
        poses.spin_ball = b.pose(balls, 4);
    }
    if (!b.ok()) return;

    const uint8_t blast = b.byte_at(27997);
    // The blast is drawn from one tile turned four ways, so the other three attributes must be the
    // first one with just the flip bits set: 0x02 needs 0x82, 0x42 and 0xC2.
    b.require(b.byte_at(28002) == (blast | 0x80) && b.byte_at(28007) == (blast | 0x40) &&
              b.byte_at(28012) == (blast | 0xC0));
    if (!b.ok()) return;
    {
        PictureParams params = palette_params(blast);
        // Widened before the sign changes; a byte of 4 moves the picture by -4 both ways.
        params.dx = params.dy = -int64_t{b.byte_at(27959)};
        std::array<uint16_t, 3> blasts{};
        for (size_t i = 0; i < 3; ++i) {
            const uint8_t tile = b.byte_at(27926 + i);
            blasts[i] = b.place({sprite(0, 0, tile), sprite(8, 0, tile, Flip::mirrored),
                                 sprite(0, 8, tile, Flip::upside_down), sprite(8, 8, tile, Flip::both)},
                                params);
        }
        poses.explosion = b.pose(blasts, 2);
        // The firework shares the explosion's pictures and differs only in its step, which is read
        // from the image.
        poses.firework = b.pose(blasts, b.byte_at(21162));
    }
    {
        const uint8_t tile = b.byte_at(27764);
        const PictureParams params = palette_params(b.byte_at(27760));
        const std::array<uint16_t, 4> pieces{b.place({sprite(0, 0, tile)}, params),
                                             b.place({sprite(0, 0, tile, Flip::mirrored)}, params),
                                             b.place({sprite(0, 0, tile, Flip::upside_down)}, params),
                                             b.place({sprite(0, 0, tile, Flip::both)}, params)};
        poses.fragment = b.pose(pieces, 4);
    }
    if (!b.ok()) return;

    const uint8_t last_lob = b.byte_at(25861);
    // This is the last index, not a count, and the tables read below lie four bytes apart: 3 gives
    // four pictures, and a larger value would run into the next table and past the end of lobs.
    b.require(last_lob <= 3);
    if (!b.ok()) return;
    std::array<uint16_t, 4> lobs{};
    for (size_t i = 0; i <= last_lob; ++i) {
        // The offsets are signed. The second sprite is placed relative to the first: x = -2 and
        // dx2 = 8 put it at 6. One attribute turns both sprites.
        const int64_t x = b.signed_at(25808 + i), y = b.signed_at(25812 + i);
        const int64_t dx2 = b.signed_at(25816 + i), dy2 = b.signed_at(25820 + i);
        const uint8_t attribute = b.byte_at(25832 + i);
        const Flip flip = attribute_flip(attribute);
        lobs[i] = b.place(
            {sprite(x, y, b.byte_at(25824 + i), flip), sprite(x + dx2, y + dy2, b.byte_at(25828 + i), flip)},
            palette_params(attribute));
    }
    poses.lob = b.pose(std::span(lobs.data(), size_t{last_lob} + 1), 4);
    if (!b.ok()) return;

    // The same test as for the coin: the second flame picture is the first row upside down, so the
    // image's other attribute must be the palette with 0x80 set.
    b.require(b.byte_at(21060) == ((b.byte_at(21052) & 3) | 0x80));
    if (!b.ok()) return;
    {
        const uint8_t n = b.byte_at(21104);
        std::array<uint16_t, 2> flames{};
        for (size_t k = 0; k < 2; ++k) {
            std::vector<SpriteTile> row;
            for (size_t j = 0; j < n; ++j)
                row.push_back(
                    sprite(int64_t(j) * 8, 0, b.byte_at(21048 + j), k == 1 ? Flip::upside_down : Flip::none));
            flames[k] = b.take(place_picture(b.sheet, row, palette_params(b.byte_at(21052))));
        }
        poses.flame = b.pose(flames, b.byte_at(21056));
    }
    if (!b.ok()) return;

    {
        const uint8_t a = b.byte_at(26001);
        // Three sprites only: one tile serves the upper left and the lower right, and the lower
        // left corner stays empty.
        poses.flag = b.pose({b.place({sprite(0, 0, a), sprite(8, 0, b.byte_at(26009)), sprite(8, 8, a)},
                                     palette_params(b.byte_at(25986)))});
    }
    poses.castle_flag = b.pose({b.place({sprite(0, 0, b.byte_at(21221)), sprite(8, 0, b.byte_at(21222)),
                                         sprite(0, 8, b.byte_at(21223)), sprite(8, 8, b.byte_at(21224))},
                                        palette_params(b.byte_at(21390), Depth::behind))});
    const PictureParams vine = palette_params(b.byte_at(25714), Depth::behind);
    poses.vine_top = b.pose({b.place({sprite(0, 0, b.byte_at(25756))}, vine)});
    {
        // The byte holds the last index, so 5 means six tiles, a stalk 48 pixels high.
        const size_t count = size_t{b.byte_at(25736)} + 1;
        const uint8_t tile = b.byte_at(25738), x = b.byte_at(25703);
        std::vector<SpriteTile> stalk;
        for (size_t j = 0; j < count; ++j) {
            // Every second tile is mirrored and moved right by x, so the stalk alternates from
            // side to side.
            const bool odd = j % 2 == 1;
            stalk.push_back(sprite(odd ? x : 0, int64_t(j) * 8, tile, odd ? Flip::mirrored : Flip::none));
        }
        poses.vine_stalk = b.pose({b.take(place_picture(b.sheet, stalk, vine))});
    }
    poses.bubble = b.pose({b.place({sprite(0, 0, b.byte_at(28173))}, palette_params(b.byte_at(28178)))});
}

// Last the popups, the pole popups and the look sets.
void build_popups_and_sets(LooksBuilder& b, pack::Looks& looks) {
    pack::Poses& poses = looks.poses;
    // Popups count from 1, so popup n ends up at index n - 1 of the list.
    for (size_t n = 1; n <= 11; ++n) {
        const uint16_t picture = b.take(build_sprite_pair_picture(b.sheet, 1199, 24, n));
        const std::optional<uint32_t> points = b.take(read_optional_points_value(b.sheet.rom.rom, n));
        poses.popups.push_back(pack::PopupLook{.points = points, .picture = picture});
    }
    if (!b.ok()) return;
    for (size_t i = 0; i < 5; ++i) {
        const uint16_t picture = b.take(build_sprite_pair_picture(b.sheet, 25937, 10, i));
        const uint8_t digit = b.byte_at(14427 + i), position = b.byte_at(14432 + i);
        // Keeps 6 - position from going below zero. A digit of 5 at position 3 is worth 5 * 1000 =
        // 5000 points.
        b.require(position <= 6);
        if (!b.ok()) return;
        poses.pole_popups.push_back(
            pack::PopupLook{.points = uint32_t{digit} * power_of_ten(static_cast<uint8_t>(6 - position)),
                            .picture = picture});
    }

    const uint8_t end_attribute = b.kind_attribute(21);
    const std::array<pack::Pose, 2> end_figure{
        b.pose({b.obj(b.byte_at(27179) / 6, draw_symmetric, 8, end_attribute)}),
        b.pose({b.obj(b.kind_layout(21), draw_corner_mirror, 8, end_attribute)})};
    if (!b.ok()) return;

    b.require(b.byte_at(26117) == b.byte_at(28026));
    if (!b.ok()) return;
    const uint8_t p = b.byte_at(27628) & 3;
    std::array<pack::Pose, 2> bumped, used, lift;
    for (size_t v = 0; v < 2; ++v) {
        // Variant 0 uses one tile for both upper corners, variant 1 two different ones; the lower
        // two tiles are the same in both.
        const uint8_t left = v == 0 ? b.byte_at(27667) : b.byte_at(27613);
        const uint8_t right = v == 0 ? b.byte_at(27667) : b.byte_at(27614);
        bumped[v] = b.pose({b.place({sprite(0, 0, left), sprite(8, 0, right), sprite(0, 8, b.byte_at(27615)),
                                     sprite(8, 8, b.byte_at(27616))},
                                    PictureParams{.palette = p})});
        const uint8_t block = b.byte_at(27682);
        // Variant 0 takes its palette from bit 1 of the byte, so 0x02 gives 1 and 0x01 gives 0;
        // variant 1 shares the bumped block's palette.
        const uint8_t used_palette = v == 0 ? static_cast<uint8_t>((b.byte_at(27689) >> 1) & 1) : p;
        used[v] = b.pose({b.place({sprite(0, 0, block), sprite(8, 0, block, Flip::mirrored),
                                   sprite(0, 8, block, Flip::upside_down), sprite(8, 8, block, Flip::both)},
                                  PictureParams{.palette = used_palette})});
        lift[v] = b.pose(
            {b.place({sprite(0, 0, v == 0 ? b.byte_at(26117) : b.byte_at(26124))}, palette_params(b.byte_at(26132)))});
    }
    if (!b.ok()) return;
    // The bits of the set number choose the variants: bit 0 bumped and used, bit 1 the lift, bit 2
    // the end figure. Set 5 (binary 101) gets bumped[1], used[1], lift[0] and end_figure[1].
    for (size_t i = 0; i < 8; ++i) {
        looks.sets.push_back(pack::LookSet{.bumped = bumped[i & 1],
                                           .used = used[i & 1],
                                           .lift = lift[(i >> 1) & 1],
                                           .end_figure = end_figure[i >> 2]});
    }
}

}

Result<FigureLooks> build_figure_looks(RomBytes rom) {
    LooksBuilder b{.sheet = new_figure_sheet(rom)};
    FigureLooks out;
    pack::Looks& looks = out.looks;
    looks.sheet = pack::member_name(pack::Member::figures);

    build_player(b, looks.poses);
    if (!b.ok()) return fail(b.error);
    build_objects(b, looks.poses);
    if (!b.ok()) return fail(b.error);
    build_small_figures(b, looks.poses);
    if (!b.ok()) return fail(b.error);
    build_popups_and_sets(b, looks);
    if (!b.ok()) return fail(b.error);

    // The fire colours are the four bytes right after player two's (1515 + 4 = 1519). Player two's
    // small and big palettes are equal, and the fire palette is the common one.
    looks.fire_colours = console_colours(b, 1519, 4);
    const std::vector<uint32_t> player_two = console_colours(b, 1515, 4);
    if (!b.ok()) return fail(b.error);
    looks.player_two_palettes = pack::PlayerTwoPalettes{.small = player_two, .big = player_two,
                                                        .fire = looks.fire_colours};

    // The encoder call needs the whole sheet for the pixels and the height, so the pictures are
    // moved out of it only afterwards.
    Result<std::vector<uint8_t>> png =
        encode_grey_png(b.sheet.pixels, figure_sheet_width, figure_sheet_height(b.sheet));
    if (!png) return fail(png.error());
    out.figures_png = std::move(*png);
    looks.pictures = std::move(b.sheet.pictures);
    return out;
}

Result<std::optional<uint32_t>> read_optional_points_value(RomBytes rom, size_t n) {
    Result<uint8_t> b = read_rom_byte(rom, 1223 + n);
    if (!b) return fail(b.error());
    // A success that holds no points, which callers must tell apart from a failure; std::in_place
    // builds the inner optional empty.
    if (*b == 0) return Result<std::optional<uint32_t>>(std::in_place, std::nullopt);
    const uint8_t position = *b >> 4;
    if (position > 6) return fail(Error::CannotImport);
    // 0x35 is digit 5 at position 3, so 5000. A byte such as 0x30 gives 0 points, not none, and
    // the low nibble may reach 15, which still fits at the millions.
    return std::optional<uint32_t>{uint32_t{*b & 15u} * power_of_ten(static_cast<uint8_t>(6 - position))};
}

Status write_looks_zon(zon::Writer& w, const pack::Looks& looks) {
    zon::write_value(w, looks);
    return {};
}

// The callback's status is carried out through `written` and tested first; a failure of
// write_zon_text itself is returned with `text`.
Result<std::string> write_looks_text(const pack::Looks& looks) {
    Status written = Status{};
    Result<std::string> text = write_zon_text([&](zon::Writer& w) { written = write_looks_zon(w, looks); });
    if (!written) return fail(written.error());
    return text;
}

}
