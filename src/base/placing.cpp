#include "base/placing.hpp"

#include "base/paths.hpp"
#include "base/posix.hpp"
#include "base/unfinished.hpp"

#include <array>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlanth::fs {

using posix::fail_errno;

namespace {

// A name for a temporary file: 16 lower-case hexadecimal digits from 8 random bytes.
std::string temporary_name() {
    unsigned char bytes[8] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got < sizeof bytes) {
        // No random source: the clock and a counter still give distinct names, and a
        // name that exists already is simply drawn again.
        static unsigned long long counter = 0;
        unsigned long long v = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                               static_cast<unsigned long long>(time(nullptr)) ^ ++counter * 0xBF58476D1CE4E5B9ull;
        std::memcpy(bytes, &v, sizeof bytes);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(16, '0');
    for (size_t i = 0; i < 8; i++) {
        name[2 * i] = digits[bytes[i] >> 4];
        name[2 * i + 1] = digits[bytes[i] & 15];
    }
    return name;
}

// The name of a temporary for the destination `name`: "." + name + "." + 16 hexadecimal
// digits + ".part", the name cut short where the whole would be too long for a folder.
std::string temporary_for(std::string_view name) {
    constexpr size_t added = 1 + 1 + 16 + 5;
    if (name.size() > NAME_MAX - added) name = name.substr(0, NAME_MAX - added);
    std::string out;
    out.reserve(name.size() + added);
    out += '.';
    out += name;
    out += '.';
    out += temporary_name();
    out += ".part";
    return out;
}

// Gives the new file at `h` the owner and mode of the file it stands in for. The owner is
// set where the process may (a file of another user keeps at least its group where it
// can); the mode always, since a file the user kept private must stay so.
Status take_over(int h, const Ownership& old) {
    struct stat now {};
    if (::fstat(h, &now) != 0) return fail_errno();
    if (now.st_uid != old.uid || now.st_gid != old.gid) {
        if (::fchown(h, old.uid, old.gid) != 0) (void)::fchown(h, static_cast<uid_t>(-1), old.gid);
    }
    if (::fchmod(h, old.mode) != 0) return fail_errno();
    return {};
}

// Whether the file system cannot do what renameat2 was asked (swap, or refuse to replace).
bool rename_flag_unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }

std::string_view suffix_of(KeptCopy copy) { return kept_suffixes[static_cast<size_t>(copy)]; }

constexpr size_t digits_of(unsigned n) { return n < 10 ? 1 : 1 + digits_of(n / 10); }

// The name of copy `n` of `file` (n = 0: "<file><suffix>").
std::string kept_name(std::string_view file, KeptCopy copy, unsigned n) {
    // Built by appends: GCC 12 at -O3 takes "." + std::to_string(n) for an overlapping copy.
    std::string kept(file);
    kept += suffix_of(copy);
    if (n > 0) {
        kept += '.';
        kept += std::to_string(n);
    }
    return kept;
}

// Whether `now` (a folder entry as it stands) is the file `found` holds; nothing is found
// where `found` is not open.
bool holds(const struct stat& now, const File& found) {
    struct stat was {};
    return found.is_open() && ::fstat(found.handle, &was) == 0 && was.st_dev == now.st_dev && was.st_ino == now.st_ino;
}

}

size_t longest_kept_name(std::string_view file, KeptCopy copy) {
    return file.size() + suffix_of(copy).size() + 1 + digits_of(kept_names - 1);
}

bool is_kept_name(std::string_view name, std::string_view file) {
    if (!name.starts_with(file)) return false;
    std::string_view rest = name.substr(file.size());
    if (rest.empty()) return true;
    for (const std::string_view suffix : kept_suffixes) {
        if (!rest.starts_with(suffix)) continue;
        rest.remove_prefix(suffix.size());
        if (rest.empty()) return true;
        if (!rest.starts_with('.')) return false;
        rest.remove_prefix(1);
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        return ec == std::errc() && end == rest.data() + rest.size() && rest.front() != '0' && n < kept_names;
    }
    return false;
}

Result<std::string> keep_aside(WriteKey, const Dir& at, std::string_view path, KeptCopy copy, Ownership* moved) {
    Result<Landing> file = land(at, path);
    if (!file) return fail(file.error());
    const int dir = file->folder.handle;
    struct stat st {};
    if (::fstatat(dir, file->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_errno();
    if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
    if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    if (moved != nullptr) *moved = ownership_from(st);
    for (unsigned n = 0; n < kept_names; ++n) {
        const std::string kept = kept_name(file->name, copy, n);
        // The name as the caller knows the folder, made before the file moves: nothing is
        // allocated once it has.
        std::string named = file->folder_path.empty() ? kept : join_path(file->folder_path, kept);
        if (::renameat2(dir, file->name.c_str(), dir, kept.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            if (!rename_flag_unsupported(errno)) return fail_errno();
            // A file system that cannot rename without replacing: a second name that
            // cannot replace anything, then the first name goes.
            if (::linkat(dir, file->name.c_str(), dir, kept.c_str(), 0) != 0) {
                if (errno == EEXIST) continue;
                return fail_errno();
            }
            if (::unlinkat(dir, file->name.c_str(), 0) != 0) {
                const Error e = error_from_errno(errno);
                ::unlinkat(dir, kept.c_str(), 0);
                return fail(e);
            }
        }
        return named;
    }
    return fail(Error::PathAlreadyExists);
}

Temporary::Temporary(Temporary&& other) noexcept
    : folder(std::move(other.folder)),
      folder_path(std::move(other.folder_path)),
      name(std::move(other.name)),
      destination(std::move(other.destination)),
      file(std::move(other.file)),
      found(std::move(other.found)),
      slot(other.slot),
      left(other.left),
      kept(std::move(other.kept)) {
    other.slot = -1;
    other.name.clear();
}

Temporary& Temporary::operator=(Temporary&& other) noexcept {
    if (this != &other) {
        remove_temporary(*this);
        folder = std::move(other.folder);
        folder_path = std::move(other.folder_path);
        name = std::move(other.name);
        destination = std::move(other.destination);
        file = std::move(other.file);
        found = std::move(other.found);
        slot = other.slot;
        left = other.left;
        kept = std::move(other.kept);
        other.slot = -1;
        other.name.clear();
    }
    return *this;
}

Temporary::~Temporary() { remove_temporary(*this); }

Result<Temporary> create_temporary(WriteKey key, const Dir& at, std::string_view path, const Ownership* like) {
    Result<Landing> landing = land(at, path);
    if (!landing) return fail(landing.error());
    return create_temporary(key, std::move(*landing), like);
}

Result<Temporary> create_temporary(WriteKey key, Landing destination, const Ownership* like) {
    const int dir = destination.folder.handle;
    const std::string& name = destination.name;
    // What stands at the name now, a link not followed: the place was decided when the
    // folder was found, and a link made there since is not followed.
    struct stat old {};
    const bool replacing = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) return fail_errno();
    if (replacing) {
        if (S_ISDIR(old.st_mode)) return fail(Error::IsDir);
        // Only what was found at the name is replaced.
        if (!holds(old, destination.found)) return fail(Error::PathAlreadyExists);
        // A file the user made read-only is not replaced behind their back: neither
        // when the process may not write it nor when no one may (root passes every
        // access test, so the mode itself decides). The name as it stands is asked: a link
        // put there since is not followed (the swap meets it).
        if (read_only(ownership_from(old))) return fail(Error::AccessDenied);
        if (::faccessat(dir, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return fail_errno();
    }

    Temporary t(key);
    t.folder = std::move(destination.folder);
    t.folder_path = std::move(destination.folder_path);
    t.destination = std::move(destination.name);
    t.found = std::move(destination.found);
    for (int attempt = 0;; ++attempt) {
        std::string temporary = temporary_for(t.destination);
        // Listed before it exists, so that no moment is left in which an ending
        // signal would leave it behind.
        t.slot = list_unfinished(key, t.folder.handle, temporary);
        const int h = ::openat(t.folder.handle, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (h >= 0) {
            t.file = File(h);
            t.name = std::move(temporary);
            break;
        }
        const int err = errno;
        unlist_unfinished(t.slot);
        if ((err == EEXIST || err == EBUSY) && attempt < 100) continue;
        const Error e = error_from_errno(err);
        return fail(e == Error::Unexpected ? Error::WriteFailed : e);
    }
    if (replacing || like != nullptr) {
        if (Status s = take_over(t.file.handle, replacing ? ownership_from(old) : *like); !s) return fail(s.error());
    }
    return t;
}

namespace {

// Closes the temporary (a late write error is the result) and renames it over the
// destination. On failure it is removed and the destination keeps what it held.
Status finish_temporary(Temporary& t) {
    Status done = close_written(t.file);
    if (done && ::renameat(t.folder.handle, t.name.c_str(), t.folder.handle, t.destination.c_str()) != 0)
        done = fail_errno();
    if (!done) {
        remove_temporary(t);
        return done;
    }
    t.name.clear();
    unlist_unfinished(t.slot);
    return {};
}

}

void remove_temporary(Temporary& t) {
    close_file(t.file);
    if (!t.name.empty() && t.folder.is_open()) ::unlinkat(t.folder.handle, t.name.c_str(), 0);
    t.name.clear();
    unlist_unfinished(t.slot);
}

namespace {

// How a temporary was put in place, and so how it is taken back.
enum class Placed : unsigned char { not_yet, swapped, moved, replaced };

// Renames the entry `from` of `dir` to `to` only while nothing stands at `to`; false, with
// errno, where it cannot (EEXIST: something stands there). Where the file system cannot
// refuse to replace, a second name that cannot replace anything, then the first goes.
bool move_to_free_name(int dir, const char* from, const char* to) {
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
    if (!rename_flag_unsupported(errno)) return false;
    if (::linkat(dir, from, dir, to, 0) != 0) return false;
    if (::unlinkat(dir, from, 0) == 0) return true;
    const int err = errno;
    ::unlinkat(dir, to, 0);
    errno = err;
    return false;
}

// Gives up a temporary that could not be taken back: its name holds the user's old file (or
// what was put at the destination's name) or nothing of ours, so it is cleared, and
// remove_temporary then takes it off the list of unfinished temporaries without removing
// it. Moving the name allocates nothing.
void leave_in_place(Temporary& t, Placed placed) {
    if (placed == Placed::swapped) {
        t.left = Left::old_kept;
        t.kept = std::move(t.name);
    } else {
        t.left = Left::new_in_place;
    }
    t.name.clear();
}

// Puts one temporary in place where its destination's name holds what was found there:
// swapped with the file found (and swapped back where what came out is not it), moved to
// the name where nothing was found or what was found is gone, or renamed over the file
// found where the file system cannot swap.
Result<Placed> place_one(Temporary& t) {
    const int dir = t.folder.handle;
    const char* temporary = t.name.c_str();
    const char* destination = t.destination.c_str();
    // A swap would take a folder put in the file's place as the old file; a rename refuses it.
    struct stat there {};
    if (::fstatat(dir, destination, &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode))
        return fail(Error::IsDir);
    if (t.found.is_open()) {
        if (::renameat2(dir, temporary, dir, destination, RENAME_EXCHANGE) == 0) {
            struct stat out {};
            if (::fstatat(dir, temporary, &out, AT_SYMLINK_NOFOLLOW) == 0 && holds(out, t.found))
                return Placed::swapped;
            // Not the file found: a link or another file put at the name since. It goes back.
            if (::renameat2(dir, temporary, dir, destination, RENAME_EXCHANGE) != 0)
                leave_in_place(t, Placed::swapped);
            return fail(Error::PathAlreadyExists);
        }
        if (errno != ENOENT) {
            if (!rename_flag_unsupported(errno)) return fail_errno();
            // A file system that cannot swap two names: the file found is renamed over, once
            // the name is seen to hold it still.
            if (::fstatat(dir, destination, &there, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) return fail_errno();
            } else {
                if (!holds(there, t.found)) return fail(Error::PathAlreadyExists);
                if (::renameat(dir, temporary, dir, destination) != 0) return fail_errno();
                return Placed::replaced;
            }
        }
        // The file found is gone: the name is free, and the new file replaces nothing.
    }
    if (move_to_free_name(dir, temporary, destination)) return Placed::moved;
    return fail(errno == EEXIST ? Error::PathAlreadyExists : error_from_errno(errno));
}

// Takes back a temporary put in place: the destination gets its old file again (or none),
// and the temporary's name its new one, for remove_temporary. False where it cannot: then
// the destination holds the new file, and the temporary's name the old one (swapped) or
// nothing of ours.
bool take_back(const Temporary& t, Placed placed) {
    const int dir = t.folder.handle;
    switch (placed) {
    case Placed::not_yet: return true;
    case Placed::swapped: return ::renameat2(dir, t.name.c_str(), dir, t.destination.c_str(), RENAME_EXCHANGE) == 0;
    case Placed::moved: return move_to_free_name(dir, t.destination.c_str(), t.name.c_str());
    case Placed::replaced: return false;
    }
    return false;
}

}

Status place_temporaries(std::span<Temporary* const> temporaries, size_t& failed) {
    std::array<Placed, most_placed_together> placed{};
    if (temporaries.size() > most_placed_together) {
        failed = most_placed_together;
        for (Temporary* t : temporaries) remove_temporary(*t);
        return fail(Error::Unexpected);
    }
    for (size_t i = 0; i < temporaries.size(); ++i) {
        // Only a temporary closed whole can go in place.
        Result<Placed> done = fail(Error::WriteFailed);
        if (!temporaries[i]->file.is_open() && !temporaries[i]->name.empty()) done = place_one(*temporaries[i]);
        if (!done) {
            for (size_t j = i; j-- > 0;) {
                if (!take_back(*temporaries[j], placed[j])) leave_in_place(*temporaries[j], placed[j]);
            }
            for (Temporary* t : temporaries) remove_temporary(*t);
            failed = i;
            return fail(done.error());
        }
        placed[i] = *done;
    }
    for (size_t i = 0; i < temporaries.size(); ++i) {
        Temporary& t = *temporaries[i];
        // A swapped temporary's name holds the old file now.
        if (placed[i] != Placed::swapped) t.name.clear();
        remove_temporary(t);
    }
    return {};
}

namespace {

// write_file_atomically of any bytes.
Status write_bytes_atomically(WriteKey key, const Dir& at, std::string_view path, std::span<const unsigned char> bytes,
                              Stamp* written, const Ownership* like) {
    Result<Temporary> t = create_temporary(key, at, path, like);
    if (!t) return fail(t.error());
    Status done = write_all(t->file, bytes);
    if (done) done = sync_file(t->file);
    struct stat st {};
    if (done && written != nullptr && ::fstat(t->file.handle, &st) != 0) done = fail_errno();
    if (done) done = finish_temporary(*t);
    if (!done) return done;
    if (written != nullptr) *written = stamp_from(st);
    // Make the rename itself durable; the new contents are already in place.
    (void)sync_dir(t->folder);
    return {};
}

}

Status write_file_atomically(WriteKey key, const Dir& at, std::string_view path, std::string_view text,
                             Stamp* written, const Ownership* like) {
    return write_bytes_atomically(
        key, at, path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), written, like);
}

}
