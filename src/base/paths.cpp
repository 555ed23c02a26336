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
        if (target.empty()) return fail(Error::FileNotFound);
        if (target.front() == '/') current = std::move(target);
        else current = join_path(parent_path(current), target);
    }
    return fail(Error::SymLinkLoop);
}

Result<std::string> read_link(const Dir& at, std::string_view name) {
    auto p = terminated(name);
    if (!p) return fail(p.error());
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(at.handle, p->c_str(), text, sizeof text);
    if (n < 0) return fail_errno();
    if (static_cast<size_t>(n) >= sizeof text) return fail(Error::NameTooLong);
    return std::string(text, static_cast<size_t>(n));
}

Result<std::string> resolved_path(std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    char* real = ::realpath(p->c_str(), nullptr);
    if (real == nullptr) return fail_errno();
    struct Freed {
        char* text;
        ~Freed() { std::free(text); }
    } freed{real};
    return std::string(real);
}

namespace {

// Adds the names of `path` to `names`, the first one last (taken first).
void push_names(std::vector<std::string>& names, std::string_view path) {
    const size_t first = names.size();
    while (!path.empty()) {
        const size_t slash = path.find('/');
        names.emplace_back(path.substr(0, slash));
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    std::reverse(names.begin() + static_cast<std::ptrdiff_t>(first), names.end());
}

}

Result<std::string> landing_path(std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    std::string done;  // the absolute path walked so far, without a final "/": "" is the root
    if (p->front() != '/') {
        Result<std::string> here = resolved_path(".");
        if (!here) return fail(here.error());
        if (*here != "/") done = std::move(*here);
    }
    std::vector<std::string> names;  // the names still to walk, the next one last
    push_names(names, *p);
    bool there = true;  // whether `done` exists: below a name that is not there, none is
    int links = 0;
    while (!names.empty()) {
        std::string name = std::move(names.back());
        names.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!there) return fail(Error::FileNotFound);
            done.resize(done.rfind('/') == std::string::npos ? 0 : done.rfind('/'));
            continue;
        }
        std::string next = done + "/" + name;
        if (there) {
            struct stat st {};
            if (::lstat(next.c_str(), &st) != 0) {
                if (errno != ENOENT) return fail_errno();
                there = false;
            } else if (S_ISLNK(st.st_mode)) {
                if (++links > 40) return fail(Error::SymLinkLoop);
                Result<std::string> text = read_link(cwd(), next);
                if (!text) return fail(text.error());
                if (text->empty()) return fail(Error::FileNotFound);
                if (text->front() == '/') done.clear();
                push_names(names, *text);
                continue;
            }
        }
        done = std::move(next);
    }
    if (done.empty()) return std::string(1, '/');
    return done;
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
