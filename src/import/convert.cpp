/*
 * Turns the whole image into the member files of a pack, with the areas numbered by their place in
 * one shared conversion context. The level table is walked world by world. Each entry is converted
 * into an area, and a closed run of entries becomes a level whose links are then followed, which
 * can convert further areas into the same context. References into the area list therefore do not
 * outlive a conversion, while indices do. The pack record is written last, because it takes over
 * the tiles, area names and levels that the earlier steps gather. A failing step ends the
 * conversion with its error.
 */
#include "import/convert.hpp"

#include "import/looks.hpp"
#include "import/pack_zon.hpp"
#include "import/params_rom.hpp"
#include "import/params_zon.hpp"
#include "import/sound_zon.hpp"
#include "import/texts.hpp"
#include "import/tiles.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace vorlanth::import {

namespace {

using pack::DefeatFigure;
using pack::EndMessageLine;
using pack::EndMessages;
using pack::Level;
using pack::Link;

// The area type whose links all rise, and which a closing area must have for its level to get an
// end room and end messages.
constexpr uint8_t castle_type = 3;

bool is_camera_stop(const AreaObject& o) { return o.row == 13 && o.special() >= 5 && o.special() <= 7; }

// A byte without a case gives none and is no error: the level keeps its other boss values and has
// no defeat figure.
std::optional<DefeatFigure> defeat_figure_of(uint8_t b) {
    switch (b) {
    case 0: return DefeatFigure::shell_walker;
    case 2: return DefeatFigure::armored_shell_walker;
    case 5: return DefeatFigure::lobber;
    case 6: return DefeatFigure::walker;
    case 7: return DefeatFigure::pulsing_swimmer;
    case 17: return DefeatFigure::drifter;
    case 18: return DefeatFigure::prickler;
    default: return std::nullopt;
    }
}

// The first converted area with this key, or none.
std::optional<uint16_t> find_area(const ConversionContext& context, AreaRef ref, uint8_t world, bool not_first_level) {
    // The first match wins. build_levels converts every table entry anew, so two areas can share a
    // key, and a link then leads to the one converted earlier.
    for (size_t i = 0; i < context.areas.size(); ++i) {
        const ImportedArea& a = context.areas[i];
        if (a.area_ref == ref && a.world == world && a.not_first_level == not_first_level)
            return static_cast<uint16_t>(i);
    }
    return std::nullopt;
}

// The links of a level along its work list; `work` starts as the level's areas and grows
// by every target reached.
Status follow_links(ConversionContext& context, std::span<const uint16_t> areas, uint8_t world,
                    bool not_first_level, std::vector<uint16_t>& work, std::vector<Link>& links) {
    // Needs at least one area, which build_level has checked; with none, the subtraction would
    // wrap round.
    const size_t closing = areas.size() - 1;
    work.assign(areas.begin(), areas.end());
    // Counts by index because the body appends to `work`, which may move its elements and would
    // invalidate an iterator.
    for (size_t p = 0; p < work.size(); ++p) {
        const uint16_t from_area = work[p];
        // convert_area may grow the list of areas, so nothing is held by reference across it.
        const ImportedArea& area = context.areas[from_area];
        // The level's own areas fill the first places of `work`, so p also indexes `areas` here.
        // An exit leads to the next area of the level; the closing area and the link targets
        // appended after it get no exit link.
        if (p < closing && area.has_exit)
            links.push_back(Link{.area = from_area,
                                 .from = area.exit_x,
                                 .to = areas[p + 1],
                                 .entry_x = 0,
                                 .change_frames = area.exit_change_frames});
        // This and the copy of the links are the last uses of `area`: the first convert_area below
        // may move the list and leave the reference dangling.
        const bool castle = area.area_ref.type == castle_type;
        const std::vector<AreaLink> area_links = area.links;
        for (const AreaLink& l : area_links) {
            // Looking for the key first lets several links share one converted target.
            std::optional<uint16_t> target = find_area(context, l.target, world, not_first_level);
            if (!target) {
                Result<uint16_t> converted = convert_area(context, l.target, world, not_first_level);
                if (!converted) return fail(converted.error());
                target = *converted;
            }
            // A target already listed is not walked again, which ends the walk when areas link
            // back to each other. With A to B and B to A, the list stays A, B, yet both links are
            // recorded.
            if (std::find(work.begin(), work.end(), *target) == work.end()) work.push_back(*target);
            links.push_back(Link{.area = from_area,
                                 .from = l.from,
                                 .to = *target,
                                 .entry_x = l.entry_x,
                                 .change_frames = l.change_frames,
                                 .rises = castle || l.change_frames.has_value(),
                                 .holds_camera = link_holds_camera(context.rom, context.areas[*target], l.entry_x),
                                 .fall = l.fall});
        }
    }
    return {};
}

// The end room and its message lines of a castle level with a camera hold.
Status add_end_scene(RomReader& r, const ImportedArea& closing, uint8_t world, Level& level) {
    // The caller has checked that there is at least one camera hold; the last one places the end
    // room.
    const int64_t hold = closing.camera_holds.back();
    // Rounds the hold up to a multiple of 256 and goes 256 further. A hold of 600 gives 768 + 256
    // = 1024, and a hold of exactly 512 gives 512 + 256 = 768.
    level.end_room_x = (hold + 255) / 256 * 256 + 256;
    const uint8_t final_world = r.byte_at(1080);
    // The final world's number is held in three places. They must agree, because the one value
    // read above decides which kind of end scene is built.
    if (r.byte_at(1048) != final_world || r.byte_at(1146) != final_world) return fail(Error::CannotImport);
    const uint8_t step_divisor = r.byte_at(1112);
    if (step_divisor == 0) return fail(Error::CannotImport);
    // The time of one step, by which the step counts below are multiplied. The division drops the
    // remainder: a divisor of 5 gives 51.
    const uint32_t t = 256 / step_divisor;
    EndMessages m;
    m.lines.push_back(EndMessageLine{0, 0});
    if (world != final_world) {
        m.lines.push_back(EndMessageLine{t * r.byte_at(1061), 1});
        m.end_at = t * r.byte_at(1085);
    } else {
        // The bytes are widened and b < a is tested first, so that the unsigned b - a below cannot
        // wrap.
        const uint32_t a = r.byte_at(1052), b = r.byte_at(1125), shown = r.byte_at(1093);
        // At least one line, the victory step among the lines' steps (the last line shows at
        // step b - 1), and no message number past the texts' end messages.
        if (b < a || shown < a || shown >= b || b - a + 1 > end_message_count) return fail(Error::CannotImport);
        // One line for each step from a to b - 1, with message numbers from 2 on. With a = 3 and b
        // = 6 the lines show messages 2, 3 and 4 at 3t, 4t and 5t, and the scene ends at 6t.
        for (uint32_t j = 1; j <= b - a; ++j)
            m.lines.push_back(EndMessageLine{t * (a + j - 1), static_cast<uint16_t>(j + 1)});
        m.end_at = t * b;
        // This is the j of the line shown at step `shown`. With a = 3 and shown = 5 it is 3, the
        // line at 5t; counting the opening line as 0, it is also the line's place in the list.
        m.victory = static_cast<uint16_t>(shown + 1 - a);
    }
    level.end_messages = std::move(m);
    return {};
}

// The tests of the end scene's step counts; CannotImport when one fails.
Status check_end_scene_bytes(RomBytes rom) {
    RomReader r{rom};
    const uint16_t steps = r.byte_at(1089);
    // These bytes are step counts that add_end_scene uses later. With steps = 6, byte 1085 must be
    // 7, byte 1061 at most 5 and byte 1093 at least 6, so outside the final world the second
    // message comes before the end. A count of 255 fails, since no byte equals 256.
    const bool passes = r.byte_at(1085) == steps + 1 && r.byte_at(1061) < steps && r.byte_at(1093) >= steps;
    if (Status s = r.finish(); !s) return s;
    if (!passes) return fail(Error::CannotImport);
    return {};
}

}

bool link_holds_camera(RomBytes rom, const ImportedArea& target, int64_t entry_x) {
    RomReader r{rom};
    const int64_t k = r.byte_at(4155);
    // The camera-stop objects of each column, each column once.
    std::map<uint16_t, size_t> per_column;
    for (const AreaObject& o : target.objects)
        if (is_camera_stop(o)) ++per_column[o.column];
    size_t containing = 0;
    for (const auto& [column, count] : per_column) {
        // Objects in one column give the same span, so an even number of them cancels out and an
        // odd number counts as one. The parity is the same as if each object had been counted.
        if (count % 2 == 0) continue;
        const int64_t c = column;
        // The span reaches from 2k + 1 columns left of the object to the object's own column, both
        // ends included, and is cut off at 0. With k = 2 and column 10 it runs from 80 to 160;
        // with column 3 it runs from 0 to 48.
        const int64_t from = std::max<int64_t>(0, 16 * (c - 2 * k - 1));
        if (entry_x >= from && entry_x <= 16 * c) ++containing;
    }
    return containing % 2 == 1;
}

namespace {

// One level from its table entries (area indices into the context, the closing area last):
// its links, found by following the areas' exits and links (converting link targets not
// yet converted), and its values. `world` is 0-based, `number` 1-based.
Result<Level> build_level(ConversionContext& context, std::span<const uint16_t> areas, uint8_t world,
                          uint16_t number) {
    // Both the walk along the links and the closing area below need a last element.
    if (areas.empty()) return fail(Error::CannotImport);
    // A fifth level would read its midpoint from the next world's bytes.
    if (number > max_levels_a_world) return fail(Error::CannotImport);
    RomReader r{context.rom};
    // Must equal the flag that build_levels passes to convert_area, or find_area would miss the
    // level's own areas when a link leads back to them.
    const bool not_first_level = world != 0 || number != 1;
    Level level;
    std::vector<uint16_t> work;
    level.world = static_cast<uint16_t>(world + 1);
    level.level = number;
    level.areas.assign(areas.begin(), areas.end());
    // Has to run before the searches below: it fills `work` and converts the link targets, whose
    // contents decide the boss and fish values.
    if (Status s = follow_links(context, areas, world, not_first_level, work, level.links); !s)
        return fail(s.error());
    level.continue_point = number == 1;

    const uint8_t hard_world = r.byte_at(4171);
    // Every world after hard_world is hard, and in hard_world itself the levels from a 0-based
    // position on. With hard_world 2 and a second byte of 1, level 1 of world index 2 is not hard,
    // but level 2 is.
    level.hard = world > hard_world || (world == hard_world && number - 1 >= r.byte_at(4180));

    // Odd levels use the high four bits and even levels the low four. World index 2, level 3 reads
    // the byte at 4557 + 4 + 1 and takes its high half; a value of 5 there puts the midpoint at
    // 1280, and 0 sets none.
    const uint8_t midpoints = r.byte_at(4557 + 2 * size_t{world} + (number - 1) / 2);
    const uint8_t v = number % 2 == 1 ? midpoints >> 4 : midpoints & 15;
    if (v != 0) level.midpoint = 256 * int64_t{v};

    // A later area with a clock code overrides an earlier one, and a code of 0 changes nothing.
    // Link targets have no say, since this goes over the level's own areas.
    for (uint16_t a : areas)
        if (const uint8_t c = context.areas[a].header.clock_code; c != 0)
            level.clock = static_cast<uint16_t>(100 * r.byte_at(4413 + size_t{c}));

    if (number == r.byte_at(13076)) level.life_coins = r.byte_at(13010 + size_t{world});

    // The level's areas and its link targets: the work list.
    const auto any_area = [&](auto&& has) {
        return std::any_of(work.begin(), work.end(), [&](uint16_t a) { return has(context.areas[a]); });
    };
    const bool boss = any_area([](const ImportedArea& a) {
        return std::any_of(a.placements.begin(), a.placements.end(),
                           [](const pack::Placement& p) { return p.kind == pack::PlacementKind::boss; });
    });
    if (boss) {
        level.quiet_boss = world != r.byte_at(20829) && world >= r.byte_at(20833);
        level.boss_lobs = world >= r.byte_at(20779);
        level.defeat_figure = defeat_figure_of(r.byte_at(22342 + size_t{world}));
    }
    const bool fish = any_area([](const ImportedArea& a) {
        return std::any_of(a.swarms.begin(), a.swarms.end(),
                           [](const pack::Swarm& s) { return s.kind == pack::SwarmKind::fish; });
    });
    if (fish) {
        // One world gets the share b and the others the rest of 256: with b = 64 that is 64/256
        // there and 192/256 elsewhere.
        const int64_t b = r.byte_at(18112);
        level.slow_share = Fraction{world == r.byte_at(18120) ? b : 256 - b, 256};
    }

    // Taken after follow_links, so the reference stays valid: nothing below converts another area.
    const ImportedArea& closing = context.areas[areas.back()];
    if (closing.area_ref.type == castle_type && !closing.camera_holds.empty())
        if (Status s = add_end_scene(r, closing, world, level); !s) return fail(s.error());
    // One check covers the reads made here and those add_end_scene made through the same reader.
    if (Status s = r.finish(); !s) return fail(s.error());
    return level;
}

}

Result<std::vector<Level>> build_levels(ConversionContext& context) {
    RomReader r{context.rom};
    std::vector<Level> levels;
    for (size_t w = 0; w < world_count; ++w) {
        const size_t first = r.byte_at(world_first_entries + w);
        // A world ends where the next one begins; the last has no successor and ends with the
        // table.
        const size_t end = w + 1 < world_count ? r.byte_at(world_first_entries + w + 1) : level_entry_count;
        const uint8_t world = static_cast<uint8_t>(w);
        uint16_t number = 1;
        std::vector<uint16_t> areas;
        for (size_t i = first; i < end; ++i) {
            // The bounds are bytes of the image and may lie past the table, so each index is
            // tested before its entry is read.
            if (i >= level_entry_count) return fail(Error::CannotImport);
            const AreaRef ref = AreaRef::of_byte(r.byte_at(level_entries + i));
            // Every entry is converted anew, even when an area with its key exists.
            Result<uint16_t> index = convert_area(context, ref, world, w != 0 || number != 1);
            if (!index) return fail(index.error());
            areas.push_back(*index);
            // A lead-in area waits in `areas` without raising the number, so it is converted with
            // the same first-level flag as the area that closes its level. Start codes 6, 7 and 2
            // in a row make one level of three areas.
            if (context.areas[*index].header.start_code > 5) continue;
            Result<Level> level = build_level(context, areas, world, number);
            if (!level) return fail(level.error());
            levels.push_back(std::move(*level));
            ++number;
            areas.clear();
        }
    }
    if (Status s = r.finish(); !s) return fail(s.error());
    return levels;
}

Result<MemberFiles> convert_rom(RomBytes rom, std::string_view pack_name) {
    ConversionContext context;
    context.rom = rom;
    MemberFiles& files = context.files;

    Result<params::Params> params = read_rom_params(rom);
    if (!params) return fail(params.error());
    // The callback's own status is kept outside it, so that an error in writing the parameters is
    // reported as itself and ahead of an error of the text.
    Status params_written = Status{};
    Result<std::string> params_text =
        write_zon_text([&](zon::Writer& w) { params_written = write_params_zon(w, *params); });
    if (!params_written) return fail(params_written.error());
    if (!params_text) return fail(params_text.error());
    if (Status s = add_member(files, pack::Member::params, *params_text); !s) return fail(s.error());

    Result<std::vector<pack::Tile>> tiles = convert_tiles(rom, files);
    if (!tiles) return fail(tiles.error());

    // Runs before the levels are built, because add_end_scene relies on the relations tested here.
    if (Status s = check_end_scene_bytes(rom); !s) return fail(s.error());
    Result<std::vector<Level>> levels = build_levels(context);
    if (!levels) return fail(levels.error());

    Result<FigureLooks> looks = build_figure_looks(rom);
    if (!looks) return fail(looks.error());
    Result<std::string> looks_text = write_looks_text(looks->looks);
    if (!looks_text) return fail(looks_text.error());
    if (Status s = add_member(files, pack::Member::looks, *looks_text); !s) return fail(s.error());
    if (Status s = add_member(files, pack::Member::figures, std::move(looks->figures_png)); !s) return fail(s.error());

    if (Status s = append_texts(rom, files); !s) return fail(s.error());
    if (Status s = append_sound(rom, files); !s) return fail(s.error());

    RomReader r{rom};
    pack::PackRecord record;
    record.format = 1;
    record.name = std::string(pack_name);
    record.sheet = pack::member_name(pack::Member::tiles);
    record.tiles = std::move(*tiles);
    record.params = pack::member_name(pack::Member::params);
    record.areas = std::move(context.area_names);
    record.levels = std::move(*levels);
    record.looks = pack::member_name(pack::Member::looks);
    record.texts = pack::member_name(pack::Member::texts);
    record.sound = pack::member_name(pack::Member::sound);
    record.rope_picture = rope_picture;
    // Other byte values turn the flag off and do not fail the import.
    record.expert = pack::Expert{.armored_walkers = r.byte_at(16910) == 6 && r.byte_at(16919) == 2};
    if (Status s = r.finish(); !s) return fail(s.error());
    if (Status s = append_pack_zon(record, files); !s) return fail(s.error());
    // `files` is a reference into the context, so without the move the return would copy every
    // file.
    return std::move(files);
}

}
