#include "base/output_file.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlanth::fs {

namespace {

constexpr size_t block_size = 64 * 1024;

// The temporaries not yet renamed or removed, for the ways out that skip destructors:
// std::exit and the signals that end the process. Plain data only, so that a signal
// handler can read it: a slot is filled first and then marked used.
struct Unfinished {
    std::atomic<bool> used{false};
    int folder = -1;
    char name[32] = {};
};
std::array<Unfinished, 8> unfinished;

void remove_unfinished() {
    for (Unfinished& u : unfinished) {
        if (u.used.exchange(false)) ::unlinkat(u.folder, u.name, 0);
    }
}

void on_exit() { remove_unfinished(); }

void on_signal(int sig) {
    remove_unfinished();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Sets up the clean-up at exit and on the ending signals once; a signal the process
// ignores, or handles itself, is left as it is.
void prepare_clean_up() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    std::atexit(on_exit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction now {};
        now.sa_handler = on_signal;
        sigemptyset(&now.sa_mask);
        ::sigaction(sig, &now, nullptr);
    }
}

int remember(int folder, const std::string& name) {
    if (name.size() >= sizeof Unfinished::name) return -1;
    prepare_clean_up();
    for (size_t i = 0; i < unfinished.size(); ++i) {
        Unfinished& u = unfinished[i];
        if (u.used.load()) continue;
        u.folder = folder;
        std::memcpy(u.name, name.c_str(), name.size() + 1);
        u.used.store(true);
        return static_cast<int>(i);
    }
    return -1;  // not listed: only the ways out with destructors remove it
}

void forget(int& slot) {
    if (slot >= 0) unfinished[static_cast<size_t>(slot)].used.store(false);
    slot = -1;
}

Error write_error(int errno_value) {
    const Error e = error_from_errno(errno_value);
    return e == Error::Unexpected ? Error::WriteFailed : e;
}

Status flush_buffer(OutputFile& out) {
    Status written = write_all(out.file, out.buffer);
    out.buffer.clear();
    return written;
}

// The destination, or for a link to a file, the file it leads to, so that the link
// stays a link.
Result<std::string> resolved_destination(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;  // a link to nowhere is written through below
    std::string resolved;
    try {
        resolved = real;
    } catch (const std::bad_alloc&) {
        std::free(real);
        return fail(Error::OutOfMemory);
    }
    std::free(real);
    return resolved;
}

// A destination that cannot be replaced is written straight.
Result<OutputFile> open_straight(const std::string& path) {
    const int h = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (h < 0) return fail(write_error(errno));
    OutputFile out;
    out.file = File(h);
    return out;
}

// The output's file: the destination itself when it cannot be replaced, else a new
// temporary beside it. Throws bad_alloc when memory runs out.
Result<OutputFile> open_output(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
        if (!S_ISREG(st.st_mode)) return open_straight(path);
    } else if (errno != ENOENT) {
        return fail(error_from_errno(errno));
    } else {
        struct stat link {};
        // A link to nowhere: the file is made where it leads, as a plain create would.
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            const int h = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (h < 0) return fail(write_error(errno));
            OutputFile out;
            out.file = File(h);
            return out;
        }
    }

    OutputFile out;
    const std::string_view folder_path = parent_path(path);
    const std::string_view name = base_name(path);
    if (name.empty() || name == "." || name == "..") return fail(Error::IsDir);
    auto folder = open_dir(cwd(), folder_path.empty() ? std::string_view(".") : folder_path);
    if (!folder) return fail(folder.error());
    out.folder = std::move(*folder);
    out.destination = std::string(name);
    for (int attempt = 0;; ++attempt) {
        std::string temporary = "." + temporary_name() + ".part";
        // Listed before it exists, so that no moment is left in which an ending signal
        // would leave it behind.
        out.slot = remember(out.folder.handle, temporary);
        const int h = ::openat(out.folder.handle, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (h >= 0) {
            out.file = File(h);
            out.temporary = std::move(temporary);
            break;
        }
        const int err = errno;
        forget(out.slot);
        if ((err == EEXIST || err == EBUSY) && attempt < 100) continue;
        return fail(write_error(err));
    }
    return out;
}

}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file(std::move(other.file)),
      folder(std::move(other.folder)),
      temporary(std::move(other.temporary)),
      destination(std::move(other.destination)),
      buffer(std::move(other.buffer)),
      slot(other.slot) {
    other.slot = -1;
    other.temporary.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        abandon_output(*this);
        file = std::move(other.file);
        folder = std::move(other.folder);
        temporary = std::move(other.temporary);
        destination = std::move(other.destination);
        buffer = std::move(other.buffer);
        slot = other.slot;
        other.slot = -1;
        other.temporary.clear();
    }
    return *this;
}

OutputFile::~OutputFile() { abandon_output(*this); }

Result<OutputFile> create_output(std::string_view path_view) {
    if (path_view.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path_view.empty()) return fail(Error::FileNotFound);
    try {
        Result<std::string> path = resolved_destination(std::string(path_view));
        if (!path) return fail(path.error());
        Result<OutputFile> out = open_output(*path);
        // Every output's buffer is made here, so that no write needs memory.
        if (out) out->buffer.reserve(block_size);
        return out;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Status write_output(OutputFile& out, std::span<const unsigned char> bytes) {
    if (!out.file.is_open()) return fail(Error::WriteFailed);
    while (!bytes.empty()) {
        if (out.buffer.empty() && bytes.size() >= block_size) {
            // A large piece goes out whole.
            return write_all(out.file, bytes);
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
    if (!out.file.is_open()) return fail(Error::WriteFailed);
    Status done = flush_buffer(out);
    const bool replacing = !out.temporary.empty();
    const Status closed = close_written(out.file);
    if (done) done = closed;
    if (done && replacing &&
        ::renameat(out.folder.handle, out.temporary.c_str(), out.folder.handle, out.destination.c_str()) != 0)
        done = fail(error_from_errno(errno));
    if (!done) {
        abandon_output(out);
        return done;
    }
    forget(out.slot);
    out.temporary.clear();
    return {};
}

void abandon_output(OutputFile& out) {
    close_file(out.file);
    if (!out.temporary.empty() && out.folder.is_open()) ::unlinkat(out.folder.handle, out.temporary.c_str(), 0);
    forget(out.slot);
    out.temporary.clear();
    out.buffer.clear();
}

}
