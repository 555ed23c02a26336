// The picture tools: the gallery's shelves, its picture list, --map and --gallery end to
// end, and the failures of both.
#include "app/tools/picture_tools.hpp"
#include "app/png_files.hpp"
#include "app/process.hpp"
#include "app/tools/save_png.hpp"
#include "app/output_at.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;

pack::Picture picture_of(uint16_t w, uint16_t h, uint16_t x = 0, uint16_t y = 0) {
    pack::Picture p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    return p;
}

TEST(GalleryLayout, FillsShelvesOnePixelApart) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> sizes;  // w, h
        std::vector<std::pair<int64_t, int64_t>> places;
        uint64_t height;
    };
    const Case cases[] = {
        {"a third picture that does not fit starts a shelf", {{16, 16}, {16, 16}, {240, 8}}, {{0, 0}, {17, 0}, {0, 17}}, 25},
        {"a picture may end exactly at 256", {{256, 4}, {1, 9}}, {{0, 0}, {0, 5}}, 14},
        {"the tallest picture sets the shelf", {{10, 3}, {10, 12}, {240, 1}}, {{0, 0}, {11, 0}, {0, 13}}, 14},
        {"wider than the sheet: a shelf of its own", {{8, 2}, {300, 5}, {8, 2}}, {{0, 0}, {0, 3}, {0, 9}}, 11},
        {"empty", {}, {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<pack::Picture> pictures;
        for (auto [w, h] : c.sizes) pictures.push_back(picture_of(w, h));
        std::vector<const pack::Picture*> list;
        for (const pack::Picture& p : pictures) list.push_back(&p);
        const GalleryLayout layout = lay_out_gallery(list);
        std::vector<std::pair<int64_t, int64_t>> places;
        for (const auto& p : layout.places) places.emplace_back(p.x, p.y);
        EXPECT_EQ(places, c.places) << c.name;
        EXPECT_EQ(layout.height, c.height) << c.name;
    }
}

TEST(GalleryPictures, PosesInOrderThenPopupsThenPolePopupsWithDuplicates) {
    pack::Looks looks;
    for (uint16_t i = 0; i < 8; ++i) looks.pictures.push_back(picture_of(i + 1, 1));
    looks.poses.player.small.stand = pack::Pose{.pictures = {3}};
    looks.poses.walker.move = pack::Pose{.pictures = {1, 3}};  // picture 3 again: kept
    looks.poses.lives_figure = pack::Pose{.pictures = {2}};
    looks.sets.resize(2);
    looks.sets[0].bumped = pack::Pose{.pictures = {7}};
    looks.sets[1].lift = pack::Pose{.pictures = {6}};
    looks.poses.popups = {pack::PopupLook{.points = 100, .picture = 4}, pack::PopupLook{.points = {}, .picture = 5}};
    looks.poses.pole_popups = {pack::PopupLook{.points = 5000, .picture = 0}};

    auto widths = [&](uint16_t look_set) {
        std::vector<int> w;
        for (const pack::Picture* p : list_gallery_pictures(looks, look_set)) w.push_back(p->w - 1);
        return w;
    };
    EXPECT_EQ(widths(0), (std::vector<int>{3, 1, 3, 2, 7, 4, 5, 0}));
    EXPECT_EQ(widths(1), (std::vector<int>{3, 1, 3, 2, 6, 4, 5, 0})) << "the set poses of the area's look set";
    EXPECT_EQ(widths(2), (std::vector<int>{3, 1, 3, 2, 4, 5, 0})) << "a look set the looks lack adds nothing";
}

// A pack whose looks hold one 16 x 2 picture and one 300 x 2 picture: columns up to 255
// of value 1, the rest of value 2.
pack::Pack wide_picture_pack() {
    pack::Pack pack;
    pack::Area area;
    area.backdrop = 0x000010;
    area.figure_palettes = {{0, 0x0000A1, 0x0000A2}};
    pack.areas.push_back(area);
    pack.figure_sheet = pack::Sheet{.pixels = std::vector<uint8_t>(300 * 4), .width = 300, .height = 4};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 300; ++x) pack.figure_sheet.pixels[y * 300 + x] = x < 256 ? 1 : 2;
    pack::Looks looks;
    looks.pictures = {picture_of(16, 2), picture_of(300, 2, 0, 2)};
    looks.pictures[1].dx = INT64_MIN;  // offsets are cancelled, whatever they are
    looks.pictures[1].dy = 7;
    looks.poses.player.small.stand = pack::Pose{.pictures = {0, 1}};
    pack.looks = looks;
    return pack;
}

TEST(Gallery, APictureWiderThanTheSheetIsCutAtItsRightEdge) {
    TempFolder t;
    const pack::Pack pack = wide_picture_pack();
    Problem problem;
    const std::string g = (t.path / "g.png").string();
    Result<CheckedOutput> output = testing::output_at(g);
    ASSERT_TRUE(output);
    ASSERT_TRUE(run_gallery(pack, 0, *output, problem)) << problem.text;
    const auto png = testing::read_png(t.path / "g.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 256u);
    ASSERT_EQ(png->height, 5u);  // shelf 0: rows 0-1; the wide picture on rows 3-4
    size_t cut = 0;
    for (uint32_t p : png->pixels) cut += p == 0x0000A2;
    EXPECT_EQ(cut, 0u) << "the columns past 256 are not drawn anywhere";
    EXPECT_EQ(png->at(0, 0), 0x0000A1u);
    EXPECT_EQ(png->at(16, 0), 0x000010u);
    EXPECT_EQ(png->at(0, 2), 0x000010u);
    EXPECT_EQ(png->at(0, 3), 0x0000A1u);
    EXPECT_EQ(png->at(255, 4), 0x0000A1u);
}

// Pictures past libpng's default limit of 1,000,000 pixels a side, asked for a band at
// a time: every chunk whole and every row as given.
TEST(SavePng, AnySizeThePngFormatTakes) {
    TempFolder t;
    struct Rows {
        std::vector<uint32_t> band;
        uint32_t width;
    };
    const auto rows = [](void* context, uint32_t first, uint32_t count) -> const uint32_t* {
        auto& r = *static_cast<Rows*>(context);
        for (uint32_t y = 0; y < count; ++y)
            for (uint32_t x = 0; x < r.width; ++x) r.band[size_t{y} * r.width + x] = (first + y) * 7 + x * 0x010203;
        return r.band.data();
    };
    for (const auto& [width, height, band] : {std::tuple{1000001u, 2u, 1u}, {1u, 1000001u, 4096u}, {3u, 5u, 2u}}) {
        Rows r{std::vector<uint32_t>(size_t{width} * band), width};
        const stdfs::path path = t.path / "p.png";
        const std::string where = path.string();
        Result<CheckedOutput> output = testing::output_at(where);
        ASSERT_TRUE(output);
        ASSERT_TRUE(save_png(pack::RowSource{.rows = rows, .context = &r}, width, height, band, output->target));
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(testing::read_png_rows(path, w, h, [&](uint32_t y, std::span<const uint8_t> rgb) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t v = (y * 7 + x * 0x010203) & 0xFFFFFF;
                if (rgb[3 * x] != (v >> 16) || rgb[3 * x + 1] != ((v >> 8) & 0xFF) || rgb[3 * x + 2] != (v & 0xFF))
                    return false;
            }
            return true;
        })) << width << " x " << height;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    // Past the format's largest side: too big for a PNG file; a band of no rows is no
    // caller's to ask for. Nothing is written.
    Rows one{std::vector<uint32_t>(1), 1};
    const pack::RowSource one_row{.rows = rows, .context = &one};
    const std::string q_path = (t.path / "q.png").string();
    Result<CheckedOutput> q = testing::output_at(q_path);
    ASSERT_TRUE(q);
    EXPECT_EQ(save_png(one_row, pack::max_png_side + 1, 1, 1, q->target), fail(Error::FileTooBig));
    EXPECT_EQ(save_png(one_row, 1, pack::max_png_side + 1, 1, q->target), fail(Error::FileTooBig));
    EXPECT_EQ(save_png(one_row, 1, 1, 0, q->target), fail(Error::Unexpected));
    EXPECT_FALSE(stdfs::exists(t.path / "q.png"));
}

// An empty picture or a block short of its pixels is the caller's mistake: Unexpected, and
// nothing is written.
TEST(SavePng, AWrongBlockIsUnexpectedAndAMissingFolderItsError) {
    TempFolder t;
    const std::vector<uint32_t> pixels(6, 0x123456);
    const std::string a_path = (t.path / "a.png").string(), nowhere = (t.path / "no" / "a.png").string();
    Result<CheckedOutput> a = testing::output_at(a_path);
    ASSERT_TRUE(a);
    EXPECT_EQ(save_png(pixels, 3, 3, a->target).error(), Error::Unexpected);
    EXPECT_EQ(save_png(pixels, 0, 2, a->target).error(), Error::Unexpected);
    EXPECT_EQ(save_png(pixels, 3, 0, a->target).error(), Error::Unexpected);
    EXPECT_FALSE(stdfs::exists(t.path / "a.png"));
    EXPECT_EQ(testing::output_at(nowhere).error(), Error::FileNotFound);
    ASSERT_TRUE(save_png(pixels, 3, 2, a->target));
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(testing::read_png_rows(t.path / "a.png", w, h, [](uint32_t, std::span<const uint8_t>) { return true; }))
        << "every chunk whole, its CRC right";
    const auto png = testing::read_png(t.path / "a.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 3u);
    EXPECT_EQ(png->height, 2u);
    EXPECT_EQ(png->pixels, pixels);
}

void write(const stdfs::path& p, const std::string& text) {
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string read_file(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pack folder with one area of `columns` x `rows` cells: ground (tile 1) in the two
// bottom rows and tile 1 in the top right corner; the tile sheet's graphic 1 is value 1
// with a value-2 first row. With `looks`, those of `looks` and a figure sheet 256 x 16,384
// whose value-1 pixels lie where (x + y) is a multiple of 64, in figure palette 0 of
// 0xAA0000; else no looks.
stdfs::path write_wide_pack(const stdfs::path& at, int columns, int rows = 15, const std::string& looks = "") {
    write(at / "pack.zon", std::string(R"(.{
    .format = 1,
    .name = "Wide",
    .sheet = "tiles.png",
    .tiles = .{ .{}, .{ .kind = .solid, .graphic = 1 } },
    .params = "params.zon",)") + (looks.empty() ? "" : "\n    .looks = \"looks.zon\",") + R"(
    .areas = .{ "area-0.zon" },
    .levels = .{ .{ .world = 1, .level = 1, .areas = .{ 0 } } },
})");
    write(at / "params.zon", read_file(stdfs::path(VORLANTH_SOURCE_DIR) / "src" / "builtin" / "params.zon"));
    std::vector<uint8_t> sheet(32 * 16, 0);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 16; x < 32; ++x) sheet[y * 32 + x] = y == 0 ? 2 : 1;
    EXPECT_TRUE(testing::write_gray_png(at / "tiles.png", 32, 16, sheet));
    std::string text;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) row += r >= rows - 2 || (r == 0 && c == columns - 1) ? "01" : "00";
        text += "        \"" + row + "\",\n";
    }
    const std::string start_y = std::to_string(std::min(176, rows * 16 - 32));
    write(at / "area-0.zon", ".{\n    .backdrop = 0x5C94FC,\n    .palettes = .{ .{ 0, 0x111111, 0x222222, 0x333333 } },\n"
                             "    .figure_palettes = .{ .{ 0, 0xAA0000, 0x00AA00, 0x0000AA } },\n"
                             "    .start = .{ .x = 40, .y = " + start_y + " },\n    .rows = .{\n" + text + "    },\n}\n");
    if (!looks.empty()) {
        write(at / "looks.zon", looks);
        std::vector<uint8_t> figures(256 * 16384);
        for (uint32_t y = 0; y < 16384; ++y)
            for (uint32_t x = 0; x < 256; ++x) figures[y * 256 + x] = (x + y) % 64 == 0 ? 1 : 0;
        EXPECT_TRUE(testing::write_gray_png(at / "figures.png", 256, 16384, figures));
    }
    return at;
}

TEST(MapTool, DrawsTheWholeAreaSixteenPixelsACell) {
    TempFolder t;
    const stdfs::path pack = write_wide_pack(t.path / "pack", 200);
    const auto r = testing::run_vorlanth({"--pack", pack.string(), "--map", (t.path / "m.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto png = testing::read_png(t.path / "m.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 3200u);
    EXPECT_EQ(png->height, 240u);
    EXPECT_EQ(png->at(0, 0), 0x5C94FCu);
    EXPECT_EQ(png->at(3199, 0), 0x222222u);   // the corner tile's first row
    EXPECT_EQ(png->at(3184, 1), 0x111111u);
    EXPECT_EQ(png->at(3183, 1), 0x5C94FCu);
    EXPECT_EQ(png->at(1600, 208), 0x222222u); // the ground from row 13
    EXPECT_EQ(png->at(1600, 239), 0x111111u);
    EXPECT_EQ(png->at(1600, 207), 0x5C94FCu);
}

// How much more memory a run takes than a scripted run of no steps on the same pack, which
// loads it and draws one frame.
long peak_beyond_the_pack(const stdfs::path& pack, const std::vector<std::string>& tool, const stdfs::path& folder) {
    const auto plain = testing::run_vorlanth({"--pack", pack.string(), "--shot", (folder / "shot.png").string()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> args{"--pack", pack.string()};
    args.insert(args.end(), tool.begin(), tool.end());
    const auto run = testing::run_vorlanth(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return (run.peak_kib - plain.peak_kib) / 1024;
}

// The widest area (65,535 columns of one row) is a picture past libpng's default limit of
// 1,000,000 pixels; it is drawn a few rows at a time, within a few MiB of the pack.
TEST(MapTool, TheWidestAreaIsDrawnInLittleMemory) {
    TempFolder t;
    const stdfs::path pack = write_wide_pack(t.path / "pack", 65535, 1);
    const long beyond = peak_beyond_the_pack(pack, {"--map", (t.path / "m.png").string()}, t.path);
    EXPECT_LE(beyond, 16) << "MiB beyond the loaded pack";
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(testing::read_png_rows(t.path / "m.png", width, height, [](uint32_t y, std::span<const uint8_t> rgb) {
        // Every cell is tile 1: its first row value 2, the rest value 1.
        const uint8_t grey = y == 0 ? 0x22 : 0x11;
        return std::ranges::all_of(rgb, [&](uint8_t b) { return b == grey; });
    }));
    EXPECT_EQ(width, 1048560u);
    EXPECT_EQ(height, 16u);
}

// Eight pictures of 256 x 16,384, one a shelf: drawn a band at a time, the sheet of
// 131,079 rows takes a few MiB, not the half GiB of a whole block.
TEST(Gallery, TallPicturesAreDrawnInLittleMemory) {
    TempFolder t;
    std::string pictures, numbers;
    for (int i = 0; i < 8; ++i) {
        pictures += "        .{ .x = 0, .y = 0, .w = 256, .h = 16384 },\n";
        numbers += std::to_string(i) + ", ";
    }
    const stdfs::path pack = write_wide_pack(t.path / "pack", 20, 15,
                                             ".{\n    .sheet = \"figures.png\",\n    .pictures = .{\n" + pictures +
                                                 "    },\n    .poses = .{ .player = .{ .small = .{ .stand = .{ "
                                                 ".pictures = .{ " + numbers + "} } } } },\n}\n");
    const long beyond = peak_beyond_the_pack(pack, {"--gallery", (t.path / "g.png").string()}, t.path);
    EXPECT_LE(beyond, 16) << "MiB beyond the loaded pack";
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(testing::read_png_rows(t.path / "g.png", width, height, [](uint32_t y, std::span<const uint8_t> rgb) {
        const uint32_t row = y % 16385;  // each picture's row, or 16,384 for the row between two
        for (uint32_t x = 0; x < 256; ++x) {
            const bool drawn = row < 16384 && (x + row) % 64 == 0;
            const uint32_t colour = uint32_t{rgb[3 * x]} << 16 | uint32_t{rgb[3 * x + 1]} << 8 | rgb[3 * x + 2];
            if (colour != (drawn ? 0xAA0000u : 0x5C94FCu)) return false;
        }
        return true;
    }));
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 8u * 16385 - 1);
}

TEST(PictureTools, FailuresAndTheirMessages) {
    TempFolder t;
    const stdfs::path pack = write_wide_pack(t.path / "pack", 20);
    const auto no_looks = testing::run_vorlanth({"--pack", pack.string(), "--gallery", (t.path / "g.png").string()});
    EXPECT_EQ(no_looks.status, 1);
    EXPECT_EQ(no_looks.err, "vorlanth: the pack has no looks\n");
    EXPECT_FALSE(stdfs::exists(t.path / "g.png"));

    const std::string missing = (t.path / "no" / "m.png").string();
    const auto unwritable = testing::run_vorlanth({"--pack", pack.string(), "--map", missing});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "vorlanth: cannot write " + missing + ": FileNotFound\n");
}

TEST(PictureTools, TheBuiltInPackGalleryAndMapOfEachArea) {
    TempFolder t;
    const auto gallery = testing::run_vorlanth({"--data", t.path.string(), "--gallery", (t.path / "g.png").string()});
    ASSERT_EQ(gallery.status, 0) << gallery.err;
    const auto g = testing::read_png(t.path / "g.png");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 256u);
    for (const char* area : {"0", "1", "2", "3", "4"}) {
        const stdfs::path out = t.path / (std::string("map-") + area + ".png");
        const auto map = testing::run_vorlanth({"--data", t.path.string(), "--area", area, "--map", out.string()});
        ASSERT_EQ(map.status, 0) << map.err;
        const auto m = testing::read_png(out);
        ASSERT_TRUE(m) << area;
        EXPECT_EQ(m->width % 16, 0u);
        EXPECT_EQ(m->height % 16, 0u);
    }
}

}
}
