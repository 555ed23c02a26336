#pragma once
// The file layer: the program's only contact with the file system. This part: handles,
// reading and writing, stamps and ownership, folders, locks. Beside it: paths.hpp (path
// text and where a path leads) and placing.hpp (files replaced whole, copies kept aside).
//
// It has the shape of a handle-based file system (open a folder, then open, create,
// rename, delete and list relative to it), so that a layer for another system can sit
// beside this POSIX one. Paths are bytes; components are joined with "/". A relative
// path is taken relative to the folder given with it; an absolute one ignores it.
// Every failure is an error value made from the system's error code. Memory that runs out
// throws std::bad_alloc up to the operation that called (base/out_of_memory.hpp); what a
// call opened is closed, and a temporary it made removed, as the throw passes.
#include "base/error.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct stat;  // <sys/stat.h>

// The owners of what the program writes, each holding its keys in its own source (below).
namespace vorlanth {
struct UserFilesKeys;  // app/user_files/saves.cpp
namespace import {
struct PackFolderKeys;  // import/pack_folder.cpp
}
namespace testing {
struct FileKeys;  // tests/file_keys.hpp
}
}

namespace vorlanth::fs {

struct OutputFileKeys;  // base/output_file.cpp

// The right to change the file system through this layer. Every call of the layer that
// makes, writes, renames or removes a file or a folder, or changes its mode, takes one, and
// only the owners of what the program writes can make one (its constructor is theirs
// alone): the user's files, the importer, and the tools' outputs, which
// base/output_file.hpp writes only where the output guard found them. scripts/check-source
// refuses any other source that names an owner's keys, so that none can pose as one. The
// key guards against calling the layer's writers by mistake; it cannot stop a source from
// going round the layer by the system's own calls (fopen, std::ofstream, ...): the build
// refuses those in the objects of every library but this one (scripts/check-objects), so
// the layer keeps its own calls out of its headers.
class WriteKey {
    constexpr WriteKey() = default;
    friend vorlanth::UserFilesKeys;
    friend vorlanth::import::PackFolderKeys;
    friend OutputFileKeys;
    friend vorlanth::testing::FileKeys;
};

// An open folder. Closed when the handle goes away; `cwd()` stands for the process's
// current folder and is never closed.
struct Dir {
    int handle = -1;

    Dir() = default;
    explicit Dir(int h) : handle(h) {}
    Dir(Dir&& other) noexcept : handle(other.handle) { other.handle = -1; }
    Dir& operator=(Dir&& other) noexcept;
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir();

    bool is_open() const { return handle != -1; }
};

// An open file, closed when the handle goes away.
struct File {
    int handle = -1;

    File() = default;
    explicit File(int h) : handle(h) {}
    File(File&& other) noexcept : handle(other.handle) { other.handle = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return handle != -1; }
};

// One entry of a folder listing.
struct DirEntry {
    std::string name;
    bool is_dir = false;  // a folder, or a link to one
};

// What tells one file from another: two names of one file (hard links, or a symbolic
// link and the file it leads to) give the same.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};

// What a folder entry is, a symbolic link not followed.
enum class EntryKind : unsigned char { file, folder, link, other };

// A moment of a file's life: seconds since 1970 and the nanoseconds after them.
struct FileTime {
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

// A folder entry as it stands (a link is not followed): its kind, its permission bits
// (07777), which file it is, its size and its times.
struct Entry {
    EntryKind kind = EntryKind::other;
    unsigned mode = 0;
    FileId id;
    long long size = 0;
    FileTime read;     // last read
    FileTime written;  // last written
};

// The process's current folder.
Dir cwd();

Result<Dir> open_dir(const Dir& at, std::string_view path);
// Opens the folder entry `name` of `at`; a link there is not followed, not even to a
// folder (NotDir).
Result<Dir> open_dir_entry(const Dir& at, std::string_view name);

// Opens an existing regular file for reading, without blocking: a folder is IsDir, and a
// named pipe, socket or device is NotRegularFile.
Result<File> open_file(const Dir& at, std::string_view path);
// open_file for the entry `name` of `at`: a link there is not followed (SymLinkLoop).
Result<File> open_file_entry(const Dir& at, std::string_view name);
// Creates a file for writing, replacing the contents of an existing one.
Result<File> create_file(WriteKey, const Dir& at, std::string_view path);
void close_file(File& file);
// Closes a file that was written to. Closing can report a late write error, which is
// the result (WriteFailed when the system's error has no name here); the handle is gone
// either way.
Status close_written(File& file);

// The file that an open file or folder is.
Result<FileId> file_id(const File& file);
Result<FileId> file_id(const Dir& dir);

// Reads up to out.size() bytes; 0 at the end of the file. A read or a write that fails for
// a cause with no name of its own (a closed handle, say) gives ReadFailed or WriteFailed,
// which say what failed, where the system's error alone would be Unexpected.
Result<size_t> read_some(const File& file, std::span<unsigned char> out);
Status write_all(const File& file, std::span<const unsigned char> bytes);
// The process's standard output and standard error, written whole as write_all writes a
// file (and never closed).
Status write_standard_output(std::string_view text);
Status write_standard_error(std::string_view text);
// Flushes a file's contents, or a folder's entries, to the disk (a folder held by its place
// only is opened to be read for it).
Status sync_file(const File& file);
// Starts writing a file's contents to the disk without waiting for it, so that the flushes
// of several files that follow overlap. Only a hint: sync_file says whether they are there.
void start_sync(const File& file);
Status sync_dir(const Dir& dir);

// An allocator that leaves the bytes of a growing vector as they are, so that bytes a
// read is about to write are not zero-filled first.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};

// Bytes read from a file into a block of their own size (large files: a pack's members).
using ReadBytes = std::vector<unsigned char, UnfilledAllocator<unsigned char>>;

// The whole rest of an open file, as a std::vector or as ReadBytes. Reading stops with
// StreamTooLong as soon as `limit` bytes have been read: a file of exactly `limit` bytes
// is refused, one byte shorter is read whole. The buffer is allocated once, one byte
// longer than the size the file reports (at most `limit`); it grows only when the file
// turns out longer than that.
template <class Bytes = std::vector<unsigned char>>
Result<Bytes> read_to_end(const File& file, size_t limit);

extern template Result<std::vector<unsigned char>> read_to_end(const File&, size_t);
extern template Result<ReadBytes> read_to_end(const File&, size_t);

// open_file and read_to_end in one.
Result<std::vector<unsigned char>> read_file(const Dir& at, std::string_view path, size_t limit);

// What tells one version of a file from another: its device, its inode, its size and the
// time it was last written. `exists` is false when there is no file of that name;
// `regular` and `folder` tell a file from a folder, a pipe or a device.
struct Stamp {
    bool exists = false;
    bool regular = false;
    bool folder = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long written_ns = 0;

    bool operator==(const Stamp&) const = default;
};

// The stamp of the file at `path`, after links. No file there is a stamp that does not
// exist; other failures are the system's errors.
Result<Stamp> stamp_of(const Dir& at, std::string_view path);
// The stamp of an open file.
Result<Stamp> stamp_of(const File& file);

// The entry `name` of `at` as it stands, a link not followed; FileNotFound when there is
// none.
Result<Entry> entry_of(const Dir& at, std::string_view name);

// The text of the symbolic link `name` of `at`.
Result<std::string> read_link(const Dir& at, std::string_view name);

// What a file written in place of another takes over from it: its permission bits
// (07777) and its owner.
struct Ownership {
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned gid = 0;
    bool operator==(const Ownership&) const = default;
};

// What a stat tells of a file, in the layer's records.
Stamp stamp_from(const struct stat& st);
Ownership ownership_from(const struct stat& st);

// Whether no one may write the file: its mode has no write bit, which decides for root
// too (root passes every access test).
inline bool read_only(const Ownership& o) { return (o.mode & 0222) == 0; }

// The mode and owner of the file that `path` stands for (after links).
Result<Ownership> ownership_of(const Dir& at, std::string_view path);

// Renames a file, replacing one of the new name.
Status rename_file(WriteKey, const Dir& at, std::string_view old_path, std::string_view new_path);
// Renames the entry `name` of `from` to `new_name` in `to`, never over an entry that is
// there: PathAlreadyExists then. Where the file system cannot refuse to replace, it looks
// first.
Status move_without_replacing(WriteKey, const Dir& from, std::string_view name, const Dir& to,
                              std::string_view new_name);
// Swaps the names of two entries of `at` in one step: false, with nothing changed, where
// the file system cannot.
Result<bool> swap_names(WriteKey, const Dir& at, std::string_view a, std::string_view b);
Status delete_file(WriteKey, const Dir& at, std::string_view path);
// Removes an empty folder.
Status delete_dir(WriteKey, const Dir& at, std::string_view path);
// Makes the folder `name` in `at` with the permission bits `mode` (less the umask);
// PathAlreadyExists when the name is taken.
Status make_dir(WriteKey, const Dir& at, std::string_view name, unsigned mode);
// Makes every missing folder of the path; existing folders are accepted, a file in the
// way is NotDir.
Status make_path(WriteKey, const Dir& at, std::string_view path);

// Gives `to` the entry `name` of `from` (described by `entry`) under the same name: the
// same file, by a hard link; a copy where the file system cannot link it (another file
// system, one without links, too many links, a file the process may not link). A copy of
// a file has the entry's mode and times and is flushed to the disk; a copy of a link is a
// link of the same text. A folder, or a named pipe that cannot be linked, is
// NotRegularFile; PathAlreadyExists when `to` has an entry of that name.
Status link_or_copy(WriteKey, const Dir& from, const Dir& to, std::string_view name, const Entry& entry);

// Gives an open folder the permission bits `mode`, and the times too with set_mode_and_times.
Status set_mode(WriteKey, const Dir& dir, unsigned mode);
Status set_mode_and_times(WriteKey, const Dir& dir, const Entry& like);

// Whether the process may add and remove entries of an open folder: AccessDenied or
// ReadOnlyFileSystem when it may not.
Status check_writable(const Dir& dir);

// Waits for the exclusive lock of an open folder, held until the handle is closed.
// Interrupted waits are taken up again; a file system without locks gives its error.
Status lock_dir(const Dir& dir);
// What an attempt to take a folder's lock without waiting came to.
enum class DirLock : unsigned char {
    held,            // taken: this handle (or one of its duplicates) holds it
    held_elsewhere,  // another open handle of the folder holds it, another process's say
    no_locks,        // the file system keeps no locks (ENOLCK: an NFS mount without its lock
                     // service; EOPNOTSUPP, ENOSYS: some network or FUSE file systems)
};
// Takes the exclusive lock of an open folder if no one else holds it, without waiting.
// A failure for any other cause is the system's error.
Result<DirLock> try_lock_dir(const Dir& dir);
// A second handle of an open folder; it shares the folder's lock.
Result<Dir> duplicate_dir(const Dir& dir);
// A second handle of an open file.
Result<File> duplicate_file(const File& file);

// For a signal handler: only calls that one may make, no allocation, no error values.
// Removes the folder `name` of the open folder `at` with everything in it, going no deeper
// than 16 folders (what lies deeper stays, in a folder that stays).
void remove_tree_signal_safe(WriteKey, int at, const char* name);
// Renames an entry within the open folder `at`, replacing an entry of the new name;
// false when it fails.
bool rename_signal_safe(WriteKey, int at, const char* old_name, const char* new_name);

// The entries of an open folder without "." and "..", in the order the system gives.
// The listing's own handle is closed on every way out, a throw included.
Result<std::vector<DirEntry>> list_dir(const Dir& dir);

// The entries of a folder read a piece at a time into the reader's own buffer, without
// allocating: for a look that must not fail for memory. Each entry but "." and ".." comes
// once, in the order the system gives (one made or removed meanwhile may come or not), its
// name valid until the next call; `is_dir` as in list_dir.
struct EntryReader {
    Dir folder;  // a handle of its own: the reading position is the reader's
    alignas(8) std::array<unsigned char, 4096> buffer{};
    size_t size = 0;
    size_t at = 0;
};
struct EntryName {
    std::string_view name;
    bool is_dir = false;
};
Status open_entries(const Dir& dir, EntryReader& reader);
// The next entry, or none at the end.
Result<std::optional<EntryName>> next_entry(EntryReader& reader);

}
