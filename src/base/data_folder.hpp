#pragma once
// The names the program gives in the user's data folder, each spelled once: the shell
// reads and writes the user's files by them and guards them as inputs, and the importer
// writes its packs into the packs folder.
#include <string_view>

namespace vorlanth {

// The settings: view, speed, volume, window scale, full screen, key and pad bindings.
inline constexpr std::string_view settings_file_name = "settings.zon";

// The packs, one folder each; an import writes its pack here.
inline constexpr std::string_view packs_folder_name = "packs";

// The folder of the progress files; in it the progress in the built-in pack, and the
// folder of the progress files of the other packs ("<pack>.zon" each).
inline constexpr std::string_view saves_folder_name = "saves";
inline constexpr std::string_view builtin_progress_path = "saves/builtin.zon";
inline constexpr std::string_view pack_progress_folder = "saves/packs";

}
