// --color-swatch end to end: the 64 blocks of console colours in the saved picture, the
// settings from the command line, and an output path that cannot be written.
#include "app/png_files.hpp"
#include "app/process.hpp"
#include "import/colour.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlanth {
namespace {

using testing::TempFolder;

// Runs the program in a folder of its own and holds the saved picture against
// compute_console_colour, called here with the settings the run should have used.
TEST(ColorSwatch, SixtyFourBlocks) {
    TempFolder t;
    struct Case {
        std::vector<std::string> settings;
        import::ColourSettings colours;
    };
    // Without arguments the run must match importer_colours; the four numbers of the second case
    // must arrive in the order of the fields of ColourSettings.
    for (const Case& c : {Case{{}, import::importer_colours}, Case{{"1.5", "0.5", "0.9", "2"}, {1.5, 0.5, 0.9, 2}}}) {
        std::vector<std::string> args{"--color-swatch", "swatch.png"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        auto r = testing::run_vorlanth(args, {{}, t.path.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::optional<testing::DecodedPng> p = testing::read_png(t.path / "swatch.png");
        // Stops the test here if no picture was read, since p is dereferenced next.
        ASSERT_TRUE(p);
        ASSERT_EQ(p->width, 256u);
        ASSERT_EQ(p->height, 240u);
        for (uint32_t i = 0; i < 64; ++i) {
            const uint32_t colour = import::compute_console_colour(static_cast<uint8_t>(i), c.colours);
            // Sixteen blocks a row, each 16 wide and 60 high, fill the 256 by 240 picture: colour
            // 17 starts at x 16, y 60.
            const uint32_t x = (i % 16) * 16, y = (i / 16) * 60;
            // The block's four corners.
            for (auto [cx, cy] : {std::pair{x, y}, {x + 15, y}, {x, y + 59}, {x + 15, y + 59}})
                EXPECT_EQ(p->at(cx, cy), colour) << "colour " << i;
        }
    }
}

// The folder "missing" does not exist and is not made for the output; the run fails with one line
// that names the path as it was given.
TEST(ColorSwatch, AnOutputThatCannotBeWritten) {
    TempFolder t;
    auto r = testing::run_vorlanth({"--color-swatch", "missing/swatch.png"}, {{}, t.path.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot write missing/swatch.png: FileNotFound\n");
}

}
}
