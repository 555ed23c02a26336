#include "import/pack_folder.hpp"

#include "base/data_folder.hpp"
#include "base/files.hpp"
#include "base/problem.hpp"
#include "base/signals.hpp"
#include "base/unfinished.hpp"
#include "import/import.hpp"
#include "pack/member_names.hpp"
#include "pack/members.hpp"
#include "pack/pack_zon.hpp"
#include "zon/top_field.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vorlanth::import {

// The importer's key to the file layer's writers (base/files.hpp): this source alone holds
// it.
struct PackFolderKeys {
    static constexpr fs::WriteKey write{};
};

namespace {

constexpr fs::WriteKey write_key = PackFolderKeys::write;

constexpr uint64_t working_seed = 0xcbf29ce484222325ull;
constexpr uint64_t aside_seed = 0x84222325cbf29ce4ull;

// ".import-" and 16 hexadecimal digits of a 64-bit FNV-1a hash of the pack's name, made
// without allocating.
struct ImportFolderName {
    std::array<char, 24> text{};
    std::string_view view() const { return {text.data(), text.size()}; }
};
static_assert(unfinished_import_prefix.size() + 16 == std::tuple_size_v<decltype(ImportFolderName::text)>);

ImportFolderName import_folder_name(std::string_view name, uint64_t hash) {
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    ImportFolderName folder;
    auto out = std::copy(unfinished_import_prefix.begin(), unfinished_import_prefix.end(), folder.text.begin());
    for (int shift = 60; shift >= 0; shift -= 4) *out++ = digits[(hash >> shift) & 15];
    return folder;
}

// A path made of a folder's and a name, as fs::join_path makes it, in a line of its own.
void join_into(FixedLine& out, std::string_view folder, std::string_view name) {
    out.append(folder);
    if (!folder.empty() && !folder.ends_with('/')) out.append("/");
    out.append(name);
}

// The line `make` words for the old pack `kept_path` of the pack folder `pack_path`, made
// before anything moves (none without words).
std::string kept_line_of(KeptAsideLine make, std::string_view pack_path, std::string_view kept_path) {
    if (make == nullptr) return {};
    const auto line = std::make_unique<FixedLine>();
    make(*line, pack_path, kept_path);
    return std::string(line->view());
}

// What an ending signal finds of the import under way: the working folder, which it
// removes (before the swap it holds the new pack, after it the old one, and the pack's
// folder has every file of the user's either way), and an old folder moved aside. That one
// is removed only once the new pack has taken its name; before, it goes back into its
// place, and where it cannot (a failing disk) it stays aside, whole, and the line
// `kept_line` says where. Plain data, filled before it is marked listed, so that a signal
// handler can read it.
struct Unfinished {
    int packs = -1;
    char working[32] = {};
    char aside[32] = {};
    char target[NAME_MAX + 1] = {};
    const char* kept_line = nullptr;
    size_t kept_line_size = 0;
    std::atomic<bool> working_listed{false};
    std::atomic<bool> aside_listed{false};
    std::atomic<bool> new_in_place{false};  // the new pack took the name of the one moved aside
};
Unfinished unfinished;

// The removal goes no deeper than 16 folders: what it leaves holds nothing of the user's
// only, and the next import of the pack settles it.
void clean_up_unfinished() {
    const int saved_errno = errno;
    if (unfinished.working_listed.exchange(false))
        fs::remove_tree_signal_safe(write_key, unfinished.packs, unfinished.working);
    if (unfinished.aside_listed.exchange(false)) {
        if (unfinished.new_in_place.load()) {
            fs::remove_tree_signal_safe(write_key, unfinished.packs, unfinished.aside);
        } else if (!fs::rename_signal_safe(write_key, unfinished.packs, unfinished.aside, unfinished.target) &&
                   errno != ENOENT) {
            // (ENOENT: the old folder was never moved.)
            (void)fs::write_standard_error(std::string_view(unfinished.kept_line, unfinished.kept_line_size));
        }
    }
    errno = saved_errno;
}

// The working folder of the import under way: listed for an ending signal from before it
// is made, and removed again unless it took the pack's name.
struct WorkingFolder {
    const fs::Dir& packs;
    std::string name;
    const std::string& kept_line;
    int slot = -1;  // in the list of what an ending signal cleans up
    bool made = false;
    bool swapped = false;  // it took the pack's name; under its own name is the old folder, if any
    bool old_kept_aside = false;  // it could not, and the old folder could not go back either
    int exceptions_before = std::uncaught_exceptions();

    WorkingFolder(const fs::Dir& packs_folder, std::string folder_name, const std::string& aside,
                  const std::string& target, const std::string& kept)
        : packs(packs_folder), name(std::move(folder_name)), kept_line(kept) {
        unfinished.packs = packs.handle;
        std::memcpy(unfinished.working, name.c_str(), name.size() + 1);
        std::memcpy(unfinished.aside, aside.c_str(), aside.size() + 1);
        std::memcpy(unfinished.target, target.c_str(), target.size() + 1);
        unfinished.kept_line = kept_line.data();
        unfinished.kept_line_size = kept_line.size();
        unfinished.new_in_place.store(false);
        unfinished.working_listed.store(true);
        slot = fs::list_unfinished_clean_up(clean_up_unfinished);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() {
        // Memory that ran out unwinds through here: what is under way is undone as an
        // ending signal undoes it, so that no half pack stays, and no old folder moved
        // aside but one that cannot go back.
        if (std::uncaught_exceptions() > exceptions_before) clean_up_unfinished();
        fs::unlist_unfinished(slot);
        unfinished.working_listed.store(false);
        unfinished.aside_listed.store(false);
        if (made && !swapped) fs::remove_tree_signal_safe(write_key, packs.handle, name.c_str());
    }
};

// The members of a pack lie in its top folder: a folder inside it has none, and a file
// there with a member's name is the user's.
using FolderMembers = std::span<const MemberFile>;
constexpr FolderMembers no_members_inside{};

bool is_member(FolderMembers members, std::string_view name) {
    return std::ranges::any_of(members, [&](const MemberFile& f) { return f.name == name; });
}

// Whether an entry is missing: nothing of that name (true), something (false), or an
// error.
Result<bool> missing(const fs::Dir& at, const std::string& name) {
    Result<fs::Entry> entry = fs::entry_of(at, name);
    if (entry) return false;
    if (entry.error() == Error::FileNotFound) return true;
    return fail(entry.error());
}

// Writes the members into the open folder in list order, each whole, and flushes them to
// the disk. The flushes of a group of files are started together and then waited for, so
// that they overlap: one after another they take several times as long. A group holds up
// to 64 files open, or fewer where the process may not hold that many: when the system has
// no descriptor left for the next file, the group so far is finished first.
Status write_members(const fs::Dir& folder, const MemberFiles& files) {
    constexpr size_t group = 64;
    std::vector<fs::File> written;
    written.reserve(group);
    const auto finish_group = [&]() -> Status {
        std::optional<Error> failed;
        for (fs::File& file : written) {
            const Status synced = fs::sync_file(file);
            const Status closed = fs::close_written(file);
            if (!failed && !synced) failed = synced.error();
            if (!failed && !closed) failed = closed.error();
        }
        written.clear();
        if (failed) return fail(*failed);
        return {};
    };
    for (const MemberFile& member : files) {
        if (written.size() == group)
            if (Status s = finish_group(); !s) return s;
        Result<fs::File> out = fs::create_file(write_key, folder, member.name);
        const bool no_descriptor = !out && (out.error() == Error::ProcessFdQuotaExceeded ||
                                            out.error() == Error::SystemFdQuotaExceeded);
        if (no_descriptor && !written.empty()) {
            if (Status s = finish_group(); !s) return s;
            out = fs::create_file(write_key, folder, member.name);
        }
        if (!out) return fail(out.error());
        if (Status s = fs::write_all(*out, member.bytes); !s) return s;
        fs::start_sync(*out);
        written.push_back(std::move(*out));
    }
    return finish_group();
}

// An old pack folder may be replaced when it can be written (it is removed once the new
// pack has taken its name) and each of its entries that a member would replace is a
// file; a folder there is the user's, and stops the import.
Status check_old_pack(const fs::Dir& old, const MemberFiles& files) {
    if (Status s = fs::check_writable(old); !s) return s;
    for (const MemberFile& f : files) {
        Result<fs::Entry> entry = fs::entry_of(old, f.name);
        if (!entry) {
            if (entry.error() == Error::FileNotFound) continue;
            return fail(entry.error());
        }
        if (entry->kind == fs::EntryKind::folder) return fail(Error::IsDir);
        if (entry->kind != fs::EntryKind::file) return fail(Error::NotRegularFile);
    }
    return {};
}

// Gives `to` a link (or a copy) of every entry of `from` but the pack's `members` in it;
// folders are made anew and filled the same way, with the mode and times of the old, and
// flushed to the disk. Every folder of the user's must be writable: it is removed once the
// new pack has taken its name.
Status bring_over(const fs::Dir& from, const fs::Dir& to, FolderMembers members) {
    if (Status s = fs::check_writable(from); !s) return s;
    Result<std::vector<fs::DirEntry>> entries = fs::list_dir(from);
    if (!entries) return fail(entries.error());
    for (const fs::DirEntry& e : *entries) {
        if (is_member(members, e.name)) continue;
        Result<fs::Entry> entry = fs::entry_of(from, e.name);
        if (!entry) return fail(entry.error());
        if (entry->kind != fs::EntryKind::folder) {
            if (Status s = fs::link_or_copy(write_key, from, to, e.name, *entry); !s) return s;
            continue;
        }
        if (Status s = fs::make_dir(write_key, to, e.name, 0700); !s) return s;
        Result<fs::Dir> sub_from = fs::open_dir_entry(from, e.name);
        if (!sub_from) return fail(sub_from.error());
        Result<fs::Dir> sub_to = fs::open_dir_entry(to, e.name);
        if (!sub_to) return fail(sub_to.error());
        if (Status s = bring_over(*sub_from, *sub_to, no_members_inside); !s) return s;
        if (Status s = fs::set_mode_and_times(write_key, *sub_to, *entry); !s) return s;
        if (Status s = fs::sync_dir(*sub_to); !s) return s;
    }
    return {};
}

// Whether two files hold the same bytes.
Result<bool> same_bytes(const fs::File& a, const fs::File& b) {
    std::vector<unsigned char> ba(64 * 1024), bb(64 * 1024);
    for (;;) {
        Result<size_t> na = fs::read_some(a, ba);
        if (!na) return fail(na.error());
        if (*na == 0) return true;
        size_t nb = 0;
        while (nb < *na) {
            Result<size_t> got = fs::read_some(b, std::span(bb).subspan(nb, *na - nb));
            if (!got) return fail(got.error());
            if (*got == 0) return false;
            nb += *got;
        }
        if (!std::equal(ba.begin(), ba.begin() + static_cast<ptrdiff_t>(*na), bb.begin())) return false;
    }
}

// Whether two entries of the same name hold the same: two files of the same bytes, or two
// links of the same text.
Result<bool> same_contents(const fs::Dir& a, const fs::Dir& b, const std::string& name, const fs::Entry& ea,
                           const fs::Entry& eb) {
    if (ea.kind == fs::EntryKind::link && eb.kind == fs::EntryKind::link) {
        Result<std::string> ta = fs::read_link(a, name);
        Result<std::string> tb = fs::read_link(b, name);
        if (!ta) return fail(ta.error());
        if (!tb) return fail(tb.error());
        return *ta == *tb;
    }
    if (ea.kind != fs::EntryKind::file || eb.kind != fs::EntryKind::file || ea.size != eb.size) return false;
    Result<fs::File> fa = fs::open_file_entry(a, name);
    if (!fa) return fail(fa.error());
    Result<fs::File> fb = fs::open_file_entry(b, name);
    if (!fb) return fail(fb.error());
    return same_bytes(*fa, *fb);
}

// An entry of a leftover that differs from the pack's of that name goes into the pack
// beside it, as "<name>.kept" (or ".kept.2", ...).
Status keep_beside(const fs::Dir& from, const std::string& name, const fs::Dir& to) {
    for (int n = 1; n <= 100; ++n) {
        // Built by appends, as fs::keep_aside's names are (a GCC 12 warning at -O3).
        std::string kept = name + ".kept";
        if (n > 1) {
            kept += '.';
            kept += std::to_string(n);
        }
        Status moved = fs::move_without_replacing(write_key, from, name, to, kept);
        if (moved || moved.error() != Error::PathAlreadyExists) return moved;
    }
    return fail(Error::PathAlreadyExists);
}

// Settles the entries of a leftover folder against the pack folder: the pack's `members`
// in it and what the pack holds as well are removed, everything else moves into the pack.
Status settle_entries(const fs::Dir& from, const fs::Dir& to, FolderMembers members) {
    Result<std::vector<fs::DirEntry>> entries = fs::list_dir(from);
    if (!entries) return fail(entries.error());
    for (const fs::DirEntry& e : *entries) {
        Result<fs::Entry> a = fs::entry_of(from, e.name);
        if (!a) return fail(a.error());
        const bool folder = a->kind == fs::EntryKind::folder;
        if (!folder && is_member(members, e.name)) {
            if (Status s = fs::delete_file(write_key, from, e.name); !s) return s;
            continue;
        }
        Result<fs::Entry> b = fs::entry_of(to, e.name);
        if (!b) {
            if (b.error() != Error::FileNotFound) return fail(b.error());
            if (Status s = fs::move_without_replacing(write_key, from, e.name, to, e.name); !s) return s;
            continue;
        }
        if (folder && b->kind == fs::EntryKind::folder) {
            Result<fs::Dir> sub_from = fs::open_dir_entry(from, e.name);
            if (!sub_from) return fail(sub_from.error());
            Result<fs::Dir> sub_to = fs::open_dir_entry(to, e.name);
            if (!sub_to) return fail(sub_to.error());
            if (Status s = settle_entries(*sub_from, *sub_to, no_members_inside); !s) return s;
            if (Status s = fs::delete_dir(write_key, from, e.name); !s) return s;
            continue;
        }
        bool duplicate = a->id == b->id;
        if (!duplicate && !folder) {
            Result<bool> same = same_contents(from, to, e.name, *a, *b);
            if (!same) return fail(same.error());
            duplicate = *same;
        }
        if (Status s = duplicate ? fs::delete_file(write_key, from, e.name) : keep_beside(from, e.name, to); !s)
            return s;
    }
    return {};
}

// Settles the leftover folder `leftover` against the pack folder `target`, then removes it.
// Without a pack folder of that name, the leftover's members go and the rest (if anything
// is left) becomes the pack folder.
Status settle(const fs::Dir& packs, const std::string& leftover, const std::string& target, const MemberFiles& files) {
    Result<fs::Dir> from = fs::open_dir_entry(packs, leftover);
    if (!from) return from.error() == Error::FileNotFound ? Status{} : fail(from.error());
    Result<fs::Dir> to = fs::open_dir_entry(packs, target);
    if (!to) {
        if (to.error() != Error::FileNotFound) return fail(to.error());
        for (const MemberFile& f : files) {
            if (Status s = fs::delete_file(write_key, *from, f.name); !s && s.error() != Error::FileNotFound) return s;
        }
        Result<std::vector<fs::DirEntry>> rest = fs::list_dir(*from);
        if (!rest) return fail(rest.error());
        if (!rest->empty()) return fs::move_without_replacing(write_key, packs, leftover, packs, target);
    } else if (Status s = settle_entries(*from, *to, files); !s) {
        return s;
    }
    return fs::delete_dir(write_key, packs, leftover);
}

// The name of the pack the pack.zon of a folder names, if it can be read.
std::optional<std::string> pack_name_in(const fs::Dir& packs, const std::string& folder) {
    Result<fs::Dir> dir = fs::open_dir_entry(packs, folder);
    if (!dir) return std::nullopt;
    Problem ignored;
    Result<pack::PackRecord> record = pack::read_pack_record(pack::source_of_folder(*dir, ignored));
    if (!record) return std::nullopt;
    return std::move(record->name);
}

// Whether a folder holds a pack.zon that names the pack `name`.
bool names_pack(const fs::Dir& packs, const std::string& folder, const std::string& name) {
    return pack_name_in(packs, folder) == name;
}

// The folders that killed or failed imports of the pack left, settled: the old pack moved
// aside goes back into its place when the new one never took it (where it cannot,
// `kept_aside` says so); then each leftover is settled against the pack folder.
Status settle_leftovers(const fs::Dir& packs, const std::string& working, const std::string& aside,
                        const std::string& target, const MemberFiles& files, bool& kept_aside) {
    Result<bool> no_aside = missing(packs, aside);
    Result<bool> no_target = missing(packs, target);
    if (no_aside && !*no_aside && no_target && *no_target) {
        if (Status s = fs::move_without_replacing(write_key, packs, aside, packs, target); !s) {
            kept_aside = true;
            return s;
        }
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

// Where the old pack folder is once the new one has its name.
enum class OldPlace : uint8_t { working, aside };

// Says that the new pack has taken its name: the line the caller made for it goes among the
// warnings, where room was made for it before anything moved, so that nothing that fails
// after can lose it or say otherwise.
struct Placed {
    Problem* problem = nullptr;
    std::string_view line;
};
void say_placed(const Placed& placed) {
    if (placed.problem != nullptr && !placed.line.empty()) warn(*placed.problem, placed.line);
}

// Puts the filled working folder in the place of the old pack folder `target`: in one step
// where the system can swap two names, else by moving the old one aside first (and back on
// a failure; where that fails too, the old folder stays aside, whole, and
// `work.old_kept_aside` says so). Says so once it is done, and gives where the old folder now
// is; nothing between the step and the saying allocates.
Result<OldPlace> swap_into_place(const fs::Dir& packs, WorkingFolder& work, const std::string& aside,
                                 const std::string& target, const Placed& placed) {
    Result<bool> swapped = fs::swap_names(write_key, packs, work.name, target);
    if (!swapped) return fail(swapped.error());
    if (*swapped) {
        work.swapped = true;
        say_placed(placed);
        return OldPlace::working;
    }
    // Nothing may come between the two steps: the signals that would end the process wait
    // until the new folder has the name or the old one is back, and the renames allocate
    // nothing (memory that runs out cannot unwind from between them).
    const SignalsHeld held;
    unfinished.aside_listed.store(true);
    if (Status s = fs::move_without_replacing(write_key, packs, target, packs, aside); !s) {
        unfinished.aside_listed.store(false);
        return fail(s.error());
    }
    if (fs::rename_signal_safe(write_key, packs.handle, unfinished.working, unfinished.target)) {
        unfinished.new_in_place.store(true);
        work.swapped = true;
        say_placed(placed);
        return OldPlace::aside;
    }
    const Error cause = error_from_errno(errno);
    if (fs::rename_signal_safe(write_key, packs.handle, unfinished.aside, unfinished.target))
        unfinished.aside_listed.store(false);
    else
        work.old_kept_aside = true;
    return fail(cause);
}

// Removes the old pack folder once the new pack has taken its name: what the new one holds
// as well goes, anything else moves across. Where it cannot, the folder stays, named; where
// memory runs out meanwhile, it is removed as an ending signal removes it, without a line of
// its own (it holds nothing of the user's that the new pack lacks), and the import is done
// all the same.
PackWritten remove_old_pack(const fs::Dir& packs, const std::string& shown_packs, const char* old_name,
                            const std::string& target, const MemberFiles& files) {
    try {
        if (Status s = settle(packs, old_name, target, files); !s)
            return PackWritten{OldPackLeft{fs::join_path(shown_packs, old_name), s.error()}, false};
        return PackWritten{};
    } catch (const std::bad_alloc&) {
        fs::remove_tree_signal_safe(write_key, packs.handle, old_name);
        return PackWritten{std::nullopt, true};
    }
}

// write_pack_folder once its place is found: the pack folder `target` in the folder `held`,
// which the user knows as `shown_packs`. `kept_line` is the line of an
// old folder that stays aside, for an ending signal to write; `kept_aside` tells that one
// does.
Result<PackWritten> write_pack_folder_in(const fs::Dir& held, const std::string& shown_packs,
                                         const std::string& target, const MemberFiles& files,
                                         const std::string& kept_line, bool& kept_aside, const Placed& placed) {
    // Opened through the folder held, to be listed and locked.
    Result<fs::Dir> packs = fs::open_dir(held, ".");
    if (!packs) return fail(packs.error());
    // Imports into one packs folder take turns, so that no import takes another's working
    // folder for a leftover. Where the file system has no locks, they go on without.
    (void)fs::lock_dir(*packs);
    const std::string working = working_folder_name(target);
    const std::string aside = aside_folder_name(target);
    if (Status s = settle_leftovers(*packs, working, aside, target, files, kept_aside); !s) return fail(s.error());

    std::optional<fs::Entry> old_entry;
    if (Result<fs::Entry> entry = fs::entry_of(*packs, target)) old_entry = *entry;
    else if (entry.error() != Error::FileNotFound) return fail(entry.error());
    if (old_entry && old_entry->kind != fs::EntryKind::folder) return fail(Error::NotDir);
    fs::Dir old;
    if (old_entry) {
        Result<fs::Dir> opened = fs::open_dir_entry(*packs, target);
        if (!opened) return fail(opened.error());
        old = std::move(*opened);
        if (Status s = check_old_pack(old, files); !s) return fail(s.error());
    }

    WorkingFolder work(*packs, working, aside, target, kept_line);
    if (Status s = fs::make_dir(write_key, *packs, work.name, 0777); !s) return fail(s.error());
    work.made = true;
    Result<fs::Dir> made = fs::open_dir_entry(*packs, work.name);
    if (!made) return fail(made.error());
    if (Status s = write_members(*made, files); !s) return fail(s.error());
    // The new pack (with every file of the user's) reaches the disk before it takes the
    // pack's name, and the new name before the old folder goes. A failed flush of the
    // names after the step stops nothing: the pack is in place.
    if (!old_entry) {
        if (Status s = fs::sync_dir(*made); !s) return fail(s.error());
        if (Status s = fs::rename_file(write_key, *packs, work.name, target); !s) return fail(s.error());
        work.swapped = true;
        say_placed(placed);
        (void)fs::sync_dir(*packs);
        return PackWritten{};
    }
    if (Status s = bring_over(old, *made, files); !s) return fail(s.error());
    if (Status s = fs::set_mode(write_key, *made, old_entry->mode); !s) return fail(s.error());
    if (Status s = fs::sync_dir(*made); !s) return fail(s.error());
    // Their handles go before the old folder is settled, which opens its own.
    old = fs::Dir();
    *made = fs::Dir();
    Result<OldPlace> old_now = swap_into_place(*packs, work, aside, target, placed);
    if (!old_now) {
        kept_aside = work.old_kept_aside;
        return fail(old_now.error());
    }
    (void)fs::sync_dir(*packs);
    // The new pack is in place with every file of the user's; the old folder goes.
    return remove_old_pack(*packs, shown_packs, *old_now == OldPlace::working ? unfinished.working : unfinished.aside,
                           target, files);
}

// Where a pack folder is written: the folder it is in, held, that folder's path as the
// user knows it (relative to the data folder where it is), and the pack folder's name there.
struct PackPlace {
    fs::Dir folder;
    std::string path;
    std::string name;
};

// packs/<name> of the data folder, through the run's names: packs/ itself, made where it is
// not there; or, where packs/<name> is a link, the folder the link leads into and the name
// there, so that the folder it leads to is replaced and the link stays.
Result<PackPlace> find_pack_place(const DataFolder& data, std::string_view name) {
    if (!data.folder.is_open()) return fail(data.not_held);
    fs::Lookups own;
    fs::Lookups& names = data.names != nullptr ? *data.names : own;
    Result<fs::Dir> packs = names.make_dirs(write_key, data.folder, packs_folder_name);
    if (!packs) return fail(packs.error());
    Result<fs::Landing> real = names.land_folder(*packs, name);
    if (!real) return fail(real.error() == Error::IsDir ? Error::NotDir : real.error());
    const Result<fs::FileId> packs_id = fs::file_id(*packs), real_id = fs::file_id(real->folder);
    if (!packs_id || !real_id) return fail(!packs_id ? packs_id.error() : real_id.error());
    if (*packs_id == *real_id && real->name == name)
        return PackPlace{std::move(*packs), std::string(packs_folder_name), std::string(name)};
    std::string path = real->folder_path.starts_with('/') ? std::move(real->folder_path)
                                                          : fs::join_path(packs_folder_name, real->folder_path);
    return PackPlace{std::move(real->folder), std::move(path), std::move(real->name)};
}

// Whether a pack's name can name a folder of the packs folder: one name, neither "." nor
// "..". (An import's name always can; a pack.zon may say anything.)
bool folder_name_ok(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The name a folder's pack.zon gives its pack, read a piece at a time without allocating,
// into `scan`; false where the folder holds no pack.zon to read or it names no pack.
bool scan_pack_name(const fs::Dir& packs, std::string_view folder, zon::TopFieldScan& scan) {
    Result<fs::Dir> dir = fs::open_dir_entry(packs, folder);
    if (!dir) return false;
    Result<fs::File> file = fs::open_file_entry(*dir, pack::member_name(pack::Member::pack));
    if (!file) return false;
    scan = zon::scan_top_field("name");
    std::array<unsigned char, 4096> piece;
    while (!zon::scan_ended(scan)) {
        Result<size_t> got = fs::read_some(*file, piece);
        if (!got || *got == 0) break;
        zon::scan_bytes(scan, std::span(piece).first(*got));
    }
    return zon::scanned_text(scan).has_value();
}

// Whether the packs folder holds a ".import-" folder, looked at without allocating.
bool holds_import_folder(const fs::Dir& packs) {
    fs::EntryReader reader;
    if (!fs::open_entries(packs, reader)) return false;
    for (;;) {
        Result<std::optional<fs::EntryName>> entry = fs::next_entry(reader);
        if (!entry || !*entry) return false;
        if ((*entry)->is_dir && is_unfinished_import((*entry)->name)) return true;
    }
}

// Puts the old pack `aside` back as the pack folder `name`, or where it cannot, says where
// it is: the line is made before the move, and both without allocating, so that memory that
// runs out cannot part the pack from it. It is kept among the warnings where there is room
// for it, else said at once.
void put_back_or_name(const fs::Dir& packs, std::string_view shown_packs, std::string_view name,
                      std::string_view aside, KeptAsideLine kept_line, Problem& problem) {
    FixedLine pack_path, kept_path, line;
    join_into(pack_path, shown_packs, name);
    join_into(kept_path, shown_packs, aside);
    if (kept_line != nullptr) kept_line(line, pack_path.view(), kept_path.view());
    // Its place is free: it goes back. Taken (the user made the pack anew), or where it
    // cannot move, it stays aside, and every start says where, until the next import of the
    // pack settles it, or the user does.
    if (fs::move_without_replacing(write_key, packs, aside, packs, name)) return;
    if (line.size > 0) keep_or_say(problem, line.view());
}

}

void put_back_old_packs(const fs::Dir& packs, std::string_view shown_packs, KeptAsideLine kept_line,
                        Problem& problem) {
    // Nothing here allocates: from the first look at a folder an import left to the line that
    // says where an old pack stays, memory that runs out cannot keep the pack from its place
    // or from its line.
    if (!holds_import_folder(packs)) return;
    // A handle of its own, whose lock goes when it closes. An import under way holds it until
    // it is done: what is left once it is taken is a killed import's. Where the file system
    // has no locks, this goes on without, as an import does.
    Result<fs::Dir> locked = fs::open_dir(packs, ".");
    if (!locked) return;
    (void)fs::lock_dir(*locked);
    fs::EntryReader reader;
    if (!fs::open_entries(*locked, reader)) return;
    // The old folders met so far: a working folder's pack.zon and the old pack's own name
    // the same one. Past the table's room, one may be met twice, and said twice.
    std::array<ImportFolderName, 32> met{};
    size_t met_count = 0;
    for (;;) {
        Result<std::optional<fs::EntryName>> entry = fs::next_entry(reader);
        if (!entry || !*entry) break;
        if (!(*entry)->is_dir || !is_unfinished_import((*entry)->name)) continue;
        // The name of the pack the folder held: the old pack's own pack.zon, or that of the
        // new one an import wrote before it moved the old one aside.
        zon::TopFieldScan scan;
        if (!scan_pack_name(*locked, (*entry)->name, scan)) continue;
        const std::string_view name = *zon::scanned_text(scan);
        if (!folder_name_ok(name)) continue;
        const ImportFolderName aside = import_folder_name(name, aside_seed);
        const auto seen = std::span(met).first(met_count);
        if (std::ranges::any_of(seen, [&](const ImportFolderName& m) { return m.text == aside.text; })) continue;
        Result<fs::Entry> old = fs::entry_of(*locked, aside.view());
        if (!old || old->kind != fs::EntryKind::folder) continue;
        if (met_count < met.size()) met[met_count++] = aside;
        put_back_or_name(*locked, shown_packs, name, aside.view(), kept_line, problem);
    }
}

std::string working_folder_name(std::string_view name) {
    return std::string(import_folder_name(name, working_seed).view());
}
std::string aside_folder_name(std::string_view name) { return std::string(import_folder_name(name, aside_seed).view()); }

Result<PackWritten> write_pack_folder(const DataFolder& data, std::string_view name, const MemberFiles& files,
                                      Problem* problem, FailureWords words) {
    Result<PackPlace> place = find_pack_place(data, name);
    const std::string folder = place ? place->path : std::string(packs_folder_name);
    const std::string target = place ? place->name : std::string(name);
    // The packs folder as the user knows it: from the data folder's path.
    const std::string shown = folder.starts_with('/') ? folder : fs::join_path(data.path, folder);
    // The lines of a failure, made before anything moves: the kept line whole, the failure
    // line with room for the reason, the error's name and the kept line; and room among
    // the warnings for the line of the new pack in place.
    const std::string kept_line = kept_line_of(words.kept_aside_line, fs::join_path(shown, target),
                                               fs::join_path(shown, aside_folder_name(target)));
    const std::string_view reason = describe_import_error(Error::CannotWrite);
    std::string failure_line;
    if (problem) {
        failure_line.reserve(words.head.size() + reason.size() + 2 + longest_error_name_size() + 1 + kept_line.size());
        failure_line.append(words.head).append(reason).append(": ");
        reserve_warnings(*problem, words.imported_line.size());
    }
    bool kept_aside = false;
    Result<PackWritten> written =
        place ? write_pack_folder_in(place->folder, shown, target, files, kept_line, kept_aside,
                                     Placed{problem, words.imported_line})
              : fail(place.error());
    // From here to the caller's print nothing is allocated where an old folder stays aside.
    if (!written && problem && (kept_aside || written.error() != Error::OutOfMemory)) {
        failure_line.append(error_name(written.error())).append(1, '\n');
        if (kept_aside) failure_line.append(kept_line);
        problem->text = std::move(failure_line);
        problem->set = true;
    }
    return written;
}

}
