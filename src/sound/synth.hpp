#pragma once
// The synthesiser: a model of a classic 8-bit console's sound unit (NTSC timing) with two
// pulse voices, a triangle and a noise voice, three extra voices (pulse3, pulse4, saw) and a
// sample voice. Each step's SoundCommand words set its registers; render_synth runs its chip
// clock and mixes one channel of float samples at 48,000 Hz.
//
// The whole mix is 32-bit float arithmetic in a fixed order, and this library is compiled
// without contraction into fused multiply-adds, so a rendering is the same bytes on every
// build of one machine.
#include "sound/bank.hpp"
#include "sound/sequencer.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace vorlanth::sound {

constexpr bool is_level_command(SoundCommand c) { return (c & 1) != 0; }
constexpr uint8_t command_byte(SoundCommand c, int byte) { return static_cast<uint8_t>(c >> (8 * byte)); }

inline constexpr uint32_t chip_clock_hz = 1789773;
inline constexpr uint32_t output_hz = 48000;
// The most samples one render_synth call fills (one step at half speed).
inline constexpr size_t max_render_samples = 1600;
// A sound bank names at most this many samples.
inline constexpr size_t max_samples = 256;

struct PulseVoice {
    uint16_t period = 0;   // 11 bits: the timer's reload value
    uint16_t timer = 0;    // counts down on every second chip clock
    uint8_t control = 0;   // duty (bits 6-7), halt and loop (5), constant volume (4), volume (0-3)
    uint8_t sweep = 0;     // enable (7), divider period (4-6), negate (3), shift (0-2)
    uint8_t duty_step = 0;
    uint8_t length = 0;    // the length counter; silent at 0
    bool envelope_start = false;
    uint8_t envelope_divider = 0;
    uint8_t envelope_level = 0;
    uint8_t sweep_divider = 0;
    bool sweep_reload = false;
    bool ones_complement = false;   // pulse1's negating sweep subtracts one more
    bool operator==(const PulseVoice&) const = default;
};

struct TriangleVoice {
    uint16_t period = 0;
    uint16_t timer = 0;
    uint8_t control = 0;   // length halt and linear control (7), linear reload value (0-6)
    uint8_t step = 0;      // 0-31
    uint8_t length = 0;
    uint8_t linear = 0;
    bool linear_reload = false;
    bool operator==(const TriangleVoice&) const = default;
};

struct NoiseVoice {
    uint16_t period = 4;   // a value of the noise period table
    uint16_t timer = 0;
    uint16_t shift = 1;    // 15-bit shift register
    uint8_t control = 0;   // as a pulse's, without the duty bits
    bool mode = false;     // the short mode
    uint8_t length = 0;
    bool envelope_start = false;
    uint8_t envelope_divider = 0;
    uint8_t envelope_level = 0;
    bool operator==(const NoiseVoice&) const = default;
};

// pulse3, pulse4 and saw.
struct ExtraVoice {
    uint16_t period = 0;   // 15 bits
    uint16_t timer = 0;
    uint8_t control = 0;   // duty (4-7, not for saw), volume (0-3)
    bool playing = false;
    uint8_t step = 0;      // 0-15
    bool operator==(const ExtraVoice&) const = default;
};

struct SampleVoice {
    uint64_t position = 0;   // the next value of the sample
    uint8_t index = 0;       // which sample
    bool playing = false;
    bool operator==(const SampleVoice&) const = default;
};

// The mixers' outputs that render_synth looks up, for the DAC level and the extra voices'
// volumes they were made for; it makes them again when those change.
struct MixerTables {
    std::array<float, 256> tnd{};     // by triangle * 16 + noise
    std::array<float, 64> extra{};    // by pulse3 high (bit 5), pulse4 high (bit 4), the saw's step
    int level = -1;                   // the DAC level of `tnd`; -1: not made yet
    int extra_volumes = -1;           // the pulse3, pulse4 and saw volumes of `extra`, 4 bits each
};

struct Synth {
    // The pack's decoded samples (mono floats at 48,000 Hz), by sample number; the pack
    // owns them.
    std::array<std::span<const float>, max_samples> samples{};
    uint16_t sample_count = 0;
    SampleVoice sample_voice;
    uint64_t clock_rest = 0;   // the chip clock's remainder against the output rate
    float dc_in = 0;           // the DC blocker's previous input and output
    float dc_out = 0;
    float normaliser = 0.63181245f;   // the full-scale mix of the voices the pack can use
    float gain = 1;
    PulseVoice pulse1{.ones_complement = true};
    PulseVoice pulse2;
    TriangleVoice triangle;
    NoiseVoice noise;
    ExtraVoice pulse3;
    ExtraVoice pulse4;
    ExtraVoice saw;
    uint8_t sample_volume = 0;     // 0-15
    uint8_t sample_register = 0;   // the sample the next high write to the sample voice starts
    uint8_t level = 0;             // the DAC level, 0-127
    bool odd_clock = false;
    MixerTables tables;
};

// The output of the pulse mixer for one pulse voice at volume 15, and of the saw at full
// volume: the extra voices' scale.
inline constexpr float extra_pulse_full = 0.14937682f;
inline constexpr float saw_full = 0.25872824f;
// The sample voice's full value: two pulses' worth.
inline constexpr float sample_full = 0.29875365f;

// The normaliser of a pack: the full-scale mix of the four classic voices, with the extra
// voices when the bank has them, with the sample voice when it names samples. No bank: the
// classic voices alone.
float synth_normaliser(const SoundBank* bank);
// The bank's gain as the float quotient n / d; 1 without a bank.
float synth_gain(const SoundBank* bank);
// The DC blocker's input while a new synthesiser rests (its triangle at step 0, nothing
// else sounding), for a normaliser.
float resting_input(float normaliser);
// A new synthesiser for a pack's bank (or none) and its decoded samples (at most 256 are
// taken). It begins silent: its DC blocker starts at the resting input.
Synth new_synth(const SoundBank* bank, std::span<const std::span<const float>> samples);

// Applies one step's words in order.
void apply_sound_commands(Synth& synth, std::span<const SoundCommand> words);

// The unit clocks, run by render_synth.
void clock_pulse_sweep(PulseVoice& pulse);
void clock_quarter_frame(Synth& synth);
void clock_half_frame(Synth& synth);

// A pulse's volume while its duty is high, 0-15 (0 when its length counter, a period below
// 8 or a sweep target past 2047 mutes it).
uint8_t pulse_volume(const PulseVoice& pulse);

// The chip clocks of the next output sample (37 or 38), carrying the remainder.
uint32_t take_sample_clocks(uint64_t& clock_rest);

// Which frame clocks follow output sample number `done` (counted from 1) of a call of n
// samples: quarter-frame clocks after each quarter, half-frame clocks after the second and
// the fourth; none after the last quarter.
struct FrameClocks {
    bool quarter = false;
    bool half = false;
};
FrameClocks frame_clocks_after(size_t done, size_t n);

// Renders `out.size()` samples (4 to 1,600), each within -1 to 1.
void render_synth(Synth& synth, std::span<float> out);

// The soft clip at the end of the mix: values above 0.5 in size bend towards 1.
float soft_clip(float x);

}
