// settings.zon and progress files changed at random: each text either loads silently, and
// then what it loaded is written and read back unchanged, or gets one report of the exact
// shape the player sees, and the defaults are used.
#include "app/user_files/progress_file.hpp"
#include "app/user_files/settings_file.hpp"
#include "app/user_file_records.hpp"
#include "fuzz_knobs.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth {
namespace {

using testing::edit_text;
using testing::FuzzRandom;
using testing::fuzz_scale;
using testing::progress_from_text;
using testing::settings_from_text;
using testing::seed_note;

std::string fixture(const char* name) {
    std::ifstream in(std::string(VORLANTH_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The warnings a call leaves in the run's problem record.
std::string warnings_of(const std::function<void(Problem&)>& f) {
    Problem problem;
    f(problem);
    return problem.warnings;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A whole decimal number at the start of `s`, taken off it; none without digits.
std::optional<size_t> take_number(std::string_view& s) {
    size_t n = 0;
    size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') n = n * 10 + static_cast<size_t>(s[digits++] - '0');
    if (digits == 0) return std::nullopt;
    s.remove_prefix(digits);
    return n;
}

// Empty when the report is one of the shapes below, else what is wrong with it:
// - one of the `lines` (the range checks), whole;
// - "vorlanth: <file> is left out:" and then problem lines
//   "<file>:<line>:<column>: error|note: <message>", with places inside the text and no
//   control characters; or
// - "vorlanth: cannot read <file>: OutOfMemory".
std::string bad_report(std::string_view report, std::string_view file, std::string_view text,
                       std::span<const std::string_view> whole_lines) {
    for (std::string_view line : whole_lines)
        if (report == line) return {};
    if (report == "vorlanth: cannot read " + std::string(file) + ": OutOfMemory\n") return {};
    const std::string header = "vorlanth: " + std::string(file) + " is left out:";
    if (report.empty() || report.back() != '\n') return "no line end";
    const std::vector<std::string_view> lines = lines_of(report);
    if (lines.size() < 2 || lines[0] != header) return "no header";
    const std::vector<std::string_view> text_lines = lines_of(text);
    bool error_seen = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view s = lines[i];
        for (char c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character in a problem line";
        if (!s.starts_with(file) || s.substr(file.size(), 1) != ":") return "no file name";
        s.remove_prefix(file.size() + 1);
        const auto line = take_number(s);
        if (!line || !s.starts_with(":")) return "no line";
        s.remove_prefix(1);
        const auto column = take_number(s);
        if (!column || *line < 1 || *column < 1) return "no column";
        // A place may be the end of the text, one line past its last line end.
        if (*line > text_lines.size() + 1) return "a line beyond the text";
        const size_t line_length = *line <= text_lines.size() ? text_lines[*line - 1].size() : 0;
        if (*column > line_length + 1) return "a column beyond its line";
        if (s.starts_with(": error: ")) {
            error_seen = true;
            s.remove_prefix(9);
        } else if (s.starts_with(": note: ") && error_seen) {
            s.remove_prefix(8);
        } else {
            return "neither an error nor a note after an error";
        }
        if (s.empty()) return "an empty message";
    }
    return {};
}

const std::string_view settings_lines[] = {
    "vorlanth: settings.zon: the speed is 100, 75 or 50; the default settings are used\n",
    "vorlanth: settings.zon: the volume is 0 to 100, the scale 1 to 16; the default settings are used\n",
    "vorlanth: settings.zon: the wide view is 256 to 560 px wide; the default settings are used\n",
};

TEST(MutatedUserFiles, SettingsLoadOrGetOneReport) {
    const std::string bases[] = {fixture("settings-default.zon"), ".{ .speed = 75, .bindings = .{ .left = .{ .keys = .{\"Left\"} } } }\n"};
    FuzzRandom r(0x5E771765);
    for (uint64_t round = 0; round < 600 * fuzz_scale(); ++round) {
        std::string text = bases[r.below(std::size(bases))];
        for (size_t k = 1 + r.below(3); k > 0; --k) edit_text(text, r);
        const std::string what = "round " + std::to_string(round) + ", " + seed_note() + "\n" + text.substr(0, 2000);
        Settings loaded;
        const std::string report = warnings_of([&](Problem& problem) { loaded = settings_from_text(text, problem); });
        if (!report.empty()) {
            EXPECT_EQ(bad_report(report, "settings.zon", text, settings_lines), "") << report << what;
            EXPECT_EQ(loaded, Settings{}) << what;
            continue;
        }
        // Loaded silently: written and read again, it writes the same text (a binding set
        // left out is written as that player's defaults).
        const std::string written = settings_text(loaded);
        Settings again;
        EXPECT_EQ(warnings_of([&](Problem& problem) { again = settings_from_text(written, problem); }), "") << written << what;
        EXPECT_EQ(settings_text(again), written) << written << what;
    }
}

TEST(MutatedUserFiles, ProgressLoadsFittedOrGetsOneReport) {
    const std::string bases[] = {fixture("progress-four-levels.zon"), fixture("progress-one-level.zon")};
    const std::string_view path = "saves/packs/My Pack.zon";
    FuzzRandom r(0x9A06E55);
    for (uint64_t round = 0; round < 600 * fuzz_scale(); ++round) {
        std::string text = bases[r.below(std::size(bases))];
        for (size_t k = 1 + r.below(3); k > 0; --k) edit_text(text, r);
        const size_t levels = r.below(6);
        const std::string what = "round " + std::to_string(round) + ", " + seed_note() + "\n" + text.substr(0, 2000);
        Result<Progress> loaded = fail(Error::Unexpected);
        const std::string report = warnings_of([&](Problem& problem) { loaded = progress_from_text(path, text, levels, problem); });
        ASSERT_TRUE(loaded) << what;
        EXPECT_EQ(loaded->levels.size(), levels) << what;
        EXPECT_EQ(loaded->expert_levels.size(), levels) << what;
        EXPECT_TRUE(loaded->at == 0 || loaded->at < levels) << what;
        if (!report.empty()) {
            EXPECT_EQ(bad_report(report, path, text, {}), "") << report << what;
            EXPECT_EQ(*loaded, fit_progress(Progress{}, levels)) << what;
            continue;
        }
        const std::string written = zon::write_text(*loaded);
        Result<Progress> again = fail(Error::Unexpected);
        EXPECT_EQ(warnings_of([&](Problem& problem) { again = progress_from_text(path, written, levels, problem); }), "") << written << what;
        ASSERT_TRUE(again) << what;
        EXPECT_EQ(*again, *loaded) << written << what;
    }
}

}
}
