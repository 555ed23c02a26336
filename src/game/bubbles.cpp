#include "game/game.hpp"
#include "game/water.hpp"
#include "pack/pack.hpp"

namespace vorlanth::game {

namespace {

// A player in play who grows, is hurt or dies past his mode's first frame holds the world
// still: no bubble wait runs and no bubble comes.
bool world_waits(const Game& game) {
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        const Player& p = game.players[i];
        if (p.presence != Presence::in_play) continue;
        if (const auto* m = mode_as<GrowMode>(p); m != nullptr && m->frames >= 2) return true;
        if (const auto* m = mode_as<HurtMode>(p); m != nullptr && m->frames >= 2) return true;
        if (const auto* m = mode_as<DyingMode>(p); m != nullptr && m->frames >= 2) return true;
    }
    return false;
}

// Each bubble rises by a drawn share; one whose top passes the water's top bursts.
void rise_bubbles(Game& game, const params::LookParams& looks, Player& p) {
    size_t i = 0;
    while (i < p.bubble_count && i < max_bubbles) {
        Bubble& b = p.bubbles[i];
        const size_t pick = draw_index(game.area_state.bubble_random, draw::bubble_rise, b.x, looks.bubble_rise.size());
        if (!looks.bubble_rise.empty()) b.y -= fraction_to_fixed(looks.bubble_rise[pick]);
        if (whole_pixels(b.y) < looks.bubble_top) {
            for (size_t j = i + 1; j < p.bubble_count && j < max_bubbles; ++j) p.bubbles[j - 1] = p.bubbles[j];
            --p.bubble_count;
            continue;
        }
        ++i;
    }
}

}

int64_t add_bubble(const pack::Pack& pack, Player& player) {
    const auto& at = pack.params.looks.bubble_at;
    const int64_t x = whole_pixels(player.x) + (player.facing == Side::right ? at.right_x : at.left_x);
    if (player.bubble_count < max_bubbles)
        player.bubbles[player.bubble_count++] = Bubble{x, from_pixels(whole_pixels(player.y) + at.y)};
    return x;
}

void update_bubbles(Game& game, const pack::Pack& pack) {
    const auto& looks = pack.params.looks;
    const bool waits = world_waits(game);
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& p = game.players[i];
        const bool breathing = (game.frames_in_area > 0 || !is_up(p)) && !p.came_back;
        if (!breathing) {
            // The area's first step with him in play, or the step he came back.
            if (p.bubble_count < looks.bubble_count) add_bubble(pack, p);
            p.bubble_wait = looks.bubble_first;
        } else if (!waits && is_up(p)) {
            const uint32_t was = p.bubble_wait;
            p.bubble_wait = saturating_decrement(was);
            if (was <= 1 && p.bubble_count < looks.bubble_count) {
                const int64_t x = add_bubble(pack, p);
                p.bubble_wait = draw_from_list(game.area_state.bubble_random, draw::bubble_wait, x, looks.bubble_waits);
            }
        }
        rise_bubbles(game, looks, p);
    }
}

}
