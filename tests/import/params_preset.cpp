// The synthetic image's rules of play: every byte that read_rom_params reads, with values
// that pass the image's shape tests and give a record that the parameter checker and the
// structural rules accept. The bytes are placed by the names the reader uses; neighbouring
// fields get different values, so that a field read from another field's byte shows as a
// wrong field.
#include "import/params_offsets.hpp"
#include "rom_image.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace vorlanth::import::testing {
namespace {

// Where an offset here is a plain number, as in the point table, the reader compares that byte
// with a fixed value or with one of the named bytes. A change of foot_inset, side_inset or
// side_spacing must therefore go through a, b and e, so that the derived bytes follow.
void put_player(TestRom& rom) {
    // The unit T is this byte plus one. Byte counts held in units are multiplied by it:
    // hurt_frames is 8 below and comes out as 4 x 8 = 32. A change here shifts the numbers that
    // the conversion tests expect.
    put(rom, shared_at::frame_unit, 3);  // T = 4
    // Limits are kept as sixteenths, so the first byte becomes 40/16.
    put(rom, player_at::run_limit, {40, 24, 16, 12});                 // run, walk, water walk, auto walk limits
    // Accelerations are kept over 4096: the second byte, 152, is expected as a walk acceleration
    // of 152/4096.
    put(rom, player_at::run_accel, {228, 152, 200});                  // run, walk, fast walk accelerations
    put(rom, player_at::air_run_speed, 25);
    put(rom, player_at::fast_walk_speed, 26);
    put(rom, shared_at::remember_run_speed, 29);
    put(rom, player_at::turn_speed, 11);
    put(rom, player_at::run_linger, 11);
    put(rom, player_at::stroke_frames, 21);
    put(rom, player_at::bump_cooldown, 17);
    put(rom, player_at::push_rest, 5);
    put(rom, shared_at::side_step_frames, 6);
    put(rom, player_at::grip_step_wait, 9);
    // Gives 20, 36, 52 and 68, one stride apart. The sum is computed as an int, so the cast brings
    // it back to a byte.
    for (uint8_t i = 0; i < 4; ++i)
        put(rom, player_at::band_speed + player_at::band_speed_stride * i, static_cast<uint8_t>(20 + 16 * i));
    // Jump speeds: high bytes (five bands, stroke, current stroke), then low bytes. No rise
    // faster than 8 pixels a frame, the player's head reach.
    put(rom, player_at::jump_held_gravity, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27});        // held gravities
    put(rom, player_at::jump_fall_gravity, {0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77});        // fall gravities
    // Each high byte pairs with the low byte at the same place in the next list and forms a signed
    // 16-bit number over 256. For the second band 0xFB and 0x20 give -5 x 256 + 32 = -1248. The
    // fastest rise is the fifth band: 0xF850 is -1968/256, or about 7.7 pixels, just under the
    // bound of 8.
    put(rom, player_at::jump_speed_high, {0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xFE, 0xFD});        // speed high bytes
    put(rom, player_at::jump_speed_low, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});        // speed low bytes
    put(rom, player_at::max_fall, 4);
    put(rom, player_at::surface_gravity, 9);
    put(rom, player_at::bonk_speed, 1);
    // A single signed byte with no fraction: 0xFB is 251 - 256 = -5, expected as -5/1.
    put(rom, player_at::brick_break_speed, 0xFB);
    // Taken with the low bytes on the next line, 0xFF80 is -128 and 0x0060 is 96, so the two
    // speeds differ in size as well as in sign and cannot be swapped unnoticed.
    put(rom, player_at::climb_up_high, {0xFF, 0x00});  // climb_up and climb_down high bytes
    put(rom, player_at::climb_up_low, {0x80, 0x60});  // ... low bytes
    // Converted by taking off 32, which gives 16 in the record.
    put(rom, player_at::surface_y, 48);
    put(rom, player_at::swim_floor, 0xE0);
    put(rom, player_at::air_control_y, 0x50);
    put(rom, player_at::vine_exit_y, 0x60);
    put(rom, player_at::vine_out_y, 0x31);
    put(rom, player_at::head_inset_big, 6);
    put(rom, player_at::head_inset_big_swimming, 10);
    put(rom, player_at::head_inset_small, 20);
    put(rom, player_at::land_depth, 3);
    put(rom, player_at::side_push, 7);
    put(rom, player_at::grip_from, 10);
    put(rom, player_at::grip_to, 13);
    put(rom, player_at::hang_dx, 14);
    put(rom, player_at::side_step_round, {15, 18});
    put(rom, player_at::grip_edge, 19);

    // The point table: foot inset a = 3, side inset b = 2, side spacing e = 4.
    const uint8_t a = 3, b = 2, e = 4;
    // These three must be exactly 8. They lie 7 bytes apart, and the copies and complements of a
    // and b below repeat at the same distance.
    for (size_t o : {25536, 25543, 25550}) put(rom, o, 8);
    // The fixed height of the second part of the table; 31 in place of 32 is enough to have the
    // image refused.
    for (size_t o : {25565, 25566, 25572, 25573, 25579, 25580}) put(rom, o, 32);
    put(rom, player_at::foot_inset, a);
    put(rom, player_at::side_inset, b);
    put(rom, player_at::side_spacing, e);
    // Repeats of the foot inset. They must equal the byte written through player_at::foot_inset,
    // so all of them take their value from a.
    for (size_t o : {25544, 25551}) put(rom, o, a);
    // The foot inset mirrored across 16 pixels: 15 - 3 = 12.
    for (size_t o : {25538, 25545, 25552}) put(rom, o, 15 - a);
    for (size_t o : {25540, 25546, 25547, 25553, 25554}) put(rom, o, b);
    // The side inset mirrored in the same way: 15 - 2 = 13.
    for (size_t o : {25541, 25542, 25548, 25549, 25555, 25556}) put(rom, o, 15 - b);
    for (size_t o : {25569, 25574, 25576}) put(rom, o, e);
    // The side spacing measured back from 32: 32 - 4 = 28.
    for (size_t o : {25568, 25570, 25575, 25577, 25582, 25584}) put(rom, o, 32 - e);
    // The side spacing moved down by 16: 4 + 16 = 20.
    for (size_t o : {25581, 25583}) put(rom, o, e + 16);

    // The box table: twelve boxes x0, y0, x1, y1.
    for (uint8_t k = 0; k < 12; ++k)
        put(rom, shared_at::box_table + 4 * size_t{k},
            {static_cast<uint8_t>(k + 1), static_cast<uint8_t>(20 + k), static_cast<uint8_t>(2 * k + 12),
             static_cast<uint8_t>(3 * k + 30)});
}

// Bytes of 0x80 and above in the speed fields here are negative numbers in two's complement, so
// 0xFD stands for -3 and 0xFA for -6.
void put_camera_blocks_items(TestRom& rom) {
    put(rom, camera_at::scroll_x, 80);
    put(rom, camera_at::lag_x, 112);
    put(rom, camera_at::hold_right, 200);
    put(rom, camera_at::hold_right_from, 8);

    put(rom, blocks_at::bounce_speed, 0xFD);
    put(rom, blocks_at::bounce_gravity, 0x50);
    put(rom, blocks_at::bounce_max, 5);
    put(rom, blocks_at::bounce_end_depth, 6);
    put(rom, blocks_at::multi_coin_frames, 33);
    put(rom, blocks_at::fragment_top_speed, 0xFA);
    put(rom, blocks_at::fragment_low_speed, 0xFC);
    put(rom, blocks_at::fragment_low_dy, 9);
    put(rom, blocks_at::fragment_side_speed, 0xFE);
    put(rom, blocks_at::coins_for_life, 100);
    put(rom, blocks_at::coin_points, 2);
    put(rom, blocks_at::brick_points, 5);
    put(rom, blocks_at::block_coin_dx, 4);
    put(rom, blocks_at::block_coin_speed, 0xFB);
    put(rom, blocks_at::block_coin_gravity, 0x30);
    put(rom, blocks_at::block_coin_max, 3);
    put(rom, blocks_at::block_coin_end_speed, 2);
    put(rom, blocks_at::coin_popup_frames, 7);

    // The conversion test expects this 3 to become a pattern of four entries, 1, 0, 0, 0, and not
    // a plain number.
    put(rom, items_at::item_rise, 3);
    put(rom, items_at::item_rise_px, 12);
    put(rom, items_at::item_touch_rise, 9);
    put(rom, items_at::item_speed, 10);
    put(rom, shared_at::defeat_hop_speed, 0xFA);
    put(rom, shared_at::defeat_hop_water_speed, 0xFE);
    put(rom, shared_at::hop_speed, 0xFB);
    put(rom, shared_at::hop_gravity, 0x40);
    put(rom, shared_at::enemy_max_fall, 7);
    put(rom, shared_at::hop_land_to, 40);
    put(rom, shared_at::hop_land_from, 36);
    put(rom, items_at::object_points_x, {1, 5, 11});
    put(rom, items_at::object_points_y, {30, 22, 26});
    put(rom, items_at::object_land_depth, 5);
    // A place in the points table counted from 1, not an amount: entry 4 is 500. Index 0 and
    // indexes past 11 are refused.
    put(rom, items_at::item_points, 4);
    put(rom, shared_at::popup_frames, 48);
    put(rom, items_at::popup_rise, 3);
    put(rom, items_at::popup_count_from, 18);
}

// Fills the power and enemy bytes and, at its end, the points table that the index bytes of this
// and other sections refer to. Several enemy values occur twice in the image, once as they are and
// once copied or negated, and both places have to agree.
void put_power_enemies(TestRom& rom) {
    // Holds 256 less the count: 256 - 0xC0 = 64 frames. A byte of 0 would stand for 256.
    put(rom, power_at::grow_frames, 0xC0);
    put(rom, power_at::fire_frames, 0xE0);
    put(rom, power_at::hurt_freeze, 0xF0);
    put(rom, power_at::death_pause, 0xD8);
    put(rom, power_at::hurt_frames, 8);
    put(rom, power_at::invincible_frames, 35);
    put(rom, power_at::explosion_frames, 17);
    put(rom, power_at::death_speed, 0xFC);
    put(rom, power_at::death_gravity, 0x28);
    // A screen number, converted as 256 x R - 288, so 1 gives -32.
    put(rom, power_at::pit_y, 1);
    put(rom, power_at::death_depth, 2);
    put(rom, power_at::fall_depth, 3);
    put(rom, power_at::max_fireballs, 1);
    put(rom, power_at::fireball_dx, 4);
    put(rom, power_at::fireball_speed, 64);
    put(rom, power_at::fireball_down_speed, 3);
    put(rom, power_at::fireball_gravity, 0x50);
    put(rom, power_at::fireball_max, 4);
    put(rom, power_at::fireball_bounce, 0xFD);
    put(rom, power_at::fireball_point_x, 6);
    put(rom, power_at::fireball_point_y, 13);

    put(rom, shared_at::enemy_gravity, 0x60);
    put(rom, enemies_at::fly_pull, 5);
    put(rom, enemies_at::fly_max, 2);
    put(rom, enemies_at::walk_speed, {0xF8, 0xF4});
    // The negation of the first walk speed: 0xF8 + 0x08 = 256. If either one changes, the other
    // must change with it or the image is refused.
    put(rom, 24772, 0x08);
    put(rom, enemies_at::hopper_walk_speed, 0xF6);
    // The bytes at 18912 and 18914 must be 0, and those at 18913 and 18915 must be each other's
    // negation: 0xF0 + 0x10 = 256.
    put(rom, 18912, {0, 0xF0, 0, 0x10, 0x08});  // 18913 + 18915 = 256; 18916 wake speed
    put(rom, enemies_at::expert_wake_speed, 0x0C);
    put(rom, enemies_at::shell_speed, 0x30);
    // Another negated pair, 20 and -20: 0x14 + 0xEC = 256.
    put(rom, enemies_at::unwinged_speed, {0x14, 0xEC});
    put(rom, enemies_at::fly_sway, 3);
    put(rom, enemies_at::stomp_bounce, 0xFC);
    put(rom, enemies_at::stomp_bounce_low, 0xFE);
    put(rom, enemies_at::bump_lobber_hop, 0xFD);
    put(rom, enemies_at::defeat_hop_side_speed, 0x0A);
    put(rom, enemies_at::spawn_margin, 0x30);
    put(rom, enemies_at::group_gap, 24);
    put(rom, enemies_at::gone_below, 2);
    put(rom, enemies_at::enemy_sink_y, 8);
    put(rom, enemies_at::stomp_reach, 10);
    put(rom, enemies_at::fly_bob_px, 0x03);
    // The negation of fly_bob_px: 0x03 + 0xFD = 256.
    put(rom, 19274, 0xFD);
    put(rom, enemies_at::lurker_near, 0x21);
    put(rom, enemies_at::lurker_rise_px, 0x18);
    put(rom, shared_at::shell_rest, {0x40, 0x20});  // shell rest, expert shell rest
    // A copy of the first shell_rest byte; 0x41 here is refused.
    put(rom, 24737, 0x40);
    // Taken off a larger count to give flat_frames, so it may not grow freely: the guard tests
    // raise it to 0x41, one above the first shell_rest byte, and expect the image to be refused.
    put(rom, enemies_at::flat_frames_less, 0x3C);
    put(rom, enemies_at::shell_legs, 0x10);
    put(rom, enemies_at::fly_bob_frames, 0x7F);
    put(rom, enemies_at::fly_bob_half, 0x40);
    put(rom, enemies_at::lurker_rest, 0x31);
    put(rom, enemies_at::lurker_rise, 1);
    // The nearer left limit is despawn_left less this byte: 72 - 16 = 56. Some kinds of enemy get
    // 72 and others 56, so a zero here would make the two cases look alike.
    put(rom, enemies_at::despawn_left_less, 0x10);
    put(rom, enemies_at::despawn_left, 0x48);
    put(rom, enemies_at::despawn_right, 0xA0);
    // An index from 1 into the points table at the end of this function. In a table byte the high
    // half is an exponent e and the low half a digit d, and the value is d x 10^(6 - e): 0x45
    // gives 5 x 100 = 500, and 0x26 gives 6 x 10,000 = 60000.
    put(rom, enemies_at::defeat_points_walker, 1);
    put(rom, enemies_at::defeat_points_lobber, 6);
    put(rom, enemies_at::defeat_points_other, 2);
    put(rom, enemies_at::stomp_points_bullet, {8, 7, 9});  // stomp points of bullets, lobbers, drifters
    put(rom, enemies_at::bump_points, 3);
    // Kick points are the combo points from this entry on. With c combo entries it may be at most
    // c + 1, where the list is empty; anything higher is refused.
    put(rom, enemies_at::kick_points_first, 5);
    put(rom, enemies_at::late_kick_count, 3);
    // Indexes into the points table again: the third, 10, gives the 8000 points that the late kick
    // test expects.
    put(rom, enemies_at::late_kick_points, {3, 5, 10});
    // An object number, not a speed or a count. The tests expect it to select four kinds of enemy.
    put(rom, enemies_at::stomp_rising_from, 15);
    // Seven bytes but only three different numbers, 6, 14 and 12. The test expects three names in
    // low_bounce, so repeats must not add entries.
    const uint8_t low_bounce_numbers[] = {6, 14, 6, 6, 12, 6, 6};
    // The offsets in enemies_at are scattered, so they are looked up one by one. The array above
    // must not have more entries than the reader's array of offsets, since k indexes both.
    for (size_t k = 0; k < std::size(low_bounce_numbers); ++k)
        put(rom, enemies_at::low_bounce_numbers[k], low_bounce_numbers[k]);
    // The points values: 100, 200, 400, 500, 800, 1000, 2000, 4000, 5000, 8000, 60000.
    put(rom, shared_at::points_table, {0x41, 0x42, 0x44, 0x45, 0x48, 0x31, 0x32, 0x34, 0x35, 0x38, 0x26});
}

void put_boxes_flow_objects(TestRom& rom) {
    // Selects a box of the table that put_player writes. Box 10 has the corners 11, 30, 32, 60,
    // and both corners count as inside, so its width is 32 - 11 + 1 = 22 and its height 60 - 30 +
    // 1 = 31. Index 12 is past the table.
    put(rom, boxes_at::lift_narrow_k, 10);
    put(rom, boxes_at::lift_wide_k, 11);

    put(rom, flow_at::area_change_frames, 6);
    put(rom, flow_at::screen_frames, 0x25);
    put(rom, flow_at::game_over_frames, 0x40);
    put(rom, flow_at::start_lives, 2);
    put(rom, flow_at::clock_frames, 24);
    put(rom, flow_at::pipe_down_frames, 0x30);
    put(rom, flow_at::repeat_group, 3);
    // A copy of repeat_group, which must match it.
    put(rom, 16672, 3);
    put(rom, flow_at::pipe_down, 1);
    put(rom, flow_at::pipe_walk, 12);
    put(rom, flow_at::pipe_rise_speed, 0xFF);
    put(rom, flow_at::pipe_rise_to, 0x90);
    put(rom, flow_at::pipe_entry_x, {0x70, 0x68, 0x28});  // pipe entry x, pipe exit x, fall exit x
    // Chooses from the eight heights on the next line: entry 2, counted from 0, is 0x60 = 96, and
    // less 32 it gives 64. Index 8 is refused.
    put(rom, flow_at::fall_exit_index, 2);
    put(rom, flow_at::fall_exit_y, {0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB4});
    put(rom, shared_at::pipe_exit_y, 0xB0);
    put(rom, flow_at::vine_arrive_y, 0xC8);
    put(rom, flow_at::vine_leave_x, 0x44);
    put(rom, flow_at::vine_ground_y, 0x9B);

    put(rom, objects_at::lift_meet_bottom, 0x30);
    put(rom, objects_at::lift_head, 0x0A);
    put(rom, objects_at::lift_feet, 0x12);
    put(rom, objects_at::lift_side_right, 0x0E);
    put(rom, objects_at::lift_side_left, 0x02);
    put(rom, objects_at::lift_bonk_speed, 2);
    // Together with the high byte this is 0xFF40 = -192, and the downward pair is 0x00C0 = 192:
    // the same size with opposite signs.
    put(rom, objects_at::endless_up_low, 0x40);  // endless lift up: low byte, high byte at 18529
    put(rom, objects_at::endless_up_high, 0xFF);
    put(rom, objects_at::endless_down_low, 0xC0);
    put(rom, objects_at::endless_down_high, 0x00);
    put(rom, objects_at::swing_pull, 0x0C);
    put(rom, shared_at::swing_max, 6);
    put(rom, objects_at::lift_sway, 0x08);
    put(rom, shared_at::sway_frames, 0x10);
    put(rom, objects_at::fall_lift_gravity, 0x05);
    put(rom, shared_at::boss_fall_max, 5);
    put(rom, objects_at::pulley_pull, 0x06);
    put(rom, objects_at::pulley_stop, 0x04);
    put(rom, objects_at::pulley_top, 0x40);
    put(rom, objects_at::pulley_rest_extra, 0x20);
    put(rom, shared_at::rope_break_gravity, 0x3C);
    put(rom, objects_at::rope_break_points, 5);
    put(rom, objects_at::pulley_gone, 1);
    put(rom, objects_at::cloud_speed, 8);
    put(rom, objects_at::spring_first_frames, 5);
    put(rom, objects_at::spring_frames, 3);
    put(rom, objects_at::spring_depth, {2, 4, 6, 8});
    put(rom, objects_at::spring_boost_from, 2);
    put(rom, objects_at::spring_speed, 0xF9);
    put(rom, objects_at::spring_boost_speed, 0xF0);
    put(rom, objects_at::spring_gravity, 0x70);
    put(rom, objects_at::vine_grow, 1);
    put(rom, objects_at::vine_height, 0x30);
    put(rom, objects_at::vine_show_height, 0x38);
    put(rom, objects_at::vine_grip_height, 0x20);
}

void put_spin_goal_castle(TestRom& rom) {
    put(rom, spin_at::slow, {3, 6});
    put(rom, spin_at::long_, 4);
    put(rom, spin_at::balls, 5);
    // The byte is the number of balls less one. The ball at the centre needs no row, so twelve
    // balls use eleven rows of nine bytes, the 99 written below; 12 here would read past them and
    // is refused.
    put(rom, spin_at::long_balls, 11);  // twelve balls: every row of the position table
    // This too is a count less one. 32 is the highest number of steps accepted, so the byte is at
    // its limit.
    put(rom, spin_at::spin_steps, 31);  // 32 steps
    // One byte for each run of eight steps; it tells which coordinates are negative. The order 0,
    // 1, 3, 2 is not the numeric one, so a reader that used the run's own number would give wrong
    // signs in the last two runs.
    put(rom, spin_at::quadrants, {0, 1, 3, 2});
    // Neighbouring bytes differ by 7 modulo 64, and since 7 is odd a value comes back only after
    // 64 places. The nine bytes of a row are therefore all different, and a wrong column gives a
    // wrong position.
    for (uint8_t i = 0; i < 99; ++i) put(rom, spin_at::position_table + size_t{i}, static_cast<uint8_t>((i * 7 + 3) & 0x3F));
    put(rom, spin_at::spin_first_x, 0x84);
    put(rom, spin_at::spin_first_y, 0x10);
    put(rom, spin_at::ball_reach, 0x30);
    put(rom, spin_at::spin_aim, 4);
    put(rom, spin_at::big_heights, {0x0C, 0x18});
    put(rom, spin_at::small_height, 0x08);

    // Heights are converted by taking off 32: 0x4A = 74 gives 42, and 0xA2 = 162 gives 130.
    put(rom, goal_at::pole_y, {0x4A, 0x60, 0x76, 0x8C, 0xA2});
    // Read with the exponents on the next line as d x 10^(6 - e): the first pair, 5 and 2, gives
    // 50000, and the last, 1 and 6, gives 1. An exponent of 7 is refused.
    put(rom, goal_at::pole_digit, {5, 2, 8, 4, 1});
    put(rom, goal_at::pole_exponent, {2, 3, 4, 5, 6});
    put(rom, goal_at::flag_drop_high, 1);
    // A copy of flag_drop_high; the copy of flag_drop_low follows two lines below. Both pairs are
    // checked separately.
    put(rom, 14498, 1);
    put(rom, goal_at::flag_drop_low, 0x80);
    put(rom, 14490, 0x80);
    put(rom, goal_at::pole_foot, 0xB8);
    put(rom, goal_at::flag_bottom, 0xA8);
    put(rom, goal_at::pole_count_y, 0x99);
    put(rom, goal_at::points_at_dx, 0x0C);
    put(rom, goal_at::points_at_dx_extra, 0x04);
    put(rom, goal_at::points_at_y, 0x38);
    put(rom, goal_at::pole_land_y, 0x9E);
    put(rom, goal_at::time_points, 5);
    put(rom, goal_at::tick_every, 1);
    // The digits say which clock readings bring fireworks, and the exponents give the counts:
    // digit 1 with exponent 0 comes out as a count of 6.
    const uint8_t clock_digits[] = {1, 3, 6}, clock_exponents[] = {0, 3, 5};
    for (size_t k = 0; k < 3; ++k) {
        put(rom, goal_at::clock_digit[k], clock_digits[k]);
        put(rom, goal_at::clock_exponent[k], clock_exponents[k]);
    }
    put(rom, goal_at::castle_flag_top, 0x72);
    put(rom, goal_at::firework_gap, 0x11);
    put(rom, goal_at::firework_frames, 0x09);
    put(rom, goal_at::firework_rounds, 3);
    // A copy of firework_rounds, which must match it.
    put(rom, 18070, 3);
    put(rom, goal_at::firework_points, 5);
    // The named offset is that of the sixth byte of the run, so the list starts five bytes before
    // it.
    put(rom, goal_at::spot_x - 5, {0x30, 0x40, 0x50, 0x60, 0x70, 0x80});  // last spot first
    put(rom, goal_at::spot_y - 5, {0x3A, 0x4A, 0x5A, 0x6A, 0x7A, 0x8A});
    put(rom, goal_at::spot_x_less, 0x08);
    put(rom, goal_at::castle_wait, 0x20);

    put(rom, castle_at::boss_rear_x, 0x10);
    put(rom, castle_at::boss_rear_y, 0x20);
    put(rom, castle_at::boss_step, 0x3F);
    put(rom, castle_at::boss_fast_step, 2);
    // The negation of boss_slow_step: 1 + 0xFF = 256.
    put(rom, 20745, 0xFF);
    put(rom, castle_at::boss_slow_step, 1);
    put(rom, castle_at::boss_ranges, {0x3F, 0x7F, 0x1F, 0x5F});
    put(rom, shared_at::boss_first_wait, 0x80);
    put(rom, castle_at::boss_face_frames, 0x1F);
    put(rom, shared_at::boss_turn_wait, 0x22);
    put(rom, castle_at::boss_hop_speed, 0xFF);
    put(rom, shared_at::boss_gravity, 0x24);
    put(rom, castle_at::boss_defeat_speed, 0xFE);
    put(rom, castle_at::flame_first, 0x50);
    put(rom, castle_at::mouth_frames, 0x18);
    put(rom, castle_at::flame_pattern, {0xBF, 0x40, 0xBF, 0xBF, 0x40, 0x40, 0xBF, 0x80});
    put(rom, castle_at::hard_flame_less, 0x10);
    put(rom, castle_at::flame_offset_x, 0x0E);
    put(rom, castle_at::flame_offset_y, 0x03);
    put(rom, castle_at::flame_speed_high, 0);
    put(rom, castle_at::flame_speed_low, 0x80);
    put(rom, castle_at::hard_flame_speed_low, 0xC0);
    put(rom, castle_at::flame_climb, 1);
    put(rom, castle_at::flame_heights, {0x80, 0x90, 0xA0, 0xB0});
    put(rom, castle_at::boss_hits, 5);
    put(rom, castle_at::boss_points, 10);
    put(rom, castle_at::boss_gone, 0xF0);
    put(rom, castle_at::boss_feet_then, 0x14);
    put(rom, castle_at::collapse, 0x0C);
    put(rom, castle_at::axe_walk_speed, 0x1C);
    put(rom, castle_at::end_stand, 0x60);
    put(rom, castle_at::end_scroll_high, 0);
    put(rom, castle_at::end_scroll_low, 0x40);
    put(rom, castle_at::end_frames, 0x60);
    put(rom, castle_at::boss_lob_frames, 0x3F);
    put(rom, shared_at::lob_hold_x, 0x04);
    put(rom, shared_at::lob_hold_y, 0x0A);
    // A byte with one permitted value: with anything but 3 the reader is expected to refuse, as
    // the test with 2 shows.
    put(rom, 20801, 3);
}

void put_water_and_enemy_groups(TestRom& rom) {
    put(rom, water_at::fish_slow, {0x40, 0x80});
    // Used as a divisor, so it must not be 0.
    put(rom, water_at::bob_frames_divisor, 4);
    put(rom, water_at::bob_span, 0x0F);
    put(rom, shared_at::fish_swarm_frames, 0x26);
    put(rom, water_at::fish_swarm_cap, 2);
    // Each byte is lowered by 16. The fifth, 0x0A, breaks the even rise so that one result is
    // negative: 10 - 16 = -6.
    put(rom, shared_at::heights_less_16, {0x60, 0x70, 0x80, 0x90, 0x0A, 0xB0, 0xC0, 0xD0});
    put(rom, water_at::pulse_frames, 0x1F);
    put(rom, water_at::pulse_max, 0x0C);
    // Must be above 0 and divide pulse_max, 12, without remainder; 3 goes into it four times. The
    // byte at 19484 is a copy and has to be changed with it.
    put(rom, water_at::pulse_step, 3);
    put(rom, 19484, 3);
    put(rom, water_at::sink_frames, 0x23);
    put(rom, looks_at::swimmer_open_look, 0x08);
    put(rom, water_at::sink_above, 0x14);
    put(rom, water_at::swimmer_top, 0x40);
    put(rom, water_at::turn_chance, {0x7F, 0x3F});
    put(rom, water_at::current_side, 1);
    // A copy of current_side, which must match it.
    put(rom, 14382, 1);
    put(rom, water_at::current_pull, 0x0A);
    put(rom, water_at::current_max, 2);

    // The lowest value that may stand here is 129; 0x90 is 144.
    put(rom, lobbers_at::lob_hold_frames, 0x90);
    put(rom, lobbers_at::lob_rise, 0xFD);
    put(rom, lobbers_at::lob_speed, 0x10);
    put(rom, lobbers_at::lob_gravity, 0x30);
    put(rom, lobbers_at::lob_max, 3);
    put(rom, lobbers_at::pace_speed, 0x08);
    put(rom, lobbers_at::pace_frames, 0x80);
    put(rom, lobbers_at::chase_frames, {0x3F, 0x1F});
    put(rom, lobbers_at::chase_speed, 0xF0);
    put(rom, lobbers_at::jump_from, 0x40);
    put(rom, lobbers_at::jump_high, 0xFA);
    // This byte and the one at 24908 repeat jump_high, and each of them is compared with it.
    put(rom, 19014, 0xFA);
    put(rom, 24908, 0xFA);
    put(rom, lobbers_at::jump_low, 0xFC);
    put(rom, lobbers_at::low_above, 0x70);
    put(rom, lobbers_at::jump_through, {0x41, 0x21});
    put(rom, lobbers_at::throw_frames, {0x1F, 0x0F});

    // 0x1F + 1 is half of 0x3F + 1, and the expected upper waits are 341 and 170: the remainder is
    // dropped.
    put(rom, bullets_at::cannon_waits, {0x3F, 0x1F});
    put(rom, bullets_at::cannon_wait_steps, 7);
    put(rom, bullets_at::bullet_cap, 2);
    put(rom, bullets_at::cannon_near, 0x18);
    // Twice cannon_near: 2 x 0x18 = 0x30.
    put(rom, 14954, 0x30);
    put(rom, bullets_at::bullet_speed, 0x18);
    put(rom, bullets_at::bullet_hidden, 0x0A);
    put(rom, bullets_at::fly_bullet_speed, 0xF0);

    put(rom, drifters_at::drift_base, {0x08, 0x10, 0x18});
    put(rom, drifters_at::drift_fast_scroll, 0x40);
    put(rom, drifters_at::drift_fast_speed, 0x20);
    put(rom, drifters_at::drift_turn, 0x0C);
    put(rom, drifters_at::drift_leave, 0x0F);
    put(rom, drifters_at::egg_frames, 0x80);
    put(rom, looks_at::drifter_aim_look, 0x40);
    put(rom, drifters_at::egg_dy, 0x10);
    put(rom, drifters_at::egg_high, 0x30);
    put(rom, drifters_at::prickler_cap, 4);
    put(rom, drifters_at::drifter_return, 0x42);
    put(rom, drifters_at::drifter_y, 0x36);
    put(rom, drifters_at::egg_speed, 0xFD);

    put(rom, lava_at::lava_start, 0x10);
    put(rom, lava_at::speed_high, 0xFB);
    put(rom, lava_at::speed_low, 0xE0);
    // One byte that yields a whole list of waits. Bits already set in 0x42 make some of the
    // combinations coincide, which is why the test can check that doubles are dropped.
    put(rom, lava_at::waits, 0x42);

    put(rom, leap_at::leap_waits, {0x30, 0x60, 0x90, 0xC0});
    put(rom, leap_at::leap_cap, 2);
    put(rom, leap_at::leap_start, 0xE8);
    put(rom, leap_at::leap_speed, 0xFA);
    put(rom, leap_at::leap_gravity, 0x10);
    put(rom, leap_at::leap_max, 4);
    // Sixteen offsets from 16 to 91 in steps of 5; the twelve standing bytes below run from 4 to
    // 37 in steps of 3. All fit in a byte.
    for (uint8_t k = 0; k < 16; ++k) put(rom, leap_at::leap_offsets + size_t{k}, static_cast<uint8_t>(0x10 + 5 * k));
    for (uint8_t k = 0; k < 12; ++k) put(rom, leap_at::standing + size_t{k}, static_cast<uint8_t>(0x04 + 3 * k));
    put(rom, leap_at::leap_fast_from, 0x13);
    put(rom, 17630, 0x20);
    // Must be one more than the byte at 17630, so 0x21 follows from 0x20.
    put(rom, 17646, 0x21);

    put(rom, swarms_at::swarm_entry, 0x1A);
    put(rom, swarms_at::flame_swarm_gap, 0x20);
    put(rom, swarms_at::hard_swarm_less, 0x18);
}

void put_looks_sound(TestRom& rom) {
    put(rom, looks_at::skid_look_speed, 0x18);
    put(rom, looks_at::walk_look_speed_2, 14);
    put(rom, looks_at::walk_look_frames, {7, 5, 3});
    put(rom, looks_at::climb_look_up, 8);
    put(rom, looks_at::kick_look, 0x10);
    put(rom, looks_at::throw_look_rows, 3);
    put(rom, looks_at::grow_start, 0xF8);
    put(rom, looks_at::shrink_start, 0xF4);
    put(rom, looks_at::step_count, 5);
    // A copy of step_count, which must match it.
    put(rom, 28906, 5);
    // Two runs of step_count bytes. The grow bytes are kept as they are, while the shrink bytes
    // only count as zero or not: 0, 5, 0, 0, 9 becomes 0, 1, 0, 0, 1.
    put(rom, looks_at::grow_steps, {1, 2, 0, 2, 1, 0, 5, 0, 0, 9});  // grow steps, then the shrink bytes
    put(rom, looks_at::grow_look_step, 3);
    put(rom, looks_at::enemy_step, 8);
    // A copy of enemy_step, which must match it.
    put(rom, 26922, 8);
    put(rom, looks_at::invincible_end_frames, 0x24);
    put(rom, looks_at::bubble_count, 2);
    put(rom, looks_at::bubble_right_x, 8);
    put(rom, looks_at::bubble_y, 0x04);
    put(rom, looks_at::bubble_rise, {0x80, 0x60, 0x10, 0x20});  // bubble rise, then bubble waits
    put(rom, looks_at::bubble_first, 0x28);
    put(rom, looks_at::bubble_top, 0x40);
    put(rom, sound_at::invincible_music_left, 0x23);
}

void put_params(TestRom& rom) {
    put_player(rom);
    put_camera_blocks_items(rom);
    put_power_enemies(rom);
    put_boxes_flow_objects(rom);
    put_spin_goal_castle(rom);
    put_water_and_enemy_groups(rom);
    put_looks_sound(rom);
}

// Makes the bytes available under the name that the tests pass to build_rom, so the string here
// and the one in params_rom must stay the same.
const PresetRegistration params_preset{"params", put_params};

}
}
