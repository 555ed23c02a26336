/*
 * Holds the texts to the font sheet, then to the levels' end-message lines, then to the areas'
 * palettes. The first failure is returned, so later checks do not run.
 */
#include "pack/texts.hpp"

#include "pack/area_text.hpp"
#include "pack/font.hpp"
#include "pack/member_names.hpp"

#include <algorithm>

namespace vorlanth::pack {

uint8_t texts_palette(const Texts& texts) {
    return std::max({texts.status.palette, texts.status.sign_palette, texts.message_palette});
}

Status check_texts(std::string_view file, const Texts& texts, const Sheet& font_sheet,
                   std::span<const Level> levels, std::span<const std::string> area_files,
                   std::span<const Area> areas, Problem& problem) {
    if (auto s = check_font(file, texts, font_sheet, problem); !s) return s;

    // Every end-message line names a message of the texts.
    const uint64_t message_count = texts.messages.size();
    for (const Level& level : levels) {
        if (!level.end_messages) continue;
        for (const EndMessageLine& line : level.end_messages->lines) {
            // Messages count from 0: with two, lines may name 0 or 1, and with none, every line
            // fails.
            if (line.message >= message_count)
                return report(problem, join_text(member_name(Member::pack), ": end message ", line.message,
                                                 ", the texts have ", message_count));
        }
    }

    // Every area has the palette the texts are drawn in.
    const uint8_t p = texts_palette(texts);
    for (size_t i = 0; i < areas.size(); ++i) {
        // Palette p needs p + 1 palettes: for p = 3, an area with 3 fails and one with 4 passes.
        if (areas[i].palettes.size() <= p) {
            // An area without a matching file name is reported with an empty one.
            const std::string_view name = i < area_files.size() ? std::string_view(area_files[i]) : "";
            return report(problem, join_text(name, ": the texts use palette ", p));
        }
    }
    return {};
}

}
