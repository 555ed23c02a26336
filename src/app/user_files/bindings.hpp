#pragma once
// The key bindings that settings.zon names, resolved into table indices once where the file
// is read. The tables and the binding records are play/controls.hpp; the window reads the
// keyboard and the pads with the indices (app/window/pads.hpp).
#include "play/controls.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {

struct Settings;

// What keeps a player's binding set from being used: the first name that is in no table,
// or a list of more than four names (its fifth name may be in the table), whichever comes
// first in the order of the actions and of their lists.
struct BindingFault {
    std::string_view name;  // the name in no table (a view into the set)
    size_t action = 0;      // its action's index in action_names
    bool pad = false;       // in the pad list, else in the key list
    bool too_many = false;  // the list has more than four names
};

// The players' bindings as indices from the stored settings, each set resolved once (where
// settings.zon is read). A set whose names cannot all be resolved gives that player his
// defaults and is set to null in the settings, so that the next write stores the defaults;
// its line (binding_fault_line) is in `lines`.
struct ResolvedBindings {
    std::array<BindingCodes, 2> codes = default_binding_codes;
    std::vector<std::string> lines;
};
ResolvedBindings resolve_bindings(Settings& stored);

}
