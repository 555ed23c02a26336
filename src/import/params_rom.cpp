#include "import/params_rom.hpp"

#include "import/params_offsets.hpp"
#include "params/check.hpp"

#include <array>
#include <initializer_list>
#include <new>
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

bool all_are(RomReader& r, std::initializer_list<size_t> offsets, int value) {
    for (size_t o : offsets)
        if (r.R(o) != value) return false;
    return true;
}

// The player's point table: the feet, sides and head points of his three forms, built
// from his foot inset a, side inset b and side spacing e.
bool point_table_holds(RomReader& r) {
    const int a = r.R(player_at::foot_inset);
    const int b = r.R(player_at::side_inset);
    const int e = r.R(player_at::side_spacing);
    const int f = 32 - e;
    return all_are(r, {25536, 25543, 25550}, 8) && all_are(r, {25565, 25566, 25572, 25573, 25579, 25580}, 32) &&
           all_are(r, {25544, 25551}, a) && all_are(r, {25538, 25545, 25552}, 15 - a) &&
           all_are(r, {25540, 25546, 25547, 25553, 25554}, b) &&
           all_are(r, {25541, 25542, 25548, 25549, 25555, 25556}, 15 - b) && all_are(r, {25569, 25574, 25576}, e) &&
           all_are(r, {25568, 25570, 25575, 25577, 25582, 25584}, f) && all_are(r, {25581, 25583}, e + 16);
}

bool shapes_hold(RomReader& r) {
    if (!point_table_holds(r)) return false;
    for (auto [a, b] : negated_pairs)
        if (r.R(a) + r.R(b) != 256) return false;
    if (!all_are(r, {18912, 18914}, 0)) return false;
    for (auto [a, b] : copies)
        if (r.R(a) != r.R(b)) return false;
    if (r.R(17630) + 1 != r.R(17646) || 2 * r.R(bullets_at::cannon_near) != r.R(14954)) return false;
    if (r.R(20801) != 3) return false;
    // The swimmer pulses in whole steps up to its largest pulse.
    const uint8_t pulse_step = r.R(water_at::pulse_step);
    return pulse_step != 0 && r.R(water_at::pulse_max) % pulse_step == 0;
}

// ---------------------------------------------------------------------------------------
// Reading and converting.

Fraction whole(int64_t n) { return {n, 1}; }
Fraction sixteenths(int64_t n) { return {n, 16}; }
Fraction per_256(int64_t n) { return {n, 256}; }

// P(n), or nothing for n outside 1 to 11 or an exponent above 6.
std::optional<int64_t> points_value(RomReader& r, size_t n) {
    if (n < 1 || n > 11) return std::nullopt;
    const uint8_t b = r.R(shared_at::points_table + n - 1);
    const int exponent = b >> 4;
    if (exponent > 6) return std::nullopt;
    int64_t value = b & 15;
    for (int k = exponent; k < 6; ++k) value *= 10;
    return value;
}

Box box_at(RomReader& r, size_t at, int64_t base) {
    const int64_t x0 = r.R(at), y0 = r.R(at + 1), x1 = r.R(at + 2), y1 = r.R(at + 3);
    return Box{x0, base + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The state of one conversion: the reader, T, and whether a value was found that the
// rules cannot hold.
struct Conv {
    RomReader r;
    int64_t T = 0;
    bool unusable = false;

    uint8_t R(size_t o) { return r.R(o); }
    int64_t S(size_t o) { return r.S(o); }
    int64_t W(size_t high, size_t low) { return r.W(high, low); }

    void require(bool holds) { unusable = unusable || !holds; }

    // A count as its field holds it: a whole number of 0 or more that fits 32 bits. A
    // larger one is written as it is and the parameter checker names it when the pack is
    // loaded; one below 0 the field cannot hold at all.
    uint32_t count(int64_t v) {
        const bool fits = v >= 0 && v <= int64_t{UINT32_MAX};
        require(fits);
        return fits ? static_cast<uint32_t>(v) : 0;
    }
    uint32_t points(size_t n) {
        std::optional<int64_t> value = points_value(r, n);
        require(value.has_value());
        return count(value.value_or(0));
    }
    uint32_t points_at(size_t o) { return points(R(o)); }

    Box box(size_t k, int64_t base) {
        require(k <= 11);
        return box_at(r, shared_at::box_table + 4 * (k <= 11 ? k : 0), base);
    }
    Point point(int64_t x, int64_t y) { return Point{x, y}; }
};

void read_player(Conv& c, params::PlayerParams& p) {
    using namespace player_at;
    p.run_limit = sixteenths(c.R(run_limit));
    p.walk_limit = sixteenths(c.R(walk_limit));
    p.water_walk_limit = sixteenths(c.R(water_walk_limit));
    p.auto_walk_limit = sixteenths(c.R(auto_walk_limit));
    p.run_accel = Fraction{c.R(run_accel), 4096};
    p.walk_accel = Fraction{c.R(walk_accel), 4096};
    p.fast_walk_accel = Fraction{c.R(fast_walk_accel), 4096};
    p.skid_factor = 2;
    p.air_run_speed = sixteenths(c.R(air_run_speed));
    p.fast_walk_speed = sixteenths(c.R(fast_walk_speed));
    p.remember_run_speed = sixteenths(c.R(shared_at::remember_run_speed));
    p.turn_speed = sixteenths(c.R(turn_speed));
    p.run_linger = c.count(c.R(run_linger) - 1);
    for (size_t i = 0; i < 4; ++i) p.band_speed.push_back(sixteenths(c.R(band_speed + band_speed_stride * i)));
    // Bands 0 to 4 are the jumps, 5 the stroke and 6 the stroke in a current.
    auto band = [&](size_t i) {
        return params::JumpBand{per_256(c.W(jump_speed_high + i, jump_speed_low + i)),
                                per_256(c.R(jump_held_gravity + i)), per_256(c.R(jump_fall_gravity + i))};
    };
    for (size_t i = 0; i < 5; ++i) p.jump_bands.push_back(band(i));
    p.stroke = band(5);
    p.current_stroke = band(6);
    p.max_fall = whole(c.R(max_fall));
    p.stroke_frames = c.R(stroke_frames);
    p.surface_y = c.R(surface_y) - 32;
    p.surface_gravity = per_256(c.R(surface_gravity));
    p.swim_floor = c.R(swim_floor) - 32;
    p.air_control_y = c.R(air_control_y) - 32;
    p.head_inset = {c.R(head_inset_big), c.R(head_inset_big_swimming), c.R(head_inset_small) - 16};
    p.foot_inset = c.R(foot_inset);
    p.side_inset = c.R(side_inset);
    p.side_spacing = c.R(side_spacing);
    p.head_reach = 8;
    p.land_depth = c.R(land_depth) - 1;
    p.bonk_speed = whole(c.R(bonk_speed));
    p.brick_break_speed = whole(c.S(brick_break_speed));
    p.bump_cooldown = c.R(bump_cooldown);
    p.side_push = c.R(side_push);
    p.push_rest = c.count(c.R(push_rest) - 1);
    p.grip_from = c.R(grip_from);
    p.grip_to = c.R(grip_to) - 1;
    p.hang_dx = c.R(hang_dx);
    p.side_step_round = c.R(side_step_round);
    p.side_step_out = c.R(side_step_out);
    p.climb_up = per_256(c.W(climb_up_high, climb_up_low));
    p.climb_down = per_256(c.W(shared_at::climb_down_high, shared_at::climb_down_low));
    p.side_step_frames = c.R(shared_at::side_step_frames);
    p.grip_step_wait = c.R(grip_step_wait);
    p.grip_edge = c.R(grip_edge);
    p.vine_exit_y = c.R(vine_exit_y) - 32;
    p.vine_out_y = c.R(vine_out_y) - 288;
    p.player_boxes = {box_at(c.r, box_big, 0), box_at(c.r, box_small, 0), box_at(c.r, box_crouching, 0)};
}

void read_camera(Conv& c, params::CameraParams& p) {
    using namespace camera_at;
    p.status_height = 32;
    p.scroll_x = c.R(scroll_x);
    p.lag_x = c.R(lag_x);
    p.hold_right = c.R(hold_right) - c.R(hold_right_from);
    p.scroll_back = true;
}

void read_blocks(Conv& c, params::BlockParams& p) {
    using namespace blocks_at;
    p.bounce = {whole(c.S(bounce_speed)), per_256(c.R(bounce_gravity)), whole(c.R(bounce_max)),
                c.R(bounce_end_depth) - 1};
    p.bounce_opens = true;
    p.multi_coin_frames = c.count(c.T * c.R(multi_coin_frames));
    p.fragments = {whole(c.S(fragment_top_speed)), whole(c.S(fragment_low_speed)), c.R(fragment_low_dy), 8, 8,
                   sixteenths(c.S(fragment_side_speed))};
    p.coins_for_life = c.R(coins_for_life);
    p.coin_points = c.count(100 * c.R(coin_points));
    p.brick_points = c.count(10 * c.R(brick_points));
    p.block_coin = {c.R(block_coin_dx), whole(c.S(block_coin_speed)), per_256(c.R(block_coin_gravity)),
                    whole(c.R(block_coin_max))};
    p.block_coin_end_speed = whole(c.R(block_coin_end_speed));
    const uint8_t popup = c.R(coin_popup_frames);
    p.coin_popup_frames = popup < 2 ? 0 : popup - 2;
    p.coin_popup_rise = std::string{'\x01', '\x00'};
}

void read_items(Conv& c, params::ItemParams& p) {
    using namespace items_at;
    p.item_rise = std::string(size_t{c.R(item_rise)} + 1, '\0');
    p.item_rise[0] = 1;
    p.item_rise_px = c.R(item_rise_px);
    p.item_touch_rise = c.R(item_touch_rise) - 1;
    p.item_speed = sixteenths(c.R(item_speed));
    p.item_hop = {2, whole(c.S(shared_at::defeat_hop_speed)), whole(c.S(shared_at::defeat_hop_water_speed))};
    p.invincible_hop = {whole(c.S(shared_at::hop_speed)), per_256(c.R(shared_at::hop_gravity)),
                        whole(c.R(shared_at::enemy_max_fall)),
                        whole(c.R(shared_at::hop_land_to) - c.R(shared_at::hop_land_from))};
    auto object_point = [&](size_t i) {
        return c.point(c.R(object_points_x + i), c.R(object_points_y + i) - 8);
    };
    p.object_points = {object_point(0), object_point(1), object_point(2)};
    p.object_land_depth = c.R(object_land_depth) - 1;
    p.item_points = c.points_at(item_points);
    p.popup = {c.R(shared_at::popup_frames), whole(c.R(popup_rise))};
    p.popup_count_delay = c.count(c.R(shared_at::popup_frames) - c.R(popup_count_from));
}

void read_power(Conv& c, params::PowerParams& p) {
    using namespace power_at;
    p.grow_frames = 256 - c.R(grow_frames);
    p.fire_frames = 256 - c.R(fire_frames);
    p.hurt_freeze = 256 - c.R(hurt_freeze);
    p.hurt_frames = c.count(c.T * c.R(hurt_frames));
    p.invincible_frames = c.count(c.T * c.R(invincible_frames));
    p.death_speed = whole(c.S(death_speed));
    p.death_pause = 256 - c.R(death_pause);
    p.death_gravity = per_256(c.R(death_gravity));
    p.pit_y = 256 * c.R(pit_y) - 288;
    p.death_depth = 256 * c.R(death_depth) - 288;
    p.fall_depth = 256 * c.R(fall_depth) - 288;
    p.max_fireballs = c.R(max_fireballs) + 1;
    p.fireball = {c.R(fireball_dx),         sixteenths(c.R(fireball_speed)), whole(c.R(fireball_down_speed)),
                  per_256(c.R(fireball_gravity)), whole(c.R(fireball_max)),      whole(c.S(fireball_bounce))};
    p.fireball_point = c.point(c.R(fireball_point_x), c.R(fireball_point_y));
    p.explosion_frames = 2 * c.R(explosion_frames);
}

// The enemy kinds that stomp_rising and low_bounce name, with the image's object numbers
// for them, in the order of those lists.
struct KindNumber {
    params::EnemyKind kind;
    uint8_t number;
};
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
    size_t n = 0;
    while (n < 11 && r.R(shared_at::points_table + n) != 0) ++n;
    return n;
}

void read_enemies(Conv& c, params::EnemyParams& p) {
    using namespace enemies_at;
    p.enemy_gravity = per_256(c.R(shared_at::enemy_gravity));
    p.enemy_max_fall = whole(c.R(shared_at::enemy_max_fall));
    p.spawn_margin = c.R(spawn_margin);
    p.group_gap = c.R(group_gap);

    const int64_t left = c.R(despawn_left);
    const int64_t near_left = c.R(despawn_left) - c.R(despawn_left_less);
    const int64_t right = c.R(despawn_right);
    const params::Despawn both{left, right};
    p.despawn = {both, both, both, params::Despawn{near_left, std::nullopt}, both, both, both, both,
                 params::Despawn{near_left, right}, both, both, both, params::Despawn{left, std::nullopt}, both};

    p.gone_below = 256 * c.R(gone_below) - 488;
    p.enemy_sink_y = 232 - c.R(enemy_sink_y);
    p.walk_speed = sixteenths(c.S(walk_speed));
    p.expert_walk_speed = sixteenths(c.S(expert_walk_speed));
    p.hopper_walk_speed = sixteenths(c.S(hopper_walk_speed));
    p.defeat_hop = {2, whole(c.S(shared_at::defeat_hop_speed)), whole(c.S(shared_at::defeat_hop_water_speed)),
                    sixteenths(c.R(defeat_hop_side_speed))};
    p.bump_walker_rise = 4;
    p.bump_lobber_hop = whole(c.S(bump_lobber_hop));

    const uint32_t other = c.points_at(defeat_points_other);
    p.defeat_points = {c.points_at(defeat_points_walker), other, other, other, c.points_at(defeat_points_lobber),
                       other, other, other, other, other};
    p.bump_points = c.points_at(bump_points);

    const uint8_t rising_from = c.R(stomp_rising_from);
    for (const KindNumber& k : kind_numbers)
        if (k.number >= rising_from) p.stomp_rising.push_back(k.kind);
    p.stomp_reach = 24 - c.R(stomp_reach);
    p.stomp_bounce = whole(c.S(stomp_bounce));
    p.stomp_bounce_low = whole(c.S(stomp_bounce_low));
    for (const KindNumber& k : kind_numbers) {
        bool low = false;
        for (size_t o : low_bounce_numbers) low = low || c.R(o) == k.number;
        if (low) p.low_bounce.push_back(k.kind);
    }
    const uint32_t bullet = c.points_at(stomp_points_bullet);
    p.stomp_points = {c.points_at(stomp_points_lobber), bullet, c.points_at(stomp_points_drifter), bullet};

    const size_t defined = points_count(c.r);
    for (size_t n = 1; n <= defined; ++n) p.combo_points.push_back(c.points(n));
    const size_t first_kick = c.R(kick_points_first);
    c.require(first_kick >= 1 && first_kick <= defined + 1);
    for (size_t n = first_kick; n <= defined; ++n) p.kick_points.push_back(c.points(n));
    const size_t late = c.R(late_kick_count);
    c.require(late <= 8);
    for (size_t k = 0; k < late && k < 8; ++k)
        p.late_kick.push_back({c.count(static_cast<int64_t>(k) * c.T), c.points_at(late_kick_points + k)});

    p.flat_frames = c.count(c.T * c.R(shared_at::shell_rest) - c.T * c.R(flat_frames_less));
    p.shell_rest = c.count(c.T * c.R(shared_at::shell_rest));
    const uint8_t legs = c.R(shell_legs);
    p.shell_legs = legs == 0 ? 0 : c.count(c.T * (legs - 1));
    p.wake_speed = sixteenths(c.R(wake_speed));
    p.expert_shell_rest = c.count(c.T * c.R(expert_shell_rest));
    p.expert_wake_speed = sixteenths(c.R(expert_wake_speed));
    p.shell_speed = sixteenths(c.R(shell_speed));
    p.shell_fall_slow = sixteenths(c.R(shell_fall_slow));
    p.unwinged_speed = sixteenths(c.R(unwinged_speed));
    p.hop_gravity = per_256(c.R(shared_at::hop_gravity));
    p.hop_speed = whole(c.S(shared_at::hop_speed));
    p.hop_land_speed = whole(c.R(shared_at::hop_land_to) - c.R(shared_at::hop_land_from));
    p.sway_frames = c.R(shared_at::sway_frames) + 1;
    p.sway_step = sixteenths(1);
    p.fly_sway = sixteenths(c.R(fly_sway));
    p.fly_bob_frames = c.R(fly_bob_frames) + 1;
    p.fly_bob_half = c.R(fly_bob_half);
    p.fly_bob_px = c.R(fly_bob_px);
    p.lurker_rise = std::string{static_cast<char>(c.R(lurker_rise)), '\0'};
    p.lurker_rise_px = c.R(lurker_rise_px);
    p.lurker_rest = c.R(lurker_rest);
    p.lurker_near = c.R(lurker_near);
    p.lurker_body_dy = 8;
    p.fly_pull = per_256(c.R(fly_pull));
    p.fly_max = whole(c.R(fly_max));
}

void read_boxes(Conv& c, params::BoxParams& p) {
    using namespace boxes_at;
    RomReader& r = c.r;
    const Box walker_box = box_at(r, walker, -8);
    const Box item_box = box_at(r, item, -8);
    p.item = item_box;
    p.fireball = box_at(r, fireball, 0);
    p.walker = walker_box;
    p.shell_walker = item_box;
    p.pipe_lurker = walker_box;
    p.lift_small = box_at(r, lift_small, 0);
    p.lift_narrow = c.box(c.R(lift_narrow_k), 0);
    p.lift_wide = c.box(c.R(lift_wide_k), 0);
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

void read_flow(Conv& c, params::FlowParams& p) {
    using namespace flow_at;
    p.start_still = 2;
    p.area_change_frames = c.R(area_change_frames) + 14;
    p.death_change_frames = c.R(area_change_frames) + 15;
    p.screen_frames = c.count(c.T * c.R(screen_frames));
    p.start_lives = c.R(start_lives) + 1;
    p.game_over_frames = c.count(c.T * c.R(game_over_frames));
    p.clock_frames = c.R(clock_frames);
    p.hurry_at = 100;
    p.pipe_down = whole(c.R(pipe_down));
    p.pipe_down_frames = c.R(pipe_down_frames);
    p.pipe_walk = sixteenths(c.R(pipe_walk));
    p.pipe_entry_x = c.R(pipe_entry_x);
    p.pipe_exit_x = c.R(shared_at::pipe_exit_x);
    p.pipe_exit_y = c.R(shared_at::pipe_exit_y) - 32;
    p.fall_exit_x = c.R(fall_exit_x);
    const uint8_t exit_index = c.R(fall_exit_index);
    c.require(exit_index <= 7);
    p.fall_exit_y = c.R(fall_exit_y + (exit_index <= 7 ? exit_index : 0)) - 32;
    p.pipe_rise = {whole(c.S(pipe_rise_speed)), c.R(pipe_rise_to) - 32};
    p.vine_entry = c.point(c.R(shared_at::pipe_exit_x), c.R(shared_at::pipe_exit_y) - 32);
    p.vine_arrive_y = c.R(vine_arrive_y) - 32;
    p.vine_leave_x = c.R(vine_leave_x);
    p.vine_ground_y = c.R(vine_ground_y) & 0xF0;
    p.repeat_group = c.R(repeat_group);
}

void read_objects(Conv& c, params::ObjectParams& p) {
    using namespace objects_at;
    p.lift_meet_bottom = c.R(lift_meet_bottom) - 32;
    p.lift_head = c.R(lift_head);
    p.lift_feet = c.R(lift_feet);
    p.lift_side = {c.R(lift_side_right), c.R(lift_side_left) + 1};
    p.lift_bonk_speed = whole(c.R(lift_bonk_speed));
    p.endless_speed = {per_256(c.W(endless_up_high, endless_up_low)),
                       per_256(c.W(endless_down_high, endless_down_low))};
    p.loop_top = -32;
    p.loop_bottom = 223;
    p.swing_pull = per_256(c.R(swing_pull));
    p.swing_max = whole(c.R(shared_at::swing_max));
    p.lift_sway = sixteenths(c.R(lift_sway));
    p.lift_sway_step = sixteenths(1);
    p.lift_sway_frames = c.R(shared_at::sway_frames) + 1;
    p.lift_sway_first = c.R(shared_at::sway_frames);
    p.fall_lift = {per_256(c.R(fall_lift_gravity)), whole(c.R(shared_at::boss_fall_max))};
    p.pulley_pull = per_256(c.R(pulley_pull));
    p.pulley_max = whole(c.R(shared_at::swing_max));
    p.pulley_stop = per_256(c.R(pulley_stop));
    p.pulley_top = c.R(pulley_top) - 32;
    p.pulley_rest = c.R(pulley_top) + c.R(pulley_rest_extra) - 32;
    p.rope_break = {per_256(c.R(shared_at::rope_break_gravity)), whole(c.R(shared_at::enemy_max_fall))};
    p.rope_break_points = c.points_at(rope_break_points);
    p.pulley_gone = 256 * c.R(pulley_gone) - 288;
    p.cloud_speed = sixteenths(c.R(cloud_speed));
    p.spring_catch_dy = 0;
    const uint8_t boost_from = c.R(spring_boost_from);
    const uint32_t frames = c.R(spring_frames);
    p.spring_ride = {
        {static_cast<uint32_t>(c.R(spring_first_frames) + 1), 2, c.R(spring_depth), 1, boost_from == 0},
        {frames, 2, c.R(spring_depth + 1), 2, boost_from < 2},
        {frames, -2, c.R(spring_depth + 2), 1, boost_from < 3},
        {1, -2, c.R(spring_depth + 3), 0, boost_from < 4},
    };
    p.spring_speed = whole(c.S(spring_speed));
    p.spring_boost_speed = whole(c.S(spring_boost_speed));
    p.spring_gravity = per_256(c.R(spring_gravity));
    const char grow = static_cast<char>(c.R(vine_grow));
    p.vine_grow = std::string{'\0', '\0', grow, grow};
    p.vine_height = c.R(vine_height);
    p.vine_show_height = c.R(vine_show_height);
    p.vine_grip_height = c.R(vine_grip_height);
}

void read_spin_bars(Conv& c, params::SpinBarParams& p) {
    using namespace spin_at;
    p.spin = {per_256(c.R(slow)), per_256(c.R(fast)), per_256(c.R(long_)), c.R(balls) + 1u, c.R(long_balls) + 1u};
    const uint32_t steps = c.R(spin_steps) + 1u;
    p.spin_steps = steps;
    // Ball j (from 1) of a bar reads row j - 1 of the 11 rows of the position table.
    c.require(steps <= 32 && p.spin.long_balls <= 12);
    if (c.unusable) return;
    for (uint32_t k = 0; k < steps; ++k) {
        std::vector<Point> positions{Point{0, 0}};
        const uint32_t s = k % 16;
        const uint32_t u = s < 9 ? s : 16 - s;
        const uint32_t t = s ^ 8;
        const uint32_t v = t < 9 ? t : 16 - t;
        const uint8_t quadrant = c.R(quadrants + k / 8);
        for (uint32_t j = 1; j < p.spin.long_balls; ++j) {
            const size_t row = position_table + 9 * (j - 1);
            const int64_t a = c.R(row + u);
            const int64_t b = c.R(row + v);
            if ((quadrant & 1) == 0) positions.push_back({-a, (quadrant & 2) ? b : -b});
            else if ((quadrant & 2) == 0) positions.push_back({a, -b});
            else positions.push_back({a, b});
        }
        p.spin_positions.push_back(std::move(positions));
    }
    p.spin_first = c.point(c.R(spin_first_x), c.R(spin_first_y));
    p.ball_reach = c.R(ball_reach);
    p.spin_aim = c.R(spin_aim) + 4;
    p.spin_heights = {{0, c.R(big_heights), c.R(big_heights + 1)}, {c.R(small_height)}};
}

// digit x 10^(6 - exponent), the exponent at most 6.
uint32_t digit_points(Conv& c, uint8_t digit, uint8_t exponent) {
    c.require(exponent <= 6);
    int64_t value = digit;
    for (int k = exponent; k < 6; ++k) value *= 10;
    return c.count(value);
}

void read_goal(Conv& c, params::GoalParams& p) {
    using namespace goal_at;
    for (size_t k = 0; k < 5; ++k)
        p.pole_points.push_back(
            {c.R(pole_y + k) - 32, digit_points(c, c.R(pole_digit + k), c.R(pole_exponent + k))});
    p.pole_slide = per_256(c.W(shared_at::climb_down_high, shared_at::climb_down_low));
    p.pole_foot = c.R(pole_foot) - 32;
    p.flag_drop = per_256(c.R(flag_drop_high) * 256 + c.R(flag_drop_low));
    p.flag_bottom = c.R(flag_bottom) - 32;
    p.pole_count_y = c.R(pole_count_y) - 32;
    p.pole_points_at = {c.R(points_at_dx) + c.R(points_at_dx_extra), c.R(points_at_y) - 32};
    p.pole_wait = c.R(shared_at::side_step_frames);
    p.pole_land_y = c.R(pole_land_y) - 32;
    p.time_points = 10 * c.R(time_points);
    p.tick_every = 2 * c.R(tick_every);
    for (size_t k = 0; k < 3; ++k) {
        const uint8_t exponent = c.R(clock_exponent[k]);
        c.require(exponent <= 6);
        p.fireworks_by_clock.push_back({c.R(clock_digit[k]), c.count(6 - int64_t{exponent})});
    }
    p.castle_flag = {c.R(castle_flag_top) - 32, whole(1)};
    p.firework.gap = c.R(firework_gap);
    p.firework.frames = c.count(c.R(firework_frames) * c.R(firework_rounds));
    p.firework.points = c.count(100 * c.R(firework_points));
    for (size_t k = 0; k < 6; ++k)
        p.firework.spots.push_back(c.point(c.R(spot_x - k) - c.R(spot_x_less), c.R(spot_y - k) - 32));
    p.castle_wait = c.count(c.T * c.R(castle_wait));
}

void read_castle(Conv& c, params::CastleParams& p) {
    using namespace castle_at;
    p.boss_rear = c.point(c.R(boss_rear_x), c.R(boss_rear_y));
    p.boss_step = c.R(boss_step) + 1;
    p.boss_fast_step = c.R(boss_fast_step);
    p.boss_slow_step = c.R(boss_slow_step);
    for (size_t k = 0; k < 4; ++k) {
        p.boss_ranges.push_back(c.R(boss_ranges + k));
        p.boss_waits.push_back(c.R(boss_ranges + k));
    }
    p.boss_first_wait = c.R(shared_at::boss_first_wait);
    p.boss_hop = {1, whole(c.S(boss_hop_speed)), per_256(c.R(shared_at::boss_gravity)),
                  whole(c.R(shared_at::boss_fall_max))};
    p.boss_face_frames = c.R(boss_face_frames) + 1;
    p.boss_turn_wait = c.R(shared_at::boss_turn_wait);
    p.boss_turn_flame = c.R(shared_at::boss_turn_wait);
    p.flame_first = c.R(flame_first);
    p.mouth_frames = c.R(mouth_frames);
    for (size_t k = 0; k < 8; ++k) p.flame_pattern.push_back(c.R(flame_pattern + k));
    p.hard_flame_less = c.R(hard_flame_less);
    p.flame_offset = c.point(-int64_t{c.R(flame_offset_x)}, c.R(flame_offset_y));
    p.flame_speed = per_256(c.R(flame_speed_high) * 256 + c.R(flame_speed_low));
    p.hard_flame_speed = per_256(c.R(flame_speed_high) * 256 + c.R(hard_flame_speed_low));
    p.flame_climb = whole(c.R(flame_climb));
    for (size_t k = 0; k < 4; ++k) p.flame_heights.push_back(c.R(flame_heights + k) - 32);
    p.boss_hits = c.R(boss_hits);
    p.boss_points = c.points_at(boss_points);
    p.boss_defeat_speed = whole(c.S(boss_defeat_speed));
    p.boss_fall = {per_256(c.R(shared_at::boss_gravity)), whole(c.R(shared_at::boss_fall_max))};
    p.boss_gone = c.R(boss_gone) - 32;
    p.boss_feet = {c.R(shared_at::boss_first_wait), c.R(boss_feet_then)};
    p.boss_lob_frames = c.R(boss_lob_frames) + 1;
    p.boss_lob_chance = {3, 4};
    p.boss_lob_hold = c.point(c.R(shared_at::lob_hold_x), -int64_t{c.R(shared_at::lob_hold_y)});
    p.collapse = c.R(collapse);
    p.axe_walk_speed = sixteenths(c.R(axe_walk_speed));
    p.end_stand = c.R(end_stand);
    p.end_scroll = per_256(c.R(end_scroll_high) * 256 + c.R(end_scroll_low));
    p.end_frames = c.count(c.T * c.R(end_frames));
}

void read_water(Conv& c, params::WaterParams& p, const std::vector<int64_t>& heights) {
    using namespace water_at;
    p.fish_speed = {per_256(c.R(fish_slow)), per_256(c.R(fish_fast))};
    const uint8_t divisor = c.R(bob_frames_divisor);
    c.require(divisor != 0);
    p.bob_frames = divisor == 0 ? 0 : 256 / divisor;
    p.bob_span = c.R(bob_span);
    p.fish_swarm_frames = c.R(shared_at::fish_swarm_frames);
    p.fish_swarm_cap = c.R(fish_swarm_cap);
    p.swarm_heights = heights;
    p.pulse_frames = c.R(pulse_frames) + 1;
    p.pulse_max = c.R(pulse_max);
    p.pulse_step = c.R(pulse_step);
    p.swimmer_sink = std::string{'\x01', '\x00'};
    p.sink_frames = c.count(c.T * c.R(sink_frames));
    p.sink_above = c.R(sink_above) - 8;
    p.swimmer_top = c.R(swimmer_top) - 32;
    p.turn_chance = {1, c.R(turn_chance) + 1u};
    p.hard_turn_chance = {1, c.R(hard_turn_chance) + 1u};
    p.current_side = std::string{static_cast<char>(c.R(current_side)), '\0'};
    p.current_pull = per_256(c.R(current_pull));
    p.current_max = whole(c.R(current_max));
}

void read_lobbers(Conv& c, params::LobberParams& p) {
    using namespace lobbers_at;
    p.lob_hold_frames = c.count(c.R(lob_hold_frames) - 129);
    p.lob_rise = whole(c.S(lob_rise));
    p.lob_speed = sixteenths(c.R(lob_speed));
    p.lob_gravity = per_256(c.R(lob_gravity));
    p.lob_max = whole(c.R(lob_max));
    p.throw_view = 247;
    p.lob_out_below = 16;
    p.lob_out_above = 8;
    p.pace_speed = sixteenths(c.R(pace_speed));
    p.pace_frames = c.R(pace_frames);
    p.chase_frames = c.count(c.T * c.R(chase_frames));
    p.hard_chase_frames = c.count(c.T * c.R(hard_chase_frames));
    p.chase_speed = sixteenths(c.S(chase_speed));
    p.lobber_jump = {c.R(jump_from), 255};
    p.jump_high = whole(c.S(jump_high));
    p.jump_low = whole(c.S(jump_low));
    p.lobber_levels = {103, c.R(low_above) - 24};
    p.lobber_high_chance = {1, 2};
    p.jump_through = c.R(jump_through);
    p.hard_jump_through = c.R(hard_jump_through);
    p.long_pass_chance = {1, 2};
    p.throw_frames = c.R(throw_frames) + 1;
    p.hard_throw_frames = c.R(hard_throw_frames) + 1;
    p.throw_chance = {3, 4};
    p.lob_hold = c.point(c.R(shared_at::lob_hold_x), -int64_t{c.R(shared_at::lob_hold_y)} - 8);
}

void read_bullets(Conv& c, params::BulletParams& p, const std::vector<int64_t>& heights) {
    using namespace bullets_at;
    const int64_t steps = 2 * c.R(cannon_wait_steps) + 2;
    const int64_t cap = c.R(bullet_cap) + 1;
    p.cannon_waits = {0, c.count((c.R(cannon_waits) + 1) * steps / cap)};
    p.hard_cannon_waits = {0, c.count((c.R(hard_cannon_waits) + 1) * steps / cap)};
    p.bullet_cap = static_cast<uint32_t>(cap);
    p.shot_left = 8;
    p.cannon_near = c.R(cannon_near);
    p.bullet_speed = sixteenths(c.R(bullet_speed));
    p.bullet_hidden = c.R(bullet_hidden);
    p.bullet_drop = {per_256(c.R(shared_at::enemy_gravity)), whole(c.R(shared_at::enemy_max_fall))};
    p.fly_bullet_drop = {per_256(c.R(shared_at::hop_gravity)), whole(c.R(shared_at::enemy_max_fall))};
    p.fly_bullet_frames = c.R(shared_at::fish_swarm_frames);
    p.fly_bullet_speed = sixteenths(c.S(fly_bullet_speed));
    p.bullet_heights = heights;
}

void read_drifters(Conv& c, params::DrifterParams& p) {
    using namespace drifters_at;
    p.drift_base = sixteenths(c.R(drift_base));
    p.drift_scroll = sixteenths(c.R(drift_scroll));
    p.drift_fast = sixteenths(c.R(drift_fast));
    p.drift_fast_scroll = c.R(drift_fast_scroll);
    p.drift_fast_speed = sixteenths(c.R(drift_fast_speed));
    p.drift_turn = c.R(drift_turn);
    p.drift_leave = sixteenths(c.R(drift_leave));
    p.egg_frames = c.R(egg_frames);
    p.egg_dy = c.R(egg_dy);
    p.egg_high = c.R(egg_high) - 32;
    p.prickler_cap = c.count(c.R(prickler_cap) - 1);
    p.drifter_return = c.R(drifter_return);
    p.drifter_y = c.R(drifter_y) - 24;
    p.egg = {whole(c.S(egg_speed)), per_256(c.R(shared_at::rope_break_gravity)),
             whole(c.R(shared_at::enemy_max_fall))};
}

void read_lava_jumpers(Conv& c, params::LavaJumperParams& p) {
    using namespace lava_at;
    p.lava_start = c.R(lava_start) + 232;
    p.lava_fall = {per_256(c.R(shared_at::hop_gravity)), whole(c.R(shared_at::enemy_max_fall))};
    p.lava_first = static_cast<uint32_t>(c.T);
    p.lava_speed = per_256(c.W(speed_high, speed_low));
    p.lava_speed_rand = per_256(c.R(speed_low) ^ 255);
    // The waits are R[waits] with random low bits: every distinct value, in rising order.
    const uint8_t base = c.R(waits);
    std::array<bool, 256> taken{};
    for (int k = 0; k < 16; ++k) taken[base | k] = true;
    for (int value = 0; value < 256; ++value)
        if (taken[value]) p.lava_waits.push_back(c.count(value * c.T));
}

void read_leaping_fish(Conv& c, params::LeapingFishParams& p) {
    using namespace leap_at;
    for (size_t k = 0; k < 4; ++k) p.leap_waits.push_back(c.R(leap_waits + k));
    p.leap_cap = c.R(leap_cap);
    p.hard_leap_cap = c.R(leap_cap) + 1;
    p.leap_start = c.R(leap_start) - 24;
    p.leap = {whole(c.S(leap_speed)), per_256(c.R(leap_gravity)), whole(c.R(leap_max))};
    for (size_t k = 0; k < 16; ++k) p.leap_offsets.push_back(c.R(leap_offsets + k));
    p.leap_right_chance = {1, 2};
    for (size_t k = 0; k < 4; ++k) {
        p.leap_speeds.standing.push_back(sixteenths(c.R(standing + k)));
        p.leap_speeds.slower.push_back(sixteenths(c.R(slower + k)));
        p.leap_speeds.faster.push_back(sixteenths(c.R(faster + k)));
    }
    p.leap_fast_from = sixteenths(c.R(leap_fast_from));
    p.leap_drop = {per_256(c.R(shared_at::hop_gravity)), whole(c.R(shared_at::enemy_max_fall))};
}

void read_swarms(Conv& c, params::SwarmParams& p) {
    using namespace swarms_at;
    p.swarm_entry = c.R(swarm_entry);
    p.flame_swarm_gap = c.R(flame_swarm_gap);
    p.hard_swarm_less = c.R(hard_swarm_less);
}

void read_looks(Conv& c, params::LookParams& p) {
    using namespace looks_at;
    p.skid_look_speed = sixteenths(c.R(skid_look_speed));
    p.walk_look = {
        {sixteenths(c.R(shared_at::remember_run_speed)), c.R(walk_look_frames)},
        {sixteenths(c.R(walk_look_speed_2)), c.R(walk_look_frames + 1)},
        {sixteenths(0), c.R(walk_look_frames + 2)},
    };
    p.climb_look_up = c.R(climb_look_up);
    p.climb_look_down = c.R(climb_look_up) / 2;
    p.kick_look = c.R(kick_look);
    p.throw_look_rows = c.count(8 * (c.R(throw_look_rows) - 1));
    p.grow_start = 256 - c.R(grow_start);
    p.shrink_start = 256 - c.R(shrink_start);
    const size_t n = c.R(step_count);
    for (size_t i = 0; i < n; ++i) {
        p.grow_steps.push_back(static_cast<char>(c.R(grow_steps + i)));
        p.shrink_steps.push_back(c.R(grow_steps + n + i) != 0 ? '\x01' : '\x00');
    }
    p.grow_look_step = c.R(grow_look_step) + 1;
    p.enemy_step = c.R(enemy_step);
    p.swimmer_open_look = c.count(c.T * c.R(swimmer_open_look));
    p.drifter_aim_look = c.R(drifter_aim_look);
    p.glow_step = 2;
    p.invincible_slow_flash = 8;
    p.invincible_end_frames = c.count(c.T * (c.R(invincible_end_frames) - 1));
    p.fire_glow_step = 4;
    p.bubble_count = c.R(bubble_count) + 1;
    p.bubble_at = {c.R(bubble_right_x) + 1, 0, c.R(bubble_y)};
    p.bubble_waits = {c.R(bubble_waits), c.R(bubble_waits + 1)};
    p.bubble_first = c.R(bubble_first);
    p.bubble_rise = {per_256(c.R(bubble_rise)), per_256(c.R(bubble_rise + 1))};
    p.bubble_top = c.R(bubble_top) - 32;
}

void read_sound(Conv& c, params::SoundParams& p) {
    p.invincible_music_left = c.count(c.T * (c.R(sound_at::invincible_music_left) - 1) + 1);
}

}

Result<uint32_t> read_points_value(RomBytes rom, size_t n) {
    RomReader r{rom};
    std::optional<int64_t> value = points_value(r, n);
    if (!value || r.outside) return fail(Error::Unsupported);
    return static_cast<uint32_t>(*value);
}

Result<Box> read_rom_box(RomBytes rom, size_t k, int64_t base) {
    if (k > 11) return fail(Error::Unsupported);
    RomReader r{rom};
    const Box box = box_at(r, shared_at::box_table + 4 * k, base);
    if (Status s = r.finish(); !s) return fail(s.error());
    return box;
}

Result<std::vector<int64_t>> read_rom_bytes_less_16(RomBytes rom) {
    RomReader r{rom};
    try {
        std::vector<int64_t> values;
        for (size_t i = 0; i < 8; ++i) values.push_back(int64_t{r.R(shared_at::heights_less_16 + i)} - 16);
        if (Status s = r.finish(); !s) return fail(s.error());
        return values;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Result<Params> read_rom_params(RomBytes rom) {
    Conv c{RomReader{rom}};
    if (!shapes_hold(c.r) || c.r.outside) return fail(Error::Unsupported);
    c.T = c.R(shared_at::frame_unit) + 1;
    try {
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
        p.two_players.back_frames = 120;
        read_looks(c, p.looks);
        read_sound(c, p.sound);
        if (c.unusable || c.r.outside) return fail(Error::Unsupported);
        return p;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

}
