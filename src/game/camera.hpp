#pragma once
// The camera and the view window. The camera follows one player to the right (and, with
// camera.scroll_back, the rear player to the left), never leaves the area and stops for
// good at the area's camera holds. The view window turns it into the pixels drawn: 256
// wide in the classic view, wider in the wide view, never past a hold or the area's end.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

struct Camera {
    int64_t x = 0;              // left edge of the classic 256-pixel view, whole area pixels
    bool held = false;          // stopped at a camera hold until the next area load
    bool holds_view = false;    // entered through a link that holds the camera: a wide view shows 256
    int64_t low_x = 0;          // x at the area load; holds left of it do not count
    int64_t scrolled = 0;       // whole pixels moved in the current step
    uint32_t rest = 0;          // steps of rest left after the followed player was pushed
    bool resting = false;       // rest was above 0 at the start of this step
    uint8_t followed = 0;       // the player followed to the right
    uint8_t rear = 0;           // the player that can pull the view back
    bool nobody_up = false;
    bool operator==(const Camera&) const = default;
};
template <class V>
constexpr void state_fields(V& v, const Camera& r) {
    v.field("x", r.x);
    v.field("held", r.held);
    v.field("holds_view", r.holds_view);
    v.field("low_x", r.low_x);
    v.field("scrolled", r.scrolled);
    v.field("rest", r.rest);
    v.field("resting", r.resting);
    v.field("followed", r.followed);
    v.field("rear", r.rear);
    v.field("nobody_up", r.nobody_up);
}

// The part of the area the view shows.
struct ViewWindow {
    int64_t x = 0;       // left edge in area pixels
    int64_t width = 0;   // pixels of the area shown
    int64_t margin = 0;  // empty view on each side when the area shown is narrower than the view
    bool operator==(const ViewWindow&) const = default;
};

// The last column of the view: x + width - 1.
constexpr int64_t last_column(const ViewWindow& w) { return w.x + w.width - 1; }

// One player's move in a step, for the camera: where he was and how far he went (whole
// pixels, with what a lift carried him), or no move; and whether, in the goal walk, he
// reached the castle door.
struct PlayerMove {
    int64_t old_x = 0;
    int64_t dx = 0;
    bool moved = false;
    bool at_door = false;
};

// At the start of the player pass: the rest countdown and the choice of the followed and
// the rear player.
void choose_followed_players(Game& game, const pack::Pack& pack);

// Scrolls by the followed player's move (or the rear player's, backwards). With one player
// it runs right after his move; with two after both.
void follow_players(Game& game, const pack::Pack& pack, const PlayerMove (&moves)[2]);

// Scrolls by one move and applies the holds.
void scroll_camera(Game& game, const pack::Pack& pack, int64_t old_x, int64_t dx);

// The view window of the current camera.
ViewWindow compute_view_window(const Game& game, const pack::Pack& pack);

// The camera's x clamped to the area: 0 .. max(columns x 16, 256) - 256.
int64_t clamp_camera_x(int64_t x, uint16_t columns);

}
