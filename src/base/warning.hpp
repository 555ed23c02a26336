#pragma once
// What went wrong without stopping the run, as a library hands it up: a code and its data.
// The shell words each one as a line for standard error.
#include "base/error.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlanth {

enum class Warning : uint8_t {
    objects_full,      // a spawn into a full object table: that object is left out
    stretch_too_long,  // a stretch longer than the level map holds: it does not come again
    stretches_full,    // one stretch more than the stretch table holds: it is not put in
    keys_not_kept,     // the changed bindings could not be named for the settings file
};

struct WarningNote {
    Warning warning = Warning::objects_full;
    std::optional<Error> cause;  // the error behind it, for the warnings that have one
    bool operator==(const WarningNote&) const = default;
};

// The warnings kept for the shell, in the order they arose. Keeping one allocates nothing;
// past the capacity the rest are lost.
struct Warnings {
    static constexpr size_t capacity = 256;
    std::array<WarningNote, capacity> notes{};
    size_t count = 0;
};

inline void warn(Warnings& warnings, Warning warning, std::optional<Error> cause = std::nullopt) {
    if (warnings.count < Warnings::capacity) warnings.notes[warnings.count++] = {warning, cause};
}

// The warnings kept so far, in order.
inline std::span<const WarningNote> kept_warnings(const Warnings& warnings) {
    return {warnings.notes.data(), warnings.count};
}

}
