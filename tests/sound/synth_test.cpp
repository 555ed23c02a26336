// The synthesiser: register writes, the unit clocks, and the facts of rendering and mixing.
#include "sound/synth.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace vorlanth::sound {
namespace {

void write(Synth& s, Voice voice, Register reg, uint8_t value = 0) {
    const SoundCommand word = register_command(voice, reg, value);
    apply_sound_commands(s, std::span(&word, 1));
}

std::vector<float> render(Synth& s, size_t n) {
    std::vector<float> out(n);
    render_synth(s, out);
    return out;
}

// The noise's volume, 0-15, while bit 0 of its shift register is clear: its constant
// volume or its envelope's level (control bit 4 chooses), 0 once its length counter runs out.
uint8_t noise_volume(const NoiseVoice& n) {
    if (n.length == 0 || (n.shift & 1)) return 0;
    return (n.control & 0x10) ? (n.control & 15) : n.envelope_level;
}

// The triangle's level, 0-15, at its step of 32: falling from 15 to 0, then rising back.
uint8_t triangle_output(const TriangleVoice& t) {
    return static_cast<uint8_t>(t.step < 16 ? 15 - t.step : t.step - 16);
}

TEST(SynthRegisters, HighWritesSetPeriodBitsAndLengthAndRestartTheirUnits) {
    Synth s;
    write(s, Voice::pulse1, Register::low, 0xFD);
    s.pulse1.duty_step = 5;
    write(s, Voice::pulse1, Register::high, 0x08);
    EXPECT_EQ(s.pulse1.period, 0x0FD);
    EXPECT_EQ(s.pulse1.length, 254);
    EXPECT_EQ(s.pulse1.duty_step, 0);
    EXPECT_TRUE(s.pulse1.envelope_start);

    write(s, Voice::triangle, Register::high, 0xFB);   // length index 31, period bits 3
    EXPECT_EQ(s.triangle.period, 0x300);
    EXPECT_EQ(s.triangle.length, 30);
    EXPECT_TRUE(s.triangle.linear_reload);

    write(s, Voice::noise, Register::high, 0x18);   // length index 3
    EXPECT_EQ(s.noise.length, 2);
    EXPECT_TRUE(s.noise.envelope_start);

    // An extra voice keeps 15 period bits and starts playing; its step is not reset.
    s.saw.step = 9;
    write(s, Voice::saw, Register::low, 0x34);
    write(s, Voice::saw, Register::high, 0xFF);
    EXPECT_EQ(s.saw.period, 0x7F34);
    EXPECT_TRUE(s.saw.playing);
    EXPECT_EQ(s.saw.step, 9);
}

TEST(SynthRegisters, NoiseLowWriteChoosesModeAndPeriodFromTheTable) {
    Synth s;
    write(s, Voice::noise, Register::low, 0x8F);
    EXPECT_TRUE(s.noise.mode);
    EXPECT_EQ(s.noise.period, 4068);
    write(s, Voice::noise, Register::low, 0x03);
    EXPECT_FALSE(s.noise.mode);
    EXPECT_EQ(s.noise.period, 32);
}

TEST(SynthRegisters, SweepWritesReachOnlyThePulses) {
    Synth s;
    const Synth before = s;
    for (Voice v : {Voice::triangle, Voice::noise, Voice::pulse3, Voice::pulse4, Voice::saw, Voice::sample})
        write(s, v, Register::sweep, 0xFF);
    EXPECT_EQ(s.triangle, before.triangle);
    EXPECT_EQ(s.noise, before.noise);
    EXPECT_EQ(s.pulse3, before.pulse3);
    EXPECT_EQ(s.pulse4, before.pulse4);
    EXPECT_EQ(s.saw, before.saw);
    EXPECT_EQ(s.sample_voice, before.sample_voice);
    EXPECT_EQ(s.sample_volume, 0);
    EXPECT_EQ(s.sample_register, 0);

    write(s, Voice::pulse2, Register::sweep, 0x99);
    EXPECT_EQ(s.pulse2.sweep, 0x99);
    EXPECT_TRUE(s.pulse2.sweep_reload);
}

TEST(SynthRegisters, SilenceAllOnAnyVoiceByteSilencesEveryVoice) {
    const std::vector<float> values(10, 0.5f);
    const std::span<const float> sample(values);
    for (uint8_t voice = 0; voice < 8; ++voice) {
        Synth s = new_synth(nullptr, std::span(&sample, 1));
        for (Voice v : {Voice::pulse1, Voice::pulse2, Voice::triangle, Voice::noise, Voice::pulse3, Voice::pulse4,
                        Voice::saw, Voice::sample})
            write(s, v, Register::high, 0x08);
        ASSERT_TRUE(s.sample_voice.playing);
        write(s, static_cast<Voice>(voice), Register::silence_all);
        EXPECT_EQ(s.pulse1.length + s.pulse2.length + s.triangle.length + s.noise.length, 0) << int(voice);
        EXPECT_FALSE(s.pulse3.playing || s.pulse4.playing || s.saw.playing) << int(voice);
        EXPECT_EQ(s.sample_voice, SampleVoice{}) << int(voice);
        // The registers stay: a later high write makes a voice sound again.
        EXPECT_EQ(s.pulse1.period, 0x000);
        write(s, Voice::pulse1, Register::high, 0x08);
        EXPECT_EQ(s.pulse1.length, 254);
    }
}

TEST(SynthRegisters, SilenceStopsOneVoice) {
    Synth s;
    write(s, Voice::pulse2, Register::high, 0x08);
    write(s, Voice::noise, Register::high, 0x08);
    write(s, Voice::pulse4, Register::high, 0x08);
    write(s, Voice::pulse2, Register::silence);
    write(s, Voice::pulse4, Register::silence);
    EXPECT_EQ(s.pulse2.length, 0);
    EXPECT_FALSE(s.pulse4.playing);
    EXPECT_EQ(s.noise.length, 254);
}

TEST(SynthRegisters, TheSampleVoiceStartsOnlySamplesThePackHas) {
    const std::vector<float> a(5, 0.1f), b(7, 0.2f);
    const std::array<std::span<const float>, 2> samples{a, b};
    Synth s = new_synth(nullptr, samples);
    write(s, Voice::sample, Register::control, 0xF7);
    EXPECT_EQ(s.sample_volume, 7);
    write(s, Voice::sample, Register::low, 1);
    write(s, Voice::sample, Register::high, 0);
    EXPECT_EQ(s.sample_voice, (SampleVoice{.position = 0, .index = 1, .playing = true}));
    // The register names one past the last sample: the voice stops.
    write(s, Voice::sample, Register::low, 2);
    write(s, Voice::sample, Register::high, 0);
    EXPECT_EQ(s.sample_voice, SampleVoice{});
}

TEST(SynthRegisters, ALevelCommandTakesSevenBits) {
    Synth s;
    const SoundCommand word = 0x8501;   // opcode 1, level byte 0x85
    apply_sound_commands(s, std::span(&word, 1));
    EXPECT_EQ(s.level, 5);
    const SoundCommand word2 = level_command(127);
    apply_sound_commands(s, std::span(&word2, 1));
    EXPECT_EQ(s.level, 127);
}

TEST(SynthClocks, NegatingSweepSubtractsOneMoreOnPulse1) {
    for (auto [ones, expected] : {std::pair{true, 49}, std::pair{false, 50}}) {
        PulseVoice p{.period = 100, .sweep = 0x89, .ones_complement = ones};   // enabled, negate, shift 1
        clock_pulse_sweep(p);
        EXPECT_EQ(p.period, expected);
    }
}

TEST(SynthClocks, SweepDividerReloadAndLimits) {
    // Divider period 2: the period moves on every third half-frame clock after the reload.
    PulseVoice p{.period = 400, .sweep = 0xA2, .sweep_reload = true};   // enabled, period 2, shift 2
    clock_pulse_sweep(p);   // divider 0 and reload: the sweep acts, then the divider reloads
    EXPECT_EQ(p.period, 500);
    EXPECT_EQ(p.sweep_divider, 2);
    EXPECT_FALSE(p.sweep_reload);
    clock_pulse_sweep(p);
    clock_pulse_sweep(p);
    EXPECT_EQ(p.period, 500);
    clock_pulse_sweep(p);
    EXPECT_EQ(p.period, 625);

    // A target past 2047 leaves the period and mutes the voice; a period below 8 never moves.
    PulseVoice high{.period = 1800, .control = 0x3F, .sweep = 0x81, .length = 10};
    EXPECT_EQ(pulse_volume(high), 0);
    clock_pulse_sweep(high);
    EXPECT_EQ(high.period, 1800);
    PulseVoice low{.period = 7, .sweep = 0x81};
    clock_pulse_sweep(low);
    EXPECT_EQ(low.period, 7);
}

TEST(SynthClocks, PulseVolumeMutes) {
    struct Case {
        PulseVoice pulse;
        uint8_t volume;
    };
    const Case cases[] = {
        {{.period = 100, .control = 0x3F, .length = 1}, 15},
        {{.period = 100, .control = 0x3F, .length = 0}, 0},
        {{.period = 7, .control = 0x3F, .length = 1}, 0},
        {{.period = 1023, .control = 0x3F, .length = 1}, 15},
        // Shift 0 without negate doubles the period: above 1023 the target passes 2047.
        {{.period = 1024, .control = 0x3F, .length = 1}, 0},
        {{.period = 1024, .control = 0x3F, .sweep = 0x08, .length = 1}, 15},
        {{.period = 100, .control = 0x0F, .length = 1, .envelope_level = 9}, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(pulse_volume(c.pulse), c.volume) << c.pulse.period;
}

TEST(SynthClocks, ConstantVolumeNeitherDecaysNorStops) {
    Synth s;
    write(s, Voice::pulse1, Register::control, 0x3F);
    write(s, Voice::pulse1, Register::low, 0x80);
    write(s, Voice::pulse1, Register::high, 0x08);
    for (int i = 0; i < 600; ++i) {
        clock_quarter_frame(s);
        clock_half_frame(s);
    }
    EXPECT_EQ(s.pulse1.length, 254);
    EXPECT_EQ(pulse_volume(s.pulse1), 15);
}

TEST(SynthClocks, EnvelopeStartsAtFifteenAndFallsEverySixteenQuarters) {
    Synth s;
    write(s, Voice::noise, Register::control, 0x0F);
    write(s, Voice::noise, Register::high, 0x08);
    s.noise.shift = 2;   // bit 0 clear: the noise sounds
    clock_quarter_frame(s);
    EXPECT_EQ(noise_volume(s.noise), 15);
    for (int i = 0; i < 15; ++i) clock_quarter_frame(s);
    EXPECT_EQ(noise_volume(s.noise), 15);
    clock_quarter_frame(s);
    EXPECT_EQ(noise_volume(s.noise), 14);
    for (int i = 0; i < 14 * 16; ++i) clock_quarter_frame(s);
    EXPECT_EQ(noise_volume(s.noise), 0);
    // Without the loop bit it stays at 0; with it, 0 becomes 15 again.
    for (int i = 0; i < 16; ++i) clock_quarter_frame(s);
    EXPECT_EQ(s.noise.envelope_level, 0);
    s.noise.control = 0x2F;
    for (int i = 0; i < 16; ++i) clock_quarter_frame(s);
    EXPECT_EQ(s.noise.envelope_level, 15);
}

TEST(SynthClocks, LinearCounterReloadsAndHolds) {
    Synth s;
    write(s, Voice::triangle, Register::control, 0x03);
    write(s, Voice::triangle, Register::high, 0x08);
    clock_quarter_frame(s);
    EXPECT_EQ(s.triangle.linear, 3);
    EXPECT_FALSE(s.triangle.linear_reload);
    clock_quarter_frame(s);
    EXPECT_EQ(s.triangle.linear, 2);
    // With the control bit the reload flag stays, so the counter keeps its value, and the
    // length counter is halted.
    write(s, Voice::triangle, Register::control, 0x85);
    write(s, Voice::triangle, Register::high, 0x08);
    for (int i = 0; i < 8; ++i) {
        clock_quarter_frame(s);
        clock_half_frame(s);
    }
    EXPECT_EQ(s.triangle.linear, 5);
    EXPECT_EQ(s.triangle.length, 254);
}

TEST(SynthClocks, LengthCountersCountDownUnlessHalted) {
    Synth s;
    write(s, Voice::pulse2, Register::control, 0x10);
    write(s, Voice::pulse2, Register::high, 0x18);   // length 2
    write(s, Voice::noise, Register::control, 0x30);   // halted
    write(s, Voice::noise, Register::high, 0x18);
    clock_half_frame(s);
    EXPECT_EQ(s.pulse2.length, 1);
    clock_half_frame(s);
    clock_half_frame(s);
    EXPECT_EQ(s.pulse2.length, 0);
    EXPECT_EQ(s.noise.length, 2);
}

TEST(SynthRender, ASecondOfSamplesSpansTheChipClockOfOneSecond) {
    uint64_t rest = 0;
    uint64_t total = 0;
    for (int i = 0; i < 48000; ++i) {
        const uint32_t clocks = take_sample_clocks(rest);
        ASSERT_TRUE(clocks == 37 || clocks == 38) << i;
        total += clocks;
    }
    EXPECT_EQ(total, 1789773u);
    EXPECT_EQ(rest, 0u);
}

TEST(SynthRender, FrameClocksFallAfterEachQuarterOfACall) {
    struct Case {
        size_t n;
        std::vector<size_t> quarters, halves;
    };
    const Case cases[] = {{800, {200, 400, 600, 800}, {400, 800}},
                          {1066, {266, 532, 798, 1064}, {532, 1064}},
                          {4, {1, 2, 3, 4}, {2, 4}}};
    for (const Case& c : cases) {
        std::vector<size_t> quarters, halves;
        for (size_t done = 1; done <= c.n; ++done) {
            const FrameClocks f = frame_clocks_after(done, c.n);
            if (f.quarter) quarters.push_back(done);
            if (f.half) halves.push_back(done);
        }
        EXPECT_EQ(quarters, c.quarters) << c.n;
        EXPECT_EQ(halves, c.halves) << c.n;
    }
}

TEST(SynthRender, OneCallRunsFourQuarterAndTwoHalfFrameClocks) {
    Synth s;
    write(s, Voice::pulse1, Register::control, 0x00);   // envelope of period 0
    write(s, Voice::pulse1, Register::high, 0x00);      // length 10
    render(s, 1066);
    EXPECT_EQ(s.pulse1.length, 8);
    EXPECT_EQ(s.pulse1.envelope_level, 12);   // 15 at the first clock, then one less at each
}

TEST(SynthRender, AConstantInputLeavesTheDcBlockerAsADecayingStep) {
    Synth s;   // a bare record: the DC blocker at 0 meets the resting triangle
    const std::vector<float> out = render(s, 800);
    const float triangle_mix = 159.79f / (1.0f / (15.0f / 8227.0f) + 100.0f);
    EXPECT_NEAR(triangle_mix, 0.2464f, 1e-4);
    EXPECT_NEAR(out[0], triangle_mix / 0.63181245f, 1e-6);
    for (size_t i = 1; i < out.size(); ++i) ASSERT_EQ(out[i], out[i - 1] * 0.999f) << i;
}

TEST(SynthRender, ANewSynthBeginsSilentWhateverItsNormaliser) {
    SoundBank extra;
    extra.extra_voices = true;
    SoundBank with_samples = extra;
    with_samples.samples = {"drum.wav"};
    const std::vector<float> values(10, 0.5f);
    const std::span<const float> sample(values);
    const SoundBank* const banks[] = {nullptr, &extra, &with_samples};
    for (const SoundBank* bank : banks) {
        Synth s = new_synth(bank, std::span(&sample, bank == &with_samples ? 1 : 0));
        EXPECT_EQ(s.dc_in, resting_input(s.normaliser));
        // A second of rest: the first sample is exactly 0, the rest far below a 16-bit step.
        for (int frame = 0; frame < 60; ++frame) {
            const std::vector<float> out = render(s, 800);
            if (frame == 0) {
                EXPECT_EQ(out[0], 0.0f) << s.normaliser;
            }
            for (size_t i = 0; i < out.size(); ++i) ASSERT_LT(std::abs(out[i]), 1e-6f) << s.normaliser << " " << frame << " " << i;
        }
    }
}

TEST(SynthRender, TheClassicVoicesAtFullVolumeMixToTheNormaliser) {
    Synth s;
    for (Voice v : {Voice::pulse1, Voice::pulse2}) {
        write(s, v, Register::control, 0xFF);   // duty 3, constant volume 15
        write(s, v, Register::low, 0xE8);
        write(s, v, Register::high, 0x0B);      // period 1000: high for the whole first sample
    }
    write(s, Voice::noise, Register::control, 0x3F);
    write(s, Voice::noise, Register::high, 0x08);   // its first shift leaves bit 0 clear
    const std::vector<float> out = render(s, 4);
    EXPECT_NEAR(out[0], soft_clip(1.0f), 1e-5);
}

TEST(SynthRender, TheLevelPartCancelsTheLevelsOwnContribution) {
    for (int level = 0; level < 128; ++level) {
        Synth s;
        s.triangle.step = level % 2 ? 15 : 16;   // both rest at an output of 0
        const SoundCommand word = level_command(static_cast<uint8_t>(level));
        apply_sound_commands(s, std::span(&word, 1));
        const std::vector<float> out = render(s, 4);
        EXPECT_NEAR(out[0], 0.0f, 1e-6) << level;
    }
}

// With the triangle resting at an output of 0 (and the DC blocker started at that 0) what
// one voice adds comes out alone (below the soft clip).
Synth silent_synth(std::span<const std::span<const float>> samples = {}) {
    Synth s = new_synth(nullptr, samples);
    s.triangle.step = 16;
    s.dc_in = 0;
    return s;
}

TEST(SynthRender, TheExtraVoicesAddMixerUnits) {
    struct Case {
        Voice voice;
        uint8_t control;
        float added;
    };
    const Case cases[] = {
        {Voice::pulse3, 0xFF, extra_pulse_full},          // duty 15: high on every step
        {Voice::pulse4, 0x05, extra_pulse_full / 3.0f},   // duty 0 is high on the first step
        {Voice::saw, 0x0F, 0.0f},                         // the saw starts at step 0
    };
    for (const Case& c : cases) {
        Synth s = silent_synth();
        write(s, c.voice, Register::control, c.control);
        write(s, c.voice, Register::low, 0xFF);
        write(s, c.voice, Register::high, 0x7F);   // a long period: the step wraps to 0 at once and stays
        s.pulse3.step = s.pulse4.step = s.saw.step = 15;
        EXPECT_NEAR(render(s, 4)[0], c.added / 0.63181245f, 1e-6) << int(c.voice);
    }
    // A saw at step 15 of 16 gives its full value.
    Synth s = silent_synth();
    write(s, Voice::saw, Register::control, 0x0F);
    write(s, Voice::saw, Register::high, 0x7F);
    s.saw.step = 14;
    EXPECT_NEAR(render(s, 4)[0], saw_full / 0.63181245f, 1e-6);
}

TEST(SynthRender, SoftClipBendsOnlyPastOneHalf) {
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.75f, 0.7310586f}, {-0.75f, -0.7310586f}};
    for (auto [in, out] : cases) EXPECT_NEAR(soft_clip(in), out, 1e-6) << in;
    EXPECT_EQ(soft_clip(0.5f), 0.5f);
    EXPECT_LT(soft_clip(2.0f), 1.0f);
    EXPECT_GT(soft_clip(-2.0f), -1.0f);
}

TEST(SynthRender, ASampleOfAHundredValuesSoundsForAHundredOutputSamples) {
    const std::vector<float> values(100, 1.0f);
    const std::span<const float> sample(values);
    Synth with = silent_synth(std::span(&sample, 1));
    write(with, Voice::sample, Register::control, 15);
    write(with, Voice::sample, Register::high, 0);
    EXPECT_NEAR(render(with, 100)[0], sample_full / 0.63181245f, 1e-6);
    EXPECT_TRUE(with.sample_voice.playing);
    EXPECT_EQ(with.sample_voice.position, 100u);
    render(with, 4);
    EXPECT_EQ(with.sample_voice, SampleVoice{});
}

// A plain model of the chip that runs every clock one by one, to hold the renderer's
// shortcuts (whole runs of clocks at once) to the same bits.
void reference_timer(uint16_t& timer, uint16_t period, auto on_reload) {
    if (timer > 0) {
        --timer;
    } else {
        timer = period;
        on_reload();
    }
}

void reference_render(Synth& s, std::span<float> out) {
    const float d = static_cast<float>(s.level);
    const float level_part = s.level == 0 ? 0.0f : 159.79f / (22638.0f / d + 100.0f);
    const std::array<uint8_t, 4> duty{0x40, 0x60, 0x78, 0x9F};
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t clocks = take_sample_clocks(s.clock_rest);
        float sum = 0.0f;
        for (uint32_t c = 0; c < clocks; ++c) {
            if (!s.odd_clock) {
                reference_timer(s.pulse1.timer, s.pulse1.period, [&] { s.pulse1.duty_step = (s.pulse1.duty_step + 7) % 8; });
                reference_timer(s.pulse2.timer, s.pulse2.period, [&] { s.pulse2.duty_step = (s.pulse2.duty_step + 7) % 8; });
                reference_timer(s.noise.timer, s.noise.period, [&] {
                    const int other = s.noise.mode ? 6 : 1;
                    const int feedback = (s.noise.shift & 1) ^ ((s.noise.shift >> other) & 1);
                    s.noise.shift = static_cast<uint16_t>((s.noise.shift >> 1) | feedback << 14);
                });
            }
            reference_timer(s.triangle.timer, s.triangle.period, [&] {
                if (s.triangle.length > 0 && s.triangle.linear > 0 && s.triangle.period >= 2)
                    s.triangle.step = (s.triangle.step + 1) % 32;
            });
            for (ExtraVoice* e : {&s.pulse3, &s.pulse4, &s.saw})
                reference_timer(e->timer, e->period, [&] { e->step = (e->step + 1) % 16; });

            const int p1 = (duty[s.pulse1.control >> 6] >> s.pulse1.duty_step) & 1 ? pulse_volume(s.pulse1) : 0;
            const int p2 = (duty[s.pulse2.control >> 6] >> s.pulse2.duty_step) & 1 ? pulse_volume(s.pulse2) : 0;
            float e = 0.0f;
            for (ExtraVoice* x : {&s.pulse3, &s.pulse4}) {
                e = e + (x->playing && x->step <= x->control >> 4
                             ? static_cast<float>(x->control & 15) * extra_pulse_full / 15.0f
                             : 0.0f);
            }
            e = e + (s.saw.playing ? static_cast<float>(s.saw.control & 15) *
                                         ((static_cast<float>(s.saw.step) / 15.0f) * saw_full) / 15.0f
                                   : 0.0f);
            const float pulse_mix = p1 + p2 == 0 ? 0.0f : 95.88f / (8128.0f / static_cast<float>(p1 + p2) + 100.0f);
            const float tnd = static_cast<float>(triangle_output(s.triangle)) / 8227.0f +
                              static_cast<float>(noise_volume(s.noise)) / 12241.0f + d / 22638.0f;
            const float tnd_mix = tnd == 0.0f ? 0.0f : 159.79f / (1.0f / tnd + 100.0f);
            sum += (pulse_mix + tnd_mix) - level_part + e;
            s.odd_clock = !s.odd_clock;
        }
        float x = sum / static_cast<float>(clocks);
        SampleVoice& v = s.sample_voice;
        if (v.playing && v.position < s.samples[v.index].size()) {
            x += static_cast<float>(s.sample_volume) * (s.samples[v.index][v.position] * sample_full) / 15.0f;
            ++v.position;
        } else if (v.playing) {
            v = SampleVoice{};
        }
        x = x / s.normaliser;
        const float y = s.dc_out * 0.999f + (x - s.dc_in);
        s.dc_in = x;
        s.dc_out = y;
        out[i] = soft_clip(y * s.gain);
        const FrameClocks f = frame_clocks_after(i + 1, out.size());
        if (f.quarter) clock_quarter_frame(s);
        if (f.half) clock_half_frame(s);
    }
}

// A synthesiser with every voice, a sample of 3,000 values and a gain that reaches the
// soft clip.
struct EveryVoice {
    std::vector<float> drum = std::vector<float>(3000);
    SoundBank bank;
    Synth synth;
    EveryVoice() {
        for (size_t i = 0; i < drum.size(); ++i) drum[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.8f;
        const std::span<const float> sample(drum);
        bank.gain = {3, 2};
        bank.extra_voices = true;
        bank.samples = {"drum.wav"};
        synth = new_synth(&bank, std::span(&sample, 1));
    }
};

// One step's random writes of every kind, with short and long periods, volumes 0 and
// above, every duty and mode, and the length of the step's render at one of the speeds
// (or the shortest).
struct RandomStep {
    std::vector<SoundCommand> words;
    size_t samples = 0;
};
RandomStep random_step(std::mt19937& random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    RandomStep step;
    for (int w = pick(6); w > 0; --w) {
        if (pick(12) == 0) {
            step.words.push_back(level_command(static_cast<uint8_t>(pick(128))));
            continue;
        }
        const auto voice = static_cast<Voice>(pick(8));
        const auto reg = static_cast<Register>(pick(20) == 0 ? 4 + pick(2) : pick(4));
        uint8_t value = static_cast<uint8_t>(pick(256));
        if (reg == Register::high && pick(2)) value &= 0xF8;   // short periods
        if (voice == Voice::sample && reg == Register::low) value = static_cast<uint8_t>(pick(2));
        step.words.push_back(register_command(voice, reg, value));
    }
    step.samples = std::array<size_t, 4>{800, 1066, 1600, 5}[static_cast<size_t>(pick(4))];
    return step;
}

TEST(SynthRender, RunsOfClocksGiveTheSameBitsAsClockByClock) {
    EveryVoice voices;
    Synth& fast = voices.synth;
    Synth plain = fast;
    std::mt19937 random(7);
    std::vector<float> a(1600), b(1600);
    for (int frame = 0; frame < 240; ++frame) {
        const RandomStep step = random_step(random);
        apply_sound_commands(fast, step.words);
        apply_sound_commands(plain, step.words);
        const size_t n = step.samples;
        render_synth(fast, std::span(a).first(n));
        reference_render(plain, std::span(b).first(n));
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "frame " << frame << " sample " << i;
        ASSERT_EQ(fast.pulse1, plain.pulse1);
        ASSERT_EQ(fast.pulse2, plain.pulse2);
        ASSERT_EQ(fast.triangle, plain.triangle);
        ASSERT_EQ(fast.noise, plain.noise);
        ASSERT_EQ(fast.pulse3, plain.pulse3);
        ASSERT_EQ(fast.pulse4, plain.pulse4);
        ASSERT_EQ(fast.saw, plain.saw);
        ASSERT_EQ(fast.odd_clock, plain.odd_clock);
    }
}

// The renderer takes the noise's shift register many steps at once, as far as its output
// holds or while it cannot be heard: registers with long runs of equal bits, in both
// modes, heard and silent, at the shortest period.
TEST(SynthRender, TheNoiseTakesManyStepsAtOnceAsClockByClock) {
    for (const bool short_mode : {false, true}) {
        for (const uint16_t shift : {0x0001, 0x4000, 0x3FFF, 0x7FFE, 0x7FFF, 0x0000, 0x2AAA}) {
            for (const uint8_t volume : {0, 9}) {
                Synth fast;
                write(fast, Voice::noise, Register::control, static_cast<uint8_t>(0x30 | volume));
                write(fast, Voice::noise, Register::low, short_mode ? 0x80 : 0x00);
                write(fast, Voice::noise, Register::high, 0x08);
                fast.noise.shift = shift;
                Synth plain = fast;
                std::vector<float> a(800), b(800);
                for (int frame = 0; frame < 4; ++frame) {
                    render_synth(fast, a);
                    reference_render(plain, b);
                    SCOPED_TRACE(testing::Message() << "short mode " << short_mode << ", shift " << shift
                                                    << ", volume " << +volume << ", frame " << frame);
                    ASSERT_EQ(a, b);
                    ASSERT_EQ(fast.noise, plain.noise);
                }
            }
        }
    }
}

// A render stored as the digest of its bits: a change to the renderer that moves any bit
// of it (the order of a sum, a contraction, a table) shows here on this build alone. A
// deliberate change of the sound renews the digest.
TEST(SynthRender, AStoredRenderComesOutBitForBit) {
    EveryVoice voices;
    std::mt19937 random(11);
    std::vector<float> out(1600);
    uint64_t digest = 0xcbf29ce484222325;   // FNV-1a over the floats' bytes
    for (int frame = 0; frame < 600; ++frame) {
        const RandomStep step = random_step(random);
        apply_sound_commands(voices.synth, step.words);
        render_synth(voices.synth, std::span(out).first(step.samples));
        for (size_t i = 0; i < step.samples; ++i) {
            uint32_t bits = 0;
            std::memcpy(&bits, &out[i], sizeof bits);
            for (int byte = 0; byte < 4; ++byte) digest = (digest ^ ((bits >> (8 * byte)) & 0xFF)) * 0x100000001b3;
        }
    }
    EXPECT_EQ(digest, 0x20c3efdc46b6d903u);
}

TEST(SynthRender, TheNormaliserAndGainFollowTheBank) {
    SoundBank bank;
    bank.gain = {3, 4};
    EXPECT_EQ(synth_normaliser(nullptr), 0.63181245f);
    EXPECT_EQ(synth_gain(nullptr), 1.0f);
    EXPECT_EQ(synth_normaliser(&bank), 0.63181245f);
    EXPECT_EQ(synth_gain(&bank), 0.75f);
    bank.samples = {"a.wav"};
    EXPECT_EQ(synth_normaliser(&bank), 0.63181245f + 0.29875365f);
    bank.extra_voices = true;
    EXPECT_EQ(synth_normaliser(&bank), 1.1892943f + 0.29875365f);
    bank.samples.clear();
    EXPECT_EQ(synth_normaliser(&bank), 1.1892943f);
}

}
}
