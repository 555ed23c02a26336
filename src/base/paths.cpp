#include "base/paths.hpp"

#include "base/posix.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace vorlanth::fs {

using posix::fail_errno;
using posix::terminated;

namespace {

constexpr int most_links = 40;

// Whether a path names a folder by its form: it ends in "/", or its last name is "." or "..".
bool folder_form(std::string_view path) {
    if (path.ends_with('/')) return true;
    const std::string_view last = base_name(path);
    return last == "." || last == "..";
}

// Puts the names of `path` on `to_go`, the first last (as a stack takes them); empty
// names ("a//b") are none.
void push_names(std::vector<std::string>& to_go, std::string_view path) {
    size_t end = path.size();
    while (end > 0) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        if (end > begin) to_go.emplace_back(path.substr(begin, end - begin));
        if (slash == std::string_view::npos) break;
        end = slash;
    }
}

FileId id_from(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// A second handle of an open file or folder; AT_FDCWD (the current folder) is opened by "."
// with `flags`.
Result<int> duplicate(int handle, int flags) {
    const int h = handle == AT_FDCWD ? ::openat(AT_FDCWD, ".", flags | O_DIRECTORY | O_CLOEXEC)
                                     : ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (h < 0) return fail_errno();
    return h;
}

}

Result<Lookups::Place> Lookups::start(const Dir& at) {
    struct stat st {};
    if (::fstatat(at.handle, "", &st, AT_EMPTY_PATH) != 0) return fail_errno();
    return Place{at.handle, id_from(st)};
}

Result<Lookups::Place> Lookups::root() {
    // Known by no folder: "/" is the same from everywhere.
    for (const auto& l : looked_)
        if (l->folder == FileId{} && l->name == "/") return Place{l->held.handle, l->id};
    auto looked = std::make_unique<Looked>();
    looked->name.push_back('/');  // (an assignment of "/" makes GCC 12 warn of an overlapping copy)
    looked->kind = EntryKind::folder;
    looked->held = File(::openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!looked->held.is_open() || ::fstat(looked->held.handle, &st) != 0) return fail_errno();
    looked->id = id_from(st);
    looked_.push_back(std::move(looked));
    return Place{looked_.back()->held.handle, looked_.back()->id};
}

Result<const Lookups::Looked*> Lookups::look(Place folder, std::string_view name) {
    for (const auto& l : looked_)
        if (l->folder == folder.id && l->name == name) return l.get();
    auto looked = std::make_unique<Looked>();
    looked->folder = folder.id;
    looked->name = std::string(name);
    // One look: the kind and the handle come from one open of the name, a link not followed.
    const int h = ::openat(folder.handle, looked->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (h < 0) {
        if (errno != ENOENT) return fail_errno();
    } else {
        looked->held = File(h);
        struct stat st {};
        if (::fstat(h, &st) != 0) return fail_errno();
        looked->id = id_from(st);
        if (S_ISLNK(st.st_mode)) {
            looked->kind = EntryKind::link;
            std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(h, "", target.data(), target.size());
            if (n < 0) return fail_errno();
            target.resize(static_cast<size_t>(n));
            looked->target = std::move(target);
        } else if (S_ISDIR(st.st_mode)) {
            looked->kind = EntryKind::folder;
        } else if (S_ISREG(st.st_mode)) {
            looked->kind = EntryKind::file;
        }
    }
    looked_.push_back(std::move(looked));
    return looked_.back().get();
}

Result<Lookups::Place> Lookups::walk(Place from, std::string_view path, int& links) {
    std::vector<std::string> to_go;
    push_names(to_go, path);
    Place at = from;
    if (path.starts_with('/')) {
        const Result<Place> r = root();
        if (!r) return fail(r.error());
        at = *r;
    }
    while (!to_go.empty()) {
        const std::string name = std::move(to_go.back());
        to_go.pop_back();
        if (name == ".") continue;
        const Result<const Looked*> looked = look(at, name);
        if (!looked) return fail(looked.error());
        const Looked& l = **looked;
        if (!l.held.is_open()) return fail(Error::FileNotFound);
        if (l.kind == EntryKind::folder) {
            at = Place{l.held.handle, l.id};
            continue;
        }
        if (l.kind != EntryKind::link) return fail(Error::NotDir);
        if (++links > most_links) return fail(Error::SymLinkLoop);
        if (l.target.empty()) return fail(Error::FileNotFound);
        // A relative target goes on from the link's own folder, where the walk stands.
        push_names(to_go, l.target);
        if (l.target.front() == '/') {
            const Result<Place> r = root();
            if (!r) return fail(r.error());
            at = *r;
        }
    }
    return at;
}

Result<Lookups::Reached> Lookups::reach(const Dir& at, std::string_view path, bool& names_folder) {
    names_folder = false;
    Result<std::string> p = terminated(path);
    if (!p) return fail(p.error());
    const Result<Place> from = start(at);
    if (!from) return fail(from.error());
    std::string text = std::move(*p);
    int links = 0;
    for (;;) {
        if (folder_form(text)) {
            names_folder = true;
            const Result<Place> folder = walk(*from, text, links);
            if (!folder) return fail(folder.error());
            return Reached{*folder, std::move(text), {}, nullptr};
        }
        const std::string_view folder_path = parent_path(text);
        const Result<Place> folder = walk(*from, folder_path, links);
        if (!folder) return fail(folder.error());
        const std::string_view name = base_name(text);
        const Result<const Looked*> looked = look(*folder, name);
        if (!looked) return fail(looked.error());
        if ((*looked)->kind != EntryKind::link)
            return Reached{*folder, std::string(folder_path), std::string(name), *looked};
        // A link at the end: the path goes on as its target, the text of a relative one
        // from the link's folder.
        if (++links > most_links) return fail(Error::SymLinkLoop);
        std::string_view target = (*looked)->target;
        // "dir/" names what "dir" names.
        while (target.size() > 1 && target.back() == '/') target.remove_suffix(1);
        if (target.empty()) return fail(Error::FileNotFound);
        text = target.front() == '/' ? std::string(target) : join_path(folder_path, target);
    }
}

Result<Landing> Lookups::land(const Dir& at, std::string_view path) {
    bool names_folder = false;
    Result<Reached> reached = reach(at, path, names_folder);
    if (names_folder) {
        if (!reached && reached.error() != Error::FileNotFound) return fail(reached.error());
        return fail(Error::IsDir);
    }
    if (!reached) return fail(reached.error());
    Landing landing;
    // Opened to be read too, as open_dir opens a folder (a flush of its entries needs it).
    const int folder = ::openat(reached->folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail_errno();
    landing.folder = Dir(folder);
    landing.folder_path = std::move(reached->folder_path);
    landing.name = std::move(reached->name);
    if (reached->looked->held.is_open()) {
        const Result<int> found = duplicate(reached->looked->held.handle, O_PATH);
        if (!found) return fail(found.error());
        landing.found = File(*found);
    }
    return landing;
}

Result<Dir> Lookups::hold_dir(const Dir& at, std::string_view path) {
    Result<std::string> p = terminated(path);
    if (!p) return fail(p.error());
    const Result<Place> from = start(at);
    if (!from) return fail(from.error());
    int links = 0;
    const Result<Place> folder = walk(*from, *p, links);
    if (!folder) return fail(folder.error());
    const Result<int> held = duplicate(folder->handle, O_PATH);
    if (!held) return fail(held.error());
    return Dir(*held);
}

Result<Stamp> Lookups::stamp_of(const Dir& at, std::string_view path) {
    bool names_folder = false;
    const Result<Reached> reached = reach(at, path, names_folder);
    if (!reached) {
        if (reached.error() == Error::FileNotFound) return Stamp{};
        return fail(reached.error());
    }
    const int h = names_folder ? reached->folder.handle : reached->looked->held.handle;
    if (h == -1) return Stamp{};
    struct stat st {};
    if (::fstatat(h, "", &st, AT_EMPTY_PATH) != 0) return fail_errno();
    return stamp_from(st);
}

Result<File> Lookups::open_file(const Dir& at, std::string_view path) {
    bool names_folder = false;
    const Result<Reached> reached = reach(at, path, names_folder);
    if (!reached) return fail(reached.error());
    // Opened as a file would be, without blocking on a named pipe, so that a folder or a
    // pipe fails as fs::open_file says.
    constexpr int read_flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (names_folder) {
        const File folder(::openat(reached->folder.handle, ".", read_flags | O_DIRECTORY));
        if (!folder.is_open()) return fail_errno();
        return fail(Error::IsDir);
    }
    const Looked& found = *reached->looked;
    if (!found.held.is_open()) return fail(Error::FileNotFound);
    // The links on the path were followed by the looks: the name itself is no link, and one
    // put there since is not followed.
    File file(::openat(reached->folder.handle, reached->name.c_str(), read_flags | O_NOFOLLOW));
    if (!file.is_open()) return fail(errno == ELOOP ? Error::PathAlreadyExists : error_from_errno(errno));
    struct stat st {};
    if (::fstat(file.handle, &st) != 0) return fail_errno();
    if (id_from(st) != found.id) return fail(Error::PathAlreadyExists);
    if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
    if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    const int flags = ::fcntl(file.handle, F_GETFL);
    if (flags < 0 || ::fcntl(file.handle, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail_errno();
    return file;
}

Result<std::vector<unsigned char>> Lookups::read_file(const Dir& at, std::string_view path, size_t limit) {
    const Result<File> file = open_file(at, path);
    if (!file) return fail(file.error());
    return read_to_end(*file, limit);
}

Result<Landing> land(const Dir& at, std::string_view path) {
    Lookups once;
    return once.land(at, path);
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
