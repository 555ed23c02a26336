#pragma once
// The objects of a level: everything that is neither a player nor a map cell. An Object
// is a common part (serial, position, motion, age, gone), the payload of its kind and its
// look. The payload is a tagged union over the 32 kinds, in ObjectKind order; the 13
// enemy kinds' payloads begin with the EnemyPart. What the engine's rules ask of a kind
// (an enemy? does it wait? its touch box ...) is its row in one table, object_kinds.
#include "game/fixed.hpp"
#include "game/look.hpp"
#include "pack/placement.hpp"
#include "params/enemies.hpp"
#include "params/objects.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace vorlanth::game {

enum class ObjectKind : uint8_t {
    bounce, block_coin, fragment, popup, coin_popup, item, fireball, walker, shell_walker,
    pipe_lurker, lift, spring, spin_bar, boss, boss_flame, bridge, end_figure, lob, lobber,
    cannon, bullet, lava_jumper, leaping_fish, drifter, prickler, fish, pulsing_swimmer,
    flag, castle_flag, pole_points, firework, climbing_vine,
};
inline constexpr size_t object_kind_count = 32;

// How a kind behaves while a player grows, is hurt or dies and the world waits for him.
enum class WorldWait : uint8_t {
    moves_on,           // it goes on as ever
    stands_still,       // it stands still until he is done
    once_out_of_block,  // an item: it goes on rising out of its block, then stands still
};

// What the engine's rules ask of an object's kind, whatever the object's own state. Each
// kind has its row in object_kinds, so a new kind is a row there and its update.
struct KindRules {
    ObjectKind kind = ObjectKind::bounce;
    // Carries an EnemyPart, can come from a placement, touches players, and is meant
    // wherever the engine acts on every enemy.
    bool enemy = false;
    // Does nothing in the first update pass that meets it.
    bool first_step = false;
    WorldWait world_wait = WorldWait::moves_on;
    // Leaves when a stretch is put in: every enemy, and some that are not.
    bool leaves_at_stretch = false;
    // Can take part in the collision pass between enemies (a flat walker and a cannon's
    // bullet do not).
    bool meets_enemies = false;
    // Its picture is chosen by its age and its pose's own step.
    bool step_timed = false;
    // Its touch box.
    Box params::BoxParams::* box = &params::BoxParams::item;
    // What a fireball that beats it pays; null: a fireball only bursts on it (and on an
    // armored shell walker).
    uint32_t params::DefeatPoints::* fireball_points = nullptr;
};

inline constexpr std::array<KindRules, object_kind_count> object_kinds = [] {
    using enum ObjectKind;
    using B = params::BoxParams;
    using D = params::DefeatPoints;
    constexpr WorldWait still = WorldWait::stands_still;
    return std::array<KindRules, object_kind_count>{{
        {.kind = bounce, .first_step = true},
        {.kind = block_coin, .first_step = true, .step_timed = true},
        {.kind = fragment, .step_timed = true},
        {.kind = popup},
        {.kind = coin_popup},
        {.kind = item, .world_wait = WorldWait::once_out_of_block},
        {.kind = fireball, .step_timed = true, .box = &B::fireball},
        {.kind = walker, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::walker, .fireball_points = &D::walker},
        {.kind = shell_walker, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::shell_walker, .fireball_points = &D::shell_walker},
        {.kind = pipe_lurker, .enemy = true, .world_wait = still, .leaves_at_stretch = true,
         .box = &B::pipe_lurker, .fireball_points = &D::pipe_lurker},
        {.kind = lift, .world_wait = still, .leaves_at_stretch = true},
        {.kind = spring, .world_wait = still, .leaves_at_stretch = true},
        {.kind = spin_bar, .world_wait = still, .leaves_at_stretch = true, .step_timed = true},
        {.kind = boss, .enemy = true, .world_wait = still, .leaves_at_stretch = true, .box = &B::boss_half},
        {.kind = boss_flame, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .step_timed = true, .box = &B::flame},
        {.kind = bridge, .world_wait = still},
        {.kind = end_figure, .world_wait = still},
        {.kind = lob, .world_wait = still},
        {.kind = lobber, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::lobber, .fireball_points = &D::lobber},
        {.kind = cannon, .world_wait = still},
        {.kind = bullet, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::bullet},
        {.kind = lava_jumper, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::lava_jumper},
        {.kind = leaping_fish, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::leaping_fish, .fireball_points = &D::leaping_fish},
        {.kind = drifter, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::drifter, .fireball_points = &D::drifter},
        {.kind = prickler, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::prickler, .fireball_points = &D::prickler},
        {.kind = fish, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::fish, .fireball_points = &D::fish},
        {.kind = pulsing_swimmer, .enemy = true, .first_step = true, .world_wait = still, .leaves_at_stretch = true,
         .meets_enemies = true, .box = &B::fish, .fireball_points = &D::fish},
        {.kind = flag, .first_step = true, .world_wait = still},
        {.kind = castle_flag, .world_wait = still},
        {.kind = pole_points, .world_wait = still},
        {.kind = firework, .world_wait = still, .step_timed = true},
        {.kind = climbing_vine},
    }};
}();

static_assert([] {
    for (size_t k = 0; k < object_kind_count; ++k)
        if (object_kinds[k].kind != static_cast<ObjectKind>(k)) return false;
    return true;
}(), "object_kinds holds one row per kind, in ObjectKind order");
static_assert(std::ranges::all_of(object_kinds, [](const KindRules& r) { return !r.enemy || r.leaves_at_stretch; }),
              "every enemy leaves at a stretch");
static_assert(std::ranges::all_of(object_kinds, [](const KindRules& r) {
                  return (r.world_wait == WorldWait::once_out_of_block) == (r.kind == ObjectKind::item);
              }),
              "only an item comes out of a block");

// The row of a kind, and the two rules most asked for.
constexpr const KindRules& rules_of(ObjectKind k) { return object_kinds[static_cast<size_t>(k)]; }
constexpr bool is_enemy_kind(ObjectKind k) { return rules_of(k).enemy; }
constexpr bool is_first_step_kind(ObjectKind k) { return rules_of(k).first_step; }

// Where an enemy stood (whole pixels) in the last collision pass between enemies in which
// it took part.
struct ContactPoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const ContactPoint&) const = default;
};

// The part every enemy payload begins with.
struct EnemyPart {
    std::optional<uint16_t> placement;   // the placement that made it; absent for swarms and other spawners
    std::array<bool, 2> touching{};      // per player: the boxes overlapped in the last contact test
    std::optional<ContactPoint> contact;
    bool beaten = false;                 // defeated; touches nothing any more
    bool on_ground = false;              // stood on a solid cell after its last landing test
    bool operator==(const EnemyPart&) const = default;
};

enum class ItemType : uint8_t { grow, fire, invincibility, extra_life };
enum class ShellState : uint8_t { walking, resting, moving, knocked };
enum class LurkerPhase : uint8_t { hidden, rising, up, sinking };
enum class LiftWidth : uint8_t { small, narrow, wide };
enum class RopeState : uint8_t { held, waiting, broken };
enum class BossDefeat : uint8_t { fighting, dropped, falling, turning };
enum class BridgeState : uint8_t { standing, collapsing, gone };
using pack::Flight;
using pack::LiftType;

// Payloads, one per kind in ObjectKind order. Fields in declaration order.

// A block bumped from below, rising and falling back into its cell.
struct Bounce {
    int64_t column = 0;   // map cell of the bumped block
    int64_t row = 0;
    bool bumped = false;  // it has bumped an object standing on it
    uint8_t player = 0;   // the player who hit the block
    bool operator==(const Bounce&) const = default;
};
// A coin flying out of a block.
struct BlockCoin {
    bool operator==(const BlockCoin&) const = default;
};
// A piece of a broken brick.
struct Fragment {
    bool operator==(const Fragment&) const = default;
};
// What a points popup shows.
struct PopupPoints {
    uint32_t points = 0;
    bool operator==(const PopupPoints&) const = default;
};
struct PopupExtraLife {
    bool operator==(const PopupExtraLife&) const = default;
};
using PopupContent = std::variant<PopupPoints, PopupExtraLife>;
// Points or an extra life rising where they were earned.
struct Popup {
    PopupContent content;
    bool operator==(const Popup&) const = default;
};
// The points of a block coin, kept in place on the view.
struct CoinPopup {
    Fixed view_x = 0;     // x relative to the view's left edge
    uint32_t steps = 0;
    bool operator==(const CoinPopup&) const = default;
};
// A power-up or extra life coming out of a block.
struct Item {
    ItemType item_type = ItemType::grow;
    int64_t risen = 0;                   // whole pixels risen out of the block
    uint32_t rise_steps = 0;
    std::optional<uint32_t> out_steps;   // present once out of the block: steps since
    bool operator==(const Item&) const = default;
};
// A player's fireball.
struct Fireball {
    uint8_t owner = 0;                   // the player who threw it
    bool bounced = false;                // it bounced off the ground in its last step
    std::optional<uint32_t> burst;       // present while it shows its explosion: frames left
    bool operator==(const Fireball&) const = default;
};
struct Walker {
    EnemyPart enemy;
    std::optional<uint32_t> flat;        // present while it lies flattened: steps so far
    bool operator==(const Walker&) const = default;
};
struct ShellWalker {
    EnemyPart enemy;
    bool edge_turning = false;           // turns back at a ledge's edge
    bool armored = false;                // fireballs do not beat it
    Flight flight = Flight::none;
    ShellState shell = ShellState::walking;
    uint32_t rest = 0;                   // steps resting in the shell
    bool legs = false;                   // the resting shell shows its legs
    bool long_rest = false;              // this rest is the full shell rest even in the expert run
    bool upside_down = false;            // knocked over by a bump from below
    uint32_t hits = 0;                   // enemies this shell beat since its kick
    Fixed centre_y = 0;                  // centre of a vertical flight
    uint32_t sway_count = 0;
    uint32_t sway_phase = 0;
    uint32_t bob_count = 0;
    uint32_t bob_turn_count = 0;
    bool bob_down = false;
    bool operator==(const ShellWalker&) const = default;
};
struct PipeLurker {
    EnemyPart enemy;
    LurkerPhase phase = LurkerPhase::hidden;
    uint32_t wait = 0;
    uint32_t rise_steps = 0;
    int64_t risen = 0;                   // whole pixels
    bool operator==(const PipeLurker&) const = default;
};
struct Lift {
    LiftType lift_type = LiftType::endless;
    LiftWidth width = LiftWidth::wide;
    bool down = false;                   // an endless lift runs down
    std::optional<uint16_t> pair;        // pulley pair number
    bool lead = false;                   // the pulley lift that moves its pair
    RopeState rope = RopeState::held;
    Fixed home_y = 0;                    // the height a swinging lift swings about
    std::array<bool, 2> riders{};        // per player: he stands on it this step
    uint32_t sway_count = 0;
    uint32_t sway_phase = 0;
    bool operator==(const Lift&) const = default;
};
struct Spring {
    Fixed home_y = 0;                    // rest height
    uint32_t segment = 0;                // 1 + the ride step it shows; 0 when nobody rides it
    uint8_t picture = 0;                 // the picture index of that step
    bool operator==(const Spring&) const = default;
};
struct SpinBar {
    Fixed turn_speed = 0;                // circle steps per update; negative: counter-clockwise
    uint32_t balls = 0;
    Fixed angle = 0;                     // in steps of the circle
    bool operator==(const SpinBar&) const = default;
};
struct Boss {
    EnemyPart enemy;
    BossDefeat defeat = BossDefeat::fighting;
    int64_t home_x = 0;                  // whole pixels: its home on the bridge
    int64_t home_y = 0;                  // its floor
    int64_t chase = 0;                   // how far right of home it follows a player
    int64_t step = 0;                    // whole pixels per walking step, signed
    int64_t range = 0;                   // how far from home it paces
    bool passed_home = false;
    bool facing_left = false;
    uint32_t face_timer = 0;
    uint32_t step_timer = 0;
    bool hopping = false;
    uint32_t hop_frames = 0;
    uint32_t wait = 0;
    uint32_t flame_timer = 0;
    uint32_t mouth = 0;
    uint32_t flame_index = 0;
    bool feet = false;                   // which of two feet pictures it shows
    uint32_t feet_timer = 0;
    uint32_t hits = 0;                   // fireball hits taken
    bool operator==(const Boss&) const = default;
};
struct BossFlame {
    EnemyPart enemy;
    int64_t target_y = 0;                // whole pixels: the height it climbs or sinks to
    bool operator==(const BossFlame&) const = default;
};
struct Bridge {
    BridgeState collapse = BridgeState::standing;
    uint32_t pieces = 0;                 // bridge pieces left
    bool operator==(const Bridge&) const = default;
};
struct EndFigure {
    bool operator==(const EndFigure&) const = default;
};
// Something thrown in an arc by a lobber or the boss; no EnemyPart.
struct Lob {
    uint32_t thrower = 0;                // serial of the object that threw it
    int64_t hold_dx = 0;                 // whole pixels from the thrower's position
    int64_t hold_dy = 0;
    bool held = false;                   // still held over the thrower's head
    std::array<bool, 2> touching{};      // per player
    bool operator==(const Lob&) const = default;
};
struct Lobber {
    EnemyPart enemy;
    uint32_t lifetime = 0;               // its updates so far
    bool facing_left = false;
    uint32_t jump_wait = 0;
    uint32_t pass_through = 0;           // steps left in which it rises through blocks
    uint32_t throw_wait = 0;
    bool operator==(const Lobber&) const = default;
};
struct Cannon {
    uint32_t wait = 0;                   // steps to its next shot
    bool operator==(const Cannon&) const = default;
};
struct Bullet {
    EnemyPart enemy;
    bool swarm = false;                  // sent by a swarm, not a cannon
    bool stomped = false;
    bool operator==(const Bullet&) const = default;
};
struct LavaJumper {
    EnemyPart enemy;
    uint32_t wait = 0;                   // steps until its next leap
    bool operator==(const LavaJumper&) const = default;
};
struct LeapingFish {
    EnemyPart enemy;
    bool stomped = false;
    bool operator==(const LeapingFish&) const = default;
};
struct Drifter {
    EnemyPart enemy;
    bool turned = false;                 // it has passed the player and drifts back
    bool leaving = false;
    bool aiming = false;                 // shown aiming
    bool operator==(const Drifter&) const = default;
};
struct Prickler {
    EnemyPart enemy;
    bool egg = false;                    // still an egg, falling
    bool bumped = false;                 // knocked up from below, not yet landed
    bool operator==(const Prickler&) const = default;
};
struct Fish {
    EnemyPart enemy;
    bool fast = false;
    bool bobs = false;                   // it bobs up and down (placed fish)
    bool bob_up = false;                 // its next bob step goes up
    int64_t bob_centre = 0;              // whole pixels
    uint32_t bob_wait = 0;
    bool operator==(const Fish&) const = default;
};
struct PulsingSwimmer {
    EnemyPart enemy;
    uint32_t clock = 0;                  // its updates so far
    bool facing_left = false;
    int64_t pulse = 0;                   // whole pixels moved per step in the current pulse
    bool pulse_falling = false;
    bool sinking = false;
    uint32_t sink_steps = 0;
    bool operator==(const PulsingSwimmer&) const = default;
};
struct Flag {
    bool dropping = false;               // the flag comes down
    bool down = false;                   // it has come all the way down
    bool operator==(const Flag&) const = default;
};
struct CastleFlag {
    bool raising = false;
    bool operator==(const CastleFlag&) const = default;
};
struct PolePoints {
    uint32_t points = 0;
    bool operator==(const PolePoints&) const = default;
};
struct Firework {
    bool operator==(const Firework&) const = default;
};
struct ClimbingVine {
    int64_t base_y = 0;                  // whole pixels: where its bottom stands
    int64_t height = 0;                  // whole pixels grown
    uint32_t steps = 0;
    bool full = false;                   // it has reached objects.vine_height
    bool operator==(const ClimbingVine&) const = default;
};

// The payload of an object; its alternative's index is the object's kind.
using ObjectPayload =
    std::variant<Bounce, BlockCoin, Fragment, Popup, CoinPopup, Item, Fireball, Walker, ShellWalker,
                 PipeLurker, Lift, Spring, SpinBar, Boss, BossFlame, Bridge, EndFigure, Lob, Lobber,
                 Cannon, Bullet, LavaJumper, LeapingFish, Drifter, Prickler, Fish, PulsingSwimmer,
                 Flag, CastleFlag, PolePoints, Firework, ClimbingVine>;
static_assert(std::variant_size_v<ObjectPayload> == object_kind_count);
// The enemy kinds are the ones whose payload carries an EnemyPart.
static_assert([]<size_t... K>(std::index_sequence<K...>) {
    return ((object_kinds[K].enemy == requires(std::variant_alternative_t<K, ObjectPayload> p) { p.enemy; }) && ...);
}(std::make_index_sequence<object_kind_count>{}), "an enemy kind's payload carries an EnemyPart, no other's does");

struct Object {
    uint32_t serial = 0;       // unique within a run; matches an object between two steps
    Fixed x = 0;               // top-left corner of its 16 x 16 picture cell
    Fixed y = 0;
    Fixed prev_x = 0;          // the position at the start of the current step
    Fixed prev_y = 0;
    Fixed dx = 0;              // motion per step (positive: right, down)
    Fixed dy = 0;
    uint32_t age = 0;          // update passes that have handled it
    bool gone = false;         // ended; removed at the next sweep and skipped by every pass
    ObjectPayload payload;     // the kind and its payload
    ObjectLook look;           // written by the pose stage, read by drawing
    bool operator==(const Object&) const = default;
};

constexpr ObjectKind kind_of(const Object& o) { return static_cast<ObjectKind>(o.payload.index()); }
constexpr bool is_enemy(const Object& o) { return is_enemy_kind(kind_of(o)); }

// The payload as kind T, or null when the object is of another kind.
template <class T>
T* payload_as(Object& o) { return std::get_if<T>(&o.payload); }
template <class T>
const T* payload_as(const Object& o) { return std::get_if<T>(&o.payload); }

// The EnemyPart of an enemy; null for the other kinds.
inline EnemyPart* enemy_part(Object& o) {
    return std::visit([](auto& p) -> EnemyPart* {
        if constexpr (requires { p.enemy; }) return &p.enemy; else return nullptr;
    }, o.payload);
}
inline const EnemyPart* enemy_part(const Object& o) {
    return std::visit([](const auto& p) -> const EnemyPart* {
        if constexpr (requires { p.enemy; }) return &p.enemy; else return nullptr;
    }, o.payload);
}

// An object of a kind at a whole-pixel position, everything else zero.
template <class T>
Object make_object(int64_t x, int64_t y, T payload) {
    Object o;
    o.x = from_pixels(x);
    o.y = from_pixels(y);
    o.payload = std::move(payload);
    return o;
}

// Field descriptions in declaration order (see visit.hpp).
template <class V> constexpr void state_fields(V& v, const ContactPoint& r) { v.field("x", r.x); v.field("y", r.y); }
template <class V> constexpr void state_fields(V& v, const EnemyPart& r) {
    v.field("placement", r.placement);
    v.field("touching", r.touching);
    v.field("contact", r.contact);
    v.field("beaten", r.beaten);
    v.field("on_ground", r.on_ground);
}
template <class V> constexpr void state_fields(V& v, const Bounce& r) {
    v.field("column", r.column); v.field("row", r.row); v.field("bumped", r.bumped); v.field("player", r.player);
}
template <class V> constexpr void state_fields(V&, const BlockCoin&) {}
template <class V> constexpr void state_fields(V&, const Fragment&) {}
template <class V> constexpr void state_fields(V& v, const PopupPoints& r) { v.field("points", r.points); }
template <class V> constexpr void state_fields(V&, const PopupExtraLife&) {}
template <class V> constexpr void state_fields(V& v, const Popup& r) { v.field("content", r.content); }
template <class V> constexpr void state_fields(V& v, const CoinPopup& r) { v.field("view_x", r.view_x); v.field("steps", r.steps); }
template <class V> constexpr void state_fields(V& v, const Item& r) {
    v.field("item_type", r.item_type); v.field("risen", r.risen); v.field("rise_steps", r.rise_steps);
    v.field("out_steps", r.out_steps);
}
template <class V> constexpr void state_fields(V& v, const Fireball& r) {
    v.field("owner", r.owner); v.field("bounced", r.bounced); v.field("burst", r.burst);
}
template <class V> constexpr void state_fields(V& v, const Walker& r) { v.field("enemy", r.enemy); v.field("flat", r.flat); }
template <class V> constexpr void state_fields(V& v, const ShellWalker& r) {
    v.field("enemy", r.enemy); v.field("edge_turning", r.edge_turning); v.field("armored", r.armored);
    v.field("flight", r.flight); v.field("shell", r.shell); v.field("rest", r.rest); v.field("legs", r.legs);
    v.field("long_rest", r.long_rest); v.field("upside_down", r.upside_down); v.field("hits", r.hits);
    v.field("centre_y", r.centre_y); v.field("sway_count", r.sway_count); v.field("sway_phase", r.sway_phase);
    v.field("bob_count", r.bob_count); v.field("bob_turn_count", r.bob_turn_count); v.field("bob_down", r.bob_down);
}
template <class V> constexpr void state_fields(V& v, const PipeLurker& r) {
    v.field("enemy", r.enemy); v.field("phase", r.phase); v.field("wait", r.wait);
    v.field("rise_steps", r.rise_steps); v.field("risen", r.risen);
}
template <class V> constexpr void state_fields(V& v, const Lift& r) {
    v.field("lift_type", r.lift_type); v.field("width", r.width); v.field("down", r.down); v.field("pair", r.pair);
    v.field("lead", r.lead); v.field("rope", r.rope); v.field("home_y", r.home_y); v.field("riders", r.riders);
    v.field("sway_count", r.sway_count); v.field("sway_phase", r.sway_phase);
}
template <class V> constexpr void state_fields(V& v, const Spring& r) {
    v.field("home_y", r.home_y); v.field("segment", r.segment); v.field("picture", r.picture);
}
template <class V> constexpr void state_fields(V& v, const SpinBar& r) {
    v.field("turn_speed", r.turn_speed); v.field("balls", r.balls); v.field("angle", r.angle);
}
template <class V> constexpr void state_fields(V& v, const Boss& r) {
    v.field("enemy", r.enemy); v.field("defeat", r.defeat); v.field("home_x", r.home_x); v.field("home_y", r.home_y);
    v.field("chase", r.chase); v.field("step", r.step); v.field("range", r.range); v.field("passed_home", r.passed_home);
    v.field("facing_left", r.facing_left); v.field("face_timer", r.face_timer); v.field("step_timer", r.step_timer);
    v.field("hopping", r.hopping); v.field("hop_frames", r.hop_frames); v.field("wait", r.wait);
    v.field("flame_timer", r.flame_timer); v.field("mouth", r.mouth); v.field("flame_index", r.flame_index);
    v.field("feet", r.feet); v.field("feet_timer", r.feet_timer); v.field("hits", r.hits);
}
template <class V> constexpr void state_fields(V& v, const BossFlame& r) { v.field("enemy", r.enemy); v.field("target_y", r.target_y); }
template <class V> constexpr void state_fields(V& v, const Bridge& r) { v.field("collapse", r.collapse); v.field("pieces", r.pieces); }
template <class V> constexpr void state_fields(V&, const EndFigure&) {}
template <class V> constexpr void state_fields(V& v, const Lob& r) {
    v.field("thrower", r.thrower); v.field("hold_dx", r.hold_dx); v.field("hold_dy", r.hold_dy);
    v.field("held", r.held); v.field("touching", r.touching);
}
template <class V> constexpr void state_fields(V& v, const Lobber& r) {
    v.field("enemy", r.enemy); v.field("lifetime", r.lifetime); v.field("facing_left", r.facing_left);
    v.field("jump_wait", r.jump_wait); v.field("pass_through", r.pass_through); v.field("throw_wait", r.throw_wait);
}
template <class V> constexpr void state_fields(V& v, const Cannon& r) { v.field("wait", r.wait); }
template <class V> constexpr void state_fields(V& v, const Bullet& r) {
    v.field("enemy", r.enemy); v.field("swarm", r.swarm); v.field("stomped", r.stomped);
}
template <class V> constexpr void state_fields(V& v, const LavaJumper& r) { v.field("enemy", r.enemy); v.field("wait", r.wait); }
template <class V> constexpr void state_fields(V& v, const LeapingFish& r) { v.field("enemy", r.enemy); v.field("stomped", r.stomped); }
template <class V> constexpr void state_fields(V& v, const Drifter& r) {
    v.field("enemy", r.enemy); v.field("turned", r.turned); v.field("leaving", r.leaving); v.field("aiming", r.aiming);
}
template <class V> constexpr void state_fields(V& v, const Prickler& r) {
    v.field("enemy", r.enemy); v.field("egg", r.egg); v.field("bumped", r.bumped);
}
template <class V> constexpr void state_fields(V& v, const Fish& r) {
    v.field("enemy", r.enemy); v.field("fast", r.fast); v.field("bobs", r.bobs); v.field("bob_up", r.bob_up);
    v.field("bob_centre", r.bob_centre); v.field("bob_wait", r.bob_wait);
}
template <class V> constexpr void state_fields(V& v, const PulsingSwimmer& r) {
    v.field("enemy", r.enemy); v.field("clock", r.clock); v.field("facing_left", r.facing_left);
    v.field("pulse", r.pulse); v.field("pulse_falling", r.pulse_falling); v.field("sinking", r.sinking);
    v.field("sink_steps", r.sink_steps);
}
template <class V> constexpr void state_fields(V& v, const Flag& r) { v.field("dropping", r.dropping); v.field("down", r.down); }
template <class V> constexpr void state_fields(V& v, const CastleFlag& r) { v.field("raising", r.raising); }
template <class V> constexpr void state_fields(V& v, const PolePoints& r) { v.field("points", r.points); }
template <class V> constexpr void state_fields(V&, const Firework&) {}
template <class V> constexpr void state_fields(V& v, const ClimbingVine& r) {
    v.field("base_y", r.base_y); v.field("height", r.height); v.field("steps", r.steps); v.field("full", r.full);
}
template <class V> constexpr void state_fields(V& v, const Object& r) {
    v.field("serial", r.serial);
    v.field("x", r.x);
    v.field("y", r.y);
    v.field("prev_x", r.prev_x);
    v.field("prev_y", r.prev_y);
    v.field("dx", r.dx);
    v.field("dy", r.dy);
    v.field("age", r.age);
    v.field("gone", r.gone);
    v.field("kind", r.payload);
    v.field("look", r.look);
}

}
