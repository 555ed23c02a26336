#pragma once
// Contacts between players and objects, placements, and the ground enemies (walkers,
// shell walkers, pipe lurkers, pricklers).
//
// The contact rules are shared by every enemy kind: a kind's update classifies the touch
// of each player in turn (classify_touch) and picks its reactions from the operations
// below.
#include "base/shapes.hpp"
#include "game/fixed.hpp"
#include "game/object.hpp"
#include "params/params.hpp"

#include <cstdint>
#include <span>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Player;

// How a player's touch of an enemy counts.
enum class TouchClass : uint8_t { none, stomp, hurt, invincible };

// Whether two boxes, each placed at a whole-pixel position, overlap (their ends exclusive).
bool boxes_overlap(Point a, const Box& box_a, Point b, const Box& box_b);

// A player's hit box: small while his power is small (while growing, the power he grew
// from), else crouching when he crouches, else big.
const Box& player_box(const params::PlayerParams& params, const Player& player);

// An object's hit box by its kind (the boss's front half for a boss).
const Box& object_box(const params::BoxParams& boxes, ObjectKind kind);

// True only on the first step of a touch between the player and the enemy; the enemy's
// touching flag for him keeps the result (a test that fails early clears it).
bool test_player_touch(Game& game, const pack::Pack& pack, Player& player, Object& enemy);

// Runs the touch test and classifies a touch: invincible while his invincibility runs;
// hurt in a water area; stomp when he falls or bounced off the other player's head; hurt
// when he stands still; when he rises, stomp only for the kinds of enemies.stomp_rising
// whose box top is less than enemies.stomp_reach above his last row, else hurt.
TouchClass classify_touch(Game& game, const pack::Pack& pack, Player& player, Object& enemy, params::EnemyKind kind);

// A big player shrinks; a small one dies (one falling through a pit only counts as died).
// Nothing while his hurt or invincibility timer runs or while he dies.
void hurt_player(Game& game, const pack::Pack& pack, Player& player);

// A stomp within the player's combo: he bounces, a popup shows the combo's points (an extra
// life past the list's end) and his combo count rises.
void stomp_combo(Game& game, const pack::Pack& pack, Player& player, const Object& enemy);

// A stomp that pays fixed points: he bounces (lower off the kinds of enemies.low_bounce),
// a popup shows the points, and the enemy rises by the defeat hop at once and stops.
void stomp_object(Game& game, const pack::Pack& pack, Player& player, Object& enemy, params::EnemyKind kind,
                  uint32_t points);

// The player kicks a resting or knocked shell: late-kick or kick points, and the shell
// moves away from him at enemies.shell_speed.
void kick_shell(Game& game, const pack::Pack& pack, const Player& player, Object& shell);

// The enemy rises `rise` pixels at once and hops off sideways, away from the player.
void knock_object(Game& game, const pack::Pack& pack, const Player& player, Object& enemy, int64_t rise);

// An invincible player beats the enemy: knocked off, with the event and a popup of the
// points. The kind's update ends for this step.
void beat_by_invincible(Game& game, const pack::Pack& pack, const Player& player, Object& enemy, uint32_t points);

// An object standing on a bumped block is bumped from below by the player who hit it:
// walkers and lobbers are beaten and knocked off, shell walkers turned over (a moving shell
// only hops), pricklers knocked, items hop away from him; other kinds stay as they are.
void bump_object_from_below(Game& game, const pack::Pack& pack, Object& object, uint8_t player);

// The player an enemy at x aims at: the nearer of the players that are up (player one on a
// tie); with nobody up, player one alone or the one who went out of play last.
Player& find_target_player(Game& game, Fixed x);

// A points popup at the object's position.
void spawn_points_popup(Game& game, const Object& at, uint32_t points);

// Enemies that meet each other turn or are knocked by shells; then every enemy's contact
// record is renewed.
void collide_enemies(Game& game, const pack::Pack& pack);

// Placements of the area that enter the spawn window come to life.
void spawn_placements(Game& game, const pack::Pack& pack);
// The fates of the area's placements at its load (the camera and view just set); flags
// and castle flags are made at once.
void set_placement_fates_at_load(Game& game, const pack::Pack& pack);

// The kinds' updates.
void update_walker(Game& game, const pack::Pack& pack, Object& object);
void update_shell_walker(Game& game, const pack::Pack& pack, Object& object);
void update_pipe_lurker(Game& game, const pack::Pack& pack, Object& object);
void update_prickler(Game& game, const pack::Pack& pack, Object& object);

}
