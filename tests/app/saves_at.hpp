#pragma once
// The user's files of the data folder at a path, opened as a run opens them: the folder
// looked up first, as a run looks it up at its start (open_saves makes it where it is not
// there).
#include "app/user_files/saves.hpp"
#include "base/data_folder.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorlanth::testing {

inline Saves saves_at(const std::string& data, std::optional<std::string_view> pack_folder, Problem& problem) {
    DataFolder held = hold_data_folder(data);
    return open_saves(held, pack_folder, problem);
}

}
