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

// The tools' outputs' key to the file layer's writers: this source alone holds it, and
// writes only at the targets the output guard found.
struct OutputFileKeys {
    static constexpr WriteKey write{};
};

namespace {

constexpr size_t block_size = 64 * 1024;

// Hands the bytes of `buffer` to the system, and empties it.
Status flush_buffer(const File& file, std::vector<unsigned char>& buffer) {
    Status written = write_all(file, buffer);
    buffer.clear();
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
// through the run's names, and what stood at the name it lands on, in the folder it holds,
// when that name was looked up is what the output is. A path through a link of /proc that
// leads to a file with no name to replace (a pipe, a removed file, a memfd) lands on no
// name: it is written straight, through a handle of the process's where it has one open
// for writing (a pipe, a terminal, a socket), else through the handle the walk got.
Result<OutputTarget> find_target(OutputKey key, Lookups& names, std::string_view path) {
    Result<Landing> landing = names.land(cwd(), path);
    if (!landing) return fail(landing.error());
    if (!landing->found.is_open()) return OutputTarget(key, std::move(*landing), Stamp{}, false, File());
    struct stat st {};
    if (::fstat(landing->found.handle, &st) != 0) return posix::fail_errno();
    if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
    const Stamp found = stamp_from(st);
    if (!is_straight(st.st_mode) && !landing->nameless())
        return OutputTarget(key, std::move(*landing), found, false, File());
    if (is_straight(st.st_mode)) {
        if (File handle = handle_open_on(st); handle.is_open())
            return OutputTarget(key, Landing{}, found, true, std::move(handle));
        // A socket is reached by connecting, not by opening its name.
        if (S_ISSOCK(st.st_mode)) return fail(Error::NoDevice);
    }
    // Held by its place, as it was found, not opened: opening a pipe would wait for its
    // reader.
    return OutputTarget(key, std::move(*landing), found, true, File());
}

// The file of a straight output that the process did not have open, opened when the
// output starts, and only if its name still holds the file found: a pipe or a device put
// in its place is never opened (opening a pipe connects to its reader; opening a device
// may act on it), nor is a link put at the name followed. The file found is opened through
// the handle that has held it since (which keeps its inode from going to another file), so
// that a named pipe waits here for its reader on the pipe found, whatever its name holds
// by then. Where the system shows no open handle by a path (/proc is not there), the name
// is opened, a link there not followed, and what it opened must be the file found.
Result<File> open_straight(const OutputTarget& target) {
    const auto opened = [](int h) -> Result<File> {
        if (h >= 0) return File(h);
        const Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::WriteFailed : e);
    };
    std::array<char, 32> held{};
    std::snprintf(held.data(), held.size(), "/proc/self/fd/%d", target.held().handle);
    if (target.landing().nameless()) {
        // No name to look at: the file the walk reached, written as the shell writes it
        // (a file from its start, so what it held before is gone).
        return opened(::openat(AT_FDCWD, held.data(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    }
    const Result<FileId> found = file_id(target.held());
    if (!found) return fail(found.error());
    const Result<Entry> now = entry_of(target.landing().folder, target.landing().name);
    if (!now) return fail(now.error());
    if (now->id != *found) return fail(Error::PathAlreadyExists);
    const int h = ::openat(AT_FDCWD, held.data(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (h >= 0 || errno != ENOENT) return opened(h);
    // Without waiting first, so that a pipe that is not the one found is let go at once
    // where it has a reader; a pipe with no reader yet is waited for.
    const int dir = target.landing().folder.handle;
    const char* name = target.landing().name.c_str();
    int by_name = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (by_name < 0 && errno == ENXIO) by_name = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    // A link put at the name.
    if (by_name < 0 && errno == ELOOP) return fail(Error::PathAlreadyExists);
    Result<File> file = opened(by_name);
    if (!file) return file;
    const Result<FileId> is = file_id(*file);
    if (!is) return fail(is.error());
    if (*is != *found) return fail(Error::PathAlreadyExists);
    const int flags = ::fcntl(file->handle, F_GETFL);
    if (flags < 0 || ::fcntl(file->handle, F_SETFL, flags & ~O_NONBLOCK) != 0) return posix::fail_errno();
    return file;
}

}

Result<OutputTarget> find_output_target(OutputKey key, Lookups& names, std::string_view path) {
    try {
        return find_target(key, names, path);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

bool same_output_file(const OutputTarget& a, const OutputTarget& b) {
    const Stamp &found_a = a.found(), &found_b = b.found();
    // A pipe, a device or a socket may take several outputs; a file never does.
    if ((a.straight() && !found_a.regular) || (b.straight() && !found_b.regular)) return false;
    if (found_a.exists && found_b.exists && found_a.device == found_b.device && found_a.inode == found_b.inode)
        return true;
    if (a.landing().nameless() || b.landing().nameless()) return false;
    if (a.landing().name != b.landing().name) return false;
    const Result<FileId> fa = file_id(a.landing().folder), fb = file_id(b.landing().folder);
    return fa && fb && *fa == *fb;
}

// Each has its own catch: a tool's output that finds no memory is named, like any output
// it could not write ("cannot write <file>: OutOfMemory"), by the tool that asked for it.
// The output's file is the pipe, device or socket itself, else a new temporary in the
// target's folder.
Result<OutputFile> create_output(OutputTarget& target) {
    try {
        Temporary file(OutputFileKeys::write);
        if (target.straight_) {
            if (target.handle_.is_open()) {
                file.file = std::move(target.handle_);
            } else {
                Result<File> opened = open_straight(target);
                if (!opened) return fail(opened.error());
                file.file = std::move(*opened);
            }
        } else {
            Result<Temporary> temporary = create_temporary(OutputFileKeys::write, std::move(target.landing_));
            if (!temporary) return fail(temporary.error());
            file = std::move(*temporary);
        }
        OutputFile out(std::move(file), target.straight_);
        // Every output's buffer is made here, so that no write needs memory.
        out.buffer_.reserve(block_size);
        return out;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Status check_output(const OutputTarget& target) {
    try {
        // Opening a pipe would wait for its reader.
        if (target.straight()) return {};
        const Landing& landing = target.landing();
        Result<Dir> folder = duplicate_dir(landing.folder);
        if (!folder) return fail(folder.error());
        // What the name held when it was found, for the temporary to find there still.
        File found;
        if (landing.found.is_open()) {
            Result<File> copy = duplicate_file(landing.found);
            if (!copy) return fail(copy.error());
            found = std::move(*copy);
        }
        Result<Temporary> temporary = create_temporary(
            OutputFileKeys::write, Landing{std::move(*folder), landing.folder_path, landing.name, std::move(found)});
        if (!temporary) return fail(temporary.error());
        remove_temporary(*temporary);
        return {};
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Status write_output(OutputFile& out, std::span<const unsigned char> bytes) {
    const File& file = out.temporary_.file;
    std::vector<unsigned char>& buffer = out.buffer_;
    if (!file.is_open()) return fail(Error::WriteFailed);
    while (!bytes.empty()) {
        if (buffer.empty() && bytes.size() >= block_size) {
            // A large piece goes out whole.
            return write_all(file, bytes);
        }
        const size_t room = block_size - buffer.size();
        const size_t take = std::min(room, bytes.size());
        buffer.insert(buffer.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        if (buffer.size() == block_size) {
            if (Status s = flush_buffer(file, buffer); !s) return s;
        }
    }
    return {};
}

Status write_output(OutputFile& out, std::string_view text) {
    return write_output(out, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

Status finish_outputs(std::span<OutputFile* const> outputs, size_t& failed) {
    constexpr size_t most = most_placed_together;
    // Each temporary removed: every destination keeps what it held.
    const auto abandon_all = [&] {
        for (OutputFile* out : outputs) {
            remove_temporary(out->temporary_);
            out->buffer_.clear();
        }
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
        Temporary& t = out.temporary_;
        Status done = t.file.is_open() ? flush_buffer(t.file, out.buffer_) : fail(Error::WriteFailed);
        if (done) done = close_written(t.file);
        if (!done) {
            failed = i;
            abandon_all();
            return done;
        }
        if (out.straight_) continue;
        output_of[count] = i;
        temporaries[count++] = &t;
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
