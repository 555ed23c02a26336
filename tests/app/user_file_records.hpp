#pragma once
// The records of settings.zon and of a progress file made of their texts away from any
// file, as a run makes them of a file's text (settings_of_text, progress_of_text), with
// what a text cannot use told in the problem record as a run tells it of a file it leaves
// alone: without a note of what became of the file.
#include "app/user_files/progress_file.hpp"
#include "app/user_files/saves.hpp"
#include "app/user_files/settings_file.hpp"
#include "base/problem.hpp"

#include <cstddef>
#include <string_view>

namespace vorlanth::testing {

inline Settings settings_from_text(std::string_view text, Problem& problem) {
    FileReport report;
    Settings settings = settings_of_text(text, report);
    warn(problem, report_text(report, {}));
    return settings;
}

inline Progress progress_from_text(std::string_view path, std::string_view text, size_t level_count,
                                   Problem& problem) {
    FileReport report;
    ProgressBeyond beyond;
    Progress progress = progress_of_text(path, text, level_count, report, beyond);
    warn(problem, report_text(report, {}));
    return progress;
}

}
