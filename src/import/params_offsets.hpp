/*
 * Supplies the converter with byte positions as plain constants; it holds no values from the image
 * and makes no checks. A section reader in params_rom.cpp brings in its own block, spells the
 * common ones with shared_at, and hands an offset to the reader, either bare or with an index
 * added. How a byte becomes a value (signed or not, sixteenths, 256ths, a multiple of the frame
 * unit, a number into another table) is decided there, so a changed offset here must still suit
 * the conversion applied to it. Several tables lie end to end, which makes their index limits
 * matter.
 */
#pragma once
// The offsets into the image of the bytes that read_rom_params reads. One block per
// section; each offset is named for the field it feeds. An offset that feeds fields of
// several sections stands once, in the shared block, named for the first field it feeds.
#include <cstddef>

namespace vorlanth::import {

namespace shared_at {
// Read once, right after the shape tests, and stored with 1 added as Conv::frame_unit. Times held
// in these units are multiplied by it, so a wrong offset here would scale fields in many sections.
inline constexpr size_t frame_unit = 280;          // T - 1
// One byte per entry: the high four bits are an exponent and the low four a digit. Entry n is at
// points_table + n - 1, since the numbers that refer to it count from 1.
inline constexpr size_t points_table = 1224;       // P(1) to P(11)
// Twelve boxes of four bytes each: left, top, right, bottom. Box k starts at 25101 + 4k, so box 11
// starts at 25145. The box offsets in player_at and boxes_at point into this same table.
inline constexpr size_t box_table = 25101;         // boxes of read_rom_box
// Eight bytes in a row. read_rom_bytes_less_16 takes 16 off each, and the one resulting list feeds
// both fields.
inline constexpr size_t heights_less_16 = 18082;   // swarm_heights, bullet_heights
inline constexpr size_t enemy_gravity = 16244;     // also bullets.bullet_drop.gravity
inline constexpr size_t enemy_max_fall = 16293;    // the top speed of most falls
inline constexpr size_t hop_gravity = 16291;       // also invincible_hop, lava, leap and fly-bullet falls
inline constexpr size_t rope_break_gravity = 16252;  // also drifters.egg.gravity
inline constexpr size_t boss_gravity = 16285;      // boss_hop and boss_fall
inline constexpr size_t boss_fall_max = 16287;     // also objects.fall_lift.max
inline constexpr size_t swing_max = 16348;         // also objects.pulley_max
inline constexpr size_t hop_speed = 24975;         // also items.invincible_hop.speed
// The two bytes are subtracted in this order; swapping them would turn the sign of the landing
// speed. The difference also feeds items.invincible_hop.
inline constexpr size_t hop_land_to = 24958;       // hop_land_speed = R[to] - R[from]
inline constexpr size_t hop_land_from = 24956;
inline constexpr size_t defeat_hop_speed = 24658;  // also items.item_hop.speed
inline constexpr size_t defeat_hop_water_speed = 24665;
// High and low bytes of one word lie three apart here, as they do for climb_up_high and
// climb_up_low. The climbing words are thus split over a run of high bytes and a run of low bytes.
inline constexpr size_t climb_down_high = 13404;   // also goal.pole_slide
inline constexpr size_t climb_down_low = 13407;
inline constexpr size_t side_step_frames = 13321;  // also goal.pole_wait
inline constexpr size_t remember_run_speed = 13733;  // also the first walk_look band
// Counted in frame units. shapes_hold also requires the byte at 24737 to equal this one, because a
// single field stands for both.
inline constexpr size_t shell_rest = 23010;        // also flat_frames
inline constexpr size_t sway_frames = 19292;       // also lift_sway_frames and lift_sway_first
inline constexpr size_t fish_swarm_frames = 18182; // also bullets.fly_bullet_frames
// popup_count_delay is this byte less R[popup_count_from], so this one must not be the smaller of
// the two or the image is refused.
inline constexpr size_t popup_frames = 23077;      // also popup_count_delay
inline constexpr size_t boss_first_wait = 17780;   // also boss_feet.first
inline constexpr size_t boss_turn_wait = 20692;    // also boss_turn_flame
// The x is used as it is and the y is negated, which places the point above the thrower's origin.
// The lobbers' own point goes a further 8 up.
inline constexpr size_t lob_hold_x = 15136;        // castle.boss_lob_hold and lobbers.lob_hold
inline constexpr size_t lob_hold_y = 15151;
// pipe_entry_x, pipe_exit_x and fall_exit_x are three neighbouring bytes, 4391 to 4393.
inline constexpr size_t pipe_exit_x = 4392;        // also flow.vine_entry.x
// This byte comes directly after the eight entries of flow_at::fall_exit_y, 4396 to 4403, so an
// index of 8 into that table would read it by mistake.
inline constexpr size_t pipe_exit_y = 4404;        // also flow.vine_entry.y
}

namespace player_at {
inline constexpr size_t run_limit = 13395;
inline constexpr size_t walk_limit = 13396;
inline constexpr size_t water_walk_limit = 13397;
inline constexpr size_t auto_walk_limit = 13398;
inline constexpr size_t air_run_speed = 13624;
inline constexpr size_t fast_walk_speed = 13665;
inline constexpr size_t turn_speed = 13767;
inline constexpr size_t run_accel = 13399;
inline constexpr size_t walk_accel = 13400;
inline constexpr size_t fast_walk_accel = 13401;
inline constexpr size_t run_linger = 13674;
inline constexpr size_t stroke_frames = 13489;
inline constexpr size_t bump_cooldown = 15710;
inline constexpr size_t push_rest = 24439;
inline constexpr size_t grip_step_wait = 13146;
// The stride gives the offsets 13519, 13524, 13529 and 13534; the bytes between them are not part
// of the table.
inline constexpr size_t band_speed = 13519;        // four entries, 5 bytes apart
inline constexpr size_t band_speed_stride = 5;
// Four tables of seven bytes lie end to end: held gravity from 13364, fall gravity from 13371,
// high speed bytes from 13378 and low speed bytes from 13385. An index above 6 would run into the
// next one.
inline constexpr size_t jump_speed_high = 13378;   // five bands, then stroke and current_stroke
inline constexpr size_t jump_speed_low = 13385;
inline constexpr size_t jump_held_gravity = 13364;
inline constexpr size_t jump_fall_gravity = 13371;
inline constexpr size_t max_fall = 16239;
inline constexpr size_t surface_gravity = 13234;
inline constexpr size_t bonk_speed = 23811;
inline constexpr size_t brick_break_speed = 15904;
inline constexpr size_t climb_up_high = 13403;
inline constexpr size_t climb_up_low = 13406;
inline constexpr size_t surface_y = 13591;
inline constexpr size_t swim_floor = 12556;
inline constexpr size_t air_control_y = 12421;
inline constexpr size_t vine_exit_y = 24209;
inline constexpr size_t vine_out_y = 12766;
// The three head offsets are seven apart because each form of the player has seven points: the
// head, two feet and four side points. These are the y values; the matching x values lie 28 bytes
// earlier.
inline constexpr size_t head_inset_big = 25564;
inline constexpr size_t head_inset_big_swimming = 25571;
inline constexpr size_t head_inset_small = 25578;
// An x value of the point table, for the first foot of the first form. point_table_holds checks
// that the other forms repeat it and that the second foot mirrors it as 15 less this byte.
inline constexpr size_t foot_inset = 25537;
inline constexpr size_t side_inset = 25539;
// A y value, although side_inset is an x value: it tells how far down the first side point lies.
inline constexpr size_t side_spacing = 25567;
inline constexpr size_t land_depth = 23882;
inline constexpr size_t side_push = 24437;
inline constexpr size_t grip_from = 24129;
inline constexpr size_t grip_to = 24133;
inline constexpr size_t hang_dx = 24118;
inline constexpr size_t side_step_round = 13271;
inline constexpr size_t side_step_out = 13272;
inline constexpr size_t grip_edge = 24234;
// The three player boxes are entries 0 to 2 of the shared box table, so this offset equals
// shared_at::box_table.
inline constexpr size_t box_big = 25101;
inline constexpr size_t box_small = 25105;
inline constexpr size_t box_crouching = 25109;
}

namespace camera_at {
inline constexpr size_t scroll_x = 12214;
inline constexpr size_t lag_x = 12238;
inline constexpr size_t hold_right = 12365;        // less R[hold_right_from]
inline constexpr size_t hold_right_from = 12357;
}

namespace blocks_at {
inline constexpr size_t bounce_speed = 15804;
inline constexpr size_t bounce_gravity = 16311;
inline constexpr size_t bounce_max = 16304;
// Held one higher than the depth that the field takes.
inline constexpr size_t bounce_end_depth = 16086;
inline constexpr size_t multi_coin_frames = 15682;
inline constexpr size_t fragment_top_speed = 15996;
inline constexpr size_t fragment_low_speed = 15969;
inline constexpr size_t fragment_low_dy = 15992;
inline constexpr size_t fragment_side_speed = 15959;
inline constexpr size_t coins_for_life = 15395;
// In hundreds of points, whereas brick_points is in tens.
inline constexpr size_t coin_points = 15411;
inline constexpr size_t brick_points = 15908;
inline constexpr size_t block_coin_dx = 15217;
inline constexpr size_t block_coin_speed = 15229;
inline constexpr size_t block_coin_gravity = 15327;
inline constexpr size_t block_coin_max = 15331;
inline constexpr size_t block_coin_end_speed = 15347;
// Two frames are taken off this byte, and a byte below 2 gives 0.
inline constexpr size_t coin_popup_frames = 15311;
}

namespace items_at {
// Becomes a length and not a step: item_rise is a string with one character more than this byte
// says.
inline constexpr size_t item_rise = 15558;
inline constexpr size_t item_rise_px = 15568;
inline constexpr size_t item_touch_rise = 15589;
inline constexpr size_t item_speed = 15572;
// Continues the player's x values; the y values at object_points_y are again 28 bytes further on.
// The fireball's point follows the same spacing, 25562 and 25590.
inline constexpr size_t object_points_x = 25557;   // foot, left, right
inline constexpr size_t object_points_y = 25585;
inline constexpr size_t object_land_depth = 24701;
// A number into the points table, not an amount. The defeat, stomp, bump, late kick, rope break
// and boss points are held the same way.
inline constexpr size_t item_points = 22548;
inline constexpr size_t popup_rise = 1347;
inline constexpr size_t popup_count_from = 1263;
}

namespace power_at {
// Held as 256 less the number of frames, as are fire_frames, hurt_freeze and death_pause, while
// hurt_frames and invincible_frames count frame units.
inline constexpr size_t grow_frames = 12878;
inline constexpr size_t fire_frames = 12945;
inline constexpr size_t hurt_freeze = 12893;
inline constexpr size_t death_pause = 12925;
inline constexpr size_t hurt_frames = 22858;
inline constexpr size_t invincible_frames = 22567;
inline constexpr size_t explosion_frames = 27940;
inline constexpr size_t death_speed = 22894;
inline constexpr size_t death_gravity = 13264;
// The high byte of a y position. The conversion multiplies it by 256 and takes off 288;
// death_depth and fall_depth are treated alike.
inline constexpr size_t pit_y = 12684;
inline constexpr size_t death_depth = 12693;
inline constexpr size_t fall_depth = 12727;
// One less than the number of fireballs allowed.
inline constexpr size_t max_fireballs = 13897;
inline constexpr size_t fireball_dx = 13994;
inline constexpr size_t fireball_speed = 13975;
inline constexpr size_t fireball_down_speed = 14020;
inline constexpr size_t fireball_gravity = 14036;
inline constexpr size_t fireball_max = 14040;
inline constexpr size_t fireball_bounce = 25073;
inline constexpr size_t fireball_point_x = 25562;
inline constexpr size_t fireball_point_y = 25590;
}

namespace enemies_at {
inline constexpr size_t fly_pull = 16265;
inline constexpr size_t fly_max = 16273;
// Signed. shapes_hold wants the byte at 24772 to be its negation, so one speed serves for both
// directions.
inline constexpr size_t walk_speed = 17180;
inline constexpr size_t expert_walk_speed = 17181;
inline constexpr size_t hopper_walk_speed = 18406;
inline constexpr size_t wake_speed = 18916;
inline constexpr size_t expert_wake_speed = 18918;
inline constexpr size_t shell_speed = 22623;
inline constexpr size_t shell_fall_slow = 18915;
inline constexpr size_t unwinged_speed = 22625;
inline constexpr size_t fly_sway = 19286;
inline constexpr size_t stomp_bounce = 23042;
inline constexpr size_t stomp_bounce_low = 22975;
inline constexpr size_t bump_lobber_hop = 24994;
inline constexpr size_t defeat_hop_side_speed = 24527;
inline constexpr size_t spawn_margin = 16761;
inline constexpr size_t group_gap = 18297;
inline constexpr size_t gone_below = 27571;
inline constexpr size_t enemy_sink_y = 24943;
inline constexpr size_t stomp_reach = 22809;
inline constexpr size_t fly_bob_px = 19260;
inline constexpr size_t lurker_near = 21474;
inline constexpr size_t lurker_rise_px = 18343;
// Taken off R[shell_rest] before the frame unit is applied, so it must not exceed that byte.
inline constexpr size_t flat_frames_less = 19196;
inline constexpr size_t expert_shell_rest = 23011;
// One more than the number of frame units that the field takes, with 0 kept as a case of its own.
inline constexpr size_t shell_legs = 27126;
inline constexpr size_t fly_bob_frames = 19264;
inline constexpr size_t fly_bob_half = 19270;
inline constexpr size_t lurker_rest = 21526;
inline constexpr size_t lurker_rise = 18328;
inline constexpr size_t despawn_left = 22176;
// The difference R[despawn_left] - R[despawn_left_less] gives the nearer left limit that some of
// the despawn entries use.
inline constexpr size_t despawn_left_less = 22174;
inline constexpr size_t despawn_right = 22190;
inline constexpr size_t defeat_points_walker = 22475;
inline constexpr size_t defeat_points_lobber = 22469;
inline constexpr size_t defeat_points_other = 22461;
inline constexpr size_t stomp_points_lobber = 22902;
inline constexpr size_t stomp_points_bullet = 22901;  // also leaping_fish
inline constexpr size_t stomp_points_drifter = 22903;
inline constexpr size_t bump_points = 24615;
// The number, counted from 1, of the points entry at which the kick list begins.
inline constexpr size_t kick_points_first = 22774;
// The length of the table at late_kick_points, at most 8.
inline constexpr size_t late_kick_count = 22783;
inline constexpr size_t late_kick_points = 22690;
// An object number used as a threshold: the listed kinds with this number or a higher one go into
// stomp_rising.
inline constexpr size_t stomp_rising_from = 22802;
// Seven single bytes, each an object number. The gaps between them are 4 or 5 bytes, so they are
// listed one by one instead of by a stride.
inline constexpr size_t low_bounce_numbers[] = {22920, 22924, 22928, 22932, 22937, 22942, 22947};
}

namespace boxes_at {
// Entry 3 of the shared box table: 25101 + 4 x 3. The other offsets of this block are entries too,
// except the two that end in _k.
inline constexpr size_t item = 25113;
inline constexpr size_t fireball = 25129;
inline constexpr size_t walker = 25137;
inline constexpr size_t lift_small = 25117;
// Holds the number of a box, not the box: the byte read here is looked up in the shared table, and
// a number above 11 makes the import fail.
inline constexpr size_t lift_narrow_k = 18492;
inline constexpr size_t lift_wide_k = 18506;
inline constexpr size_t boss_half = 25141;
inline constexpr size_t flame = 25133;
inline constexpr size_t lobber = 25145;
}

namespace flow_at {
inline constexpr size_t area_change_frames = 4155;  // plus 14; death_change_frames plus 15
inline constexpr size_t screen_frames = 2230;
inline constexpr size_t game_over_frames = 1764;
inline constexpr size_t start_lives = 4218;
inline constexpr size_t clock_frames = 14231;
inline constexpr size_t pipe_down_frames = 24331;
inline constexpr size_t repeat_group = 16665;
inline constexpr size_t pipe_down = 12790;
inline constexpr size_t pipe_walk = 12848;
inline constexpr size_t pipe_rise_speed = 12465;
inline constexpr size_t pipe_rise_to = 12472;
inline constexpr size_t pipe_entry_x = 4391;
inline constexpr size_t fall_exit_x = 4393;
// Selects one of the eight entries at fall_exit_y, so it has to be 0 to 7.
inline constexpr size_t fall_exit_index = 4395;
inline constexpr size_t fall_exit_y = 4396;         // eight entries, by R[fall_exit_index]
inline constexpr size_t vine_arrive_y = 12486;
inline constexpr size_t vine_leave_x = 12512;
// The low four bits of this byte are dropped, which puts the result on a multiple of 16.
inline constexpr size_t vine_ground_y = 12501;
}

namespace objects_at {
inline constexpr size_t lift_meet_bottom = 23648;
inline constexpr size_t lift_head = 23508;
inline constexpr size_t lift_feet = 23527;
inline constexpr size_t lift_side_right = 23569;
inline constexpr size_t lift_side_left = 23582;
inline constexpr size_t lift_bonk_speed = 23516;
inline constexpr size_t endless_up_high = 18529;
inline constexpr size_t endless_up_low = 18524;
inline constexpr size_t endless_down_high = 18541;
inline constexpr size_t endless_down_low = 18536;
inline constexpr size_t swing_pull = 16334;
inline constexpr size_t lift_sway = 22040;
inline constexpr size_t fall_lift_gravity = 16281;
inline constexpr size_t pulley_pull = 21649;
inline constexpr size_t pulley_stop = 21663;
// Feeds two fields: pulley_top alone, and pulley_rest after R[pulley_rest_extra] is added.
inline constexpr size_t pulley_top = 21598;
inline constexpr size_t pulley_rest_extra = 21609;
inline constexpr size_t rope_break_points = 21934;
inline constexpr size_t pulley_gone = 21573;
inline constexpr size_t cloud_speed = 22104;
inline constexpr size_t spring_first_frames = 24292;
inline constexpr size_t spring_frames = 14630;
inline constexpr size_t spring_depth = 14534;       // four entries
// Compared with the position of each step of the spring ride to decide from which step on the
// boost is allowed.
inline constexpr size_t spring_boost_from = 14578;
inline constexpr size_t spring_speed = 24287;
inline constexpr size_t spring_boost_speed = 14592;
inline constexpr size_t spring_gravity = 24282;
inline constexpr size_t vine_grow = 14708;
inline constexpr size_t vine_height = 14682;
inline constexpr size_t vine_show_height = 14718;
inline constexpr size_t vine_grip_height = 14765;
}

namespace spin_at {
inline constexpr size_t slow = 17503;
inline constexpr size_t fast = 17504;
// The trailing underscore is needed because long is a keyword.
inline constexpr size_t long_ = 17507;
// Both ball counts and spin_steps are held one lower than the number they stand for.
inline constexpr size_t balls = 19869;
inline constexpr size_t long_balls = 19877;
inline constexpr size_t spin_steps = 19810;
inline constexpr size_t spin_first_x = 17541;
inline constexpr size_t spin_first_y = 17548;
inline constexpr size_t ball_reach = 20073;
inline constexpr size_t spin_aim = 20059;
inline constexpr size_t big_heights = 19786;        // two entries after the 0
inline constexpr size_t small_height = 20031;
// 11 x 9 is 99 bytes, 19671 to 19769, and the quadrants start at 19770. A twelfth row would
// therefore read quadrant bytes as distances.
inline constexpr size_t position_table = 19671;     // 11 rows of 9
// The 32 steps that the conversion allows at most use four of these bytes.
inline constexpr size_t quadrants = 19770;          // one byte per eight steps
}

namespace goal_at {
inline constexpr size_t pole_y = 24121;             // five entries each
// Five digits and then, straight after them, their five exponents; entry k of both belongs to
// entry k of pole_y.
inline constexpr size_t pole_digit = 14427;
inline constexpr size_t pole_exponent = 14432;
inline constexpr size_t pole_foot = 12999;
inline constexpr size_t flag_drop_high = 14482;
inline constexpr size_t flag_drop_low = 14475;
inline constexpr size_t flag_bottom = 14462;
inline constexpr size_t pole_count_y = 14468;
inline constexpr size_t points_at_dx = 25958;       // plus R[points_at_dx_extra]
inline constexpr size_t points_at_dx_extra = 25967;
inline constexpr size_t points_at_y = 6613;
inline constexpr size_t pole_land_y = 13026;
inline constexpr size_t time_points = 21314;
inline constexpr size_t tick_every = 21296;
// Digit k pairs with exponent k of the next array, so the two lists have to keep the same order
// and length.
inline constexpr size_t clock_digit[] = {21256, 21262, 21268};
inline constexpr size_t clock_exponent[] = {21251, 21260, 21266};
inline constexpr size_t castle_flag_top = 21345;
inline constexpr size_t firework_gap = 18003;
inline constexpr size_t firework_frames = 21170;    // times R[firework_rounds]
inline constexpr size_t firework_rounds = 21162;
inline constexpr size_t firework_points = 21206;
// Entry k is at spot_x - k. The x values fill 17985 to 17990 and the y values 17991 to 17996, so
// counting upwards from here would read the wrong table.
inline constexpr size_t spot_x = 17990;             // six entries, counted downwards
inline constexpr size_t spot_x_less = 18025;
inline constexpr size_t spot_y = 17996;
inline constexpr size_t castle_wait = 21418;
}

namespace castle_at {
inline constexpr size_t boss_rear_x = 20879;
inline constexpr size_t boss_rear_y = 20901;
inline constexpr size_t boss_step = 20708;
inline constexpr size_t boss_fast_step = 20687;
inline constexpr size_t boss_slow_step = 20758;
inline constexpr size_t boss_face_frames = 20665;
inline constexpr size_t boss_ranges = 20593;        // four entries, also boss_waits
inline constexpr size_t boss_hop_speed = 20822;
inline constexpr size_t boss_defeat_speed = 22394;
inline constexpr size_t flame_first = 17773;
inline constexpr size_t mouth_frames = 20842;
inline constexpr size_t flame_pattern = 20961;      // eight entries
inline constexpr size_t hard_flame_less = 20866;
inline constexpr size_t flame_offset_x = 17921;
inline constexpr size_t flame_offset_y = 17934;
// The normal and the hard flame speed differ in their low bytes alone; this high byte serves both.
inline constexpr size_t flame_speed_high = 21015;   // also hard_flame_speed
inline constexpr size_t flame_speed_low = 20993;
inline constexpr size_t hard_flame_speed_low = 21000;
inline constexpr size_t flame_climb = 17842;
inline constexpr size_t flame_heights = 17837;      // four entries
inline constexpr size_t boss_hits = 17788;
inline constexpr size_t boss_points = 22422;
inline constexpr size_t boss_gone = 20498;
inline constexpr size_t boss_feet_then = 20650;
inline constexpr size_t collapse = 20523;
inline constexpr size_t axe_walk_speed = 24105;
inline constexpr size_t end_stand = 986;
inline constexpr size_t end_scroll_high = 1013;
inline constexpr size_t end_scroll_low = 1008;
inline constexpr size_t end_frames = 1129;
inline constexpr size_t boss_lob_frames = 20785;
}

namespace water_at {
inline constexpr size_t fish_slow = 19542;
inline constexpr size_t fish_fast = 19543;
// A divisor of 256, so a 0 here makes the import fail.
inline constexpr size_t bob_frames_divisor = 19590;
inline constexpr size_t bob_span = 19664;
inline constexpr size_t fish_swarm_cap = 18103;
inline constexpr size_t pulse_frames = 19448;
inline constexpr size_t pulse_max = 19470;
// Must not be 0, and R[pulse_max] must be a multiple of it; shapes_hold tests both before a field
// is filled.
inline constexpr size_t pulse_step = 19463;
inline constexpr size_t sink_frames = 19495;
inline constexpr size_t sink_above = 19516;
inline constexpr size_t swimmer_top = 19398;
inline constexpr size_t turn_chance = 19351;
inline constexpr size_t hard_turn_chance = 19352;
inline constexpr size_t current_side = 14402;
inline constexpr size_t current_pull = 14412;
inline constexpr size_t current_max = 14416;
}

namespace lobbers_at {
// The count begins above 128: the conversion takes 129 off, and a smaller byte makes the import
// fail.
inline constexpr size_t lob_hold_frames = 15044;
inline constexpr size_t lob_rise = 15108;
inline constexpr size_t lob_speed = 15010;
inline constexpr size_t lob_gravity = 15083;
inline constexpr size_t lob_max = 15091;
inline constexpr size_t pace_speed = 19057;
inline constexpr size_t pace_frames = 19053;
inline constexpr size_t chase_frames = 17206;
inline constexpr size_t hard_chase_frames = 17207;
inline constexpr size_t chase_speed = 19074;
inline constexpr size_t jump_from = 19045;
inline constexpr size_t jump_high = 18991;
inline constexpr size_t jump_low = 18997;
inline constexpr size_t low_above = 18999;
inline constexpr size_t jump_through = 18976;
inline constexpr size_t hard_jump_through = 18977;
inline constexpr size_t throw_frames = 18910;
inline constexpr size_t hard_throw_frames = 18911;
}

namespace bullets_at {
// Multiplied, after 1 is added, with the step count and divided by the bullet cap, so three bytes
// together give the longest wait.
inline constexpr size_t cannon_waits = 14794;
inline constexpr size_t hard_cannon_waits = 14795;
inline constexpr size_t cannon_wait_steps = 14847;
inline constexpr size_t bullet_cap = 14802;         // also the divisor of the cannon waits
inline constexpr size_t cannon_near = 14952;
inline constexpr size_t bullet_speed = 14913;
inline constexpr size_t bullet_hidden = 14962;
inline constexpr size_t fly_bullet_speed = 19536;
}

namespace drifters_at {
inline constexpr size_t drift_base = 20277;
inline constexpr size_t drift_scroll = 20278;
inline constexpr size_t drift_fast = 20279;
inline constexpr size_t drift_fast_scroll = 20429;
inline constexpr size_t drift_fast_speed = 20422;
inline constexpr size_t drift_turn = 20368;
inline constexpr size_t drift_leave = 20301;
inline constexpr size_t egg_frames = 17342;
inline constexpr size_t egg_dy = 17428;
inline constexpr size_t egg_high = 17401;
inline constexpr size_t prickler_cap = 17338;
inline constexpr size_t drifter_return = 17365;
inline constexpr size_t drifter_y = 17391;
inline constexpr size_t egg_speed = 17491;
}

namespace lava_at {
inline constexpr size_t lava_start = 17160;
inline constexpr size_t speed_high = 18904;
// The low byte of lava_speed and, with its bits inverted, the size of the random part.
inline constexpr size_t speed_low = 18892;          // also lava_speed_rand
// A single byte from which up to sixteen waits are derived.
inline constexpr size_t waits = 18899;
}

namespace leap_at {
inline constexpr size_t leap_waits = 17588;         // four entries
inline constexpr size_t leap_cap = 17613;
inline constexpr size_t leap_start = 17749;
inline constexpr size_t leap_speed = 17636;
inline constexpr size_t leap_gravity = 20225;
inline constexpr size_t leap_max = 20227;
// Five tables lie end to end from here: sixteen offsets, then standing, slower, faster and
// leap_waits with four bytes each, ending at 17591.
inline constexpr size_t leap_offsets = 17560;       // sixteen entries
inline constexpr size_t standing = 17576;           // four entries each
inline constexpr size_t slower = 17580;
inline constexpr size_t faster = 17584;
inline constexpr size_t leap_fast_from = 17648;
}

namespace swarms_at {
inline constexpr size_t swarm_entry = 17903;
inline constexpr size_t flame_swarm_gap = 17872;
inline constexpr size_t hard_swarm_less = 17880;
}

namespace looks_at {
inline constexpr size_t skid_look_speed = 28718;
inline constexpr size_t walk_look_speed_2 = 13738;
inline constexpr size_t walk_look_frames = 13724;   // three entries
inline constexpr size_t climb_look_up = 13436;      // also climb_look_down
inline constexpr size_t kick_look = 28447;
inline constexpr size_t throw_look_rows = 28542;
inline constexpr size_t grow_start = 12871;
inline constexpr size_t shrink_start = 12889;
// The length n of each of the two step lists: the grow steps are at grow_steps and the shrink
// steps at grow_steps + n.
inline constexpr size_t step_count = 28875;
inline constexpr size_t grow_steps = 28844;         // then the shrink steps
inline constexpr size_t grow_look_step = 28870;
inline constexpr size_t enemy_step = 26758;
inline constexpr size_t swimmer_open_look = 27134;
inline constexpr size_t drifter_aim_look = 27032;
inline constexpr size_t invincible_end_frames = 12136;
inline constexpr size_t bubble_count = 13956;
inline constexpr size_t bubble_right_x = 14115;
inline constexpr size_t bubble_y = 14131;
inline constexpr size_t bubble_waits = 14173;       // two entries
inline constexpr size_t bubble_first = 14318;
// The two rises are directly followed by the two bytes of bubble_waits.
inline constexpr size_t bubble_rise = 14171;        // two entries
inline constexpr size_t bubble_top = 14163;
}

namespace sound_at {
inline constexpr size_t invincible_music_left = 12119;
}

}
