#include "base/process_start.hpp"

#include "base/posix.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace vorlanth {

Status fill_closed_standard_streams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The streams below this one are open, so the open takes this number; dup2 keeps
        // to it all the same. Opened the other way round: the stream stays of no use.
        const int null = ::openat(AT_FDCWD, "/dev/null", stream == 0 ? O_WRONLY : O_RDONLY);
        if (null < 0) return fs::posix::fail_errno();
        if (null != stream) {
            const int moved = ::dup2(null, stream);
            const int err = errno;
            ::close(null);
            if (moved < 0) return fail(error_from_errno(err));
        }
    }
    return {};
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
