#include "sound/bank.hpp"

namespace vorlanth::sound {

// Effects and envelopes are held by 16-bit indices; the checks refuse banks with more of
// them than such an index reaches, and the searches never look past it.
static size_t indexable(size_t count) { return count < max_indexed ? count : max_indexed; }

std::optional<uint16_t> find_effect(const SoundBank& bank, std::string_view name) {
    for (size_t i = 0; i < indexable(bank.effects.size()); ++i)
        if (bank.effects[i].name == name) return static_cast<uint16_t>(i);
    return std::nullopt;
}

std::optional<uint16_t> find_envelope(const SoundBank& bank, std::string_view name) {
    for (size_t i = 0; i < indexable(bank.envelopes.size()); ++i)
        if (bank.envelopes[i].name == name) return static_cast<uint16_t>(i);
    return std::nullopt;
}

const Trigger* find_trigger(const SoundBank& bank, SoundEvent event) {
    for (const Trigger& t : bank.triggers)
        if (t.trigger == event) return &t;
    return nullptr;
}

}
