#pragma once
// The looks against the rest of the pack: the figure sheet's colours against every list of
// colours that paints it (fire colours, player two's palettes, the areas' figure and glow
// palettes), the areas' figure palette counts and look sets, and a popup for every award
// of points that params.zon can pay.
#include "base/error.hpp"
#include "pack/area.hpp"
#include "pack/looks.hpp"
#include "base/problem.hpp"
#include "pack/sheet.hpp"
#include "params/params.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::pack {

// The colours the sheet uses: its largest pixel value plus 1 (index 0 counts); 0 for a
// sheet without pixels.
uint32_t count_sheet_colours(const Sheet& sheet);

// The fire colours and player two's palettes against the colours the sheet uses. A
// problem is stored as "<looks file>: ..." and gives BadPack.
Status check_player_colours(std::string_view looks_file, const Looks& looks, uint32_t colours_used, Problem& problem);

// One area against the looks: enough figure palettes for the pictures, every figure and
// glow palette long enough for the sheet, and a look set that exists. A problem is stored
// as "<area file>: ..." and gives BadPack.
Status check_area_looks(std::string_view area_file, const Area& area, const Looks& looks, uint32_t colours_used,
                        Problem& problem);

// An award of points that params.zon can pay, by its dotted path.
struct PointAward {
    std::string_view path;
    uint32_t points = 0;
};

// What find_unshown_award finds: no popup for an extra life, or an award without a popup.
struct UnshownAward {
    bool extra_life = false;
    std::string_view path;  // when not extra_life
    uint32_t points = 0;
};

// Holds `awards` against the popups and `pole_awards` against the pole popups. An empty
// popup list is not examined at all (a pack without popups shows placeholders).
std::optional<UnshownAward> find_unshown_award(std::span<const PointAward> awards,
                                               std::span<const PointAward> pole_awards, const Poses& poses);

std::optional<UnshownAward> find_unshown_award(const params::Params& params, const Looks& looks);

// The problem text of a finding: "<looks file>: no popup shows an extra life" or
// "<looks file>: <path> pays <n>, no popup shows it".
std::string unshown_award_problem(std::string_view looks_file, const UnshownAward& finding);

// Every check of read looks against the pack, once their figure sheet is loaded, in order:
// the picture checks, the colours of the fire and of player two, each area (`areas` with
// their file names `area_files`, in the order of pack.zon), then the point awards. The
// first problem is stored in `problem` and gives BadPack.
Status check_looks_against_pack(std::string_view looks_file, const Looks& looks, const Sheet& figure_sheet,
                                std::span<const Area> areas, std::span<const std::string> area_files,
                                const params::Params& params, Problem& problem);

}
