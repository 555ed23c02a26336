#include "base/output_file.hpp"

#include "base/placing.hpp"
#include "base/posix.hpp"
#include "base/signals.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <new>

namespace vorlanth::fs {

namespace {

constexpr size_t block_size = 64 * 1024;

Status flush_buffer(OutputFile& out) {
    Status written = write_all(out.temporary.file, out.buffer);
    out.buffer.clear();
    return written;
}

// A second handle of one the process has open for writing on the file `found` (standard
// output sent to a pipe, a terminal or a socket, or another descriptor it was started
// with); none when it has no such handle.
File handle_open_on(const struct stat& found) {
    constexpr int most_handles = 1024;
    for (int h = 0; h < most_handles; ++h) {
        struct stat st {};
        if (::fstat(h, &st) != 0 || st.st_dev != found.st_dev || st.st_ino != found.st_ino) continue;
        const int flags = ::fcntl(h, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
        const int copy = ::fcntl(h, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) return File(copy);
    }
    return File();
}

// Whether an output at a file of this kind is written straight: a pipe, a device or a socket.
bool is_straight(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode); }

// find_output_target without its catch: std::bad_alloc passes. The path is followed once,
// by land, and what stands at the name it lands on, in the folder it holds, is what the
// output is. Only where nothing stands there is the system asked where the path leads: a
// link it follows to a file that has no path (/dev/stdout when standard output is a pipe or
// a socket, /proc/self/fd/1 reading "pipe:[...]") lands on no name, and is written straight
// where the process holds that file open.
Result<OutputTarget> find_target(std::string_view path) {
    Result<Landing> landing = land(cwd(), path);
    if (!landing) return fail(landing.error());
    OutputTarget target;
    struct stat st {};
    if (::fstatat(landing->folder.handle, landing->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
        target.found = stamp_from(st);
        target.straight = is_straight(st.st_mode);
    } else if (errno != ENOENT) {
        return posix::fail_errno();
    } else if (const Result<std::string> p = posix::terminated(path);
               p && ::stat(p->c_str(), &st) == 0 && is_straight(st.st_mode)) {
        target.found = stamp_from(st);
        target.straight = true;
    }
    if (target.straight) {
        target.handle = handle_open_on(st);
        if (target.handle.is_open()) return target;
        // A socket is reached by connecting, not by opening its name.
        if (S_ISSOCK(st.st_mode)) return fail(Error::NoDevice);
    }
    target.landing = std::move(*landing);
    if (target.straight) {
        // Held by its place, not opened: opening a pipe would wait for its reader.
        const int h = ::openat(target.landing.folder.handle, target.landing.name.c_str(),
                               O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (h < 0) return posix::fail_errno();
        target.held = File(h);
        // The name changed since it was looked at: what it holds now is what is found.
        const Result<Stamp> now = stamp_of(target.held);
        if (!now) return fail(now.error());
        if (now->device != target.found.device || now->inode != target.found.inode)
            return fail(Error::PathAlreadyExists);
    }
    return target;
}

// The file of a straight output that the process did not have open, opened when the
// output starts, and only if its name still holds the file found: a pipe or a device put
// in its place is never opened (opening a pipe connects to its reader; opening a device
// may act on it), nor is a link put at the name followed. The file found is opened through
// the handle that has held it since (which keeps its inode from going to another file), so
// that a named pipe waits here for its reader on the pipe found, whatever its name holds
// by then.
Result<File> open_straight(const OutputTarget& target) {
    const Result<FileId> found = file_id(target.held);
    if (!found) return fail(found.error());
    const Result<Entry> now = entry_of(target.landing.folder, target.landing.name);
    if (!now) return fail(now.error());
    if (now->id != *found) return fail(Error::PathAlreadyExists);
    std::array<char, 32> held{};
    std::snprintf(held.data(), held.size(), "/proc/self/fd/%d", target.held.handle);
    const int h = ::openat(AT_FDCWD, held.data(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (h < 0) {
        const Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::WriteFailed : e);
    }
    return File(h);
}

// The output's file: the pipe, device or socket itself, else a new temporary in the
// target's folder. Throws std::bad_alloc when memory runs out.
Result<OutputFile> open_output(OutputTarget& target) {
    OutputFile out;
    if (target.straight) {
        if (target.handle.is_open()) {
            out.temporary.file = std::move(target.handle);
        } else {
            Result<File> file = open_straight(target);
            if (!file) return fail(file.error());
            out.temporary.file = std::move(*file);
        }
        out.straight = true;
        return out;
    }
    Result<Temporary> temporary = create_temporary(std::move(target.landing));
    if (!temporary) return fail(temporary.error());
    out.temporary = std::move(*temporary);
    return out;
}

}

Result<OutputTarget> find_output_target(std::string_view path) {
    try {
        return find_target(path);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

bool same_output_file(const OutputTarget& a, const OutputTarget& b) {
    if (a.straight || b.straight) return false;
    if (a.found.exists && b.found.exists && a.found.device == b.found.device && a.found.inode == b.found.inode)
        return true;
    if (a.landing.name != b.landing.name) return false;
    const Result<FileId> fa = file_id(a.landing.folder), fb = file_id(b.landing.folder);
    return fa && fb && *fa == *fb;
}

// Each has its own catch: a tool's output that finds no memory is named, like any output
// it could not write ("cannot write <file>: OutOfMemory"), by the tool that asked for it.
Result<OutputFile> create_output(OutputTarget& target) {
    try {
        Result<OutputFile> out = open_output(target);
        // Every output's buffer is made here, so that no write needs memory.
        if (out) out->buffer.reserve(block_size);
        return out;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Status check_output(const OutputTarget& target) {
    try {
        // Opening a pipe would wait for its reader.
        if (target.straight) return {};
        Result<Dir> folder = duplicate_dir(target.landing.folder);
        if (!folder) return fail(folder.error());
        Result<Temporary> temporary = create_temporary(
            Landing{std::move(*folder), target.landing.folder_path, target.landing.name});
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

namespace {

// Removes the temporary; the destination keeps what it held.
void abandon_output(OutputFile& out) {
    remove_temporary(out.temporary);
    out.buffer.clear();
}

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

}
