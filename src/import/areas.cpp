/*
 * Turns one area of the image into an ImportedArea and then into an area file. import_area decodes
 * the object list and the enemy list, and the add_ helpers each fill in part of the same
 * ImportedArea. Their order matters: the warp zone must exist before the object placements, and
 * the camera holds and links before the change frames. Swarm marks from both lists gather in one
 * vector, which is sorted before the marks are paired into swarms. convert_area runs all this
 * first and touches the shared context only once the text of the file is ready.
 */
#include "import/areas.hpp"

#include <algorithm>
#include <utility>

namespace vorlanth::import {

namespace {

using pack::LiftType;
using pack::Placement;
using pack::PlacementKind;
using pack::SwarmKind;

// Tested only against the first byte of an entry, so 0xFF as a second or third byte is ordinary
// data.
constexpr uint8_t enemy_list_end = 0xFF;
// Keeps columns within 16 bits: the last column of page 4095 is 4095 x 16 + 15 = 65535.
constexpr size_t page_limit = 4096;
// The largest index handed out is 65534, so it fits the uint16_t that convert_area returns.
constexpr size_t max_areas = 65535;

// A swarm start or stop found in the enemy or the object list.
struct SwarmMark {
    int64_t from = 0;
    // A stop mark only ends swarms. Its kind is a filler that add_swarms does not read.
    bool stop = false;
    SwarmKind kind = SwarmKind::fish;
    // A hard mark cannot end a swarm that is not hard; see add_swarms.
    bool hard = false;
};

bool is_camera_object(const AreaObject& o) { return o.row == 13 && o.special() >= 5 && o.special() <= 7; }
bool is_special(const AreaObject& o, uint8_t number) { return o.row == 13 && o.special() == number; }
bool in_rows_0_to_11(const AreaObject& o) { return o.row <= 11; }
// Bit 3 of the code separates enterable pipes from the others: 0x79 is enterable, 0x71 is not.
// kind() leaves out the page flag, so 0xF9 counts as well.
bool is_enterable_pipe(const AreaObject& o) { return in_rows_0_to_11(o) && o.kind() == 7 && (o.code & 8) != 0; }

// A checkpoint for every checkpoint object, from the table of its world.
Status add_checkpoints(RomReader& r, ImportedArea& area, int64_t s) {
    // One distance in pages serves every checkpoint below, so the import fails unless the four
    // other bytes agree with it.
    const uint8_t p0 = r.byte_at(16544);
    for (size_t at : {16552, 16561, 16570, 16579})
        if (r.byte_at(at) != p0) return fail(Error::CannotImport);
    for (const AreaObject& o : area.objects) {
        if (!is_special(o, 11)) continue;
        const int64_t x = 16 * int64_t{o.column};
        std::optional<size_t> best;
        for (size_t j = 0; j < 11; ++j) {
            // Only rows of this world whose page starts at or right of the object qualify. An
            // object at column 100 has x 1600, so page 6 (1536) is passed over and page 7 (1792)
            // is accepted.
            if (r.byte_at(16507 + j) != area.world || 256 * int64_t{r.byte_at(16518 + j)} < x) continue;
            // Takes the nearest page; on a tie the earlier row stays.
            if (!best || r.byte_at(16518 + j) < r.byte_at(16518 + *best)) best = j;
        }
        // A checkpoint object with no page at or after it fails the whole area.
        if (!best) return fail(Error::CannotImport);
        const int64_t page = r.byte_at(16518 + *best);
        const int64_t height = r.byte_at(16529 + *best);
        // The trigger lies 32 x s + 16 left of the page's start, the same shift that the camera
        // holds and the warp zone use. With page 7 and p0 4 the range would run from 768 to 1792.
        area.checkpoints.push_back(pack::Checkpoint{
            .trigger_x = 256 * page - 32 * s - 16, .y = height - 32, .from = 256 * (page - p0), .to = 256 * page});
    }
    return {};
}

// The camera holds: one at each column that holds an odd number of camera objects, except
// the stop's column when the enemy list has a stop enemy.
void add_camera_holds(ImportedArea& area, std::span<const EnemyEntry> enemies, int64_t s) {
    std::optional<uint16_t> stop_column;
    const bool has_stop_enemy = std::any_of(enemies.begin(), enemies.end(),
                                            [](const EnemyEntry& e) { return !e.is_link && e.enemy == 52; });
    if (has_stop_enemy) {
        for (const AreaObject& o : area.objects) {
            // Only objects listed before the first special 5 count, and the last 6 or 7 among them
            // gives the stop's column.
            if (is_special(o, 5)) break;
            if (is_special(o, 6) || is_special(o, 7)) stop_column = o.column;
        }
    }
    for (size_t n = 0; n < area.objects.size(); ++n) {
        // The parity is 1 for at most one object per column, so a column yields one hold at most,
        // and two camera objects at the same column cancel out.
        if (test_object_run_parity(area.objects, n) != 1) continue;
        if (stop_column && area.objects[n].column == *stop_column) continue;
        // Moves the hold 2 x s + 1 columns left of the object, but not past the area's left edge.
        area.camera_holds.push_back(std::max<int64_t>(0, 16 * (int64_t{area.objects[n].column} - 2 * s - 1)));
    }
}

// The warp zone, from the first camera object of special number 5.
void add_warp_zone(RomReader& r, ImportedArea& area, int64_t s) {
    const auto start = std::find_if(area.objects.begin(), area.objects.end(),
                                    [](const AreaObject& o) { return is_special(o, 5); });
    // Leaves warp_zone empty, which add_object_placements takes to mean that no pipe lies inside a
    // warp zone.
    if (start == area.objects.end()) return;
    const int64_t u = 16 * (int64_t{start->column} - 2 * s - 1);
    pack::WarpZone zone;
    zone.from = std::max<int64_t>(0, u);
    // World 0 has its own numbers whatever the area type; the type decides only in the other
    // worlds.
    const size_t numbers = area.world == 0 ? 2050 : area.area_ref.type == 1 ? 2058 : 2054;
    // A byte of 36 leaves the slot as WarpZone initialises it.
    for (size_t i = 0; i < 3; ++i)
        if (const uint8_t n = r.byte_at(numbers + i); n != 36) zone.numbers[i] = n;
    const int64_t q = zone.from / 256;
    const int64_t b = (r.byte_at(2000) >> 2) & 1;
    // Moves to the next page when the parity of q differs from b. With q 5 and b 0 the text stands
    // at page 6, x 1536; with b 1 it stays at page 5, x 1280.
    zone.text_x = 256 * (q + ((q ^ b) & 1));
    for (const AreaObject& o : area.objects) {
        if (!is_enterable_pipe(o) || 16 * int64_t{o.column} < u) continue;
        const int64_t x = 16 * int64_t{o.column};
        const int64_t within = x % 256;
        // The pipe's position within its page, not its order in the list, picks the number. The
        // numbers must therefore be filled in before this loop.
        const size_t which = within < r.byte_at(24361) ? 0 : within < r.byte_at(24366) ? 1 : 2;
        zone.pipes.push_back(pack::WarpPipe{x, zone.numbers[which]});
    }
    area.warp_zone = std::move(zone);
}

Placement placement(PlacementKind kind, int64_t x, int64_t y, bool hard_only = false) {
    Placement p;
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.hard_only = hard_only;
    return p;
}

// The placements and swarm marks of the enemy entries.
Status add_enemy_placements(RomReader& r, ImportedArea& area, std::span<const EnemyEntry> enemies,
                            std::vector<SwarmMark>& marks) {
    const uint8_t type = area.area_ref.type;
    // Counts the pulley lifts in list order: the first two form pair 0, the next two pair 1. The
    // second of each pair is the lead.
    uint16_t pulleys = 0;
    for (const EnemyEntry& e : enemies) {
        if (e.is_link) continue;
        const int64_t x = 16 * int64_t{e.column};
        // The general height, which several cases below replace. In row 10 an enemy below 21 gets
        // 144 and the others get 128.
        const int64_t y = 16 * int64_t{e.row} - (e.enemy < 21 ? 16 : 32);
        Placement p = placement(PlacementKind::walker, x, y, e.hard);
        // Cases that only leave a swarm mark, and unknown enemies, clear this so that nothing is
        // pushed after the switch.
        bool placed = true;
        switch (e.enemy) {
        case 0: p.kind = PlacementKind::shell_walker; break;
        case 2: p.kind = PlacementKind::shell_walker, p.armored = true; break;
        case 3: p.kind = PlacementKind::shell_walker, p.edge_turning = true; break;
        case 5: p.kind = PlacementKind::lobber; break;
        case 6: p.kind = PlacementKind::walker; break;
        case 7: p.kind = PlacementKind::pulsing_swimmer; break;
        case 10: p.kind = PlacementKind::fish; break;
        case 11: p.kind = PlacementKind::fish, p.fast = true; break;
        case 12: p.kind = PlacementKind::lava_jumper; break;
        case 14: p.kind = PlacementKind::shell_walker, p.flight = pack::Flight::hop; break;
        case 15:
            p.kind = PlacementKind::shell_walker, p.flight = pack::Flight::vertical;
            // The test uses the row's position, not y: rows 0 to 7 (at most 128) add an unsigned
            // byte and so move the centre down, while row 8 (144) and below use a signed offset.
            p.centre_y = 16 * int64_t{e.row} + 16 < 136 ? y + r.byte_at(17243) : y + r.signed_at(17252);
            break;
        case 16: p.kind = PlacementKind::shell_walker, p.flight = pack::Flight::horizontal; break;
        case 17:
            p.kind = PlacementKind::drifter;
            // Unlike the other swarm enemies this one stays placed, so the entry gives both a
            // placement and a swarm start.
            marks.push_back({x, false, SwarmKind::drifter, e.hard});
            break;
        case 20: marks.push_back({x, false, SwarmKind::leaping_fish, e.hard}), placed = false; break;
        case 21: marks.push_back({x, false, SwarmKind::boss_flames, e.hard}), placed = false; break;
        case 23:
            marks.push_back({x, false, type == 0 ? SwarmKind::fish : SwarmKind::flying_bullets, e.hard});
            placed = false;
            break;
        case 24: marks.push_back({x, true, SwarmKind::fish, e.hard}), placed = false; break;
        case 27: p.kind = PlacementKind::spin_bar; break;
        case 28: p.kind = PlacementKind::spin_bar, p.fast = true; break;
        case 29: p.kind = PlacementKind::spin_bar, p.counter_clockwise = true; break;
        case 30: p.kind = PlacementKind::spin_bar, p.fast = true, p.counter_clockwise = true; break;
        case 31: p.kind = PlacementKind::spin_bar, p.long_bar = true; break;
        case 36:
            p.kind = PlacementKind::lift, p.type = LiftType::pulley;
            // The lift has two positions: x includes the signed offset of byte 18557, hard_x does
            // not.
            p.x = x + r.byte_at(18555) + r.signed_at(18557);
            p.hard_x = x + r.byte_at(18555);
            p.y = 16 * int64_t{e.row} - 34;
            p.pair = static_cast<uint16_t>(pulleys / 2);
            p.lead = pulleys % 2 == 1;
            // Drops the entry's hard flag, so a pulley lift is placed for both kinds of values.
            p.hard_only = false;
            ++pulleys;
            break;
        case 37:
            p.kind = PlacementKind::lift, p.type = LiftType::swinging;
            // Rows 0 to 7 take the unsigned offset; row 8, at exactly 128, already takes the
            // signed one.
            p.centre_y = 16 * int64_t{e.row} < 128 ? y + r.byte_at(18467) : y + r.signed_at(18478);
            break;
        case 38: p.kind = PlacementKind::lift, p.type = LiftType::endless, p.x = x + r.byte_at(18556); break;
        case 39:
            p.kind = PlacementKind::lift, p.type = LiftType::endless, p.down = true, p.x = x + r.byte_at(18556);
            break;
        case 40: p.kind = PlacementKind::lift, p.type = LiftType::swaying; break;
        case 41: p.kind = PlacementKind::lift, p.type = LiftType::falling; break;
        case 42: p.kind = PlacementKind::lift, p.type = LiftType::cloud; break;
        case 43:
        case 44: {
            // The single gap stands for several bytes of the image, so they must agree before it
            // is used.
            const uint8_t gap = r.byte_at(28082);
            if (r.byte_at(23592) != 0 || r.byte_at(23591) != gap || r.byte_at(23478) != gap || r.byte_at(23487) != gap)
                return fail(Error::CannotImport);
            p.kind = PlacementKind::lift, p.type = LiftType::endless, p.small = true, p.x = x + r.byte_at(18556);
            p.down = e.enemy == 44;
            // Pushes the first lift here. The push after the switch adds the same lift again with
            // only y changed.
            area.placements.push_back(p);
            // The second lift: `gap` rows below, wrapped to above the area when that is 224 or more.
            p.y = y + gap >= 224 ? y + gap - 256 : y + gap;
            break;
        }
        case 45:
            p.kind = PlacementKind::boss;
            p.y = 16 * int64_t{e.row} - 16;
            // Measured from x within its page, so the result does not depend on the page and can
            // be negative.
            p.chase = int64_t{r.byte_at(20702)} - x % 256;
            break;
        case 53:
            p.kind = PlacementKind::end_figure;
            p.y = int64_t{r.byte_at(17176)} - 32;
            break;
        case 55: case 56: case 57: case 58: case 59: case 60: case 61: case 62: {
            // The number encodes a group: up to 58 walkers, above that shell walkers; an even
            // number adds one member. Enemy 60 is thus a low group of shell walkers with one more
            // member than 59.
            p.kind = e.enemy <= 58 ? PlacementKind::walker : PlacementKind::shell_walker;
            p.count = static_cast<uint8_t>(r.byte_at(18263) + (e.enemy % 2 == 0 ? 1 : 0));
            const bool low = e.enemy == 55 || e.enemy == 56 || e.enemy == 59 || e.enemy == 60;
            p.y = int64_t{r.byte_at(low ? 18243 : 18249)} - 16;
            break;
        }
        // Other numbers give no placement and no error. Enemy 52, for one, matters only to
        // add_camera_holds.
        default: placed = false; break;
        }
        if (!placed) continue;
        area.placements.push_back(p);
    }
    // Runs before the object placements are added and covers both pushes above. Small lifts keep
    // their width; the others are narrow in type 3 and narrow for the hard values elsewhere.
    for (Placement& p : area.placements)
        if (p.kind == PlacementKind::lift && !p.small) {
            if (type == 3) p.narrow = true;
            else p.hard_narrow = true;
        }
    return {};
}

// The placements and swarm marks of the objects.
void add_object_placements(RomReader& r, ImportedArea& area, std::vector<SwarmMark>& marks) {
    for (const AreaObject& o : area.objects) {
        const int64_t x = 16 * int64_t{o.column};
        const int64_t y = 16 * int64_t{o.row};
        if (in_rows_0_to_11(o)) {
            // Pipes need not be enterable here. Those from the warp zone's start onwards get no
            // lurker, so add_warp_zone must have run.
            if (o.kind() == 7 && area.not_first_level && (!area.warp_zone || x < area.warp_zone->from))
                area.placements.push_back(placement(PlacementKind::pipe_lurker, x, y));
            // The mask drops the page flag, so 0x8B is a spring as well as 0x0B.
            if ((o.code & 0x7F) == 0x0B) area.placements.push_back(placement(PlacementKind::spring, x, y));
            // Kind 1 stands for a cannon only under object style 2.
            if (o.kind() == 1 && area.header.object_style == 2)
                area.placements.push_back(placement(PlacementKind::cannon, x, y));
        } else if (o.row == 15 && o.kind() == 2 && o.column >= 16) {
            // A castle in the first 16 columns does not reach this branch and gets no flag.
            area.placements.push_back(placement(PlacementKind::castle_flag, x + 32, int64_t{r.byte_at(6257)} - 32));
        } else if (is_special(o, 1)) {
            area.placements.push_back(
                placement(PlacementKind::flag, x - r.byte_at(6598), int64_t{r.byte_at(6609)} - 32));
        } else if (is_special(o, 8)) {
            // Objects carry no hard flag, so their marks count for both kinds of values.
            marks.push_back({x, false, SwarmKind::leaping_fish, false});
        } else if (is_special(o, 9)) {
            marks.push_back({x, false, area.area_ref.type == 0 ? SwarmKind::fish : SwarmKind::flying_bullets, false});
        } else if (is_special(o, 10)) {
            marks.push_back({x, true, SwarmKind::fish, false});
        }
    }
}

// Each start mark runs to the next mark further right; a swarm for both kinds of
// values passes over the marks for the hard values only.
void add_swarms(ImportedArea& area, std::span<const SwarmMark> marks) {
    // Looks only forward for an end, so the marks must be sorted by from.
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].stop) continue;
        // The end stays empty when no later mark qualifies.
        pack::Swarm swarm{marks[i].kind, marks[i].from, std::nullopt, marks[i].hard};
        for (size_t k = i + 1; k < marks.size(); ++k) {
            // Marks at the same x do not end each other, so swarms can start together.
            if (marks[k].from <= marks[i].from) continue;
            // With a start at 400, a hard mark at 800 and a plain one at 1200, a plain swarm ends
            // at 1200 and a hard one at 800.
            if (!marks[i].hard && marks[k].hard) continue;
            swarm.to = marks[k].from;
            break;
        }
        area.swarms.push_back(swarm);
    }
}

// The links of the area's world, each from the pipe or door it is entered by.
void add_links(ImportedArea& area, std::span<const EnemyEntry> enemies) {
    // The column claimed by the previous link. The next link may only use a door right of it, so
    // two links do not share one.
    std::optional<int64_t> taken;
    for (const EnemyEntry& e : enemies) {
        // One list serves several worlds; links of other worlds are passed over without claiming a
        // door.
        if (!e.is_link || e.world != area.world) continue;
        AreaLink link;
        link.target = e.target;
        link.entry_x = 256 * int64_t{e.page};
        const int64_t column = e.column;
        if (area.header.alt_style) {
            link.from = 0;
            link.fall = true;
        } else if (area.objects.empty()) {
            link.from = 16 * column;
        } else {
            // The link's own column is the fallback when no door is found.
            link.from = 16 * column;
            int64_t chosen = column;
            for (const AreaObject& o : area.objects) {
                const int64_t c = o.column;
                // A door may stand up to 11 columns left of the entry: a link at column 50 accepts
                // columns 39 to 50. The first match in list order wins, not the nearest.
                if (c < column - 11 || c > column || (taken && c <= *taken)) continue;
                const bool door = is_enterable_pipe(o) || (in_rows_0_to_11(o) && (o.code & 0x7F) == 0x05) ||
                                  (o.row == 15 && o.kind() == 4);
                if (!door) continue;
                // A door of row 15 starts its link one column earlier than the object.
                link.from = o.row == 15 ? 16 * (c - 1) : 16 * c;
                chosen = c;
                break;
            }
            // Without a door the link's own column is claimed, which still bars the next link from
            // doors at or left of it.
            taken = chosen;
        }
        area.links.push_back(link);
    }
}

// The change frames of a link or the exit at x: the wait is the longer one when the view's
// left edge, held back by the camera holds, lies on the second screen or further.
uint32_t change_frames_at(RomReader& r, const ImportedArea& area, int64_t x) {
    int64_t c = std::max<int64_t>(0, x - r.byte_at(12214));
    std::optional<int64_t> held;
    // Finds the rightmost hold at or left of the view, whatever the order of the list. For a view
    // at 900 and holds at 128 and 1024 the view falls back to 128, which gives the shorter table
    // entry's case.
    for (int64_t hold : area.camera_holds)
        if (hold <= c && (!held || hold > *held)) held = hold;
    if (held) c = *held;
    return c >= 256 ? r.byte_at(24084) : r.byte_at(24083);
}

// Each link's change frames, from the last door or changer object in the list that lies at or
// right of the link's start and left of the next link's start.
void add_change_frames(RomReader& r, ImportedArea& area) {
    for (size_t i = 0; i < area.links.size(); ++i) {
        AreaLink& link = area.links[i];
        for (const AreaObject& o : area.objects) {
            const bool changer = (o.row == 15 && o.kind() == 4) || (in_rows_0_to_11(o) && (o.code & 0x7F) == 0x09);
            if (!changer) continue;
            const int64_t x = 16 * int64_t{o.column} - 16;
            if (x < link.from) continue;
            // A link's stretch ends where the next one starts; the last link has no right limit.
            if (i + 1 < area.links.size() && x >= area.links[i + 1].from) continue;
            // There is no break, so a later match overwrites an earlier one. With no match the
            // value stays empty.
            link.change_frames = change_frames_at(r, area, x);
        }
    }
}

}

Result<std::vector<EnemyEntry>> decode_enemy_list(RomBytes rom, size_t offset) {
    std::vector<EnemyEntry> entries;
    size_t page = 0;
    // Set by a page entry and cleared by the entry after it, whose own page flag is then ignored.
    bool page_set = false;
    for (size_t at = offset;;) {
        Result<uint8_t> f = read_rom_byte(rom, at);
        if (!f) return fail(f.error());
        if (*f == enemy_list_end) break;
        Result<uint8_t> g = read_rom_byte(rom, at + 1);
        if (!g) return fail(g.error());
        const uint8_t row = *f & 15;
        // The flag moves one page on. After a page entry of 5, an entry with high nibble 3 and the
        // flag set lands on column 5 x 16 + 3 = 83, not 99.
        if ((*g & 0x80) != 0 && !page_set) ++page;
        if (row == 15) {
            // A page entry sets the page outright and yields no enemy. One that carries the page
            // flag, or directly follows another page entry, leaves the number in its low bits
            // unused.
            if (!page_set && (*g & 0x80) == 0) {
                page = *g & 0x3F;
                page_set = true;
            } else {
                page_set = false;
            }
            at += 2;
            continue;
        }
        page_set = false;
        // Must come before the column is narrowed to 16 bits.
        if (page >= page_limit) return fail(Error::CannotImport);
        EnemyEntry e;
        e.column = static_cast<uint16_t>(page * 16 + (*f >> 4));
        if (row == 14) {
            Result<uint8_t> t = read_rom_byte(rom, at + 2);
            if (!t) return fail(t.error());
            e.is_link = true;
            // Bit 7 of this byte is the page flag, handled above; of_byte ignores it.
            e.target = AreaRef::of_byte(*g);
            // A third byte of 0x65 means world 3 and page 5, which add_links turns into an entry
            // at x 1280.
            e.world = *t >> 5;
            e.page = *t & 31;
            at += 3;
        } else {
            e.row = row;
            e.enemy = *g & 0x3F;
            e.hard = (*g & 0x40) != 0;
            at += 2;
        }
        entries.push_back(e);
    }
    return entries;
}

int test_object_run_parity(std::span<const AreaObject> objects, size_t n) {
    if (n >= objects.size() || !is_camera_object(objects[n])) return 0;
    const uint16_t column = objects[n].column;
    // An earlier camera object at the column has already answered for it, so of three at one
    // column only the first gives 1.
    for (size_t k = 0; k < n; ++k)
        if (is_camera_object(objects[k]) && objects[k].column == column) return 0;
    int count = 0;
    for (size_t k = n; k < objects.size(); ++k)
        if (is_camera_object(objects[k]) && objects[k].column == column) ++count;
    return count % 2;
}

Result<ImportedArea> import_area(RomBytes rom, AreaRef ref, uint8_t world, bool not_first_level) {
    // The type indexes the four-byte tables at 7480 and 7408, so it must be checked before any
    // read.
    if (ref.type > 3 || ref.number > 31) return fail(Error::CannotImport);
    RomReader r{rom};
    ImportedArea area;
    area.area_ref = ref;
    area.world = world;
    area.not_first_level = not_first_level;
    const int64_t s = r.byte_at(4155);

    // The type's byte gives the base index and the number counts on from it: type 2, number 3 uses
    // byte 7482 plus 3.
    Result<size_t> objects_at = read_rom_pointer(rom, 7484, 7518, 34, size_t{r.byte_at(7480 + ref.type)} + ref.number);
    if (!objects_at) return fail(objects_at.error());
    Result<DecodedArea> decoded = decode_area(rom, *objects_at);
    if (!decoded) return fail(decoded.error());
    area.header = decoded->header;
    area.objects = std::move(decoded->objects);
    Result<TileGrid> grid = build_area_grid(rom, area.header, area.objects, ref.type, world);
    if (!grid) return fail(grid.error());
    area.grid = std::move(*grid);

    Result<size_t> enemies_at = read_rom_pointer(rom, 7412, 7446, 34, size_t{r.byte_at(7408 + ref.type)} + ref.number);
    if (!enemies_at) return fail(enemies_at.error());
    Result<std::vector<EnemyEntry>> enemies = decode_enemy_list(rom, *enemies_at);
    if (!enemies) return fail(enemies.error());

    std::vector<SwarmMark> marks;
    if (Status st = add_checkpoints(r, area, s); !st) return fail(st.error());
    add_camera_holds(area, *enemies, s);
    // Needs the checkpoints already added.
    area.grouped_checks = !area.checkpoints.empty() && world == r.byte_at(16652);
    add_warp_zone(r, area, s);
    if (Status st = add_enemy_placements(r, area, *enemies, marks); !st) return fail(st.error());
    add_object_placements(r, area, marks);
    // A stable sort keeps enemies ahead of objects, and each in list order, where x is equal.
    std::stable_sort(area.placements.begin(), area.placements.end(),
                     [](const Placement& a, const Placement& b) { return a.x < b.x; });
    std::stable_sort(marks.begin(), marks.end(),
                     [](const SwarmMark& a, const SwarmMark& b) { return a.from < b.from; });
    add_swarms(area, marks);
    if (ref.type == 0)
        for (const AreaObject& o : area.objects)
            if (o.row == 12 && o.kind() == 0) {
                // A current is 16 wider than the columns its object covers: length 3 covers 64 and
                // gives 80.
                const int64_t x = 16 * int64_t{o.column} - r.byte_at(7011);
                area.currents.push_back(pack::Current{x, x + 16 * int64_t{o.length} + 32});
            }
    add_links(area, *enemies);
    add_change_frames(r, area);
    // The last exit object in the list decides, and the exit lies one column left of it.
    for (const AreaObject& o : area.objects)
        if (is_special(o, 0)) {
            area.has_exit = true;
            area.exit_x = 16 * int64_t{o.column} - 16;
        }
    if (area.has_exit) area.exit_change_frames = change_frames_at(r, area, area.exit_x);
    // byte_at hands back a plain value without a status, so the reader must be asked here before
    // the area is returned.
    if (Status st = r.finish(); !st) return fail(st.error());
    return area;
}

uint16_t area_look_set(RomBytes rom, const ImportedArea& area) {
    RomReader r{rom};
    // The three parts add up to a number from 0 to 7, one for each combination.
    uint16_t set = area.area_ref.type == 1 ? 1 : 0;
    if (area.header.alt_style) set += 2;
    if (area.world >= r.byte_at(27175)) set += 4;
    return set;
}

Result<uint16_t> convert_area(ConversionContext& context, AreaRef ref, uint8_t world, bool not_first_level) {
    // Taken before anything is appended; it is both the area's place in the context and the number
    // passed for its file.
    const size_t index = context.areas.size();
    if (index >= max_areas) return fail(Error::CannotImport);
    Result<ImportedArea> area = import_area(context.rom, ref, world, not_first_level);
    if (!area) return fail(area.error());
    const uint16_t look_set = area_look_set(context.rom, *area);
    Result<std::string> text = write_area_zon(context.rom, *area, look_set);
    if (!text) return fail(text.error());
    if (Status added = add_area_member(context.files, index, *text); !added) return fail(added.error());
    // Relies on add_area_member having just appended the file, so it must directly follow that
    // call.
    context.area_names.push_back(context.files.back().name);
    context.areas.push_back(std::move(*area));
    return static_cast<uint16_t>(index);
}

}
