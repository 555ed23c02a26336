/*
 * Checks the levels of the pack record against the decoded areas and stops at the first problem.
 * check_levels marks the axe tiles once and runs check_level on each level. That works in stages:
 * the listed areas, the positions in the last one, the set of reached areas, the axes and end
 * messages, and finally the links. The reached set and the per-area tables are built before the
 * links are judged, so they skip links with area numbers out of range, and the last loop reports
 * those.
 */
#include "pack/level_rules.hpp"

#include "pack/member_names.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vorlanth::pack {

namespace {

// Problems are stored under the pack record's own member name, not an area's file, so the message
// itself has to say which area or X is meant.
std::unexpected<Error> problem(const PackSource& source, const std::string& message) {
    return report_file_problem(source, member_name(Member::pack), message);
}

std::unexpected<Error> report_midpoint_outside(const PackSource& s, int64_t x, uint16_t area) {
    return problem(s, "a midpoint at X " + decimal(x) + ", outside area " + decimal(area));
}
std::unexpected<Error> report_end_room_outside(const PackSource& s, int64_t x, uint16_t area) {
    return problem(s, "an end room at X " + decimal(x) + ", outside area " + decimal(area));
}
std::unexpected<Error> report_bad_slow_share(const PackSource& s, int64_t num, int64_t den) {
    return problem(s, "a slow share of " + decimal(num) + "/" + decimal(den));
}
std::unexpected<Error> report_axe_without_end_room(const PackSource& s, uint64_t area) {
    return problem(s, "area " + decimal(area) + " has an axe, the level has no end_room_x");
}
std::unexpected<Error> report_too_many_end_lines(const PackSource& s, uint64_t count) {
    return problem(s, decimal(count) + " end_messages lines, more than 32");
}
std::unexpected<Error> report_victory_line_missing(const PackSource& s, uint16_t victory, uint64_t count) {
    return problem(s, "end_messages.victory " + decimal(victory) + ", " + decimal(count) + " lines");
}
std::unexpected<Error> report_end_line_after_end(const PackSource& s, uint32_t at, uint32_t end_at) {
    return problem(s, "an end_messages line at frame " + decimal(at) + ", after end_at " + decimal(end_at));
}
std::unexpected<Error> report_link_bad_area(const PackSource& s, uint16_t area, uint16_t to) {
    return problem(s, "a link from area " + decimal(area) + " to area " + decimal(to));
}
std::unexpected<Error> report_link_from_outside(const PackSource& s, int64_t from, uint16_t area) {
    return problem(s, "a link from X " + decimal(from) + ", outside area " + decimal(area));
}
std::unexpected<Error> report_link_to_outside(const PackSource& s, int64_t entry_x, uint16_t to) {
    return problem(s, "a link to X " + decimal(entry_x) + ", outside area " + decimal(to));
}
std::unexpected<Error> report_links_out_of_order(const PackSource& s, uint16_t area) {
    return problem(s, "links of area " + decimal(area) + " out of order");
}
std::unexpected<Error> report_fall_link_not_at_start(const PackSource& s, uint16_t area, int64_t from) {
    return problem(s, "a fall link of area " + decimal(area) + " from " + decimal(from) + ", not 0");
}
std::unexpected<Error> report_second_fall_link(const PackSource& s, uint16_t area) {
    return problem(s, "area " + decimal(area) + " has a fall link and another");
}
std::unexpected<Error> report_unreached_link(const PackSource& s, uint16_t area) {
    return problem(s, "a link out of area " + decimal(area) + ", never reached");
}
std::unexpected<Error> report_short_change_frames(const PackSource& s, int64_t from, uint32_t frames) {
    return problem(s, "a link from X " + decimal(from) + " with change frames " + decimal(frames) + ", less than 2");
}
std::unexpected<Error> report_side_pipe_without_change_frames(const PackSource& s, int64_t from) {
    return problem(s, "a side pipe's link from X " + decimal(from) + " without change frames");
}

// Width in pixels at 16 a column: 200 columns give 3200, so X runs from 0 to 3199.
int64_t width_of(const Area& area) { return 16 * static_cast<int64_t>(area.grid.column_count); }

bool inside(int64_t x, int64_t width) { return x >= 0 && x < width; }

// A share that the game can turn into exact 16.16 fixed point: 0 <= n <= d, 0 < d < 2^32,
// and n * 65536 a whole multiple of d.
bool is_exact_share(const Fraction& f) {
    // These bounds also keep the product below in range: n is at most d, which is less than 2^32,
    // so n * 65536 stays under 2^48.
    if (f.d <= 0 || f.n < 0 || f.n > f.d) return false;
    if (f.d >= (int64_t{1} << 32)) return false;
    // 3/4 passes, as 196608 divides by 4; 1/3 fails, as 65536 leaves 1 when divided by 3.
    return (f.n * 65536) % f.d == 0;
}

bool any_level_of_world(const PackRecord& record, uint16_t world) {
    return std::any_of(record.levels.begin(), record.levels.end(), [&](const Level& l) { return l.world == world; });
}

Status check_level(const PackSource& source, const PackRecord& record, std::span<const Area> areas,
                   const std::vector<bool>& axe_tiles, const Level& level) {
    const uint64_t area_total = areas.size();
    // The call of back() further down relies on this list not being empty.
    if (level.areas.empty()) return problem(source, "a level without areas");

    for (size_t e = 0; e < level.areas.size(); ++e) {
        const uint16_t a = level.areas[e];
        // Must come before the number is used as an index, here and when the reached areas are
        // marked.
        if (a >= area_total) return problem(source, "a level names area " + decimal(a));
        const Area& area = areas[a];
        // Compares the place in the list, not the number: a lead-in area that is listed twice
        // still fails when its second entry is the last.
        if (area.lead_in && e + 1 == level.areas.size())
            return problem(source, "lead-in area " + decimal(a) + " ends its level");
        // Only asks that some link starts in the area; where that link leads is judged with the
        // other links below.
        if (area.lead_in && std::none_of(level.links.begin(), level.links.end(),
                                         [&](const Link& l) { return l.area == a; }))
            return problem(source, "lead-in area " + decimal(a) + " has no link");
        if (area.warp_zone) {
            for (const WarpPipe& pipe : area.warp_zone->pipes) {
                // A pipe without a world has nothing to look up and passes.
                if (pipe.world && !any_level_of_world(record, *pipe.world))
                    return problem(source, "area " + decimal(a) + ": a warp to world " + decimal(*pipe.world));
            }
        }
    }

    // Midpoint and end room are measured against the last area listed, even when links lead on to
    // areas outside the list.
    const uint16_t last = level.areas.back();
    const int64_t last_width = width_of(areas[last]);
    if (level.midpoint && !inside(*level.midpoint, last_width))
        return report_midpoint_outside(source, *level.midpoint, last);
    if (level.end_room_x && !inside(*level.end_room_x, last_width))
        return report_end_room_outside(source, *level.end_room_x, last);
    if (level.slow_share && !is_exact_share(*level.slow_share))
        return report_bad_slow_share(source, level.slow_share->n, level.slow_share->d);

    // The areas the level reaches: those it lists, then through its links until a full
    // pass over the links adds none.
    std::vector<bool> reached(area_total, false);
    for (uint16_t a : level.areas) reached[a] = true;
    // Links may stand in any order, so one pass can miss some. With area 1 listed and the links 2
    // to 3 and 1 to 2, the first pass adds 2 and the second adds 3. Each repeat needs a newly
    // reached area, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Link& l : level.links) {
            // The bounds tests stand first because they guard the indexing after them.
            if (l.area < area_total && l.to < area_total && reached[l.area] && !reached[l.to]) {
                reached[l.to] = true;
                grew = true;
            }
        }
    }

    // Looks through every reached area, not just the listed ones, since a link can lead to an axe
    // as well.
    if (!level.end_room_x) {
        for (uint64_t a = 0; a < area_total; ++a) {
            if (!reached[a]) continue;
            for (uint16_t cell : areas[a].grid.cells) {
                // Cells that name a tile beyond the table are passed over, which keeps the index
                // in range.
                if (cell < axe_tiles.size() && axe_tiles[cell]) return report_axe_without_end_room(source, a);
            }
        }
    }

    if (level.end_messages) {
        const EndMessages& m = *level.end_messages;
        if (m.lines.size() > max_end_message_lines) return report_too_many_end_lines(source, m.lines.size());
        // The victory line is an index from 0: with 3 lines, 2 is the largest allowed, and with no
        // lines every value fails.
        if (m.victory && *m.victory >= m.lines.size())
            return report_victory_line_missing(source, *m.victory, m.lines.size());
        for (const EndMessageLine& line : m.lines) {
            // A line at exactly end_at is still accepted.
            if (line.at > m.end_at) return report_end_line_after_end(source, line.at, m.end_at);
        }
    }

    // Per area: how many links leave it and how many of them are fall links; the end of
    // each link's stretch (the next link of the same area, or the area's right edge).
    const std::vector<Link>& links = level.links;
    // Counted ahead of the main loop, because a link there may clash with one that comes later in
    // the list.
    std::vector<uint32_t> link_count(area_total, 0);
    std::vector<uint32_t> fall_count(area_total, 0);
    for (const Link& l : links) {
        if (l.area >= area_total) continue;
        ++link_count[l.area];
        if (l.fall) ++fall_count[l.area];
    }
    std::vector<int64_t> stretch_end(links.size(), 0);
    {
        std::vector<bool> seen(area_total, false);
        std::vector<int64_t> next_from(area_total, 0);
        // Going backwards, next_from holds the start of the following link of the same area, even
        // when links of other areas stand between them. In an area 3200 wide with links from 0 and
        // 1600, the second gets the end 3200 and the first 1600.
        for (size_t k = links.size(); k-- > 0;) {
            const Link& l = links[k];
            if (l.area >= area_total) continue;
            stretch_end[k] = seen[l.area] ? next_from[l.area] : width_of(areas[l.area]);
            seen[l.area] = true;
            next_from[l.area] = l.from;
        }
    }
    std::vector<bool> has_earlier(area_total, false);
    std::vector<int64_t> earlier_from(area_total, 0);

    for (size_t k = 0; k < links.size(); ++k) {
        const Link& l = links[k];
        // Has to be the first test, since the ones after it index the areas and the per-area
        // tables by both numbers.
        if (l.area >= area_total || l.to >= area_total) return report_link_bad_area(source, l.area, l.to);
        if (!inside(l.from, width_of(areas[l.area]))) return report_link_from_outside(source, l.from, l.area);
        if (!inside(l.entry_x, width_of(areas[l.to]))) return report_link_to_outside(source, l.entry_x, l.to);
        // The earlier links of this area already rise strictly, so the latest is the largest.
        if (has_earlier[l.area] && earlier_from[l.area] >= l.from) return report_links_out_of_order(source, l.area);
        has_earlier[l.area] = true;
        earlier_from[l.area] = l.from;
        if (l.fall && l.from != 0) return report_fall_link_not_at_start(source, l.area, l.from);
        // A fall link has to be the only link of its area. A fall link fails when the area has
        // more than one link, an ordinary link when the area has any fall link, so the clash is
        // found whichever comes first.
        if (l.fall ? link_count[l.area] > 1 : fall_count[l.area] > 0) return report_second_fall_link(source, l.area);
        if (!reached[l.area]) return report_unreached_link(source, l.area);
        if (l.change_frames) {
            // Zero and one are refused even where no side pipe is near; a link with change frames
            // given skips the tile search.
            if (*l.change_frames < 2) return report_short_change_frames(source, l.from, *l.change_frames);
        } else if (has_marked_tile_between(areas[l.area], record.tiles, TileMark::mouth, l.from, stretch_end[k])) {
            return report_side_pipe_without_change_frames(source, l.from);
        }
    }
    return {};
}

}

// Goes through the grid column by column and compares the left edge of each with the range. From
// 24 to 64 covers the columns at 32 and 48: the one at 16 starts too early, although it reaches
// past 24.
bool has_marked_tile_between(const Area& area, std::span<const Tile> tiles, TileMark mark, int64_t from, int64_t to) {
    const AreaGrid& grid = area.grid;
    const size_t columns = grid.column_count;
    if (columns == 0) return false;
    for (size_t c = 0; c < columns; ++c) {
        const int64_t x = 16 * static_cast<int64_t>(c);
        if (x < from || x >= to) continue;
        // Cells are stored row after row, so a step of one row's length moves straight down the
        // column.
        for (size_t at = c; at < grid.cells.size(); at += columns) {
            const uint16_t t = grid.cells[at];
            // A tile number beyond the list counts as unmarked.
            if (t < tiles.size() && tiles[t].mark == mark) return true;
        }
    }
    return false;
}

Status check_levels(const PackSource& source, const PackRecord& record, std::span<const Area> areas) {
    // Every start of a game reads the first level: a pack without levels cannot be played.
    if (record.levels.empty()) return problem(source, "no levels");
    // Indexed by tile number and shared by all levels, so that the search over the cells needs one
    // lookup each.
    std::vector<bool> axe_tiles(record.tiles.size(), false);
    for (size_t t = 0; t < record.tiles.size(); ++t) axe_tiles[t] = record.tiles[t].mark == TileMark::axe;
    for (const Level& level : record.levels) {
        if (auto ok = check_level(source, record, areas, axe_tiles, level); !ok) return ok;
    }
    return {};
}

}
