#include "import/params_rom.hpp"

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
// Offsets. One block per section; each offset is named for the field it feeds. An offset
// that feeds fields of several sections stands once, in the shared block, named for the
// first field it feeds.

namespace shared_at {
constexpr size_t frame_unit = 280;          // T - 1
constexpr size_t points_table = 1224;       // P(1) to P(11)
constexpr size_t box_table = 25101;         // boxes of read_rom_box
constexpr size_t heights_less_16 = 18082;   // swarm_heights, bullet_heights
constexpr size_t enemy_gravity = 16244;     // also bullets.bullet_drop.gravity
constexpr size_t enemy_max_fall = 16293;    // the top speed of most falls
constexpr size_t hop_gravity = 16291;       // also invincible_hop, lava, leap and fly-bullet falls
constexpr size_t rope_break_gravity = 16252;  // also drifters.egg.gravity
constexpr size_t boss_gravity = 16285;      // boss_hop and boss_fall
constexpr size_t boss_fall_max = 16287;     // also objects.fall_lift.max
constexpr size_t swing_max = 16348;         // also objects.pulley_max
constexpr size_t hop_speed = 24975;         // also items.invincible_hop.speed
constexpr size_t hop_land_to = 24958;       // hop_land_speed = R[to] - R[from]
constexpr size_t hop_land_from = 24956;
constexpr size_t defeat_hop_speed = 24658;  // also items.item_hop.speed
constexpr size_t defeat_hop_water_speed = 24665;
constexpr size_t climb_down_high = 13404;   // also goal.pole_slide
constexpr size_t climb_down_low = 13407;
constexpr size_t side_step_frames = 13321;  // also goal.pole_wait
constexpr size_t remember_run_speed = 13733;  // also the first walk_look band
constexpr size_t shell_rest = 23010;        // also flat_frames
constexpr size_t sway_frames = 19292;       // also lift_sway_frames and lift_sway_first
constexpr size_t fish_swarm_frames = 18182; // also bullets.fly_bullet_frames
constexpr size_t popup_frames = 23077;      // also popup_count_delay
constexpr size_t boss_first_wait = 17780;   // also boss_feet.first
constexpr size_t boss_turn_wait = 20692;    // also boss_turn_flame
constexpr size_t lob_hold_x = 15136;        // castle.boss_lob_hold and lobbers.lob_hold
constexpr size_t lob_hold_y = 15151;
constexpr size_t pipe_exit_x = 4392;        // also flow.vine_entry.x
constexpr size_t pipe_exit_y = 4404;        // also flow.vine_entry.y
}

namespace player_at {
constexpr size_t run_limit = 13395;
constexpr size_t walk_limit = 13396;
constexpr size_t water_walk_limit = 13397;
constexpr size_t auto_walk_limit = 13398;
constexpr size_t air_run_speed = 13624;
constexpr size_t fast_walk_speed = 13665;
constexpr size_t turn_speed = 13767;
constexpr size_t run_accel = 13399;
constexpr size_t walk_accel = 13400;
constexpr size_t fast_walk_accel = 13401;
constexpr size_t run_linger = 13674;
constexpr size_t stroke_frames = 13489;
constexpr size_t bump_cooldown = 15710;
constexpr size_t push_rest = 24439;
constexpr size_t grip_step_wait = 13146;
constexpr size_t band_speed = 13519;        // four entries, 5 bytes apart
constexpr size_t band_speed_stride = 5;
constexpr size_t jump_speed_high = 13378;   // five bands, then stroke and current_stroke
constexpr size_t jump_speed_low = 13385;
constexpr size_t jump_held_gravity = 13364;
constexpr size_t jump_fall_gravity = 13371;
constexpr size_t max_fall = 16239;
constexpr size_t surface_gravity = 13234;
constexpr size_t bonk_speed = 23811;
constexpr size_t brick_break_speed = 15904;
constexpr size_t climb_up_high = 13403;
constexpr size_t climb_up_low = 13406;
constexpr size_t surface_y = 13591;
constexpr size_t swim_floor = 12556;
constexpr size_t air_control_y = 12421;
constexpr size_t vine_exit_y = 24209;
constexpr size_t vine_out_y = 12766;
constexpr size_t head_inset_big = 25564;
constexpr size_t head_inset_big_swimming = 25571;
constexpr size_t head_inset_small = 25578;
constexpr size_t foot_inset = 25537;
constexpr size_t side_inset = 25539;
constexpr size_t side_spacing = 25567;
constexpr size_t land_depth = 23882;
constexpr size_t side_push = 24437;
constexpr size_t grip_from = 24129;
constexpr size_t grip_to = 24133;
constexpr size_t hang_dx = 24118;
constexpr size_t side_step_round = 13271;
constexpr size_t side_step_out = 13272;
constexpr size_t grip_edge = 24234;
constexpr size_t box_big = 25101;
constexpr size_t box_small = 25105;
constexpr size_t box_crouching = 25109;
}

namespace camera_at {
constexpr size_t scroll_x = 12214;
constexpr size_t lag_x = 12238;
constexpr size_t hold_right = 12365;        // less R[hold_right_from]
constexpr size_t hold_right_from = 12357;
}

namespace blocks_at {
constexpr size_t bounce_speed = 15804;
constexpr size_t bounce_gravity = 16311;
constexpr size_t bounce_max = 16304;
constexpr size_t bounce_end_depth = 16086;
constexpr size_t multi_coin_frames = 15682;
constexpr size_t fragment_top_speed = 15996;
constexpr size_t fragment_low_speed = 15969;
constexpr size_t fragment_low_dy = 15992;
constexpr size_t fragment_side_speed = 15959;
constexpr size_t coins_for_life = 15395;
constexpr size_t coin_points = 15411;
constexpr size_t brick_points = 15908;
constexpr size_t block_coin_dx = 15217;
constexpr size_t block_coin_speed = 15229;
constexpr size_t block_coin_gravity = 15327;
constexpr size_t block_coin_max = 15331;
constexpr size_t block_coin_end_speed = 15347;
constexpr size_t coin_popup_frames = 15311;
}

namespace items_at {
constexpr size_t item_rise = 15558;
constexpr size_t item_rise_px = 15568;
constexpr size_t item_touch_rise = 15589;
constexpr size_t item_speed = 15572;
constexpr size_t object_points_x = 25557;   // foot, left, right
constexpr size_t object_points_y = 25585;
constexpr size_t object_land_depth = 24701;
constexpr size_t item_points = 22548;
constexpr size_t popup_rise = 1347;
constexpr size_t popup_count_from = 1263;
}

namespace power_at {
constexpr size_t grow_frames = 12878;
constexpr size_t fire_frames = 12945;
constexpr size_t hurt_freeze = 12893;
constexpr size_t death_pause = 12925;
constexpr size_t hurt_frames = 22858;
constexpr size_t invincible_frames = 22567;
constexpr size_t explosion_frames = 27940;
constexpr size_t death_speed = 22894;
constexpr size_t death_gravity = 13264;
constexpr size_t pit_y = 12684;
constexpr size_t death_depth = 12693;
constexpr size_t fall_depth = 12727;
constexpr size_t max_fireballs = 13897;
constexpr size_t fireball_dx = 13994;
constexpr size_t fireball_speed = 13975;
constexpr size_t fireball_down_speed = 14020;
constexpr size_t fireball_gravity = 14036;
constexpr size_t fireball_max = 14040;
constexpr size_t fireball_bounce = 25073;
constexpr size_t fireball_point_x = 25562;
constexpr size_t fireball_point_y = 25590;
}

namespace enemies_at {
constexpr size_t fly_pull = 16265;
constexpr size_t fly_max = 16273;
constexpr size_t walk_speed = 17180;
constexpr size_t expert_walk_speed = 17181;
constexpr size_t hopper_walk_speed = 18406;
constexpr size_t wake_speed = 18916;
constexpr size_t expert_wake_speed = 18918;
constexpr size_t shell_speed = 22623;
constexpr size_t shell_fall_slow = 18915;
constexpr size_t unwinged_speed = 22625;
constexpr size_t fly_sway = 19286;
constexpr size_t stomp_bounce = 23042;
constexpr size_t stomp_bounce_low = 22975;
constexpr size_t bump_lobber_hop = 24994;
constexpr size_t defeat_hop_side_speed = 24527;
constexpr size_t spawn_margin = 16761;
constexpr size_t group_gap = 18297;
constexpr size_t gone_below = 27571;
constexpr size_t enemy_sink_y = 24943;
constexpr size_t stomp_reach = 22809;
constexpr size_t fly_bob_px = 19260;
constexpr size_t lurker_near = 21474;
constexpr size_t lurker_rise_px = 18343;
constexpr size_t flat_frames_less = 19196;
constexpr size_t expert_shell_rest = 23011;
constexpr size_t shell_legs = 27126;
constexpr size_t fly_bob_frames = 19264;
constexpr size_t fly_bob_half = 19270;
constexpr size_t lurker_rest = 21526;
constexpr size_t lurker_rise = 18328;
constexpr size_t despawn_left = 22176;
constexpr size_t despawn_left_less = 22174;
constexpr size_t despawn_right = 22190;
constexpr size_t defeat_points_walker = 22475;
constexpr size_t defeat_points_lobber = 22469;
constexpr size_t defeat_points_other = 22461;
constexpr size_t stomp_points_lobber = 22902;
constexpr size_t stomp_points_bullet = 22901;  // also leaping_fish
constexpr size_t stomp_points_drifter = 22903;
constexpr size_t bump_points = 24615;
constexpr size_t kick_points_first = 22774;
constexpr size_t late_kick_count = 22783;
constexpr size_t late_kick_points = 22690;
constexpr size_t stomp_rising_from = 22802;
constexpr size_t low_bounce_numbers[] = {22920, 22924, 22928, 22932, 22937, 22942, 22947};
}

namespace boxes_at {
constexpr size_t item = 25113;
constexpr size_t fireball = 25129;
constexpr size_t walker = 25137;
constexpr size_t lift_small = 25117;
constexpr size_t lift_narrow_k = 18492;
constexpr size_t lift_wide_k = 18506;
constexpr size_t boss_half = 25141;
constexpr size_t flame = 25133;
constexpr size_t lobber = 25145;
}

namespace flow_at {
constexpr size_t area_change_frames = 4155;  // plus 14; death_change_frames plus 15
constexpr size_t screen_frames = 2230;
constexpr size_t game_over_frames = 1764;
constexpr size_t start_lives = 4218;
constexpr size_t clock_frames = 14231;
constexpr size_t pipe_down_frames = 24331;
constexpr size_t repeat_group = 16665;
constexpr size_t pipe_down = 12790;
constexpr size_t pipe_walk = 12848;
constexpr size_t pipe_rise_speed = 12465;
constexpr size_t pipe_rise_to = 12472;
constexpr size_t pipe_entry_x = 4391;
constexpr size_t fall_exit_x = 4393;
constexpr size_t fall_exit_index = 4395;
constexpr size_t fall_exit_y = 4396;         // eight entries, by R[fall_exit_index]
constexpr size_t vine_arrive_y = 12486;
constexpr size_t vine_leave_x = 12512;
constexpr size_t vine_ground_y = 12501;
}

namespace objects_at {
constexpr size_t lift_meet_bottom = 23648;
constexpr size_t lift_head = 23508;
constexpr size_t lift_feet = 23527;
constexpr size_t lift_side_right = 23569;
constexpr size_t lift_side_left = 23582;
constexpr size_t lift_bonk_speed = 23516;
constexpr size_t endless_up_high = 18529;
constexpr size_t endless_up_low = 18524;
constexpr size_t endless_down_high = 18541;
constexpr size_t endless_down_low = 18536;
constexpr size_t swing_pull = 16334;
constexpr size_t lift_sway = 22040;
constexpr size_t fall_lift_gravity = 16281;
constexpr size_t pulley_pull = 21649;
constexpr size_t pulley_stop = 21663;
constexpr size_t pulley_top = 21598;
constexpr size_t pulley_rest_extra = 21609;
constexpr size_t rope_break_points = 21934;
constexpr size_t pulley_gone = 21573;
constexpr size_t cloud_speed = 22104;
constexpr size_t spring_first_frames = 24292;
constexpr size_t spring_frames = 14630;
constexpr size_t spring_depth = 14534;       // four entries
constexpr size_t spring_boost_from = 14578;
constexpr size_t spring_speed = 24287;
constexpr size_t spring_boost_speed = 14592;
constexpr size_t spring_gravity = 24282;
constexpr size_t vine_grow = 14708;
constexpr size_t vine_height = 14682;
constexpr size_t vine_show_height = 14718;
constexpr size_t vine_grip_height = 14765;
}

namespace spin_at {
constexpr size_t slow = 17503;
constexpr size_t fast = 17504;
constexpr size_t long_ = 17507;
constexpr size_t balls = 19869;
constexpr size_t long_balls = 19877;
constexpr size_t spin_steps = 19810;
constexpr size_t spin_first_x = 17541;
constexpr size_t spin_first_y = 17548;
constexpr size_t ball_reach = 20073;
constexpr size_t spin_aim = 20059;
constexpr size_t big_heights = 19786;        // two entries after the 0
constexpr size_t small_height = 20031;
constexpr size_t position_table = 19671;     // 11 rows of 9
constexpr size_t quadrants = 19770;          // one byte per eight steps
}

namespace goal_at {
constexpr size_t pole_y = 24121;             // five entries each
constexpr size_t pole_digit = 14427;
constexpr size_t pole_exponent = 14432;
constexpr size_t pole_foot = 12999;
constexpr size_t flag_drop_high = 14482;
constexpr size_t flag_drop_low = 14475;
constexpr size_t flag_bottom = 14462;
constexpr size_t pole_count_y = 14468;
constexpr size_t points_at_dx = 25958;       // plus R[points_at_dx_extra]
constexpr size_t points_at_dx_extra = 25967;
constexpr size_t points_at_y = 6613;
constexpr size_t pole_land_y = 13026;
constexpr size_t time_points = 21314;
constexpr size_t tick_every = 21296;
constexpr size_t clock_digit[] = {21256, 21262, 21268};
constexpr size_t clock_exponent[] = {21251, 21260, 21266};
constexpr size_t castle_flag_top = 21345;
constexpr size_t firework_gap = 18003;
constexpr size_t firework_frames = 21170;    // times R[firework_rounds]
constexpr size_t firework_rounds = 21162;
constexpr size_t firework_points = 21206;
constexpr size_t spot_x = 17990;             // six entries, counted downwards
constexpr size_t spot_x_less = 18025;
constexpr size_t spot_y = 17996;
constexpr size_t castle_wait = 21418;
}

namespace castle_at {
constexpr size_t boss_rear_x = 20879;
constexpr size_t boss_rear_y = 20901;
constexpr size_t boss_step = 20708;
constexpr size_t boss_fast_step = 20687;
constexpr size_t boss_slow_step = 20758;
constexpr size_t boss_face_frames = 20665;
constexpr size_t boss_ranges = 20593;        // four entries, also boss_waits
constexpr size_t boss_hop_speed = 20822;
constexpr size_t boss_defeat_speed = 22394;
constexpr size_t flame_first = 17773;
constexpr size_t mouth_frames = 20842;
constexpr size_t flame_pattern = 20961;      // eight entries
constexpr size_t hard_flame_less = 20866;
constexpr size_t flame_offset_x = 17921;
constexpr size_t flame_offset_y = 17934;
constexpr size_t flame_speed_high = 21015;   // also hard_flame_speed
constexpr size_t flame_speed_low = 20993;
constexpr size_t hard_flame_speed_low = 21000;
constexpr size_t flame_climb = 17842;
constexpr size_t flame_heights = 17837;      // four entries
constexpr size_t boss_hits = 17788;
constexpr size_t boss_points = 22422;
constexpr size_t boss_gone = 20498;
constexpr size_t boss_feet_then = 20650;
constexpr size_t collapse = 20523;
constexpr size_t axe_walk_speed = 24105;
constexpr size_t end_stand = 986;
constexpr size_t end_scroll_high = 1013;
constexpr size_t end_scroll_low = 1008;
constexpr size_t end_frames = 1129;
constexpr size_t boss_lob_frames = 20785;
}

namespace water_at {
constexpr size_t fish_slow = 19542;
constexpr size_t fish_fast = 19543;
constexpr size_t bob_frames_divisor = 19590;
constexpr size_t bob_span = 19664;
constexpr size_t fish_swarm_cap = 18103;
constexpr size_t pulse_frames = 19448;
constexpr size_t pulse_max = 19470;
constexpr size_t pulse_step = 19463;
constexpr size_t sink_frames = 19495;
constexpr size_t sink_above = 19516;
constexpr size_t swimmer_top = 19398;
constexpr size_t turn_chance = 19351;
constexpr size_t hard_turn_chance = 19352;
constexpr size_t current_side = 14402;
constexpr size_t current_pull = 14412;
constexpr size_t current_max = 14416;
}

namespace lobbers_at {
constexpr size_t lob_hold_frames = 15044;
constexpr size_t lob_rise = 15108;
constexpr size_t lob_speed = 15010;
constexpr size_t lob_gravity = 15083;
constexpr size_t lob_max = 15091;
constexpr size_t pace_speed = 19057;
constexpr size_t pace_frames = 19053;
constexpr size_t chase_frames = 17206;
constexpr size_t hard_chase_frames = 17207;
constexpr size_t chase_speed = 19074;
constexpr size_t jump_from = 19045;
constexpr size_t jump_high = 18991;
constexpr size_t jump_low = 18997;
constexpr size_t low_above = 18999;
constexpr size_t jump_through = 18976;
constexpr size_t hard_jump_through = 18977;
constexpr size_t throw_frames = 18910;
constexpr size_t hard_throw_frames = 18911;
}

namespace bullets_at {
constexpr size_t cannon_waits = 14794;
constexpr size_t hard_cannon_waits = 14795;
constexpr size_t cannon_wait_steps = 14847;
constexpr size_t bullet_cap = 14802;         // also the divisor of the cannon waits
constexpr size_t cannon_near = 14952;
constexpr size_t bullet_speed = 14913;
constexpr size_t bullet_hidden = 14962;
constexpr size_t fly_bullet_speed = 19536;
}

namespace drifters_at {
constexpr size_t drift_base = 20277;
constexpr size_t drift_scroll = 20278;
constexpr size_t drift_fast = 20279;
constexpr size_t drift_fast_scroll = 20429;
constexpr size_t drift_fast_speed = 20422;
constexpr size_t drift_turn = 20368;
constexpr size_t drift_leave = 20301;
constexpr size_t egg_frames = 17342;
constexpr size_t egg_dy = 17428;
constexpr size_t egg_high = 17401;
constexpr size_t prickler_cap = 17338;
constexpr size_t drifter_return = 17365;
constexpr size_t drifter_y = 17391;
constexpr size_t egg_speed = 17491;
}

namespace lava_at {
constexpr size_t lava_start = 17160;
constexpr size_t speed_high = 18904;
constexpr size_t speed_low = 18892;          // also lava_speed_rand
constexpr size_t waits = 18899;
}

namespace leap_at {
constexpr size_t leap_waits = 17588;         // four entries
constexpr size_t leap_cap = 17613;
constexpr size_t leap_start = 17749;
constexpr size_t leap_speed = 17636;
constexpr size_t leap_gravity = 20225;
constexpr size_t leap_max = 20227;
constexpr size_t leap_offsets = 17560;       // sixteen entries
constexpr size_t standing = 17576;           // four entries each
constexpr size_t slower = 17580;
constexpr size_t faster = 17584;
constexpr size_t leap_fast_from = 17648;
}

namespace swarms_at {
constexpr size_t swarm_entry = 17903;
constexpr size_t flame_swarm_gap = 17872;
constexpr size_t hard_swarm_less = 17880;
}

namespace looks_at {
constexpr size_t skid_look_speed = 28718;
constexpr size_t walk_look_speed_2 = 13738;
constexpr size_t walk_look_frames = 13724;   // three entries
constexpr size_t climb_look_up = 13436;      // also climb_look_down
constexpr size_t kick_look = 28447;
constexpr size_t throw_look_rows = 28542;
constexpr size_t grow_start = 12871;
constexpr size_t shrink_start = 12889;
constexpr size_t step_count = 28875;
constexpr size_t grow_steps = 28844;         // then the shrink steps
constexpr size_t grow_look_step = 28870;
constexpr size_t enemy_step = 26758;
constexpr size_t swimmer_open_look = 27134;
constexpr size_t drifter_aim_look = 27032;
constexpr size_t invincible_end_frames = 12136;
constexpr size_t bubble_count = 13956;
constexpr size_t bubble_right_x = 14115;
constexpr size_t bubble_y = 14131;
constexpr size_t bubble_waits = 14173;       // two entries
constexpr size_t bubble_first = 14318;
constexpr size_t bubble_rise = 14171;        // two entries
constexpr size_t bubble_top = 14163;
}

namespace sound_at {
constexpr size_t invincible_music_left = 12119;
}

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
