/*
 * Carries out what happens when a player hits a block from below, and moves the objects that come
 * out of it. react_block_from_below either puts a plain brick on the bump list or lets the block
 * give its content and bounce; count_bumps later breaks the listed bricks and empties their cells.
 * Coins, items, fragments and popups are objects whose update functions move them and set gone
 * when they are done. The map cells, their marks, the bump list and the coin timers are shared
 * state, and both lists keep their live entries packed at the front.
 */
#include "game/blocks.hpp"

#include "base/invariant.hpp"
#include "game/camera.hpp"
#include "game/enemies.hpp"
#include "game/game.hpp"
#include "game/motion.hpp"
#include "game/object_table.hpp"
#include "pack/pack.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorlanth::game {

namespace {

constexpr int64_t cell_size = 16;

// The pixel step of a step cycle at this count; an empty cycle never moves.
int64_t cycle_step(const std::string& cycle, uint32_t count) {
    if (cycle.empty()) return 0;
    // Each byte of the string is one step from 0 to 255; the cast keeps a byte above 127 from
    // turning negative. With the bytes 1, 0, 2 a count of 4 reads index 1 and gives 0.
    return static_cast<uint8_t>(cycle[count % cycle.size()]);
}

// The tile of a map cell inside the map, or null for a cell without a tile.
const pack::Tile* tile_at(const Game& game, const pack::Pack& pack, int64_t column, int64_t row) {
    const uint16_t tile = game.cells[cell_index(game, column, row)];
    if (tile == no_tile) return nullptr;
    VORLANTH_ASSERT(tile < pack.tiles.size());   // the area loader refuses a cell beyond the tiles
    return &pack.tiles[tile];
}

// The first tile of kind `used` in the pack's list, else tile 0.
uint16_t used_tile(const pack::Pack& pack) {
    for (size_t i = 0; i < pack.tiles.size(); ++i)
        if (pack.tiles[i].kind == pack::TileKind::used) return static_cast<uint16_t>(i);
    // Tile 0 is the empty cell, so in a pack without a used tile a spent block disappears.
    return 0;
}

uint8_t index_of(const Game& game, const Player& player) {
    const ptrdiff_t i = &player - game.players.data();
    return i >= 0 && i < static_cast<ptrdiff_t>(max_players) ? static_cast<uint8_t>(i) : 0;
}

// A coin counts: the event, its points, the coin counts, and an extra life when the coins
// reach blocks.coins_for_life.
void count_coin(Game& game, const pack::Pack& pack) {
    const auto& blocks = pack.params.blocks;
    set_event(game.events, Event::coin);
    game.score = saturating_add(game.score, blocks.coin_points);
    game.coins = saturating_increment(game.coins);
    game.area_coins = saturating_increment(game.area_coins);
    // The count starts again at 0 and keeps no remainder, while area_coins runs on: with a limit
    // of 100, the coin after 99 gives the life and leaves 0.
    if (game.coins >= blocks.coins_for_life) {
        game.coins = 0;
        game.lives = saturating_increment(game.lives);
        set_event(game.events, Event::extra_life);
    }
}

// The coin tile of a cell inside the map is taken: the cell empties and is marked to show
// the area's coin_left graphic in the coin tile's palette (bit 4, palette in bits 5-12).
void clear_coin_cell(Game& game, const pack::Pack& pack, int64_t column, int64_t row) {
    const size_t cell = cell_index(game, column, row);
    const uint16_t tile = game.cells[cell];
    const uint16_t palette = tile < pack.tiles.size() ? pack.tiles[tile].palette : 0;
    game.cells[cell] = 0;
    // The low four bits, the states of the cell's two halves, are kept and an earlier palette is
    // replaced: a mark of 0x0002 and palette 3 give 0x0002 | 0x0010 | 0x0060 = 0x0072, which
    // drawing shifts right by 5 to get 3 back.
    game.cell_marks[cell] = static_cast<uint16_t>((game.cell_marks[cell] & 0x000F) | 0x0010 | (palette << 5));
}

// A brick that gives several coins: its timer decides whether it keeps giving. Gives
// whether the block stays as it is (its timer runs, was just added, or the table is full).
bool hit_coin_timer(Game& game, const pack::Pack& pack, int64_t column, int64_t row) {
    AreaState& state = game.area_state;
    for (size_t i = 0; i < state.coin_timer_count; ++i) {
        CoinTimer& timer = state.coin_timers[i];
        if (timer.column != column || timer.row != row) continue;
        // A timer that has run out is still in the list: the hit that finds it removes it and
        // returns false, so the block gives one last coin and is then spent.
        if (timer.frames > 0) return true;
        std::copy(state.coin_timers.begin() + static_cast<ptrdiff_t>(i) + 1, state.coin_timers.begin() + state.coin_timer_count,
                  state.coin_timers.begin() + static_cast<ptrdiff_t>(i));
        --state.coin_timer_count;
        return false;
    }
    if (state.coin_timer_count < max_coin_timers)
        state.coin_timers[state.coin_timer_count++] = CoinTimer{column, row, pack.params.blocks.multi_coin_frames};
    return true;
}

void spawn_fragment(Game& game, int64_t x, int64_t y, Fixed dx, Fixed dy) {
    Object fragment = make_object(x, y, Fragment{});
    fragment.dx = dx;
    fragment.dy = dy;
    spawn_object(game, fragment);
}

// A brick breaks: the event, its points and four pieces flying from its cell.
void break_brick(Game& game, const pack::Pack& pack, const Bump& bump) {
    const auto& blocks = pack.params.blocks;
    const auto& f = blocks.fragments;
    set_event(game.events, Event::brick_break);
    game.score = saturating_add(game.score, blocks.brick_points);
    const int64_t x = bump.column * cell_size;
    const int64_t y = bump.row * cell_size;
    // The sign is dropped here and set for each piece below, so the left pieces fly left and the
    // right ones right whatever sign the pack gives the speed.
    const Fixed side = std::abs(fraction_to_fixed(f.side_speed));
    const Fixed top = fraction_to_fixed(f.top_speed);
    const Fixed low = fraction_to_fixed(f.low_speed);
    spawn_fragment(game, x, y, -side, top);
    spawn_fragment(game, x + f.dx, y, side, top);
    spawn_fragment(game, x, y + f.low_dy, -side, low);
    spawn_fragment(game, x + f.dx, y + f.low_dy, side, low);
}

// An item of a type comes out of the block at (column, row).
void spawn_item(Game& game, int64_t column, int64_t row, ItemType type) {
    Item item;
    item.item_type = type;
    spawn_object(game, make_object(column * cell_size, row * cell_size, item));
}

// The item the block gives to this player, if it gives one.
std::optional<ItemType> item_given(pack::Gives gives, Power power) {
    // The choice is made at the hit and stored in the item, so a later change of the player's
    // power does not alter it. Kinds that give no item return empty, which a caller must not
    // dereference.
    switch (gives) {
    case pack::Gives::grow: return power == Power::small ? ItemType::grow : ItemType::fire;
    case pack::Gives::invincibility: return ItemType::invincibility;
    case pack::Gives::extra_life: return ItemType::extra_life;
    default: return std::nullopt;
    }
}

// Whether an item can be touched by this player now.
bool can_take_items(const Player& p) {
    if (p.presence != Presence::in_play || p.fallen || p.no_control) return false;
    switch (mode_of(p)) {
    case PlayerMode::dying: case PlayerMode::pipe: case PlayerMode::lead_in: case PlayerMode::goal:
    case PlayerMode::castle:
        return false;
    default:
        return true;
    }
}

// The player takes the item.
void take_item(Game& game, const pack::Pack& pack, Player& player, Object& object, ItemType type) {
    object.gone = true;
    switch (type) {
    // No life is added yet: update_popup adds it when the popup's age reaches popup_count_delay.
    // The early return also skips the power-up event and the points.
    case ItemType::extra_life:
        set_event(game.events, Event::extra_life);
        spawn_popup(game, object.x, object.y, PopupExtraLife{});
        return;
    case ItemType::invincibility:
        player.invincible_left = pack.params.power.invincible_frames;
        break;
    case ItemType::grow:
    case ItemType::fire:
        if (player.power != Power::fire) {
            // GrowMode has to take the old power before the next line raises it. Power goes up one
            // stage whichever of the two items it is: a small player becomes big even from a fire
            // item.
            player.mode = GrowMode{1, player.power};
            player.power = player.power == Power::small ? Power::big : Power::fire;
        }
        break;
    }
    set_event(game.events, Event::power_up);
    spawn_popup(game, object.x, object.y, PopupPoints{pack.params.items.item_points});
}

// The first player, in index order, whose box overlaps the item's: he takes it.
void touch_item(Game& game, const pack::Pack& pack, Object& object, const Item& item) {
    if (object.gone || item.risen < pack.params.items.item_touch_rise) return;
    const Point at{whole_pixels(object.x), whole_pixels(object.y)};
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        Player& p = game.players[i];
        if (!can_take_items(p)) continue;
        const Point his{whole_pixels(p.x), whole_pixels(p.y)};
        if (!boxes_overlap(his, player_box(pack.params.player, p), at, pack.params.boxes.item)) continue;
        take_item(game, pack, p, object, item.item_type);
        return;
    }
}

// An item still coming out of its block rises by the step cycle; once risen far enough it
// is out and, unless it is a fire item, starts to move right.
void raise_item(const pack::Pack& pack, Object& object, Item& item) {
    const auto& items = pack.params.items;
    // With the cycle bytes 1, 0 and an item_rise_px of 3, risen goes 1, 1, 2, 2, 3 and the item is
    // out in its fifth step.
    const int64_t step = cycle_step(items.item_rise, item.rise_steps);
    object.y -= from_pixels(step);
    item.rise_steps = saturating_increment(item.rise_steps);
    item.risen += step;
    if (item.risen < items.item_rise_px) return;
    item.out_steps = 0;
    if (item.item_type != ItemType::fire) object.dx = fraction_to_fixed(items.item_speed);
}

void move_item(Game& game, const pack::Pack& pack, Object& object, Item& item) {
    const uint32_t out = *item.out_steps;
    item.out_steps = saturating_increment(out);
    switch (item.item_type) {
    case ItemType::fire:
        return;
    case ItemType::invincibility: {
        const auto& hop = pack.params.items.invincible_hop;
        object.y += object.dy;
        object.dy = std::min(object.dy + fraction_to_fixed(hop.gravity), fraction_to_fixed(hop.max));
        object.x += object.dx;
        // Landing is tried only at a fall speed of hop.land or more; a landing then replaces the
        // speed with hop.speed, which begins the next hop.
        if (object.dy >= fraction_to_fixed(hop.land) && land_object(game, pack, object))
            object.dy = fraction_to_fixed(hop.speed);
        turn_at_wall(game, pack, object);
        break;
    }
    case ItemType::grow:
    case ItemType::extra_life:
        // In its first step out it sits on its block and only starts to slide.
        if (out > 0) {
            const auto& enemies = pack.params.enemies;
            object.y += object.dy;
            object.dy = std::min(object.dy + fraction_to_fixed(enemies.enemy_gravity),
                                 fraction_to_fixed(enemies.enemy_max_fall));
            land_object(game, pack, object);
            turn_at_wall(game, pack, object);
        }
        object.x += object.dx;
        break;
    }
    despawn_by_view(game, pack, object, pack.params.enemies.despawn.item);
}

}

void count_coin_timers(Game& game, const pack::Pack&) {
    AreaState& state = game.area_state;
    // A timer at 0 stays in the list, because hit_coin_timer needs it to recognise the last hit.
    // If it were removed here, the next hit would add a fresh timer and the brick would go on
    // giving.
    for (size_t i = 0; i < state.coin_timer_count; ++i)
        state.coin_timers[i].frames = saturating_decrement(state.coin_timers[i].frames);
}

// Judges a conditional cell once, when its column is first found in view, going from left to right
// and down each column. With bonus_block set and two such cells, the first stays and uses up the
// flag, and the second is emptied.
void judge_conditional_cells(Game& game, const pack::Pack& pack) {
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t first = std::max<int64_t>(floor_div(view.x, cell_size), 0);
    const int64_t last = std::min<int64_t>(floor_div(last_column(view), cell_size), int64_t{game.columns} - 1);
    for (int64_t column = first; column <= last; ++column) {
        for (int64_t row = 0; row < game.rows; ++row) {
            const pack::Tile* tile = tile_at(game, pack, column, row);
            const size_t cell = cell_index(game, column, row);
            if (tile == nullptr || !tile->conditional || game.seen.test(cell)) continue;
            // Marked as seen whether it stays or goes: a kept block judged again would find the
            // flag used up and be emptied.
            game.seen.set(cell);
            if (game.bonus_block) game.bonus_block = false;
            else game.cells[cell] = 0;
        }
    }
}

// A brick listed with 2 goes to 1 on the next call, which sends its pieces flying while the cell
// still holds the tile; the call after that reaches 0, empties the cell and drops the entry.
void count_bumps(Game& game, const pack::Pack& pack) {
    AreaState& state = game.area_state;
    size_t i = 0;
    while (i < state.bump_count) {
        Bump& bump = state.bumps[i];
        if (bump.countdown > 0) --bump.countdown;
        if (bump.countdown == 1) {
            break_brick(game, pack, bump);
            ++i;
        } else if (bump.countdown == 0) {
            if (in_map(game, bump.column, bump.row)) game.cells[cell_index(game, bump.column, bump.row)] = 0;
            // The later entries move down one place, so i stays where it is to reach the entry now
            // in this slot.
            std::copy(state.bumps.begin() + static_cast<ptrdiff_t>(i) + 1, state.bumps.begin() + state.bump_count,
                      state.bumps.begin() + static_cast<ptrdiff_t>(i));
            --state.bump_count;
        } else {
            ++i;
        }
    }
}

void react_block_from_below(Game& game, const pack::Pack& pack, Player& player, int64_t column, int64_t row) {
    const auto& blocks = pack.params.blocks;
    const uint8_t who = index_of(game, player);
    const pack::Tile* found = in_map(game, column, row) ? tile_at(game, pack, column, row) : nullptr;
    const pack::Tile tile = found != nullptr ? *found : pack::Tile{};
    const size_t cell = in_map(game, column, row) ? cell_index(game, column, row) : 0;
    const bool plain_brick = tile.kind == pack::TileKind::brick && tile.gives == pack::Gives::nothing;

    // A big player breaks a plain brick: it breaks two steps later and he keeps rising.
    AreaState& state = game.area_state;
    // With a full bump list the brick is not broken and gets the ordinary bounce below.
    if (plain_brick && player.power != Power::small && state.bump_count < max_bumps) {
        state.bumps[state.bump_count++] = Bump{column, row, 2};
        bump_block_top(game, pack, who, column, row);
        player.vy = fraction_to_fixed(pack.params.player.brick_break_speed);
        player.since_bump = 0;
        return;
    }

    if (!plain_brick && found != nullptr) {
        bool stays = false;
        switch (tile.gives) {
        case pack::Gives::nothing:
            break;
        case pack::Gives::coin:
            collect_coin(game, pack, column, row);
            break;
        case pack::Gives::coins:
            // hit_coin_timer stands first so that it runs for any kind of tile, though only a
            // brick can stay. The coin is given in both cases, also by the hit that ends the
            // timer.
            stays = hit_coin_timer(game, pack, column, row) && tile.kind == pack::TileKind::brick;
            collect_coin(game, pack, column, row);
            break;
        case pack::Gives::grow:
        case pack::Gives::invincibility:
        case pack::Gives::extra_life:
            set_event(game.events, Event::item_appears);
            spawn_item(game, column, row, *item_given(tile.gives, player.power));
            break;
        case pack::Gives::vine: {
            ClimbingVine vine;
            vine.base_y = row * cell_size;
            spawn_object(game, make_object(column * cell_size, row * cell_size, vine));
            break;
        }
        }
        if (!stays) game.cells[cell] = used_tile(pack);
    }

    // The block bounces and bumps what lies and stands on it.
    set_event(game.events, Event::bump);
    Bounce bounce{column, row, false, who};
    Object bouncing = make_object(column * cell_size, row * cell_size, bounce);
    bouncing.dy = fraction_to_fixed(blocks.bounce.speed);
    // Read before the spawn, as the serial the bounce should get. bump_block_top may spawn objects
    // too, so the pointer is used again only if its slot still has that serial.
    const uint32_t serial = game.next_serial;
    Object* spawned = spawn_object(game, bouncing);
    const bool bumped = bump_block_top(game, pack, who, column, row);
    // Later spawns append, so the bounce keeps its slot; its serial makes sure.
    if (spawned != nullptr && bumped && spawned->serial == serial) payload_as<Bounce>(*spawned)->bumped = true;
    player.vy = 0;
    player.since_bump = 0;
}

void collect_coin(Game& game, const pack::Pack& pack, int64_t column, int64_t row) {
    const auto& coin = pack.params.blocks.block_coin;
    count_coin(game, pack);
    Object flying = make_object(column * cell_size + coin.dx, (row - 1) * cell_size, BlockCoin{});
    flying.dy = fraction_to_fixed(coin.speed);
    spawn_object(game, flying);
}

void take_coin_cell(Game& game, const pack::Pack& pack, int64_t column, int64_t row) {
    clear_coin_cell(game, pack, column, row);
    count_coin(game, pack);
}

// Takes a coin lying in the cell above, then bumps the first object in slot order that rests on
// the block. The result tells only of the object: a coin taken without one still gives false.
bool bump_block_top(Game& game, const pack::Pack& pack, uint8_t player, int64_t column, int64_t row) {
    if (row >= 1 && in_map(game, column, row - 1)) {
        const pack::Tile* above = tile_at(game, pack, column, row - 1);
        if (above != nullptr && above->kind == pack::TileKind::coin) {
            clear_coin_cell(game, pack, column, row - 1);
            collect_coin(game, pack, column, row - 1);
        }
    }
    const Point foot = pack.params.items.object_points.foot;
    for (size_t slot = 0; slot < game.object_count; ++slot) {
        Object& object = game.objects[slot];
        if (!is_bumpable(object)) continue;
        // The foot point must fall in the block's own cell, not in the one above: with a foot of
        // (8, 16) an object at (80, 32) gives (88, 48), which is column 5, row 3.
        if (floor_div(whole_pixels(object.x) + foot.x, cell_size) != column ||
            floor_div(whole_pixels(object.y) + foot.y, cell_size) != row)
            continue;
        bump_object_from_below(game, pack, object, player);
        return true;
    }
    return false;
}

void spawn_popup(Game& game, Fixed x, Fixed y, PopupContent content) {
    Object popup;
    popup.x = x;
    popup.y = y;
    popup.payload = Popup{content};
    spawn_object(game, popup);
}

void update_bounce(Game&, const pack::Pack& pack, Object& object) {
    const auto& bounce = pack.params.blocks.bounce;
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(bounce.gravity), fraction_to_fixed(bounce.max));
    // It rises first, so it is back only once it has fallen to near its cell's top.
    const int64_t depth = whole_pixels(object.y) - payload_as<Bounce>(object)->row * cell_size;
    // The move has to come before this test, because the bounce starts at depth 0 and would
    // otherwise end at once. For row 3 and an end_depth of 4 it ends when its whole y is 48 to 52.
    if (depth >= 0 && depth <= bounce.end_depth) object.gone = true;
}

void update_block_coin(Game& game, const pack::Pack& pack, Object& object) {
    const auto& blocks = pack.params.blocks;
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(blocks.block_coin.gravity), fraction_to_fixed(blocks.block_coin.max));
    // The flight ends by speed, not by height: with an end speed of 5, a dy of 5.25 is floored to
    // 5 and the coin is done.
    if (floor_fixed(object.dy) != fraction_to_fixed(blocks.block_coin_end_speed)) return;
    // Back where it left the block: its points show there, kept in place on the view.
    object.gone = true;
    const Fixed left = from_pixels(compute_view_window(game, pack).x);
    Object popup;
    popup.x = object.x;
    popup.y = object.y;
    popup.payload = CoinPopup{object.x - left, 0};
    spawn_object(game, popup);
}

void update_fragment(Game& game, const pack::Pack& pack, Object& object) {
    const auto& blocks = pack.params.blocks;
    object.x += object.dx;
    object.y += object.dy;
    object.dy = std::min(object.dy + fraction_to_fixed(blocks.bounce.gravity), fraction_to_fixed(blocks.bounce.max));
    const ViewWindow view = compute_view_window(game, pack);
    const int64_t x = whole_pixels(object.x);
    if (whole_pixels(object.y) >= int64_t{game.rows} * cell_size || x + blocks.fragments.size <= view.x ||
        x > last_column(view))
        object.gone = true;
}

void update_popup(Game& game, const pack::Pack& pack, Object& object) {
    const auto& items = pack.params.items;
    const Popup& popup = *payload_as<Popup>(object);
    // The points or the life of a taken item are added here, when the age equals the delay, so the
    // delay has to be below popup.frames: with 48 frames the popup ends at age 47, and a delay of
    // 48 would not count.
    if (object.age == items.popup_count_delay) {
        if (const PopupPoints* points = std::get_if<PopupPoints>(&popup.content))
            game.score = saturating_add(game.score, points->points);
        else
            game.lives = saturating_increment(game.lives);
    }
    object.y -= fraction_to_fixed(items.popup.rise);
    if (object.age + uint64_t{1} >= items.popup.frames) object.gone = true;
}

void update_coin_popup(Game& game, const pack::Pack& pack, Object& object) {
    const auto& blocks = pack.params.blocks;
    CoinPopup& popup = *payload_as<CoinPopup>(object);
    // view_x is the distance from the view's left edge, so the popup follows the camera: spawned
    // at 150 with the view at 100 it keeps 50, and a view at 110 puts it at 160.
    object.x = from_pixels(compute_view_window(game, pack).x) + popup.view_x;
    object.y -= from_pixels(cycle_step(blocks.coin_popup_rise, popup.steps));
    popup.steps = saturating_increment(popup.steps);
    if (popup.steps >= blocks.coin_popup_frames) object.gone = true;
}

void update_item(Game& game, const pack::Pack& pack, Object& object) {
    Item& item = *payload_as<Item>(object);
    // An item that ends its rise here makes its first move in the next update. The touch test
    // comes last and so uses the place reached in this step.
    if (!item.out_steps) raise_item(pack, object, item);
    else move_item(game, pack, object, item);
    touch_item(game, pack, object, item);
}

}
