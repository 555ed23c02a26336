#pragma once
// The user's data folder: the names the program gives in it, each spelled once (the shell
// reads and writes the user's files by them and guards them as inputs, and the importer
// writes its packs into the packs folder), and the folder as a run holds it.
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/paths.hpp"

#include <string>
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

// The data folder of a run, looked up by its path once, before anything is decided. Every
// later step (the check of the outputs, the lock, the user's files, packs/, an import)
// reaches it through the handle held here, never by its path again: a link on the path
// re-pointed meanwhile moves none of them to another folder. A path the run follows
// through the same names (an output "<data>/settings.zon") goes through the run's
// fs::Lookups, which hold them as the data folder's look found them.
struct DataFolder {
    std::string path;  // as given (--data) or made from the environment: for messages
    fs::Dir folder;    // held by its place; not open where nothing was there to hold
    Error not_held = Error::FileNotFound;  // why it is not open
    fs::Lookups* names = nullptr;  // the run's names the path was looked up through, which
                                   // outlive the run's data folder: a folder made later is
                                   // made through them (none: names of its own)
};

// Looks the data folder at `path` up through the run's `names` and holds it; one that is
// not there (or cannot be held) is not, and says why.
DataFolder hold_data_folder(fs::Lookups& names, std::string path);
// The same through names of its own: for a step that follows no other path of the run.
DataFolder hold_data_folder(std::string path);

}
