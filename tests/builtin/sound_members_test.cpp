// The built-in pack's sound: sound.zon and its nine samples are what
// src/builtin/gen/sound.py makes, the bank reads and passes its checks, it gives the game
// every sound it asks for, and the samples are 16-bit mono WAV files at 33,144 Hz with
// the lengths and shared contents of the pack's member table.
#include "pack/members.hpp"
#include "pack/sample.hpp"
#include "sound/bank.hpp"
#include "sound/check.hpp"
#include "sound/read_bank.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

const std::string builtin_dir = VORLANTH_SOURCE_DIR "/src/builtin";

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const std::string& path) {
    std::vector<uint8_t> b = read_file(path);
    return {b.begin(), b.end()};
}

std::string sample_name(int i) { return "sample-" + std::to_string(i) + ".wav"; }

std::vector<std::string> sound_member_names() {
    std::vector<std::string> names = {"sound.zon"};
    for (int i = 0; i < 9; ++i) names.push_back(sample_name(i));
    return names;
}

TEST(BuiltinSound, GeneratorMakesTheCommittedMembersByteForByte) {
    const testing::TempFolder out;
    const std::string command = "python3 '" + builtin_dir + "/gen/sound.py' --out '" + out.path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& name : sound_member_names()) {
        std::vector<uint8_t> made = read_file((out.path / name).string());
        std::vector<uint8_t> committed = read_file(builtin_dir + "/" + name);
        ASSERT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == committed) << name << " differs from what the generator makes: run "
                                       << "src/builtin/gen/sound.py";
    }
}

sound::SoundBank builtin_bank() {
    Problem problem;
    Result<sound::SoundBank> bank = sound::read_sound_bank(read_text(builtin_dir + "/sound.zon"), "sound.zon", problem);
    EXPECT_TRUE(bank) << problem.text;
    return bank ? *bank : sound::SoundBank{};
}

TEST(BuiltinSound, BankReadsAndPassesItsChecks) {
    sound::SoundBank bank = builtin_bank();
    Problem problem;
    EXPECT_TRUE(sound::check_sound_bank(bank, "sound.zon", problem)) << problem.text;
    EXPECT_GT(bank.gain.n, 0);
    EXPECT_GT(bank.gain.d, 0);
    // The samples in sample-number order.
    std::vector<std::string> want;
    for (int i = 0; i < 9; ++i) want.push_back(sample_name(i));
    EXPECT_EQ(bank.samples, want);
}

// The effects an event plays, as the sequencer finds them: the first trigger of the
// event, else the effect of the event's own name.
std::vector<const sound::Effect*> effects_of(const sound::SoundBank& bank, sound::SoundEvent event) {
    std::vector<const sound::Effect*> out;
    if (const sound::Trigger* t = sound::find_trigger(bank, event)) {
        for (const std::string& name : t->effects)
            if (std::optional<uint16_t> i = sound::find_effect(bank, name)) out.push_back(&bank.effects[*i]);
    } else if (std::optional<uint16_t> i = sound::find_effect(bank, sound::sound_event_name(event))) {
        out.push_back(&bank.effects[*i]);
    }
    return out;
}

bool sets_a_register(const sound::Effect& e) {
    for (const sound::EffectFrame& f : e.frames)
        for (const sound::RegisterWrite& w : f)
            if (sound::register_has_value(w.reg)) return true;
    return false;
}

TEST(BuiltinSound, EveryEventSoundsAndNoEffectKeepsItsVoiceSounding) {
    sound::SoundBank bank = builtin_bank();
    for (size_t e = 0; e < sound::sound_event_count; ++e) {
        const auto event = static_cast<sound::SoundEvent>(e);
        std::vector<const sound::Effect*> played = effects_of(bank, event);
        EXPECT_FALSE(played.empty()) << sound::sound_event_name(event) << " plays nothing";
        for (const sound::Effect* effect : played) EXPECT_TRUE(sets_a_register(*effect)) << effect->name;
    }
    // The pause toggle plays the first effect named "pause" itself.
    EXPECT_TRUE(sound::find_effect(bank, "pause").has_value());
    // An effect leaves its voice to the music only at the music's next note, so each one
    // ends by silencing its voice.
    for (const sound::Effect& effect : bank.effects) {
        ASSERT_FALSE(effect.frames.empty()) << effect.name;
        const sound::EffectFrame& last = effect.frames.back();
        const bool silences = std::any_of(last.begin(), last.end(), [](const sound::RegisterWrite& w) {
            return w.reg == sound::Register::silence || w.reg == sound::Register::silence_all;
        });
        EXPECT_TRUE(silences) << effect.name << " does not silence its voice at its end";
    }
}

// Steps a voice lasts in a part at one tempo.
uint32_t voice_length(const sound::VoicePart& vp, bool fast) {
    uint32_t total = 0;
    for (const sound::Note& n : vp.notes) total += fast ? n.fast : n.frames;
    return total;
}

// Every voice of a part ends with the lead voice at both tempos, or repeats a figure that
// fits the part a whole number of times: otherwise the voices drift apart or fall silent.
void expect_voices_together(const sound::Track& track, const std::string& title) {
    for (size_t p = 0; p < track.parts.size(); ++p) {
        const sound::Part& part = track.parts[p];
        ASSERT_TRUE(part[track.lead_voice].has_value()) << title;
        for (bool fast : {false, true}) {
            const uint32_t lead = voice_length(*part[track.lead_voice], fast);
            EXPECT_GT(lead, 0u) << title;
            for (size_t v = 0; v < sound::voice_count; ++v) {
                if (!part.voices[v]) continue;
                const uint32_t length = voice_length(*part.voices[v], fast);
                const std::string where = title + " part " + std::to_string(p) + " " +
                                          std::string(sound::voice_name(static_cast<sound::Voice>(v))) +
                                          (fast ? " at the hurry tempo" : "");
                if (part.voices[v]->repeat) {
                    ASSERT_GT(length, 0u) << where;
                    EXPECT_EQ(lead % length, 0u) << where;
                } else {
                    EXPECT_EQ(length, lead) << where;
                }
            }
        }
    }
}

TEST(BuiltinSound, HasEveryNamedTrackAndTheAreaTracksWithVoicesTogether) {
    sound::SoundBank bank = builtin_bank();
    for (size_t k = 0; k < sound::named_track_count; ++k) {
        const auto kind = static_cast<sound::TrackKind>(k);
        const sound::Track* track = sound::named_track(bank.tracks, kind);
        ASSERT_NE(track, nullptr) << sound::track_kind_name(kind);
        expect_voices_together(*track, std::string(sound::track_kind_name(kind)));
    }
    // Open air, underground, treetops, castle and a bonus room; the areas loop.
    ASSERT_EQ(bank.tracks.areas.size(), 5u);
    for (size_t i = 0; i < bank.tracks.areas.size(); ++i) {
        expect_voices_together(bank.tracks.areas[i], "area track " + std::to_string(i));
        EXPECT_TRUE(bank.tracks.areas[i].loop.has_value()) << i;
    }
    // The music that ends by itself, so that the game's waits for it end.
    for (auto kind : {sound::TrackKind::death, sound::TrackKind::game_over, sound::TrackKind::level_clear,
                      sound::TrackKind::castle_clear, sound::TrackKind::hurry})
        EXPECT_FALSE(sound::named_track(bank.tracks, kind)->loop.has_value()) << sound::track_kind_name(kind);
}

// The fields of a WAV file that the pack's samples fix.
struct WavInfo {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t frames = 0;
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// Walks the RIFF chunks; nullopt when the file is not a RIFF WAVE with fmt and data.
std::optional<WavInfo> wav_info(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    if (le(b, 4, 4) != b.size() - 8) return std::nullopt;
    WavInfo info;
    bool fmt = false;
    bool data = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le(b, at + 4, 4);
        if (at + 8 + size > b.size()) return std::nullopt;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            info.format = static_cast<uint16_t>(le(b, at + 8, 2));
            info.channels = static_cast<uint16_t>(le(b, at + 10, 2));
            info.rate = le(b, at + 12, 4);
            info.bits = static_cast<uint16_t>(le(b, at + 22, 2));
            fmt = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!fmt || info.channels == 0 || info.bits == 0) return std::nullopt;
            info.frames = size / (info.channels * info.bits / 8);
            data = true;
        }
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data) return std::nullopt;
    return info;
}

TEST(BuiltinSound, SamplesAre16BitMonoAt33144HzWithTheTabledLengthsAndSharedContents) {
    // Groups of samples that are one file, with that file's length in frames.
    struct Group {
        std::vector<int> members;
        uint32_t frames;
    };
    const std::vector<Group> groups = {{{0, 2, 5, 6}, 5000}, {{3, 7}, 15240}, {{4, 8}, 9736}, {{1}, 5768}};
    std::vector<std::vector<uint8_t>> firsts;
    for (const Group& g : groups) {
        const std::vector<uint8_t> first = read_file(builtin_dir + "/" + sample_name(g.members[0]));
        for (int m : g.members) {
            const std::vector<uint8_t> bytes = read_file(builtin_dir + "/" + sample_name(m));
            EXPECT_TRUE(bytes == first) << sample_name(m) << " differs from " << sample_name(g.members[0]);
            std::optional<WavInfo> info = wav_info(bytes);
            ASSERT_TRUE(info) << sample_name(m) << " is not a whole RIFF WAVE file";
            EXPECT_EQ(info->format, 1) << sample_name(m);   // PCM
            EXPECT_EQ(info->channels, 1) << sample_name(m);
            EXPECT_EQ(info->rate, 33144u) << sample_name(m);
            EXPECT_EQ(info->bits, 16) << sample_name(m);
            EXPECT_EQ(info->frames, g.frames) << sample_name(m);
        }
        for (const std::vector<uint8_t>& other : firsts) EXPECT_FALSE(first == other);
        firsts.push_back(first);
    }
}

TEST(BuiltinSound, SamplesDecodeThroughTheLoaderToSoundOfTheirLength) {
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 9; ++i) files.push_back(read_file(builtin_dir + "/" + sample_name(i)));
    std::vector<std::string> names;
    std::vector<pack::PackFile> table;
    for (int i = 0; i < 9; ++i) names.push_back(sample_name(i));
    for (int i = 0; i < 9; ++i) table.push_back({names[i], files[i]});
    Problem problem;
    Result<std::vector<pack::Sample>> samples = pack::load_samples(pack::source_of_table(table, problem), names);
    ASSERT_TRUE(samples) << problem.text;
    ASSERT_EQ(samples->size(), 9u);
    const uint32_t frames[9] = {5000, 5768, 5000, 15240, 9736, 5000, 5000, 15240, 9736};
    for (size_t i = 0; i < 9; ++i) {
        const pack::Sample& s = (*samples)[i];
        // At 48,000 values a second; the resampler may add or drop a few at the ends.
        const double want = frames[i] * 48000.0 / 33144.0;
        EXPECT_NEAR(static_cast<double>(s.values.size()), want, 64.0) << names[i];
        float peak = 0;
        for (float v : s.values) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.5f) << names[i] << " is near silent";
        EXPECT_LE(peak, 1.0f) << names[i];
        // Each ends at rest, so that it stops without a click.
        EXPECT_LT(std::abs(s.values.back()), 0.01f) << names[i];
    }
}

}
}
