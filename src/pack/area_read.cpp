/*
 * Takes an area from ZON text to a checked record in a fixed order, read, decode, rules, where the
 * first step to fail ends the load.
 */
#include "pack/area_read.hpp"

#include "pack/area_grid.hpp"
#include "pack/area_rules.hpp"
#include "zon/zon.hpp"


namespace vorlanth::pack {

Status parse_area(const zon::Document& doc, zon::NodeIndex root, Area& out, zon::Diagnostic& diag) {
    const zon::Kind kind = doc.node(root).kind;
    if (kind != zon::Kind::Record && kind != zon::Kind::Empty) return fail(Error::WrongType);
    return zon::read_value(doc, root, out, diag);
}

Result<Area> read_area(std::string_view file, std::string_view text, Problem& problem) {
    zon::Diagnostic diag;
    Result<Area> area = zon::read_text<Area>(text, diag);
    // Only ParseZon is turned into a message with a position; other errors go back unchanged, with
    // nothing stored in `problem` here.
    if (!area && area.error() == Error::ParseZon) return report(problem, zon::member_problem(file, text, diag));
    return area;
}

Result<Area> load_area(std::string_view file, std::string_view text, std::span<const Tile> tiles,
                       std::span<const uint8_t> max_colours, uint32_t repeat_group, Problem& problem) {
    Result<Area> area = read_area(file, text, problem);
    if (!area) return area;
    Result<AreaGrid> grid = decode_area_grid(file, *area, tiles, max_colours, problem);
    if (!grid) return fail(grid.error());
    area->grid = std::move(*grid);
    // Runs after decoding because the rules measure the area by the grid's counts, 16 pixels a
    // cell: 20 columns make it 320 wide.
    if (Status s = check_area_rules(file, *area, area->grid.row_count, area->grid.column_count, repeat_group,
                                    problem);
        !s)
        return fail(s.error());
    return area;
}

}
