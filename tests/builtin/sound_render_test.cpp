// The built-in pack's tracks and effects rendered through the sequencer and the
// synthesiser: nothing reaches full scale, every sound is loud enough to hear and quiet
// enough to leave headroom, and the effects are not drowned by the music.
// scripts/sound-levels measures the same (and more) over whole passes of the tracks.
#include "builtin/members.hpp"
#include "pack/load.hpp"
#include "pack/synth.hpp"
#include "sound/sequencer.hpp"
#include "sound/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

constexpr size_t frame_samples = 800;

pack::Pack builtin_pack() {
    Problem problem;
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    Result<pack::Pack> p = pack::load_pack(pack::source_of_table(files, problem));
    EXPECT_TRUE(p.has_value()) << problem.text;
    return p ? std::move(*p) : pack::Pack{};
}

// `frames` frames of a track or an effect from a new synthesiser (which begins silent).
std::vector<float> render(const pack::Pack& pack, sound::Sequencer seq, uint32_t frames) {
    sound::Synth synth = pack::synth_for_pack(pack);
    std::array<float, frame_samples> block;
    std::vector<float> out;
    out.reserve(frames * frame_samples);
    for (uint32_t f = 0; f < frames; ++f) {
        sound::SoundQueue queue;
        sound::step_sequencer(seq, *pack.sound, queue);
        sound::apply_sound_commands(synth, std::span(queue.words).first(queue.count));
        sound::render_synth(synth, block);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

double db(double x) { return 20.0 * std::log10(std::max(x, 1e-9)); }

// The RMS of the frames in which the sound is heard (a frame's own RMS above -50 dB), so
// that a short effect and a long track compare by how loud they are while they play.
double rms_while_heard(const std::vector<float>& v) {
    double sum = 0;
    size_t count = 0;
    for (size_t at = 0; at + frame_samples <= v.size(); at += frame_samples) {
        double frame = 0;
        for (size_t i = at; i < at + frame_samples; ++i) frame += double(v[i]) * v[i];
        if (frame / frame_samples > 1e-5) {
            sum += frame;
            count += frame_samples;
        }
    }
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// The bass rolled off as the ear weighs quiet sounds (two first-order high-pass filters at
// 300 Hz: -20 dB at 100 Hz, -1 dB at 1 kHz), so that the triangle's low bass, which fills
// much of a track's plain RMS, does not count as much as a melody or an effect.
std::vector<float> weighted(std::vector<float> v) {
    const double a = 1.0 / (1.0 + 2.0 * std::numbers::pi * 300.0 / 48000.0);
    for (int pass = 0; pass < 2; ++pass) {
        double y = 0, previous = 0;
        for (float& x : v) {
            y = a * (y + x - previous);
            previous = x;
            x = static_cast<float>(y);
        }
    }
    return v;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

TEST(BuiltinSound, EveryTrackAndEffectStaysInItsBandOfLevels) {
    const pack::Pack pack = builtin_pack();
    ASSERT_TRUE(pack.sound);
    const sound::SoundBank& bank = *pack.sound;

    struct Sound {
        std::string name;
        sound::Sequencer seq;
        uint32_t frames;
    };
    std::vector<Sound> tracks, effects;
    // Ten seconds of each track (the looping ones come round within it), each effect with
    // a second to ring out.
    for (size_t k = 0; k < sound::named_track_count; ++k) {
        const auto kind = static_cast<sound::TrackKind>(k);
        Sound s{std::string(sound::track_kind_name(kind)), {}, 600};
        sound::start_track(s.seq, bank, sound::TrackWord{.index = 0, .kind = kind});
        tracks.push_back(s);
    }
    for (size_t i = 0; i < bank.tracks.areas.size(); ++i) {
        Sound s{"area" + std::to_string(i), {}, 600};
        sound::start_track(s.seq, bank, sound::TrackWord{.index = static_cast<uint16_t>(i), .kind = sound::TrackKind::area});
        tracks.push_back(s);
    }
    for (size_t e = 0; e < bank.effects.size(); ++e) {
        Sound s{bank.effects[e].name, {}, 60};
        sound::queue_effect(s.seq, bank, static_cast<uint16_t>(e));
        effects.push_back(s);
    }

    // Measured over whole passes (scripts/sound-levels): tracks peak at -5.5 to -10.5 dB
    // and sound at -19 to -20 dB; effects peak at -10 to -21 dB and sound at -23 to -31 dB.
    // The bands leave room around those figures: a peak above -2.5 dB is bent hard by the
    // soft clip (it starts at -6 dB) and is a step from flat tops; a sound above -16 dB
    // leaves its peaks no room, one below -33 dB is lost under the music.
    constexpr double peak_limit = 0.75;
    constexpr double loudest_db = -16.0, quietest_db = -33.0;
    std::array<std::vector<double>, 2> weighted_db;
    for (int group = 0; group < 2; ++group) {
        for (const Sound& s : group == 0 ? tracks : effects) {
            const std::vector<float> v = render(pack, s.seq, s.frames);
            float peak = 0;
            for (float x : v) peak = std::max(peak, std::fabs(x));
            EXPECT_LT(peak, peak_limit) << s.name << " comes too near full scale";
            const double loud = db(rms_while_heard(v));
            EXPECT_LT(loud, loudest_db) << s.name;
            EXPECT_GT(loud, quietest_db) << s.name;
            weighted_db[group].push_back(db(rms_while_heard(weighted(v))));
        }
    }
    // Balance: measured, the effects sit 1 dB above the tracks by the weighted RMS. An
    // effect replaces one voice of the music and is to be heard over the rest, so the
    // effects may not fall below the music by more than 2 dB, nor drown it by 6.
    const double balance = median(weighted_db[1]) - median(weighted_db[0]);
    EXPECT_GT(balance, -2.0);
    EXPECT_LT(balance, 6.0);
}

}
}
