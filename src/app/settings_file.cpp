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

// The line of the first range check that fails; none when every value is in range.
std::optional<std::string> range_problem(const Settings& s) {
    if (s.speed != 50 && s.speed != 75 && s.speed != 100) return bad_speed_line({});
    if (s.volume > 100 || s.scale < 1 || s.scale > 16) return bad_volume_or_scale_line({});
    if (s.wide < narrowest_wide_view || s.wide > widest_wide_view) return bad_wide_line({});
    return std::nullopt;
}

// The stored settings from the text, parsed once: the defaults when the text has problems
// or a value out of range, which the report then tells.
Settings settings_of_text(std::string_view text, FileReport& report) {
    std::vector<zon::Diagnostic> problems;
    Result<Settings> read = zon::read_text_all<Settings>(text, problems);
    if (!read) {
        report = left_out_report(settings_file, settings_file, text, problems);
        return Settings{};
    }
    if (std::optional<std::string> line = range_problem(*read)) {
        add_line(report, *line);
        return Settings{};
    }
    return std::move(*read);
}

}

Settings settings_from_text(std::string_view text, Problem& problem) {
    FileReport report;
    Settings settings = settings_of_text(text, report);
    warn(problem, report_text(report, {}));
    return settings;
}

namespace {

Result<Settings> read_settings_file(Saves& saves, Problem& problem) {
    std::optional<std::string> text = read_zon_file(saves, settings_file, problem);
    Settings settings;
    FileReport report;
    if (text) {
        // Parsed once and its binding sets resolved once; what cannot be used is told once,
        // with what became of the file. A binding set that cannot be used gives that player
        // his defaults, which the next write would store over the rest of his keys: the file
        // as he wrote it is set aside as well.
        settings = settings_of_text(*text, report);
        for (const std::string& line : resolve_bindings(settings).lines) add_line(report, line);
    }
    // Made before the file is set aside, which allocates nothing once it has moved the file.
    std::string noted = settings_text(settings);
    if (!report.pieces.empty()) set_aside(saves, settings_file, report, problem);
    note_read_text(saves, settings_file, std::move(noted));
    return settings;
}

}

Settings read_settings(Saves& saves, Problem& problem) {
    // One operation: memory that runs out while the file is read, checked or noted, or
    // before it is kept aside, leaves the file as it is for the run, and the defaults are
    // used (once the file is kept aside, nothing more is allocated).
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
