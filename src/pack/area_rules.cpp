#include "pack/area_rules.hpp"

#include "pack/area_text.hpp"
#include "params/check.hpp"


namespace vorlanth::pack {

namespace {

// W and H are at most 65,535 x 16 pixels, so every bound below (W - 16, H - 32, 2 x H, -H)
// fits easily; comparing a coordinate with such a bound never forms a sum that could
// overflow, however close to the 64-bit limits the coordinate lies.

bool start_outside(const Point& s, int64_t w, int64_t h) {
    return s.x < 0 || s.x > w - 16 || s.y < -32 || s.y > h - 32;
}

// The positions that no rule holds to the area (a centre, a hard X, the warp zone's text)
// keep to the bound of params.zon's distances, more than any area's width or height: the
// engine takes them into 16.16 and adds shifts and offsets to them, which must not
// overflow. The magnitude is taken unsigned, so that the most negative value fails too.
bool beyond_bound(int64_t v) {
    const uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return magnitude > params::distance_bound;
}

Status report_beyond_bound(std::string_view file, std::string_view what, std::string_view field, int64_t v,
                           Problem& problem) {
    return report(problem, join_text(file, ": a ", what, " with ", field, " ", v, ", more than ",
                                     params::distance_bound, " pixels either way"));
}

Status check_placements(std::string_view file, const Area& area, int64_t w, int64_t h,
                        Problem& problem) {
    for (const Placement& p : area.placements) {
        const std::string_view kind = kind_name(p.kind);
        if (std::string_view word = check_placement_fields(p); !word.empty())
            return report(problem, join_text(file, ": a ", kind, " with ", word));
        if (p.x < 0 || p.x >= w)
            return report(problem, join_text(file, ": a ", kind, " at X ", p.x, ", outside"));
        if (p.y < -h || p.y >= 2 * h)
            return report(problem, join_text(file, ": a ", kind, " at Y ", p.y, ", far outside"));
        if (p.centre_y && beyond_bound(*p.centre_y))
            return report_beyond_bound(file, kind, "centre_y", *p.centre_y, problem);
        if (p.hard_x && beyond_bound(*p.hard_x)) return report_beyond_bound(file, kind, "hard_x", *p.hard_x, problem);
        if (p.pair) {
            size_t members = 0;
            size_t leads = 0;
            for (const Placement& other : area.placements) {
                if (other.pair == p.pair) {
                    ++members;
                    if (other.lead) ++leads;
                }
            }
            if (members != 2 || leads != 1)
                return report(problem, join_text(file, ": pulley pair ", *p.pair,
                                                 " is not two lifts and one lead"));
        }
    }
    return {};
}

Status check_checkpoints(std::string_view file, const Area& area, int64_t w,
                         uint32_t repeat_group, Problem& problem) {
    const Checkpoint* previous = nullptr;
    for (const Checkpoint& c : area.checkpoints) {
        if (c.from < 0 || c.from >= c.to || c.to > w)
            return report(problem, join_text(file, ": a checkpoint's stretch from ", c.from,
                                             " to ", c.to));
        if (c.trigger_x > c.to)
            return report(problem, join_text(file, ": a checkpoint at X ", c.trigger_x,
                                              ", right of its stretch's end"));
        if (previous && c.trigger_x < previous->trigger_x)
            return report(problem, join_text(file, ": checkpoints out of order"));
        previous = &c;
    }
    if (area.grouped_checks) {
        const size_t n = area.checkpoints.size();
        // A group size of 0 is refused with params.zon; should one come here all the same,
        // only an area without checkpoints is in whole groups.
        const bool whole = repeat_group == 0 ? n == 0 : n % repeat_group == 0;
        if (!whole)
            return report(problem, join_text(file, ": checkpoints not in whole groups (", n, ")"));
    }
    return {};
}

}

Status check_area_rules(std::string_view file, const Area& area, uint16_t row_count, uint16_t column_count,
                        uint32_t repeat_group, Problem& problem) {
    const int64_t w = int64_t{column_count} * 16;
    const int64_t h = int64_t{row_count} * 16;

    // 1. Start: up to 32 pixels above the top, never beyond the other edges.
    if (start_outside(area.start, w, h))
        return report(problem, join_text(file, ": the start (", area.start.x, ", ", area.start.y,
                                         ") is outside the area"));

    // 2. Number of placements, before any placement is examined.
    if (area.placements.size() > max_placements)
        return report(problem, join_text(file, ": ", area.placements.size(),
                                         " placements, more than 512"));

    // 3. Goal pole.
    bool flag = false;
    bool castle_flag = false;
    for (const Placement& p : area.placements) {
        flag = flag || p.kind == PlacementKind::flag;
        castle_flag = castle_flag || p.kind == PlacementKind::castle_flag;
    }
    if (flag && !castle_flag)
        return report(problem, join_text(file, ": a goal pole without a castle flag"));

    // 4. Each placement: fields, X, Y, its centre and hard X, pulley pair.
    if (auto s = check_placements(file, area, w, h, problem); !s) return s;

    // 5. Number of swarms.
    if (area.swarms.size() > max_swarms)
        return report(problem, join_text(file, ": ", area.swarms.size(), " swarms, more than 64"));

    // 6. Each swarm: a given `to` may lie beyond the right edge.
    for (const Swarm& s : area.swarms) {
        const int64_t end = s.to.value_or(w);
        if (s.from < 0 || end <= s.from)
            return report(problem, join_text(file, ": a ", kind_name(s.kind), " swarm from ", s.from));
    }

    // 7. Each current; one of a single point passes.
    for (const Current& c : area.currents) {
        if (c.from < 0 || c.from > c.to || c.to >= w)
            return report(problem, join_text(file, ": a current from ", c.from, " to ", c.to));
    }

    // 8. Glow.
    if (const auto& g = area.glow) {
        const bool bad = [&] {
            if (g->palette >= area.palettes.size()) return true;
            const size_t n = area.palettes[g->palette].size();
            return n > 16 || g->colour >= n || g->step == 0 || g->colours.empty();
        }();
        if (bad)
            return report(problem, join_text(file, ": the glow's palette ", g->palette, " colour ",
                                             g->colour));
    }

    // 9. Warp zone, its text and its pipes.
    if (const auto& z = area.warp_zone) {
        if (z->from < 0 || z->from >= w)
            return report(problem, join_text(file, ": a warp zone from X ", z->from, ", outside"));
        if (beyond_bound(z->text_x)) return report_beyond_bound(file, "warp zone", "text_x", z->text_x, problem);
        for (const WarpPipe& pipe : z->pipes) {
            if (pipe.x < z->from || pipe.x >= w)
                return report(problem, join_text(file, ": a warp pipe at X ", pipe.x,
                                                 ", outside the warp zone"));
        }
    }

    // 10 and 11. Checkpoints and their groups.
    if (auto s = check_checkpoints(file, area, w, repeat_group, problem); !s) return s;

    // 12. Camera holds; they are not held against the right edge.
    for (int64_t hold : area.camera_holds) {
        if (hold < 0)
            return report(problem, join_text(file, ": camera hold ", hold, " is left of the area"));
    }
    return {};
}

}
