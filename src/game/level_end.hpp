#pragma once
// Pipes and links, and the level end: the goal pole's flag, the castle flag, fireworks,
// the castle stage and the next level.
#include "game/buttons.hpp"

#include <cstdint>
#include <optional>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;
struct PlayerMove;

// The link of the current level that starts at this whole-pixel x of the current area (x
// mapped back through the stretches put in): the last of the area's links at or left of it.
std::optional<uint16_t> find_link(const Game& game, const pack::Pack& pack, int64_t x);
// Every other player is held (out of play) while this one leaves the area or ends the level.
void hold_other_players(Game& game, const Player& player);
// Pipes: after a landing in the play mode with down held, a pipe below his feet may take
// him; walking into a side pipe's mouth (gives whether it took him, which ends the side
// checks of his step); and the pipe mode's step.
void enter_pipe_below(Game& game, const pack::Pack& pack, Player& player);
bool enter_side_pipe(Game& game, const pack::Pack& pack, Player& player);
void step_pipe_mode(Game& game, const pack::Pack& pack, Player& player);
// The goal pole gripped at a side point in the pole cell whose left edge is `cell_x`.
void grip_pole(Game& game, const pack::Pack& pack, Player& player, int64_t cell_x);
// He landed on the axe in the cell (column, row); the rest of his update is skipped.
void land_on_axe(Game& game, const pack::Pack& pack, Player& player, int64_t column, int64_t row);
// The goal mode's step. Gives true when it was the walk to the castle (the view edges then
// hold him); `move` is set when the camera takes his walk.
bool step_goal_mode(Game& game, const pack::Pack& pack, Player& player, PlayerMove& move);
// The castle mode's step.
void step_castle_mode(Game& game, const pack::Pack& pack, Player& player);
// The castle stage for the first player in the goal or castle mode, when that mode is castle;
// `buttons` are that player's buttons of this step.
void run_castle_stage(Game& game, const pack::Pack& pack, Player& player, Buttons buttons);
// The kinds' updates.
void update_flag(Game& game, const pack::Pack& pack, Object& object);
void update_castle_flag(Game& game, const pack::Pack& pack, Object& object);
void update_firework(Game& game, const pack::Pack& pack, Object& object);

}
