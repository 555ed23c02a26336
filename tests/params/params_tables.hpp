/*
 * Builds one Params value by hand, group by group, and returns it by value. Each larger block
 * binds a short reference to one member of the Params and assigns through it, so every write lands
 * in the object that is returned. One table is computed instead of typed: the spin bar block calls
 * the helper that works out ball positions with cosine, sine and rounding. The groups don't read
 * each other, so their order is free, and no state outlives a call. Both functions are inline, so
 * several test sources can include the header without clashing definitions.
 */
#pragma once
// The built-in pack's parameters as the format's tables give them, written out field by
// field, independently of src/builtin/params.zon, so that a test can hold the file to them.
#include "params/params.hpp"

#include <cmath>
#include <numbers>

namespace vorlanth::params::testing {

// Ball n of the row for angle step s: 8n pixels out on a circle of 40 steps, step 0
// pointing right, turning clockwise on the screen.
inline std::vector<std::vector<Point>> spin_positions_by_rule() {
    // The result has 40 rows of 7 points, indexed [s][n]. Ball 0 is at (0, 0) in every row, since
    // its distance is 8 * 0.
    std::vector<std::vector<Point>> rows;
    for (int s = 0; s < 40; ++s) {
        // A fresh row for each step; one declared outside the loop would have to be cleared after
        // the move below.
        std::vector<Point> row;
        for (int n = 0; n < 7; ++n) {
            // The 2.0 makes the whole product a double, so s / 40 is not cut to an integer. Step
            // 10 is a quarter turn, where the cosine comes out as a tiny non-zero number that the
            // rounding below brings to 0.
            double angle = 2.0 * std::numbers::pi * s / 40.0;
            // Each ball is rounded from its exact distance, not by adding up rounded steps, so
            // errors don't grow along the row. At s = 5 (45 degrees) ball 1 is 5.66 and rounds to
            // 6, but ball 3 is 16.97 and gives (17, 17), not 18. lround goes to the nearest
            // integer with halves away from zero, so opposite angles mirror each other; a cast
            // would cut toward zero instead. At s = 1, n = 6 the point is (47.41, 7.51), which
            // gives (47, 8).
            row.push_back({std::lround(8.0 * n * std::cos(angle)), std::lround(8.0 * n * std::sin(angle))});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns a complete Params on each call, independent of earlier calls. Nothing is read from disk
// and nothing can be reported as malformed here, unlike the path through read_params.
inline Params builtin_params_from_tables() {
    // A field with no assignment below keeps the default that Params gives it, so a new parameter
    // whose table value differs from that default needs its own line here.
    Params p;

    // The & matters here and in the blocks below: without it the assignments would fill a copy and
    // p would keep its defaults, with no compile error.
    PlayerParams& pl = p.player;
    pl.run_limit = {7, 2};
    pl.walk_limit = {2, 1};
    pl.water_walk_limit = {5, 4};
    pl.auto_walk_limit = {7, 4};
    pl.run_accel = {3, 16};
    pl.walk_accel = {1, 8};
    pl.fast_walk_accel = {5, 32};
    pl.skid_factor = 2;
    pl.air_run_speed = {11, 4};
    pl.fast_walk_speed = {3, 2};
    pl.remember_run_speed = {13, 4};
    pl.turn_speed = {3, 2};
    pl.run_linger = 20;
    // Two entries here stand against three rows in jump_bands, the number of bands that two
    // dividing points give. Adding a band means touching both.
    pl.band_speed = {{5, 4}, {3, 1}};
    pl.jump_bands = {
        {{-25, 4}, {11, 32}, {3, 2}},
        {{-13, 2}, {21, 64}, {3, 2}},
        {{-27, 4}, {5, 16}, {11, 8}},
    };
    pl.stroke = {{-3, 1}, {1, 8}, {1, 8}};
    pl.current_stroke = {{-4, 1}, {1, 8}, {1, 8}};
    pl.max_fall = {7, 1};
    pl.stroke_frames = 20;
    pl.surface_y = 16;
    pl.surface_gravity = {1, 2};
    pl.swim_floor = 200;
    pl.air_control_y = -30;
    pl.head_inset = {3, 10, 3};
    pl.foot_inset = 4;
    pl.side_inset = 5;
    pl.side_spacing = 6;
    pl.head_reach = 16;
    pl.land_depth = 7;
    pl.bonk_speed = {1, 2};
    pl.brick_break_speed = {-5, 4};
    pl.bump_cooldown = 28;
    pl.side_push = 3;
    pl.push_rest = 9;
    pl.grip_from = 0;
    pl.grip_to = 15;
    pl.hang_dx = 4;
    pl.side_step_round = 8;
    pl.side_step_out = 14;
    pl.climb_up = {-1, 1};
    pl.climb_down = {3, 2};
    pl.side_step_frames = 18;
    pl.grip_step_wait = 9;
    pl.grip_edge = 30;
    pl.vine_exit_y = 0;
    pl.vine_out_y = -48;
    // Read as offset and size, all three boxes end at the same bottom: 3 + 29 = 32 and 19 + 13 =
    // 32. A changed top needs its height changed by the same amount to keep that.
    pl.player_boxes = {{5, 3, 6, 29}, {5, 19, 6, 13}, {5, 19, 6, 13}};

    // Filled by position, with no field names, so the order of the numbers is all that ties them
    // to their meaning. Swapping two of them still compiles.
    p.camera = {16, 136, 149, 220, false};

    BlockParams& b = p.blocks;
    b.bounce = {{-5, 2}, {5, 8}, {5, 2}, 3};
    b.bounce_opens = false;
    b.multi_coin_frames = 330;
    b.fragments = {{-9, 2}, {-11, 4}, 14, 13, 3, {7, 4}};
    b.coins_for_life = 45;
    b.coin_points = 30;
    b.brick_points = 15;
    b.block_coin = {3, {-13, 2}, {1, 2}, {7, 1}};
    b.block_coin_end_speed = {7, 1};
    b.coin_popup_frames = 36;
    // Braces make a string of the two bytes 2 and 1. With parentheses, std::string(2, 1) would
    // mean two copies of byte 1. The values are small numbers, not characters to print.
    b.coin_popup_rise = std::string{2, 1};

    ItemParams& it = p.items;
    it.item_rise = std::string{1, 2};
    it.item_rise_px = 24;
    it.item_touch_rise = 7;
    it.item_speed = {19, 16};
    it.item_hop = {7, {-5, 2}, {-13, 8}};
    it.invincible_hop = {{-11, 2}, {3, 8}, {11, 2}, {3, 8}};
    it.object_points = {{8, 15}, {2, 8}, {13, 8}};
    it.object_land_depth = 7;
    it.item_points = 350;
    it.popup = {36, {43, 64}};
    it.popup_count_delay = 12;

    PowerParams& pw = p.power;
    pw.grow_frames = 36;
    pw.fire_frames = 36;
    pw.hurt_freeze = 30;
    pw.hurt_frames = 100;
    pw.invincible_frames = 480;
    pw.death_speed = {-7, 1};
    pw.death_pause = 30;
    pw.death_gravity = {3, 8};
    pw.pit_y = 256;
    pw.death_depth = 300;
    pw.fall_depth = 380;
    pw.max_fireballs = 7;
    pw.fireball = {7, {43, 8}, {2, 1}, {1, 2}, {15, 4}, {-17, 4}};
    pw.fireball_point = {4, 7};
    pw.explosion_frames = 13;

    EnemyParams& e = p.enemies;
    e.enemy_gravity = {3, 8};
    e.enemy_max_fall = {21, 4};
    e.spawn_margin = 56;
    e.group_gap = 34;
    e.despawn.walker = {88, 160};
    e.despawn.shell_walker = {96, 160};
    e.despawn.item = {48, 96};
    // nullopt leaves the second value absent, which is not the same as 0. It matches a null or
    // omitted field in the file, which canonical_value treats alike. The flame and the egg below
    // do the same.
    e.despawn.pipe_lurker = {48, std::nullopt};
    e.despawn.lift = {96, 208};
    e.despawn.boss = {96, 240};
    e.despawn.flame = {32, std::nullopt};
    e.despawn.fish = {136, 160};
    e.despawn.lobber = {120, 160};
    e.despawn.bullet = {40, 160};
    e.despawn.drifter = {104, 160};
    e.despawn.prickler = {93, 160};
    e.despawn.egg = {48, std::nullopt};
    e.despawn.lava_jumper = {24, 160};
    e.gone_below = 32;
    e.enemy_sink_y = 208;
    e.walk_speed = {-11, 16};
    e.expert_walk_speed = {-17, 16};
    e.hopper_walk_speed = {-27, 32};
    e.defeat_hop = {10, {-23, 4}, {-9, 2}, {37, 32}};
    e.bump_walker_rise = 3;
    e.bump_lobber_hop = {-37, 16};
    // Ten numbers told apart only by their place. Some repeat, such as 95, which stands three
    // times, so a shifted entry is easy to overlook.
    e.defeat_points = {55, 135, 95, 95, 85, 115, 145, 95, 155, 115};
    e.bump_points = 120;
    e.stomp_rising = {EnemyKind::hopping_shell_walker, EnemyKind::flying_shell_walker};
    e.stomp_reach = 22;
    e.stomp_bounce = {-13, 2};
    e.stomp_bounce_low = {-37, 8};
    e.low_bounce = {EnemyKind::lobber, EnemyKind::bullet, EnemyKind::drifter, EnemyKind::leaping_fish};
    e.stomp_points = {205, 235, 265, 235};
    e.combo_points = {35, 65, 130, 240, 450, 800};
    e.kick_points = {55, 150};
    e.late_kick = {{8, 700}, {40, 220}};
    e.flat_frames = 54;
    e.shell_rest = 420;
    e.shell_legs = 150;
    e.wake_speed = {3, 2};
    e.expert_shell_rest = 210;
    e.expert_wake_speed = {2, 1};
    e.shell_speed = {13, 2};
    e.shell_fall_slow = {39, 16};
    e.unwinged_speed = {11, 16};
    e.hop_gravity = {3, 8};
    e.hop_speed = {-17, 4};
    e.hop_land_speed = {23, 16};
    e.sway_frames = 12;
    e.sway_step = {3, 16};
    e.fly_sway = {3, 2};
    e.fly_bob_frames = 11;
    e.fly_bob_half = 48;
    e.fly_bob_px = 2;
    e.lurker_rise = std::string{2, 1};
    e.lurker_rise_px = 30;
    e.lurker_rest = 50;
    e.lurker_near = 44;
    e.lurker_body_dy = 14;
    e.fly_pull = {1, 16};
    e.fly_max = {11, 4};

    ObjectParams& o = p.objects;
    o.lift_meet_bottom = 232;
    o.lift_head = 11;
    o.lift_feet = 13;
    o.lift_side = {19, 16};
    o.lift_bonk_speed = {3, 4};
    o.endless_speed = {{-3, 2}, {3, 2}};
    o.loop_top = -24;
    o.loop_bottom = 260;
    o.swing_pull = {1, 16};
    o.swing_max = {7, 2};
    o.lift_sway = {1, 2};
    o.lift_sway_step = {1, 8};
    o.lift_sway_frames = 12;
    o.lift_sway_first = 13;
    o.fall_lift = {{1, 8}, {7, 1}};
    o.pulley_pull = {1, 16};
    o.pulley_max = {5, 2};
    o.pulley_stop = {1, 4};
    o.pulley_top = 48;
    o.pulley_rest = 56;
    o.rope_break = {{7, 32}, {10, 1}};
    o.rope_break_points = 1300;
    o.pulley_gone = 300;
    o.cloud_speed = {15, 8};
    o.spring_catch_dy = 9;
    o.spring_ride = {
        {5, 1, 0, 2, false}, {5, 1, 9, 1, false}, {12, 0, 17, 0, true},
        {3, -4, 9, 0, true}, {3, -2, 1, 0, true}, {1, -1, 0, 0, true},
    };
    o.spring_speed = {-16, 1};
    o.spring_boost_speed = {-21, 1};
    o.spring_gravity = {1, 1};
    // One byte of value 1, not the digit '1', whose byte would be 49.
    o.vine_grow = std::string{1};
    o.vine_height = 138;
    o.vine_show_height = 16;
    o.vine_grip_height = 18;

    SpinBarParams& s = p.spin_bars;
    s.spin = {{1, 4}, {1, 2}, {3, 16}, 5, 7};
    s.spin_steps = 40;
    // The helper's 40 is written out in its own loop and not taken from spin_steps, so a change to
    // the step count has to be made in both places to keep one row per step.
    s.spin_positions = spin_positions_by_rule();
    s.spin_first = {12, 0};
    s.ball_reach = 14;
    s.spin_aim = 0;
    s.spin_heights = {{3, 16}, {19}};

    GoalParams& g = p.goal;
    g.pole_points = {{32, 1200}, {80, 450}, {128, 200}, {160, 50}};
    g.pole_slide = {3, 1};
    g.pole_foot = 162;
    g.flag_drop = {3, 1};
    g.flag_bottom = 146;
    g.pole_count_y = 178;
    g.pole_points_at = {26, 152};
    g.pole_wait = 34;
    // Equal to pole_foot above but a separate field; changing one does not move the other.
    g.pole_land_y = 162;
    g.time_points = 15;
    g.tick_every = 17;
    // Set to empty outright, so the result does not hang on the default in Params. In the
    // canonical form an empty list is "[]", which differs from a field left out.
    g.fireworks_by_clock = {};
    g.castle_flag = {40, {11, 8}};
    g.firework = {50, 38, 120, {{-21, 46}, {8, 28}, {32, 61}}};
    g.castle_wait = 60;

    CastleParams& c = p.castle;
    c.boss_rear = {21, 0};
    c.boss_step = 12;
    c.boss_fast_step = 9;
    c.boss_slow_step = 7;
    c.boss_ranges = {16, 48, 72};
    c.boss_first_wait = 60;
    c.boss_waits = {70, 110, 150};
    c.boss_hop = {9, {-9, 2}, {3, 8}, {10, 1}};
    c.boss_face_frames = 30;
    c.boss_turn_wait = 40;
    c.boss_turn_flame = 50;
    c.flame_first = 120;
    c.mouth_frames = 24;
    c.flame_pattern = {90, 150, 60};
    c.hard_flame_less = 30;
    c.flame_offset = {-26, 18};
    c.flame_speed = {2, 1};
    c.hard_flame_speed = {7, 2};
    c.flame_climb = {3, 4};
    c.flame_heights = {166, 118, 86};
    c.boss_hits = 12;
    c.boss_points = 1800;
    c.boss_defeat_speed = {-21, 32};
    c.boss_fall = {{1, 4}, {10, 1}};
    c.boss_gone = 300;
    c.boss_feet = {45, 20};
    c.boss_lob_frames = 12;
    c.boss_lob_chance = {1, 2};
    c.boss_lob_hold = {0, -16};
    c.collapse = 7;
    c.axe_walk_speed = {19, 16};
    c.end_stand = 40;
    c.end_scroll = {123, 64};
    c.end_frames = 240;

    p.swarms = {16, 24, 30};

    LobberParams& l = p.lobbers;
    l.lob_hold_frames = 38;
    l.lob_rise = {-6, 1};
    l.lob_speed = {11, 8};
    l.lob_gravity = {3, 8};
    l.lob_max = {5, 1};
    l.throw_view = 256;
    l.lob_out_below = 0;
    l.lob_out_above = 64;
    l.pace_speed = {1, 2};
    l.pace_frames = 83;
    l.chase_frames = 600;
    l.hard_chase_frames = 300;
    l.chase_speed = {-13, 16};
    l.lobber_jump = {90, 180};
    l.jump_high = {-7, 1};
    l.jump_low = {-75, 16};
    l.lobber_levels = {160, 128};
    l.lobber_high_chance = {3, 5};
    l.jump_through = 12;
    l.hard_jump_through = 24;
    l.long_pass_chance = {1, 3};
    l.throw_frames = 57;
    l.hard_throw_frames = 41;
    l.throw_chance = {1, 2};
    l.lob_hold = {4, -8};

    BulletParams& bu = p.bullets;
    bu.cannon_waits = {37, 113};
    bu.hard_cannon_waits = {25, 75};
    bu.bullet_cap = 2;
    bu.shot_left = 56;
    bu.cannon_near = 26;
    bu.bullet_speed = {7, 4};
    bu.bullet_hidden = 1;
    bu.bullet_drop = {{3, 8}, {13, 2}};
    bu.fly_bullet_drop = {{3, 16}, {19, 8}};
    bu.fly_bullet_frames = 97;
    bu.fly_bullet_speed = {-19, 8};
    // Even steps of 32 from 40 to 168; swarm_heights further down uses the same spacing from 56 to
    // 152.
    bu.bullet_heights = {40, 72, 104, 136, 168};

    DrifterParams& d = p.drifters;
    d.drift_base = {5, 8};
    d.drift_scroll = {2, 1};
    d.drift_fast = {11, 2};
    d.drift_fast_scroll = 3;
    d.drift_fast_speed = {13, 4};
    d.drift_turn = 72;
    d.drift_leave = {15, 4};
    d.egg_frames = 117;
    d.egg_dy = 19;
    d.egg_high = -40;
    d.prickler_cap = 3;
    d.drifter_return = 3;
    d.drifter_y = 40;
    d.egg = {{-17, 4}, {3, 8}, {19, 4}};

    // Also filled by position, with nested braces for the inner groups; a value moved across a
    // brace changes which group it belongs to.
    p.lava_jumpers = {280, {{5, 16}, {17, 2}}, 40, {61, 97, 139}, {-9, 1}, {3, 2}};

    LeapingFishParams& lf = p.leaping_fish;
    lf.leap_waits = {10, 68, 83};
    lf.leap_cap = 2;
    lf.hard_leap_cap = 5;
    lf.leap_start = 232;
    lf.leap = {{-31, 4}, {3, 16}, {7, 1}};
    lf.leap_offsets = {24, 40, 56, 72, 88};
    lf.leap_right_chance = {1, 3};
    lf.leap_speeds.standing = {{1, 2}, {11, 8}, {13, 8}};
    lf.leap_speeds.slower = {{17, 8}, {19, 8}, {39, 16}};
    lf.leap_speeds.faster = {{11, 4}, {3, 1}, {13, 4}};
    lf.leap_fast_from = {2, 1};
    lf.leap_drop = {{3, 8}, {31, 4}};

    WaterParams& w = p.water;
    w.fish_speed = {{1, 2}, {21, 16}};
    w.bob_frames = 17;
    w.bob_span = 4;
    w.fish_swarm_frames = 90;
    w.fish_swarm_cap = 4;
    w.swarm_heights = {56, 88, 120, 152};
    w.pulse_frames = 15;
    w.pulse_max = 2;
    w.pulse_step = 1;
    // Five bytes, zeros included. The list form keeps them, where building from a plain character
    // pointer would stop at the first zero and leave one byte.
    w.swimmer_sink = std::string{1, 0, 1, 0, 0};
    w.sink_frames = 60;
    w.sink_above = 16;
    w.swimmer_top = 32;
    w.turn_chance = {1, 45};
    w.hard_turn_chance = {2, 45};
    w.current_side = std::string{1, 1, 0, 1, 1, 0, 1};
    w.current_pull = {1, 32};
    w.current_max = {2, 1};

    // A shared starting value for the boxes that are alike: offset 3 and size 10 leave a margin of
    // 3 on each side of a 16 pixel square. Each assignment copies it, so giving one object its own
    // box leaves the others as they are.
    const Box middle{3, 3, 10, 10};
    BoxParams& bx = p.boxes;
    bx.item = middle;
    bx.fireball = {1, 1, 6, 6};
    bx.walker = middle;
    bx.shell_walker = middle;
    bx.pipe_lurker = {4, 2, 8, 14};
    bx.lift_small = {0, 0, 32, 8};
    bx.lift_narrow = {0, 0, 48, 8};
    bx.lift_wide = {0, 0, 64, 8};
    bx.boss_half = {2, 6, 12, 24};
    bx.flame = {2, 1, 12, 6};
    bx.lob = {1, 1, 6, 6};
    bx.lobber = middle;
    bx.bullet = middle;
    bx.drifter = middle;
    bx.prickler = middle;
    bx.lava_jumper = middle;
    bx.leaping_fish = middle;
    bx.fish = middle;

    FlowParams& f = p.flow;
    f.start_still = 10;
    f.area_change_frames = 44;
    f.death_change_frames = 67;
    f.screen_frames = 120;
    f.start_lives = 9;
    f.game_over_frames = 150;
    f.clock_frames = 43;
    f.hurry_at = 40;
    f.pipe_down = {5, 4};
    f.pipe_down_frames = 20;
    f.pipe_walk = {3, 2};
    f.pipe_entry_x = 8;
    f.pipe_exit_x = 8;
    f.pipe_exit_y = 168;
    f.fall_exit_x = 16;
    f.fall_exit_y = -24;
    f.pipe_rise = {{-5, 4}, 128};
    f.vine_entry = {32, 224};
    f.vine_arrive_y = 96;
    f.vine_leave_x = 48;
    f.vine_ground_y = 128;
    f.repeat_group = 2;

    p.two_players.back_frames = 127;

    LookParams& lk = p.looks;
    lk.skid_look_speed = {5, 4};
    lk.walk_look = {{{3, 1}, 4}, {{3, 2}, 5}, {{0, 1}, 10}};
    lk.climb_look_up = 16;
    lk.climb_look_down = 5;
    lk.kick_look = 9;
    lk.throw_look_rows = 14;
    lk.grow_start = 1;
    lk.shrink_start = 1;
    // The first byte is 0, so read as a C string this would look empty; its length of 7 has to
    // come from size().
    lk.grow_steps = std::string{0, 1, 0, 1, 0, 1, 1};
    lk.shrink_steps = std::string{1, 0, 1, 0, 0};
    lk.grow_look_step = 9;
    lk.enemy_step = 15;
    lk.swimmer_open_look = 38;
    lk.drifter_aim_look = 23;
    lk.glow_step = 2;
    lk.invincible_slow_flash = 30;
    lk.invincible_end_frames = 120;
    lk.fire_glow_step = 3;
    lk.bubble_count = 2;
    lk.bubble_at = {1, 11, 0};
    lk.bubble_waits = {13, 20, 27};
    lk.bubble_first = 11;
    lk.bubble_rise = {{5, 8}, {7, 8}, {9, 8}};
    lk.bubble_top = 16;

    // The same number as invincible_end_frames in the looks block, yet set on its own, so the two
    // can drift apart if only one is edited.
    p.sound.invincible_music_left = 120;
    return p;
}

}
