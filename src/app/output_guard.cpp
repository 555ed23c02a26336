#include "app/output_guard.hpp"

#include "app/messages.hpp"
#include "app/saves.hpp"
#include "base/data_folder.hpp"
#include "base/output_file.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"
#include "import/import.hpp"


namespace vorlanth {

namespace {

std::optional<FilePlace> place_of(std::string_view path) {
    FilePlace place;
    for (;;) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        Result<fs::FileId> id = fs::file_id(fs::cwd(), path.empty() ? std::string_view(".") : path);
        if (id) {
            place.folder = *id;
            return place;
        }
        if (id.error() != Error::FileNotFound || path.empty() || path == "/") return std::nullopt;
        const std::string_view name = fs::base_name(path);
        if (name != ".") place.rest.insert(place.rest.begin(), std::string(name));
        path = fs::parent_path(path);
    }
}

// The place of the file an output writes: the file a link leads to; none for a path that
// opens a pipe or a device (written straight, it is replaced by none of the outputs), or
// where the path cannot be followed (its write fails and says why). What the path opens is
// asked of the system, which follows /dev/stdout to the pipe itself: the text of such a
// link ("pipe:[...]") names no file.
std::optional<FilePlace> output_place(std::string_view path) {
    Result<fs::Stamp> opens = fs::stamp_of(fs::cwd(), path);
    if (!opens || (opens->exists && !opens->regular && !opens->folder)) return std::nullopt;
    Result<std::string> file = fs::final_path(fs::cwd(), path);
    if (!file) return std::nullopt;
    return place_of(*file);
}

// Whether a path is in one of the data folder's own folders or names one of its own files:
// each folder on its way, from the path's own up to the first ".." (above which the path
// no longer is), is compared by its place.
bool on_own_path(std::string_view path, const RunInputs& inputs) {
    std::string_view name;  // the name the path has in the folder being looked at
    for (;;) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (const std::optional<FilePlace> here = place_of(path)) {
            for (const FilePlace& folder : inputs.own_folders)
                if (*here == folder) return true;
            for (const OwnFile& file : inputs.own_files)
                if (!name.empty() && *here == file.folder && fs::is_kept_name(name, file.name)) return true;
        }
        if (path.empty() || path == "/") return false;
        const std::string_view below = fs::base_name(path);
        if (below == "..") return false;
        if (below != ".") name = below;
        path = fs::parent_path(path);
    }
}

// Whether the file an output writes is one of the data folder's own, there or not: by the
// output's path as written, and by the place it really lands in with every link on its way
// followed.
bool is_own_file(std::string_view output, const RunInputs& inputs) {
    if (inputs.own_folders.empty() && inputs.own_files.empty()) return false;
    if (on_own_path(output, inputs)) return true;
    const Result<std::string> lands = fs::landing_path(output);
    return lands && on_own_path(*lands, inputs);
}

// The file a path stands for as one the game writes, kept copies and all.
std::optional<OwnFile> own_file_at(std::string_view path) {
    const Result<std::string> lands = fs::landing_path(path);
    if (!lands) return std::nullopt;
    std::optional<FilePlace> folder = place_of(fs::parent_path(*lands));
    if (!folder) return std::nullopt;
    return OwnFile{std::move(*folder), std::string(fs::base_name(*lands))};
}

void add_place(std::vector<FilePlace>& places, std::string_view path) {
    if (std::optional<FilePlace> place = place_of(path)) places.push_back(std::move(*place));
}

// Adds a folder of saves/ at `path` (there or not), `depth` folders below the data folder,
// to the data folder's own, by its name and by where it really is, with what is in it as
// deep as progress files lie (saves/builtin.zon, saves/packs/<name>.zon): a link to a
// file there is a progress file kept elsewhere, whose file and kept copies are the game's
// own where they are; a link to a folder makes that folder the game's own too. The files
// there are the game's by any name (a hard link).
void add_own_folder(RunInputs& inputs, const std::string& path, int depth) {
    add_place(inputs.own_folders, path);
    if (const Result<std::string> lands = fs::landing_path(path)) add_place(inputs.own_folders, *lands);
    if (depth > 2) return;
    Result<fs::Dir> dir = fs::open_dir(fs::cwd(), path);
    if (!dir) return;
    const Result<std::vector<fs::DirEntry>> entries = fs::list_dir(*dir);
    if (!entries) return;
    for (const fs::DirEntry& e : *entries) {
        const Result<fs::Entry> entry = fs::entry_of(*dir, e.name);
        if (!entry) continue;
        const std::string inner = fs::join_path(path, e.name);
        if (entry->kind == fs::EntryKind::file) {
            inputs.read.push_back(entry->id);
        } else if (entry->kind == fs::EntryKind::link && e.is_dir) {
            add_own_folder(inputs, inner, depth + 1);
        } else if (entry->kind == fs::EntryKind::link) {
            if (std::optional<OwnFile> file = own_file_at(inner)) inputs.own_files.push_back(std::move(*file));
        } else if (entry->kind == fs::EntryKind::folder && depth < 2) {
            add_own_folder(inputs, inner, depth + 1);
        }
    }
}

// The data folder's own files, wherever they really are: settings.zon and its kept copies
// in the data folder and beside the file it leads to when it is a link, and the saves
// folder with what is in it.
void add_own_files(RunInputs& inputs, const std::string& data_folder) {
    const Result<std::string> lands = fs::landing_path(data_folder);
    const std::string data = lands ? *lands : data_folder;
    if (std::optional<FilePlace> folder = place_of(data))
        inputs.own_files.push_back({std::move(*folder), std::string(settings_file_name)});
    if (std::optional<OwnFile> settings = own_file_at(fs::join_path(data, settings_file_name)))
        inputs.own_files.push_back(std::move(*settings));
    add_own_folder(inputs, fs::join_path(data, saves_folder_name), 1);
}

bool is_input(std::string_view output, const RunInputs& inputs) {
    if (Result<fs::FileId> id = fs::file_id(fs::cwd(), output)) {
        for (const std::string& path : inputs.paths) {
            if (Result<fs::FileId> input = fs::file_id(fs::cwd(), path); input && *input == *id) return true;
        }
        for (const fs::FileId& input : inputs.read) {
            if (input == *id) return true;
        }
    }
    if (is_own_file(output, inputs)) return true;
    // A member of the pack the import writes, whether that folder exists yet or not.
    if (inputs.imported_folder && import::is_imported_member_name(fs::base_name(output))) {
        const std::optional<FilePlace> folder = place_of(fs::parent_path(output));
        if (folder && folder == place_of(*inputs.imported_folder)) return true;
    }
    return false;
}

}

RunInputs inputs_before_work(const Options& options, const std::optional<std::string>& data_folder) {
    RunInputs inputs;
    for (const auto& path : {options.import_path, options.script, options.script_two})
        if (path) inputs.paths.emplace_back(*path);
    if (!data_folder) return inputs;
    add_own_files(inputs, *data_folder);
    inputs.paths.push_back(fs::join_path(*data_folder, settings_file_name));
    std::optional<std::string> pack_folder;
    if (options.import_path) {
        if (Result<std::string> name = import::pack_name_of_path(*options.import_path))
            pack_folder = inputs.imported_folder = fs::join_path(fs::join_path(*data_folder, packs_folder_name), *name);
    } else if (options.pack_folder) {
        pack_folder = std::string(*options.pack_folder);
    }
    if (pack_folder) {
        if (std::optional<std::string> progress = progress_path_for(*pack_folder))
            inputs.paths.push_back(fs::join_path(*data_folder, *progress));
    }
    return inputs;
}

Status refuse_outputs_over_inputs(const RunTool& run, const RunInputs& inputs, Problem& problem) {
    for (const ToolOutput& output : run.outputs) {
        if (is_input(output.path, inputs)) return stop(problem, cannot_write_line(output.path, Error::SameAsInput), Error::SameAsInput);
    }
    return {};
}

Status refuse_unwritable_outputs(const RunTool& run, Problem& problem) {
    // In the order the run would meet them: the files open from its start first.
    for (const bool at_start : {true, false}) {
        for (const ToolOutput& output : run.outputs) {
            if (output.opened_at_start != at_start) continue;
            if (Status s = fs::check_output(output.path); !s)
                return stop(problem, cannot_write_line(output.path, s.error()), s.error());
        }
    }
    return {};
}

Status refuse_outputs_on_one_file(const RunTool& run, Problem& problem) {
    std::vector<std::optional<FilePlace>> places;
    for (const ToolOutput& output : run.outputs) {
        const std::optional<FilePlace> place = output_place(output.path);
        for (const std::optional<FilePlace>& earlier : places) {
            if (place && earlier == place)
                return stop(problem, cannot_write_line(output.path, Error::SameAsOutput), Error::SameAsOutput);
        }
        places.push_back(place);
    }
    return {};
}

}
