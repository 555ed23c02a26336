/*
 * Turns an image's bytes into a complete Params, or refuses the image. read_rom_params first tests
 * that the bytes have the shape the fields can express, then sets the frame unit, and then runs
 * one reader per section over a shared Conv. The readers return no errors: a read beyond the image
 * shows in the reader's outside flag and a value that does not fit in Conv::unusable, and both are
 * looked at once at the end, before the result is handed out. Fixed numbers in the readers are
 * rules that are not taken from the image. Three small entry points at the end read single tables
 * with a reader of their own.
 */
#include "import/params_rom.hpp"

#include "import/params_offsets.hpp"
#include "params/check.hpp"

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace vorlanth::import {

namespace {

using params::Params;

// ---------------------------------------------------------------------------------------
// Shape tests.

// Pairs of bytes that hold a value and its negation: R[a] + R[b] = 256.
constexpr std::pair<size_t, size_t> negated_pairs[] = {
    {enemies_at::walk_speed, 24772},     {18913, enemies_at::shell_fall_slow},
    {enemies_at::unwinged_speed, 22626}, {enemies_at::fly_bob_px, 19274},
    {20745, castle_at::boss_slow_step},
};
// Copies of one value: R[a] = R[b].
constexpr std::pair<size_t, size_t> copies[] = {
    {24737, shared_at::shell_rest},      {flow_at::repeat_group, 16672},  {goal_at::flag_drop_high, 14498},
    {goal_at::flag_drop_low, 14490},     {goal_at::firework_rounds, 18070}, {water_at::current_side, 14382},
    {lobbers_at::jump_high, 19014},      {lobbers_at::jump_high, 24908},  {water_at::pulse_step, 19484},
    {looks_at::step_count, 28906},       {looks_at::enemy_step, 26922},
};

// Stops at the first byte that differs.
bool all_are(RomReader& r, std::initializer_list<size_t> offsets, int value) {
    for (size_t o : offsets)
        if (r.byte_at(o) != value) return false;
    return true;
}

// The player's point table: the feet, sides and head points of his three forms, built
// from his foot inset a, side inset b and side spacing e.
bool point_table_holds(RomReader& r) {
    // These offsets are the first form's copies of a, b and e; read_player later stores the same
    // three bytes. Every other foot and side entry is compared with a number computed from them.
    const int a = r.byte_at(player_at::foot_inset);
    const int b = r.byte_at(player_at::side_inset);
    const int e = r.byte_at(player_at::side_spacing);
    // The lower side point mirrors the upper one within 32 pixels. With e = 10 the first two forms
    // have side points at 10 and 22, and the small form has them at 26 and 22.
    const int f = 32 - e;
    // The x values of the three forms start at 25536, 25543 and 25550 and the y values at 25564,
    // 25571 and 25578. The rules keep no table, just the insets, the spacing and the head heights,
    // so an image with another layout could not be expressed and has to be refused. The three head
    // heights are free and are not tested here.
    return all_are(r, {25536, 25543, 25550}, 8) && all_are(r, {25565, 25566, 25572, 25573, 25579, 25580}, 32) &&
           all_are(r, {25544, 25551}, a) && all_are(r, {25538, 25545, 25552}, 15 - a) &&
           all_are(r, {25540, 25546, 25547, 25553, 25554}, b) &&
           all_are(r, {25541, 25542, 25548, 25549, 25555, 25556}, 15 - b) && all_are(r, {25569, 25574, 25576}, e) &&
           all_are(r, {25568, 25570, 25575, 25577, 25582, 25584}, f) && all_are(r, {25581, 25583}, e + 16);
}

// Each test protects a place where several bytes of the image end up in one field or in a fixed
// rule. Without it, an image whose bytes disagree would be imported with part of its behaviour
// silently lost.
bool shapes_hold(RomReader& r) {
    if (!point_table_holds(r)) return false;
    // 240 and 16 pass, being -16 and 16 as signed bytes. A pair of zeros fails, since its sum is 0
    // and not 256.
    for (auto [a, b] : negated_pairs)
        if (r.byte_at(a) + r.byte_at(b) != 256) return false;
    // No field stores these two bytes, so the import can accept them with the value 0 alone.
    if (!all_are(r, {18912, 18914}, 0)) return false;
    // The readers take one member of such a pair, or neither; the other is compared here and then
    // dropped.
    for (auto [a, b] : copies)
        if (r.byte_at(a) != r.byte_at(b)) return false;
    // The second test ties 14954 to twice cannon_near: 16 needs 32 there. As a byte ends at 255, a
    // cannon_near above 127 cannot pass.
    if (r.byte_at(17630) + 1 != r.byte_at(17646) || 2 * r.byte_at(bullets_at::cannon_near) != r.byte_at(14954))
        return false;
    if (r.byte_at(20801) != 3) return false;
    // The swimmer pulses in whole steps up to its largest pulse.
    const uint8_t pulse_step = r.byte_at(water_at::pulse_step);
    // The test for 0 comes first so that the remainder is not taken by 0. A largest pulse of 12
    // with step 4 passes, and 10 with step 4 fails.
    return pulse_step != 0 && r.byte_at(water_at::pulse_max) % pulse_step == 0;
}

// ---------------------------------------------------------------------------------------
// Reading and converting.

Fraction whole(int64_t n) { return {n, 1}; }
// A byte of 24 becomes 24/16, one and a half. The caller picks signed_at or byte_at, which decides
// whether 240 means -16/16 or 240/16.
Fraction sixteenths(int64_t n) { return {n, 16}; }
// Serves both for single bytes, which give less than 1, and for two-byte words: high 1 and low 128
// give 384/256, or 1.5.
Fraction per_256(int64_t n) { return {n, 256}; }

// P(n), or nothing for n outside 1 to 11 or an exponent above 6.
std::optional<int64_t> points_value(RomReader& r, size_t n) {
    // Testing n before the read keeps the access within the eleven entries and also stops n = 0
    // from reaching the byte before the table.
    if (n < 1 || n > 11) return std::nullopt;
    const uint8_t b = r.byte_at(shared_at::points_table + n - 1);
    const int exponent = b >> 4;
    if (exponent > 6) return std::nullopt;
    int64_t value = b & 15;
    // Multiplies by ten 6 - exponent times. A byte of 0x32 has exponent 3 and digit 2 and gives
    // 2000; exponent 6 leaves the digit as it is. The largest result, 15 x 10^6, fits 32 bits.
    for (int k = exponent; k < 6; ++k) value *= 10;
    return value;
}

// The stored right and bottom edges belong to the box, hence the + 1: x0 = 3 and x1 = 12 give a
// width of 10. The base moves the top edge and leaves the height alone.
Box box_at(RomReader& r, size_t at, int64_t base) {
    const int64_t x0 = r.byte_at(at), y0 = r.byte_at(at + 1), x1 = r.byte_at(at + 2), y1 = r.byte_at(at + 3);
    return Box{x0, base + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The state of one conversion: the reader, the frame unit T, and whether a value was found
// that the rules cannot hold.
struct Conv {
    // The section readers share this one reader, so its outside flag gathers stray reads from all
    // of them.
    RomReader r;
    // 0 until read_rom_params sets it to 1 to 256. The section readers multiply by it, so they
    // must run after that.
    int64_t frame_unit = 0;
    // Once true it stays true; read_rom_params turns it into an error after the last section.
    bool unusable = false;

    uint8_t byte_at(size_t o) { return r.byte_at(o); }
    int64_t signed_at(size_t o) { return r.signed_at(o); }
    int64_t word_at(size_t high, size_t low) { return r.word_at(high, low); }

    // Does not stop the caller. The code after a failed requirement still runs and therefore needs
    // a harmless stand-by value, such as the 0 or the first box used below.
    void require(bool holds) { unusable = unusable || !holds; }

    // A count as its field holds it: a whole number of 0 or more that fits 32 bits. A
    // larger one is written as it is and the parameter checker names it when the pack is
    // loaded; one below 0 the field cannot hold at all.
    uint32_t count(int64_t v) {
        // Takes int64_t so that products with the frame unit and differences are formed in full
        // before they are judged.
        const bool fits = v >= 0 && v <= int64_t{UINT32_MAX};
        require(fits);
        // The 0 is a filler: require has already marked the conversion, so it does not reach a
        // finished pack.
        return fits ? static_cast<uint32_t>(v) : 0;
    }
    uint32_t points(size_t n) {
        // A bad n gives no value, which marks the conversion and lets it go on with 0.
        std::optional<int64_t> value = points_value(r, n);
        require(value.has_value());
        return count(value.value_or(0));
    }
    // Two look-ups: the byte at o is the number n, and n then selects the entry in the points
    // table.
    uint32_t points_at(size_t o) { return points(byte_at(o)); }

    Box box(size_t k, int64_t base) {
        require(k <= 11);
        // A number above 11 falls back to box 0, so that no bytes behind the table are taken for a
        // box while the failure is pending.
        return box_at(r, shared_at::box_table + 4 * (k <= 11 ? k : 0), base);
    }
    Point point(int64_t x, int64_t y) { return Point{x, y}; }
};

// Positions lose 32 here and in other sections, the height that read_camera sets for the status
// area. Speeds are whole pixels, sixteenths or 256ths depending on the byte, so the divisor has to
// be chosen field by field.
void read_player(Conv& c, params::PlayerParams& p) {
    using namespace player_at;
    p.run_limit = sixteenths(c.byte_at(run_limit));
    p.walk_limit = sixteenths(c.byte_at(walk_limit));
    p.water_walk_limit = sixteenths(c.byte_at(water_walk_limit));
    p.auto_walk_limit = sixteenths(c.byte_at(auto_walk_limit));
    // 4096 is 16 x 256, so an acceleration byte counts 256ths of the sixteenths in which the
    // limits are held: 16 means 1/256 pixel.
    p.run_accel = Fraction{c.byte_at(run_accel), 4096};
    p.walk_accel = Fraction{c.byte_at(walk_accel), 4096};
    p.fast_walk_accel = Fraction{c.byte_at(fast_walk_accel), 4096};
    p.skid_factor = 2;
    p.air_run_speed = sixteenths(c.byte_at(air_run_speed));
    p.fast_walk_speed = sixteenths(c.byte_at(fast_walk_speed));
    p.remember_run_speed = sixteenths(c.byte_at(shared_at::remember_run_speed));
    p.turn_speed = sixteenths(c.byte_at(turn_speed));
    // Passes through count because a byte of 0 would give -1, which the field cannot hold; the
    // image is then refused. push_rest below is handled in the same way.
    p.run_linger = c.count(c.byte_at(run_linger) - 1);
    for (size_t i = 0; i < 4; ++i) p.band_speed.push_back(sixteenths(c.byte_at(band_speed + band_speed_stride * i)));
    // Bands 0 to 4 are the jumps, 5 the stroke and 6 the stroke in a current.
    auto band = [&](size_t i) {
        // The four bytes of one band come from four parallel tables at the same index. For i = 2
        // they are 13380, 13387, 13366 and 13373.
        return params::JumpBand{per_256(c.word_at(jump_speed_high + i, jump_speed_low + i)),
                                per_256(c.byte_at(jump_held_gravity + i)), per_256(c.byte_at(jump_fall_gravity + i))};
    };
    for (size_t i = 0; i < 5; ++i) p.jump_bands.push_back(band(i));
    p.stroke = band(5);
    p.current_stroke = band(6);
    p.max_fall = whole(c.byte_at(max_fall));
    p.stroke_frames = c.byte_at(stroke_frames);
    p.surface_y = c.byte_at(surface_y) - 32;
    p.surface_gravity = per_256(c.byte_at(surface_gravity));
    p.swim_floor = c.byte_at(swim_floor) - 32;
    p.air_control_y = c.byte_at(air_control_y) - 32;
    // Just the small form's head loses 16, in line with the 16 that point_table_holds expects on
    // that form's side points.
    p.head_inset = {c.byte_at(head_inset_big), c.byte_at(head_inset_big_swimming), c.byte_at(head_inset_small) - 16};
    p.foot_inset = c.byte_at(foot_inset);
    p.side_inset = c.byte_at(side_inset);
    p.side_spacing = c.byte_at(side_spacing);
    p.head_reach = 8;
    p.land_depth = c.byte_at(land_depth) - 1;
    p.bonk_speed = whole(c.byte_at(bonk_speed));
    // Read as signed, unlike bonk_speed above, so a byte of 254 gives -2, an upward speed.
    p.brick_break_speed = whole(c.signed_at(brick_break_speed));
    p.bump_cooldown = c.byte_at(bump_cooldown);
    p.side_push = c.byte_at(side_push);
    p.push_rest = c.count(c.byte_at(push_rest) - 1);
    p.grip_from = c.byte_at(grip_from);
    p.grip_to = c.byte_at(grip_to) - 1;
    p.hang_dx = c.byte_at(hang_dx);
    p.side_step_round = c.byte_at(side_step_round);
    p.side_step_out = c.byte_at(side_step_out);
    p.climb_up = per_256(c.word_at(climb_up_high, climb_up_low));
    p.climb_down = per_256(c.word_at(shared_at::climb_down_high, shared_at::climb_down_low));
    p.side_step_frames = c.byte_at(shared_at::side_step_frames);
    p.grip_step_wait = c.byte_at(grip_step_wait);
    p.grip_edge = c.byte_at(grip_edge);
    p.vine_exit_y = c.byte_at(vine_exit_y) - 32;
    // 288 is 256 + 32, so the result is below 0 for any byte: 240 gives -48, above the top of the
    // screen.
    p.vine_out_y = c.byte_at(vine_out_y) - 288;
    p.player_boxes = {box_at(c.r, box_big, 0), box_at(c.r, box_small, 0), box_at(c.r, box_crouching, 0)};
}

void read_camera(Conv& c, params::CameraParams& p) {
    using namespace camera_at;
    p.status_height = 32;
    p.scroll_x = c.byte_at(scroll_x);
    p.lag_x = c.byte_at(lag_x);
    // The limit is not stored in one byte: it is the distance between two of them, so both have to
    // be read.
    p.hold_right = c.byte_at(hold_right) - c.byte_at(hold_right_from);
    p.scroll_back = true;
}

void read_blocks(Conv& c, params::BlockParams& p) {
    using namespace blocks_at;
    p.bounce = {whole(c.signed_at(bounce_speed)), per_256(c.byte_at(bounce_gravity)), whole(c.byte_at(bounce_max)),
                c.byte_at(bounce_end_depth) - 1};
    p.bounce_opens = true;
    // A time in frame units: with T = 21 and a byte of 11 the field becomes 231 frames.
    p.multi_coin_frames = c.count(c.frame_unit * c.byte_at(multi_coin_frames));
    p.fragments = {whole(c.signed_at(fragment_top_speed)), whole(c.signed_at(fragment_low_speed)),
                   c.byte_at(fragment_low_dy), 8, 8, sixteenths(c.signed_at(fragment_side_speed))};
    p.coins_for_life = c.byte_at(coins_for_life);
    p.coin_points = c.count(100 * c.byte_at(coin_points));
    p.brick_points = c.count(10 * c.byte_at(brick_points));
    p.block_coin = {c.byte_at(block_coin_dx), whole(c.signed_at(block_coin_speed)),
                    per_256(c.byte_at(block_coin_gravity)), whole(c.byte_at(block_coin_max))};
    p.block_coin_end_speed = whole(c.byte_at(block_coin_end_speed));
    const uint8_t popup = c.byte_at(coin_popup_frames);
    // The test keeps a byte of 0 or 1 from going below 0; a byte of 10 gives 8.
    p.coin_popup_frames = popup < 2 ? 0 : popup - 2;
    // A character list instead of a literal, because a literal would end at the zero character and
    // lose the second step.
    p.coin_popup_rise = std::string{'\x01', '\x00'};
}

void read_items(Conv& c, params::ItemParams& p) {
    using namespace items_at;
    // The added 1 makes the string at least one character long, so writing to index 0 is valid
    // even when the byte is 0. A byte of 3 gives the steps 1, 0, 0, 0: one pixel every four
    // frames.
    p.item_rise = std::string(size_t{c.byte_at(item_rise)} + 1, '\0');
    p.item_rise[0] = 1;
    p.item_rise_px = c.byte_at(item_rise_px);
    p.item_touch_rise = c.byte_at(item_touch_rise) - 1;
    p.item_speed = sixteenths(c.byte_at(item_speed));
    p.item_hop = {2, whole(c.signed_at(shared_at::defeat_hop_speed)),
                  whole(c.signed_at(shared_at::defeat_hop_water_speed))};
    // The last value is a landing speed formed from two bytes; read_enemies stores the same
    // difference as hop_land_speed.
    p.invincible_hop = {whole(c.signed_at(shared_at::hop_speed)), per_256(c.byte_at(shared_at::hop_gravity)),
                        whole(c.byte_at(shared_at::enemy_max_fall)),
                        whole(c.byte_at(shared_at::hop_land_to) - c.byte_at(shared_at::hop_land_from))};
    // Joins entry i of the two parallel tables, x and y, and lifts the point by 8 pixels. The
    // indexes 0, 1 and 2 are the foot, the left and the right point.
    auto object_point = [&](size_t i) {
        return c.point(c.byte_at(object_points_x + i), c.byte_at(object_points_y + i) - 8);
    };
    p.object_points = {object_point(0), object_point(1), object_point(2)};
    p.object_land_depth = c.byte_at(object_land_depth) - 1;
    p.item_points = c.points_at(item_points);
    p.popup = {c.byte_at(shared_at::popup_frames), whole(c.byte_at(popup_rise))};
    // Frames between the start of the popup and the moment its counter reaches the second byte.
    // With 48 and 43 the delay is 5; if the second byte is larger the image is refused.
    p.popup_count_delay = c.count(c.byte_at(shared_at::popup_frames) - c.byte_at(popup_count_from));
}

void read_power(Conv& c, params::PowerParams& p) {
    using namespace power_at;
    // The byte is a starting value that is short of 256 by the wanted number: 250 gives 6 frames,
    // and 0 gives 256.
    p.grow_frames = 256 - c.byte_at(grow_frames);
    p.fire_frames = 256 - c.byte_at(fire_frames);
    p.hurt_freeze = 256 - c.byte_at(hurt_freeze);
    p.hurt_frames = c.count(c.frame_unit * c.byte_at(hurt_frames));
    p.invincible_frames = c.count(c.frame_unit * c.byte_at(invincible_frames));
    p.death_speed = whole(c.signed_at(death_speed));
    p.death_pause = 256 - c.byte_at(death_pause);
    p.death_gravity = per_256(c.byte_at(death_gravity));
    // The byte counts whole stretches of 256 pixels, and 288 takes off one of them and the 32
    // pixels of the status area. A 2 gives 224 and a 1 gives -32.
    p.pit_y = 256 * c.byte_at(pit_y) - 288;
    p.death_depth = 256 * c.byte_at(death_depth) - 288;
    p.fall_depth = 256 * c.byte_at(fall_depth) - 288;
    p.max_fireballs = c.byte_at(max_fireballs) + 1;
    p.fireball = {c.byte_at(fireball_dx), sixteenths(c.byte_at(fireball_speed)),
                  whole(c.byte_at(fireball_down_speed)), per_256(c.byte_at(fireball_gravity)),
                  whole(c.byte_at(fireball_max)), whole(c.signed_at(fireball_bounce))};
    p.fireball_point = c.point(c.byte_at(fireball_point_x), c.byte_at(fireball_point_y));
    p.explosion_frames = 2 * c.byte_at(explosion_frames);
}

// The enemy kinds that stomp_rising and low_bounce name, with the image's object numbers
// for them, in the order of those lists.
struct KindNumber {
    params::EnemyKind kind;
    uint8_t number;
};
// A byte of the image that matches none of these numbers adds nothing to low_bounce and raises no
// error.
constexpr KindNumber kind_numbers[] = {
    {params::EnemyKind::walker, 6},          {params::EnemyKind::shell_walker, 0},
    {params::EnemyKind::hopping_shell_walker, 14}, {params::EnemyKind::flying_shell_walker, 15},
    {params::EnemyKind::fish, 10},           {params::EnemyKind::pulsing_swimmer, 7},
    {params::EnemyKind::lobber, 5},          {params::EnemyKind::bullet, 8},
    {params::EnemyKind::drifter, 17},        {params::EnemyKind::prickler, 18},
    {params::EnemyKind::lava_jumper, 12},    {params::EnemyKind::leaping_fish, 20},
};

// The number of points values the image defines: the entries of the points table up to
// its first 0, at most 11.
size_t points_count(RomReader& r) {
    // The loop tests n < 11 before it reads, so the byte behind the table is not touched. The
    // result is also the number of the last usable entry, because the entries count from 1.
    size_t n = 0;
    while (n < 11 && r.byte_at(shared_at::points_table + n) != 0) ++n;
    return n;
}

void read_enemies(Conv& c, params::EnemyParams& p) {
    using namespace enemies_at;
    p.enemy_gravity = per_256(c.byte_at(shared_at::enemy_gravity));
    p.enemy_max_fall = whole(c.byte_at(shared_at::enemy_max_fall));
    p.spawn_margin = c.byte_at(spawn_margin);
    p.group_gap = c.byte_at(group_gap);

    const int64_t left = c.byte_at(despawn_left);
    // The nearer left limit is the same byte with the second one taken off.
    const int64_t near_left = c.byte_at(despawn_left) - c.byte_at(despawn_left_less);
    const int64_t right = c.byte_at(despawn_right);
    const params::Despawn both{left, right};
    // The list is positional: a moved entry would give its limits to another kind. The fourth and
    // the thirteenth have no right limit, and the fourth and the ninth use the nearer left one.
    p.despawn = {both, both, both, params::Despawn{near_left, std::nullopt}, both, both, both, both,
                 params::Despawn{near_left, right}, both, both, both, params::Despawn{left, std::nullopt}, both};

    p.gone_below = 256 * c.byte_at(gone_below) - 488;
    // Subtracted from 232, so a larger byte puts the line higher up.
    p.enemy_sink_y = 232 - c.byte_at(enemy_sink_y);
    p.walk_speed = sixteenths(c.signed_at(walk_speed));
    p.expert_walk_speed = sixteenths(c.signed_at(expert_walk_speed));
    p.hopper_walk_speed = sixteenths(c.signed_at(hopper_walk_speed));
    p.defeat_hop = {2, whole(c.signed_at(shared_at::defeat_hop_speed)),
                    whole(c.signed_at(shared_at::defeat_hop_water_speed)),
                    sixteenths(c.byte_at(defeat_hop_side_speed))};
    p.bump_walker_rise = 4;
    p.bump_lobber_hop = whole(c.signed_at(bump_lobber_hop));

    // Read once for the eight entries that share it, while the walker and the lobber have bytes of
    // their own.
    const uint32_t other = c.points_at(defeat_points_other);
    p.defeat_points = {c.points_at(defeat_points_walker), other, other, other, c.points_at(defeat_points_lobber),
                       other, other, other, other, other};
    p.bump_points = c.points_at(bump_points);

    // A threshold, not a list. With 9 the kinds numbered 14, 15, 10, 17, 18, 12 and 20 are taken,
    // in the order of kind_numbers and not by number.
    const uint8_t rising_from = c.byte_at(stomp_rising_from);
    for (const KindNumber& k : kind_numbers)
        if (k.number >= rising_from) p.stomp_rising.push_back(k.kind);
    // The byte is turned round here: a larger one gives a smaller reach, and one above 24 a
    // negative reach.
    p.stomp_reach = 24 - c.byte_at(stomp_reach);
    p.stomp_bounce = whole(c.signed_at(stomp_bounce));
    p.stomp_bounce_low = whole(c.signed_at(stomp_bounce_low));
    // The kinds form the outer loop so that the list keeps the order of kind_numbers and names a
    // kind once, even if several of the seven bytes hold its number.
    for (const KindNumber& k : kind_numbers) {
        bool low = false;
        for (size_t o : low_bounce_numbers) low = low || c.byte_at(o) == k.number;
        if (low) p.low_bounce.push_back(k.kind);
    }
    // One byte stands for two entries of stomp_points, the second and the fourth.
    const uint32_t bullet = c.points_at(stomp_points_bullet);
    p.stomp_points = {c.points_at(stomp_points_lobber), bullet, c.points_at(stomp_points_drifter), bullet};

    // Taking the length from the table itself means that the combo list ends before the first
    // undefined entry.
    const size_t defined = points_count(c.r);
    for (size_t n = 1; n <= defined; ++n) p.combo_points.push_back(c.points(n));
    const size_t first_kick = c.byte_at(kick_points_first);
    // defined + 1 is allowed and gives an empty kick list. With 10 entries defined and a first
    // kick of 7 the list holds entries 7 to 10.
    c.require(first_kick >= 1 && first_kick <= defined + 1);
    for (size_t n = first_kick; n <= defined; ++n) p.kick_points.push_back(c.points(n));
    const size_t late = c.byte_at(late_kick_count);
    c.require(late <= 8);
    // The second bound keeps the reads within eight entries when the byte is too large and the
    // conversion is already marked. Entry k starts at k frame units: with T = 21, entry 2 starts
    // at 42.
    for (size_t k = 0; k < late && k < 8; ++k)
        p.late_kick.push_back({c.count(static_cast<int64_t>(k) * c.frame_unit), c.points_at(late_kick_points + k)});

    // Both times are in frame units, so with T = 21, a rest of 16 and 2 taken off, the field is
    // 294. A negative difference marks the image as unusable.
    p.flat_frames =
        c.count(c.frame_unit * c.byte_at(shared_at::shell_rest) - c.frame_unit * c.byte_at(flat_frames_less));
    p.shell_rest = c.count(c.frame_unit * c.byte_at(shared_at::shell_rest));
    const uint8_t legs = c.byte_at(shell_legs);
    // The 0 is caught first, since T x (0 - 1) would be negative and count would refuse it. With T
    // = 21 a byte of 5 gives 84.
    p.shell_legs = legs == 0 ? 0 : c.count(c.frame_unit * (legs - 1));
    p.wake_speed = sixteenths(c.byte_at(wake_speed));
    p.expert_shell_rest = c.count(c.frame_unit * c.byte_at(expert_shell_rest));
    p.expert_wake_speed = sixteenths(c.byte_at(expert_wake_speed));
    p.shell_speed = sixteenths(c.byte_at(shell_speed));
    p.shell_fall_slow = sixteenths(c.byte_at(shell_fall_slow));
    p.unwinged_speed = sixteenths(c.byte_at(unwinged_speed));
    p.hop_gravity = per_256(c.byte_at(shared_at::hop_gravity));
    p.hop_speed = whole(c.signed_at(shared_at::hop_speed));
    p.hop_land_speed = whole(c.byte_at(shared_at::hop_land_to) - c.byte_at(shared_at::hop_land_from));
    // The counter runs from the byte down to 0, both included, which makes one frame more than the
    // byte says; fly_bob_frames follows the same rule.
    p.sway_frames = c.byte_at(shared_at::sway_frames) + 1;
    p.sway_step = sixteenths(1);
    p.fly_sway = sixteenths(c.byte_at(fly_sway));
    p.fly_bob_frames = c.byte_at(fly_bob_frames) + 1;
    p.fly_bob_half = c.byte_at(fly_bob_half);
    p.fly_bob_px = c.byte_at(fly_bob_px);
    // Two characters are given explicitly so that the closing zero step stays part of the string.
    p.lurker_rise = std::string{static_cast<char>(c.byte_at(lurker_rise)), '\0'};
    p.lurker_rise_px = c.byte_at(lurker_rise_px);
    p.lurker_rest = c.byte_at(lurker_rest);
    p.lurker_near = c.byte_at(lurker_near);
    p.lurker_body_dy = 8;
    p.fly_pull = per_256(c.byte_at(fly_pull));
    p.fly_max = whole(c.byte_at(fly_max));
}

// A few boxes serve many kinds, so each common one is read once and then assigned by name.
void read_boxes(Conv& c, params::BoxParams& p) {
    using namespace boxes_at;
    RomReader& r = c.r;
    // The base of -8 raises the box by 8 pixels. It goes with the boxes of walkers, items and
    // lobbers, while lifts, flames, fireballs and the boss keep 0.
    const Box walker_box = box_at(r, walker, -8);
    const Box item_box = box_at(r, item, -8);
    p.item = item_box;
    p.fireball = box_at(r, fireball, 0);
    p.walker = walker_box;
    p.shell_walker = item_box;
    p.pipe_lurker = walker_box;
    p.lift_small = box_at(r, lift_small, 0);
    // Two steps: the byte is the number of the box, and c.box checks it before it is used.
    p.lift_narrow = c.box(c.byte_at(lift_narrow_k), 0);
    p.lift_wide = c.box(c.byte_at(lift_wide_k), 0);
    p.boss_half = box_at(r, boss_half, 0);
    p.flame = box_at(r, flame, 0);
    p.lob = box_at(r, fireball, 0);
    p.lobber = box_at(r, lobber, -8);
    p.bullet = walker_box;
    p.drifter = item_box;
    p.prickler = walker_box;
    p.lava_jumper = walker_box;
    p.leaping_fish = walker_box;
    p.fish = walker_box;
}

// Times are mixed in this section: those multiplied by the frame unit are held in units, the
// others in single frames.
void read_flow(Conv& c, params::FlowParams& p) {
    using namespace flow_at;
    p.start_still = 2;
    // One byte gives both changes: a 6 makes 20 frames here and 21 after a death.
    p.area_change_frames = c.byte_at(area_change_frames) + 14;
    p.death_change_frames = c.byte_at(area_change_frames) + 15;
    p.screen_frames = c.count(c.frame_unit * c.byte_at(screen_frames));
    p.start_lives = c.byte_at(start_lives) + 1;
    p.game_over_frames = c.count(c.frame_unit * c.byte_at(game_over_frames));
    p.clock_frames = c.byte_at(clock_frames);
    p.hurry_at = 100;
    p.pipe_down = whole(c.byte_at(pipe_down));
    p.pipe_down_frames = c.byte_at(pipe_down_frames);
    p.pipe_walk = sixteenths(c.byte_at(pipe_walk));
    p.pipe_entry_x = c.byte_at(pipe_entry_x);
    p.pipe_exit_x = c.byte_at(shared_at::pipe_exit_x);
    p.pipe_exit_y = c.byte_at(shared_at::pipe_exit_y) - 32;
    p.fall_exit_x = c.byte_at(fall_exit_x);
    const uint8_t exit_index = c.byte_at(fall_exit_index);
    // Index 7 reaches the last entry at 4403. An 8 would silently read the byte of pipe_exit_y, so
    // it is refused, and entry 0 stands in until the end.
    c.require(exit_index <= 7);
    p.fall_exit_y = c.byte_at(fall_exit_y + (exit_index <= 7 ? exit_index : 0)) - 32;
    p.pipe_rise = {whole(c.signed_at(pipe_rise_speed)), c.byte_at(pipe_rise_to) - 32};
    // The same two bytes as the pipe exit, so the two places cannot differ in an imported pack.
    p.vine_entry = c.point(c.byte_at(shared_at::pipe_exit_x), c.byte_at(shared_at::pipe_exit_y) - 32);
    p.vine_arrive_y = c.byte_at(vine_arrive_y) - 32;
    p.vine_leave_x = c.byte_at(vine_leave_x);
    // The mask rounds down to a row of 16 pixels: 180 becomes 176. No 32 is taken off, unlike the
    // other heights in this section.
    p.vine_ground_y = c.byte_at(vine_ground_y) & 0xF0;
    p.repeat_group = c.byte_at(repeat_group);
}

void read_objects(Conv& c, params::ObjectParams& p) {
    using namespace objects_at;
    p.lift_meet_bottom = c.byte_at(lift_meet_bottom) - 32;
    p.lift_head = c.byte_at(lift_head);
    p.lift_feet = c.byte_at(lift_feet);
    // The left side gets 1 more than its byte, the right side does not.
    p.lift_side = {c.byte_at(lift_side_right), c.byte_at(lift_side_left) + 1};
    p.lift_bonk_speed = whole(c.byte_at(lift_bonk_speed));
    p.endless_speed = {per_256(c.word_at(endless_up_high, endless_up_low)),
                       per_256(c.word_at(endless_down_high, endless_down_low))};
    p.loop_top = -32;
    p.loop_bottom = 223;
    p.swing_pull = per_256(c.byte_at(swing_pull));
    p.swing_max = whole(c.byte_at(shared_at::swing_max));
    p.lift_sway = sixteenths(c.byte_at(lift_sway));
    p.lift_sway_step = sixteenths(1);
    p.lift_sway_frames = c.byte_at(shared_at::sway_frames) + 1;
    // The first sway starts one short of a full one, as lift_sway_frames is this byte plus 1.
    p.lift_sway_first = c.byte_at(shared_at::sway_frames);
    p.fall_lift = {per_256(c.byte_at(fall_lift_gravity)), whole(c.byte_at(shared_at::boss_fall_max))};
    p.pulley_pull = per_256(c.byte_at(pulley_pull));
    p.pulley_max = whole(c.byte_at(shared_at::swing_max));
    p.pulley_stop = per_256(c.byte_at(pulley_stop));
    p.pulley_top = c.byte_at(pulley_top) - 32;
    // The sum of two bytes is formed before the 32 is taken off, so pulley_rest lies
    // R[pulley_rest_extra] pixels below pulley_top.
    p.pulley_rest = c.byte_at(pulley_top) + c.byte_at(pulley_rest_extra) - 32;
    p.rope_break = {per_256(c.byte_at(shared_at::rope_break_gravity)), whole(c.byte_at(shared_at::enemy_max_fall))};
    p.rope_break_points = c.points_at(rope_break_points);
    p.pulley_gone = 256 * c.byte_at(pulley_gone) - 288;
    p.cloud_speed = sixteenths(c.byte_at(cloud_speed));
    p.spring_catch_dy = 0;
    // Step i of the ride below, counted from 0, allows the boost when this byte is at most i. With
    // 1 the last three steps allow it, and with 4 or more none does.
    const uint8_t boost_from = c.byte_at(spring_boost_from);
    const uint32_t frames = c.byte_at(spring_frames);
    // The four steps take their depths from four neighbouring bytes. The first lasts one frame
    // more than its byte, the two in the middle share one length, and the last is a single frame.
    p.spring_ride = {
        {static_cast<uint32_t>(c.byte_at(spring_first_frames) + 1), 2, c.byte_at(spring_depth), 1, boost_from == 0},
        {frames, 2, c.byte_at(spring_depth + 1), 2, boost_from < 2},
        {frames, -2, c.byte_at(spring_depth + 2), 1, boost_from < 3},
        {1, -2, c.byte_at(spring_depth + 3), 0, boost_from < 4},
    };
    p.spring_speed = whole(c.signed_at(spring_speed));
    p.spring_boost_speed = whole(c.signed_at(spring_boost_speed));
    p.spring_gravity = per_256(c.byte_at(spring_gravity));
    const char grow = static_cast<char>(c.byte_at(vine_grow));
    // The first two of the four steps stand still and the last two move, so the vine grows in two
    // frames out of four.
    p.vine_grow = std::string{'\0', '\0', grow, grow};
    p.vine_height = c.byte_at(vine_height);
    p.vine_show_height = c.byte_at(vine_show_height);
    p.vine_grip_height = c.byte_at(vine_grip_height);
}

void read_spin_bars(Conv& c, params::SpinBarParams& p) {
    using namespace spin_at;
    p.spin = {per_256(c.byte_at(slow)), per_256(c.byte_at(fast)), per_256(c.byte_at(long_)), c.byte_at(balls) + 1u,
              c.byte_at(long_balls) + 1u};
    // Can be as much as 256 here; the requirement below limits it to what the tables cover.
    const uint32_t steps = c.byte_at(spin_steps) + 1u;
    p.spin_steps = steps;
    // Ball j (from 1) of a bar reads row j - 1 of the 11 rows of the position table.
    c.require(steps <= 32 && p.spin.long_balls <= 12);
    // Leaves before the loops, which would read past both tables with larger counts. An earlier
    // section's failure leads out here as well; the fields left unset do not matter, as
    // read_rom_params then returns an error.
    if (c.unusable) return;
    for (uint32_t k = 0; k < steps; ++k) {
        // Ball 0 is the centre itself, which is why the loop over the balls starts at 1.
        std::vector<Point> positions{Point{0, 0}};
        const uint32_t s = k % 16;
        // Folds sixteen steps onto the nine columns 0 to 8: the index rises to 8 and then falls
        // again. Step 10 gives column 6.
        const uint32_t u = s < 9 ? s : 16 - s;
        // Flipping the bit of value 8 shifts the step by half of sixteen, so folding it gives the
        // opposite column, and u + v is 8. For step 3, u is 3, t is 11 and v is 5; for step 10, v
        // is 2.
        const uint32_t t = s ^ 8;
        const uint32_t v = t < 9 ? t : 16 - t;
        const uint8_t quadrant = c.byte_at(quadrants + k / 8);
        for (uint32_t j = 1; j < p.spin.long_balls; ++j) {
            const size_t row = position_table + 9 * (j - 1);
            // Both distances come from the same row, one for x and one for y, so a single table of
            // nine columns covers the whole turn.
            const int64_t a = c.byte_at(row + u);
            const int64_t b = c.byte_at(row + v);
            // Bit 0 of the quadrant byte gives the sign of x and bit 1 that of y, where a clear
            // bit means left or up. A 0 gives (-a, -b), a 2 gives (-a, b), a 1 gives (a, -b) and a
            // 3 gives (a, b).
            if ((quadrant & 1) == 0) positions.push_back({-a, (quadrant & 2) ? b : -b});
            else if ((quadrant & 2) == 0) positions.push_back({a, -b});
            else positions.push_back({a, b});
        }
        p.spin_positions.push_back(std::move(positions));
    }
    p.spin_first = c.point(c.byte_at(spin_first_x), c.byte_at(spin_first_y));
    p.ball_reach = c.byte_at(ball_reach);
    p.spin_aim = c.byte_at(spin_aim) + 4;
    // Two lists of different length: the first has a fixed 0 in front of its two bytes, the second
    // is a single height.
    p.spin_heights = {{0, c.byte_at(big_heights), c.byte_at(big_heights + 1)}, {c.byte_at(small_height)}};
}

// digit x 10^(6 - exponent), the exponent at most 6.
uint32_t digit_points(Conv& c, uint8_t digit, uint8_t exponent) {
    // Above 6 the loop does not run and the bare digit is returned, but the image is already
    // marked as refused.
    c.require(exponent <= 6);
    int64_t value = digit;
    // The same scale as points_value, but digit and exponent are whole bytes here: digit 5 with
    // exponent 3 gives 5000. Even 255 x 10^6 fits 32 bits.
    for (int k = exponent; k < 6; ++k) value *= 10;
    return c.count(value);
}

void read_goal(Conv& c, params::GoalParams& p) {
    using namespace goal_at;
    // Entry k joins a height with its points from three parallel tables.
    for (size_t k = 0; k < 5; ++k)
        p.pole_points.push_back(
            {c.byte_at(pole_y + k) - 32, digit_points(c, c.byte_at(pole_digit + k), c.byte_at(pole_exponent + k))});
    p.pole_slide = per_256(c.word_at(shared_at::climb_down_high, shared_at::climb_down_low));
    p.pole_foot = c.byte_at(pole_foot) - 32;
    // Built by hand from two unsigned bytes, so the speed cannot come out negative; the slide
    // above uses word_at instead.
    p.flag_drop = per_256(c.byte_at(flag_drop_high) * 256 + c.byte_at(flag_drop_low));
    p.flag_bottom = c.byte_at(flag_bottom) - 32;
    p.pole_count_y = c.byte_at(pole_count_y) - 32;
    p.pole_points_at = {c.byte_at(points_at_dx) + c.byte_at(points_at_dx_extra), c.byte_at(points_at_y) - 32};
    p.pole_wait = c.byte_at(shared_at::side_step_frames);
    p.pole_land_y = c.byte_at(pole_land_y) - 32;
    p.time_points = 10 * c.byte_at(time_points);
    p.tick_every = 2 * c.byte_at(tick_every);
    for (size_t k = 0; k < 3; ++k) {
        const uint8_t exponent = c.byte_at(clock_exponent[k]);
        c.require(exponent <= 6);
        // The second value is 6 less the exponent byte: 5 gives 1, 3 gives 3 and 0 gives 6. It
        // passes through count so that a byte above 6 cannot wrap to a huge number.
        p.fireworks_by_clock.push_back({c.byte_at(clock_digit[k]), c.count(6 - int64_t{exponent})});
    }
    p.castle_flag = {c.byte_at(castle_flag_top) - 32, whole(1)};
    p.firework.gap = c.byte_at(firework_gap);
    // The whole duration, one round's frames times the number of rounds.
    p.firework.frames = c.count(c.byte_at(firework_frames) * c.byte_at(firework_rounds));
    p.firework.points = c.count(100 * c.byte_at(firework_points));
    // Counts downwards from both offsets, so the spots come out in the reverse of their order in
    // the image.
    for (size_t k = 0; k < 6; ++k)
        p.firework.spots.push_back(c.point(c.byte_at(spot_x - k) - c.byte_at(spot_x_less), c.byte_at(spot_y - k) - 32));
    p.castle_wait = c.count(c.frame_unit * c.byte_at(castle_wait));
}

void read_castle(Conv& c, params::CastleParams& p) {
    using namespace castle_at;
    p.boss_rear = c.point(c.byte_at(boss_rear_x), c.byte_at(boss_rear_y));
    p.boss_step = c.byte_at(boss_step) + 1;
    p.boss_fast_step = c.byte_at(boss_fast_step);
    p.boss_slow_step = c.byte_at(boss_slow_step);
    for (size_t k = 0; k < 4; ++k) {
        // The same four bytes fill both lists, so range k and wait k are equal numbers.
        p.boss_ranges.push_back(c.byte_at(boss_ranges + k));
        p.boss_waits.push_back(c.byte_at(boss_ranges + k));
    }
    p.boss_first_wait = c.byte_at(shared_at::boss_first_wait);
    p.boss_hop = {1, whole(c.signed_at(boss_hop_speed)), per_256(c.byte_at(shared_at::boss_gravity)),
                  whole(c.byte_at(shared_at::boss_fall_max))};
    p.boss_face_frames = c.byte_at(boss_face_frames) + 1;
    p.boss_turn_wait = c.byte_at(shared_at::boss_turn_wait);
    // One byte feeds the wait and the flame after a turn, as the two fields are separate in the
    // rules but not in the image.
    p.boss_turn_flame = c.byte_at(shared_at::boss_turn_wait);
    p.flame_first = c.byte_at(flame_first);
    p.mouth_frames = c.byte_at(mouth_frames);
    for (size_t k = 0; k < 8; ++k) p.flame_pattern.push_back(c.byte_at(flame_pattern + k));
    p.hard_flame_less = c.byte_at(hard_flame_less);
    // Widened before the sign is changed; the byte holds a distance to the left and the field an x
    // offset.
    p.flame_offset = c.point(-int64_t{c.byte_at(flame_offset_x)}, c.byte_at(flame_offset_y));
    p.flame_speed = per_256(c.byte_at(flame_speed_high) * 256 + c.byte_at(flame_speed_low));
    // Shares the high byte with the normal speed, so the two differ by less than one pixel per
    // frame.
    p.hard_flame_speed = per_256(c.byte_at(flame_speed_high) * 256 + c.byte_at(hard_flame_speed_low));
    p.flame_climb = whole(c.byte_at(flame_climb));
    for (size_t k = 0; k < 4; ++k) p.flame_heights.push_back(c.byte_at(flame_heights + k) - 32);
    p.boss_hits = c.byte_at(boss_hits);
    p.boss_points = c.points_at(boss_points);
    p.boss_defeat_speed = whole(c.signed_at(boss_defeat_speed));
    p.boss_fall = {per_256(c.byte_at(shared_at::boss_gravity)), whole(c.byte_at(shared_at::boss_fall_max))};
    p.boss_gone = c.byte_at(boss_gone) - 32;
    p.boss_feet = {c.byte_at(shared_at::boss_first_wait), c.byte_at(boss_feet_then)};
    p.boss_lob_frames = c.byte_at(boss_lob_frames) + 1;
    // A fixed chance of three in four, not read from the image.
    p.boss_lob_chance = {3, 4};
    p.boss_lob_hold = c.point(c.byte_at(shared_at::lob_hold_x), -int64_t{c.byte_at(shared_at::lob_hold_y)});
    p.collapse = c.byte_at(collapse);
    p.axe_walk_speed = sixteenths(c.byte_at(axe_walk_speed));
    p.end_stand = c.byte_at(end_stand);
    p.end_scroll = per_256(c.byte_at(end_scroll_high) * 256 + c.byte_at(end_scroll_low));
    p.end_frames = c.count(c.frame_unit * c.byte_at(end_frames));
}

// The heights come in as an argument because the bullets use the same list, which read_rom_params
// reads once.
void read_water(Conv& c, params::WaterParams& p, const std::vector<int64_t>& heights) {
    using namespace water_at;
    p.fish_speed = {per_256(c.byte_at(fish_slow)), per_256(c.byte_at(fish_fast))};
    const uint8_t divisor = c.byte_at(bob_frames_divisor);
    c.require(divisor != 0);
    // A divisor of 0 marks the image, and the condition then avoids dividing by it. The quotient
    // is rounded down: 256 / 3 gives 85.
    p.bob_frames = divisor == 0 ? 0 : 256 / divisor;
    p.bob_span = c.byte_at(bob_span);
    p.fish_swarm_frames = c.byte_at(shared_at::fish_swarm_frames);
    p.fish_swarm_cap = c.byte_at(fish_swarm_cap);
    p.swarm_heights = heights;
    p.pulse_frames = c.byte_at(pulse_frames) + 1;
    p.pulse_max = c.byte_at(pulse_max);
    p.pulse_step = c.byte_at(pulse_step);
    p.swimmer_sink = std::string{'\x01', '\x00'};
    p.sink_frames = c.count(c.frame_unit * c.byte_at(sink_frames));
    p.sink_above = c.byte_at(sink_above) - 8;
    p.swimmer_top = c.byte_at(swimmer_top) - 32;
    // The image holds the denominator less 1: a 7 means one chance in eight, and the denominator
    // cannot be 0.
    p.turn_chance = {1, c.byte_at(turn_chance) + 1u};
    p.hard_turn_chance = {1, c.byte_at(hard_turn_chance) + 1u};
    p.current_side = std::string{static_cast<char>(c.byte_at(current_side)), '\0'};
    p.current_pull = per_256(c.byte_at(current_pull));
    p.current_max = whole(c.byte_at(current_max));
}

void read_lobbers(Conv& c, params::LobberParams& p) {
    using namespace lobbers_at;
    // 129 is 128 + 1, so a byte of 160 gives 31 frames. A byte below 129 has no valid count and
    // the image is refused.
    p.lob_hold_frames = c.count(c.byte_at(lob_hold_frames) - 129);
    p.lob_rise = whole(c.signed_at(lob_rise));
    p.lob_speed = sixteenths(c.byte_at(lob_speed));
    p.lob_gravity = per_256(c.byte_at(lob_gravity));
    p.lob_max = whole(c.byte_at(lob_max));
    p.throw_view = 247;
    p.lob_out_below = 16;
    p.lob_out_above = 8;
    p.pace_speed = sixteenths(c.byte_at(pace_speed));
    p.pace_frames = c.byte_at(pace_frames);
    p.chase_frames = c.count(c.frame_unit * c.byte_at(chase_frames));
    p.hard_chase_frames = c.count(c.frame_unit * c.byte_at(hard_chase_frames));
    p.chase_speed = sixteenths(c.signed_at(chase_speed));
    p.lobber_jump = {c.byte_at(jump_from), 255};
    p.jump_high = whole(c.signed_at(jump_high));
    p.jump_low = whole(c.signed_at(jump_low));
    // 103 is fixed, and the other level comes from the image, moved up by 24.
    p.lobber_levels = {103, c.byte_at(low_above) - 24};
    p.lobber_high_chance = {1, 2};
    p.jump_through = c.byte_at(jump_through);
    p.hard_jump_through = c.byte_at(hard_jump_through);
    p.long_pass_chance = {1, 2};
    p.throw_frames = c.byte_at(throw_frames) + 1;
    p.hard_throw_frames = c.byte_at(hard_throw_frames) + 1;
    p.throw_chance = {3, 4};
    // The same two bytes as the boss's hold point, but 8 pixels higher.
    p.lob_hold = c.point(c.byte_at(shared_at::lob_hold_x), -int64_t{c.byte_at(shared_at::lob_hold_y)} - 8);
}

void read_bullets(Conv& c, params::BulletParams& p, const std::vector<int64_t>& heights) {
    using namespace bullets_at;
    const int64_t steps = 2 * c.byte_at(cannon_wait_steps) + 2;
    // At least 1, so the divisions below cannot be by 0.
    const int64_t cap = c.byte_at(bullet_cap) + 1;
    // The product is formed before the division, which then rounds down once. Bytes of 15 for the
    // wait, 7 for the steps and 2 for the cap give 16 x 16 / 3 = 85 as the upper end.
    p.cannon_waits = {0, c.count((c.byte_at(cannon_waits) + 1) * steps / cap)};
    p.hard_cannon_waits = {0, c.count((c.byte_at(hard_cannon_waits) + 1) * steps / cap)};
    p.bullet_cap = static_cast<uint32_t>(cap);
    p.shot_left = 8;
    p.cannon_near = c.byte_at(cannon_near);
    p.bullet_speed = sixteenths(c.byte_at(bullet_speed));
    p.bullet_hidden = c.byte_at(bullet_hidden);
    p.bullet_drop = {per_256(c.byte_at(shared_at::enemy_gravity)), whole(c.byte_at(shared_at::enemy_max_fall))};
    p.fly_bullet_drop = {per_256(c.byte_at(shared_at::hop_gravity)), whole(c.byte_at(shared_at::enemy_max_fall))};
    p.fly_bullet_frames = c.byte_at(shared_at::fish_swarm_frames);
    p.fly_bullet_speed = sixteenths(c.signed_at(fly_bullet_speed));
    p.bullet_heights = heights;
}

void read_drifters(Conv& c, params::DrifterParams& p) {
    using namespace drifters_at;
    p.drift_base = sixteenths(c.byte_at(drift_base));
    p.drift_scroll = sixteenths(c.byte_at(drift_scroll));
    p.drift_fast = sixteenths(c.byte_at(drift_fast));
    p.drift_fast_scroll = c.byte_at(drift_fast_scroll);
    p.drift_fast_speed = sixteenths(c.byte_at(drift_fast_speed));
    p.drift_turn = c.byte_at(drift_turn);
    p.drift_leave = sixteenths(c.byte_at(drift_leave));
    p.egg_frames = c.byte_at(egg_frames);
    p.egg_dy = c.byte_at(egg_dy);
    p.egg_high = c.byte_at(egg_high) - 32;
    // One less than the byte; a 0 would give -1 and makes the import fail.
    p.prickler_cap = c.count(c.byte_at(prickler_cap) - 1);
    p.drifter_return = c.byte_at(drifter_return);
    p.drifter_y = c.byte_at(drifter_y) - 24;
    p.egg = {whole(c.signed_at(egg_speed)), per_256(c.byte_at(shared_at::rope_break_gravity)),
             whole(c.byte_at(shared_at::enemy_max_fall))};
}

void read_lava_jumpers(Conv& c, params::LavaJumperParams& p) {
    using namespace lava_at;
    // 232 is added and not subtracted, so the start is at 232 or lower on the screen.
    p.lava_start = c.byte_at(lava_start) + 232;
    p.lava_fall = {per_256(c.byte_at(shared_at::hop_gravity)), whole(c.byte_at(shared_at::enemy_max_fall))};
    p.lava_first = static_cast<uint32_t>(c.frame_unit);
    p.lava_speed = per_256(c.word_at(speed_high, speed_low));
    // The exclusive or with 255 equals 255 less the byte: 16 gives 239/256. Added to lava_speed,
    // which has the same low byte, it fills the fraction up to 255/256.
    p.lava_speed_rand = per_256(c.byte_at(speed_low) ^ 255);
    // The waits are R[waits] with random low bits: every distinct value, in rising order.
    const uint8_t base = c.byte_at(waits);
    // One flag for each byte value, which removes duplicates and sorts in one go.
    std::array<bool, 256> taken{};
    // Setting bits that are already set changes nothing, so the number of different waits depends
    // on the low four bits of the base. A base of 6 leaves 6, 7, 14 and 15; a base of 0 gives all
    // of 0 to 15.
    for (int k = 0; k < 16; ++k) taken[base | k] = true;
    for (int value = 0; value < 256; ++value)
        if (taken[value]) p.lava_waits.push_back(c.count(value * c.frame_unit));
}

void read_leaping_fish(Conv& c, params::LeapingFishParams& p) {
    using namespace leap_at;
    for (size_t k = 0; k < 4; ++k) p.leap_waits.push_back(c.byte_at(leap_waits + k));
    p.leap_cap = c.byte_at(leap_cap);
    // The hard cap has no byte of its own; it is the normal one plus 1.
    p.hard_leap_cap = c.byte_at(leap_cap) + 1;
    p.leap_start = c.byte_at(leap_start) - 24;
    p.leap = {whole(c.signed_at(leap_speed)), per_256(c.byte_at(leap_gravity)), whole(c.byte_at(leap_max))};
    for (size_t k = 0; k < 16; ++k) p.leap_offsets.push_back(c.byte_at(leap_offsets + k));
    p.leap_right_chance = {1, 2};
    // The three tables are filled side by side, so entry k means the same random choice in each.
    for (size_t k = 0; k < 4; ++k) {
        p.leap_speeds.standing.push_back(sixteenths(c.byte_at(standing + k)));
        p.leap_speeds.slower.push_back(sixteenths(c.byte_at(slower + k)));
        p.leap_speeds.faster.push_back(sixteenths(c.byte_at(faster + k)));
    }
    p.leap_fast_from = sixteenths(c.byte_at(leap_fast_from));
    p.leap_drop = {per_256(c.byte_at(shared_at::hop_gravity)), whole(c.byte_at(shared_at::enemy_max_fall))};
}

void read_swarms(Conv& c, params::SwarmParams& p) {
    using namespace swarms_at;
    p.swarm_entry = c.byte_at(swarm_entry);
    p.flame_swarm_gap = c.byte_at(flame_swarm_gap);
    p.hard_swarm_less = c.byte_at(hard_swarm_less);
}

void read_looks(Conv& c, params::LookParams& p) {
    using namespace looks_at;
    p.skid_look_speed = sixteenths(c.byte_at(skid_look_speed));
    // From the fastest band to the slowest. The last limit is 0, so it takes whatever the first
    // two leave.
    p.walk_look = {
        {sixteenths(c.byte_at(shared_at::remember_run_speed)), c.byte_at(walk_look_frames)},
        {sixteenths(c.byte_at(walk_look_speed_2)), c.byte_at(walk_look_frames + 1)},
        {sixteenths(0), c.byte_at(walk_look_frames + 2)},
    };
    p.climb_look_up = c.byte_at(climb_look_up);
    // Half of the upward value, rounded down: 7 gives 3.
    p.climb_look_down = c.byte_at(climb_look_up) / 2;
    p.kick_look = c.byte_at(kick_look);
    // Eight rows for each unit above the first. A byte of 0 would be negative and makes the import
    // fail.
    p.throw_look_rows = c.count(8 * (c.byte_at(throw_look_rows) - 1));
    p.grow_start = 256 - c.byte_at(grow_start);
    p.shrink_start = 256 - c.byte_at(shrink_start);
    // Also the distance from the grow steps to the shrink steps. With 0 both strings stay empty.
    const size_t n = c.byte_at(step_count);
    for (size_t i = 0; i < n; ++i) {
        p.grow_steps.push_back(static_cast<char>(c.byte_at(grow_steps + i)));
        // Reduced to 0 or 1, since what counts for shrinking is whether the byte is 0; the grow
        // steps above keep their full value.
        p.shrink_steps.push_back(c.byte_at(grow_steps + n + i) != 0 ? '\x01' : '\x00');
    }
    p.grow_look_step = c.byte_at(grow_look_step) + 1;
    p.enemy_step = c.byte_at(enemy_step);
    p.swimmer_open_look = c.count(c.frame_unit * c.byte_at(swimmer_open_look));
    p.drifter_aim_look = c.byte_at(drifter_aim_look);
    p.glow_step = 2;
    p.invincible_slow_flash = 8;
    // One frame unit less than the byte says, so a 0 is refused.
    p.invincible_end_frames = c.count(c.frame_unit * (c.byte_at(invincible_end_frames) - 1));
    p.fire_glow_step = 4;
    p.bubble_count = c.byte_at(bubble_count) + 1;
    p.bubble_at = {c.byte_at(bubble_right_x) + 1, 0, c.byte_at(bubble_y)};
    p.bubble_waits = {c.byte_at(bubble_waits), c.byte_at(bubble_waits + 1)};
    p.bubble_first = c.byte_at(bubble_first);
    p.bubble_rise = {per_256(c.byte_at(bubble_rise)), per_256(c.byte_at(bubble_rise + 1))};
    p.bubble_top = c.byte_at(bubble_top) - 32;
}

void read_sound(Conv& c, params::SoundParams& p) {
    // The last unit counts as a single frame: with T = 21 and a byte of 8 the field is 21 x 7 + 1
    // = 148.
    p.invincible_music_left = c.count(c.frame_unit * (c.byte_at(sound_at::invincible_music_left) - 1) + 1);
}

}

// Works on any image without the shape tests, so a caller gets a value even where the full
// conversion would fail.
Result<uint32_t> read_points_value(RomBytes rom, size_t n) {
    RomReader r{rom};
    std::optional<int64_t> value = points_value(r, n);
    // Both conditions are needed: a read beyond the image may still yield a byte that looks like
    // valid points. The value fits 32 bits, so the cast below loses nothing.
    if (!value || r.outside) return fail(Error::CannotImport);
    return static_cast<uint32_t>(*value);
}

Result<Box> read_rom_box(RomBytes rom, size_t k, int64_t base) {
    // Tested before any read, as bytes behind the twelfth box would pass for a box.
    if (k > 11) return fail(Error::CannotImport);
    RomReader r{rom};
    const Box box = box_at(r, shared_at::box_table + 4 * k, base);
    // finish is asked after the four bytes are read and before the box is handed out, so that a
    // box made from missing bytes is not returned.
    if (Status s = r.finish(); !s) return fail(s.error());
    return box;
}

Result<std::vector<int64_t>> read_rom_bytes_less_16(RomBytes rom) {
    RomReader r{rom};
    std::vector<int64_t> values;
    // Widened to a signed type first, because a byte below 16 gives a negative height. The values
    // range from -16 to 239.
    for (size_t i = 0; i < 8; ++i) values.push_back(int64_t{r.byte_at(shared_at::heights_less_16 + i)} - 16);
    if (Status s = r.finish(); !s) return fail(s.error());
    return values;
}

Result<Params> read_rom_params(RomBytes rom) {
    Conv c{RomReader{rom}};
    // Runs before any field is filled, since the readers rely on these facts. The outside flag is
    // tested too, because bytes beyond the image could happen to satisfy the comparisons.
    if (!shapes_hold(c.r) || c.r.outside) return fail(Error::CannotImport);
    // Must come before the section readers: with the initial 0, every time held in frame units
    // would become 0 without an error.
    c.frame_unit = c.byte_at(shared_at::frame_unit) + 1;
    // Uses a reader of its own, so its failure is returned here and does not show in c.
    Result<std::vector<int64_t>> heights = read_rom_bytes_less_16(rom);
    if (!heights) return fail(heights.error());
    Params p;
    read_player(c, p.player);
    read_camera(c, p.camera);
    read_blocks(c, p.blocks);
    read_items(c, p.items);
    read_power(c, p.power);
    read_enemies(c, p.enemies);
    read_boxes(c, p.boxes);
    read_flow(c, p.flow);
    read_objects(c, p.objects);
    // This reader returns early when something has already failed, so a section moved ahead of it
    // can change whether its tables are read, though not the final result.
    read_spin_bars(c, p.spin_bars);
    read_goal(c, p.goal);
    read_castle(c, p.castle);
    read_water(c, p.water, *heights);
    read_lobbers(c, p.lobbers);
    read_bullets(c, p.bullets, *heights);
    read_drifters(c, p.drifters);
    read_lava_jumpers(c, p.lava_jumpers);
    read_leaping_fish(c, p.leaping_fish);
    read_swarms(c, p.swarms);
    // A fixed rule; no byte of the image feeds this section.
    p.two_players.back_frames = 120;
    read_looks(c, p.looks);
    read_sound(c, p.sound);
    // The one place where failures collected by the readers become an error. A new section reader
    // has to run before this line, or its failures go unnoticed.
    if (c.unusable || c.r.outside) return fail(Error::CannotImport);
    return p;
}

}
