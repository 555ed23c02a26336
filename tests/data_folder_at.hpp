#pragma once
// The data folder at a path as a run holds it, made first where it is not there, as a run
// makes it before it writes into it.
#include "base/data_folder.hpp"

#include <filesystem>

namespace vorlanth::testing {

inline DataFolder made_data_folder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return hold_data_folder(path.string());
}

}
