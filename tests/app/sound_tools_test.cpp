// The sound tool: which names it plays, its trace, its WAV file and its failures; and that
// another build renders the same bytes.
#include "temp_folder.hpp"
#include "app/process.hpp"
#include "app/tools/sound_tools.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace vorlanth {
namespace {

namespace stdfs = std::filesystem;

using testing::TempFolder;

// Runs --sound on the built-in pack (a data folder without packs) in the folder `at`.
testing::ProcessResult sound(const TempFolder& at, std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", (at.path / "data").string(), "--sound"});
    return testing::run_vorlanth(args, {{}, at.path.string()});
}

uint32_t u32_at(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

TEST(SoundTool, NamesThatPlayNothing) {
    TempFolder t;
    struct Case {
        std::string name, err;
    };
    const Case cases[] = {
        {"nope", "vorlanth: the sound has no effect or track nope\n"},
        {"Coin", "vorlanth: the sound has no effect or track Coin\n"},
        {"area", "vorlanth: name an area's track as area<n>\n"},
        {"areax", "vorlanth: no track areax\n"},
        {"area-1", "vorlanth: no track area-1\n"},
        {"area+1", "vorlanth: no track area+1\n"},
        {"area65536", "vorlanth: no track area65536\n"},
        {"area1 ", "vorlanth: no track area1 \n"},
    };
    for (const Case& c : cases) {
        auto r = sound(t, {c.name, "--frames", "5"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(SoundTool, TracesTracksAndEffectsFrameByFrame) {
    TempFolder t;
    auto coin = sound(t, {"coin", "--frames", "100"});
    EXPECT_EQ(coin.status, 0);
    EXPECT_EQ(coin.err, "");
    EXPECT_TRUE(coin.out.starts_with("0: pulse1.control=")) << coin.out;
    EXPECT_TRUE(coin.out.ends_with("\n"));

    // Leading zeros name the same area track; an area track the pack lacks plays nothing.
    auto area3 = sound(t, {"area3", "--frames", "30"});
    EXPECT_TRUE(area3.out.starts_with("0: level=")) << area3.out;
    EXPECT_EQ(sound(t, {"area003", "--frames", "30"}).out, area3.out);
    auto area65535 = sound(t, {"area65535"});
    EXPECT_EQ(area65535.status, 0);
    EXPECT_EQ(area65535.out, "");

    auto none = sound(t, {"death", "--frames", "0"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST(SoundTool, WritesAWavFileOf800SamplesAFrame) {
    TempFolder t;
    for (auto [frames, data_size] : {std::pair{"0", 0u}, std::pair{"1", 1600u}, std::pair{"3", 4800u}}) {
        auto r = sound(t, {"victory", "--frames", frames, "--wav", "out.wav"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "") << "no trace with --wav";
        const std::string wav = testing::read_whole(t.path / "out.wav");
        ASSERT_EQ(wav.size(), 44 + data_size);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(u32_at(wav, 4), 36 + data_size);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(wav.substr(16, 20), std::string("\x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0", 20));
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(u32_at(wav, 40), data_size);
    }
}

TEST(SoundTool, AWavFileTooLongForItsHeaderIsRefusedBeforeAnythingIsWritten) {
    TempFolder t;
    auto r = sound(t, {"victory", "--frames", "2684355", "--wav", "out.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: --wav takes at most 2684354 frames, the most a WAV file holds\n");
    EXPECT_FALSE(stdfs::exists(t.path / "out.wav"));
}

TEST(SoundTool, AWavFileThatCannotBeWritten) {
    TempFolder t;
    auto r = sound(t, {"coin", "--frames", "2", "--wav", "no/such/folder/out.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: cannot write no/such/folder/out.wav: FileNotFound\n");
}

// A trace that cannot be written ends the run with the name of the failure, status 1. A
// closed standard output (EBADF) has no name of its own: WriteFailed, as the file layer
// names every such write, where the bare system name would be Unexpected.
TEST(SoundTool, ATraceThatCannotBeWritten) {
    TempFolder t;
    const struct Case {
        std::string output;  // the shell's redirection of the program's standard output
        std::string err;
    } cases[] = {
        {">/dev/full", "vorlanth: NoSpaceLeft\n"},
        {">&-", "vorlanth: WriteFailed\n"},
    };
    for (const Case& c : cases) {
        const std::string command = "exec \"$0\" --data data --sound coin --frames 100 " + c.output;
        const auto r = testing::run_program_file("/bin/sh", {"-c", command, VORLANTH_EXE}, {{}, t.path.string()});
        EXPECT_EQ(r.status, 1) << c.output;
        EXPECT_EQ(r.err, c.err) << c.output;
    }
}

TEST(SoundTool, APackWithoutSound) {
    TempFolder t;
    const stdfs::path from = stdfs::path(VORLANTH_SOURCE_DIR) / "src" / "builtin";
    std::ifstream list(from / "members.txt");
    for (std::string name; std::getline(list, name);)
        if (!name.empty() && name != "sound.zon") stdfs::copy_file(from / name, t.path / name);
    std::string pack_zon = testing::read_whole(from / "pack.zon");
    const std::string line = "    .sound = \"sound.zon\",\n";
    ASSERT_NE(pack_zon.find(line), std::string::npos);
    pack_zon.erase(pack_zon.find(line), line.size());
    std::ofstream(t.path / "pack.zon", std::ios::binary) << pack_zon;
    auto r = testing::run_vorlanth({"--pack", t.path.string(), "--sound", "coin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: the pack has no sound\n");
}

// A pack in memory with only a sound bank: the tool reads nothing else of it.
TEST(SoundTool, TracksAndEffectsThatSendNothing) {
    pack::Pack pack;
    pack.sound.emplace();
    pack.sound->gain = {1, 1};
    pack.sound->effects.push_back(sound::Effect{.name = "buzz", .voice = sound::Voice::pulse4, .rank = 0, .keep = false,
                                                .frames = {{sound::RegisterWrite{}}}});
    for (const char* name : {"area0", "hurry", "buzz"}) {
        ::testing::internal::CaptureStdout();
        Problem problem;
        EXPECT_TRUE(run_sound_dump(pack, name, 20, nullptr, problem)) << problem.text;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << name;
    }
}

// The sound library is built without fused multiply-adds and the synthesiser optimised in
// every build, so a build with sanitizers renders what the normal build renders.
TEST(SoundTool, AnotherBuildRendersTheSameBytes) {
    const std::string other = VORLANTH_OTHER_BUILD_EXE;
    if (other.empty() || !stdfs::exists(other)) GTEST_SKIP() << "no other build to compare with";
    TempFolder t;
    for (const char* name : {"area0", "invincible", "coin", "pause"}) {
        const std::vector<std::string> args{"--data", (t.path / "data").string(), "--sound", name, "--frames", "600",
                                            "--wav"};
        std::vector<std::string> mine = args, theirs = args;
        mine.push_back("mine.wav");
        theirs.push_back("theirs.wav");
        ASSERT_EQ(testing::run_vorlanth(mine, {{}, t.path.string()}).status, 0);
        ASSERT_EQ(testing::run_program_file(other, theirs, {{}, t.path.string()}).status, 0);
        EXPECT_TRUE(testing::read_whole(t.path / "mine.wav") == testing::read_whole(t.path / "theirs.wav")) << name;
    }
}

}
}
