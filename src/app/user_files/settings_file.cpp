#include "app/user_files/settings_file.hpp"

#include "app/user_files/bindings.hpp"
#include "app/messages.hpp"
#include "app/user_files/saves.hpp"
#include "base/data_folder.hpp"
#include "base/problem.hpp"
#include "zon/zon.hpp"

#include <vector>

namespace vorlanth {

namespace {

constexpr std::string_view settings_file = settings_file_name;

// The line of the first range check that fails; none when every value is in range.
std::optional<std::string> range_problem(const Settings& s) {
    if (s.speed != 50 && s.speed != 75 && s.speed != 100) return bad_speed_line();
    if (s.volume > 100 || s.scale < 1 || s.scale > 16) return bad_volume_or_scale_line();
    if (s.wide < narrowest_wide_view || s.wide > widest_wide_view) return bad_wide_line();
    return std::nullopt;
}

}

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

Settings read_settings(Saves& saves, Problem& problem) {
    // Parsed once and its binding sets resolved once; what cannot be used is told once,
    // with what became of the file. A binding set that cannot be used gives that player his
    // defaults, which the next write would store over the rest of his keys: the file as he
    // wrote it is set aside as well.
    const auto from_text = [](std::string_view text, FileReport& report) {
        Settings settings = settings_of_text(text, report);
        for (const std::string& line : resolve_bindings(settings).lines) add_line(report, line);
        return settings;
    };
    return read_user_file(saves, settings_file, from_text, [] { return Settings{}; }, settings_text, problem);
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
