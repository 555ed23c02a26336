/*
 * Decides which output to refuse by up to three scans in turn, for input clashes, shared files and
 * failed writability, so a later scan counts only when the earlier ones found nothing. Input
 * clashes are matched by file identity first, then by folder and name, which also catches a name
 * where no file stands yet.
 */
#include "app/guard/output_rules.hpp"

#include <algorithm>
#include <string_view>

namespace vorlanth {

bool is_progress_file_name(std::string_view name) {
    constexpr std::string_view suffix = ".zon";
    // The strict comparison turns away a bare ".zon", while "a.zon" passes.
    return name.size() > suffix.size() && name.ends_with(suffix);
}

namespace {

// Whether the name at `place` is one of `own`, its folder being own's.
bool is_own_name(const OwnNames& own, const OutputPlace& place) {
    switch (own.kind) {
    case OwnNames::Kind::exactly: return place.name == own.name;
    case OwnNames::Kind::with_copies: return std::ranges::find(place.copy_of, own.name) != place.copy_of.end();
    case OwnNames::Kind::progress_files:
        // "x.zon.bad.2" fails the suffix test itself but matches through "x.zon" in copy_of.
        return std::ranges::any_of(place.copy_of, [](std::string_view file) { return is_progress_file_name(file); });
    case OwnNames::Kind::every_name: return true;
    }
    return false;
}

}

bool is_input(const OutputPlace& place, const RunInputs& inputs) {
    if (place.file && std::ranges::find(inputs.read, *place.file) != inputs.read.end()) return true;
    if (!place.folder) return false;
    return std::ranges::any_of(
        inputs.own, [&](const OwnNames& own) { return own.folder == *place.folder && is_own_name(own, place); });
}

std::optional<Refusal> first_refusal(std::span<const OutputFacts> outputs, const RunInputs& inputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].place && is_input(*outputs[i].place, inputs)) return Refusal{i, Error::SameAsInput};
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].same_file_as) return Refusal{i, Error::SameAsOutput};
    }
    // If output 0 is opened later, output 1 is open from the start and neither can be written, the
    // first pass picks 1.
    for (const bool at_start : {true, false}) {
        for (size_t i = 0; i < outputs.size(); ++i) {
            const std::optional<Status>& writable = outputs[i].writable;
            if (outputs[i].opened_at_start == at_start && writable && !*writable) return Refusal{i, writable->error()};
        }
    }
    return std::nullopt;
}

}
