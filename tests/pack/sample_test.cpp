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

TEST(Samples, ANameTwiceIsReadTwiceAndBadNamesStopTheLoop) {
    MemberTable t;
    t.add("a.wav", testing::write_wav(1, 48000, {100, 200, 300}));
    t.add("b.wav", testing::write_wav(1, 24000, {1000, 1000, 1000, 1000}));
    {
        Problem problem;
        Result<std::vector<Sample>> s =
            load_samples(source_of_table(t.table(), problem), {"a.wav", "b.wav", "a.wav"});
        ASSERT_TRUE(s) << problem.text;
        ASSERT_EQ(s->size(), 3u);
        EXPECT_EQ((*s)[0], (*s)[2]);
        EXPECT_EQ((*s)[0].values.size(), 3u);
    }
    {
        Problem problem;
        Result<std::vector<Sample>> s = load_samples(source_of_table(t.table(), problem), {"a.wav", "../b.wav"});
        ASSERT_FALSE(s);
        EXPECT_EQ(problem.text, "pack.zon: \"../b.wav\" is not a plain file name");
    }
    {
        Problem problem;
        Result<std::vector<Sample>> s = load_samples(source_of_table(t.table(), problem), {"a.wav", "c.wav"});
        ASSERT_FALSE(s);
        EXPECT_EQ(problem.text, "c.wav: cannot read it (FileNotFound)");
    }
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
