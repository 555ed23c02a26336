#pragma once
// The file layer: the program's only contact with the file system.
//
// It has the shape of a handle-based file system (open a folder, then open, create,
// rename, delete and list relative to it), so that a layer for another system can sit
// beside this POSIX one. Paths are bytes; components are joined with "/". A relative
// path is taken relative to the folder given with it; an absolute one ignores it.
// Every failure is an error value made from the system's error code.
#include "base/error.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::fs {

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

// The process's current folder.
Dir cwd();

Result<Dir> open_dir(const Dir& at, std::string_view path);
void close_dir(Dir& dir);

// Opens an existing regular file for reading, without blocking: a folder is IsDir, and a
// named pipe, socket or device is NotRegularFile.
Result<File> open_file(const Dir& at, std::string_view path);
// Creates a file for writing, replacing the contents of an existing one.
Result<File> create_file(const Dir& at, std::string_view path);
void close_file(File& file);
// Closes a file that was written to. Closing can report a late write error, which is
// the result (WriteFailed when the system's error has no name here); the handle is gone
// either way.
Status close_written(File& file);

// Reads up to out.size() bytes; 0 at the end of the file.
Result<size_t> read_some(const File& file, std::span<unsigned char> out);
Status write_all(const File& file, std::span<const unsigned char> bytes);
Status sync_file(const File& file);

// The whole rest of an open file. Reading stops with StreamTooLong as soon as `limit`
// bytes have been read: a file of exactly `limit` bytes is refused, one byte shorter
// is read whole. OutOfMemory when the buffer cannot grow.
Result<std::vector<unsigned char>> read_to_end(const File& file, size_t limit);

// open_file and read_to_end in one.
Result<std::vector<unsigned char>> read_file(const Dir& at, std::string_view path, size_t limit);

// Replaces the file at `path` in one step: the bytes go to a new file under a temporary
// name in the same folder, are flushed to the disk, and the file is renamed over the
// destination. On any failure the temporary file is removed and the destination keeps
// its old contents. The destination's folder must exist.
Status write_file_atomically(const Dir& at, std::string_view path, std::span<const unsigned char> bytes);
Status write_file_atomically(const Dir& at, std::string_view path, std::string_view text);

// A name for a temporary file: 16 lower-case hexadecimal digits from 8 random bytes.
std::string temporary_name();

// Renames a file, replacing one of the new name.
Status rename_file(const Dir& at, std::string_view old_path, std::string_view new_path);
Status delete_file(const Dir& at, std::string_view path);
// Removes an empty folder.
Status delete_dir(const Dir& at, std::string_view path);
// Makes every missing folder of the path; existing folders are accepted, a file in the
// way is NotDir.
Status make_path(const Dir& at, std::string_view path);

// The entries of an open folder without "." and "..", in the order the system gives.
// OutOfMemory when the list cannot grow; the listing's own handle is closed either way.
Result<std::vector<DirEntry>> list_dir(const Dir& dir);

// "a" + "/" + "b"; no separator is doubled when `a` already ends in one, and an empty
// `a` gives `b`.
std::string join_path(std::string_view a, std::string_view b);

// The part of a path before its last "/" ("" when there is none), and the part after.
std::string_view parent_path(std::string_view path);
std::string_view base_name(std::string_view path);

}
