/*
 * Holds a pack's looks against its figure sheet, areas and parameters, stopping at the first
 * mismatch. check_looks_against_pack runs the steps in order; the colour count it takes from the
 * sheet's pixels is the measure for the colour lists checked after it. Each failed check writes
 * its text through report into the caller's problem slot, and the failed status is passed up
 * unchanged. The award search works apart from that: it returns a finding without storing
 * anything, and unshown_award_problem turns the finding into text.
 */
#include "pack/looks_check.hpp"

#include "pack/picture_check.hpp"

#include <algorithm>

namespace vorlanth::pack {

namespace {

std::string number(uint64_t n) { return std::to_string(n); }

}

uint32_t count_sheet_colours(const Sheet& sheet) {
    // max_element gives end() for an empty range, which must not be dereferenced. Otherwise the
    // highest index decides: a largest pixel of 5 gives 6, even when some lower indices never
    // occur.
    if (sheet.pixels.empty()) return 0;
    return uint32_t{*std::max_element(sheet.pixels.begin(), sheet.pixels.end())} + 1;
}

Status check_player_colours(std::string_view looks_file, const Looks& looks, uint32_t colours_used, Problem& problem) {
    const std::string file{looks_file};
    // An empty list replaces nothing, so only a list that is given must be long enough.
    auto short_list = [&](const std::vector<uint32_t>& colours) {
        // With 6 colours used, a list of 5 is too short, while 6 or more pass; surplus entries are
        // allowed.
        return !colours.empty() && colours.size() < colours_used;
    };
    if (short_list(looks.fire_colours)) {
        return report(problem, file + ": " + number(looks.fire_colours.size()) + " fire colours, the sheet uses " +
                                   number(colours_used));
    }
    const PlayerTwoPalettes& two = looks.player_two_palettes;
    // Pointers spare a copy of the lists. The order here decides which form is named when several
    // are too short.
    const std::pair<const std::vector<uint32_t>*, std::string_view> forms[] = {
        {&two.small, "small"}, {&two.big, "big"}, {&two.fire, "fire"}};
    for (const auto& [colours, form] : forms) {
        if (short_list(*colours)) {
            return report(problem, file + ": " + number(colours->size()) + " colours for player two " +
                                       std::string{form} + ", the sheet uses " + number(colours_used));
        }
    }
    return {};
}

Status check_area_looks(std::string_view area_file, const Area& area, const Looks& looks, uint32_t colours_used,
                        Problem& problem) {
    const std::string file{area_file};
    if (!looks.pictures.empty()) {
        uint32_t needed = 0;
        // Palette numbers count from 0, so the highest number decides: pictures with palettes 0
        // and 3 need 4 palettes. Pictures marked with the player palette count like the others.
        for (const Picture& picture : looks.pictures) needed = std::max<uint32_t>(needed, uint32_t{picture.palette} + 1);
        if (area.figure_palettes.size() < needed) {
            return report(problem, file + ": " + number(area.figure_palettes.size()) +
                                       " figure palettes, the looks use " + number(needed));
        }
    }
    // Unlike the player lists, an empty palette is not excused here: it fails as soon as the sheet
    // uses a colour. With colours_used 0 no palette can be too short.
    for (const Palette& palette : area.figure_palettes) {
        if (palette.size() < colours_used) {
            return report(problem, file + ": a figure palette of " + number(palette.size()) +
                                       " colours, the sheet uses " + number(colours_used));
        }
    }
    for (const Palette& palette : area.glow_palettes) {
        if (palette.size() < colours_used) {
            return report(problem, file + ": a glow palette of " + number(palette.size()) +
                                       " colours, the sheet uses " + number(colours_used));
        }
    }
    // Without look sets the area's number is not examined, since get_pose then gives null for
    // every set pose whatever the number is. With 2 sets, 0 and 1 pass and 2 is refused.
    if (!looks.sets.empty() && area.look_set >= looks.sets.size()) {
        return report(problem, file + ": look set " + number(area.look_set) + ", the looks have " +
                                   number(looks.sets.size()));
    }
    return {};
}

// The first miss ends the search: the extra life is looked for before the awards, and the awards
// are taken in the order of their span. The finding keeps a view of the award's path, so the text
// behind that path must outlive it.
std::optional<UnshownAward> find_unshown_award(std::span<const PointAward> awards,
                                               std::span<const PointAward> pole_awards, const Poses& poses) {
    if (!poses.popups.empty()) {
        if (!find_extra_life_popup(poses.popups)) return UnshownAward{.extra_life = true, .path = {}, .points = 0};
        for (const PointAward& award : awards) {
            if (!find_points_popup(poses.popups, award.points)) {
                return UnshownAward{.extra_life = false, .path = award.path, .points = award.points};
            }
        }
    }
    // Pole awards are held to their own popups: points shown only by an ordinary popup do not
    // cover a pole award. No extra life popup is asked for here.
    if (!poses.pole_popups.empty()) {
        for (const PointAward& award : pole_awards) {
            if (!find_points_popup(poses.pole_popups, award.points)) {
                return UnshownAward{.extra_life = false, .path = award.path, .points = award.points};
            }
        }
    }
    return std::nullopt;
}

namespace {

// Every award of points that `popups` must show, in the order they are held to them:
// items.item_points, blocks.coin_points, enemies.bump_points, objects.rope_break_points,
// castle.boss_points, enemies.defeat_points.*, enemies.stomp_points.*, then every entry of
// enemies.combo_points, enemies.kick_points and the points of enemies.late_kick.
std::vector<PointAward> point_awards(const params::Params& params) {
    const params::DefeatPoints& defeat = params.enemies.defeat_points;
    const params::StompPoints& stomp = params.enemies.stomp_points;
    std::vector<PointAward> awards{
        {"items.item_points", params.items.item_points},
        {"blocks.coin_points", params.blocks.coin_points},
        {"enemies.bump_points", params.enemies.bump_points},
        {"objects.rope_break_points", params.objects.rope_break_points},
        {"castle.boss_points", params.castle.boss_points},
        {"enemies.defeat_points.walker", defeat.walker},
        {"enemies.defeat_points.shell_walker", defeat.shell_walker},
        {"enemies.defeat_points.pipe_lurker", defeat.pipe_lurker},
        {"enemies.defeat_points.fish", defeat.fish},
        {"enemies.defeat_points.lobber", defeat.lobber},
        {"enemies.defeat_points.bullet", defeat.bullet},
        {"enemies.defeat_points.drifter", defeat.drifter},
        {"enemies.defeat_points.prickler", defeat.prickler},
        {"enemies.defeat_points.lava_jumper", defeat.lava_jumper},
        {"enemies.defeat_points.leaping_fish", defeat.leaping_fish},
        {"enemies.stomp_points.lobber", stomp.lobber},
        {"enemies.stomp_points.bullet", stomp.bullet},
        {"enemies.stomp_points.drifter", stomp.drifter},
        {"enemies.stomp_points.leaping_fish", stomp.leaping_fish},
    };
    // The entries of one list share a path, so a problem text tells them apart by their points
    // alone.
    for (uint32_t points : params.enemies.combo_points) awards.push_back({"enemies.combo_points", points});
    for (uint32_t points : params.enemies.kick_points) awards.push_back({"enemies.kick_points", points});
    for (const params::LateKick& kick : params.enemies.late_kick) awards.push_back({"enemies.late_kick", kick.points});
    return awards;
}

// The points of goal.pole_points in list order, which `pole_popups` must show.
std::vector<PointAward> pole_awards(const params::Params& params) {
    std::vector<PointAward> awards;
    for (const params::PolePoint& pole : params.goal.pole_points) awards.push_back({"goal.pole_points", pole.points});
    return awards;
}

}

std::optional<UnshownAward> find_unshown_award(const params::Params& params, const Looks& looks) {
    // Both vectors are temporaries that die once the call has returned. The finding may outlive
    // them because its path views a string literal and its points are copied.
    return find_unshown_award(point_awards(params), pole_awards(params), looks.poses);
}

std::string unshown_award_problem(std::string_view looks_file, const UnshownAward& finding) {
    std::string text{looks_file};
    // Tested first, because such a finding carries an empty path and 0 points, which must not be
    // printed as an award.
    if (finding.extra_life) return text + ": no popup shows an extra life";
    text += ": ";
    text += finding.path;
    text += " pays ";
    text += number(finding.points);
    text += ", no popup shows it";
    return text;
}

Status check_looks_against_pack(std::string_view looks_file, const Looks& looks, const Sheet& figure_sheet,
                                std::span<const Area> areas, std::span<const std::string> area_files,
                                const params::Params& params, Problem& problem) {
    std::string text;
    // A result that tests true means a problem here, the reverse of the Status checks below;
    // `text` then holds the message, still without the file name.
    if (check_pictures(looks, figure_sheet.width, figure_sheet.height, text)) {
        return report(problem, std::string{looks_file} + ": " + text);
    }
    const uint32_t colours_used = count_sheet_colours(figure_sheet);
    // For a sheet without pixels the count is 0 and no list can be shorter than that, so the
    // player colours need no check.
    if (colours_used > 0) {
        if (auto checked = check_player_colours(looks_file, looks, colours_used, problem); !checked) return checked;
    }
    // The areas are checked even when the sheet uses no colours, since their palette count and
    // look set do not depend on the pixels.
    for (size_t i = 0; i < areas.size(); ++i) {
        // Names are paired with areas by index. An area beyond the end of `area_files` is still
        // checked, but its problem text then begins with an empty name.
        const std::string_view file = i < area_files.size() ? std::string_view{area_files[i]} : std::string_view{};
        if (auto checked = check_area_looks(file, areas[i], looks, colours_used, problem); !checked) return checked;
    }
    if (const auto finding = find_unshown_award(params, looks)) {
        return report(problem, unshown_award_problem(looks_file, *finding));
    }
    return {};
}

}
