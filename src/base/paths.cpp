#include "base/paths.hpp"

#include "base/posix.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlanth::fs {

using posix::fail_errno;
using posix::terminated;

namespace {

// The path of the file that `path` stands for: a link is followed (a relative target is
// taken from the link's own folder, "dir/" as "dir") until a name that is no link, which
// need not exist. SymLinkLoop after 40 links.
Result<std::string> final_path(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    std::string current = std::move(*p);
    for (int hop = 0; hop <= 40; ++hop) {
        struct stat st {};
        if (::fstatat(at.handle, current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return current;
            return fail_errno();
        }
        if (!S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(at.handle, current.c_str(), target.data(), target.size());
        if (n < 0) return fail_errno();
        target.resize(static_cast<size_t>(n));
        // "dir/" names what "dir" names.
        while (target.size() > 1 && target.back() == '/') target.pop_back();
        if (target.empty()) return fail(Error::FileNotFound);
        if (target.front() == '/') current = std::move(target);
        else current = join_path(parent_path(current), target);
    }
    return fail(Error::SymLinkLoop);
}

}

Result<Landing> land(const Dir& at, std::string_view path) {
    Result<std::string> file = final_path(at, path);
    if (!file) return fail(file.error());
    const std::string_view name = base_name(*file);
    if (name.empty() || name == "." || name == "..") return fail(Error::IsDir);
    const std::string_view folder_path = parent_path(*file);
    Result<Dir> folder = open_dir(at, folder_path.empty() ? std::string_view(".") : folder_path);
    if (!folder) return fail(folder.error());
    return Landing{std::move(*folder), std::string(folder_path), std::string(name)};
}

std::string join_path(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string_view parent_path(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string_view base_name(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return path;
    return path.substr(slash + 1);
}

}
