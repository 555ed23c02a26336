#include "base/process_start.hpp"

#include "base/posix.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <vector>

namespace vorlanth {

namespace {

// The null device of Linux: the character device of major number 1, minor number 3.
bool is_null_device(const struct stat& st) {
    return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

// Opens /dev/null with `access` for a standard stream, and makes sure it is the null
// device (a link to it is followed, as the system follows it). It is opened without
// waiting (a named pipe put there would hold the start until someone opened its other end)
// and without becoming the controlling terminal; anything else found there (a named pipe,
// a file, a folder, another device) is NoDevice, as the system names a write-only open of
// a pipe no one reads: a stream on it would read a file's bytes or write into it, and a
// folder would stand as standard output.
Result<int> open_null_device(int access) {
    const int null = ::openat(AT_FDCWD, "/dev/null", access | O_NONBLOCK | O_NOCTTY);
    if (null < 0) {
        // A folder opened for writing, a named pipe no one reads.
        if (errno == EISDIR || errno == ENXIO) return fail(Error::NoDevice);
        return fs::posix::fail_errno();
    }
    struct stat st {};
    Error refused = Error::NoDevice;
    if (::fstat(null, &st) != 0) refused = error_from_errno(errno);
    else if (is_null_device(st)) {
        // Taken back, so that the stream is what a shell's redirection from /dev/null makes.
        const int flags = ::fcntl(null, F_GETFL);
        if (flags != -1 && ::fcntl(null, F_SETFL, flags & ~O_NONBLOCK) == 0) return null;
        refused = error_from_errno(errno);
    }
    ::close(null);
    return fail(refused);
}

}

Status fill_closed_standard_streams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The streams below this one are open, so the open takes this number; dup2 keeps
        // to it all the same. Opened the other way round: the stream stays of no use.
        const Result<int> null = open_null_device(stream == 0 ? O_WRONLY : O_RDONLY);
        if (!null) return fail(null.error());
        if (*null != stream) {
            const int moved = ::dup2(*null, stream);
            const int err = errno;
            ::close(*null);
            if (moved < 0) return fail(error_from_errno(err));
        }
    }
    return {};
}

namespace {

// The descriptors the process was started with, in order; none noted where the list has
// not been read.
struct StartDescriptors {
    bool noted = false;
    std::vector<int> open;
};

StartDescriptors& start_descriptors() {
    static StartDescriptors descriptors;
    return descriptors;
}

}

void note_descriptors_at_start() {
    // (Closed however the list ends: memory that runs out while it grows throws.)
    const std::unique_ptr<DIR, decltype([](DIR* d) { ::closedir(d); })> listing(::opendir("/proc/self/fd"));
    if (listing == nullptr) return;
    std::vector<int> open;
    const int own = ::dirfd(listing.get());
    for (const struct dirent* e; (e = ::readdir(listing.get())) != nullptr;) {
        int n = 0;
        const std::string_view name = e->d_name;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        if (ec == std::errc() && end == name.data() + name.size() && n != own) open.push_back(n);
    }
    std::ranges::sort(open);
    start_descriptors() = {true, std::move(open)};
}

bool open_at_start(int descriptor) {
    const StartDescriptors& d = start_descriptors();
    return !d.noted || std::ranges::binary_search(d.open, descriptor);
}

namespace {

bool absolute(std::string_view path) { return path.starts_with('/'); }

// Calls `f` on each entry of a list separated by ':', empty ones too; stops where `f` says
// false, and says whether it went to the end.
template <class F>
bool each_entry(std::string_view list, F&& f) {
    for (size_t at = 0;;) {
        const size_t end = std::min(list.find(':', at), list.size());
        if (!f(list.substr(at, end - at))) return false;
        if (end == list.size()) return true;
        at = end + 1;
    }
}

}

std::optional<std::string> without_relative_paths(std::string_view value, bool list) {
    if (!list) return absolute(value) ? std::nullopt : std::optional<std::string>(std::string());
    // Nothing is made for a list that keeps every entry.
    if (each_entry(value, absolute)) return std::nullopt;
    std::string kept;
    each_entry(value, [&](std::string_view entry) {
        if (absolute(entry)) kept.append(kept.empty() ? "" : ":").append(entry);
        return true;
    });
    return kept;
}

void remove_relative_xdg_paths() {
    for (const XdgVariable& v : xdg_variables) {
        const char* value = std::getenv(v.name);
        if (value == nullptr) continue;
        const std::optional<std::string> kept = without_relative_paths(value, v.list);
        if (!kept) continue;
        if (kept->empty()) ::unsetenv(v.name);
        else if (::setenv(v.name, kept->c_str(), 1) != 0) throw std::bad_alloc();
    }
}

}
