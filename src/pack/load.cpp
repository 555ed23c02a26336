/*
 * Reads a whole pack from its source, one checked step after another, and gives either a complete
 * Pack or the first error. load_steps starts with the pack record, which names the other files,
 * then loads the tile sheet, params and areas, and after them the texts, sound and looks, which
 * are checked against the areas. Each step relies on what the earlier ones have checked, so their
 * order matters. Results stay in local variables until the last step has passed and are then moved
 * into the Pack.
 */
#include "pack/load.hpp"

#include "base/out_of_memory.hpp"
#include "pack/area_grid.hpp"
#include "pack/area_read.hpp"
#include "pack/image.hpp"
#include "pack/level_rules.hpp"
#include "pack/looks_check.hpp"
#include "pack/member_names.hpp"
#include "pack/params_rules.hpp"
#include "pack/tile_rules.hpp"
#include "params/params_read.hpp"
#include "sound/check.hpp"
#include "sound/read_bank.hpp"

#include <string_view>
#include <unordered_map>

namespace vorlanth::pack {

namespace {

// Passes a failed step's error on: `TRY(step)` returns it from the load.
#define VORLANTH_TRY(expr)                                   \
    do {                                                     \
        if (auto vorlanth_try_ = (expr); !vorlanth_try_)     \
            return fail(vorlanth_try_.error());              \
    } while (false)

Result<params::Params> load_params(const PackSource& source, const std::string& file) {
    Result<MemberBytes> bytes = read_pack_member(source, file);
    if (!bytes) return fail(bytes.error());
    zon::Diagnostic diag;
    Result<params::Params> p = params::read_params(bytes->text(), diag);
    // Only a parse error comes with a place in the text, so only that one is reported through
    // diag; other errors are passed on as they are.
    if (!p && p.error() == Error::ParseZon)
        return report_zon_error(source, file, bytes->text(), diag.offset, diag.message);
    return p;
}

// Areas are numbered in 16 bits wherever a pack names one.
Status check_area_count(const PackSource& source, const PackRecord& record) {
    if (record.areas.size() <= max_pack_areas) return {};
    return report_file_problem(source, member_name(Member::pack),
                               decimal(uint64_t{record.areas.size()}) + " areas, more than " + decimal(max_pack_areas));
}

// Each area file named more than once is read and checked once: the later entries get a
// copy of the first one's area. The cells of all entries count towards max_pack_cells.
Result<std::vector<Area>> load_areas(const PackSource& source, const PackRecord& record, const Sheet& tile_sheet,
                                     const params::Params& params) {
    // Depends on the sheet and the tiles alone, so it is worked out once and handed to every area.
    const std::vector<uint8_t> max_colours = find_tile_max_colours(tile_sheet, record.tiles);
    std::vector<Area> areas;
    // Room for all entries at once, so the vector does not grow while areas are added or copied
    // within it.
    areas.reserve(record.areas.size());
    // The keys are views of the strings in record.areas, which must stay unchanged while this map
    // is in use.
    std::unordered_map<std::string_view, size_t> first_of_name;
    uint64_t cells = 0;
    for (const std::string& file : record.areas) {
        // Stores the index that the new area is about to get. For the files a, b, a the map holds
        // 0 and 1, and the third entry finds 0 and copies that area.
        const auto [first, is_new] = first_of_name.try_emplace(file, areas.size());
        if (is_new) {
            Result<MemberBytes> bytes = read_pack_member(source, file);
            if (!bytes) return fail(bytes.error());
            Result<Area> area = load_area(file, bytes->text(), record.tiles, max_colours, params.flow.repeat_group,
                                          *source.problem);
            if (!area) return fail(area.error());
            areas.push_back(std::move(*area));
        } else {
            areas.push_back(areas[first->second]);
        }
        // Added up after each entry, so loading stops at the one that passes the limit, which is
        // also the file named in the problem; a total of exactly max_pack_cells is accepted.
        cells += areas.back().grid.cells.size();
        if (cells > max_pack_cells)
            return report_file_problem(source, file,
                                       "the areas hold more than " + decimal(max_pack_cells) + " cells together");
    }
    return areas;
}

// Both members stay empty when the record names no sound, which is not an error.
struct PackSound {
    std::optional<sound::SoundBank> bank;
    std::vector<Sample> samples;
};

Result<PackSound> load_sound(const PackSource& source, const PackRecord& record, std::span<const Area> areas) {
    PackSound out;
    if (!record.sound) return out;
    const std::string& file = *record.sound;
    // An optional file's name is checked here, right before it is read, as load_steps checks only
    // the names that every pack has.
    VORLANTH_TRY(check_plain_file_name(source, file));
    Result<MemberBytes> bytes = read_pack_member(source, file);
    if (!bytes) return fail(bytes.error());
    Result<sound::SoundBank> bank = sound::read_sound_bank(bytes->text(), file, *source.problem);
    if (!bank) return fail(bank.error());
    // The bank is checked before its sample list is used to load anything.
    VORLANTH_TRY(sound::check_sound_bank(*bank, file, *source.problem));
    Result<std::vector<Sample>> samples = load_samples(source, bank->samples);
    if (!samples) return fail(samples.error());
    // load_areas gives one area per entry in the same order, so index i pairs an area with its
    // file name.
    for (size_t i = 0; i < areas.size(); ++i)
        VORLANTH_TRY(sound::check_area_track(*source.problem, *bank, record.areas[i], areas[i].track));
    // Moved only now, because the sample loading and the track checks above still read the bank.
    out.bank = std::move(*bank);
    out.samples = std::move(*samples);
    return out;
}

// Gives empty looks when the record names none. Otherwise it reads the looks file, then the figure
// sheet named in it, and compares both with the areas and params before handing them over.
Result<PackLooks> load_looks(const PackSource& source, const PackRecord& record, std::span<const Area> areas,
                             const params::Params& params) {
    PackLooks out;
    if (!record.looks) return out;
    const std::string& file = *record.looks;
    VORLANTH_TRY(check_plain_file_name(source, file));
    Result<Looks> looks = read_looks(source, file);
    if (!looks) return fail(looks.error());
    // This name comes from inside the looks file, so it can't be checked any earlier.
    VORLANTH_TRY(check_plain_file_name(source, looks->sheet));
    Result<Sheet> sheet = load_sheet(source, looks->sheet);
    if (!sheet) return fail(sheet.error());
    VORLANTH_TRY(check_looks_against_pack(file, *looks, *sheet, areas, record.areas, params, *source.problem));
    out.looks = std::move(*looks);
    out.figure_sheet = std::move(*sheet);
    return out;
}

// The order of the steps follows what each one needs: areas need the checked tiles and params,
// levels need the area grids, and texts, sound and looks need the finished areas.
Result<Pack> load_steps(const PackSource& source) {
    Result<PackRecord> record = read_pack_record(source);
    if (!record) return fail(record.error());
    // Comes before any other field of the record is used.
    VORLANTH_TRY(check_pack_format(source, *record));

    VORLANTH_TRY(check_area_count(source, *record));
    VORLANTH_TRY(check_plain_file_name(source, record->sheet));
    VORLANTH_TRY(check_plain_file_name(source, record->params));
    // All these names are checked before the first of the files is opened; load_sheet expects a
    // name that has already passed.
    for (const std::string& name : record->areas) VORLANTH_TRY(check_plain_file_name(source, name));

    Result<Sheet> tile_sheet = load_sheet(source, record->sheet);
    if (!tile_sheet) return fail(tile_sheet.error());
    VORLANTH_TRY(check_tiles(source, *record, *tile_sheet));

    Result<params::Params> params = load_params(source, record->params);
    if (!params) return fail(params.error());
    VORLANTH_TRY(check_params_member(source, *params, record->params));

    Result<std::vector<Area>> areas = load_areas(source, *record, *tile_sheet, *params);
    if (!areas) return fail(areas.error());
    // Runs on the decoded grids, since widths and marked tiles are known only from them.
    VORLANTH_TRY(check_levels(source, *record, *areas));
    VORLANTH_TRY(check_rope_and_coins(source, *record, *tile_sheet, *areas));

    Result<PackTexts> texts = load_texts(source, *record, *areas);
    if (!texts) return fail(texts.error());

    Result<PackSound> sound = load_sound(source, *record, *areas);
    if (!sound) return fail(sound.error());

    Result<PackLooks> looks = load_looks(source, *record, *areas, *params);
    if (!looks) return fail(looks.error());

    // The record and the areas are moved from here on and must not be read afterwards. Moving them
    // sooner would break the steps above, as load_sound and load_looks still use the area file
    // names.
    Pack pack;
    pack.name = std::move(record->name);
    pack.tile_sheet = std::move(*tile_sheet);
    pack.tiles = std::move(record->tiles);
    pack.areas = std::move(*areas);
    pack.levels = std::move(record->levels);
    pack.params = std::move(*params);
    pack.looks = std::move(looks->looks);
    pack.figure_sheet = std::move(looks->figure_sheet);
    pack.texts = std::move(texts->texts);
    pack.sound = std::move(sound->bank);
    pack.samples = std::move(sound->samples);
    pack.font_sheet = std::move(texts->font_sheet);
    pack.rope_picture = record->rope_picture;
    pack.expert = record->expert;
    return pack;
}

#undef VORLANTH_TRY

}

Result<Pack> load_pack(const PackSource& source) {
    return catching_out_of_memory([&] { return load_steps(source); });
}

}
