#include "pack/sample.hpp"

#include <SDL3/SDL.h>

#include <cstring>
#include <new>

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

}

Result<Sample> load_sample(const PackSource& source, std::string_view name) {
    Result<MemberBytes> member = read_pack_member(source, name);
    if (!member) return fail(member.error());
    std::span<const uint8_t> bytes = member->bytes();

    SDL_IOStream* io = SDL_IOFromConstMem(bytes.data(), bytes.size());
    if (!io) return report_sdl_error(source, name, SDL_GetError());

    SDL_AudioSpec from{};
    SdlBuffer wav;
    Uint32 wav_length = 0;
    // The loader closes the stream, also when it fails.
    if (!SDL_LoadWAV_IO(io, true, &from, &wav.data, &wav_length)) return report_sdl_error(source, name, SDL_GetError());
    if (wav_length > static_cast<Uint32>(SDL_MAX_SINT32)) return report_sdl_error(source, name, "WAV data too long");

    const SDL_AudioSpec to{SDL_AUDIO_F32LE, 1, sample_rate};
    SdlBuffer converted;
    if (!SDL_ConvertAudioSamples(&from, wav.data, static_cast<int>(wav_length), &to, &converted.data,
                                 &converted.length))
        return report_sdl_error(source, name, SDL_GetError());

    Sample sample;
    size_t count = static_cast<size_t>(converted.length) / sizeof(float);
    try {
        sample.values.resize(count);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    if (count) std::memcpy(sample.values.data(), converted.data, count * sizeof(float));
    return sample;
}

Result<std::vector<Sample>> load_samples(const PackSource& source, const std::vector<std::string>& names) {
    std::vector<Sample> samples;
    try {
        samples.resize(names.size());
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (auto ok = check_plain_file_name(source, names[i]); !ok) return fail(ok.error());
        Result<Sample> s = load_sample(source, names[i]);
        if (!s) return fail(s.error());
        samples[i] = std::move(*s);
    }
    return samples;
}

}
