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
// The kinds' updates.
void update_bounce(Game& game, const pack::Pack& pack, Object& object);
void update_block_coin(Game& game, const pack::Pack& pack, Object& object);
void update_fragment(Game& game, const pack::Pack& pack, Object& object);
void update_popup(Game& game, const pack::Pack& pack, Object& object);
void update_coin_popup(Game& game, const pack::Pack& pack, Object& object);
void update_item(Game& game, const pack::Pack& pack, Object& object);

}
