// The built-in pack: its members in table order, the sizes of its sheets, that it loads
// with no problem, and that its members are what src/builtin/gen/pack.py makes.
#include "builtin/members.hpp"
#include "pack/load.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

std::vector<pack::PackFile> builtin_table() {
    std::vector<pack::PackFile> files;
    for (const builtin::Member& m : builtin::members()) files.push_back({m.name, m.bytes});
    return files;
}

bool has_sound() {
    std::ifstream listed(VORLANTH_SOURCE_DIR "/src/builtin/members.txt");
    std::string line;
    while (std::getline(listed, line))
        if (line == "sound.zon") return true;
    return false;
}

TEST(BuiltinPack, MembersStandInTheTableOrder) {
    std::vector<std::string> want = {"pack.zon", "params.zon", "tiles.png", "looks.zon",
                                     "figures.png", "texts.zon", "font.png"};
    if (has_sound()) {
        want.push_back("sound.zon");
        for (int i = 0; i < 9; ++i) want.push_back("sample-" + std::to_string(i) + ".wav");
    }
    for (int i = 0; i < 5; ++i) want.push_back("area-" + std::to_string(i) + ".zon");
    std::vector<std::string> names;
    for (const builtin::Member& m : builtin::members()) names.emplace_back(m.name);
    EXPECT_EQ(names, want);
    if (has_sound()) {
        EXPECT_EQ(names.size(), 22u);
    }
}

TEST(BuiltinPack, LoadsWithNoProblem) {
    const std::vector<pack::PackFile> files = builtin_table();
    pack::Problem problem;
    Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(files, problem));
    ASSERT_TRUE(loaded) << problem.text;
    const pack::Pack& p = *loaded;
    EXPECT_EQ(p.name, "Vorlanth");
    EXPECT_EQ(p.tiles.size(), 182u);
    EXPECT_EQ(p.areas.size(), 5u);
    ASSERT_EQ(p.levels.size(), 4u);
    for (size_t i = 0; i < p.levels.size(); ++i) {
        EXPECT_EQ(p.levels[i].world, 1);
        EXPECT_EQ(p.levels[i].level, i + 1);
    }
    EXPECT_EQ(p.rope_picture, std::optional<uint16_t>(155));
    EXPECT_TRUE(p.expert.has_value());
    // The sheets and their sizes.
    EXPECT_EQ(p.tile_sheet.width, 256u);
    EXPECT_EQ(p.tile_sheet.height, 160u);
    EXPECT_EQ(p.figure_sheet.width, 256u);
    EXPECT_EQ(p.figure_sheet.height, 140u);
    EXPECT_EQ(p.font_sheet.width, 128u);
    EXPECT_EQ(p.font_sheet.height, 24u);
    ASSERT_TRUE(p.looks.has_value());
    EXPECT_EQ(p.looks->pictures.size(), 111u);
    EXPECT_EQ(p.looks->fire_colours.size(), 111u);
    EXPECT_EQ(p.looks->player_two_palettes.small.size(), 111u);
    EXPECT_EQ(p.looks->player_two_palettes.big.size(), 111u);
    EXPECT_EQ(p.looks->player_two_palettes.fire.size(), 111u);
    EXPECT_EQ(p.looks->poses.popups.size(), 28u);
    EXPECT_FALSE(p.looks->poses.popups.back().points.has_value());
    EXPECT_EQ(p.looks->poses.pole_popups.size(), 4u);
    EXPECT_EQ(p.looks->sets.size(), 1u);
    ASSERT_TRUE(p.texts.has_value());
    EXPECT_EQ(p.texts->messages.size(), 1u);
    EXPECT_EQ(p.sound.has_value(), has_sound());
}

// Every pose of the engine has a picture in the built-in looks, so nothing is drawn as a
// placeholder box (the end figure has none: the built-in levels place none).
TEST(BuiltinPack, EveryPoseHasPictures) {
    const std::vector<pack::PackFile> files = builtin_table();
    pack::Problem problem;
    Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(files, problem));
    ASSERT_TRUE(loaded) << problem.text;
    for (uint16_t id = 0; id < pack::pose_id_count; ++id) {
        const auto pose = static_cast<pack::PoseId>(id);
        if (pose == pack::PoseId::set_end_figure) continue;
        const pack::Pose* got = pack::get_pose(*loaded->looks, pose, 0);
        ASSERT_NE(got, nullptr) << pack::name_pose_id(pose);
        EXPECT_FALSE(got->pictures.empty()) << pack::name_pose_id(pose);
    }
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed members are exactly what the generator makes from the sources.
TEST(BuiltinPack, MembersAreWhatTheGeneratorMakes) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("vorlanth-builtin-gen-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    const std::string command = "python3 " VORLANTH_SOURCE_DIR "/src/builtin/gen/pack.py --no-preview --out " +
                                out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const char* made[] = {"pack.zon",   "tiles.png",  "looks.zon",  "figures.png", "texts.zon", "font.png",
                          "area-0.zon", "area-1.zon", "area-2.zon", "area-3.zon",  "area-4.zon"};
    for (const char* name : made) {
        const std::string generated = file_bytes(out / name);
        EXPECT_FALSE(generated.empty()) << name;
        EXPECT_EQ(generated, file_bytes(std::filesystem::path(VORLANTH_SOURCE_DIR "/src/builtin") / name))
            << name << " differs from the generator's output: run python3 src/builtin/gen/pack.py";
    }
    std::filesystem::remove_all(out);
}

}
}
