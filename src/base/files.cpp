#include "base/files.hpp"

#include "base/unfinished.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlanth::fs {

namespace {

// System calls take terminated paths; a path with a NUL byte inside names no file.
Result<std::string> terminated(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path.empty()) return fail(Error::FileNotFound);
    return std::string(path);
}

std::unexpected<Error> fail_errno() { return fail(error_from_errno(errno)); }

// What the system knows of the file at `path` (after links, unless `flags` says
// AT_SYMLINK_NOFOLLOW).
Result<struct stat> stat_at(const Dir& at, std::string_view path, int flags) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    struct stat st {};
    if (::fstatat(at.handle, p->c_str(), &st, flags) != 0) return fail_errno();
    return st;
}

void close_handle(int& handle) {
    if (handle >= 0) ::close(handle);
    handle = -1;
}

// remove_tree_signal_safe at a depth of `depth` folders below the first.
void remove_tree_to_depth(int at, const char* name, int depth) {
    const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    alignas(8) char entries[2048];
    // Entries removed while the folder is read may make the reading skip some: read it
    // again until a pass removes nothing.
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
                    remove_tree_to_depth(folder, entry_name, depth + 1);
                    removed = true;
                }
            }
        }
    }
    ::close(folder);
    ::unlinkat(at, name, AT_REMOVEDIR);
}

}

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

namespace {

// read_to_end without its catch. The first block is the size the file reports and one
// byte more, so that the read that finds the end needs no more room: a file that does not
// change while it is read is read into that one block (ReadBytes: without filling it
// first). A file that grew, or reports no size, doubles the block, up to the limit.
template <class Bytes>
Result<Bytes> read_to_end_growing(const File& file, size_t limit) {
    Bytes bytes;
    struct stat st {};
    const bool sized = ::fstat(file.handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    const size_t first = sized ? static_cast<size_t>(st.st_size) + 1 : 4096;
    size_t used = 0;
    for (;;) {
        if (used >= limit) return fail(Error::StreamTooLong);
        if (bytes.size() == used) {
            const size_t want = used == 0 ? first : used + std::max(used, size_t{4096});
            bytes.resize(std::min(want, limit));
        }
        auto n = read_some(file, std::span(bytes).subspan(used));
        if (!n) return fail(n.error());
        if (*n == 0) break;
        used += *n;
    }
    bytes.resize(used);
    return bytes;
}

}

Dir& Dir::operator=(Dir&& other) noexcept {
    if (this != &other) {
        close_dir(*this);
        handle = other.handle;
        other.handle = -1;
    }
    return *this;
}

Dir::~Dir() { close_dir(*this); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close_file(*this);
        handle = other.handle;
        other.handle = -1;
    }
    return *this;
}

File::~File() { close_file(*this); }

Dir cwd() { return Dir(AT_FDCWD); }

void close_dir(Dir& dir) {
    if (dir.handle == AT_FDCWD) {
        dir.handle = -1;
        return;
    }
    close_handle(dir.handle);
}

void close_file(File& file) { close_handle(file.handle); }

Status close_written(File& file) {
    const int closed = ::close(file.handle);
    const int close_errno = errno;
    file.handle = -1;
    if (closed == 0) return {};
    const Error e = error_from_errno(close_errno);
    return fail(e == Error::Unexpected ? Error::WriteFailed : e);
}

Result<Dir> open_dir(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h < 0) return fail_errno();
    return Dir(h);
}

Result<Dir> open_dir_entry(const Dir& at, std::string_view name) {
    auto p = terminated(name);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (h < 0) return fail_errno();
    return Dir(h);
}

namespace {

// open_file with the open's own flags added (O_NOFOLLOW, say).
Result<File> open_regular_file(const Dir& at, std::string_view path, int flags) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    // Opening without blocking: opening a named pipe for reading would otherwise wait for
    // a writer for ever. Only regular files (after links) are kept.
    int h = ::openat(at.handle, p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (h < 0) return fail_errno();
    File file(h);
    struct stat st {};
    if (::fstat(h, &st) != 0) return fail_errno();
    // A folder opens for reading on POSIX but is no file.
    if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
    if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    const int now = ::fcntl(h, F_GETFL);
    if (now < 0 || ::fcntl(h, F_SETFL, now & ~O_NONBLOCK) != 0) return fail_errno();
    return file;
}

}

Result<File> open_file(const Dir& at, std::string_view path) { return open_regular_file(at, path, 0); }

Result<File> open_file_entry(const Dir& at, std::string_view name) { return open_regular_file(at, name, O_NOFOLLOW); }

Result<File> open_for_writing(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (h < 0) {
        const Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::WriteFailed : e);
    }
    return File(h);
}

Result<File> create_file(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (h < 0) return fail_errno();
    return File(h);
}

namespace {

FileId id_of(const struct stat& st) {
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

}

Result<FileId> file_id(const Dir& at, std::string_view path) {
    const Result<struct stat> st = stat_at(at, path, 0);
    if (!st) return fail(st.error());
    return id_of(*st);
}

Result<FileId> file_id(const File& file) {
    struct stat st {};
    if (::fstat(file.handle, &st) != 0) return fail_errno();
    return id_of(st);
}

Result<size_t> read_some(const File& file, std::span<unsigned char> out) {
    for (;;) {
        ssize_t n = ::read(file.handle, out.data(), out.size());
        if (n >= 0) return static_cast<size_t>(n);
        if (errno == EINTR) continue;
        Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::ReadFailed : e);
    }
}

namespace {

// Writes all the bytes to an open handle; a write cut short by a signal goes on.
Status write_all_to(int handle, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(handle, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Error e = error_from_errno(errno);
            return fail(e == Error::Unexpected ? Error::WriteFailed : e);
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return {};
}

std::span<const unsigned char> bytes_of(std::string_view text) {
    return std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}

Status write_all(const File& file, std::span<const unsigned char> bytes) { return write_all_to(file.handle, bytes); }

Status write_standard_output(std::string_view text) { return write_all_to(STDOUT_FILENO, bytes_of(text)); }

Status write_standard_error(std::string_view text) { return write_all_to(STDERR_FILENO, bytes_of(text)); }

Status sync_file(const File& file) {
    if (::fsync(file.handle) != 0) {
        Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::InputOutput : e);
    }
    return {};
}

void start_sync(const File& file) { (void)::sync_file_range(file.handle, 0, 0, SYNC_FILE_RANGE_WRITE); }

Status sync_dir(const Dir& dir) {
    if (::fsync(dir.handle) != 0) {
        Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::InputOutput : e);
    }
    return {};
}

template <class Bytes>
Result<Bytes> read_to_end(const File& file, size_t limit) {
    return read_to_end_growing<Bytes>(file, limit);
}

template <class Bytes>
Result<Bytes> read_file(const Dir& at, std::string_view path, size_t limit) {
    auto file = open_file(at, path);
    if (!file) return fail(file.error());
    return read_to_end<Bytes>(*file, limit);
}

template Result<std::vector<unsigned char>> read_to_end(const File&, size_t);
template Result<ReadBytes> read_to_end(const File&, size_t);
template Result<std::vector<unsigned char>> read_file(const Dir&, std::string_view, size_t);
template Result<ReadBytes> read_file(const Dir&, std::string_view, size_t);

namespace {

FileTime file_time(const struct timespec& t) { return FileTime{static_cast<long long>(t.tv_sec), t.tv_nsec}; }

struct timespec timespec_of(const FileTime& t) {
    struct timespec out {};
    out.tv_sec = static_cast<time_t>(t.seconds);
    out.tv_nsec = t.nanoseconds;
    return out;
}

Stamp stamp_from(const struct stat& st) {
    return Stamp{.exists = true,
                 .regular = S_ISREG(st.st_mode),
                 .folder = S_ISDIR(st.st_mode),
                 .device = static_cast<unsigned long long>(st.st_dev),
                 .inode = static_cast<unsigned long long>(st.st_ino),
                 .size = static_cast<long long>(st.st_size),
                 .written_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

Entry entry_from(const struct stat& st) {
    EntryKind kind = EntryKind::other;
    if (S_ISREG(st.st_mode)) kind = EntryKind::file;
    else if (S_ISDIR(st.st_mode)) kind = EntryKind::folder;
    else if (S_ISLNK(st.st_mode)) kind = EntryKind::link;
    return Entry{.kind = kind,
                 .mode = static_cast<unsigned>(st.st_mode & 07777),
                 .id = FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)},
                 .size = static_cast<long long>(st.st_size),
                 .read = file_time(st.st_atim),
                 .written = file_time(st.st_mtim)};
}

// Gives the open file or folder `h` the mode and times of `like`.
Status take_mode_and_times(int h, const Entry& like) {
    const struct timespec times[2] = {timespec_of(like.read), timespec_of(like.written)};
    if (::fchmod(h, like.mode) != 0 || ::futimens(h, times) != 0) return fail_errno();
    return {};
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

Ownership ownership_from(const struct stat& st) {
    return Ownership{.mode = static_cast<unsigned>(st.st_mode & 07777),
                     .uid = static_cast<unsigned>(st.st_uid),
                     .gid = static_cast<unsigned>(st.st_gid)};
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

}

Result<Stamp> stamp_of(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    struct stat st {};
    if (::fstatat(at.handle, p->c_str(), &st, 0) != 0) {
        if (errno == ENOENT) return Stamp{};
        return fail_errno();
    }
    return stamp_from(st);
}

Result<Stamp> stamp_of(const File& file) {
    struct stat st {};
    if (::fstat(file.handle, &st) != 0) return fail_errno();
    return stamp_from(st);
}

Result<Entry> entry_of(const Dir& at, std::string_view name) {
    const Result<struct stat> st = stat_at(at, name, AT_SYMLINK_NOFOLLOW);
    if (!st) return fail(st.error());
    return entry_from(*st);
}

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

Result<Ownership> ownership_of(const Dir& at, std::string_view path) {
    const Result<struct stat> st = stat_at(at, path, 0);
    if (!st) return fail(st.error());
    return ownership_from(*st);
}

Result<std::string> keep_aside(const Dir& at, std::string_view path, std::string_view suffix, Ownership* moved) {
    Result<std::string> file = final_path(at, path);
    if (!file) return fail(file.error());
    struct stat st {};
    if (::fstatat(at.handle, file->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_errno();
    if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
    if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    if (moved != nullptr) *moved = ownership_from(st);
    for (unsigned n = 0; n < kept_names; ++n) {
        // Built by appends: GCC 12 at -O3 takes "." + std::to_string(n) for an
        // overlapping copy.
        std::string kept = *file;
        kept += suffix;
        if (n > 0) {
            kept += '.';
            kept += std::to_string(n);
        }
        if (::renameat2(at.handle, file->c_str(), at.handle, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail_errno();
        // A file system that cannot rename without replacing: a second name that
        // cannot replace anything, then the first name goes.
        if (::linkat(at.handle, file->c_str(), at.handle, kept.c_str(), 0) != 0) {
            if (errno == EEXIST) continue;
            return fail_errno();
        }
        if (::unlinkat(at.handle, file->c_str(), 0) != 0) {
            const Error e = error_from_errno(errno);
            ::unlinkat(at.handle, kept.c_str(), 0);
            return fail(e);
        }
        return kept;
    }
    return fail(Error::PathAlreadyExists);
}

Temporary::Temporary(Temporary&& other) noexcept
    : folder(std::move(other.folder)),
      folder_path(std::move(other.folder_path)),
      name(std::move(other.name)),
      destination(std::move(other.destination)),
      file(std::move(other.file)),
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
        slot = other.slot;
        left = other.left;
        kept = std::move(other.kept);
        other.slot = -1;
        other.name.clear();
    }
    return *this;
}

Temporary::~Temporary() { remove_temporary(*this); }

Result<Temporary> create_temporary(const Dir& at, std::string_view path, const Ownership* like) {
    Result<std::string> target = final_path(at, path);
    if (!target) return fail(target.error());
    const std::string_view folder_path = parent_path(*target);
    const std::string_view name = base_name(*target);
    if (name.empty() || name == "." || name == "..") return fail(Error::IsDir);
    struct stat old {};
    const bool replacing = ::fstatat(at.handle, target->c_str(), &old, 0) == 0;
    if (!replacing && errno != ENOENT) return fail_errno();
    if (replacing) {
        if (S_ISDIR(old.st_mode)) return fail(Error::IsDir);
        // A file the user made read-only is not replaced behind their back: neither
        // when the process may not write it nor when no one may (root passes every
        // access test, so the mode itself decides).
        if (read_only(ownership_from(old))) return fail(Error::AccessDenied);
        if (::faccessat(at.handle, target->c_str(), W_OK, AT_EACCESS) != 0) return fail_errno();
    }

    Temporary t;
    auto folder = open_dir(at, folder_path.empty() ? std::string_view(".") : folder_path);
    if (!folder) return fail(folder.error());
    t.folder = std::move(*folder);
    t.folder_path = std::string(folder_path);
    t.destination = std::string(name);
    for (int attempt = 0;; ++attempt) {
        std::string temporary = temporary_for(name);
        // Listed before it exists, so that no moment is left in which an ending
        // signal would leave it behind.
        t.slot = list_unfinished(t.folder.handle, temporary);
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

void remove_temporary(Temporary& t) {
    close_file(t.file);
    if (!t.name.empty() && t.folder.is_open()) ::unlinkat(t.folder.handle, t.name.c_str(), 0);
    t.name.clear();
    unlist_unfinished(t.slot);
}

namespace {

// How a temporary was put in place, and so how it is taken back.
enum class Placed : unsigned char { not_yet, swapped, moved, replaced };

// Whether the file system cannot do what renameat2 was asked (swap, or refuse to replace).
bool rename_flag_unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }

// Puts one temporary in place: swapped with the destination, moved where there is none, or
// renamed over it where the file system cannot swap.
Result<Placed> place_one(const Temporary& t) {
    const int dir = t.folder.handle;
    const char* temporary = t.name.c_str();
    const char* destination = t.destination.c_str();
    // A swap would take a folder put in the file's place as the old file; a rename refuses it.
    struct stat there {};
    if (::fstatat(dir, destination, &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode))
        return fail(Error::IsDir);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::renameat2(dir, temporary, dir, destination, RENAME_EXCHANGE) == 0) return Placed::swapped;
        if (errno == ENOENT) {
            // No destination yet: the temporary takes the name, unless one appeared meanwhile.
            if (::renameat2(dir, temporary, dir, destination, RENAME_NOREPLACE) == 0) return Placed::moved;
            if (errno == EEXIST) continue;
        }
        if (!rename_flag_unsupported(errno)) return fail_errno();
        break;
    }
    if (::renameat(dir, temporary, dir, destination) != 0) return fail_errno();
    return Placed::replaced;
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
    case Placed::moved: return ::renameat2(dir, t.destination.c_str(), dir, t.name.c_str(), RENAME_NOREPLACE) == 0;
    case Placed::replaced: return false;
    }
    return false;
}

// Gives up a temporary that could not be taken back: its name holds the user's old file or
// nothing of ours, so it is cleared, and remove_temporary then takes it off the list of
// unfinished temporaries without removing it. Moving the name allocates nothing.
void leave_in_place(Temporary& t, Placed placed) {
    if (placed == Placed::swapped) {
        t.left = Left::old_kept;
        t.kept = std::move(t.name);
    } else {
        t.left = Left::new_in_place;
    }
    t.name.clear();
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

Status write_file_atomically(const Dir& at, std::string_view path, std::span<const unsigned char> bytes,
                             Stamp* written, const Ownership* like) {
    Result<Temporary> t = create_temporary(at, path, like);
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

Status write_file_atomically(const Dir& at, std::string_view path, std::string_view text, Stamp* written,
                             const Ownership* like) {
    return write_file_atomically(
        at, path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), written, like);
}

Status rename_file(const Dir& at, std::string_view old_path, std::string_view new_path) {
    auto from = terminated(old_path);
    if (!from) return fail(from.error());
    auto to = terminated(new_path);
    if (!to) return fail(to.error());
    if (::renameat(at.handle, from->c_str(), at.handle, to->c_str()) != 0) return fail_errno();
    return {};
}

Status move_without_replacing(const Dir& from, std::string_view name, const Dir& to, std::string_view new_name) {
    auto old_name = terminated(name);
    if (!old_name) return fail(old_name.error());
    auto new_p = terminated(new_name);
    if (!new_p) return fail(new_p.error());
    if (::renameat2(from.handle, old_name->c_str(), to.handle, new_p->c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail_errno();
    // A file system that cannot refuse to replace: look first.
    struct stat st {};
    if (::fstatat(to.handle, new_p->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return fail(Error::PathAlreadyExists);
    if (errno != ENOENT) return fail_errno();
    if (::renameat(from.handle, old_name->c_str(), to.handle, new_p->c_str()) != 0) return fail_errno();
    return {};
}

Result<bool> swap_names(const Dir& at, std::string_view a, std::string_view b) {
    auto pa = terminated(a);
    if (!pa) return fail(pa.error());
    auto pb = terminated(b);
    if (!pb) return fail(pb.error());
    if (::renameat2(at.handle, pa->c_str(), at.handle, pb->c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return false;
    return fail_errno();
}

Status delete_file(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    if (::unlinkat(at.handle, p->c_str(), 0) != 0) return fail_errno();
    return {};
}

Status delete_dir(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    if (::unlinkat(at.handle, p->c_str(), AT_REMOVEDIR) != 0) return fail_errno();
    return {};
}

Status make_dir(const Dir& at, std::string_view name, unsigned mode) {
    auto p = terminated(name);
    if (!p) return fail(p.error());
    if (::mkdirat(at.handle, p->c_str(), static_cast<mode_t>(mode)) != 0) return fail_errno();
    return {};
}

Status make_path(const Dir& at, std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    // Make each prefix that ends at a separator, then the whole path.
    size_t end = 0;
    while (end < path.size()) {
        size_t next = path.find('/', end);
        if (next == std::string_view::npos) next = path.size();
        std::string_view component = path.substr(end, next - end);
        const std::string prefix(path.substr(0, next));
        end = next + 1;
        if (component.empty() || component == ".") continue;  // "a//b", "./a", a leading "/"
        if (::mkdirat(at.handle, prefix.c_str(), 0777) == 0) continue;
        int err = errno;
        if (err != EEXIST) return fail(error_from_errno(err));
        struct stat st {};
        if (::fstatat(at.handle, prefix.c_str(), &st, 0) != 0) return fail_errno();
        if (!S_ISDIR(st.st_mode)) return fail(Error::NotDir);
    }
    return {};
}

Result<std::vector<DirEntry>> list_dir(const Dir& dir) {
    // The listing reads through its own handle, so the caller's stays where it is.
    int h = ::openat(dir.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h < 0) return fail_errno();
    DIR* stream = ::fdopendir(h);
    if (stream == nullptr) {
        Error e = error_from_errno(errno);
        ::close(h);
        return fail(e);
    }
    // The stream (and the handle it owns) is closed on every way out, a failed
    // allocation of the list included.
    struct Closer {
        DIR* stream;
        ~Closer() { ::closedir(stream); }
    } closer{stream};
    std::vector<DirEntry> entries;
    for (;;) {
        errno = 0;
        struct dirent* ent = ::readdir(stream);
        if (ent == nullptr) {
            if (errno != 0) return fail(error_from_errno(errno));
            break;
        }
        std::string_view name = ent->d_name;
        if (name == "." || name == "..") continue;
        bool is_dir = ent->d_type == DT_DIR;
        if (ent->d_type == DT_UNKNOWN || ent->d_type == DT_LNK) {
            struct stat st {};
            is_dir = ::fstatat(::dirfd(stream), ent->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(DirEntry{std::string(name), is_dir});
    }
    return entries;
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

namespace {

// Whether a link is impossible between two places, where a copy must do: another file
// system, one without links, a file the process may not link, too many links.
bool cannot_link(int errno_value) {
    return errno_value == EXDEV || errno_value == EPERM || errno_value == EMLINK || errno_value == ENOTSUP ||
           errno_value == ENOSYS;
}

// A copy of the file or link `name` of `from` in `to` (see link_or_copy).
Status copy_entry(const Dir& from, const Dir& to, const std::string& name, const Entry& entry) {
    if (entry.kind == EntryKind::link) {
        Result<std::string> target = read_link(from, name);
        if (!target) return fail(target.error());
        if (::symlinkat(target->c_str(), to.handle, name.c_str()) != 0) return fail_errno();
        return {};
    }
    if (entry.kind != EntryKind::file) return fail(Error::NotRegularFile);
    Result<File> in = open_file_entry(from, name);
    if (!in) return fail(in.error());
    const int out_h = ::openat(to.handle, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out_h < 0) return fail_errno();
    File out(out_h);
    std::vector<unsigned char> block(64 * 1024);
    for (;;) {
        Result<size_t> got = read_some(*in, block);
        if (!got) return fail(got.error());
        if (*got == 0) break;
        if (Status s = write_all(out, std::span(block).first(*got)); !s) return s;
    }
    if (Status s = take_mode_and_times(out.handle, entry); !s) return s;
    if (Status s = sync_file(out); !s) return s;
    return close_written(out);
}

}

Status link_or_copy(const Dir& from, const Dir& to, std::string_view name, const Entry& entry) {
    auto p = terminated(name);
    if (!p) return fail(p.error());
    if (entry.kind == EntryKind::folder) return fail(Error::NotRegularFile);
    if (::linkat(from.handle, p->c_str(), to.handle, p->c_str(), 0) == 0) return {};
    if (!cannot_link(errno)) return fail_errno();
    return copy_entry(from, to, *p, entry);
}

Status set_mode(const Dir& dir, unsigned mode) {
    if (::fchmod(dir.handle, static_cast<mode_t>(mode)) != 0) return fail_errno();
    return {};
}

Status set_mode_and_times(const Dir& dir, const Entry& like) { return take_mode_and_times(dir.handle, like); }

Status check_writable(const Dir& dir) {
    if (::faccessat(dir.handle, ".", W_OK | X_OK, AT_EACCESS) != 0) return fail_errno();
    return {};
}

Status lock_dir(const Dir& dir) {
    while (::flock(dir.handle, LOCK_EX) != 0) {
        if (errno != EINTR) return fail_errno();
    }
    return {};
}

namespace {

// What a lock attempt that failed with the system's error `err` came to.
Result<DirLock> dir_lock_of_errno(int err) {
    switch (err) {
    case EWOULDBLOCK: return DirLock::held_elsewhere;
    case ENOLCK:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS: return DirLock::no_locks;
    default: return fail(error_from_errno(err));
    }
}

}

Result<DirLock> try_lock_dir(const Dir& dir) {
    for (;;) {
        if (::flock(dir.handle, LOCK_EX | LOCK_NB) == 0) return DirLock::held;
        if (errno != EINTR) return dir_lock_of_errno(errno);
    }
}

Result<Dir> duplicate_dir(const Dir& dir) {
    const int h = ::fcntl(dir.handle, F_DUPFD_CLOEXEC, 0);
    if (h < 0) return fail_errno();
    return Dir(h);
}

void remove_tree_signal_safe(int at, const char* name) { remove_tree_to_depth(at, name, 0); }

bool rename_signal_safe(int at, const char* old_name, const char* new_name) {
    return ::renameat(at, old_name, at, new_name) == 0;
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
