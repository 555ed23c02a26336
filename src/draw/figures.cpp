/*
 * Paints the objects, bubbles and players of one frame, in two passes that share the same walk.
 * Each position is blended where a usable snapshot exists, turned into screen pixels and handed to
 * the figure drawing, which looks up the pictures of the look record and paints those that belong
 * to the current pass. When the pack has no picture for a figure, the drawing reports false and
 * the front pass fills a plain coloured box instead. Objects come first, then bubbles, then
 * players, so later figures are painted over earlier ones.
 */
#include "draw/figures.hpp"

#include "base/invariant.hpp"

#include <algorithm>

namespace vorlanth::draw {

namespace {

using game::ObjectKind;

constexpr uint32_t bubble_box_colour = 0xE0F0FF;
constexpr uint32_t player_box_colour = 0xF0F0F0;

// The picture of a pose in an area's look set, or null when the pack lacks it.
const pack::Picture* find_picture(const pack::Pack& pack, const pack::Area& area, pack::PoseId id, uint16_t frame) {
    if (!pack.looks) return nullptr;
    const pack::Pose* pose = pack::get_pose(*pack.looks, id, area.look_set);
    if (pose == nullptr || pose->pictures.empty()) return nullptr;
    // Frames wrap round the pose's pictures: frame 5 of a pose with three pictures takes entry 2.
    // The empty list was refused above, so the remainder never divides by zero.
    const uint16_t index = pose->pictures[frame % pose->pictures.size()];
    return index < pack.looks->pictures.size() ? &pack.looks->pictures[index] : nullptr;
}

// Either flag is enough to move a picture behind. The test is made for each picture, so the parts
// of one figure can fall into different passes.
bool in_pass(const game::LookRecord& look, const pack::Picture& picture, Pass pass) {
    return (look.behind || picture.behind) == (pass == Pass::behind);
}

Box box_of(int64_t w, int64_t h) { return Box{.x = 0, .y = 0, .w = w, .h = h}; }

const Box& lift_box(const params::BoxParams& boxes, game::LiftWidth width) {
    switch (width) {
    case game::LiftWidth::small: return boxes.lift_small;
    case game::LiftWidth::narrow: return boxes.lift_narrow;
    case game::LiftWidth::wide: break;
    }
    return boxes.lift_wide;
}

// The blended position (16.16) of an object. Its entry in the snapshot is the one with its
// serial number (serial numbers are unique in a run); the search starts where the last one
// ended, since both tables keep spawn order, so a whole pass costs one walk.
struct ObjectPositions {
    const Blend& blend;
    bool on;
    uint64_t cursor = 0;

    std::pair<int64_t, int64_t> of(const game::Object& o) {
        if (!on) return {o.x, o.y};
        const Snapshot& s = *blend.snapshot;
        const uint64_t n = std::min<uint64_t>(s.object_count, s.objects.size());
        for (uint64_t k = 0; k < n; ++k) {
            // The search runs round the table once: with five entries and the cursor at 3 it tries
            // 3, 4, 0, 1, 2. The cursor may equal n after a match on the last entry, and the
            // remainder brings it back to 0. A serial that is not found leaves the cursor where it
            // was.
            const uint64_t i = (cursor + k) % n;
            if (s.objects[i].serial != o.serial) continue;
            cursor = i + 1;
            return {blend_value(s.objects[i].x, o.x, blend.fraction), blend_value(s.objects[i].y, o.y, blend.fraction)};
        }
        return {o.x, o.y};  // it appeared during the last update
    }
};

// A popup's picture: the first popup entry of its points, or of an extra life.
const pack::Picture* popup_picture(const game::Object& o, const pack::Pack& pack) {
    if (!pack.looks) return nullptr;
    const pack::Poses& poses = pack.looks->poses;
    const pack::PopupLook* entry = nullptr;
    if (const auto* popup = game::payload_as<game::Popup>(o)) {
        if (const auto* points = std::get_if<game::PopupPoints>(&popup->content))
            entry = pack::find_points_popup(poses.popups, points->points);
        else
            entry = pack::find_extra_life_popup(poses.popups);
    } else if (game::payload_as<game::CoinPopup>(o)) {
        entry = pack::find_points_popup(poses.popups, pack.params.blocks.coin_points);
    } else if (const auto* pole = game::payload_as<game::PolePoints>(o)) {
        entry = pack::find_points_popup(poses.pole_popups, pole->points);
    }
    // Points without a popup of their own (a pack may give none) show as a white box.
    if (entry == nullptr) return nullptr;
    VORLANTH_ASSERT(entry->picture < pack.looks->pictures.size());  // the loader checks every popup's picture
    return &pack.looks->pictures[entry->picture];
}

// Draws one object; gives whether it counts as drawn.
bool draw_object(const DrawTarget& target, const game::Object& o, const pack::Pack& pack, const pack::Area& area,
                 int64_t x, int64_t y, Pass pass) {
    const ObjectKind kind = game::kind_of(o);
    // Without a look record only the three popup kinds have a picture to find; the others report
    // false and get their box.
    if (!o.look.record) {
        if (kind != ObjectKind::popup && kind != ObjectKind::coin_popup && kind != ObjectKind::pole_points) return false;
        const pack::Picture* picture = popup_picture(o, pack);
        if (picture == nullptr) return false;
        // The behind pass paints nothing here but still reports true, since the picture exists and
        // the front pass will paint it.
        if (pass == Pass::front) draw_picture(target, pack, area, *picture, PictureOptions{}, x, y);
        return true;
    }
    const game::LookRecord& look = *o.look.record;
    switch (kind) {
    case ObjectKind::lift: {
        const auto& lift = std::get<game::Lift>(o.payload);
        // The width of the lift's box makes the figure drawing repeat the picture along it.
        return draw_object_figure(target, pack, area, look, {}, x, y, lift_box(pack.params.boxes, lift.width).w, pass);
    }
    case ObjectKind::spin_bar: {
        const auto& bar = std::get<game::SpinBar>(o.payload);
        const params::SpinBarParams& spin = pack.params.spin_bars;
        if (spin.spin_steps == 0 || spin.spin_positions.empty()) return false;
        // The step count and the table of positions are separate parameters, so the smaller one
        // bounds the index. A step beyond the table reports false.
        const int64_t steps = std::min<int64_t>(spin.spin_steps, static_cast<int64_t>(spin.spin_positions.size()));
        // The floored remainder keeps a negative angle in range: with 32 steps, -1 becomes 31.
        const int64_t step = game::floor_mod(game::whole_pixels(bar.angle), int64_t{spin.spin_steps});
        if (step >= steps) return false;
        const std::vector<Point>& balls = spin.spin_positions[static_cast<size_t>(step)];
        const size_t count = std::min<size_t>(bar.balls, balls.size());
        for (size_t b = 0; b < count; ++b) {
            // The look is the same for every ball, so a missing picture shows at the first one,
            // and a box is never added to a half-painted bar.
            if (!draw_object_figure(target, pack, area, look, {}, x + balls[b].x, y + balls[b].y, 0, pass)) return false;
        }
        return true;
    }
    case ObjectKind::climbing_vine: {
        const auto& vine = std::get<game::ClimbingVine>(o.payload);
        if (!draw_object_figure(target, pack, area, look, {}, x, y, 0, pass)) return false;
        const pack::Picture* top = find_picture(pack, area, look.pose, look.frame);
        const pack::Picture* stalk = find_picture(pack, area, pack::PoseId::vine_stalk, 0);
        // The top was found, so the vine counts as drawn even when no stalk can follow. A stalk of
        // height 0 must stop here, because the loop below advances by that height and would not
        // end.
        if (!look.visible || top == nullptr || stalk == nullptr || stalk->h == 0) return true;
        game::LookRecord stalk_look = look;
        stalk_look.pose = pack::PoseId::vine_stalk;
        stalk_look.frame = 0;
        // The stalk fills the vine below its top. With both pictures 16 high and a height of 40,
        // stalks go at 16 and 32, and the last one reaches 8 pixels past the height.
        for (int64_t d = top->h; d < vine.height; d += stalk->h)
            draw_object_figure(target, pack, area, stalk_look, {}, x, y + d, 0, pass);
        return true;
    }
    default:
        return draw_object_figure(target, pack, area, look, {}, x, y, 0, pass);
    }
}

void fill_box(const DrawTarget& target, int64_t x, int64_t y, const FigureBox& box) {
    // Saturating sums keep a position near the integer limits from overflowing when the box offset
    // is added.
    fill_rect(target, game::saturating_add(x, box.box.x), game::saturating_add(y, box.box.y), box.box.w, box.box.h,
              box.colour);
}

// While the player grows, the power he had before still decides his palette and the height of his
// box.
game::Power drawn_power(const game::Player& p) {
    if (const auto* grow = game::mode_as<game::GrowMode>(p)) return grow->from;
    return p.power;
}

}

// The result tells whether the main picture was found, not whether this pass painted anything: a
// figure of the other pass gives true. An invisible figure also gives true, so that no box appears
// in its place. A missing second or third picture is passed over without changing the result.
bool draw_object_figure(const DrawTarget& target, const pack::Pack& pack, const pack::Area& area,
                        const game::LookRecord& look, std::span<const uint32_t> override, int64_t x, int64_t y,
                        int64_t width, Pass pass) {
    if (!look.visible) return true;
    if (!pack.looks) return false;
    const pack::Picture* main = find_picture(pack, area, look.pose, look.frame);
    if (main == nullptr) return false;
    PictureOptions options{.override = override, .mirror = look.mirror, .glow = look.glow,
                           .glow_phase = look.glow_phase, .fire = look.fire};
    if (in_pass(look, *main, pass)) {
        // Repeated every picture width while the offset stays below the width given.
        const int64_t step = main->w;
        int64_t offset = 0;
        // The body runs before the test, so width 0 still paints one picture. With a picture 16
        // wide, widths 40 and 48 both paint at 0, 16 and 32. A picture of width 0 is painted once,
        // since its step could never reach the end.
        do {
            draw_picture_wide(target, pack, area, *main, options, WidePixels{x} + offset, y);
            offset += step;
        } while (step > 0 && offset < width);
    }
    if (look.second) {
        if (const pack::Picture* second = find_picture(pack, area, look.second_pose, look.second_frame);
            second != nullptr && in_pass(look, *second, pass))
            draw_picture_wide(target, pack, area, *second, options, WidePixels{x} + look.second_dx,
                              WidePixels{y} + look.second_dy);
    }
    if (look.third) {
        if (const pack::Picture* third = find_picture(pack, area, look.third_pose, look.third_frame);
            third != nullptr && in_pass(look, *third, pass)) {
            // Cropping is set on a copy, so the options of the other pictures stay as they were.
            PictureOptions cropped = options;
            cropped.crop = true;
            cropped.crop_rows = look.third_rows;
            draw_picture_wide(target, pack, area, *third, cropped, x, y);
        }
    }
    return true;
}

FigureBox object_box(const game::Object& o, const pack::Pack& pack) {
    const params::BoxParams& boxes = pack.params.boxes;
    switch (game::kind_of(o)) {
    case ObjectKind::bounce: return {box_of(16, 16), 0xC08040};
    case ObjectKind::block_coin: return {box_of(8, 16), 0xF0D040};
    case ObjectKind::fragment: return {box_of(8, 8), 0xA05030};
    case ObjectKind::popup:
    case ObjectKind::coin_popup:
    case ObjectKind::pole_points: return {box_of(16, 8), 0xFFFFFF};
    case ObjectKind::item: {
        static constexpr uint32_t colours[] = {0xE04040, 0xF09030, 0xF0F060, 0x40C040};
        // The item type is used directly as an index, so it must stay within these four colours; a
        // new type needs an entry here.
        return {boxes.item, colours[static_cast<size_t>(std::get<game::Item>(o.payload).item_type)]};
    }
    case ObjectKind::fireball:
        return {boxes.fireball, std::get<game::Fireball>(o.payload).burst ? 0xFFD0A0u : 0xFF7020u};
    case ObjectKind::walker: return {boxes.walker, 0xA06030};
    case ObjectKind::shell_walker:
        return {boxes.shell_walker, std::get<game::ShellWalker>(o.payload).armored ? 0x8090A0u : 0x40A040u};
    case ObjectKind::pipe_lurker: return {boxes.pipe_lurker, 0xE06040};
    case ObjectKind::lift: return {lift_box(boxes, std::get<game::Lift>(o.payload).width), 0xD0A060};
    case ObjectKind::spring: return {box_of(16, 32), 0x60C0C0};
    case ObjectKind::spin_bar: return {box_of(8, 8), 0xFF9040};
    case ObjectKind::boss: return {boxes.boss_half, 0x40A060};
    case ObjectKind::boss_flame: return {boxes.flame, 0xFF6020};
    case ObjectKind::bridge:
    // These kinds get a box of no size, with nothing to show for them.
    case ObjectKind::cannon: return {box_of(0, 0), 0};
    case ObjectKind::end_figure: return {box_of(16, 24), 0xF0C0A0};
    case ObjectKind::lob: return {boxes.lob, 0xE0E0A0};
    case ObjectKind::lobber: return {boxes.lobber, 0x60B060};
    case ObjectKind::bullet: return {boxes.bullet, 0x303030};
    case ObjectKind::lava_jumper: return {boxes.lava_jumper, 0xFF8020};
    case ObjectKind::leaping_fish: return {boxes.leaping_fish, 0xE06060};
    case ObjectKind::drifter: return {boxes.drifter, 0xD0E0F0};
    case ObjectKind::prickler:
        return {boxes.prickler, std::get<game::Prickler>(o.payload).egg ? 0xF04040u : 0xC02020u};
    case ObjectKind::fish: return {boxes.fish, 0xE08080};
    case ObjectKind::pulsing_swimmer: return {boxes.fish, 0xF0F0F0};
    case ObjectKind::flag:
    case ObjectKind::castle_flag: return {box_of(16, 16), 0xF0F0F0};
    case ObjectKind::firework: return {box_of(16, 16), 0xFFE060};
    case ObjectKind::climbing_vine: return {box_of(16, std::get<game::ClimbingVine>(o.payload).height), 0x50B040};
    }
    return {box_of(0, 0), 0};
}

void draw_figures(const DrawTarget& target, const game::Game& game, const pack::Pack& pack, const Blend& blend,
                  int64_t offset, Pass pass) {
    const pack::Area& area = game::current_area(game, pack);
    const int64_t status_height = pack.params.camera.status_height;
    const bool blending = blends(blend, game);

    // One finder serves the whole pass, so that its cursor carries over from object to object.
    ObjectPositions positions{blend, blending};
    for (const game::Object& o : game::live_objects(game)) {
        const auto [fx, fy] = positions.of(o);
        const int64_t x = game::whole_pixels(fx) - offset;
        const int64_t y = game::whole_pixels(fy) + status_height;
        // The box is limited to the front pass, or a figure without a picture would be filled in
        // both.
        if (!draw_object(target, o, pack, area, x, y, pass) && pass == Pass::front)
            fill_box(target, x, y, object_box(o, pack));
    }

    const size_t players = std::min<size_t>(game.player_count, game::max_players);
    if (pass == Pass::front) {
        game::LookRecord bubble{};
        bubble.pose = pack::PoseId::bubble;
        bubble.visible = true;
        for (size_t i = 0; i < players; ++i) {
            const game::Player& p = game.players[i];
            for (size_t b = 0; b < std::min<size_t>(p.bubble_count, game::max_bubbles); ++b) {
                // Bubble x is used as whole pixels, while y is 16.16 and must be converted.
                // Bubbles are not blended; they are shown where the last update left them.
                const int64_t x = p.bubbles[b].x - offset;
                const int64_t y = game::whole_pixels(p.bubbles[b].y) + status_height;
                if (!draw_object_figure(target, pack, area, bubble, {}, x, y, 0, pass))
                    fill_rect(target, x, y, 4, 4, bubble_box_colour);
            }
        }
    }

    // Player x is blended relative to the view, so that a player who keeps his place on
    // the screen while the view scrolls does not shake.
    const int64_t current_offset = camera_offset(game, pack);
    // Counts down so that player one is painted last, over player two. The test comes before the
    // decrement takes effect in the body, so the unsigned index gives 1, 0 for two players and
    // nothing for none.
    for (size_t i = players; i-- > 0;) {
        const game::Player& p = game.players[i];
        // This relies on the order of the enumerators: waiting and those after it are not drawn.
        if (p.presence >= game::Presence::waiting) continue;
        int64_t rx = p.x - current_offset * game::fixed_one;
        int64_t ry = p.y;
        if (blending) {
            const Snapshot& s = *blend.snapshot;
            // Both ends are taken relative to their own view. A player going from 100 to 102 while
            // the view goes from 40 to 42 is at 60 at both ends, and so at 60 for every fraction.
            rx = blend_value(s.players[i][0] - s.view_offset * game::fixed_one, rx, blend.fraction);
            ry = blend_value(s.players[i][1], ry, blend.fraction);
        }
        const int64_t x = game::whole_pixels(rx);
        const int64_t y = game::whole_pixels(ry) + status_height;
        const game::Power power = drawn_power(p);
        std::span<const uint32_t> override;
        // Only the second player of two gets other colours, chosen by the drawn power; otherwise
        // the span stays empty.
        if (i == 1 && game.player_count == 2 && pack.looks) {
            const pack::PlayerTwoPalettes& two = pack.looks->player_two_palettes;
            override = power == game::Power::small ? two.small : power == game::Power::big ? two.big : two.fire;
        }
        if (!draw_object_figure(target, pack, area, p.look.record, override, x, y, 0, pass) && pass == Pass::front) {
            const int64_t h = power == game::Power::small ? 16 : 32;
            // The box stands on the bottom of a space 32 pixels high: a small player's starts at y
            // + 16, a taller one's at y.
            fill_rect(target, x, y + 32 - h, 16, h, player_box_colour);
        }
    }
}

}
