#include "game/camera.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth::game {

namespace {

// The classic view's width; the camera's x is its left edge.
constexpr int64_t classic_width = 256;

}

int64_t clamp_camera_x(int64_t x, uint16_t columns) {
    const int64_t most = std::max<int64_t>(int64_t{columns} * 16, classic_width) - classic_width;
    return std::clamp<int64_t>(x, 0, most);
}

void choose_followed_players(Game& game, const pack::Pack& pack) {
    Camera& cam = game.camera;
    const auto& players = game.players;

    // The push rest: the followed (or, with scroll back, the rear) player was pushed back by
    // a wall in the step before.
    const bool rear_pushed = pack.params.camera.scroll_back && players[cam.rear].pushed;
    if ((rear_pushed || players[cam.followed].pushed) && !cam.nobody_up) cam.rest = pack.params.player.push_rest;
    cam.resting = cam.rest > 0;
    cam.rest = saturating_decrement(cam.rest);

    const bool one_up = game.player_count >= 1 && is_up(players[0]);
    const bool two_up = game.player_count >= 2 && is_up(players[1]);
    if (two_up) {
        cam.nobody_up = false;
        cam.followed = one_up && players[0].x >= players[1].x ? 0 : 1;
        cam.rear = one_up && players[1].x >= players[0].x ? 0 : 1;
    } else if (one_up) {
        cam.nobody_up = false;
        cam.followed = 0;
        cam.rear = 0;
    } else {
        // Nobody is up: the view stays with the player who went out last.
        cam.nobody_up = true;
        const uint8_t last = game.player_count >= 2 && players[1].out_order > players[0].out_order ? 1 : 0;
        cam.followed = last;
        cam.rear = last;
    }
}

void follow_players(Game& game, const pack::Pack& pack, const PlayerMove (&moves)[2]) {
    const Camera& cam = game.camera;
    if (cam.nobody_up || cam.resting) return;
    const Player& followed = game.players[cam.followed];
    if (followed.start_climbing || followed.on_spring) return;
    const PlayerMove& ahead = moves[cam.followed];
    const PlayerMove& behind = moves[cam.rear];
    if (ahead.moved && ahead.dx > 0) scroll_camera(game, pack, ahead.old_x, ahead.dx);
    else if (behind.moved && behind.dx < 0) scroll_camera(game, pack, behind.old_x, behind.dx);
}

void scroll_camera(Game& game, const pack::Pack& pack, int64_t old_x, int64_t dx) {
    Camera& cam = game.camera;
    const auto& params = pack.params.camera;
    // His distance from the view's left edge, and from its right side for a 16-wide body.
    const int64_t d = old_x - cam.x;
    const int64_t r = 240 - d;

    bool scroll = false;
    if (dx > 0) {
        if (d >= params.scroll_x) {
            scroll = true;
            if (d < params.lag_x) dx = std::max<int64_t>(dx - 1, 1);
        }
    } else if (dx < 0) {
        if (params.scroll_back && r >= params.scroll_x) {
            scroll = true;
            if (r < params.lag_x) dx = std::min<int64_t>(dx + 1, -1);
        }
    }
    if (cam.held) return;
    if (scroll) {
        const int64_t new_x = clamp_camera_x(saturating_add(cam.x, dx), game.columns);
        cam.scrolled += new_x - cam.x;
        cam.x = new_x;
    }

    // The first hold passed since the area load stops the view there for good.
    for (int64_t hold : current_area(game, pack).camera_holds) {
        if (hold >= cam.low_x && hold <= cam.x) {
            cam.scrolled -= cam.x - hold;
            cam.x = hold;
            cam.held = true;
            break;
        }
    }
}

ViewWindow compute_view_window(const Game& game, const pack::Pack& pack) {
    const Camera& cam = game.camera;
    const int64_t width = game.view_width;
    if (width <= classic_width) return {cam.x, classic_width, 0};

    int64_t left = 0;
    int64_t end = int64_t{game.columns} * 16;
    if (cam.holds_view) {
        left = cam.x;
        end = cam.x + classic_width;
    } else if (game.area < pack.areas.size()) {
        for (int64_t hold : current_area(game, pack).camera_holds)
            if (hold >= cam.low_x && hold >= cam.x) end = std::min(end, saturating_add(hold, classic_width));
    }
    if (end - left < width) return {left, end - left, floor_div(width - (end - left), 2)};

    // The classic view centred in the wide one, kept within the shown part.
    const int64_t x = std::clamp(cam.x - floor_div(width - classic_width, 2), left, end - width);
    return {x, width, 0};
}

}
