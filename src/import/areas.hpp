#pragma once
// The image's areas as the pack's areas. One area of the image is its object list (drawn
// into a tile grid, area_grid.hpp) and its enemy list; convert_area turns both into an
// ImportedArea, with placements, swarms, currents, checkpoints, camera holds, a warp zone,
// links to other areas and the exit, and writes its area file. The conversion driver
// assembles levels and links from the imported areas.
#include "base/error.hpp"
#include "import/area_grid.hpp"
#include "import/output.hpp"
#include "import/rom.hpp"
#include "pack/area.hpp"
#include "pack/placement.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlanth::import {

// An area of the image: its type (0 to 3) and its number (0 to 31). The image names an
// area by one byte, the type in bits 5-6 and the number in bits 0-4.
struct AreaRef {
    uint8_t type = 0;
    uint8_t number = 0;

    static AreaRef of_byte(uint8_t b) { return {static_cast<uint8_t>((b >> 5) & 3), static_cast<uint8_t>(b & 31)}; }
    // The type in the low byte, the number in the high byte.
    uint16_t value() const { return static_cast<uint16_t>(type | number << 8); }
    bool operator==(const AreaRef&) const = default;
};

// A link out of an area, found in its enemy list.
struct AreaLink {
    int64_t from = 0;     // x where the link starts
    int64_t entry_x = 0;  // x in the target area
    std::optional<uint32_t> change_frames;
    AreaRef target;
    bool fall = false;
    bool operator==(const AreaLink&) const = default;
};

struct ImportedArea {
    TileGrid grid;                     // with column_count and start_backdrop_code
    std::vector<AreaObject> objects;
    AreaRef area_ref;
    AreaHeader header;
    std::vector<pack::Placement> placements;  // ordered by x
    std::vector<pack::Swarm> swarms;          // ordered by from
    std::vector<pack::Current> currents;
    std::optional<pack::WarpZone> warp_zone;
    std::vector<pack::Checkpoint> checkpoints;
    bool grouped_checks = false;
    std::vector<int64_t> camera_holds;
    std::vector<AreaLink> links;
    bool has_exit = false;
    int64_t exit_x = 0;
    uint32_t exit_change_frames = 0;
    // The key: the same area of the image under another world or flag is another area.
    uint8_t world = 0;
    bool not_first_level = false;
};

// What the conversion's steps share: the image, the pack's member files, the imported
// areas and the names of their files (area i is "area-<i>.zon").
struct ConversionContext {
    RomBytes rom;
    MemberFiles files;
    std::vector<ImportedArea> areas;
    std::vector<std::string> area_names;
};

// One entry of an area's enemy list: an enemy, or a link to another area.
struct EnemyEntry {
    uint16_t column = 0;
    bool is_link = false;
    uint8_t row = 0;    // enemy
    uint8_t enemy = 0;  // enemy: bits 0-5 of the second byte
    bool hard = false;  // enemy: bit 6 of the second byte
    AreaRef target;     // link
    uint8_t world = 0;  // link: bits 5-7 of the third byte
    uint8_t page = 0;   // link: bits 0-4 of the third byte
    bool operator==(const EnemyEntry&) const = default;
};

// The enemy list at `offset`, up to its first byte 0xFF.
Result<std::vector<EnemyEntry>> decode_enemy_list(RomBytes rom, size_t offset);

// 1 when object n is a camera object (row 13, special number 5 to 7), no earlier camera
// object has its column, and an odd number of camera objects stand at its column from n
// on; else 0.
int test_object_run_parity(std::span<const AreaObject> objects, size_t n);

// Reads and converts one area of the image, without adding it anywhere.
Result<ImportedArea> import_area(RomBytes rom, AreaRef ref, uint8_t world, bool not_first_level);

// The area file's look set: 1 in an area of type 1, plus 2 in the alternative style, plus
// 4 from the world of byte 27175 on.
uint16_t area_look_set(RomBytes rom, const ImportedArea& area);

// Converts one area and appends, in this order, its file name, the area and its file to
// the context; gives the new area's index.
Result<uint16_t> convert_area(ConversionContext& context, AreaRef ref, uint8_t world, bool not_first_level);

// The area as the pack's area record (everything but the decoded grid), with its colours
// from the image's palette records.
Result<pack::Area> make_area_record(RomBytes rom, const ImportedArea& area, uint16_t look_set);

// The text of the area file, ending with a line feed.
Result<std::string> write_area_zon(RomBytes rom, const ImportedArea& area, uint16_t look_set);

}
