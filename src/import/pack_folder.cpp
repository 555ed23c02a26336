#include "import/pack_folder.hpp"

#include "base/files.hpp"
#include "base/unfinished.hpp"
#include "base/problem.hpp"
#include "import/import.hpp"
#include "pack/members.hpp"
#include "pack/pack_zon.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vorlanth::import {

namespace {

std::unexpected<Error> fail_errno() { return fail(error_from_errno(errno)); }

// ".import-" and 16 hexadecimal digits of a 64-bit FNV-1a hash of the pack's name.
std::string folder_name_of(std::string_view name, uint64_t hash) {
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string folder(unfinished_import_prefix);
    for (int shift = 60; shift >= 0; shift -= 4) folder += digits[(hash >> shift) & 15];
    return folder;
}

// What an ending signal finds of the import under way: the working folder, which it
// removes (before the swap it holds the new pack, after it the old one, and the pack's
// folder has every file of the user's either way), and an old folder moved aside, which
// goes back into its place when the new one never took it, else is removed. Plain data,
// filled before it is marked listed, so that a signal handler can read it.
struct Unfinished {
    int packs = -1;
    char working[32] = {};
    char aside[32] = {};
    char target[NAME_MAX + 1] = {};
    std::atomic<bool> working_listed{false};
    std::atomic<bool> aside_listed{false};
};
Unfinished unfinished;

// Removes the folder `name` in `at` with everything in it, with only the calls a signal
// handler may make. It goes no deeper than 16 folders: what is left then holds nothing of
// the user's only, and the next import of the pack settles it.
void remove_tree_now(int at, const char* name, int depth) {
    const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    alignas(8) char entries[2048];
    // Entries removed while the folder is read may make the reading skip some: read it again
    // until a pass removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(folder, 0, SEEK_SET);
        for (ssize_t got; (got = ::getdents64(folder, entries, sizeof entries)) > 0;) {
            for (ssize_t at_byte = 0; at_byte < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at_byte);
                at_byte += entry->d_reclen;
                const char* entry_name = entry->d_name;
                if (std::strcmp(entry_name, ".") == 0 || std::strcmp(entry_name, "..") == 0) continue;
                if (::unlinkat(folder, entry_name, 0) == 0) {
                    removed = true;
                } else if (errno == EISDIR && depth < 16) {
                    remove_tree_now(folder, entry_name, depth + 1);
                    removed = true;
                }
            }
        }
    }
    ::close(folder);
    ::unlinkat(at, name, AT_REMOVEDIR);
}

void clean_up_unfinished() {
    const int saved_errno = errno;
    if (unfinished.working_listed.exchange(false)) remove_tree_now(unfinished.packs, unfinished.working, 0);
    if (unfinished.aside_listed.exchange(false) &&
        ::renameat(unfinished.packs, unfinished.aside, unfinished.packs, unfinished.target) != 0)
        remove_tree_now(unfinished.packs, unfinished.aside, 0);
    errno = saved_errno;
}

// The working folder of the import under way: listed for an ending signal from before it
// is made, and removed again unless it took the pack's name.
struct WorkingFolder {
    const fs::Dir& packs;
    std::string name;
    int slot = -1;  // in the list of what an ending signal cleans up
    bool made = false;
    bool swapped = false;  // it took the pack's name; under its own name is the old folder, if any

    WorkingFolder(const fs::Dir& packs_folder, std::string folder_name, const std::string& aside,
                  const std::string& target)
        : packs(packs_folder), name(std::move(folder_name)) {
        unfinished.packs = packs.handle;
        std::memcpy(unfinished.working, name.c_str(), name.size() + 1);
        std::memcpy(unfinished.aside, aside.c_str(), aside.size() + 1);
        std::memcpy(unfinished.target, target.c_str(), target.size() + 1);
        unfinished.working_listed.store(true);
        slot = fs::list_unfinished_clean_up(clean_up_unfinished);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() {
        fs::unlist_unfinished(slot);
        unfinished.working_listed.store(false);
        unfinished.aside_listed.store(false);
        if (made && !swapped) remove_tree_now(packs.handle, name.c_str(), 0);
    }
};

bool is_member(const MemberFiles& files, std::string_view name) {
    return std::ranges::any_of(files, [&](const MemberFile& f) { return f.name == name; });
}

// The entry itself: a link is not followed.
int stat_entry(const fs::Dir& at, const std::string& name, struct stat& st) {
    return ::fstatat(at.handle, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

// A folder entry, not followed when it is a link.
Result<fs::Dir> open_folder(const fs::Dir& at, const std::string& name) {
    const int h = ::openat(at.handle, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (h < 0) return fail_errno();
    return fs::Dir(h);
}

Status remove_entry(const fs::Dir& at, const std::string& name, bool folder) {
    if (::unlinkat(at.handle, name.c_str(), folder ? AT_REMOVEDIR : 0) != 0) return fail_errno();
    return {};
}

// Renames an entry, never over one that is there already.
Status move_without_replacing(const fs::Dir& from, const std::string& name, const fs::Dir& to,
                              const std::string& new_name) {
    if (::renameat2(from.handle, name.c_str(), to.handle, new_name.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail_errno();
    // A file system that cannot refuse to replace: look first.
    struct stat st {};
    if (stat_entry(to, new_name, st) == 0) return fail(Error::PathAlreadyExists);
    if (errno != ENOENT) return fail_errno();
    if (::renameat(from.handle, name.c_str(), to.handle, new_name.c_str()) != 0) return fail_errno();
    return {};
}

// Writes the members into the open folder in list order, each whole.
Status write_members(const fs::Dir& folder, const MemberFiles& files) {
    for (const MemberFile& file : files) {
        Result<fs::File> out = fs::create_file(folder, file.name);
        if (!out) return fail(out.error());
        const Status written = fs::write_all(*out, file.bytes);
        const Status closed = fs::close_written(*out);
        if (!written) return written;
        if (!closed) return closed;
    }
    return {};
}

// The old folder, and every folder the user added to it, must be writable: it is removed
// once the new pack has taken its name.
Status check_writable(const fs::Dir& folder) {
    if (::faccessat(folder.handle, ".", W_OK | X_OK, AT_EACCESS) != 0) return fail_errno();
    return {};
}

// An old pack folder may be replaced when it can be written and each of its entries that a
// member would replace is a file; a folder there is the user's, and stops the import.
Status check_old_pack(const fs::Dir& old, const MemberFiles& files) {
    if (Status s = check_writable(old); !s) return s;
    for (const MemberFile& f : files) {
        struct stat st {};
        if (stat_entry(old, f.name, st) != 0) {
            if (errno == ENOENT) continue;
            return fail_errno();
        }
        if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
        if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    }
    return {};
}

Result<std::string> link_text(const fs::Dir& at, const std::string& name) {
    std::array<char, PATH_MAX> text;
    const ssize_t n = ::readlinkat(at.handle, name.c_str(), text.data(), text.size());
    if (n < 0) return fail_errno();
    if (static_cast<size_t>(n) >= text.size()) return fail(Error::NameTooLong);
    return std::string(text.data(), static_cast<size_t>(n));
}

Result<fs::File> open_entry(const fs::Dir& at, const std::string& name) {
    const int h = ::openat(at.handle, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (h < 0) return fail_errno();
    return fs::File(h);
}

// A copy of the file or link `name` in `to`, the file with the mode and times of the one
// in `from`. Other kinds of entry (a named pipe, say) are NotRegularFile.
Status copy_entry(const fs::Dir& from, const fs::Dir& to, const std::string& name, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        Result<std::string> target = link_text(from, name);
        if (!target) return fail(target.error());
        if (::symlinkat(target->c_str(), to.handle, name.c_str()) != 0) return fail_errno();
        return {};
    }
    if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    Result<fs::File> in = open_entry(from, name);
    if (!in) return fail(in.error());
    const int h = ::openat(to.handle, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (h < 0) return fail_errno();
    fs::File out(h);
    std::vector<unsigned char> block(64 * 1024);
    for (;;) {
        Result<size_t> got = fs::read_some(*in, block);
        if (!got) return fail(got.error());
        if (*got == 0) break;
        if (Status s = fs::write_all(out, std::span(block).first(*got)); !s) return s;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(out.handle, st.st_mode & 07777) != 0 || ::futimens(out.handle, times) != 0) return fail_errno();
    return fs::close_written(out);
}

// Whether a link is impossible between these two places, where a copy must do: another
// file system, one without links, a file the process may not link, too many links.
bool cannot_link(int errno_value) {
    return errno_value == EXDEV || errno_value == EPERM || errno_value == EMLINK || errno_value == ENOTSUP ||
           errno_value == ENOSYS;
}

// Gives `to` a link (or a copy) of every entry of `from`, but the members at the top;
// folders are made anew and filled the same way, with the mode and times of the old.
Status bring_over(const fs::Dir& from, const fs::Dir& to, bool top, const MemberFiles& files) {
    if (Status s = check_writable(from); !s) return s;
    Result<std::vector<fs::DirEntry>> entries = fs::list_dir(from);
    if (!entries) return fail(entries.error());
    for (const fs::DirEntry& e : *entries) {
        if (top && is_member(files, e.name)) continue;
        struct stat st {};
        if (stat_entry(from, e.name, st) != 0) return fail_errno();
        if (S_ISDIR(st.st_mode)) {
            if (::mkdirat(to.handle, e.name.c_str(), 0700) != 0) return fail_errno();
            Result<fs::Dir> sub_from = open_folder(from, e.name);
            if (!sub_from) return fail(sub_from.error());
            Result<fs::Dir> sub_to = open_folder(to, e.name);
            if (!sub_to) return fail(sub_to.error());
            if (Status s = bring_over(*sub_from, *sub_to, false, files); !s) return s;
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            if (::fchmod(sub_to->handle, st.st_mode & 07777) != 0 || ::futimens(sub_to->handle, times) != 0)
                return fail_errno();
            continue;
        }
        if (::linkat(from.handle, e.name.c_str(), to.handle, e.name.c_str(), 0) == 0) continue;
        if (!cannot_link(errno)) return fail_errno();
        if (Status s = copy_entry(from, to, e.name, st); !s) return s;
    }
    return {};
}

// Whether two entries of the same name hold the same: two files of the same bytes, or two
// links of the same text.
Result<bool> same_contents(const fs::Dir& a, const fs::Dir& b, const std::string& name, const struct stat& sa,
                           const struct stat& sb) {
    if (S_ISLNK(sa.st_mode) && S_ISLNK(sb.st_mode)) {
        Result<std::string> ta = link_text(a, name);
        Result<std::string> tb = link_text(b, name);
        if (!ta) return fail(ta.error());
        if (!tb) return fail(tb.error());
        return *ta == *tb;
    }
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    Result<fs::File> fa = open_entry(a, name);
    if (!fa) return fail(fa.error());
    Result<fs::File> fb = open_entry(b, name);
    if (!fb) return fail(fb.error());
    std::vector<unsigned char> ba(64 * 1024), bb(64 * 1024);
    for (;;) {
        Result<size_t> na = fs::read_some(*fa, ba);
        if (!na) return fail(na.error());
        if (*na == 0) return true;
        size_t nb = 0;
        while (nb < *na) {
            Result<size_t> got = fs::read_some(*fb, std::span(bb).subspan(nb, *na - nb));
            if (!got) return fail(got.error());
            if (*got == 0) return false;
            nb += *got;
        }
        if (!std::equal(ba.begin(), ba.begin() + static_cast<ptrdiff_t>(*na), bb.begin())) return false;
    }
}

// An entry of a leftover that differs from the pack's of that name goes into the pack
// beside it, as "<name>.kept" (or ".kept.2", ...).
Status keep_beside(const fs::Dir& from, const std::string& name, const fs::Dir& to) {
    for (int n = 1; n <= 100; ++n) {
        const std::string kept = name + ".kept" + (n > 1 ? "." + std::to_string(n) : std::string());
        Status moved = move_without_replacing(from, name, to, kept);
        if (moved || moved.error() != Error::PathAlreadyExists) return moved;
    }
    return fail(Error::PathAlreadyExists);
}

// Settles the entries of a leftover folder against the pack folder: members (at the top)
// and what the pack holds as well are removed, everything else moves into the pack.
Status settle_entries(const fs::Dir& from, const fs::Dir& to, bool top, const MemberFiles& files) {
    Result<std::vector<fs::DirEntry>> entries = fs::list_dir(from);
    if (!entries) return fail(entries.error());
    for (const fs::DirEntry& e : *entries) {
        struct stat a {};
        if (stat_entry(from, e.name, a) != 0) return fail_errno();
        const bool folder = S_ISDIR(a.st_mode);
        if (top && !folder && is_member(files, e.name)) {
            if (Status s = remove_entry(from, e.name, false); !s) return s;
            continue;
        }
        struct stat b {};
        if (stat_entry(to, e.name, b) != 0) {
            if (errno != ENOENT) return fail_errno();
            if (Status s = move_without_replacing(from, e.name, to, e.name); !s) return s;
            continue;
        }
        if (folder && S_ISDIR(b.st_mode)) {
            Result<fs::Dir> sub_from = open_folder(from, e.name);
            if (!sub_from) return fail(sub_from.error());
            Result<fs::Dir> sub_to = open_folder(to, e.name);
            if (!sub_to) return fail(sub_to.error());
            if (Status s = settle_entries(*sub_from, *sub_to, false, files); !s) return s;
            if (Status s = remove_entry(from, e.name, true); !s) return s;
            continue;
        }
        bool duplicate = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!duplicate && !folder) {
            Result<bool> same = same_contents(from, to, e.name, a, b);
            if (!same) return fail(same.error());
            duplicate = *same;
        }
        if (Status s = duplicate ? remove_entry(from, e.name, false) : keep_beside(from, e.name, to); !s) return s;
    }
    return {};
}

// Settles the leftover folder `leftover` against the pack folder `target`, then removes it.
// Without a pack folder of that name, the leftover's members go and the rest (if anything
// is left) becomes the pack folder.
Status settle(const fs::Dir& packs, const std::string& leftover, const std::string& target, const MemberFiles& files) {
    Result<fs::Dir> from = open_folder(packs, leftover);
    if (!from) return from.error() == Error::FileNotFound ? Status{} : fail(from.error());
    Result<fs::Dir> to = open_folder(packs, target);
    if (!to) {
        if (to.error() != Error::FileNotFound) return fail(to.error());
        for (const MemberFile& f : files) {
            if (::unlinkat(from->handle, f.name.c_str(), 0) != 0 && errno != ENOENT) return fail_errno();
        }
        Result<std::vector<fs::DirEntry>> rest = fs::list_dir(*from);
        if (!rest) return fail(rest.error());
        if (!rest->empty()) return move_without_replacing(packs, leftover, packs, target);
    } else if (Status s = settle_entries(*from, *to, true, files); !s) {
        return s;
    }
    return remove_entry(packs, leftover, true);
}

// Whether a folder holds a pack.zon that names the pack `name`.
bool names_pack(const fs::Dir& packs, const std::string& folder, const std::string& name) {
    Result<fs::Dir> dir = open_folder(packs, folder);
    if (!dir) return false;
    Problem ignored;
    Result<pack::PackRecord> record = pack::read_pack_record(pack::source_of_folder(*dir, ignored));
    return record && record->name == name;
}

// The folders that killed imports of the pack left, settled: the old pack moved aside goes
// back into its place when the new one never took it; then each leftover is settled
// against the pack folder.
Status settle_leftovers(const fs::Dir& packs, const std::string& working, const std::string& aside,
                        const std::string& target, const MemberFiles& files) {
    struct stat st {};
    if (stat_entry(packs, aside, st) == 0 && stat_entry(packs, target, st) != 0 && errno == ENOENT) {
        if (Status s = move_without_replacing(packs, aside, packs, target); !s) return s;
    }
    if (Status s = settle(packs, aside, target, files); !s) return s;
    if (Status s = settle(packs, working, target, files); !s) return s;
    // An earlier version named these folders at random.
    Result<std::vector<fs::DirEntry>> entries = fs::list_dir(packs);
    if (!entries) return fail(entries.error());
    for (const fs::DirEntry& e : *entries) {
        if (!e.is_dir || !is_unfinished_import(e.name) || e.name == working || e.name == aside) continue;
        if (!names_pack(packs, e.name, target)) continue;
        if (Status s = settle(packs, e.name, target, files); !s) return s;
    }
    return {};
}

// Puts the filled working folder in the place of the old pack folder `target`: in one step
// where the system can swap two names, else by moving the old one aside first (and back on
// a failure). Gives the name under which the old folder now is.
Result<std::string> swap_into_place(const fs::Dir& packs, WorkingFolder& work, const std::string& aside,
                                    const std::string& target) {
    if (::renameat2(packs.handle, work.name.c_str(), packs.handle, target.c_str(), RENAME_EXCHANGE) == 0) {
        work.swapped = true;
        return work.name;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail_errno();
    unfinished.aside_listed.store(true);
    if (Status s = move_without_replacing(packs, target, packs, aside); !s) return fail(s.error());
    if (Status s = fs::rename_file(packs, work.name, target); !s) {
        if (Status back = fs::rename_file(packs, aside, target); back) unfinished.aside_listed.store(false);
        return fail(s.error());
    }
    work.swapped = true;
    return aside;
}

Status write_pack_folder_in(const std::string& packs_path, const std::string& target, const MemberFiles& files,
                            std::string& warning) {
    if (Status s = fs::make_path(fs::cwd(), packs_path); !s) return s;
    Result<fs::Dir> packs = fs::open_dir(fs::cwd(), packs_path);
    if (!packs) return fail(packs.error());
    // Imports into one packs folder take turns, so that no import takes another's working
    // folder for a leftover. Where the file system has no locks, they go on without.
    while (::flock(packs->handle, LOCK_EX) != 0 && errno == EINTR) {
    }
    const std::string working = working_folder_name(target);
    const std::string aside = aside_folder_name(target);
    if (Status s = settle_leftovers(*packs, working, aside, target, files); !s) return s;

    struct stat old_st {};
    const bool old_exists = stat_entry(*packs, target, old_st) == 0;
    if (!old_exists && errno != ENOENT) return fail_errno();
    if (old_exists && !S_ISDIR(old_st.st_mode)) return fail(Error::NotDir);
    fs::Dir old;
    if (old_exists) {
        Result<fs::Dir> opened = open_folder(*packs, target);
        if (!opened) return fail(opened.error());
        old = std::move(*opened);
        if (Status s = check_old_pack(old, files); !s) return s;
    }

    WorkingFolder work(*packs, working, aside, target);
    if (::mkdirat(packs->handle, work.name.c_str(), 0777) != 0) return fail_errno();
    work.made = true;
    Result<fs::Dir> made = open_folder(*packs, work.name);
    if (!made) return fail(made.error());
    if (Status s = write_members(*made, files); !s) return s;
    if (!old_exists) {
        if (Status s = fs::rename_file(*packs, work.name, target); !s) return s;
        work.swapped = true;
        return {};
    }
    if (Status s = bring_over(old, *made, true, files); !s) return s;
    if (::fchmod(made->handle, old_st.st_mode & 07777) != 0) return fail_errno();
    Result<std::string> old_now = swap_into_place(*packs, work, aside, target);
    if (!old_now) return fail(old_now.error());
    // The new pack is in place with every file of the user's; the old folder goes.
    if (Status s = settle(*packs, *old_now, target, files); !s)
        warning = "vorlanth: cannot remove the old pack " + printable_text(fs::join_path(packs_path, *old_now)) +
                  ": " + std::string(error_name(s.error())) + "\n";
    return {};
}

}

std::string working_folder_name(std::string_view name) { return folder_name_of(name, 0xcbf29ce484222325ull); }
std::string aside_folder_name(std::string_view name) { return folder_name_of(name, 0x84222325cbf29ce4ull); }

Status write_pack_folder(std::string_view packs_path, std::string_view name, const MemberFiles& files,
                         std::string& warning) {
    try {
        std::string folder(packs_path), target(name);
        // A pack folder that is a link: the folder it leads to is replaced, the link stays.
        const std::string path = fs::join_path(folder, target);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
            if (!real) return fail_errno();
            const std::string_view resolved = real.get();
            folder = fs::parent_path(resolved);
            target = fs::base_name(resolved);
            if (target.empty()) return fail(Error::NotDir);
        }
        return write_pack_folder_in(folder, target, files, warning);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

}
