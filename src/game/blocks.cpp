#include "game/blocks.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

void take_coin_cell(Game& game, const pack::Pack& pack, int64_t column, int64_t row) {
    const size_t cell = cell_index(game, column, row);
    const uint16_t tile = game.cells[cell];
    const uint16_t palette = tile < pack.tiles.size() ? pack.tiles[tile].palette : 0;
    game.cells[cell] = 0;
    // Bit 4: the taken coin's mark is drawn; bits 5-12: the palette of the coin tile.
    game.cell_marks[cell] = static_cast<uint16_t>((game.cell_marks[cell] & 0x000F) | 0x0010 | (palette << 5));
    set_event(game.events, Event::coin);
    game.score = saturating_add(game.score, pack.params.blocks.coin_points);
    game.coins = saturating_increment(game.coins);
    game.area_coins = saturating_increment(game.area_coins);
    if (game.coins >= pack.params.blocks.coins_for_life) {
        game.coins = 0;
        game.lives = saturating_increment(game.lives);
        set_event(game.events, Event::extra_life);
    }
}

// Hooks of the engine step and the object kinds whose behaviour is still to be written
// here; until then each does nothing.

void count_coin_timers(Game&, const pack::Pack&) {}

void judge_conditional_cells(Game&, const pack::Pack&) {}

void count_bumps(Game&, const pack::Pack&) {}

// Until blocks react, a reacting block is a plain ceiling.
void react_block_from_below(Game& game, const pack::Pack& pack, Player& player, int64_t, int64_t) {
    player.vy = fraction_to_fixed(pack.params.player.bonk_speed);
    set_event(game.events, Event::bump);
}

void update_bounce(Game&, const pack::Pack&, Object&) {}

void update_block_coin(Game&, const pack::Pack&, Object&) {}

void update_fragment(Game&, const pack::Pack&, Object&) {}

void update_popup(Game&, const pack::Pack&, Object&) {}

void update_coin_popup(Game&, const pack::Pack&, Object&) {}

void update_item(Game&, const pack::Pack&, Object&) {}

}
