/*
 * Draws one frame of the game into a FrameBuffer, either the screen shown between levels or the
 * play view. draw_view sets the frame's width first, because the targets and the centring are
 * worked out from it. In the play view one offset, the world x at frame column 0, places what
 * scrolls: it is subtracted from a world x to get a frame column. The steps there paint over each
 * other from back to front, so their order decides what covers what.
 */
#include "draw/view.hpp"

#include "base/invariant.hpp"
#include "draw/figures.hpp"
#include "draw/picture.hpp"
#include "draw/status.hpp"
#include "draw/text.hpp"
#include "game/camera.hpp"

#include <algorithm>
#include <array>

namespace vorlanth::draw {

namespace {

// One of the palettes the texts are drawn in: the loader refuses an area without them.
std::span<const uint32_t> area_palette(const pack::Area& area, size_t index) {
    VORLANTH_ASSERT(index < area.palettes.size());
    return area.palettes[index];
}

// The frame counter that tiles glow by: the Game's frames in the area less one (0 at 0).
uint32_t glow_frame(const game::Game& game) { return game.frames_in_area == 0 ? 0 : game.frames_in_area - 1; }

// The current level's world and level numbers.
std::pair<uint16_t, uint16_t> level_numbers(const game::Game& game, const pack::Pack& pack) {
    const pack::Level& level = game::current_level(game, pack);
    return {level.world, level.level};
}

// The screen between levels: its lines on the screens' backdrop, centred in the frame.
void draw_screen(const DrawTarget& target, const game::Game& game, const pack::Pack& pack, StatusStyle style) {
    if (!pack.texts) {
        fill_rect(target, 0, 0, static_cast<int64_t>(target.width), frame_rows, 0);
        return;
    }
    const pack::Texts& texts = *pack.texts;
    const pack::Screens& screens = texts.screens;
    fill_rect(target, 0, 0, static_cast<int64_t>(target.width), frame_rows, screens.backdrop);
    const std::vector<pack::TextLine>* lines = nullptr;
    switch (game.screen) {
    case game::GameScreen::none: return;
    case game::GameScreen::time_up: lines = &screens.time_up; break;
    case game::GameScreen::lives: lines = &screens.lives.lines; break;
    case game::GameScreen::game_over: lines = &screens.game_over; break;
    }
    // The lines are laid out for a frame 256 pixels wide, and the shift centres that layout: a
    // width of 427 gives 171 >> 1 = 85, a width of 256 gives 0.
    const int64_t shift = (static_cast<int64_t>(target.width) - 256) >> 1;  // towards minus infinity
    const auto [world, level] = level_numbers(game, pack);
    const pack::Area& area = game::current_area(game, pack);

    StatusValues values{.score = game.score, .coins = game.coins, .world = world, .level = level};
    values.colours = find_figure_colours(game.player_count, pack, area);
    draw_status_bar(target, pack, screens.text, screens.sign, values, style);
    for (const pack::TextLine& line : *lines) draw_text(target, pack, screens.text, screens.sign, line, shift, 0);
    if (game.screen != game::GameScreen::lives) return;

    const pack::LivesScreen& lives = screens.lives;
    pack::TextNumber lives_number = lives.lives;
    uint32_t shown = game.lives;
    // With a tens mark the number holds just the last digit: 9 lives show 9 and no mark, 10 show
    // the mark and 0, 23 the mark and 3.
    if (lives.ten) {
        const pack::TextMark& ten = *lives.ten;
        const auto glyph = find_glyph(texts.font, ten.mark);
        if (game.lives > 9 && glyph) {
            draw_glyph(target, pack, ten.sign ? std::span<const uint32_t>(screens.sign) : screens.text, *glyph,
                       shift + 8 * int64_t{ten.x}, 8 * int64_t{ten.y});
        }
        shown = game.lives % 10;
    } else {
        // Without a mark the whole count is shown, so the number is widened when the count needs
        // more digits than the pack gives it, and never narrowed. This changes a local copy, as
        // the pack is read-only here.
        lives_number.digits = static_cast<uint8_t>(std::max<uint32_t>(lives_number.digits, count_digits(game.lives)));
    }
    draw_number(target, pack, screens.text, lives_number, shown, shift);
    draw_number(target, pack, screens.text, lives.world, world, shift);
    draw_number(target, pack, screens.text, lives.level, level, shift);

    if (!pack.looks) return;
    const pack::Looks& looks = *pack.looks;
    // Looks without a lives figure show the small player standing, and without that nothing.
    const pack::Pose* pose = pack::get_pose(looks, pack::PoseId::lives_figure, area.look_set);
    if (pose == nullptr || pose->pictures.empty()) pose = pack::get_pose(looks, pack::PoseId::player_small_stand, area.look_set);
    if (pose == nullptr || pose->pictures.empty()) return;
    VORLANTH_ASSERT(pose->pictures[0] < looks.pictures.size());  // the loader checks every pose's pictures
    // The picture's top-left corner lands on the figure point: its own offsets are left out.
    pack::Picture figure = looks.pictures[pose->pictures[0]];
    figure.dx = 0;
    figure.dy = 0;
    draw_picture(target, pack, area, figure, PictureOptions{}, lives.figure.x + shift, lives.figure.y);
}

// The warp zone's texts and world numbers, once the view has reached the zone.
void draw_warp_zone(const DrawTarget& view, const game::Game& game, const pack::Pack& pack, const pack::Area& area,
                    int64_t offset, int64_t left_edge) {
    // The zone counts as reached by the view's own left edge, not by frame column 0, which lies a
    // margin further left.
    if (!pack.texts || !area.warp_zone || left_edge < area.warp_zone->from) return;
    const pack::Texts& texts = *pack.texts;
    // Kept in this scope because apply_glow may return a span into it: the sign colours are valid
    // only as long as the buffer lives.
    std::array<uint32_t, 16> buffer;
    const std::span<const uint32_t> palette = area_palette(area, texts.status.palette);
    const std::span<const uint32_t> sign = apply_glow(area, texts.status.sign_palette, glow_frame(game), buffer);
    const int64_t x = area.warp_zone->text_x - offset;
    for (const pack::TextLine& line : texts.warp_zone.lines) draw_text(view, pack, palette, sign, line, x, 0);
    for (size_t k = 0; k < area.warp_zone->numbers.size(); ++k) {
        if (const auto world = area.warp_zone->numbers[k]) draw_number(view, pack, palette, texts.warp_zone.numbers[k], *world, x);
    }
}

// The end room's message lines revealed so far, for the first player in the goal or
// castle mode when that mode is the castle.
void draw_end_room(const DrawTarget& view, const game::Game& game, const pack::Pack& pack, const pack::Area& area,
                   int64_t offset) {
    if (!pack.texts) return;
    const pack::Level& level = game::current_level(game, pack);
    const game::CastleMode* castle = nullptr;
    // The search ends at the first player found in either mode: a player 0 in the goal mode hides
    // the messages of a player 1 in the castle mode.
    for (size_t i = 0; i < std::min<size_t>(game.player_count, game::max_players); ++i) {
        const game::PlayerMode mode = game::mode_of(game.players[i]);
        if (mode != game::PlayerMode::goal && mode != game::PlayerMode::castle) continue;
        castle = game::mode_as<game::CastleMode>(game.players[i]);
        break;
    }
    if (castle == nullptr || !level.end_messages || !level.end_room_x) return;
    const pack::Texts& texts = *pack.texts;
    const std::span<const uint32_t> palette = area_palette(area, texts.message_palette);
    const size_t shown = std::min<size_t>(castle->lines, level.end_messages->lines.size());
    for (size_t i = 0; i < shown; ++i) {
        const uint16_t message = level.end_messages->lines[i].message;
        VORLANTH_ASSERT(message < texts.messages.size());  // the loader checks every end message
        for (const pack::TextLine& line : texts.messages[message])
            draw_text(view, pack, palette, palette, line, *level.end_room_x - offset, 0);
    }
}

void draw_play_view(FrameBuffer& frame, const game::Game& game, const pack::Pack& pack, const Blend& blend,
                    StatusStyle style) {
    const DrawTarget full = full_target(frame);
    const pack::Area& area = game::current_area(game, pack);
    const game::ViewWindow window = game::compute_view_window(game, pack);
    // window.x belongs at frame column window.margin, so column 0 shows the world x a margin
    // earlier: x 100 with a margin of 24 gives 76, and world x 100 then lands at 100 - 76 = 24.
    const int64_t now = window.x - window.margin;
    const int64_t offset = blends(blend, game) ? blend_value(blend.snapshot->view_offset, now, blend.fraction) : now;

    // Black margins and the backdrop over the view's columns, each pixel written once.
    DrawTarget view = full;
    view.clip_left = window.margin;
    view.clip_right = window.margin + window.width;
    // Memo tiles are checked against the sheet and the glow colours once a generation. Without a
    // new one for this frame, a tile checked in an earlier frame would be copied with that frame's
    // colours.
    next_generation(frame.memo);
    view.memo = &frame.memo;
    // With a frame of 400, a margin of 24 and a window of 352 these fill columns 0-23, 376-399 and
    // 24-375. The last call starts at 0 too, but the view's left clip keeps it out of the margin.
    fill_rect(full, 0, 0, window.margin, frame_rows, 0);
    fill_rect(full, window.margin + window.width, 0, static_cast<int64_t>(full.width), frame_rows, 0);
    fill_rect(view, 0, 0, window.margin + window.width, frame_rows, area.backdrop);

    draw_figures(view, game, pack, blend, offset, Pass::behind);

    const int64_t status_height = pack.params.camera.status_height;
    const uint32_t counter = glow_frame(game);
    const int64_t left_edge = offset + window.margin;
    const CellMap map = cell_map_of(game);
    // The columns from the one under the view's left edge to the one under its right edge.
    draw_cells(view, pack, area, map, left_edge >> 4, ((left_edge + window.width - 1) >> 4) + 1, offset,
               status_height, counter);

    draw_warp_zone(view, game, pack, area, offset, left_edge);
    draw_end_room(view, game, pack, area, offset);

    if (pack.texts) {
        std::array<uint32_t, 16> buffer;
        const auto [world, level] = level_numbers(game, pack);
        const StatusValues values{.score = game.score,
                                  .coins = game.coins,
                                  .clock = game.clock,
                                  .colours = find_figure_colours(game.player_count, pack, area),
                                  .world = world,
                                  .level = level};
        // The status line goes to full, so the window's clip does not cut it. Its sign colours use
        // the same counter as the tiles, which keeps their cycles in step.
        draw_status_bar(full, pack, area_palette(area, pack.texts->status.palette),
                        apply_glow(area, pack.texts->status.sign_palette, counter, buffer), values, style);
    }

    draw_figures(view, game, pack, blend, offset, Pass::front);
}

}

// The spans look into the Game's own arrays and hold no copy, so the map is valid only while the
// Game lives. Their length is capped at max_cells to stay inside those arrays.
CellMap cell_map_of(const game::Game& game) {
    const size_t used = std::min<size_t>(size_t{game.rows} * game.columns, game::max_cells);
    return CellMap{.cells = std::span<const uint16_t>(game.cells.data(), used),
                   .marks = std::span<const uint16_t>(game.cell_marks.data(), used),
                   .rows = game.rows,
                   .columns = game.columns};
}

void draw_view(FrameBuffer& frame, const game::Game& game, const pack::Pack& pack, const Blend& blend,
               StatusStyle style) {
    frame.width = std::clamp<uint64_t>(game.view_width, classic_width, max_frame_width);
    if (game.in_transition) draw_screen(full_target(frame), game, pack, style);
    else draw_play_view(frame, game, pack, blend, style);
}

}
