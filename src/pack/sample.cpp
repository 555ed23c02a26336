#include "pack/sample.hpp"

#include "base/sdl_on_demand.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace vorlanth::pack {

namespace {

// Releases an SDL buffer when it goes.
struct SdlBuffer {
    Uint8* data = nullptr;
    int length = 0;
    SdlBuffer() = default;
    SdlBuffer(const SdlBuffer&) = delete;
    SdlBuffer& operator=(const SdlBuffer&) = delete;
    ~SdlBuffer() { SDL_free(data); }
};

// A WAV member loaded by SDL, not yet converted.
struct LoadedWav {
    SDL_AudioSpec spec{};
    SdlBuffer buffer;
    Uint32 length = 0;
};

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// SDL takes room for a chunk's data by the size its header states, before it reads: a
// file of a few bytes that states a chunk of 4 GB makes it take 4 GB. A copy of the file
// with each such size cut to the bytes that follow reads the same (SDL ends a short
// chunk where the file ends) without the room. Empty when no chunk overstates its size.
std::vector<uint8_t> with_true_chunk_sizes(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> copy;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return copy;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint64_t stated = le32(bytes.data() + at + 4);
        const uint64_t present = bytes.size() - at - 8;
        if (stated > present) {
            if (copy.empty()) copy.assign(bytes.begin(), bytes.end());
            const uint32_t cut = static_cast<uint32_t>(present);
            for (int i = 0; i < 4; ++i) copy[at + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(cut >> (8 * i));
            break;
        }
        at += 8 + static_cast<size_t>(stated) + (stated & 1);
    }
    return copy;
}

// A failed SDL call, `failures` the count of SDL's failed allocations before it: when one
// of its allocations failed, memory ran out, which is no fault of the member, whatever
// SDL's text says (it words some as faults of the file); else the member's problem, with
// SDL's text.
std::unexpected<Error> sdl_failed(const PackSource& source, std::string_view name, uint64_t failures) {
    if (sdl_allocation_failures() != failures) return fail(Error::OutOfMemory);
    return report_sdl_error(source, name, SDL_GetError());
}

Result<LoadedWav*> load_wav(const PackSource& source, std::string_view name, std::span<const uint8_t> bytes,
                            LoadedWav& wav) {
    // An SDL that cannot be loaded is no fault of the pack: Sdl, which the run words.
    if (sdl_load_failure()) return fail(Error::Sdl);
    const std::vector<uint8_t> cut = with_true_chunk_sizes(bytes);
    if (!cut.empty()) bytes = cut;
    const uint64_t failures = sdl_allocation_failures();
    SDL_IOStream* io = SDL_IOFromConstMem(bytes.data(), bytes.size());
    if (!io) return sdl_failed(source, name, failures);
    // The loader closes the stream, also when it fails.
    if (!SDL_LoadWAV_IO(io, true, &wav.spec, &wav.buffer.data, &wav.length)) return sdl_failed(source, name, failures);
    if (wav.length > static_cast<Uint32>(SDL_MAX_SINT32)) return report_sdl_error(source, name, "WAV data too long");
    return &wav;
}

// The number of values the WAV becomes at 48,000 a second, rounded up.
uint64_t length_at_output_rate(const LoadedWav& wav) {
    const uint64_t frame_size = static_cast<uint64_t>(SDL_AUDIO_FRAMESIZE(wav.spec));
    const uint64_t rate = wav.spec.freq > 0 ? static_cast<uint64_t>(wav.spec.freq) : 1;
    const uint64_t frames = frame_size ? wav.length / frame_size : 0;
    // frames < 2^31 and the rate factor < 2^16: no overflow.
    return (frames * sample_rate + rate - 1) / rate;
}

std::unexpected<Error> report_too_long(const PackSource& source, std::string_view name) {
    return report_file_problem(source, name,
                               "more than " + decimal(max_sample_seconds) + " seconds of sound");
}

Result<Sample> convert(const PackSource& source, std::string_view name, const LoadedWav& wav) {
    const SDL_AudioSpec to{SDL_AUDIO_F32LE, 1, sample_rate};
    SdlBuffer converted;
    const uint64_t failures = sdl_allocation_failures();
    if (!SDL_ConvertAudioSamples(&wav.spec, wav.buffer.data, static_cast<int>(wav.length), &to, &converted.data,
                                 &converted.length))
        return sdl_failed(source, name, failures);
    Sample sample;
    const size_t count = static_cast<size_t>(converted.length) / sizeof(float);
    const float* values = reinterpret_cast<const float*>(converted.data);
    auto owned = std::make_shared<std::vector<float>>(values, values + count);
    sample.values = *owned;
    sample.owned = std::move(owned);
    return sample;
}

// Loads and converts one member; `length` gets its length at the output rate, and `limit`
// is the most it may have.
Result<Sample> load_sample_within(const PackSource& source, std::string_view name, std::span<const uint8_t> bytes,
                                  uint64_t limit, uint64_t& length) {
    LoadedWav wav;
    if (Result<LoadedWav*> loaded = load_wav(source, name, bytes, wav); !loaded) return fail(loaded.error());
    length = length_at_output_rate(wav);
    if (length > max_sample_values) return report_too_long(source, name);
    if (length > limit)
        return report_file_problem(source, name,
                                   "the samples last more than " + decimal(max_pack_sample_seconds) + " seconds together");
    return convert(source, name, wav);
}

}

Result<Sample> load_sample(const PackSource& source, std::string_view name) {
    Result<MemberBytes> member = read_pack_member(source, name);
    if (!member) return fail(member.error());
    uint64_t length = 0;
    return load_sample_within(source, name, member->bytes(), max_sample_values, length);
}

Result<std::vector<Sample>> load_samples(const PackSource& source, const std::vector<std::string>& names) {
    // A member converted before: where its values are, and what finds a member with the
    // same bytes (its size and a hash of them, then the bytes themselves).
    struct Converted {
        size_t entry;
        size_t size;
        size_t hash;
        uint64_t length;
    };
    std::vector<Sample> samples(names.size());
    std::vector<Converted> converted;
    uint64_t total = 0;
    // Counts a sample taken without converting it into the pack's total, held to its bound.
    auto count_length = [&](size_t i, uint64_t length) -> Status {
        if (length > max_pack_sample_values - total)
            return report_file_problem(source, names[i], "the samples last more than " +
                                                            decimal(max_pack_sample_seconds) + " seconds together");
        total += length;
        return {};
    };
    auto take_copy = [&](size_t i, const Converted& from) -> Status {
        if (Status s = count_length(i, from.length); !s) return s;
        samples[i] = samples[from.entry];
        return {};
    };
    for (size_t i = 0; i < names.size(); ++i) {
        if (auto ok = check_plain_file_name(source, names[i]); !ok) return fail(ok.error());
        const auto same_name = std::find_if(converted.begin(), converted.end(),
                                            [&](const Converted& c) { return names[c.entry] == names[i]; });
        if (same_name != converted.end()) {
            if (Status s = take_copy(i, *same_name); !s) return fail(s.error());
            continue;
        }
        Result<MemberBytes> member = read_pack_member(source, names[i]);
        if (!member) return fail(member.error());
        const std::span<const uint8_t> bytes = member->bytes();
        const size_t hash = std::hash<std::string_view>{}(member->text());
        std::optional<Converted> same_bytes;
        for (const Converted& c : converted) {
            if (c.size != bytes.size() || c.hash != hash) continue;
            Result<MemberBytes> earlier = read_pack_member(source, names[c.entry]);
            if (!earlier) return fail(earlier.error());
            if (std::ranges::equal(earlier->bytes(), bytes)) {
                same_bytes = c;
                break;
            }
        }
        if (same_bytes) {
            if (Status s = take_copy(i, *same_bytes); !s) return fail(s.error());
            converted.push_back(Converted{i, bytes.size(), hash, same_bytes->length});
            continue;
        }
        // The built-in pack's samples come converted with the program: the same values as
        // converting them here, counted by their number.
        const auto ready = std::ranges::find(source.converted, std::string_view(names[i]),
                                             &builtin::ConvertedSample::name);
        if (ready != source.converted.end()) {
            const uint64_t ready_length = ready->values.size();
            if (Status s = count_length(i, ready_length); !s) return fail(s.error());
            samples[i].values = ready->values;
            converted.push_back(Converted{i, bytes.size(), hash, ready_length});
            continue;
        }
        uint64_t length = 0;
        Result<Sample> s = load_sample_within(source, names[i], bytes, max_pack_sample_values - total, length);
        if (!s) return fail(s.error());
        total += length;
        samples[i] = std::move(*s);
        converted.push_back(Converted{i, bytes.size(), hash, length});
    }
    return samples;
}

}
