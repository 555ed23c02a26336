// The built-in pack's tracks and effects rendered as the --wav tool renders them: loud
// enough to hear and never pressed flat against full scale.
#include "app/sound_tools.hpp"
#include "builtin/members.hpp"
#include "pack/load.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace vorlanth {
namespace {

pack::Pack builtin_pack() {
    pack::Problem problem;
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    Result<pack::Pack> p = pack::load_pack(pack::source_of_table(files, problem));
    EXPECT_TRUE(p.has_value()) << problem.text;
    return p ? std::move(*p) : pack::Pack{};
}

TEST(BuiltinSound, EveryTrackAndEffectRendersWithoutFlatTops) {
    const pack::Pack pack = builtin_pack();
    ASSERT_TRUE(pack.sound);
    std::vector<std::string> names{"death", "game_over", "level_clear", "castle_clear", "victory", "hurry", "invincible"};
    for (size_t i = 0; i < pack.sound->tracks.areas.size(); ++i) names.push_back("area" + std::to_string(i));
    const size_t tracks = names.size();
    for (const sound::Effect& e : pack.sound->effects) names.push_back(e.name);

    testing::TempFolder t;
    const std::string path = (t.path / "out.wav").string();
    for (size_t n = 0; n < names.size(); ++n) {
        // Tracks for 20 seconds (the area tracks loop), effects for 2.
        ASSERT_TRUE(run_sound_dump(pack, names[n], n < tracks ? 1200 : 120, path));
        std::ifstream in(path, std::ios::binary);
        const std::string wav{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(wav.size(), 44u);
        int peak = 0;
        size_t at_full_scale = 0;
        const size_t count = (wav.size() - 44) / 2;
        for (size_t i = 0; i < count; ++i) {
            const int s = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(wav[44 + 2 * i]) |
                                                                    static_cast<unsigned char>(wav[45 + 2 * i]) << 8));
            peak = std::max(peak, std::abs(s));
            if (std::abs(s) >= 32000) ++at_full_scale;
        }
        EXPECT_LT(peak, 32000) << names[n] << " reaches full scale";
        EXPECT_EQ(at_full_scale, 0u) << names[n];
        EXPECT_GT(peak, 3000) << names[n] << " is too quiet to hear";
    }
}

}
}
