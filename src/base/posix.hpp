#pragma once
// What the files of the POSIX file layer share (files.cpp, paths.cpp, placing.cpp,
// output_file.cpp): terminated paths and the system's error as a value. Not for use
// outside src/base.
#include "base/error.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

namespace vorlanth::fs::posix {

// A path a system call can take: a path with a NUL byte inside names no file
// (BadPathName), and an empty one none either (FileNotFound).
inline Status check_path(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(Error::BadPathName);
    if (path.empty()) return fail(Error::FileNotFound);
    return {};
}

// A path terminated for a system call, held in the record itself when it is no longer than
// a name (NAME_MAX bytes), so that a call on a folder's entry allocates nothing: the looks
// that must not fail for memory (a start that finds a pack an import left aside) go by
// names.
struct TerminatedPath {
    std::array<char, 256> short_text{};
    std::string long_text;
    bool is_long = false;
    const char* c_str() const { return is_long ? long_text.c_str() : short_text.data(); }
};

inline Result<TerminatedPath> terminated(std::string_view path) {
    if (Status s = check_path(path); !s) return fail(s.error());
    TerminatedPath p;
    if (path.size() < p.short_text.size()) {
        std::copy(path.begin(), path.end(), p.short_text.begin());
    } else {
        p.long_text = std::string(path);
        p.is_long = true;
    }
    return p;
}

inline std::unexpected<Error> fail_errno() { return fail(error_from_errno(errno)); }

}
