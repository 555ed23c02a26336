#include "base/output_file.hpp"

#include "base/signals.hpp"

#include <array>
#include <new>

namespace vorlanth::fs {

namespace {

constexpr size_t block_size = 64 * 1024;

Status flush_buffer(OutputFile& out) {
    Status written = write_all(out.temporary.file, out.buffer);
    out.buffer.clear();
    return written;
}

// Whether an output for `path` is written straight: a named pipe or a device, which cannot
// be replaced. A folder is refused. Throws std::bad_alloc when memory runs out.
Result<bool> written_straight(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path.empty()) return fail(Error::FileNotFound);
    Result<Stamp> there = stamp_of(cwd(), path);
    if (!there) return fail(there.error());
    if (there->folder) return fail(Error::IsDir);
    return there->exists && !there->regular;
}

// The output's file: the destination itself when it cannot be replaced, else a new
// temporary beside it. Throws std::bad_alloc when memory runs out.
Result<OutputFile> open_output(std::string_view path) {
    Result<bool> straight = written_straight(path);
    if (!straight) return fail(straight.error());
    OutputFile out;
    if (*straight) {
        Result<File> file = open_for_writing(cwd(), path);
        if (!file) return fail(file.error());
        out.temporary.file = std::move(*file);
        out.straight = true;
        return out;
    }
    Result<Temporary> temporary = create_temporary(cwd(), path);
    if (!temporary) return fail(temporary.error());
    out.temporary = std::move(*temporary);
    return out;
}

}

// Each has its own catch: a tool's output that finds no memory is named, like any output
// it could not write ("cannot write <file>: OutOfMemory"), by the tool that asked for it.
Result<OutputFile> create_output(std::string_view path) {
    try {
        Result<OutputFile> out = open_output(path);
        // Every output's buffer is made here, so that no write needs memory.
        if (out) out->buffer.reserve(block_size);
        return out;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Status check_output(std::string_view path) {
    try {
        // Opening a pipe would wait for its reader.
        Result<bool> straight = written_straight(path);
        if (!straight) return fail(straight.error());
        if (*straight) return {};
        Result<Temporary> temporary = create_temporary(cwd(), path);
        if (!temporary) return fail(temporary.error());
        remove_temporary(*temporary);
        return {};
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Status write_output(OutputFile& out, std::span<const unsigned char> bytes) {
    if (!out.temporary.file.is_open()) return fail(Error::WriteFailed);
    while (!bytes.empty()) {
        if (out.buffer.empty() && bytes.size() >= block_size) {
            // A large piece goes out whole.
            return write_all(out.temporary.file, bytes);
        }
        const size_t room = block_size - out.buffer.size();
        const size_t take = std::min(room, bytes.size());
        out.buffer.insert(out.buffer.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        if (out.buffer.size() == block_size) {
            if (Status s = flush_buffer(out); !s) return s;
        }
    }
    return {};
}

Status write_output(OutputFile& out, std::string_view text) {
    return write_output(out, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

Status finish_outputs(std::span<OutputFile* const> outputs, size_t& failed) {
    constexpr size_t most = most_placed_together;
    const auto abandon_all = [&] {
        for (OutputFile* out : outputs) abandon_output(*out);
    };
    if (outputs.size() > most) {
        failed = most;
        abandon_all();
        return fail(Error::Unexpected);
    }
    std::array<Temporary*, most> temporaries{};
    std::array<size_t, most> output_of{};  // the output of each temporary
    size_t count = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        OutputFile& out = *outputs[i];
        Status done = out.temporary.file.is_open() ? flush_buffer(out) : fail(Error::WriteFailed);
        if (done) done = close_written(out.temporary.file);
        if (!done) {
            failed = i;
            abandon_all();
            return done;
        }
        if (out.straight) continue;
        output_of[count] = i;
        temporaries[count++] = &out.temporary;
    }
    const SignalsHeld held;
    size_t not_placed = 0;
    const Status placed = place_temporaries(std::span(temporaries).first(count), not_placed);
    if (!placed) failed = not_placed < count ? output_of[not_placed] : 0;
    return placed;
}

Status finish_output(OutputFile& out) {
    OutputFile* const one[] = {&out};
    size_t failed = 0;
    return finish_outputs(one, failed);
}

void abandon_output(OutputFile& out) {
    remove_temporary(out.temporary);
    out.buffer.clear();
}

}
