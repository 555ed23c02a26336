#include "base/files.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlanth::fs {

namespace {

// System calls take terminated paths; a path with a NUL byte inside names no file.
Result<std::string> terminated(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path.empty()) return fail(Error::FileNotFound);
    try {
        return std::string(path);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

std::unexpected<Error> fail_errno() { return fail(error_from_errno(errno)); }

void close_handle(int& handle) {
    if (handle >= 0) ::close(handle);
    handle = -1;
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

// read_to_end without its catch: the buffer grows as the file is read.
Result<std::vector<unsigned char>> read_to_end_growing(const File& file, size_t limit) {
    std::vector<unsigned char> bytes;
    struct stat st {};
    if (::fstat(file.handle, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The size is only a hint (the file may change while it is read).
        size_t hint = static_cast<size_t>(st.st_size) + 1;
        bytes.reserve(hint < limit ? hint : limit);
    }
    size_t used = 0;
    for (;;) {
        if (used >= limit) return fail(Error::StreamTooLong);
        if (bytes.size() == used) {
            size_t grow = bytes.size() < 4096 ? 4096 : bytes.size();
            size_t room = limit - used;
            bytes.resize(used + (grow < room ? grow : room));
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

Result<File> open_file(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    // Opening without blocking: opening a named pipe for reading would otherwise wait for
    // a writer for ever. Only regular files (after links) are kept.
    int h = ::openat(at.handle, p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (h < 0) return fail_errno();
    File file(h);
    struct stat st {};
    if (::fstat(h, &st) != 0) return fail_errno();
    // A folder opens for reading on POSIX but is no file.
    if (S_ISDIR(st.st_mode)) return fail(Error::IsDir);
    if (!S_ISREG(st.st_mode)) return fail(Error::NotRegularFile);
    const int flags = ::fcntl(h, F_GETFL);
    if (flags < 0 || ::fcntl(h, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail_errno();
    return file;
}

Result<File> create_file(const Dir& at, std::string_view path) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    int h = ::openat(at.handle, p->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (h < 0) return fail_errno();
    return File(h);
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

Status write_all(const File& file, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(file.handle, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Error e = error_from_errno(errno);
            return fail(e == Error::Unexpected ? Error::WriteFailed : e);
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return {};
}

Status sync_file(const File& file) {
    if (::fsync(file.handle) != 0) {
        Error e = error_from_errno(errno);
        return fail(e == Error::Unexpected ? Error::InputOutput : e);
    }
    return {};
}

Result<std::vector<unsigned char>> read_to_end(const File& file, size_t limit) {
    try {
        return read_to_end_growing(file, limit);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Result<std::vector<unsigned char>> read_file(const Dir& at, std::string_view path, size_t limit) {
    auto file = open_file(at, path);
    if (!file) return fail(file.error());
    return read_to_end(*file, limit);
}

Status write_file_atomically(const Dir& at, std::string_view path, std::span<const unsigned char> bytes) {
    std::string_view folder_path = parent_path(path);
    std::string_view name = base_name(path);
    if (name.empty()) return fail(Error::IsDir);
    auto dest_name = terminated(name);
    if (!dest_name) return fail(dest_name.error());

    // The destination's folder; the caller's folder itself when the path has no "/".
    Dir opened;
    int folder = at.handle;
    if (!folder_path.empty()) {
        auto o = open_dir(at, folder_path);
        if (!o) return fail(o.error());
        opened = std::move(*o);
        folder = opened.handle;
    }

    // Create the temporary file, drawing a new name while one is taken.
    std::string temp;
    File file;
    for (int attempt = 0;; attempt++) {
        temp = temporary_name();
        int h = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (h >= 0) {
            file = File(h);
            break;
        }
        if ((errno == EEXIST || errno == ETXTBSY || errno == EBUSY) && attempt < 100) continue;
        return fail_errno();
    }

    Status done = write_all(file, bytes);
    if (done) done = sync_file(file);
    const Status closed = close_written(file);
    if (done) done = closed;
    if (done && ::renameat(folder, temp.c_str(), folder, dest_name->c_str()) != 0) done = fail_errno();
    if (!done) {
        ::unlinkat(folder, temp.c_str(), 0);
        return done;
    }
    // Make the rename itself durable; the new contents are already in place.
    if (folder != AT_FDCWD) ::fsync(folder);
    return {};
}

Status write_file_atomically(const Dir& at, std::string_view path, std::string_view text) {
    return write_file_atomically(
        at, path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

Status rename_file(const Dir& at, std::string_view old_path, std::string_view new_path) {
    auto from = terminated(old_path);
    if (!from) return fail(from.error());
    auto to = terminated(new_path);
    if (!to) return fail(to.error());
    if (::renameat(at.handle, from->c_str(), at.handle, to->c_str()) != 0) return fail_errno();
    return {};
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

Status make_path(const Dir& at, std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    // Make each prefix that ends at a separator, then the whole path.
    size_t end = 0;
    while (end < path.size()) {
        size_t next = path.find('/', end);
        if (next == std::string_view::npos) next = path.size();
        std::string_view component = path.substr(end, next - end);
        std::string prefix;
        try {
            prefix.assign(path.substr(0, next));
        } catch (const std::bad_alloc&) {
            return fail(Error::OutOfMemory);
        }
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
    try {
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
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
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
