#include "base/output_file.hpp"

#include <new>

namespace vorlanth::fs {

namespace {

constexpr size_t block_size = 64 * 1024;

Status flush_buffer(OutputFile& out) {
    Status written = write_all(out.temporary.file, out.buffer);
    out.buffer.clear();
    return written;
}

// The output's file: the destination itself when it cannot be replaced (a pipe, a
// device), else a new temporary beside it. Throws std::bad_alloc when memory runs out.
Result<OutputFile> open_output(const std::string& path) {
    Result<Stamp> there = stamp_of(cwd(), path);
    if (!there) return fail(there.error());
    if (there->folder) return fail(Error::IsDir);
    if (there->exists && !there->regular) {
        Result<File> straight = open_for_writing(cwd(), path);
        if (!straight) return fail(straight.error());
        OutputFile out;
        out.temporary.file = std::move(*straight);
        out.straight = true;
        return out;
    }
    Result<Temporary> temporary = create_temporary(cwd(), path);
    if (!temporary) return fail(temporary.error());
    OutputFile out;
    out.temporary = std::move(*temporary);
    return out;
}

}

Result<OutputFile> create_output(std::string_view path_view) {
    if (path_view.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path_view.empty()) return fail(Error::FileNotFound);
    // Its own catch: a tool's output that finds no memory is named, like any output it
    // could not write ("cannot write <file>: OutOfMemory"), by the tool that asked for it.
    try {
        Result<OutputFile> out = open_output(std::string(path_view));
        // Every output's buffer is made here, so that no write needs memory.
        if (out) out->buffer.reserve(block_size);
        return out;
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

Status finish_output(OutputFile& out) {
    if (!out.temporary.file.is_open()) return fail(Error::WriteFailed);
    Status done = flush_buffer(out);
    if (!done) {
        abandon_output(out);
        return done;
    }
    if (out.straight) return close_written(out.temporary.file);
    return finish_temporary(out.temporary);
}

void abandon_output(OutputFile& out) {
    remove_temporary(out.temporary);
    out.buffer.clear();
}

}
