#include "pack/pack_files.hpp"
#include "pack/sample.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlanth::pack {
namespace {

using testing::MemberTable;

TEST(Samples, StereoAt44100BecomesOneChannelAt48000) {
    std::vector<int16_t> frames;
    for (int i = 0; i < 44100; ++i) {
        frames.push_back(16384);   // left  0.5
        frames.push_back(-8192);   // right -0.25
    }
    MemberTable t;
    t.add("s.wav", testing::write_wav(2, 44100, frames));
    Problem problem;
    Result<Sample> s = load_sample(source_of_table(t.table(), problem), "s.wav");
    ASSERT_TRUE(s) << problem.text;
    // One second of sound: 48,000 values.
    EXPECT_EQ(s->values.size(), 48000u);
    // The channels are mixed down: the middle of the sound holds their mean.
    EXPECT_NEAR(s->values[24000], 0.125, 0.01);
}

TEST(Samples, MonoAt48000IsKeptValueForValue) {
    std::vector<int16_t> frames;
    for (int i = 0; i < 1000; ++i) frames.push_back(static_cast<int16_t>((i % 64) * 512 - 16384));
    MemberTable t;
    t.add("s.wav", testing::write_wav(1, 48000, frames));
    Problem problem;
    Result<Sample> s = load_sample(source_of_table(t.table(), problem), "s.wav");
    ASSERT_TRUE(s) << problem.text;
    ASSERT_EQ(s->values.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_FLOAT_EQ(s->values[i], frames[i] / 32768.0f);
}

// Every name gets its entry; a name given again, or a member with the same bytes as one
// before, gets the same values; members that differ in their bytes never share.
TEST(Samples, EntriesForRepeatedNamesAndEqualBytesAndBadNamesStopTheLoop) {
    MemberTable t;
    t.add("a.wav", testing::write_wav(1, 48000, {100, 200, 300}));
    t.add("b.wav", testing::write_wav(1, 24000, {1000, 1000, 1000, 1000}));
    t.add("c.wav", testing::write_wav(1, 48000, {100, 200, 300}));
    t.add("d.wav", testing::write_wav(1, 48000, {100, 200, 301}));
    {
        Problem problem;
        Result<std::vector<Sample>> s =
            load_samples(source_of_table(t.table(), problem), {"a.wav", "b.wav", "a.wav", "c.wav", "d.wav"});
        ASSERT_TRUE(s) << problem.text;
        ASSERT_EQ(s->size(), 5u);
        EXPECT_EQ((*s)[0].values.size(), 3u);
        EXPECT_EQ((*s)[0], (*s)[2]);
        EXPECT_EQ((*s)[0], (*s)[3]);
        EXPECT_NE((*s)[0], (*s)[4]);
        EXPECT_FLOAT_EQ((*s)[4].values[2], 301 / 32768.0f);
        EXPECT_NE((*s)[0], (*s)[1]);
    }
    {
        Problem problem;
        Result<std::vector<Sample>> s = load_samples(source_of_table(t.table(), problem), {"a.wav", "../b.wav"});
        ASSERT_FALSE(s);
        EXPECT_EQ(problem.text, "pack.zon: \"../b.wav\" is not a plain file name");
    }
    {
        Problem problem;
        Result<std::vector<Sample>> s = load_samples(source_of_table(t.table(), problem), {"a.wav", "e.wav"});
        ASSERT_FALSE(s);
        EXPECT_EQ(problem.text, "e.wav: cannot read it (FileNotFound)");
    }
}

// A sample lasts at most 60 seconds at 48,000 values a second; the bound holds before the
// conversion stretches a file of a low rate (a file of 1 Hz grows 48,000-fold).
TEST(Samples, LengthIsBoundedBeforeConverting) {
    struct Row {
        uint32_t rate;
        size_t frames;
        const char* problem;
    };
    const Row rows[] = {
        {48000, 2880001, "s.wav: more than 60 seconds of sound"},
        {1, 60, ""},
        {1, 61, "s.wav: more than 60 seconds of sound"},
        {2, 9600, "s.wav: more than 60 seconds of sound"},
    };
    for (const Row& row : rows) {
        MemberTable t;
        t.add("s.wav", testing::write_wav(1, row.rate, std::vector<int16_t>(row.frames, 1000)));
        Problem problem;
        Result<Sample> s = load_sample(source_of_table(t.table(), problem), "s.wav");
        EXPECT_EQ(problem.text, row.problem) << row.rate << " Hz, " << row.frames << " frames";
        if (s) {
            EXPECT_GE(s->values.size(), max_sample_values - 100);
            EXPECT_LE(s->values.size(), max_sample_values);
        }
    }
}

// The samples of a pack last at most 600 seconds together, each entry counted: one short
// file named many times must not fill the memory with copies. Ten minutes pass, and the
// eleventh is refused under its own name.
TEST(Samples, EntriesTogetherAreBounded) {
    MemberTable t;
    std::vector<std::string> names;
    for (int i = 0; i <= 10; ++i) {
        names.push_back("minute-" + std::to_string(i) + ".wav");
        t.add(names.back(), testing::write_wav(1, 1, std::vector<int16_t>(60, 1000)));
    }
    Problem problem;
    Result<std::vector<Sample>> s = load_samples(source_of_table(t.table(), problem), names);
    ASSERT_FALSE(s);
    EXPECT_EQ(problem.text, "minute-10.wav: the samples last more than 600 seconds together");
}

TEST(Samples, NotAWavGivesSdlsText) {
    MemberTable t;
    t.add_text("s.wav", "RIFF but nothing after it");
    Problem problem;
    Result<Sample> s = load_sample(source_of_table(t.table(), problem), "s.wav");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), Error::BadPack);
    ASSERT_GT(problem.text.size(), 7u);
    EXPECT_EQ(problem.text.substr(0, 7), "s.wav: ");
}

}
}
