#include "base/files.hpp"

#include "base/posix.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlanth::fs {

using posix::fail_errno;
using posix::terminated;

namespace {

// What the system knows of the file at `path` (after links, unless `flags` says
// AT_SYMLINK_NOFOLLOW).
Result<struct stat> stat_at(const Dir& at, std::string_view path, int flags) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    struct stat st {};
    if (::fstatat(at.handle, p->c_str(), &st, flags) != 0) return fail_errno();
    return st;
}

FileId id_of(const struct stat& st) {
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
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

// Closes an open folder; the process's current folder (cwd()) is only let go.
void close_dir(Dir& dir) {
    if (dir.handle == AT_FDCWD) {
        dir.handle = -1;
        return;
    }
    close_handle(dir.handle);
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

void close_file(File& file) { close_handle(file.handle); }

Status close_written(File& file) {
    const int closed = ::close(file.handle);
    const int close_errno = errno;
    file.handle = -1;
    if (closed == 0) return {};
    const Error e = error_from_errno(close_errno);
    return fail(e == Error::Unexpected ? Error::WriteFailed : e);
}

namespace {

// A folder by its path, opened to be read (O_RDONLY) or held by its place only (O_PATH).
Result<Dir> open_dir_as(const Dir& at, std::string_view path, int how) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), how | O_DIRECTORY | O_CLOEXEC);
    if (h < 0) return fail_errno();
    return Dir(h);
}

}

Result<Dir> open_dir(const Dir& at, std::string_view path) { return open_dir_as(at, path, O_RDONLY); }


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

Result<File> create_file(WriteKey, const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (h < 0) return fail_errno();
    return File(h);
}

Result<FileId> file_id(const File& file) {
    struct stat st {};
    if (::fstat(file.handle, &st) != 0) return fail_errno();
    return id_of(st);
}

Result<FileId> file_id(const Dir& dir) {
    struct stat st {};
    if (::fstat(dir.handle, &st) != 0) return fail_errno();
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
    const auto failed = [](int err) -> Status {
        const Error e = error_from_errno(err);
        return fail(e == Error::Unexpected ? Error::InputOutput : e);
    };
    if (::fsync(dir.handle) == 0) return {};
    if (errno != EBADF) return failed(errno);
    // Held by its place only (O_PATH), which cannot be flushed: opened to be read for it.
    const int opened = ::openat(dir.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return fail_errno();
    const bool flushed = ::fsync(opened) == 0;
    const int err = errno;
    ::close(opened);
    if (!flushed) return failed(err);
    return {};
}

template <class Bytes>
Result<Bytes> read_to_end(const File& file, size_t limit) {
    return read_to_end_growing<Bytes>(file, limit);
}

Result<std::vector<unsigned char>> read_file(const Dir& at, std::string_view path, size_t limit) {
    auto file = open_file(at, path);
    if (!file) return fail(file.error());
    return read_to_end(*file, limit);
}

template Result<std::vector<unsigned char>> read_to_end(const File&, size_t);
template Result<ReadBytes> read_to_end(const File&, size_t);

namespace {

FileTime file_time(const struct timespec& t) { return FileTime{static_cast<long long>(t.tv_sec), t.tv_nsec}; }

struct timespec timespec_of(const FileTime& t) {
    struct timespec out {};
    out.tv_sec = static_cast<time_t>(t.seconds);
    out.tv_nsec = t.nanoseconds;
    return out;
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

Ownership ownership_from(const struct stat& st) {
    return Ownership{.mode = static_cast<unsigned>(st.st_mode & 07777),
                     .uid = static_cast<unsigned>(st.st_uid),
                     .gid = static_cast<unsigned>(st.st_gid)};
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

Result<Ownership> ownership_of(const Dir& at, std::string_view path) {
    const Result<struct stat> st = stat_at(at, path, 0);
    if (!st) return fail(st.error());
    return ownership_from(*st);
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

Status rename_file(WriteKey, const Dir& at, std::string_view old_path, std::string_view new_path) {
    auto from = terminated(old_path);
    if (!from) return fail(from.error());
    auto to = terminated(new_path);
    if (!to) return fail(to.error());
    if (::renameat(at.handle, from->c_str(), at.handle, to->c_str()) != 0) return fail_errno();
    return {};
}

Status move_without_replacing(WriteKey, const Dir& from, std::string_view name, const Dir& to,
                              std::string_view new_name) {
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

Result<bool> swap_names(WriteKey, const Dir& at, std::string_view a, std::string_view b) {
    auto pa = terminated(a);
    if (!pa) return fail(pa.error());
    auto pb = terminated(b);
    if (!pb) return fail(pb.error());
    if (::renameat2(at.handle, pa->c_str(), at.handle, pb->c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return false;
    return fail_errno();
}

Status delete_file(WriteKey, const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    if (::unlinkat(at.handle, p->c_str(), 0) != 0) return fail_errno();
    return {};
}

Status delete_dir(WriteKey, const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    if (::unlinkat(at.handle, p->c_str(), AT_REMOVEDIR) != 0) return fail_errno();
    return {};
}

Status make_dir(WriteKey, const Dir& at, std::string_view name, unsigned mode) {
    auto p = terminated(name);
    if (!p) return fail(p.error());
    if (::mkdirat(at.handle, p->c_str(), static_cast<mode_t>(mode)) != 0) return fail_errno();
    return {};
}

Status make_path(WriteKey, const Dir& at, std::string_view path) {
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

Status open_entries(const Dir& dir, EntryReader& reader) {
    const int h = ::openat(dir.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h < 0) return fail_errno();
    reader.folder = Dir(h);
    reader.size = reader.at = 0;
    return {};
}

Result<std::optional<EntryName>> next_entry(EntryReader& reader) {
    for (;;) {
        if (reader.at >= reader.size) {
            const ssize_t got = ::getdents64(reader.folder.handle, reader.buffer.data(), reader.buffer.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                return fail_errno();
            }
            if (got == 0) return std::optional<EntryName>();
            reader.size = static_cast<size_t>(got);
            reader.at = 0;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(reader.buffer.data() + reader.at);
        reader.at += entry->d_reclen;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            is_dir = ::fstatat(reader.folder.handle, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        return std::optional<EntryName>(EntryName{name, is_dir});
    }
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

Status link_or_copy(WriteKey, const Dir& from, const Dir& to, std::string_view name, const Entry& entry) {
    auto p = terminated(name);
    if (!p) return fail(p.error());
    if (entry.kind == EntryKind::folder) return fail(Error::NotRegularFile);
    if (::linkat(from.handle, p->c_str(), to.handle, p->c_str(), 0) == 0) return {};
    if (!cannot_link(errno)) return fail_errno();
    return copy_entry(from, to, std::string(name), entry);
}

Status set_mode(WriteKey, const Dir& dir, unsigned mode) {
    if (::fchmod(dir.handle, static_cast<mode_t>(mode)) != 0) return fail_errno();
    return {};
}

Status set_mode_and_times(WriteKey, const Dir& dir, const Entry& like) { return take_mode_and_times(dir.handle, like); }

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

Result<File> duplicate_file(const File& file) {
    const int h = ::fcntl(file.handle, F_DUPFD_CLOEXEC, 0);
    if (h < 0) return fail_errno();
    return File(h);
}

void remove_tree_signal_safe(WriteKey, int at, const char* name) { remove_tree_to_depth(at, name, 0); }

bool rename_signal_safe(WriteKey, int at, const char* old_name, const char* new_name) {
    return ::renameat(at, old_name, at, new_name) == 0;
}

}
