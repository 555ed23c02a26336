/*
 * Compares the optional fields of a placement with its kind in a fixed order and returns the word
 * for the first misfit. Later tests build on earlier ones, so their order decides which word a
 * placement with several misfits gets. The words are string literals, so the returned view stays
 * valid after the call.
 */
#include "pack/placement.hpp"

namespace vorlanth::pack {

std::string_view check_placement_fields(const Placement& p) {
    using K = PlacementKind;
    const K k = p.kind;
    const bool is_lift = k == K::lift;
    const bool vertical_shell = k == K::shell_walker && p.flight == Flight::vertical;
    // Not tied to the lift kind: another kind with this type and a centre passes the centre tests
    // and is then refused for having a type.
    const bool swinging = p.type == LiftType::swinging;
    const bool endless_lift = is_lift && p.type == LiftType::endless;
    const bool pulley_lift = is_lift && p.type == LiftType::pulley;

    if (p.count == 0) return "a count of 0";
    if (p.count != 1 && k != K::walker && k != K::shell_walker) return "a count";
    if (k != K::shell_walker && (p.flight != Flight::none || p.edge_turning || p.armored))
        return "shell walker fields";
    if (vertical_shell && !p.centre_y) return "no centre";
    if (swinging && !p.centre_y) return "no centre";
    if (p.centre_y && !vertical_shell && !swinging) return "a centre";
    if (is_lift && !p.type) return "no type";
    if (!is_lift && p.type) return "a type";
    if ((p.small || p.down) && !endless_lift) return "endless lift fields";
    if ((p.pair || p.lead) && !pulley_lift) return "pulley fields";
    if (pulley_lift && !p.pair) return "a pulley without a pair";
    if (!is_lift && p.hard_x) return "a hard X";
    if (p.narrow && (!is_lift || p.small)) return "narrow";
    // Refused beside small or narrow as well, so a lift carries at most one of the three.
    if (p.hard_narrow && (!is_lift || p.small || p.narrow)) return "hard narrow";
    if (p.fast && k != K::spin_bar && k != K::fish) return "fast";
    if ((p.counter_clockwise || p.long_bar) && k != K::spin_bar) return "spin bar fields";
    if (k == K::boss && !p.counter_clockwise && !p.long_bar && !p.chase) return "no chase";
    if (p.chase && k != K::boss) return "a chase";
    return {};
}

}
