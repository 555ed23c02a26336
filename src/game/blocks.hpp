#pragma once
// Blocks: coin-block timers, conditional cells, bricks being broken, and the objects
// that come out of blocks (bounces, block coins, coin popups, fragments, popups, items).
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Object;
struct Player;

// Every running coin-block timer counts down by one.
void count_coin_timers(Game& game, const pack::Pack& pack);
// Every conditional cell inside the view not yet judged is judged by the bonus-block rule.
void judge_conditional_cells(Game& game, const pack::Pack& pack);
// The bricks being broken count down; a brick breaks at 2 to 1 and its cell empties at 1 to 0.
void count_bumps(Game& game, const pack::Pack& pack);
// A player's head hits the block at (column, row) from below: it gives what it holds,
// turns used, bounces or breaks, and sets his vy, his since_bump and the events.
void react_block_from_below(Game& game, const pack::Pack& pack, Player& player, int64_t column, int64_t row);
// Takes the coin tile in the cell (column, row), which must lie inside the map: the cell
// empties and shows the taken coin's mark, and the coin counts (score, coins, lives).
void take_coin_cell(Game& game, const pack::Pack& pack, int64_t column, int64_t row);
// The kinds' updates.
void update_bounce(Game& game, const pack::Pack& pack, Object& object);
void update_block_coin(Game& game, const pack::Pack& pack, Object& object);
void update_fragment(Game& game, const pack::Pack& pack, Object& object);
void update_popup(Game& game, const pack::Pack& pack, Object& object);
void update_coin_popup(Game& game, const pack::Pack& pack, Object& object);
void update_item(Game& game, const pack::Pack& pack, Object& object);

}
