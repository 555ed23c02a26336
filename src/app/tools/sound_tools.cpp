/*
 * Turns a sound's name into a track or an effect, starts it on a sequencer and steps that
 * sequencer once a frame, passing the words it sends to a synthesiser. Without a WAV output the
 * words go to standard output as trace lines through a small buffer. With one, each frame's
 * samples are converted to 16 bits and appended behind a header written first. The name and the
 * length are checked before the output file is created, and the file is finished only after the
 * last frame is in it.
 */
#include "app/tools/sound_tools.hpp"

#include "app/messages.hpp"
#include "base/files.hpp"
#include "base/output_file.hpp"
#include "pack/synth.hpp"
#include "sound/sequencer.hpp"
#include "sound/trace.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace vorlanth {

namespace {

constexpr size_t frame_samples = 800;   // one frame at 60 frames a second of 48,000 Hz
constexpr size_t buffer_size = 4096;

// Standard output through a buffer of 4,096 bytes.
struct StdoutWriter {
    // Text still to be written. Nothing flushes it on destruction, so the owner must call flush()
    // after its last write or lose the tail.
    std::string buffer;

    Status write(std::string_view text) {
        buffer += text;
        // The text is added whole before the size is checked, so the buffer may pass its limit:
        // 4,090 bytes held and a 20-byte line go out as 4,110 together.
        return buffer.size() >= buffer_size ? flush() : Status{};
    }
    Status flush() {
        const Status written = fs::write_standard_output(buffer);
        // Cleared after a failed write too, so the same text is not offered twice.
        buffer.clear();
        return written;
    }
};

// Which sound a name stands for: a track or an effect.
struct Choice {
    // choose_sound sets exactly one of the two when it succeeds.
    std::optional<sound::TrackWord> track = std::nullopt;
    std::optional<uint16_t> effect = std::nullopt;
};

Result<Choice> choose_sound(const sound::SoundBank& bank, std::string_view name, Problem& problem) {
    if (name == "area") return stop(problem, bad_area_track_line(), Error::BadPack);
    // The named tracks are tried first, so one of them wins over an effect of the same name.
    for (size_t k = 0; k < sound::named_track_count; ++k) {
        const auto kind = static_cast<sound::TrackKind>(k);
        if (name == sound::track_kind_name(kind)) return Choice{.track = sound::TrackWord{.index = 0, .kind = kind}};
    }
    if (name.starts_with("area")) {
        const std::string_view digits = name.substr(4);
        uint16_t n = 0;
        const bool all_digits = std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // "area12" gives index 12; "area12x" fails the digit test and "area70000" overflows 16
        // bits, and both stop here. A name starting with "area" never reaches the effect lookup
        // below.
        if (!all_digits || ec != std::errc{} || end != digits.data() + digits.size())
            return stop(problem, no_track_line(name), Error::BadPack);
        return Choice{.track = sound::TrackWord{.index = n, .kind = sound::TrackKind::area}};
    }
    if (std::optional<uint16_t> effect = sound::find_effect(bank, name)) return Choice{.effect = effect};
    return stop(problem, no_such_sound_line(name), Error::BadPack);
}

void put_u16(std::array<unsigned char, 44>& h, size_t at, uint16_t v) {
    h[at] = static_cast<unsigned char>(v);
    h[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Least significant byte first, as WAV needs on any host: 48000 (0xBB80) is stored as 80 BB 00 00.
void put_u32(std::array<unsigned char, 44>& h, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The 44-byte header of a 16-bit mono 48,000 Hz PCM file of `samples` samples.
std::array<unsigned char, 44> wav_header(uint64_t samples) {
    std::array<unsigned char, 44> h{};
    const uint64_t data_bytes = 2 * samples;
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data. One frame
    // has 800 samples, so 1,600 data bytes and a size of 1,636.
    put_u32(h, 4, static_cast<uint32_t>(36 + data_bytes));
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    put_u32(h, 16, 16);
    put_u16(h, 20, 1);        // PCM
    put_u16(h, 22, 1);        // one channel
    put_u32(h, 24, 48000);    // samples a second
    put_u32(h, 28, 96000);    // bytes a second
    put_u16(h, 32, 2);        // bytes a sample frame
    put_u16(h, 34, 16);       // bits a sample
    std::copy_n("data", 4, h.begin() + 36);
    put_u32(h, 40, static_cast<uint32_t>(data_bytes));
    return h;
}

// A write to the WAV file that fails stops the run with the file's name.
Status written_or_stop(Status written, std::string_view path, Problem& problem) {
    if (!written) return stop(problem, cannot_write_line(path, written.error()), written.error());
    return {};
}

}

Status run_sound_dump(const pack::Pack& pack, std::string_view name, uint32_t frames, CheckedOutput* wav_output,
                      Problem& problem) {
    if (!pack.sound) return stop(problem, no_sound_line(), Error::BadPack);
    const sound::SoundBank& bank = *pack.sound;
    const Result<Choice> chosen = choose_sound(bank, name, problem);
    if (!chosen) return fail(chosen.error());
    const Choice& choice = *chosen;
    // Refused before anything is allocated or written: the header's sizes would not fit.
    if (wav_output && frames > max_wav_frames) return stop(problem, wav_too_long_line(), Error::FileTooBig);

    sound::Sequencer seq{};
    if (choice.track) sound::start_track(seq, bank, *choice.track);
    if (choice.effect) sound::queue_effect(seq, bank, *choice.effect);

    sound::Synth synth = pack::synth_for_pack(pack);
    // The WAV file is written as the frames are rendered, its header sized from the count.
    std::optional<fs::OutputFile> wav;
    if (wav_output) {
        Result<fs::OutputFile> file = fs::create_output(wav_output->target);
        if (!file) return stop(problem, cannot_write_line(wav_output->path, file.error()), file.error());
        wav.emplace(std::move(*file));
        const auto header = wav_header(uint64_t{frames} * frame_samples);
        if (Status w = written_or_stop(fs::write_output(*wav, header), wav_output->path, problem); !w) return w;
    }

    StdoutWriter out;
    std::string line;
    std::array<float, frame_samples> rendered;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // A new queue for each frame, so words already applied are not sent again.
        sound::SoundQueue queue;
        sound::step_sequencer(seq, bank, queue);
        const std::span<const sound::SoundCommand> words = std::span(queue.words).first(queue.count);
        if (!wav && !words.empty()) {
            line.clear();
            sound::append_trace_line(line, frame, words);
            if (Status w = out.write(line); !w) return w;
        }
        // Applied before rendering, so a frame's words are heard in that same frame.
        sound::apply_sound_commands(synth, words);
        sound::render_synth(synth, rendered);
        if (wav) {
            std::array<unsigned char, 2 * frame_samples> bytes;
            for (size_t i = 0; i < frame_samples; ++i) {
                // Clamping first keeps the product within 16 bits, since converting an
                // out-of-range float is undefined. The fraction is dropped: -0.5 becomes -16383,
                // or 0xC001, stored as 01 C0.
                const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(rendered[i], -1.0f, 1.0f) * 32767.0f));
                bytes[2 * i] = static_cast<unsigned char>(u);
                bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
            }
            if (Status w = written_or_stop(fs::write_output(*wav, bytes), wav_output->path, problem); !w) return w;
        }
    }
    if (Status f = out.flush(); !f) return f;
    // Every earlier return skips this step, so a run that fails midway does not replace an older
    // file.
    if (wav) return written_or_stop(fs::finish_output(*wav), wav_output->path, problem);
    return {};
}

}
