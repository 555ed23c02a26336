#pragma once
// What the files of the POSIX file layer share (files.cpp, paths.cpp, placing.cpp,
// output_file.cpp): terminated paths and the system's error as a value. Not for use
// outside src/base.
#include "base/error.hpp"

#include <cerrno>
#include <string>
#include <string_view>

namespace vorlanth::fs::posix {

// System calls take terminated paths; a path with a NUL byte inside names no file.
inline Result<std::string> terminated(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path.empty()) return fail(Error::FileNotFound);
    return std::string(path);
}

inline std::unexpected<Error> fail_errno() { return fail(error_from_errno(errno)); }

}
