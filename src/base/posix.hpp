#pragma once
// What the files of the POSIX file layer share (files.cpp, paths.cpp, placing.cpp): terminated
// paths, the system's error as a value, and what a stat tells, in the layer's records. Not
// for use outside src/base.
#include "base/error.hpp"
#include "base/files.hpp"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vorlanth::fs::posix {

// System calls take terminated paths; a path with a NUL byte inside names no file.
inline Result<std::string> terminated(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path.empty()) return fail(Error::FileNotFound);
    return std::string(path);
}

inline std::unexpected<Error> fail_errno() { return fail(error_from_errno(errno)); }

// What the system knows of the file at `path` (after links, unless `flags` says
// AT_SYMLINK_NOFOLLOW).
inline Result<struct stat> stat_at(const Dir& at, std::string_view path, int flags) {
    auto p = terminated(path);
    if (!p) return fail(p.error());
    struct stat st {};
    if (::fstatat(at.handle, p->c_str(), &st, flags) != 0) return fail_errno();
    return st;
}

inline FileId id_of(const struct stat& st) {
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

inline Stamp stamp_from(const struct stat& st) {
    return Stamp{.exists = true,
                 .regular = S_ISREG(st.st_mode),
                 .folder = S_ISDIR(st.st_mode),
                 .device = static_cast<unsigned long long>(st.st_dev),
                 .inode = static_cast<unsigned long long>(st.st_ino),
                 .size = static_cast<long long>(st.st_size),
                 .written_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

inline Ownership ownership_from(const struct stat& st) {
    return Ownership{.mode = static_cast<unsigned>(st.st_mode & 07777),
                     .uid = static_cast<unsigned>(st.st_uid),
                     .gid = static_cast<unsigned>(st.st_gid)};
}

}
