#include "sound/synth.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vorlanth::sound {

namespace {

// A pulse is high while bit duty_step of its duty byte is set.
constexpr std::array<uint8_t, 4> duty_bytes{0x40, 0x60, 0x78, 0x9F};

constexpr std::array<uint8_t, 32> length_table{10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                               12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};

constexpr std::array<uint16_t, 16> noise_periods{4,   8,   16,  32,  64,  96,   128,  160,
                                                 202, 254, 380, 508, 762, 1016, 2034, 4068};

// The full-scale mixes: the four classic voices (pulse mix at 30, triangle 15, noise 15,
// level 0); with the three extra voices.
constexpr float classic_full = 0.63181245f;
constexpr float with_extra_full = 1.1892943f;

void stop_sample(SampleVoice& v) { v = SampleVoice{}; }

void set_period_low(uint16_t& period, uint8_t value) { period = static_cast<uint16_t>((period & 0xFF00) | value); }

void write_pulse(PulseVoice& p, Register reg, uint8_t value) {
    switch (reg) {
    case Register::control: p.control = value; break;
    case Register::sweep:
        p.sweep = value;
        p.sweep_reload = true;
        break;
    case Register::low: set_period_low(p.period, value); break;
    case Register::high:
        p.period = static_cast<uint16_t>((p.period & 0xFF) | (value & 7) << 8);
        p.length = length_table[value >> 3];
        p.duty_step = 0;
        p.envelope_start = true;
        break;
    case Register::silence: p.length = 0; break;
    case Register::silence_all: break;
    }
}

void write_triangle(TriangleVoice& t, Register reg, uint8_t value) {
    switch (reg) {
    case Register::control: t.control = value; break;
    case Register::low: set_period_low(t.period, value); break;
    case Register::high:
        t.period = static_cast<uint16_t>((t.period & 0xFF) | (value & 7) << 8);
        t.length = length_table[value >> 3];
        t.linear_reload = true;
        break;
    case Register::silence: t.length = 0; break;
    case Register::sweep:
    case Register::silence_all: break;
    }
}

void write_noise(NoiseVoice& n, Register reg, uint8_t value) {
    switch (reg) {
    case Register::control: n.control = value; break;
    case Register::low:
        n.mode = (value & 0x80) != 0;
        n.period = noise_periods[value & 15];
        break;
    case Register::high:
        n.length = length_table[value >> 3];
        n.envelope_start = true;
        break;
    case Register::silence: n.length = 0; break;
    case Register::sweep:
    case Register::silence_all: break;
    }
}

void write_extra(ExtraVoice& e, Register reg, uint8_t value) {
    switch (reg) {
    case Register::control: e.control = value; break;
    case Register::low: set_period_low(e.period, value); break;
    case Register::high:
        e.period = static_cast<uint16_t>((e.period & 0xFF) | (value & 127) << 8);
        e.playing = true;
        break;
    case Register::silence: e.playing = false; break;
    case Register::sweep:
    case Register::silence_all: break;
    }
}

void write_sample(Synth& s, Register reg, uint8_t value) {
    switch (reg) {
    case Register::control: s.sample_volume = value & 15; break;
    case Register::low: s.sample_register = value; break;
    case Register::high:
        if (s.sample_register < s.sample_count)
            s.sample_voice = SampleVoice{.position = 0, .index = s.sample_register, .playing = true};
        else
            stop_sample(s.sample_voice);
        break;
    case Register::silence: stop_sample(s.sample_voice); break;
    case Register::sweep:
    case Register::silence_all: break;
    }
}

void silence_all(Synth& s) {
    s.pulse1.length = 0;
    s.pulse2.length = 0;
    s.triangle.length = 0;
    s.noise.length = 0;
    s.pulse3.playing = false;
    s.pulse4.playing = false;
    s.saw.playing = false;
    stop_sample(s.sample_voice);
}

// The envelope of a pulse or the noise, on a quarter-frame clock.
template <class V>
void clock_envelope(V& v) {
    if (v.envelope_start) {
        v.envelope_start = false;
        v.envelope_level = 15;
        v.envelope_divider = v.control & 15;
    } else if (v.envelope_divider > 0) {
        --v.envelope_divider;
    } else {
        v.envelope_divider = v.control & 15;
        if (v.envelope_level > 0)
            --v.envelope_level;
        else if (v.control & 0x20)
            v.envelope_level = 15;
    }
}

// Where a sweep would take the period: the change is period >> shift, added, or subtracted
// (one more for a ones'-complement voice) with the negate bit.
int sweep_target(const PulseVoice& p) {
    int period = p.period;
    int change = period >> (p.sweep & 7);
    if (!(p.sweep & 0x08)) return period + change;
    return p.ones_complement ? period - change - 1 : period - change;
}

// Constant volume (control bit 4) or the envelope's level.
template <class V>
uint8_t envelope_volume(const V& v) {
    return (v.control & 0x10) ? (v.control & 15) : v.envelope_level;
}

float extra_pulse_output(const ExtraVoice& e) {
    return static_cast<float>(e.control & 15) * extra_pulse_full / 15.0f;
}

// The pulse mixer's output by the sum of the two pulses' outputs (0-30).
const std::array<float, 32>& pulse_mix_table() {
    static const std::array<float, 32> table = [] {
        std::array<float, 32> t{};
        for (int p = 1; p <= 30; ++p) t[p] = 95.88f / (8128.0f / static_cast<float>(p) + 100.0f);
        return t;
    }();
    return table;
}

// A voice's timer with what it steps (the duty step, the shift register, the triangle's or
// an extra voice's step), held in locals while a call renders.
struct Counter {
    uint32_t timer;
    uint32_t step;
    Counter(uint16_t t, uint32_t s) : timer(t), step(s) {}
    template <class Step>
    void store(uint16_t& t, Step& s) const {
        t = static_cast<uint16_t>(timer);
        s = static_cast<Step>(step);
    }
};

// One clock of a timer: it counts down by one, or at 0 reloads from its period (true).
inline bool tick(uint32_t& timer, uint32_t period) {
    if (timer == 0) {
        timer = period;
        return true;
    }
    --timer;
    return false;
}

// Steps of the noise's shift register, up to 15 - tap at once. A step shifts it right and
// feeds bit 14 with bit 0 against bit 1 (or bit 6 in the short mode); the bits fed in by
// that many steps all come from pairs of bits that are in the register now.
inline uint32_t shift_noise_by(uint32_t shift, uint32_t steps, uint32_t tap) {
    const uint32_t fed = (shift ^ (shift >> tap)) & ((1u << steps) - 1);
    return (shift >> steps) | fed << (15 - steps);
}

// Any number of steps, the most at a time.
inline uint32_t shift_noise_many(uint32_t shift, uint32_t steps, uint32_t tap) {
    for (const uint32_t most = 15 - tap; steps > 0;) {
        const uint32_t now = std::min(steps, most);
        shift = shift_noise_by(shift, now, tap);
        steps -= now;
    }
    return shift;
}

// The steps after which the noise's output (bit 0) may next change: bit 0 after k steps
// is bit k now, so the output holds while the bits above bit 0 equal it. At most 15 - tap,
// so that shift_noise_by takes them at once.
inline uint32_t noise_steps_to_change(uint32_t shift, uint32_t tap) {
    return static_cast<uint32_t>(std::countr_zero((shift ^ (shift >> 1)) | 1u << (14 - tap))) + 1;
}

// The steps after which a pulse's output may next change, by duty and duty step: its step
// counts down, and the output is bit `step` of the duty byte. Each duty byte has both bits,
// so at most 7.
constexpr std::array<std::array<uint8_t, 8>, 4> pulse_steps_to_change = [] {
    std::array<std::array<uint8_t, 8>, 4> table{};
    for (size_t duty = 0; duty < 4; ++duty) {
        for (uint32_t step = 0; step < 8; ++step) {
            const uint32_t now = (duty_bytes[duty] >> step) & 1;
            uint8_t k = 1;
            while (((duty_bytes[duty] >> ((step - k) & 7)) & 1) == now) ++k;
            table[duty][step] = k;
        }
    }
    return table;
}();

// A heard voice whose output holds over several reloads runs on to the reload where it may
// change: its timer counts to the reload `steps` reloads on (`gap` counts apart), which
// takes those steps at once.
inline void count_to_change(uint32_t& timer, uint32_t steps, uint32_t gap) { timer += (steps - 1) * gap; }
// Back to counting to the next reload; the result is how many of the steps have passed.
inline uint32_t count_to_next(uint32_t& timer, uint32_t steps, uint32_t gap) {
    const uint32_t to_come = std::min(timer / gap, steps - 1);
    timer -= to_come * gap;
    return steps - 1 - to_come;
}

// A call renders its samples a stretch at a time: a stretch ends at most `stretch_samples`
// samples on, and always at a frame clock, since between frame clocks no voice changes
// its volume, duty or whether it runs. For the clocks of a stretch one after the other
// the mix of each clock is put in a row (runs of clocks with the same mix at once), and
// then each sample's sum is taken from its clocks' part of the row.
constexpr size_t stretch_samples = 64;
// A sample spans 37 or 38 chip clocks.
constexpr uint32_t min_sample_clocks = chip_clock_hz / output_hz;
constexpr size_t stretch_clocks = stretch_samples * (min_sample_clocks + 1);

// A sample's sum is its clocks' mixes added one after the other from 0; the order binds
// within a sample only. The sums of `lanes` samples are added side by side, each an
// independent chain of additions, which the processor runs together rather than one long
// chain of waits.
constexpr size_t lanes = 16;
typedef float FourLanes __attribute__((vector_size(4 * sizeof(float))));
typedef int32_t FourMasks __attribute__((vector_size(4 * sizeof(int32_t))));

inline FourLanes four_at(const float* p) {
    FourLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// `mix` as the next `count` values of the row, 16 at a time and at least 16: the values
// written after them are overwritten by the ones that follow (the row has room past its
// end). Four stores without a test are quicker than a loop that stops at the exact end.
constexpr uint32_t put_ahead = 16;
inline void put_mix(float* at, uint32_t count, float mix) {
    const FourLanes four = {mix, mix, mix, mix};
    uint32_t k = 0;
    do {
        std::memcpy(at + k, &four, sizeof four);
        std::memcpy(at + k + 4, &four, sizeof four);
        std::memcpy(at + k + 8, &four, sizeof four);
        std::memcpy(at + k + 12, &four, sizeof four);
        k += put_ahead;
    } while (k < count);
}

// Four samples' next four clock mixes: their rows of four, turned so that each vector
// holds one clock of the four samples.
struct FourClocks {
    FourLanes at[4];
};
inline FourClocks four_clocks(const float* a, const float* b, const float* c, const float* d) {
    const FourLanes ra = four_at(a), rb = four_at(b), rc = four_at(c), rd = four_at(d);
    const FourLanes ab_low = __builtin_shufflevector(ra, rb, 0, 4, 1, 5);
    const FourLanes ab_high = __builtin_shufflevector(ra, rb, 2, 6, 3, 7);
    const FourLanes cd_low = __builtin_shufflevector(rc, rd, 0, 4, 1, 5);
    const FourLanes cd_high = __builtin_shufflevector(rc, rd, 2, 6, 3, 7);
    return {{__builtin_shufflevector(ab_low, cd_low, 0, 1, 4, 5), __builtin_shufflevector(ab_low, cd_low, 2, 3, 6, 7),
             __builtin_shufflevector(ab_high, cd_high, 0, 1, 4, 5),
             __builtin_shufflevector(ab_high, cd_high, 2, 3, 6, 7)}};
}

// The sums of `lanes` samples: sample l's clocks are row[first[l]] onwards, `clocks[l]`
// of them (37 or 38), added in order from +0; the row has room for 4 reads past its end.
// The 38th mix is added as +0 to a sample of 37 clocks: its sum is never -0 (it starts at
// +0, and no mix is -0: the mixers give none, and a difference of equal values is +0),
// and adding +0 to it changes nothing.
void add_sample_clocks(const float* row, std::span<const uint32_t, lanes> first, std::span<const uint32_t, lanes> clocks,
                       std::array<float, lanes>& sums) {
    constexpr size_t groups = lanes / 4;
    FourLanes sum[groups] = {};
    for (uint32_t k = 0; k + 4 <= min_sample_clocks; k += 4) {
        for (size_t g = 0; g < groups; ++g) {
            const size_t l = 4 * g;
            const FourClocks c = four_clocks(row + first[l] + k, row + first[l + 1] + k, row + first[l + 2] + k,
                                             row + first[l + 3] + k);
            sum[g] += c.at[0];
            sum[g] += c.at[1];
            sum[g] += c.at[2];
            sum[g] += c.at[3];
        }
    }
    static_assert(min_sample_clocks % 4 == 1, "the last clocks below are the 37th and the 38th");
    constexpr uint32_t k = min_sample_clocks - 1;
    for (size_t g = 0; g < groups; ++g) {
        const size_t l = 4 * g;
        const FourClocks c =
            four_clocks(row + first[l] + k, row + first[l + 1] + k, row + first[l + 2] + k, row + first[l + 3] + k);
        const FourMasks has_more = {clocks[l] > min_sample_clocks ? -1 : 0, clocks[l + 1] > min_sample_clocks ? -1 : 0,
                                    clocks[l + 2] > min_sample_clocks ? -1 : 0,
                                    clocks[l + 3] > min_sample_clocks ? -1 : 0};
        sum[g] += c.at[0];
        sum[g] += reinterpret_cast<FourLanes>(reinterpret_cast<FourMasks>(c.at[1]) & has_more);
        std::memcpy(sums.data() + l, &sum[g], sizeof sum[g]);
    }
}

// A timer counts down by one on each of its clocks and, at 0, reloads from its period
// instead. Runs `ticks` such clocks at once; the result is how many reloads they held.
inline uint32_t advance(uint32_t& timer, uint32_t period, uint32_t ticks) {
    if (ticks <= timer) {
        timer -= ticks;
        return 0;
    }
    const uint32_t rest = ticks - timer - 1;   // the clocks after the first reload
    // Without a division where it can: a timer of period 0 reloads on every clock (the
    // extra voices that do not play sit there), and a period as long as the clocks left
    // reloads once.
    if (period == 0) {
        timer = 0;
        return 1 + rest;
    }
    if (rest <= period) {
        timer = period - rest;
        return 1;
    }
    timer = period - rest % (period + 1);
    return 1 + rest / (period + 1);
}

}

uint8_t pulse_volume(const PulseVoice& p) {
    if (p.length == 0 || p.period < 8 || sweep_target(p) > 2047) return 0;
    return envelope_volume(p);
}

uint32_t take_sample_clocks(uint64_t& clock_rest) {
    if (clock_rest < output_hz) {
        // As always after the first sample: without a division, 37 clocks and one more
        // when the remainder passes the output rate.
        constexpr uint32_t whole = chip_clock_hz / output_hz;
        uint32_t rest = static_cast<uint32_t>(clock_rest) + (chip_clock_hz - whole * output_hz);
        const bool more = rest >= output_hz;
        if (more) rest -= output_hz;
        clock_rest = rest;
        return more ? whole + 1 : whole;
    }
    clock_rest += chip_clock_hz;
    const auto clocks = static_cast<uint32_t>(clock_rest / output_hz);
    clock_rest %= output_hz;
    return clocks;
}

FrameClocks frame_clocks_after(size_t done, size_t n) {
    const size_t q = n / 4;
    if (q == 0 || done % q != 0 || done > 4 * q) return {};
    return {.quarter = true, .half = done == 2 * q || done == 4 * q};
}

float synth_normaliser(const SoundBank* bank) {
    if (bank == nullptr) return classic_full;
    float n = bank->extra_voices ? with_extra_full : classic_full;
    if (!bank->samples.empty()) n = n + sample_full;
    return n;
}

float synth_gain(const SoundBank* bank) {
    if (bank == nullptr) return 1.0f;
    return static_cast<float>(bank->gain.n) / static_cast<float>(bank->gain.d);
}

float resting_input(float normaliser) {
    // The triangle rests at step 0 (an output of 15) and nothing else sounds: the first
    // sample's mix, summed clock by clock in the order render_synth sums it.
    const float triangle = 159.79f / (1.0f / (15.0f / 8227.0f) + 100.0f);
    uint64_t clock_rest = 0;
    const uint32_t clocks = take_sample_clocks(clock_rest);
    float sum = 0.0f;
    for (uint32_t k = 0; k < clocks; ++k) sum += triangle;
    return sum / static_cast<float>(clocks) / normaliser;
}

Synth new_synth(const SoundBank* bank, std::span<const std::span<const float>> samples) {
    Synth s;
    s.normaliser = synth_normaliser(bank);
    s.gain = synth_gain(bank);
    // The DC blocker starts as if the resting mix had always been there, so that a new
    // synthesiser begins silent instead of with a thump that dies away over some 30 ms.
    s.dc_in = resting_input(s.normaliser);
    s.sample_count = static_cast<uint16_t>(std::min(samples.size(), max_samples));
    std::copy_n(samples.begin(), s.sample_count, s.samples.begin());
    return s;
}

void apply_sound_commands(Synth& s, std::span<const SoundCommand> words) {
    for (SoundCommand word : words) {
        if (is_level_command(word)) {
            s.level = command_byte(word, 1) & 0x7F;
            continue;
        }
        const uint8_t reg_tag = command_byte(word, 2) & 7;
        if (reg_tag > static_cast<uint8_t>(Register::silence_all)) continue;  // never written
        const auto reg = static_cast<Register>(reg_tag);
        const uint8_t value = command_byte(word, 3);
        if (reg == Register::silence_all) {
            silence_all(s);
            continue;
        }
        switch (static_cast<Voice>(command_byte(word, 1) & 7)) {
        case Voice::pulse1: write_pulse(s.pulse1, reg, value); break;
        case Voice::pulse2: write_pulse(s.pulse2, reg, value); break;
        case Voice::triangle: write_triangle(s.triangle, reg, value); break;
        case Voice::noise: write_noise(s.noise, reg, value); break;
        case Voice::pulse3: write_extra(s.pulse3, reg, value); break;
        case Voice::pulse4: write_extra(s.pulse4, reg, value); break;
        case Voice::saw: write_extra(s.saw, reg, value); break;
        case Voice::sample: write_sample(s, reg, value); break;
        }
    }
}

void clock_pulse_sweep(PulseVoice& p) {
    if (p.length > 0 && !(p.control & 0x20)) --p.length;
    if (p.sweep_divider > 0 && !p.sweep_reload) {
        --p.sweep_divider;
        return;
    }
    if (p.sweep_divider == 0 && (p.sweep & 0x80) && (p.sweep & 7) > 0 && p.period >= 8) {
        int target = sweep_target(p);
        if (target <= 2047) p.period = static_cast<uint16_t>(target);
    }
    p.sweep_divider = (p.sweep >> 4) & 7;
    p.sweep_reload = false;
}

void clock_quarter_frame(Synth& s) {
    clock_envelope(s.pulse1);
    clock_envelope(s.pulse2);
    clock_envelope(s.noise);
    TriangleVoice& t = s.triangle;
    if (t.linear_reload)
        t.linear = t.control & 127;
    else if (t.linear > 0)
        --t.linear;
    if (!(t.control & 0x80)) t.linear_reload = false;
}

void clock_half_frame(Synth& s) {
    clock_pulse_sweep(s.pulse1);
    clock_pulse_sweep(s.pulse2);
    if (s.triangle.length > 0 && !(s.triangle.control & 0x80)) --s.triangle.length;
    if (s.noise.length > 0 && !(s.noise.control & 0x20)) --s.noise.length;
}

float soft_clip(float x) {
    float size = std::fabs(x);
    if (size <= 0.5f) return x;
    float bent = 0.5f + 0.5f * std::tanh(2.0f * (size - 0.5f));
    return x < 0 ? -bent : bent;
}

void render_synth(Synth& s, std::span<float> out) {
    const size_t n = out.size();

    // The mixers' values are looked up in tables (the same float expressions, so the same
    // bits): the pulses' fixed, the others' made again only when a command has changed what
    // they depend on.
    const float d = static_cast<float>(s.level);
    const float level_part = s.level == 0 ? 0.0f : 159.79f / (22638.0f / d + 100.0f);
    const std::array<float, 32>& pulse_mix = pulse_mix_table();
    if (s.tables.level != s.level) {
        for (int t = 0; t < 16; ++t) {
            for (int v = 0; v < 16; ++v) {
                const float sum = static_cast<float>(t) / 8227.0f + static_cast<float>(v) / 12241.0f + d / 22638.0f;
                s.tables.tnd[t * 16 + v] = sum == 0.0f ? 0.0f : 159.79f / (1.0f / sum + 100.0f);
            }
        }
        s.tables.level = s.level;
    }
    const std::array<float, 256>& tnd_mix = s.tables.tnd;
    // The extra voices' sum by pulse3 high (bit 5), pulse4 high (bit 4) and the saw's step
    // (0 when it is not playing, which gives the same 0).
    const int extra_volumes = (s.pulse3.control & 15) | (s.pulse4.control & 15) << 4 | (s.saw.control & 15) << 8;
    if (s.tables.extra_volumes != extra_volumes) {
        const float pulse3_on = extra_pulse_output(s.pulse3);
        const float pulse4_on = extra_pulse_output(s.pulse4);
        const auto saw_volume = static_cast<float>(s.saw.control & 15);
        for (int i = 0; i < 64; ++i) {
            const float saw = saw_volume * ((static_cast<float>(i & 15) / 15.0f) * saw_full) / 15.0f;
            s.tables.extra[i] = ((i & 32) ? pulse3_on : 0.0f) + ((i & 16) ? pulse4_on : 0.0f) + saw;
        }
        s.tables.extra_volumes = extra_volumes;
    }
    const std::array<float, 64>& extra_mix = s.tables.extra;

    std::span<const float> sample =
        s.sample_voice.index < s.sample_count ? s.samples[s.sample_voice.index] : std::span<const float>{};

    // The timers and steps run on every chip clock; they live in locals for the call.
    PulseVoice& p1 = s.pulse1;
    PulseVoice& p2 = s.pulse2;
    TriangleVoice& tri = s.triangle;
    NoiseVoice& noise = s.noise;
    Counter c1{p1.timer, p1.duty_step}, c2{p2.timer, p2.duty_step}, cn{noise.timer, noise.shift};
    Counter ct{tri.timer, tri.step}, c3{s.pulse3.timer, s.pulse3.step}, c4{s.pulse4.timer, s.pulse4.step};
    Counter cs{s.saw.timer, s.saw.step};
    const uint32_t tap = noise.mode ? 6 : 1;
    // Fixed for the call (only commands change them): the extra voices' periods and which of
    // them can be heard. A voice that cannot be heard adds the same 0 whatever its step.
    const uint32_t x3_period = s.pulse3.period, x4_period = s.pulse4.period, saw_period = s.saw.period;
    const uint32_t x3_duty = s.pulse3.control >> 4, x4_duty = s.pulse4.control >> 4;
    const uint32_t x3_on = s.pulse3.playing ? 32 : 0, x4_on = s.pulse4.playing ? 16 : 0;
    const uint32_t saw_mask = s.saw.playing ? 15 : 0;
    const bool x3_heard = s.pulse3.playing && (s.pulse3.control & 15) > 0;
    const bool x4_heard = s.pulse4.playing && (s.pulse4.control & 15) > 0;
    const bool saw_heard = s.saw.playing && (s.saw.control & 15) > 0;
    bool odd = s.odd_clock;
    // The output stage's state, also in locals: the stores to `out` could otherwise be
    // stores to it.
    SampleVoice voice = s.sample_voice;
    float dc_in = s.dc_in, dc_out = s.dc_out;
    const float normaliser = s.normaliser, gain = s.gain;
    const auto sample_volume = static_cast<float>(s.sample_volume);

    // The row of a stretch's clock mixes, with room after the last for what put_mix writes
    // past it and for the reads of the sums below that go past it (their values are not
    // used).
    float row[stretch_clocks + put_ahead + 4];
    // Where each sample of the stretch starts in the row and its clocks, padded to whole
    // groups of lanes with copies of the last sample (whose sums are not used).
    static_assert(stretch_samples % lanes == 0);
    std::array<uint32_t, stretch_samples> first_clock, sample_clocks;
    const size_t q = n / 4;
    for (size_t begin = 0; begin < n;) {
        // The stretch ends at the next frame clock, or sooner; after the fourth quarter
        // there is none.
        const size_t at_frame_clock = q > 0 && begin < 4 * q ? (begin / q + 1) * q : n;
        const size_t end = std::min(at_frame_clock, begin + stretch_samples);
        const size_t count = end - begin;
        uint32_t clocks = 0;
        for (size_t j = 0; j < count; ++j) {
            first_clock[j] = clocks;
            sample_clocks[j] = take_sample_clocks(s.clock_rest);
            clocks += sample_clocks[j];
        }
        for (size_t j = count; j % lanes != 0; ++j) {
            first_clock[j] = first_clock[count - 1];
            sample_clocks[j] = sample_clocks[count - 1];
        }

        // Fixed for the stretch: only the frame clocks change these.
        const uint32_t p1_period = p1.period, p2_period = p2.period, noise_period = noise.period;
        const uint32_t tri_period = tri.period;
        const uint32_t p1_volume = pulse_volume(p1), p2_volume = pulse_volume(p2);
        const uint32_t p1_duty = duty_bytes[p1.control >> 6], p2_duty = duty_bytes[p2.control >> 6];
        const uint32_t noise_level = noise.length > 0 ? envelope_volume(noise) : 0;

        // The mix of one clock from the voices' current outputs.
        auto clock_mix = [&] {
            const uint32_t pulses = ((p1_duty >> c1.step) & 1) * p1_volume + ((p2_duty >> c2.step) & 1) * p2_volume;
            const uint32_t t = ct.step < 16 ? 15 - ct.step : ct.step - 16;
            const uint32_t v = (cn.step & 1) ? 0 : noise_level;
            const uint32_t extra = (c3.step <= x3_duty ? x3_on : 0) | (c4.step <= x4_duty ? x4_on : 0) |
                                   (cs.step & saw_mask);
            return (pulse_mix[pulses] + tnd_mix[t * 16 + v]) - level_part + extra_mix[extra];
        };
        // Between two timer reloads of the voices that can be heard the mix stands still:
        // such a run of clocks has one mix, and the timers move on at once.
        const bool p1_heard = p1_volume > 0, p2_heard = p2_volume > 0, noise_heard = noise_level > 0;
        const bool tri_heard = tri.length > 0 && tri.linear > 0 && tri.period >= 2;   // while it steps
        const bool odd_at_start = odd;
        // The pulses and the noise run on to where their outputs may change.
        const uint32_t p1_gap = p1_period + 1, p2_gap = p2_period + 1, noise_gap = noise_period + 1;
        const auto& p1_steps_to_change = pulse_steps_to_change[p1.control >> 6];
        const auto& p2_steps_to_change = pulse_steps_to_change[p2.control >> 6];
        uint32_t p1_steps = 0, p2_steps = 0, noise_steps = 0;
        if (p1_heard) {
            p1_steps = p1_steps_to_change[c1.step];
            count_to_change(c1.timer, p1_steps, p1_gap);
        }
        if (p2_heard) {
            p2_steps = p2_steps_to_change[c2.step];
            count_to_change(c2.timer, p2_steps, p2_gap);
        }
        if (noise_heard) {
            noise_steps = noise_steps_to_change(cn.step, tap);
            count_to_change(cn.timer, noise_steps, noise_gap);
        }
        uint32_t done = 0;     // the clocks whose mixes are in the row
        uint32_t reload = 0;   // 1 after a reload: its clock, run already, has the mix of the run after it
        while (true) {
            // The clocks (after the reload's) before the first heard voice reloads; the pulse
            // and noise timers count on every second clock.
            const uint32_t to_even = odd ? 1 : 0;
            uint32_t next = clocks - done - reload;
            if (p1_heard) next = std::min(next, 2 * c1.timer + to_even);
            if (p2_heard) next = std::min(next, 2 * c2.timer + to_even);
            if (noise_heard) next = std::min(next, 2 * cn.timer + to_even);
            if (tri_heard) next = std::min(next, ct.timer);
            if (x3_heard) next = std::min(next, c3.timer);
            if (x4_heard) next = std::min(next, c4.timer);
            if (saw_heard) next = std::min(next, cs.timer);

            put_mix(row + done, reload + next, clock_mix());
            done += reload + next;
            const uint32_t even = odd ? next / 2 : (next + 1) / 2;
            odd = odd != ((next & 1) != 0);
            if (p1_heard) c1.timer -= even;
            if (p2_heard) c2.timer -= even;
            if (noise_heard) cn.timer -= even;
            if (tri_heard) ct.timer -= next;
            if (x3_heard) c3.timer -= next;
            if (x4_heard) c4.timer -= next;
            if (saw_heard) cs.timer -= next;
            if (done == clocks) break;

            // The reload's own clock: the new outputs count from it, so its mix is put with
            // the next run's.
            if (!odd) {
                if (p1_heard && c1.timer-- == 0) {
                    c1.step = (c1.step - p1_steps) & 7;
                    p1_steps = p1_steps_to_change[c1.step];
                    c1.timer = p1_steps * p1_gap - 1;
                }
                if (p2_heard && c2.timer-- == 0) {
                    c2.step = (c2.step - p2_steps) & 7;
                    p2_steps = p2_steps_to_change[c2.step];
                    c2.timer = p2_steps * p2_gap - 1;
                }
                if (noise_heard && cn.timer-- == 0) {
                    cn.step = shift_noise_by(cn.step, noise_steps, tap);
                    noise_steps = noise_steps_to_change(cn.step, tap);
                    cn.timer = noise_steps * noise_gap - 1;
                }
            }
            if (tri_heard && tick(ct.timer, tri_period)) ct.step = (ct.step + 1) & 31;
            if (x3_heard && tick(c3.timer, x3_period)) c3.step = (c3.step + 1) & 15;
            if (x4_heard && tick(c4.timer, x4_period)) c4.step = (c4.step + 1) & 15;
            if (saw_heard && tick(cs.timer, saw_period)) cs.step = (cs.step + 1) & 15;
            odd = !odd;
            reload = 1;
        }
        // The voices that cannot be heard in this stretch move on by the whole of it at once
        // (a triangle that may not step keeps its step).
        const uint32_t even_clocks = odd_at_start ? clocks / 2 : (clocks + 1) / 2;
        // The heard pulses and noise count to their next reload again, and the reloads
        // that have passed take their steps.
        if (p1_heard)
            c1.step = (c1.step - count_to_next(c1.timer, p1_steps, p1_gap)) & 7;
        else
            c1.step = (c1.step - advance(c1.timer, p1_period, even_clocks)) & 7;
        if (p2_heard)
            c2.step = (c2.step - count_to_next(c2.timer, p2_steps, p2_gap)) & 7;
        else
            c2.step = (c2.step - advance(c2.timer, p2_period, even_clocks)) & 7;
        if (noise_heard)
            cn.step = shift_noise_by(cn.step, count_to_next(cn.timer, noise_steps, noise_gap), tap);
        else
            cn.step = shift_noise_many(cn.step, advance(cn.timer, noise_period, even_clocks), tap);
        if (!tri_heard) advance(ct.timer, tri_period, clocks);
        if (!x3_heard) c3.step = (c3.step + advance(c3.timer, x3_period, clocks)) & 15;
        if (!x4_heard) c4.step = (c4.step + advance(c4.timer, x4_period, clocks)) & 15;
        if (!saw_heard) cs.step = (cs.step + advance(cs.timer, saw_period, clocks)) & 15;

        // Each sample's sum, `lanes` samples side by side.
        std::fill_n(row + clocks, 4, 0.0f);
        for (size_t group = 0; group < count; group += lanes) {
            const size_t in_group = std::min(lanes, count - group);
            std::array<float, lanes> sums;
            add_sample_clocks(row, std::span(first_clock).subspan(group).first<lanes>(),
                              std::span(sample_clocks).subspan(group).first<lanes>(), sums);
            for (size_t l = 0; l < in_group; ++l) {
                float x = sums[l] / static_cast<float>(sample_clocks[group + l]);
                if (voice.playing) {
                    if (voice.position < sample.size()) {
                        const float value = sample[voice.position];
                        x += sample_volume * (value * sample_full) / 15.0f;
                        ++voice.position;
                    } else {
                        stop_sample(voice);
                    }
                }

                x = x / normaliser;
                const float y = dc_out * 0.999f + (x - dc_in);
                dc_in = x;
                dc_out = y;
                out[begin + group + l] = soft_clip(y * gain);
            }
        }

        const FrameClocks frame = frame_clocks_after(end, n);
        if (frame.quarter) clock_quarter_frame(s);
        if (frame.half) clock_half_frame(s);
        begin = end;
    }

    s.odd_clock = odd;
    s.sample_voice = voice;
    s.dc_in = dc_in;
    s.dc_out = dc_out;
    c1.store(p1.timer, p1.duty_step);
    c2.store(p2.timer, p2.duty_step);
    cn.store(noise.timer, noise.shift);
    ct.store(tri.timer, tri.step);
    c3.store(s.pulse3.timer, s.pulse3.step);
    c4.store(s.pulse4.timer, s.pulse4.step);
    cs.store(s.saw.timer, s.saw.step);
}

}
