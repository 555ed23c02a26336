#include "game/blocks.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void count_coin_timers(Game&, const pack::Pack&) {}

void judge_conditional_cells(Game&, const pack::Pack&) {}

void count_bumps(Game&, const pack::Pack&) {}

void update_bounce(Game&, const pack::Pack&, Object&) {}

void update_block_coin(Game&, const pack::Pack&, Object&) {}

void update_fragment(Game&, const pack::Pack&, Object&) {}

void update_popup(Game&, const pack::Pack&, Object&) {}

void update_coin_popup(Game&, const pack::Pack&, Object&) {}

void update_item(Game&, const pack::Pack&, Object&) {}

}
