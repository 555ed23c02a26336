#include "app/settings_file.hpp"

#include "app/messages.hpp"
#include "app/options.hpp"
#include "app/saves.hpp"
#include "base/data_folder.hpp"
#include "base/out_of_memory.hpp"
#include "base/problem.hpp"
#include "zon/zon.hpp"

#include <new>
#include <vector>

namespace vorlanth {

namespace {

constexpr std::string_view settings_file = settings_file_name;

// The line of the first range check that fails, ending with `note`; none when every value
// is in range.
std::optional<std::string> range_problem(const Settings& s, std::string_view note) {
    if (s.speed != 50 && s.speed != 75 && s.speed != 100) return bad_speed_line(note);
    if (s.volume > 100 || s.scale < 1 || s.scale > 16) return bad_volume_or_scale_line(note);
    if (s.wide < narrowest_wide_view || s.wide > widest_wide_view) return bad_wide_line(note);
    return std::nullopt;
}

}

Result<Settings> settings_from_text(std::string_view text, Problem& problem, std::string_view note, bool* left_out) {
    std::vector<zon::Diagnostic> problems;
    Result<Settings> read = zon::read_text_all<Settings>(text, problems);
    if (!read) {
        warn(problem, left_out_message(settings_file, settings_file, text, problems, note));
        if (left_out) *left_out = true;
        return Settings{};
    }
    if (std::optional<std::string> line = range_problem(*read, note)) {
        warn(problem, *line);
        if (left_out) *left_out = true;
        return Settings{};
    }
    return read;
}

namespace {

Result<Settings> read_settings_file(Saves& saves, Problem& problem) {
    std::optional<std::string> text = read_zon_file(saves, settings_file, problem);
    Settings settings;
    if (text) {
        // Read once to learn whether the file is left out, or a binding set in it names
        // no key or pad button (that player then has his defaults, and the next write
        // would store them over the rest of his keys); then, with the file kept aside,
        // its message is given with the name it was kept as.
        bool left_out = false;
        Problem first;
        Result<Settings> read = settings_from_text(*text, first, {}, &left_out);
        if (!read) return read;
        if (left_out) {
            const KeptAside kept = set_aside(saves, settings_file);
            (void)settings_from_text(*text, problem, kept.note);
            if (!kept.failure.empty()) warn(problem, kept.failure);
        } else {
            settings = std::move(*read);
            Settings resolved = settings;
            (void)resolve_bindings(resolved, first);
            // resolve_bindings sets a set it cannot resolve to null.
            if ((settings.bindings && !resolved.bindings) || (settings.bindings_two && !resolved.bindings_two)) {
                const KeptAside kept = set_aside(saves, settings_file);
                (void)resolve_bindings(settings, problem, kept.note);
                if (!kept.failure.empty()) warn(problem, kept.failure);
            }
        }
    }
    note_read_text(saves, settings_file, settings_text(settings));
    return settings;
}

}

Settings read_settings(Saves& saves, Problem& problem) {
    // One operation: memory that runs out while the file is read, checked, kept aside or
    // noted leaves the file as it is for the run, and the defaults are used.
    Result<Settings> read = catching_out_of_memory([&] { return read_settings_file(saves, problem); });
    if (read) return std::move(*read);
    give_up_reading(saves, settings_file, problem);
    return Settings{};
}

Settings merge_overrides(const Settings& stored, const Options& options) {
    uint8_t mask = options.override_mask;
    if (options.players >= 2 && (mask & override_view) != 0) {
        mask &= static_cast<uint8_t>(~override_view);
        mask |= override_view_two;
    }
    Settings run = stored;
    if (mask & override_view) run.view = options.view;
    if (mask & override_view_two) run.view_two = options.view;
    if (mask & override_wide) run.wide = options.wide;
    if (mask & override_fullscreen) run.fullscreen = options.fullscreen;
    if (mask & override_status) run.status = options.status;
    if (mask & override_classic_lives) run.classic_lives = options.classic_lives;
    if (mask & override_speed) run.speed = options.speed;
    return run;
}

std::string settings_text(const Settings& settings) {
    Settings full = settings;
    for (size_t player = 0; player < 2; player++) {
        std::optional<Bindings>& set = player == 0 ? full.bindings : full.bindings_two;
        if (!set) set = make_bindings_from_codes(default_binding_codes[player]);
    }
    return zon::write_text(full);
}

bool write_settings(Saves& saves, const Settings& settings, Problem& problem) {
    return write_user_file(saves, settings_file, [&] { return settings_text(settings); }, problem);
}

}
