#include "app/user_files/bindings.hpp"

#include "app/messages.hpp"
#include "play/settings.hpp"
#include "base/problem.hpp"

#include <expected>
#include <optional>

namespace vorlanth {

namespace {

// One player's indices from his names, or what keeps them from being used.
std::expected<BindingCodes, BindingFault> resolve_player_bindings(const Bindings& names) {
    BindingCodes codes;
    auto actions = actions_of(names);
    for (size_t a = 0; a < action_count; a++) {
        ActionCodes& out = codes.actions[a];
        out = ActionCodes{};
        for (const bool pad : {false, true}) {
            const std::vector<std::string>& list = pad ? actions[a]->pad : actions[a]->keys;
            std::array<uint8_t, 4>& slots = pad ? out.pad : out.keys;
            for (size_t i = 0; i < list.size(); i++) {
                if (i == slots.size()) return std::unexpected(BindingFault{{}, a, pad, true});
                const std::optional<uint8_t> found = pad ? find_pad_button(list[i]) : find_key(list[i]);
                if (!found) return std::unexpected(BindingFault{list[i], a, pad, false});
                slots[i] = *found;
            }
        }
    }
    return codes;
}

// The line of a player's set that cannot be used ("no key or pad button "<name>"", or
// "<action> has more than four keys"); player 0 is one, 1 is two.
std::string binding_fault_line(const BindingFault& fault, size_t player) {
    if (fault.too_many) return too_many_bindings_line(player, action_names[fault.action], fault.pad);
    return unknown_binding_line(fault.name, player);
}

}

ResolvedBindings resolve_bindings(Settings& stored) {
    ResolvedBindings resolved;
    for (size_t player = 0; player < 2; player++) {
        std::optional<Bindings>& names = player == 0 ? stored.bindings : stored.bindings_two;
        if (!names) continue;
        const std::expected<BindingCodes, BindingFault> codes = resolve_player_bindings(*names);
        if (codes) {
            resolved.codes[player] = *codes;
            continue;
        }
        // The line quotes the set's name: made before the set goes.
        resolved.lines.push_back(binding_fault_line(codes.error(), player));
        names.reset();
    }
    return resolved;
}

}
