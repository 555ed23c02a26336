#include "base/paths.hpp"

#include "base/posix.hpp"
#include "base/process_start.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorlanth::fs {

using posix::fail_errno;
using posix::check_path;

namespace {

// A name still to walk, as the system walks a path: whether a "/" follows it (it must then
// be a folder) and whether it comes from a link's text.
struct Step {
    std::string name;
    bool slash = false;
    bool from_link = false;
};

// Puts the names of `text` on `to_go`, the first last (as a stack takes them); empty names
// ("a//b") are none. Its last name is followed by "/" where the text ends in one, or where
// `slash` says that what the text stands in for was.
void push_steps(std::vector<Step>& to_go, std::string_view text, bool slash, bool from_link) {
    bool last = true;
    size_t end = text.size();
    while (end > 0) {
        const size_t cut = text.rfind('/', end - 1);
        const size_t begin = cut == std::string_view::npos ? 0 : cut + 1;
        if (end > begin) {
            to_go.push_back({std::string(text.substr(begin, end - begin)), last && (slash || end < text.size()), from_link});
            last = false;
        }
        if (cut == std::string_view::npos) break;
        end = cut;
    }
}

// What the system tells of an open handle, with the mount it was reached on.
struct Seen {
    unsigned long long mount = 0, device = 0, inode = 0, links = 0;
    unsigned type = 0;  // S_IFMT bits
    Stamp stamp;
};

Result<Seen> see(int handle) {
    struct statx sx {};
    if (::statx(handle, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return fail_errno();
    Seen s;
    // A kernel without mount ids (before 5.8) leaves them 0: folders are then told apart
    // by their device and inode alone.
    s.mount = (sx.stx_mask & STATX_MNT_ID) != 0 ? sx.stx_mnt_id : 0;
    s.device = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
    s.inode = sx.stx_ino;
    s.links = sx.stx_nlink;
    s.type = sx.stx_mode & S_IFMT;
    s.stamp = Stamp{.exists = true,
                    .regular = S_ISREG(sx.stx_mode),
                    .folder = S_ISDIR(sx.stx_mode),
                    .device = s.device,
                    .inode = s.inode,
                    .size = static_cast<long long>(sx.stx_size),
                    .written_ns = static_cast<long long>(sx.stx_mtime.tv_sec) * 1000000000LL + sx.stx_mtime.tv_nsec};
    return s;
}

EntryKind kind_of(unsigned type) {
    if (type == S_IFDIR) return EntryKind::folder;
    if (type == S_IFREG) return EntryKind::file;
    if (type == S_IFLNK) return EntryKind::link;
    return EntryKind::other;
}

Dir as_dir(File&& file) {
    Dir dir(file.handle);
    file.handle = -1;
    return dir;
}

// The text of the link held by `handle`.
Result<std::string> link_text(int handle, long long size) {
    std::string text(static_cast<size_t>(size > 0 ? size : 0) + PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(handle, "", text.data(), text.size());
    if (n < 0) return fail_errno();
    text.resize(static_cast<size_t>(n));
    return text;
}

// Whether the link held by `handle` lives on /proc, whose links the system follows to the
// thing they stand for, which their text only describes ("pipe:[12]", "/x (deleted)").
bool on_proc(int handle) {
    struct statfs fs {};
    return ::fstatfs(handle, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

}

Lookups::Lookups() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) bound_ = held_under(limit.rlim_cur);
}

size_t Lookups::held_under(unsigned long long limit) {
    const unsigned long long left = limit > kept_for_the_run ? limit - kept_for_the_run : 0;
    return static_cast<size_t>(std::clamp<unsigned long long>(left, least_held, most_held));
}

// A handle from `open` (a call that gives one, or -1 with errno set). Where the process has
// no descriptor left, the names let go of the handles they hold, the one used least recently
// first and never that of `keep` (the folder a walk stands in), until the call gets one or
// none is left to let go.
template <class Open>
int Lookups::fresh_handle(Open&& open, const Looked* keep) {
    for (;;) {
        const int h = open();
        if (h >= 0 || (errno != EMFILE && errno != ENFILE)) return h;
        const auto victim = std::ranges::find_if(held_, [&](const Looked* l) { return l != keep; });
        if (victim == held_.end()) return h;
        (*victim)->held = File();
        held_.erase(victim);
    }
}

// A second handle, held by its place, of an open folder or file; AT_FDCWD (the current
// folder) is opened by ".".
Result<int> Lookups::hold_again(int handle, const Looked* keep) {
    const int h = fresh_handle(
        [&] {
            return handle == AT_FDCWD ? ::openat(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                      : ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
        },
        keep);
    if (h < 0) return fail_errno();
    return h;
}

size_t Lookups::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.name);
    for (const unsigned long long v : {k.folder.mount, k.folder.device, k.folder.inode})
        h = (h ^ std::hash<unsigned long long>{}(v)) * 0x100000001b3ull;
    return h;
}

void Lookups::hold(Looked& looked, File handle, const Looked* keep) {
    // The list's node first: memory that runs out leaves the look holding nothing.
    held_.push_back(&looked);
    looked.in_held = std::prev(held_.end());
    looked.held = std::move(handle);
    // Beyond the bound, the handle used least recently goes; not the folder the walk
    // stands in, nor this one.
    while (held_.size() > bound_) {
        auto victim = held_.begin();
        while (*victim == keep || *victim == &looked) ++victim;
        (*victim)->held = File();
        held_.erase(victim);
    }
}

// The handle of the folder (or thing reached through /proc) `looked`, the name `name` of
// the folder `in`: the one held, else opened again by its name, where it must be what the
// look found.
Result<int> Lookups::handle_of(Looked& looked, At& in, std::string_view name) {
    if (looked.held.is_open()) {
        held_.splice(held_.end(), held_, looked.in_held);
        return looked.held.handle;
    }
    const std::string n(name);
    const int flags = O_PATH | O_CLOEXEC | (looked.through_proc ? 0 : O_NOFOLLOW);
    File again(fresh_handle([&] { return ::openat(in.handle, n.c_str(), flags); }, in.looked));
    if (!again.is_open()) return fail(errno == ENOENT ? Error::PathAlreadyExists : error_from_errno(errno));
    const Result<Seen> seen = see(again.handle);
    if (!seen) return fail(seen.error());
    if (Place{seen->mount, seen->device, seen->inode} != looked.place) return fail(Error::PathAlreadyExists);
    hold(looked, std::move(again), in.looked);
    return looked.held.handle;
}

Result<Lookups::At> Lookups::root(const At* keep) {
    // Known by no folder: "/" is the same from everywhere.
    auto [it, added] = looked_.try_emplace(Key{Place{}, std::string(1, '/')});
    Looked& looked = it->second;
    if (added) {
        Undo undo{looked_, it};
        File h(fresh_handle([] { return ::openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC); },
                            keep ? keep->looked : nullptr));
        const Result<Seen> seen = h.is_open() ? see(h.handle) : fail_errno();
        if (!seen) return fail(seen.error());
        looked.exists = true;
        looked.kind = EntryKind::folder;
        looked.place = {seen->mount, seen->device, seen->inode};
        looked.stamp = seen->stamp;
        hold(looked, std::move(h), keep ? keep->looked : nullptr);
        undo.done = true;
    }
    At from{AT_FDCWD, {}, nullptr};
    const Result<int> h = handle_of(looked, from, "/");
    if (!h) return fail(h.error());
    return At{*h, looked.place, &looked};
}

Result<Lookups::Looked*> Lookups::look(At& in, std::string_view name, File* fresh) {
    auto [it, added] = looked_.try_emplace(Key{in.place, std::string(name)});
    Looked& looked = it->second;
    if (!added) {
        if (looked.held.is_open() || (looked.exists && (looked.kind == EntryKind::folder || looked.through_proc))) {
            const Result<int> h = handle_of(looked, in, name);
            if (!h) return fail(h.error());
        }
        return &looked;
    }
    // A look that fails leaves nothing behind: the name is looked at again next time.
    Undo undo{looked_, it};
    // One look: the kind and the handle come from one open of the name, a link not followed.
    const char* const name_there = it->first.name.c_str();
    File h(fresh_handle([&] { return ::openat(in.handle, name_there, O_PATH | O_NOFOLLOW | O_CLOEXEC); }, in.looked));
    if (!h.is_open()) {
        if (errno != ENOENT) return fail_errno();
        looked.barred = handed_over(in, it->first.name) == false;
        undo.done = true;
        return &looked;
    }
    Result<Seen> seen = see(h.handle);
    if (!seen) return fail(seen.error());
    looked.exists = true;
    if (seen->type == S_IFLNK) {
        Result<std::string> text = link_text(h.handle, seen->stamp.size);
        if (!text) return fail(text.error());
        looked.target = std::move(*text);
        if (on_proc(h.handle)) {
            // One of the process's own descriptors that it was not started with is a handle
            // of the run's, which no path the user gave can mean: nothing is there, as
            // nothing was when the shell looked.
            if (handed_over(in, it->first.name) == false) {
                looked.exists = false;
                looked.barred = true;
                looked.target.clear();
                undo.done = true;
                return &looked;
            }
            // The system follows it, to what it stands for.
            h = File(fresh_handle([&] { return ::openat(in.handle, name_there, O_PATH | O_CLOEXEC); }, in.looked));
            if (!h.is_open()) return fail_errno();
            seen = see(h.handle);
            if (!seen) return fail(seen.error());
            looked.through_proc = true;
        }
    }
    looked.kind = kind_of(seen->type);
    looked.place = {seen->mount, seen->device, seen->inode};
    looked.stamp = seen->stamp;
    looked.links_to_it = seen->links;
    if (looked.kind == EntryKind::folder || looked.through_proc) {
        if (fresh != nullptr) {
            const Result<int> copy = hold_again(h.handle, in.looked);
            if (!copy) return fail(copy.error());
            *fresh = File(*copy);
        }
        hold(looked, std::move(h), in.looked);
    } else if (fresh != nullptr && looked.kind != EntryKind::link) {
        *fresh = std::move(h);
    }
    undo.done = true;
    return &looked;
}

// Whether the name `name` of the folder `folder` is a descriptor the process was started
// with, where the folder is the process's own folder of descriptors (/proc/self/fd or
// /proc/thread-self/fd): none for any other name.
std::optional<bool> Lookups::handed_over(const At& folder, std::string_view name) {
    if (!own_descriptors_) {
        own_descriptors_.emplace();
        for (const char* path : {"/proc/self/fd", "/proc/thread-self/fd"}) {
            const File h(fresh_handle([&] { return ::openat(AT_FDCWD, path, O_PATH | O_DIRECTORY | O_CLOEXEC); },
                                      folder.looked));
            if (const Result<Seen> seen = h.is_open() ? see(h.handle) : fail_errno())
                own_descriptors_->push_back({seen->mount, seen->device, seen->inode});
        }
    }
    if (std::ranges::find(*own_descriptors_, folder.place) == own_descriptors_->end()) return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return open_at_start(n);
}

// The walk: the names of the path one by one from `at` (or "/"), each looked up in the
// folder the walk stands in, a link's text taking its place, as the system walks a path
// for open(): with `create`, a last name followed by "/" is IsDir, as O_CREAT makes it.
Result<Lookups::End> Lookups::walk(const Dir& at, std::string_view path, Walk how) {
    if (Status s = check_path(path); !s) return fail(s.error());
    if (path.size() >= longest_path) return fail(Error::NameTooLong);
    At here{at.handle, {}, nullptr};
    {
        const Result<Seen> seen = see(at.handle);
        if (!seen) return fail(seen.error());
        here.place = {seen->mount, seen->device, seen->inode};
    }
    std::vector<Step> to_go;
    push_steps(to_go, path, false, false);
    if (path.starts_with('/')) {
        Result<At> r = root(nullptr);
        if (!r) return fail(r.error());
        here = *r;
    }
    // The path as the user would read it, a link at its end replaced by its text: the
    // folder's path of the landing.
    std::string shown(path);
    int links = 0;
    End end;
    // The walk ends in `here`: at its name `name` (as looked up), or at `here` itself.
    const auto ends = [&](std::string_view name, Looked* last) -> Result<End> {
        const Result<int> h = hold_again(here.handle, here.looked);
        if (!h) return fail(h.error());
        end.folder = Dir(*h);
        end.name = std::string(name);
        end.last = last;
        if (!name.empty()) end.folder_path = std::string(parent_path(shown));
        else end.folder_path = shown;
        return std::move(end);
    };
    while (!to_go.empty()) {
        Step step = std::move(to_go.back());
        to_go.pop_back();
        const bool last = to_go.empty();
        if (step.name == ".") {
            if (last) return ends({}, nullptr);
            continue;
        }
        if (last && step.slash && how == Walk::create && step.name != "..") {
            // O_CREAT refuses a name that must be a folder, once the folder it is in is there.
            return fail(Error::IsDir);
        }
        File* fresh = last ? &end.fresh : nullptr;
        Result<Looked*> found = look(here, step.name, fresh);
        if (!found) return fail(found.error());
        Looked* looked = *found;
        if (!looked->exists && how == Walk::make && !step.from_link && step.name != ".." && !looked->barred) {
            // Made, as make_path makes it (a name taken meanwhile is taken as it is), and
            // looked at anew.
            if (::mkdirat(here.handle, step.name.c_str(), 0777) != 0 && errno != EEXIST) return fail_errno();
            looked_.erase(Key{here.place, step.name});
            found = look(here, step.name, fresh);
            if (!found) return fail(found.error());
            looked = *found;
        }
        if (!looked->exists) {
            // A descriptor the process was not started with takes no file, as the system's
            // folder of descriptors takes none: there is nothing there for the user.
            if (last && how != Walk::make && !looked->barred) return ends(step.name, looked);
            return fail(Error::FileNotFound);
        }
        if (looked->kind == EntryKind::link) {
            if (++links > most_links) return fail(Error::SymLinkLoop);
            const std::string_view text = looked->target;
            if (text.empty()) return fail(Error::FileNotFound);
            // A link at the end: the path reads as its text from here on. A text ending in
            // "/" makes its last name one that must be a folder, as the path's own "/" does.
            if (last) shown = text.front() == '/' ? std::string(text) : join_path(parent_path(shown), text);
            push_steps(to_go, text, step.slash, true);
            if (text.front() == '/') {
                Result<At> r = root(&here);
                if (!r) return fail(r.error());
                here = *r;
            }
            continue;
        }
        if (looked->through_proc && ++links > most_links) return fail(Error::SymLinkLoop);
        if (looked->kind == EntryKind::folder) {
            if (last && step.name != "..") return ends(step.name, looked);
            const Result<int> h = handle_of(*looked, here, step.name);
            if (!h) return fail(h.error());
            here = At{*h, looked->place, looked};
            if (last) return ends({}, nullptr);
            continue;
        }
        if (!last || step.slash) return fail(Error::NotDir);
        return ends(step.name, looked);
    }
    return ends({}, nullptr);
}

// A file reached through a link of /proc lands at the name the system shows for it, where
// that name holds it still; else on no name.
Result<Landing> Lookups::land_through_proc(End& end) {
    Looked& thing = *end.last;
    if (thing.kind == EntryKind::folder) return fail(Error::IsDir);
    // The thing's own handle, before any other walk can close the one the names hold.
    File itself = std::move(end.fresh);
    if (!itself.is_open()) {
        At in{end.folder.handle, {}, nullptr};
        const Result<int> h = handle_of(thing, in, end.name);
        if (!h) return fail(h.error());
        const Result<int> copy = hold_again(*h, &thing);
        if (!copy) return fail(copy.error());
        itself = File(*copy);
    }
    Landing landing;
    if (thing.links_to_it > 0 && thing.target.starts_with('/')) {
        Result<End> named = walk(cwd(), thing.target, Walk::create);
        if (named && named->last != nullptr && named->last->exists && !named->last->through_proc &&
            named->last->place == thing.place) {
            landing.folder = std::move(named->folder);
            landing.folder_path = std::move(named->folder_path);
            landing.name = std::move(named->name);
            landing.found = std::move(named->fresh);
            if (landing.found.is_open()) return landing;
            File again(fresh_handle(
                [&] { return ::openat(landing.folder.handle, landing.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); },
                nullptr));
            const Result<Seen> seen = again.is_open() ? see(again.handle) : fail_errno();
            if (seen && Place{seen->mount, seen->device, seen->inode} == thing.place) {
                landing.found = std::move(again);
                return landing;
            }
            landing = Landing{};
        }
    }
    // What the system shows is no name that holds it: the file itself, with no name.
    landing.found = std::move(itself);
    return landing;
}

Result<Landing> Lookups::land(const Dir& at, std::string_view path) {
    Result<End> end = walk(at, path, Walk::create);
    if (!end) return fail(end.error());
    if (end->last == nullptr) return fail(Error::IsDir);
    Looked& last = *end->last;
    if (last.through_proc) return land_through_proc(*end);
    Landing landing;
    landing.folder = std::move(end->folder);
    landing.folder_path = std::move(end->folder_path);
    landing.name = std::move(end->name);
    if (!last.exists) return landing;
    if (end->fresh.is_open()) {
        landing.found = std::move(end->fresh);
        return landing;
    }
    // Looked at before: what stands at the name now, if it is what the look found there;
    // else nothing is found, and a write meets what stands there as something put there
    // since (a file found and removed since leaves the name free).
    File now(fresh_handle(
        [&] { return ::openat(landing.folder.handle, landing.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }, nullptr));
    if (now.is_open()) {
        const Result<Seen> seen = see(now.handle);
        if (seen && Place{seen->mount, seen->device, seen->inode} == last.place) landing.found = std::move(now);
    }
    return landing;
}

Result<Landing> Lookups::land_folder(const Dir& at, std::string_view path) {
    Result<End> end = walk(at, path, Walk::find);
    if (!end) return fail(end.error());
    if (end->last == nullptr) return fail(Error::IsDir);
    if (end->last->exists && end->last->kind != EntryKind::folder) return fail(Error::NotDir);
    Landing landing;
    landing.folder = std::move(end->folder);
    landing.folder_path = std::move(end->folder_path);
    landing.name = std::move(end->name);
    landing.found = std::move(end->fresh);
    return landing;
}

Result<Dir> Lookups::folder_at(Result<End> end) {
    if (!end) return fail(end.error());
    if (end->last == nullptr) return std::move(end->folder);
    if (!end->last->exists) return fail(Error::FileNotFound);
    if (end->last->kind != EntryKind::folder) return fail(Error::NotDir);
    if (end->fresh.is_open()) return as_dir(std::move(end->fresh));
    At in{end->folder.handle, {}, nullptr};
    const Result<int> h = handle_of(*end->last, in, end->name);
    if (!h) return fail(h.error());
    const Result<int> copy = hold_again(*h, end->last);
    if (!copy) return fail(copy.error());
    return Dir(*copy);
}

Result<Dir> Lookups::hold_dir(const Dir& at, std::string_view path) { return folder_at(walk(at, path, Walk::find)); }

Result<Dir> Lookups::make_dirs(WriteKey, const Dir& at, std::string_view path) {
    return folder_at(walk(at, path, Walk::make));
}

Result<Stamp> Lookups::stamp_of(const Dir& at, std::string_view path) {
    Result<End> end = walk(at, path, Walk::find);
    if (!end) {
        if (end.error() == Error::FileNotFound) return Stamp{};
        return fail(end.error());
    }
    if (end->last != nullptr) return end->last->exists ? end->last->stamp : Stamp{};
    const Result<Seen> seen = see(end->folder.handle);
    if (!seen) return fail(seen.error());
    return seen->stamp;
}

Result<File> Lookups::open_file(const Dir& at, std::string_view path) {
    Result<End> end = walk(at, path, Walk::find);
    if (!end) return fail(end.error());
    // Opened as a file would be, without blocking on a named pipe, so that a folder or a
    // pipe fails as fs::open_file says.
    constexpr int read_flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const Looked* found = end->last;
    if (found != nullptr && !found->exists) return fail(Error::FileNotFound);
    if (found == nullptr || found->kind == EntryKind::folder) {
        // A folder the process may not read says so; one it may, IsDir.
        int folder = end->folder.handle;
        if (found != nullptr) {
            At in{end->folder.handle, {}, nullptr};
            const Result<int> h = handle_of(*end->last, in, end->name);
            if (!h) return fail(h.error());
            folder = *h;
        }
        const File opened(fresh_handle([&] { return ::openat(folder, ".", read_flags | O_DIRECTORY); }, found));
        if (!opened.is_open()) return fail_errno();
        return fail(Error::IsDir);
    }
    // A pipe, a device or a socket is refused as the look found it, never opened: opening a
    // named pipe would wake a writer waiting there, which would then write into a pipe no
    // one reads (and die of SIGPIPE), and a device may act on being opened.
    if (found->kind == EntryKind::other) return fail(Error::NotRegularFile);
    File file;
    if (found->through_proc) {
        // Opened through the handle of the thing the system followed the link to.
        int thing = end->fresh.handle;
        if (thing < 0) {
            At in{end->folder.handle, {}, nullptr};
            const Result<int> h = handle_of(*end->last, in, end->name);
            if (!h) return fail(h.error());
            thing = *h;
        }
        const std::string by_handle = "/proc/self/fd/" + std::to_string(thing);
        file = File(fresh_handle([&] { return ::openat(AT_FDCWD, by_handle.c_str(), read_flags); }, found));
        if (!file.is_open()) return fail_errno();
    } else {
        // The links on the path were followed by the looks: the name itself is no link, and
        // one put there since is not followed.
        file = File(fresh_handle(
            [&] { return ::openat(end->folder.handle, end->name.c_str(), read_flags | O_NOFOLLOW); }, found));
        if (!file.is_open()) return fail(errno == ELOOP ? Error::PathAlreadyExists : error_from_errno(errno));
    }
    const Result<Seen> seen = see(file.handle);
    if (!seen) return fail(seen.error());
    if (seen->device != found->place.device || seen->inode != found->place.inode) return fail(Error::PathAlreadyExists);
    if (seen->type == S_IFDIR) return fail(Error::IsDir);
    if (seen->type != S_IFREG) return fail(Error::NotRegularFile);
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
