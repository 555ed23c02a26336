#include "app/user_files/progress_file.hpp"

#include "app/messages.hpp"
#include "app/user_files/saves.hpp"
#include "zon/zon.hpp"

#include <algorithm>

namespace vorlanth {

Progress fit_progress(const Progress& progress, size_t level_count) {
    Progress fitted;
    fitted.levels.resize(level_count);
    fitted.expert_levels.resize(level_count);
    std::copy_n(progress.levels.begin(), std::min(level_count, progress.levels.size()), fitted.levels.begin());
    std::copy_n(progress.expert_levels.begin(), std::min(level_count, progress.expert_levels.size()),
                fitted.expert_levels.begin());
    fitted.at = progress.at < level_count ? progress.at : 0;
    fitted.at_expert = progress.at_expert;
    fitted.beaten = progress.beaten;
    return fitted;
}

namespace {

// What a progress record holds past `level_count` levels: the records past it in each
// list, and `at` when it is no level of that many.
ProgressBeyond beyond_levels(const Progress& progress, size_t level_count) {
    ProgressBeyond beyond;
    const auto past = [&](const std::vector<LevelRecord>& records) {
        if (records.size() <= level_count) return std::vector<LevelRecord>{};
        return std::vector<LevelRecord>(records.begin() + static_cast<ptrdiff_t>(level_count), records.end());
    };
    beyond.levels = past(progress.levels);
    beyond.expert_levels = past(progress.expert_levels);
    if (progress.at >= level_count) beyond.at = progress.at;
    return beyond;
}

// The record a progress file receives: the fitted progress with the records the file held
// past the pack after its own, and the continue point the file held past the pack unless
// this run recorded one.
Progress progress_to_write(const Progress& progress, const ProgressBeyond& beyond, ContinuePoint continue_point) {
    Progress whole = progress;
    whole.levels.insert(whole.levels.end(), beyond.levels.begin(), beyond.levels.end());
    whole.expert_levels.insert(whole.expert_levels.end(), beyond.expert_levels.begin(), beyond.expert_levels.end());
    if (beyond.at && continue_point == ContinuePoint::as_read) whole.at = *beyond.at;
    return whole;
}

// The text the progress file receives (progress_to_write). Memory that runs out while it
// is made throws std::bad_alloc.
std::string progress_file_text(const Progress& progress, const ProgressBeyond& beyond, ContinuePoint continue_point) {
    return zon::write_text(progress_to_write(progress, beyond, continue_point));
}

}

Progress progress_of_text(std::string_view path, std::string_view text, size_t level_count, FileReport& report,
                          ProgressBeyond& beyond) {
    std::vector<zon::Diagnostic> problems;
    Result<Progress> read = zon::read_text_all<Progress>(text, problems);
    if (!read) {
        report = left_out_report(path, path, text, problems);
        return fit_progress(Progress{}, level_count);
    }
    beyond = beyond_levels(*read, level_count);
    return fit_progress(*read, level_count);
}

Progress load_progress(Saves& saves, size_t level_count, Problem& problem) {
    if (saves.use == FolderUse::none || !saves.progress_path) return fit_progress(Progress{}, level_count);
    const std::string path = *saves.progress_path;
    saves.beyond = {};
    // Parsed once; a text with problems is told once, with what became of the file. What the
    // file holds past the pack goes to saves.beyond, for the writes.
    const auto from_text = [&](std::string_view text, FileReport& report) {
        return progress_of_text(path, text, level_count, report, saves.beyond);
    };
    const auto defaults = [&] {
        saves.beyond = {};
        return fit_progress(Progress{}, level_count);
    };
    const auto text_of = [&](const Progress& progress) {
        return progress_file_text(progress, saves.beyond, ContinuePoint::as_read);
    };
    return read_user_file(saves, path, from_text, defaults, text_of, problem);
}

bool write_progress(Saves& saves, const Progress& progress, ContinuePoint continue_point, Problem& problem) {
    if (saves.use == FolderUse::none || !saves.progress_path) return true;
    return write_user_file(
        saves, *saves.progress_path, [&] { return progress_file_text(progress, saves.beyond, continue_point); },
        problem);
}

Unwritten write_saves(Saves& saves, const Settings& stored_settings, bool& settings_changed, const Progress& progress,
                      bool& progress_changed, ContinuePoint continue_point, Problem& problem) {
    Unwritten failed;
    if (settings_changed) failed.settings = !write_settings(saves, stored_settings, problem);
    if (progress_changed) failed.progress = !write_progress(saves, progress, continue_point, problem);
    settings_changed = false;
    progress_changed = false;
    return failed;
}

bool write_saves_at_end(Saves& saves, const Settings& stored_settings, bool& settings_changed,
                        const Progress& progress, bool& progress_changed, ContinuePoint continue_point,
                        Unwritten earlier, Problem& problem) {
    progress_changed = progress_changed || earlier.progress;
    settings_changed = settings_changed || earlier.settings || (saves.use != FolderUse::none && user_file_missing(saves, settings_file_name));
    // The progress first, then the settings.
    const bool progress_failed = progress_changed && !write_progress(saves, progress, continue_point, problem);
    progress_changed = false;
    const Unwritten failed = write_saves(saves, stored_settings, settings_changed, progress, progress_changed,
                                         continue_point, problem);
    return !progress_failed && !failed.settings;
}

}
