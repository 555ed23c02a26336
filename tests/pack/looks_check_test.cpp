/*
 * Tests that a pack's looks fit its sheet, its areas and the points its params pay. Helpers build
 * input that passes, and table-driven cases spoil one or two things in it and compare the exact
 * problem text, where an empty text means the check must succeed. The single checks are tested on
 * their own, then check_looks_against_pack runs them together. Cases there with two faults at once
 * pin which check comes first, so reordering the checks breaks them even when every check still
 * works.
 */
#include "pack/looks_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlanth::pack {
namespace {

// A sheet of `width` x 1 pixels whose largest value is `largest`.
Sheet sheet_up_to(uint8_t largest, uint32_t width = 16) {
    // The largest value goes in the middle, at index 8 for the default width, so a count that
    // looked just at the first or last pixel would give 1 instead of the right answer. The width
    // must be at least 1, because the write needs a pixel to land on.
    Sheet sheet;
    sheet.width = width;
    sheet.height = 1;
    sheet.pixels.assign(width, 0);
    sheet.pixels[width / 2] = largest;
    return sheet;
}

// Four pixels by one fits the 16 x 1 sheet, so the picture check passes until a case moves the
// picture. The palette number is what decides how many figure palettes an area needs.
Picture picture_on(uint8_t palette) {
    Picture p;
    p.w = 4;
    p.h = 1;
    p.palette = palette;
    return p;
}

// The checks compare how many entries a palette has, so one colour repeated n times is enough.
Palette colours(size_t n) { return Palette(n, 0x102030); }

// All palettes of a kind start with the same length. A case that needs one short palette among
// good ones replaces it afterwards.
Area area_with(size_t figure_palettes, size_t figure_size, size_t glow_palettes = 0, size_t glow_size = 0) {
    Area area;
    area.figure_palettes.assign(figure_palettes, colours(figure_size));
    area.glow_palettes.assign(glow_palettes, colours(glow_size));
    return area;
}

// Params in which every award is paid and the looks below show each of them.
params::Params paying_params() {
    // These values and the popups in showing_looks must be kept in step: a new award here without
    // its popup makes the passing cases fail. A case spoils an award by giving it a value outside
    // that list, such as 351 for item_points.
    params::Params p;
    p.items.item_points = 350;
    p.blocks.coin_points = 30;
    p.enemies.bump_points = 120;
    p.objects.rope_break_points = 1300;
    p.castle.boss_points = 1800;
    p.enemies.defeat_points = {100, 110, 120, 130, 140, 150, 160, 170, 180, 190};
    p.enemies.stomp_points = {200, 210, 220, 230};
    p.enemies.combo_points = {35, 65};
    p.enemies.kick_points = {55, 150};
    p.enemies.late_kick = {{.frames = 10, .points = 500}};
    // Listed in the opposite order to the pole popups below, since a match depends on the value
    // and not on the position.
    p.goal.pole_points = {{.y = 32, .points = 1200}, {.y = 64, .points = 50}};
    return p;
}

// A popup without points stands for an extra life. It is added by default because a popup list
// that has entries but lacks it is a problem of its own, reported ahead of unpaid points. Pole
// popups need none, so they pass false.
std::vector<PopupLook> popups_for(std::vector<uint32_t> values, bool extra_life = true) {
    std::vector<PopupLook> popups;
    for (uint32_t v : values) popups.push_back({.points = v, .picture = 0});
    if (extra_life) popups.push_back({.points = std::nullopt, .picture = 0});
    return popups;
}

// Palettes 0 and 1 mean an area needs two figure palettes. The colour lists and look sets stay
// empty, which turns their checks off until a case fills them.
Looks showing_looks() {
    Looks looks;
    looks.sheet = "figures.png";
    looks.pictures = {picture_on(0), picture_on(1)};
    looks.poses.popups = popups_for({350, 30, 120, 1300, 1800, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200,
                                     210, 220, 230, 35, 65, 55, 150, 500});
    looks.poses.pole_popups = popups_for({50, 1200}, false);
    return looks;
}

// The count is the largest index plus one, not the number of different values: 11 gives 12
// although the sheet holds just 0 and 11. With 255 the count is 256, which no longer fits the
// pixel's own type. A sheet without pixels uses no colours.
TEST(SheetColours, LargestPixelPlusOne) {
    EXPECT_EQ(count_sheet_colours(sheet_up_to(11)), 12u);
    EXPECT_EQ(count_sheet_colours(sheet_up_to(255)), 256u);
    EXPECT_EQ(count_sheet_colours(sheet_up_to(0)), 1u);  // index 0 counts
    EXPECT_EQ(count_sheet_colours(Sheet{}), 0u);
}

// An empty list means the colours were not given and passes; a list with entries needs at least as
// many as the sheet uses. The lists are checked as fire, then player two small, big and fire, and
// the first short one is reported: with 3 small and 11 big colours the text names small.
TEST(PlayerColours, ListsGivenMustCoverTheSheet) {
    struct Case {
        size_t fire, small, big, two_fire;
        std::string problem;
    };
    const Case cases[] = {
        {0, 0, 0, 0, ""},
        {12, 12, 12, 12, ""},
        {11, 0, 0, 0, "looks.zon: 11 fire colours, the sheet uses 12"},
        {11, 1, 1, 1, "looks.zon: 11 fire colours, the sheet uses 12"},  // fire colours come first
        {0, 12, 11, 0, "looks.zon: 11 colours for player two big, the sheet uses 12"},
        {0, 3, 11, 0, "looks.zon: 3 colours for player two small, the sheet uses 12"},
        {0, 0, 0, 1, "looks.zon: 1 colours for player two fire, the sheet uses 12"},
    };
    for (const Case& c : cases) {
        Looks looks;
        looks.fire_colours = colours(c.fire);
        looks.player_two_palettes = {colours(c.small), colours(c.big), colours(c.two_fire)};
        // A fresh Problem for each case, so that text left by an earlier case cannot be taken for
        // this one's.
        Problem problem;
        const Status status = check_player_colours("looks.zon", looks, 12, problem);
        EXPECT_EQ(status.has_value(), c.problem.empty()) << c.problem;
        EXPECT_EQ(problem.text, c.problem);
    }
}

// An area needs the highest palette number among the pictures plus one. Palettes 0, 3 and 1 need
// 4, with the highest in the middle so that the last picture alone does not settle it. Palette
// lengths are checked even when there are no pictures.
TEST(AreaLooks, PalettesAndLookSet) {
    auto looks_with = [](std::vector<uint8_t> palettes, size_t sets) {
        Looks looks;
        for (uint8_t p : palettes) looks.pictures.push_back(picture_on(p));
        looks.sets.resize(sets);
        return looks;
    };
    auto with_look_set = [](Area area, uint16_t look_set) {
        area.look_set = look_set;
        return area;
    };
    // Just the second of three glow palettes is short, so a check that stopped at the first would
    // miss it. Two figure palettes are enough for the picture on palette 1, which leaves the glow
    // palette as the sole problem.
    Area second_glow_short = area_with(2, 12, 3, 12);
    second_glow_short.glow_palettes[1] = colours(11);
    Area second_figure_short = area_with(2, 12);
    second_figure_short.figure_palettes[1] = colours(5);

    struct Case {
        const char* what;
        Looks looks;
        Area area;
        std::string problem;
    };
    // A look set is an index from 0, so with two sets 1 passes and 2 fails. Looks without sets
    // skip this test, and even 65535, the largest uint16_t, is accepted.
    const Case cases[] = {
        {"palette 3 needs 4 palettes", looks_with({0, 3, 1}, 0), area_with(3, 12),
         "area-1.zon: 3 figure palettes, the looks use 4"},
        {"4 palettes are enough", looks_with({0, 3, 1}, 0), area_with(4, 12), ""},
        {"no pictures: no palettes needed", looks_with({}, 0), area_with(0, 0), ""},
        {"figure palette short", looks_with({0}, 0), second_figure_short,
         "area-1.zon: a figure palette of 5 colours, the sheet uses 12"},
        {"figure palette short without pictures", looks_with({}, 0), second_figure_short,
         "area-1.zon: a figure palette of 5 colours, the sheet uses 12"},
        {"second glow palette short", looks_with({1}, 0), second_glow_short,
         "area-1.zon: a glow palette of 11 colours, the sheet uses 12"},
        {"look set below the count", looks_with({0}, 2), with_look_set(area_with(1, 12), 1), ""},
        {"look set equal to the count", looks_with({0}, 2), with_look_set(area_with(1, 12), 2),
         "area-1.zon: look set 2, the looks have 2"},
        {"no look sets: any look set", looks_with({0}, 0), with_look_set(area_with(1, 12), 65535), ""},
    };
    for (const Case& c : cases) {
        Problem problem;
        const Status status = check_area_looks("area-1.zon", c.area, c.looks, 12, problem);
        EXPECT_EQ(status.has_value(), c.problem.empty()) << c.what;
        EXPECT_EQ(problem.text, c.problem) << c.what;
    }
}

// Each award must have a popup with exactly its points, 0 included. An extra-life popup has no
// points at all and does not count as one showing 0. The problem names the field that pays, down
// to the single enemy for defeat and stomp points.
TEST(Awards, EveryAwardHasAPopup) {
    struct Case {
        const char* what;
        void (*change)(params::Params&, Looks&);
        std::string problem;
    };
    const Case cases[] = {
        {"all shown", [](params::Params&, Looks&) {}, ""},
        {"combo entry without popup",
         [](params::Params& p, Looks&) { p.enemies.combo_points = {35, 65, 240}; },
         "looks.zon: enemies.combo_points pays 240, no popup shows it"},
        {"item points", [](params::Params& p, Looks&) { p.items.item_points = 351; },
         "looks.zon: items.item_points pays 351, no popup shows it"},
        {"defeat points field named", [](params::Params& p, Looks&) { p.enemies.defeat_points.prickler = 7; },
         "looks.zon: enemies.defeat_points.prickler pays 7, no popup shows it"},
        {"stomp points field named", [](params::Params& p, Looks&) { p.enemies.stomp_points.leaping_fish = 8; },
         "looks.zon: enemies.stomp_points.leaping_fish pays 8, no popup shows it"},
        {"awards in table order", [](params::Params& p, Looks&) {
             // Both awards are unshown, and late_kick is changed first, yet boss_points is
             // reported: the order is that of the check's own table.
             p.enemies.late_kick[0].points = 9;
             p.castle.boss_points = 10;
         },
         "looks.zon: castle.boss_points pays 10, no popup shows it"},
        {"late kick", [](params::Params& p, Looks&) { p.enemies.late_kick.push_back({.frames = 1, .points = 11}); },
         "looks.zon: enemies.late_kick pays 11, no popup shows it"},
        {"kick points", [](params::Params& p, Looks&) { p.enemies.kick_points = {55, 150, 12}; },
         "looks.zon: enemies.kick_points pays 12, no popup shows it"},
        {"0 points need a popup of 0", [](params::Params& p, Looks&) { p.blocks.coin_points = 0; },
         "looks.zon: blocks.coin_points pays 0, no popup shows it"},
        {"the extra-life popup does not show 0",
         [](params::Params& p, Looks& l) {
             p.blocks.coin_points = 0;
             l.poses.popups.push_back({.points = 0, .picture = 0});
         },
         ""},
        {"no extra-life popup comes first",
         [](params::Params& p, Looks& l) {
             // The unshown item award is there to prove the order: the missing extra life is
             // reported instead of it.
             p.items.item_points = 1;
             std::erase_if(l.poses.popups, [](const PopupLook& x) { return !x.points; });
         },
         "looks.zon: no popup shows an extra life"},
        {"empty popups: nothing tested",
         [](params::Params& p, Looks& l) {
             // With no popups at all, neither the awards nor the extra life are tested. The pole
             // points still are, and they pass against the untouched pole popups.
             p.items.item_points = 1;
             l.poses.popups.clear();
         },
         ""},
        {"pole points against pole popups only",
         [](params::Params& p, Looks& l) {
             // 350 is the item award and has an ordinary popup, so this fails only because the two
             // popup lists are kept apart.
             p.goal.pole_points.push_back({.y = 90, .points = 350});  // shown by popups, not pole popups
             (void)l;
         },
         "looks.zon: goal.pole_points pays 350, no popup shows it"},
        {"empty pole popups: pole points not tested",
         [](params::Params& p, Looks& l) {
             p.goal.pole_points.push_back({.y = 90, .points = 3});
             l.poses.pole_popups.clear();
         },
         ""},
    };
    for (const Case& c : cases) {
        params::Params params = paying_params();
        Looks looks = showing_looks();
        c.change(params, looks);
        const auto finding = find_unshown_award(params, looks);
        EXPECT_EQ(finding ? unshown_award_problem("looks.zon", *finding) : "", c.problem) << c.what;
    }
}

// The order is pictures, player colours, areas one by one, then awards. Problems of an area carry
// the area's file name and the rest carry the looks file's name.
TEST(LooksAgainstPack, ChecksRunInOrderAndNameTheirFile) {
    // Runs parallel to the areas: entry i names the file of area i.
    const std::vector<std::string> files{"area-0.zon", "area-1.zon"};
    struct Case {
        const char* what;
        void (*change)(Looks&, Sheet&, std::vector<Area>&, params::Params&);
        std::string problem;
    };
    const Case cases[] = {
        {"all pass", [](Looks&, Sheet&, std::vector<Area>&, params::Params&) {}, ""},
        {"picture check first, behind the looks file's name",
         [](Looks& l, Sheet&, std::vector<Area>& a, params::Params&) {
             l.pictures[1].x = 13;  // 13 + 4 > 16
             a[0].figure_palettes.clear();
         },
         "looks.zon: picture 1 lies outside the sheet"},
        {"fire colours before areas",
         [](Looks& l, Sheet&, std::vector<Area>& a, params::Params&) {
             l.fire_colours = colours(11);
             a[0].figure_palettes.clear();
         },
         "looks.zon: 11 fire colours, the sheet uses 12"},
        {"areas in order, by their own name",
         [](Looks&, Sheet&, std::vector<Area>& a, params::Params&) { a[1].figure_palettes.pop_back(); },
         "area-1.zon: 1 figure palettes, the looks use 2"},
        {"areas before awards",
         [](Looks&, Sheet&, std::vector<Area>& a, params::Params& p) {
             a[1].glow_palettes = {colours(2)};
             p.items.item_points = 1;
         },
         "area-1.zon: a glow palette of 2 colours, the sheet uses 12"},
        {"awards last", [](Looks&, Sheet&, std::vector<Area>&, params::Params& p) { p.items.item_points = 1; },
         "looks.zon: items.item_points pays 1, no popup shows it"},
        {"a sheet of only transparent pixels uses one colour",
         [](Looks& l, Sheet& s, std::vector<Area>&, params::Params&) {
             // The sheet now uses one colour, so a single fire colour covers it. The areas keep
             // palettes of 12, which is allowed because longer palettes pass.
             s = sheet_up_to(0);
             l.fire_colours = colours(1);
         },
         ""},
    };
    for (const Case& c : cases) {
        Looks looks = showing_looks();
        Sheet sheet = sheet_up_to(11);
        std::vector<Area> areas{area_with(2, 12, 3, 12), area_with(2, 12)};
        params::Params params = paying_params();
        c.change(looks, sheet, areas, params);
        Problem problem;
        const Status status = check_looks_against_pack("looks.zon", looks, sheet, areas, files, params, problem);
        EXPECT_EQ(status.has_value(), c.problem.empty()) << c.what;
        // The error may be asked for only when the status holds one.
        if (!status) {
            EXPECT_EQ(status.error(), Error::BadPack) << c.what;
        }
        EXPECT_EQ(problem.text, c.problem) << c.what;
    }
}

}
}
