#pragma once
// Blocks: coin-block timers, conditional cells, bricks being broken, blocks hit from below
// and the coins they give, and the objects that come out of blocks (bounces, block coins,
// coin popups, fragments, popups, items).
#include "game/fixed.hpp"
#include "game/object.hpp"

#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;
struct Player;

// Every running coin-block timer counts down by one; a timer at 0 stays there.
void count_coin_timers(Game& game, const pack::Pack& pack);
// Every conditional cell inside the view not yet judged is judged by the bonus-block rule:
// while bonus_block is set the first one seen keeps its tile, every other one empties.
void judge_conditional_cells(Game& game, const pack::Pack& pack);
// The bricks being broken count down; a brick breaks at 2 to 1 (points, four fragments)
// and its cell empties at 1 to 0.
void count_bumps(Game& game, const pack::Pack& pack);

// A player's head hits the block at (column, row) from below: it gives what it holds,
// turns used, bounces or breaks, and sets his vy, his since_bump and the events. The cell
// holds a brick, question or hidden tile; the caller has checked the bump cooldown and
// that no bounce stands in the cell.
void react_block_from_below(Game& game, const pack::Pack& pack, Player& player, int64_t column, int64_t row);
// One coin from the block at (column, row): it counts, and a block coin flies out of the
// cell above.
void collect_coin(Game& game, const pack::Pack& pack, int64_t column, int64_t row);
// Takes the coin tile in the cell (column, row), which must lie inside the map: the cell
// empties and shows the taken coin's mark, and the coin counts (score, coins, lives).
void take_coin_cell(Game& game, const pack::Pack& pack, int64_t column, int64_t row);
// What a bump of the block at (column, row) does above it: a coin lying on it is taken
// and flies, and the first thing standing on it is bumped from below by `player`. Gives
// whether a thing was bumped.
bool bump_block_top(Game& game, const pack::Pack& pack, uint8_t player, int64_t column, int64_t row);

// A points popup, or an extra-life popup, at a position (16.16) with zero motion.
void spawn_popup(Game& game, Fixed x, Fixed y, PopupContent content);

// The kinds' updates.
void update_bounce(Game& game, const pack::Pack& pack, Object& object);
void update_block_coin(Game& game, const pack::Pack& pack, Object& object);
void update_fragment(Game& game, const pack::Pack& pack, Object& object);
void update_popup(Game& game, const pack::Pack& pack, Object& object);
void update_coin_popup(Game& game, const pack::Pack& pack, Object& object);
void update_item(Game& game, const pack::Pack& pack, Object& object);

}
