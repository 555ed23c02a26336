/*
 * Works out how each player and live object is to be drawn, by turning game state into look
 * records with a pose, a picture index and drawing flags. A player's pose comes from his mode
 * first and from the general movement rules otherwise, and then glow, throw overlay, blinking and
 * depth are written over it. An object's pose comes from its kind and payload, followed by
 * step-timed pictures, mirroring and depth. Looks carry counters from one call to the next, so the
 * previous look is an input of the new one, and update_poses must run once per game step for the
 * timings to hold.
 */
#include "game/poses.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <limits>

namespace vorlanth::game {

namespace {

using pack::PoseId;

// The small or the big form of a player pose; the pairs lie 10 apart in PoseId order.
PoseId form_pose(PoseId small, bool big) {
    // The sum is made on the raw enum value, so `small` must be a small form that has a big
    // partner; reordering PoseId breaks this without a compile error.
    return big ? static_cast<PoseId>(static_cast<uint8_t>(small) + 10) : small;
}

// ---------------------------------------------------------------------------------------
// Players.

// A player's look showing `pose`: kept with pose_frames and picture_frames + 1 when
// `previous` shows it, else restarted (everything cleared, visible, frame 0).
PlayerLook set_player_pose(const PlayerLook& previous, PoseId pose) {
    if (previous.record.pose == pose) {
        PlayerLook look = previous;
        look.pose_frames = saturating_increment(look.pose_frames);
        look.picture_frames = saturating_increment(look.picture_frames);
        return look;
    }
    // Starting from a fresh look also drops the phase, the latched picture step and the throw
    // overlay; update_player_pose saves the overlay and puts it back.
    PlayerLook look;
    look.record = LookRecord{};
    look.record.pose = pose;
    look.record.visible = true;
    look.pose_frames = 0;
    return look;
}

// Keeps the look when it shows `pose` (its counters go on), else restarts it on that pose.
void keep_or_restart(PlayerLook& look, PoseId pose) { look = set_player_pose(look, pose); }

// Moves to the next picture every n steps: the step is latched when the picture changes, so
// a change of n shows at the next change.
void advance_every(PlayerLook& look, uint32_t n, uint32_t picture_count) {
    // A pose that has just restarted has pose_frames 0 and no latched step yet, so n is used at
    // once. With 4 latched, a picture holds while picture_frames is below 4; if n falls to 2
    // meanwhile, the 4 still counts until the picture changes.
    const uint32_t m = look.pose_frames > 0 ? look.picture_step : n;
    if (look.picture_frames >= m) {
        // The lower bound of 1 on the count keeps the modulo from dividing by zero.
        look.record.frame = static_cast<uint16_t>((look.record.frame + 1u) % std::max<uint32_t>(picture_count, 1));
        look.picture_frames = 0;
        look.picture_step = n;
    } else {
        look.picture_step = m;
    }
}

// The walk step of the speed band that |start_vx| reaches (the last band when none does).
uint32_t walk_step(const pack::Pack& pack, const Player& p) {
    // The first band in list order whose speed is reached wins, so the bands must run from fast to
    // slow. With speeds 3, 1 and 0, a speed of 2 takes the second band; a 0 band in front would
    // hide the others. The result is at least 1.
    const std::vector<params::WalkLookBand>& bands = pack.params.looks.walk_look;
    if (bands.empty()) return 1;
    const Fixed speed = p.start_vx < 0 ? -p.start_vx : p.start_vx;
    for (const params::WalkLookBand& band : bands) {
        if (speed >= fraction_to_fixed(band.speed)) return std::max<uint32_t>(band.frames, 1);
    }
    return std::max<uint32_t>(bands.back().frames, 1);
}

// Exactly one of left and right in the buttons.
bool one_side_held(Buttons b) { return ((b & button_left) != 0) != ((b & button_right) != 0); }

// A player pushing against a wall counts as moving although vx is 0, while holding left and right
// together counts as holding neither.
bool moving(const Player& p) { return p.vx != 0 || one_side_held(p.last_buttons); }

// The picture that a pose shows at index `frame`, or none.
std::optional<uint16_t> picture_at(const pack::Pack& pack, uint16_t look_set, PoseId pose, uint16_t frame) {
    if (!pack.looks) return std::nullopt;
    const pack::Pose* found = pack::get_pose(*pack.looks, pose, look_set);
    if (found == nullptr || found->pictures.empty()) return std::nullopt;
    // The index wraps, so a frame counted over another pose's longer list still finds a picture
    // here.
    return found->pictures[frame % found->pictures.size()];
}

// The number of pictures of a pose in an area's look set: 1 when the pack has no looks or
// the pose is absent or has no pictures.
uint32_t count_pose_pictures(const pack::Pack& pack, uint16_t look_set, PoseId pose) {
    // Answering 1 rather than 0 lets callers use the result as a divisor without a test.
    if (!pack.looks) return 1;
    const pack::Pose* found = pack::get_pose(*pack.looks, pose, look_set);
    if (found == nullptr || found->pictures.empty()) return 1;
    return static_cast<uint32_t>(found->pictures.size());
}

// Swimming switches between two poses over one shared picture index. Phase 2 marks a swimmer at
// rest on the first picture, and phase 0 marks a running stroke. The index is counted over the
// pictures of the swim pose, and the pose to record is picked last, from pose_frames.
void choose_swim_pose(PlayerLook& look, const pack::Area& area, const pack::Pack& pack, const Player& p, bool big,
                      uint32_t n) {
    const PoseId swim = form_pose(PoseId::player_small_swim, big);
    const PoseId kick = form_pose(PoseId::player_small_swim_kick, big);
    // Kept over both poses: the counters go on while the shown one alternates.
    if (look.record.pose == swim || look.record.pose == kick) {
        look.pose_frames = saturating_increment(look.pose_frames);
        look.picture_frames = saturating_increment(look.picture_frames);
    } else {
        look = set_player_pose(look, swim);
    }
    // A nonzero frame keeps the stroke going after its trigger has ended, so the animation runs on
    // until it wraps to picture 0 instead of being cut off.
    const bool stroking = p.since_stroke < pack.params.player.stroke_frames || (p.last_buttons & button_jump) != 0 ||
                          look.record.frame != 0;
    if (stroking) {
        // The first step after rest does not advance; it clears the counter so that the first
        // picture gets its full time before the second one.
        if (look.phase == 2) {
            look.picture_frames = 0;
            look.phase = 0;
        } else {
            advance_every(look, n, count_pose_pictures(pack, area.look_set, swim));
        }
    } else {
        look.record.frame = 0;
        look.picture_frames = 0;
        // The next stroke finds this mark and begins its timing afresh.
        look.phase = 2;
    }
    const uint32_t kick_look = std::max<uint32_t>(pack.params.looks.kick_look, 1);
    // With kick_look 8, pose_frames 0 to 7 take this branch, 8 to 15 the other, 16 to 23 this one
    // again. This works because pose_frames is not reset when the two poses swap.
    if ((look.pose_frames / kick_look) % 2 == 0) {
        const auto a = picture_at(pack, area.look_set, swim, look.record.frame);
        const auto b = picture_at(pack, area.look_set, kick, look.record.frame);
        // The swim pose is recorded when both poses show the same picture at this index; if they
        // differ or either has none, the kick pose is recorded.
        look.record.pose = a && b && *a == *b ? swim : kick;
    } else {
        look.record.pose = swim;
    }
}

// Walks on from the picture already shown. After a fall without a jump (phase 1) or on a throw,
// the current picture is given a whole new step of n before it changes.
void choose_walk_pose(PlayerLook& look, const pack::Area& area, const pack::Pack& pack, const Player& p, bool big,
                      uint32_t n) {
    const PoseId walk = form_pose(PoseId::player_small_walk, big);
    keep_or_restart(look, walk);
    if (look.phase == 1 || p.threw) {
        // The step has to be latched here, since advance_every would otherwise go on with the one
        // from before the fall or throw. With picture_frames at 0 and n at least 1, the call below
        // does not advance in this step.
        look.picture_step = n;
        look.picture_frames = 0;
        look.phase = 0;
    }
    advance_every(look, n, count_pose_pictures(pack, area.look_set, walk));
}

// The climb pose, moving on every climb_look_up steps going up and every climb_look_down
// going down; the first picture while he hangs still.
void choose_climb_pose(PlayerLook& look, const pack::Area& area, const pack::Pack& pack, const Player& p, bool big) {
    const PoseId climb = form_pose(PoseId::player_small_climb, big);
    keep_or_restart(look, climb);
    const uint32_t count = count_pose_pictures(pack, area.look_set, climb);
    if (p.vy < 0) {
        advance_every(look, std::max<uint32_t>(pack.params.looks.climb_look_up, 1), count);
    } else if (p.vy > 0) {
        advance_every(look, std::max<uint32_t>(pack.params.looks.climb_look_down, 1), count);
    } else {
        // Writing the first picture back each time he stops means that climbing on starts from
        // there, not from where he paused.
        look.record.frame = 0;
        look.picture_frames = 0;
    }
}

// The regular choice of a player's pose (walking, skidding, swimming, crouching, standing,
// jumping) and its animation, from `previous`.
PlayerLook select_player_pose(const pack::Area& area, const pack::Pack& pack, const Player& p,
                              const PlayerLook& previous, bool big) {
    PlayerLook look = previous;
    const uint32_t n = walk_step(pack, p);
    // The last term covers the first step off a ledge without a jump: he is no longer on the
    // ground, but is still treated as walking. Both ground tests below then fail, and control
    // reaches choose_walk_pose.
    if (p.on_ground || area.water || (p.was_on_ground && !p.jumped)) {
        // In water, a player who stands on the ground is not swimming and goes through the crouch,
        // skid, stand and walk choices below.
        if (area.water && !p.on_ground) {
            choose_swim_pose(look, area, pack, p, big, n);
            return look;
        }
        if (p.crouching) {
            keep_or_restart(look, form_pose(PoseId::player_small_crouch, big));
            return look;
        }
        if (p.on_ground && (p.vx != 0 || one_side_held(p.last_buttons))) {
            const Fixed speed = p.vx < 0 ? -p.vx : p.vx;
            // Below skid_look_speed, a player whose facing and heading differ keeps the walk pose,
            // so slow turns show no skid.
            if (speed >= fraction_to_fixed(pack.params.looks.skid_look_speed) && p.facing != p.heading) {
                keep_or_restart(look, form_pose(PoseId::player_small_skid, big));
                return look;
            }
        } else if (p.on_ground) {
            keep_or_restart(look, form_pose(PoseId::player_small_stand, big));
            return look;
        }
        choose_walk_pose(look, area, pack, p, big, n);
        return look;
    }
    // In the air.
    const PoseId jump = form_pose(PoseId::player_small_jump, big);
    // Only the big form keeps its crouch in the air; a crouching small player gets the jump or
    // walk pose.
    if (big && p.crouching) {
        keep_or_restart(look, PoseId::player_big_crouch);
    } else if (p.jumped || look.record.pose == jump) {
        keep_or_restart(look, jump);
    } else {
        keep_or_restart(look, form_pose(PoseId::player_small_walk, big));
        // Clearing the counter in each airborne step freezes the walk picture, and
        // choose_walk_pose later reads phase 1 and starts the timing anew.
        look.picture_frames = 0;
        look.phase = 1;  // the picture holds until he lands
    }
    return look;
}

// The general rule: standing still at a start, climbing, the step after a shrink, or the
// regular choice.
void choose_general_pose(PlayerLook& look, const pack::Area& area, const pack::Pack& pack, const Player& p, bool big) {
    // The order of the tests is the priority: standing still beats climbing, which beats the
    // single step after a shrink.
    const params::PowerParams& power = pack.params.power;
    if (p.still_frames > 0 || p.came_back) {
        keep_or_restart(look, form_pose(PoseId::player_small_stand, big));
    } else if (p.climb) {
        choose_climb_pose(look, area, pack, p, big);
    } else if (p.hurt_left > 0 && power.hurt_frames - p.hurt_left == power.hurt_freeze) {
        keep_or_restart(look, PoseId::player_small_jump);
    } else {
        look = select_player_pose(area, pack, p, look, big);
    }
}

// The index into a list of picture steps for a step of `frames` since `start`: one entry
// every grow_look_step steps, the last one held.
uint16_t step_picture(const std::string& steps, uint32_t index) {
    // Each byte of the string is a picture number. With five entries, index 7 is cut to 4 and
    // gives the last one.
    if (steps.empty()) return 0;
    // The cast comes before widening because char may be signed: a byte of 200 would otherwise
    // arrive as 65480.
    return static_cast<uint8_t>(steps[std::min<size_t>(index, steps.size() - 1)]);
}

// Modes with a picture sequence of their own return from the switch. A case that breaks out of it
// hands the choice to choose_general_pose, as happens in the opening steps of growing and
// shrinking and in most goal steps.
void choose_player_pose(PlayerLook& look, const pack::Area& area, const pack::Pack& pack, const Player& p) {
    const params::LookParams& looks = pack.params.looks;
    const uint32_t look_step = std::max<uint32_t>(looks.grow_look_step, 1);
    const bool big = p.power != Power::small;
    switch (mode_of(p)) {
    case PlayerMode::grow: {
        const auto& grow = std::get<GrowMode>(p.mode);
        // The start test also keeps the subtraction below from going under zero. With grow_start 2
        // and a look step of 4, frame 11 gives entry (11 - 2) / 4 = 2. Growing into another power
        // than big keeps the general pose and is shown by the glow.
        if (p.power == Power::big && grow.frames >= looks.grow_start) {
            keep_or_restart(look, PoseId::player_grow);
            look.record.frame = step_picture(looks.grow_steps, (grow.frames - looks.grow_start) / look_step);
            return;
        }
        break;
    }
    case PlayerMode::hurt: {
        const uint32_t frames = std::get<HurtMode>(p.mode).frames;
        // Shrinking has four stretches: the general pose for frames 0 and 1, the big jump up to
        // shrink_start, the listed shrink pictures, then the small jump. With shrink_start 10, a
        // look step of 4 and three entries, frames 10 to 21 show the list and 22 starts the small
        // jump.
        if (frames < looks.shrink_start) {
            if (frames < 2) break;
            keep_or_restart(look, PoseId::player_big_jump);
            return;
        }
        const uint32_t k = (frames - looks.shrink_start) / look_step;
        // Unlike growing, the last entry is not held; running past the list, or an empty list,
        // leads to the small jump pose.
        if (k < looks.shrink_steps.size()) {
            keep_or_restart(look, PoseId::player_shrink);
            look.record.frame = static_cast<uint8_t>(looks.shrink_steps[k]);
        } else {
            keep_or_restart(look, PoseId::player_small_jump);
        }
        return;
    }
    case PlayerMode::dying: keep_or_restart(look, PoseId::player_small_defeated); return;
    case PlayerMode::goal: {
        const GoalStep step = step_of(std::get<GoalMode>(p.mode));
        if (step != GoalStep::slide && step != GoalStep::swung) break;
        const PoseId climb = form_pose(PoseId::player_small_climb, big);
        keep_or_restart(look, climb);
        // The pictures move only while he is really sliding down; at rest, or in the swung step,
        // the first picture is shown.
        if (step == GoalStep::slide && p.vy != 0)
            advance_every(look, std::max<uint32_t>(looks.climb_look_down, 1), count_pose_pictures(pack, area.look_set, climb));
        else
            look.record.frame = 0;
        return;
    }
    default: break;
    }
    choose_general_pose(look, area, pack, p, big);
}

// The glow of a player: growing into fire, or invincible.
void set_player_glow(LookRecord& r, const pack::Area& area, const pack::Pack& pack, const Player& p) {
    // Both fields are cleared first because the record is carried over between steps, and an ended
    // glow would otherwise stay on.
    r.glow = false;
    r.glow_phase = 0;
    const size_t palettes = area.glow_palettes.size();
    // The palette count is the divisor further down, so an area without glow palettes has to leave
    // here.
    if (palettes == 0) return;
    const params::LookParams& looks = pack.params.looks;
    const params::PowerParams& power = pack.params.power;
    if (const GrowMode* grow = mode_as<GrowMode>(p); grow != nullptr && p.power == Power::fire) {
        if (grow->frames < power.fire_frames) {
            // Counts from the second frame, so frames 0 and 1 share the first palette. With a step
            // of 4 and 3 palettes, frames 1 to 4 give phase 0, 5 to 8 give 1, and 13 gives 12 / 4
            // % 3 = 0.
            const uint32_t since = grow->frames == 0 ? 0 : grow->frames - 1;
            r.glow = true;
            r.glow_phase = static_cast<uint8_t>(since / std::max<uint32_t>(looks.fire_glow_step, 1) % palettes);
        }
        // Growing into fire takes precedence over invincibility, even in the frames after its own
        // glow has ended.
        return;
    }
    if (p.invincible_left > 0) {
        const uint32_t t = power.invincible_frames - p.invincible_left;
        // The step changes once invincible_left has come down to invincible_end_frames. The
        // elapsed time t is divided by the new step as a whole, so the phase can jump there: at t
        // = 100, a step of 2 gives 50 and a step of 8 gives 12, before the modulo.
        const uint32_t step = p.invincible_left > looks.invincible_end_frames ? looks.glow_step : looks.invincible_slow_flash;
        r.glow = true;
        r.glow_phase = static_cast<uint8_t>(t / std::max<uint32_t>(step, 1) % palettes);
    }
}

// Builds the new look on a copy and stores it at the end. The pose has to be chosen first, because
// a restart replaces the whole record; the flags written after it therefore apply to kept and
// restarted poses alike.
void update_player_pose(const pack::Area& area, const pack::Pack& pack, Player& p) {
    // The throw overlay outlives a change of pose.
    const uint32_t throw_frames = p.look.throw_frames;
    const PoseId third_pose = p.look.record.third_pose;
    const uint16_t third_frame = p.look.record.third_frame;

    PlayerLook look = p.look;
    choose_player_pose(look, area, pack, p);

    LookRecord& r = look.record;
    r.mirror = p.facing == Side::left;
    const PlayerMode mode = mode_of(p);
    // A player in a pipe or arriving by a climb is marked as behind, and so is one in the closing
    // goal steps below.
    bool behind = mode == PlayerMode::pipe || (p.climb && p.climb->arrival);
    if (mode == PlayerMode::goal) {
        const GoalStep step = step_of(std::get<GoalMode>(p.mode));
        behind = behind || step == GoalStep::count || step == GoalStep::fireworks || step == GoalStep::wait;
    }
    r.behind = behind;
    const GrowMode* grow = mode_as<GrowMode>(p);
    // While he grows, p.power already holds the new power, so the old one decides whether he is
    // shown in fire colours.
    r.fire = (grow ? grow->from : p.power) == Power::fire;
    // Blinks on the parity of the time since the hurt: with hurt_frames 180, hurt_left 179 is
    // shown and 178 is hidden. This must follow the pose choice, since a restart sets visible to
    // true.
    r.visible = p.hurt_left == 0 || (pack.params.power.hurt_frames - p.hurt_left) % 2 == 1;
    set_player_glow(r, area, pack, p);

    look.throw_frames = throw_frames;
    r.third_pose = third_pose;
    r.third_frame = third_frame;
    if (p.threw) {
        // A new throw restarts the overlay even if one is still showing, and its length is the
        // walk step for his start_vx.
        look.throw_frames = walk_step(pack, p);
        r.third_pose = PoseId::player_big_throw;
        r.third_frame = 0;
    }
    if (look.throw_frames > 0) {
        r.third = true;
        // The setting is capped before it is narrowed, as 65536 would otherwise become 0. A player
        // who is not moving gets the largest value instead of the setting.
        r.third_rows = moving(p) ? static_cast<uint16_t>(std::min<uint32_t>(pack.params.looks.throw_look_rows, 0xFFFF))
                                 : std::numeric_limits<uint16_t>::max();
        // Counted down after the flag is set, so a length of 4 shows the overlay in this step and
        // the next three.
        --look.throw_frames;
    } else {
        r.third = false;
        r.third_rows = 0;
    }
    r.second = false;
    p.look = look;
}

// ---------------------------------------------------------------------------------------
// Objects.

// Keeps the look when it shows `pose`, else restarts it on that pose; the picture stays.
void keep(ObjectLook& look, PoseId pose) {
    if (look.record && look.record->pose == pose) {
        look.pose_frames = saturating_increment(look.pose_frames);
        look.picture_frames = saturating_increment(look.picture_frames);
        return;
    }
    // Whichever way this function ends, look.record holds a value; callers dereference it right
    // afterwards without a test.
    look = ObjectLook{};
    LookRecord r;
    r.pose = pose;
    r.visible = true;
    look.record = r;
}

// Ages 0 and 1 both give 0, so an object's first picture does not depend on which of the two it is
// first shown at.
uint32_t age_before(const Object& o) { return o.age == 0 ? 0 : o.age - 1; }

// The clock that animated objects show their pictures by: 0 while the world waits for a
// player who grows, shrinks or dies, so that they show their first picture.
uint32_t picture_clock(const Game& game, const pack::Pack& pack, const Object& o) {
    // One player in play whose mode has reached frame 2 is enough to hold the pictures of the
    // objects that use this clock. Nothing is stored, so afterwards they follow from the age
    // again: with enemy_step 8, age 17 gives 16 / 8 = 2.
    for (size_t i = 0; i < std::min<size_t>(game.player_count, max_players); ++i) {
        const Player& p = game.players[i];
        if (p.presence != Presence::in_play) continue;
        uint32_t frames = 0;
        if (const auto* grow = mode_as<GrowMode>(p)) frames = grow->frames;
        else if (const auto* hurt = mode_as<HurtMode>(p)) frames = hurt->frames;
        else if (const auto* dying = mode_as<DyingMode>(p)) frames = dying->frames;
        else continue;
        if (frames >= 2) return 0;
    }
    return age_before(o) / std::max<uint32_t>(pack.params.looks.enemy_step, 1);
}

// The first tile of kind `used` in the pack's tile list, 0 when there is none.
uint16_t first_used_tile(const pack::Pack& pack) {
    for (size_t t = 0; t < pack.tiles.size(); ++t) {
        if (pack.tiles[t].kind == pack::TileKind::used) return static_cast<uint16_t>(t);
    }
    // A result of 0 can thus mean tile 0 as well as no match, and the caller's comparison treats
    // the two alike.
    return 0;
}

bool beaten(const Object& o) {
    const EnemyPart* enemy = enemy_part(o);
    return enemy != nullptr && enemy->beaten;
}

PoseId defeat_pose(pack::DefeatFigure figure) {
    switch (figure) {
    case pack::DefeatFigure::walker: return PoseId::walker_defeated;
    case pack::DefeatFigure::shell_walker: return PoseId::shell_walker_plain_upside_down;
    case pack::DefeatFigure::armored_shell_walker: return PoseId::shell_walker_armored_upside_down;
    case pack::DefeatFigure::prickler: return PoseId::prickler_defeated;
    case pack::DefeatFigure::drifter: return PoseId::drifter_defeated;
    case pack::DefeatFigure::pulsing_swimmer: return PoseId::pulsing_swimmer_defeated;
    case pack::DefeatFigure::lobber: return PoseId::lobber_defeated;
    }
    // Reached for a value that is not one of the named figures.
    return PoseId::walker_defeated;
}

// The five poses of a shell walker's set: move, shell, legs, upside down, upside down with
// legs; the armored set first, then the edge-turning one, else the plain one.
PoseId shell_pose(const ShellWalker& w, int which) {
    const PoseId first = w.armored ? PoseId::shell_walker_armored_move
                         : w.edge_turning ? PoseId::shell_walker_edge_turning_move
                                          : PoseId::shell_walker_plain_move;
    // `which` must be 0 to 4, in the order given above, and each set's five poses must stay
    // adjacent in PoseId. For a plain walker, 3 is the upside-down pose.
    return static_cast<PoseId>(static_cast<uint8_t>(first) + which);
}

// Holds references only, so it must not outlive the update_poses call that builds it.
struct ObjectPoseContext {
    const Game& game;
    const pack::Pack& pack;
    const pack::Area& area;
};

// An object's look showing `pose`: when `previous` shows that pose its counters go on
// (pose_frames and picture_frames + 1), else it restarts (everything cleared, visible,
// that pose). Then `frame` = counter modulo the pose's picture count.
ObjectLook set_pose(const pack::Pack& pack, uint16_t look_set, const ObjectLook& previous, PoseId pose,
                    uint32_t counter) {
    ObjectLook look = previous;
    keep(look, pose);
    // The picture follows from the counter alone, not from the previous picture: counter 5 with
    // two pictures gives 1. It has to come after keep, which makes sure there is a record.
    look.record->frame = static_cast<uint16_t>(counter % count_pose_pictures(pack, look_set, pose));
    return look;
}

// The first part of an object's look: its pose by kind. False for the kinds without a look.
bool choose_object_pose(ObjectLook& look, const Object& o, const ObjectPoseContext& c) {
    const pack::Pack& pack = c.pack;
    const uint16_t look_set = c.area.look_set;
    const auto animate = [&](PoseId pose) { look = set_pose(pack, look_set, look, pose, picture_clock(c.game, pack, o)); };
    const bool is_beaten = beaten(o);

    switch (kind_of(o)) {
    case ObjectKind::popup:
    case ObjectKind::coin_popup:
    case ObjectKind::bridge:
    case ObjectKind::cannon:
    case ObjectKind::pole_points: return false;
    case ObjectKind::bounce: {
        const auto& b = std::get<Bounce>(o.payload);
        // A bounce outside the map is treated as tile 0, which avoids reading beyond the cells.
        const uint16_t tile = in_map(c.game, b.column, b.row) ? c.game.cells[cell_index(c.game, b.column, b.row)] : 0;
        keep(look, tile == first_used_tile(pack) ? PoseId::set_used : PoseId::set_bumped);
        break;
    }
    case ObjectKind::block_coin: keep(look, PoseId::coin); break;
    case ObjectKind::fragment: keep(look, PoseId::fragment); break;
    case ObjectKind::item: {
        const ItemType type = std::get<Item>(o.payload).item_type;
        // Indexed by the numeric value of ItemType, so the entries must match that enum in order
        // and number.
        static constexpr PoseId poses[] = {PoseId::items_grow, PoseId::items_fire, PoseId::items_invincibility,
                                           PoseId::items_extra_life};
        keep(look, poses[static_cast<size_t>(type)]);
        LookRecord& r = *look.record;
        // Reset here because a kept record still carries the glow of the step before.
        r.glow = false;
        if ((type == ItemType::fire || type == ItemType::invincibility) && !c.area.glow_palettes.empty()) {
            r.glow = true;
            r.glow_phase = static_cast<uint8_t>(age_before(o) / std::max<uint32_t>(pack.params.looks.glow_step, 1) %
                                                c.area.glow_palettes.size());
        }
        break;
    }
    case ObjectKind::fireball:
        keep(look, std::get<Fireball>(o.payload).burst ? PoseId::explosion : PoseId::fireball);
        break;
    case ObjectKind::walker:
        if (is_beaten) keep(look, PoseId::walker_defeated);
        else if (std::get<Walker>(o.payload).flat) keep(look, PoseId::walker_flat);
        else animate(PoseId::walker_move);
        break;
    case ObjectKind::shell_walker: {
        const auto& w = std::get<ShellWalker>(o.payload);
        // The flight poses apply only to a walking shell walker that is not beaten, and they
        // replace the armored and edge-turning variants.
        if (!is_beaten && w.shell == ShellState::walking) {
            switch (w.flight) {
            case Flight::none: animate(shell_pose(w, 0)); break;
            case Flight::hop: animate(PoseId::shell_walker_hop); break;
            case Flight::horizontal: animate(PoseId::shell_walker_horizontal); break;
            case Flight::vertical: animate(PoseId::shell_walker_vertical); break;
            }
        } else if (w.legs && !is_beaten && picture_clock(c.game, pack, o) % 2 == 1) {
            keep(look, shell_pose(w, w.upside_down ? 4 : 2));
        } else {
            keep(look, shell_pose(w, is_beaten || w.upside_down ? 3 : 1));
        }
        break;
    }
    case ObjectKind::pipe_lurker: animate(PoseId::pipe_lurker); break;
    case ObjectKind::lift: keep(look, PoseId::set_lift); break;
    case ObjectKind::spring:
        keep(look, PoseId::spring);
        look.record->frame = std::get<Spring>(o.payload).picture;
        break;
    case ObjectKind::spin_bar: keep(look, PoseId::spin_ball); break;
    case ObjectKind::boss: {
        const auto& boss = std::get<Boss>(o.payload);
        const std::optional<pack::DefeatFigure> figure = current_level(c.game, pack).defeat_figure;
        // When the level names no defeat figure, a turning boss goes on to the two-part drawing
        // below.
        if (boss.defeat == BossDefeat::turning && figure) {
            keep(look, defeat_pose(*figure));
            // set_mirror_and_behind reads this flag to leave the defeat figure unmirrored.
            look.record->second = false;
            break;
        }
        const bool falling = boss.defeat == BossDefeat::falling;
        keep(look, falling ? PoseId::boss_front_defeated : boss.mouth > 0 ? PoseId::boss_front_open : PoseId::boss_front);
        LookRecord& r = *look.record;
        r.second = true;
        r.second_pose = falling ? PoseId::boss_rear_defeated : boss.feet ? PoseId::boss_rear_moved : PoseId::boss_rear;
        r.second_frame = 0;
        const Point rear = pack.params.castle.boss_rear;
        // The rear half changes sides with the facing: an x of 16 gives 16 facing left and -16
        // facing right. The saturating subtraction also copes with the lowest value, whose plain
        // negation would overflow.
        r.second_dx = boss.facing_left ? rear.x : saturating_sub(0, rear.x);
        r.second_dy = rear.y;
        break;
    }
    case ObjectKind::boss_flame: keep(look, PoseId::flame); break;
    case ObjectKind::end_figure: keep(look, PoseId::set_end_figure); break;
    case ObjectKind::lob: keep(look, PoseId::lob); break;
    case ObjectKind::lobber: {
        if (is_beaten) {
            keep(look, PoseId::lobber_defeated);
            break;
        }
        bool holding = false;
        // The link is stored on the lob, by its thrower's serial, so the lobber has to search the
        // live objects for one it still holds.
        for (const Object& other : live_objects(c.game)) {
            const Lob* lob = payload_as<Lob>(other);
            if (lob != nullptr && lob->held && lob->thrower == o.serial) {
                holding = true;
                break;
            }
        }
        animate(holding ? PoseId::lobber_holding : PoseId::lobber_move);
        break;
    }
    case ObjectKind::bullet: keep(look, PoseId::bullet); break;
    case ObjectKind::lava_jumper:
        // A beaten jumper takes the falling pose even while it still moves up.
        keep(look, !is_beaten && o.dy < 0 ? PoseId::lava_jumper_rising : PoseId::lava_jumper_falling);
        break;
    case ObjectKind::leaping_fish:
        keep(look, is_beaten || std::get<LeapingFish>(o.payload).stomped ? PoseId::leaping_fish_defeated
                                                                          : PoseId::leaping_fish_move);
        break;
    case ObjectKind::drifter:
        if (is_beaten) keep(look, PoseId::drifter_defeated);
        else animate(std::get<Drifter>(o.payload).aiming ? PoseId::drifter_throwing : PoseId::drifter_move);
        break;
    case ObjectKind::prickler:
        if (is_beaten) keep(look, PoseId::prickler_defeated);
        else animate(std::get<Prickler>(o.payload).egg ? PoseId::prickler_egg : PoseId::prickler_move);
        break;
    case ObjectKind::fish: {
        const bool fast = std::get<Fish>(o.payload).fast;
        animate(fast ? (is_beaten ? PoseId::fish_fast_defeated : PoseId::fish_fast_move)
                     : (is_beaten ? PoseId::fish_slow_defeated : PoseId::fish_slow_move));
        break;
    }
    case ObjectKind::pulsing_swimmer: {
        const auto& s = std::get<PulsingSwimmer>(o.payload);
        const uint32_t sink = pack.params.water.sink_frames;
        const uint32_t open = pack.params.looks.swimmer_open_look;
        // With sink_frames 32 and swimmer_open_look 8, it is open for sink_steps 25 to 32. The
        // 64-bit signed difference lets an open time longer than the sinking give a negative bound
        // instead of wrapping.
        const bool opened = s.sinking && int64_t{sink} - open < int64_t{s.sink_steps} && s.sink_steps <= sink;
        keep(look, is_beaten ? PoseId::pulsing_swimmer_defeated
                   : opened  ? PoseId::pulsing_swimmer_open
                             : PoseId::pulsing_swimmer_closed);
        break;
    }
    case ObjectKind::flag: keep(look, PoseId::flag); break;
    case ObjectKind::castle_flag: keep(look, PoseId::castle_flag); break;
    case ObjectKind::firework: keep(look, PoseId::firework); break;
    case ObjectKind::climbing_vine:
        keep(look, PoseId::vine_top);
        // Written in each step because a kept record retains its old visibility; the vine top
        // appears once the vine is tall enough.
        look.record->visible = std::get<ClimbingVine>(o.payload).height >= pack.params.objects.vine_show_height;
        break;
    }
    return true;
}

// The picture of the kinds whose pictures follow the pose's own step.
void time_pictures(ObjectLook& look, const Object& o, const pack::Pack& pack, uint16_t look_set) {
    if (!pack.looks) return;
    LookRecord& r = *look.record;
    const pack::Pose* pose = pack::get_pose(*pack.looks, r.pose, look_set);
    // Without a step or pictures, the frame chosen earlier stays as it is, and both divisors below
    // are nonzero.
    if (pose == nullptr || pose->step == 0 || pose->pictures.empty()) return;
    // An explosion is timed from its own start because the fireball already has an age. With a
    // step of 4 and three pictures, a burst at age 10 would otherwise begin at 9 / 4 % 3 = 2, the
    // last picture.
    const uint32_t m = r.pose == PoseId::explosion ? look.pose_frames : age_before(o);
    r.frame = static_cast<uint16_t>(m / pose->step % pose->pictures.size());
}

// Whether the object is drawn mirrored and behind the tiles.
void set_mirror_and_behind(LookRecord& r, const Object& o, const pack::Pack& pack) {
    // An object without sideways speed counts as facing right and is not mirrored by this rule.
    const bool left = o.dx < 0;
    switch (kind_of(o)) {
    case ObjectKind::walker: r.mirror = !std::get<Walker>(o.payload).flat && left; break;
    case ObjectKind::shell_walker: r.mirror = std::get<ShellWalker>(o.payload).shell == ShellState::walking && left; break;
    case ObjectKind::boss_flame:
    case ObjectKind::bullet:
    case ObjectKind::prickler: r.mirror = left; break;
    case ObjectKind::drifter: r.mirror = std::get<Drifter>(o.payload).turned; break;
    case ObjectKind::boss:
        // Facing right it is mirrored; turned into its defeat figure (no rear half) never.
        r.mirror = r.second && !std::get<Boss>(o.payload).facing_left;
        break;
    default: r.mirror = false; break;
    }
    switch (kind_of(o)) {
    case ObjectKind::pipe_lurker:
    case ObjectKind::castle_flag: r.behind = true; break;
    case ObjectKind::bullet: {
        const bool stomped = std::get<Bullet>(o.payload).stomped;
        // With bullet_hidden 10, an unstomped bullet is behind at ages 2 to 11. The age >= 2 test
        // must come first so that the subtraction does not go below zero.
        r.behind = !stomped && o.age >= 2 && o.age - 2 < pack.params.bullets.bullet_hidden;
        break;
    }
    default: r.behind = false; break;
    }
}

void update_object_pose(Object& o, const ObjectPoseContext& c) {
    ObjectLook look = o.look;
    if (!choose_object_pose(look, o, c)) {
        // Replacing the look leaves it without a record, and returning here keeps the steps below
        // from dereferencing an empty one.
        o.look = ObjectLook{};
        return;
    }
    // Runs after the pose choice because it looks up the step of the chosen pose and overwrites
    // the picture set with it.
    if (rules_of(kind_of(o)).step_timed) time_pictures(look, o, c.pack, c.area.look_set);
    set_mirror_and_behind(*look.record, o, c.pack);
    o.look = look;
}

}

// Each call advances the counters by one, so a second call in the same game step would speed up
// walking, blinking overlays and other counted pictures.
void update_poses(Game& game, const pack::Pack& pack) {
    const pack::Area& area = current_area(game, pack);
    for (size_t i = 0; i < std::min<size_t>(game.player_count, max_players); ++i)
        update_player_pose(area, pack, game.players[i]);
    const ObjectPoseContext context{game, pack, area};
    // The order of the objects does not matter: each update writes only its own look and reads
    // other objects' payloads, not their looks.
    for (Object& o : live_objects(game)) update_object_pose(o, context);
}

}
