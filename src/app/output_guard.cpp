#include "app/output_guard.hpp"

#include "app/messages.hpp"
#include "app/saves.hpp"
#include "base/data_folder.hpp"
#include "base/output_file.hpp"
#include "import/import.hpp"

#include <charconv>

namespace vorlanth {

namespace {

// Where a path leads, for a path that may not exist yet: the deepest folder on its way
// that exists, and the names after it. Two paths that give the same lead to one place.
struct Place {
    fs::FileId folder;
    std::vector<std::string> rest;
    bool operator==(const Place&) const = default;
};

std::optional<Place> place_of(std::string_view path) {
    Place place;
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

// The place of the file an output writes: the file a link leads to; none for a pipe or a
// device that is there (written straight, it is replaced by none of the outputs), or where
// the path cannot be followed (its write fails and says why).
std::optional<Place> output_place(std::string_view path) {
    Result<std::string> file = fs::final_path(fs::cwd(), path);
    if (!file) return std::nullopt;
    Result<fs::Stamp> now = fs::stamp_of(fs::cwd(), *file);
    if (!now || (now->exists && !now->regular && !now->folder)) return std::nullopt;
    return place_of(*file);
}

// Whether `name`, in the data folder, is one of its own files: settings.zon, a copy kept of
// it under a name the game gives one ("settings.zon.bad", "settings.zon.changed.2", ...:
// fs::keep_aside's), or the saves folder.
bool is_own_name(std::string_view name) {
    if (name == saves_folder_name) return true;
    if (!name.starts_with(settings_file_name)) return false;
    std::string_view rest = name.substr(settings_file_name.size());
    if (rest.empty()) return true;
    for (std::string_view kept : {".bad", ".changed"}) {
        if (!rest.starts_with(kept)) continue;
        rest.remove_prefix(kept.size());
        if (rest.empty()) return true;
        // ".<n>", n from 1 up to the last that keep_aside tries, without leading zeros.
        if (!rest.starts_with('.')) return false;
        rest.remove_prefix(1);
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        return ec == std::errc() && end == rest.data() + rest.size() && rest.front() != '0' && n < fs::kept_names;
    }
    return false;
}

// Whether the file an output writes is one of the data folder's own files, there or not:
// the output's path (after links) is walked up, a folder at a time, to the data folder.
bool in_data_folder_files(std::string_view output, const std::string& data_folder) {
    const std::optional<Place> data = place_of(data_folder);
    Result<std::string> file = fs::final_path(fs::cwd(), output);
    if (!data || !file) return false;
    std::string_view path = *file;
    std::string_view first_name;  // the name the path has in the folder being looked at
    for (;;) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (!first_name.empty() && place_of(path) == data) return is_own_name(first_name);
        if (path.empty() || path == "/") return false;
        const std::string_view name = fs::base_name(path);
        if (name != ".") first_name = name;
        path = fs::parent_path(path);
    }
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
    if (inputs.data_folder && in_data_folder_files(output, *inputs.data_folder)) return true;
    // A member of the pack the import writes, whether that folder exists yet or not.
    if (inputs.imported_folder && import::is_imported_member_name(fs::base_name(output))) {
        const std::optional<Place> folder = place_of(fs::parent_path(output));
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
    inputs.data_folder = *data_folder;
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
    std::vector<std::optional<Place>> places;
    for (const ToolOutput& output : run.outputs) {
        const std::optional<Place> place = output_place(output.path);
        for (const std::optional<Place>& earlier : places) {
            if (place && earlier == place)
                return stop(problem, cannot_write_line(output.path, Error::SameAsOutput), Error::SameAsOutput);
        }
        places.push_back(place);
    }
    return {};
}

}
