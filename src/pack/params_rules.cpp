/*
 * Refuses a parameter record whose values are each in range but do not fit together, and turns the
 * refusal into a problem of the pack's parameter file. Four checks run one after another and the
 * first broken rule ends them, leaving its message in the Problem they share. The lists are
 * checked first because a later check takes the minimum of one that must not be empty. Speeds are
 * compared through fixed as 16.16 integers, which divides by the denominator and so needs the
 * range check to have passed.
 */
#include "pack/params_rules.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace vorlanth::pack {

namespace {

using params::Params;
using params::refuse;

// The exact 16.16 value of a fraction that has passed the range check.
int64_t fixed(const Fraction& f) { return f.n * 65536 / f.d; }

struct NamedSize {
    std::string_view path;
    size_t size;
};

struct NamedCount {
    std::string_view path;
    uint32_t value;
};

// Holds a reference into the checked record, so an entry must not outlive that record.
struct NamedChance {
    std::string_view path;
    const params::Chance& chance;
};

// An empty list gives false, so emptiness is refused separately, in check_lists_and_looks.
bool any_zero(const std::vector<uint32_t>& values) {
    return std::find(values.begin(), values.end(), 0u) != values.end();
}

// Compares raw byte values, not digits. The cast matters where char is signed: the byte 200 would
// read as -56 and pass as not above 2. An empty string gives false.
bool any_byte_above(const std::string& steps, unsigned char most) {
    for (char c : steps)
        if (static_cast<unsigned char>(c) > most) return true;
    return false;
}

// List lengths, step cycles and the looks' animation steps.
Status check_lists_and_looks(const Params& p, Problem& problem) {
    // Two band speeds call for exactly three jump bands, and no speeds for one.
    if (p.player.jump_bands.size() != p.player.band_speed.size() + 1)
        return refuse(problem, {"player.jump_bands: one jump per band"});

    for (const std::string* cycle : {&p.items.item_rise, &p.enemies.lurker_rise, &p.objects.vine_grow,
                                     &p.water.swimmer_sink, &p.water.current_side, &p.blocks.coin_popup_rise})
        if (cycle->empty()) return refuse(problem, {"an empty step cycle"});

    // The test for less than 1 comes first so that the remainder never divides by 0. A maximum of
    // 12 passes with a step of 4; with a step of 5 the remainder is 2 and it is refused.
    if (p.water.pulse_step < 1 || p.water.pulse_max % p.water.pulse_step != 0)
        return refuse(problem, {"water.pulse_step: not a step to water.pulse_max"});

    const auto& spin = p.spin_bars;
    // Two zeros agree here as well; check_frames refuses spin_steps of 0 later.
    if (spin.spin_positions.size() != spin.spin_steps)
        return refuse(problem, {"spin_bars.spin_positions: one list per angle step"});
    // Each angle's list is held to the larger of the two ball counts: with 6 and 12 balls, 11
    // offsets are refused and 12 or more pass.
    const size_t balls = std::max(spin.spin.balls, spin.spin.long_balls);
    for (const auto& offsets : spin.spin_positions)
        if (offsets.size() < balls) return refuse(problem, {"spin_bars.spin_positions: an offset per ball"});

    // Table order decides which of several empty lists is reported. castle.flame_pattern has to
    // stay in this table because check_bounds dereferences its smallest element.
    const NamedSize lists[] = {
        {"goal.pole_points", p.goal.pole_points.size()},
        {"goal.firework.spots", p.goal.firework.spots.size()},
        {"objects.spring_ride", p.objects.spring_ride.size()},
        {"castle.boss_ranges", p.castle.boss_ranges.size()},
        {"castle.boss_waits", p.castle.boss_waits.size()},
        {"castle.flame_pattern", p.castle.flame_pattern.size()},
        {"lava_jumpers.lava_waits", p.lava_jumpers.lava_waits.size()},
        {"leaping_fish.leap_waits", p.leaping_fish.leap_waits.size()},
        {"leaping_fish.leap_offsets", p.leaping_fish.leap_offsets.size()},
        {"leaping_fish.leap_speeds.standing", p.leaping_fish.leap_speeds.standing.size()},
        {"leaping_fish.leap_speeds.slower", p.leaping_fish.leap_speeds.slower.size()},
        {"leaping_fish.leap_speeds.faster", p.leaping_fish.leap_speeds.faster.size()},
        {"castle.flame_heights", p.castle.flame_heights.size()},
        {"looks.bubble_waits", p.looks.bubble_waits.size()},
        {"looks.bubble_rise", p.looks.bubble_rise.size()},
        {"water.swarm_heights", p.water.swarm_heights.size()},
        {"bullets.bullet_heights", p.bullets.bullet_heights.size()},
    };
    for (const NamedSize& list : lists)
        if (list.size == 0) return refuse(problem, {list.path, ": an empty list"});

    const auto& looks = p.looks;
    // Starts true for an empty walk_look, which is thereby refused with the same message as a step
    // of 0.
    bool step_of_zero = looks.walk_look.empty();
    for (uint32_t step : {looks.climb_look_up, looks.climb_look_down, looks.kick_look, looks.grow_look_step,
                          looks.enemy_step, looks.glow_step, looks.invincible_slow_flash, looks.fire_glow_step})
        step_of_zero = step_of_zero || step == 0;
    for (const auto& band : looks.walk_look) step_of_zero = step_of_zero || band.frames == 0;
    if (step_of_zero) return refuse(problem, {"looks: a step of 0 frames"});

    // Each band must be strictly slower than the one before it, so equal speeds are refused too.
    // The 16.16 values put different denominators on one scale: 3/2 becomes 98304 and 5/4 becomes
    // 81920. A single band passes.
    for (size_t i = 1; i < looks.walk_look.size(); ++i)
        if (fixed(looks.walk_look[i].speed) >= fixed(looks.walk_look[i - 1].speed))
            return refuse(problem, {"looks.walk_look: not from the fastest"});

    // The throw pose's rows are counted in 16 bits with room for one row more.
    if (looks.throw_look_rows > 65534) return refuse(problem, {"looks.throw_look_rows: too many"});
    if (looks.bubble_count < 1 || looks.bubble_count > 8) return refuse(problem, {"looks.bubble_count: not 1 to 8"});
    if (looks.swimmer_open_look > p.water.sink_frames)
        return refuse(problem, {"looks.swimmer_open_look: more than water.sink_frames"});
    if (looks.drifter_aim_look > p.drifters.egg_frames)
        return refuse(problem, {"looks.drifter_aim_look: more than drifters.egg_frames"});
    if (any_byte_above(looks.grow_steps, 2)) return refuse(problem, {"looks.grow_steps: past 2"});
    if (any_byte_above(looks.shrink_steps, 1)) return refuse(problem, {"looks.shrink_steps: past 1"});
    return {};
}

// Frame counts that must not be 0, and ranges in order.
Status check_frames(const Params& p, Problem& problem) {
    // The first zero in table order gives the message, so a further count that must not be 0 needs
    // only an entry with its path.
    const NamedCount frames[] = {
        {"flow.clock_frames", p.flow.clock_frames},
        {"player.side_step_frames", p.player.side_step_frames},
        {"blocks.coin_popup_frames", p.blocks.coin_popup_frames},
        {"flow.area_change_frames", p.flow.area_change_frames},
        {"flow.death_change_frames", p.flow.death_change_frames},
        {"goal.tick_every", p.goal.tick_every},
        {"goal.castle_wait", p.goal.castle_wait},
        {"spin_bars.spin_steps", p.spin_bars.spin_steps},
        {"objects.lift_sway_frames", p.objects.lift_sway_frames},
        {"objects.lift_sway_first", p.objects.lift_sway_first},
        {"enemies.sway_frames", p.enemies.sway_frames},
        {"enemies.fly_bob_frames", p.enemies.fly_bob_frames},
        {"enemies.fly_bob_half", p.enemies.fly_bob_half},
        {"castle.boss_step", p.castle.boss_step},
        {"castle.boss_first_wait", p.castle.boss_first_wait},
        {"castle.boss_face_frames", p.castle.boss_face_frames},
        {"castle.boss_turn_wait", p.castle.boss_turn_wait},
        {"castle.mouth_frames", p.castle.mouth_frames},
        {"castle.boss_feet.first", p.castle.boss_feet.first},
        {"castle.boss_feet.then", p.castle.boss_feet.then},
        {"castle.collapse", p.castle.collapse},
        {"castle.boss_lob_frames", p.castle.boss_lob_frames},
        {"water.bob_frames", p.water.bob_frames},
        {"water.fish_swarm_frames", p.water.fish_swarm_frames},
        {"water.pulse_frames", p.water.pulse_frames},
        {"lobbers.pace_frames", p.lobbers.pace_frames},
        {"lobbers.throw_frames", p.lobbers.throw_frames},
        {"lobbers.hard_throw_frames", p.lobbers.hard_throw_frames},
        {"drifters.egg_frames", p.drifters.egg_frames},
        {"two_players.back_frames", p.two_players.back_frames},
    };
    for (const NamedCount& c : frames)
        if (c.value == 0) return refuse(problem, {c.path, ": 0 frames"});

    if (any_zero(p.castle.boss_waits)) return refuse(problem, {"castle.boss_waits: 0 frames"});
    if (any_zero(p.lava_jumpers.lava_waits)) return refuse(problem, {"lava_jumpers.lava_waits: 0 frames"});
    if (any_zero(p.leaping_fish.leap_waits)) return refuse(problem, {"leaping_fish.leap_waits: 0 frames"});
    if (p.flow.repeat_group == 0) return refuse(problem, {"flow.repeat_group: 0 checks"});
    if (p.player.skid_factor == 0) return refuse(problem, {"player.skid_factor: 0"});

    // A range with equal ends passes, here and in the two ranges below; only a reversed one is
    // refused.
    if (p.bullets.cannon_waits.from > p.bullets.cannon_waits.to)
        return refuse(problem, {"bullets.cannon_waits: from after to"});
    if (p.bullets.hard_cannon_waits.from > p.bullets.hard_cannon_waits.to)
        return refuse(problem, {"bullets.hard_cannon_waits: from after to"});
    if (p.lobbers.lobber_jump.from > p.lobbers.lobber_jump.to)
        return refuse(problem, {"lobbers.lobber_jump: from after to"});
    return {};
}

// The player's collision points.
Status check_body(const Params& p, Problem& problem) {
    const auto& pl = p.player;
    // Tested as unsigned numbers, so that a negative inset fails like a large one.
    auto at_most = [](int64_t v, uint64_t most) { return static_cast<uint64_t>(v) <= most; };
    // The limits are inclusive and depend on his form. An inset of -1 becomes 18446744073709551615
    // in at_most and is refused.
    if (!at_most(pl.head_inset.big, 31) || !at_most(pl.head_inset.big_swimming, 31) ||
        !at_most(pl.head_inset.small, 15))
        return refuse(problem, {"player.head_inset: not on his body"});
    if (!at_most(pl.foot_inset, 7)) return refuse(problem, {"player.foot_inset: not 0 to 7"});
    if (!at_most(pl.side_inset, 7)) return refuse(problem, {"player.side_inset: not 0 to 7"});
    if (pl.side_spacing < 1 || pl.side_spacing > 8) return refuse(problem, {"player.side_spacing: not 1 to 8"});
    // The ceiling of 16 also caps the speeds: as the reach must cover the fastest rise below, no
    // upward speed gathered there can exceed 16 pixels per frame.
    if (pl.head_reach < 1 || pl.head_reach > 16) return refuse(problem, {"player.head_reach: not 1 to 16"});

    // The fastest rise (the most negative upward speed) in whole pixels per frame, rounded
    // up: his head point must reach at least that far, or he could pass through a block.
    int64_t fastest = std::min({fixed(pl.stroke.speed), fixed(pl.current_stroke.speed), fixed(pl.climb_up),
                                fixed(pl.brick_break_speed), fixed(p.enemies.stomp_bounce),
                                fixed(p.enemies.stomp_bounce_low)});
    for (const auto& band : pl.jump_bands) fastest = std::min(fastest, fixed(band.speed));
    // The shift rounds down, which for a negative speed is away from zero. A rise of -4.5 is
    // -294912 and shifts to -5, so 5 pixels are needed; exactly -4 needs only 4.
    const int64_t reach_needed = -(fastest >> 16);
    if (pl.head_reach < reach_needed) return refuse(problem, {"player.head_reach: less than his fastest rise"});
    return {};
}

// Bounds between values, chances and sways.
Status check_bounds(const Params& p, Problem& problem) {
    if (p.camera.lag_x <= p.camera.scroll_x) return refuse(problem, {"camera.lag_x: not right of camera.scroll_x"});

    const Fraction& end_speed = p.blocks.block_coin_end_speed;
    // The remainder tells whether the fraction is whole: 6/2 leaves 0 and passes, 5/2 leaves 1 and
    // is refused.
    if (end_speed.n % end_speed.d != 0) return refuse(problem, {"blocks.block_coin_end_speed: not whole"});

    const int64_t fall_slow = fixed(p.enemies.shell_fall_slow);
    if (fall_slow < 0 || fall_slow > fixed(p.enemies.shell_speed))
        return refuse(problem, {"enemies.shell_fall_slow: not 0 to enemies.shell_speed"});
    if (fixed(p.enemies.unwinged_speed) < 0) return refuse(problem, {"enemies.unwinged_speed: towards him"});

    const auto& pattern = p.castle.flame_pattern;
    // Dereferencing is allowed only because check_lists_and_looks has already refused an empty
    // pattern; min_element would otherwise give the end iterator.
    const uint64_t shortest = *std::min_element(pattern.begin(), pattern.end());
    // Written as a sum of 64-bit numbers, since a subtraction could wrap below 0. With a shortest
    // entry of 20 and a gap of 10, taking off 29 leaves 1 and passes; taking off 30 leaves nothing
    // and is refused.
    if (uint64_t{p.swarms.hard_swarm_less} >= shortest + p.swarms.flame_swarm_gap)
        return refuse(problem, {"swarms.hard_swarm_less: no wait left between flames"});

    const NamedChance chances[] = {
        {"castle.boss_lob_chance", p.castle.boss_lob_chance},
        {"water.turn_chance", p.water.turn_chance},
        {"water.hard_turn_chance", p.water.hard_turn_chance},
        {"lobbers.lobber_high_chance", p.lobbers.lobber_high_chance},
        {"lobbers.long_pass_chance", p.lobbers.long_pass_chance},
        {"lobbers.throw_chance", p.lobbers.throw_chance},
        {"leaping_fish.leap_right_chance", p.leaping_fish.leap_right_chance},
    };
    // A chance of 8 in 8 passes, 9 in 8 does not. A d below 1 is refused whatever n is.
    for (const NamedChance& c : chances)
        if (c.chance.d < 1 || c.chance.n > c.chance.d) return refuse(problem, {c.path, ": not a chance"});

    // The step must be positive, and a sway of exactly one step still passes. The lift's values
    // below follow the same rule.
    const int64_t sway_step = fixed(p.enemies.sway_step);
    if (sway_step <= 0 || fixed(p.enemies.fly_sway) < sway_step)
        return refuse(problem, {"enemies.fly_sway: less than a sway step"});
    const int64_t lift_step = fixed(p.objects.lift_sway_step);
    if (lift_step <= 0 || fixed(p.objects.lift_sway) < lift_step)
        return refuse(problem, {"objects.lift_sway: less than a sway step"});

    for (const auto& step : p.objects.spring_ride)
        if (step.frames == 0) return refuse(problem, {"objects.spring_ride: 0 frames"});
    return {};
}

}

// A refusal goes back unchanged and the remaining checks do not run. check_lists_and_looks has to
// stay before check_bounds, which relies on a flame pattern with entries.
Status check_params_rules(const Params& p, Problem& problem) {
    if (Status s = check_lists_and_looks(p, problem); !s) return s;
    if (Status s = check_frames(p, problem); !s) return s;
    if (Status s = check_body(p, problem); !s) return s;
    return check_bounds(p, problem);
}

Status check_params_member(const PackSource& source, const Params& p, std::string_view params_file) {
    Problem found;
    params::ParamsPath path;
    Status s = params::check_params(p, path, found);
    // Runs only after a passed range check, since the rules divide by the denominators of the
    // fractions.
    if (s) s = check_params_rules(p, found);
    if (s) return {};
    // Any error other than BadParams is handed on as it is, and no file problem is reported for it
    // here.
    if (s.error() != Error::BadParams) return s;
    return report_file_problem(source, params_file, found.text);
}

}
