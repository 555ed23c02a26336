#include "app/guard/output_guard.hpp"

#include "app/messages.hpp"
#include "app/user_files/saves.hpp"
#include "base/data_folder.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"
#include "import/import.hpp"

namespace vorlanth {

// The guard's key to the outputs' places (base/output_file.hpp): this source alone holds it,
// and finds an output's place only to check it.
struct OutputGuardKeys {
    static constexpr fs::OutputKey output{};
};

namespace {

constexpr std::string_view progress_suffix = ".zon";

// Whether `name` is a progress file of saves/packs, "<pack>.zon", or a copy kept of one.
bool is_progress_name(std::string_view name) {
    for (size_t end = name.find(progress_suffix, 1); end != std::string_view::npos;
         end = name.find(progress_suffix, end + 1)) {
        if (fs::is_kept_name(name, name.substr(0, end + progress_suffix.size()))) return true;
    }
    return false;
}

bool matches(const OwnNames& own, std::string_view name) {
    switch (own.kind) {
    case OwnNames::Kind::exactly: return name == own.name;
    case OwnNames::Kind::with_copies: return fs::is_kept_name(name, own.name);
    case OwnNames::Kind::progress_files: return is_progress_name(name);
    case OwnNames::Kind::every_name: return true;
    }
    return false;
}

// The file `name` of `folder` (whose place is `id`) as one the game reads, writes and keeps
// copies of: the name with its copies there; the file itself by any name; and where the
// name is a link, the file it leads to with the copies kept beside it.
void add_own_file(RunInputs& inputs, fs::Lookups& names, const fs::Dir& folder, const fs::FileId& id,
                  std::string_view name) {
    inputs.own.push_back({.folder = id, .name = std::string(name), .kind = OwnNames::Kind::with_copies});
    Result<fs::Landing> lands = names.land(folder, name);
    if (!lands) return;
    if (lands->found.is_open()) {
        if (const Result<fs::Stamp> there = fs::stamp_of(lands->found); there && there->regular)
            inputs.read.push_back({there->device, there->inode});
    }
    // A link: the copies are kept beside the file it leads to.
    const Result<fs::FileId> at = fs::file_id(lands->folder);
    if (at && (*at != id || lands->name != name))
        inputs.own.push_back({.folder = *at, .name = std::move(lands->name), .kind = OwnNames::Kind::with_copies});
}

// The folder `name` of `parent`, opened (after links), with its place; none where it is not
// there.
std::optional<std::pair<fs::Dir, fs::FileId>> open_own_folder(fs::Lookups& names, const fs::Dir& parent,
                                                               std::string_view name) {
    Result<fs::Dir> held = names.hold_dir(parent, name);
    if (!held) return std::nullopt;
    // Opened to be listed (saves/packs).
    Result<fs::Dir> folder = fs::open_dir(*held, ".");
    if (!folder) return std::nullopt;
    const Result<fs::FileId> id = fs::file_id(*folder);
    if (!id) return std::nullopt;
    return std::pair{std::move(*folder), *id};
}

// The data folder's own files where they really are: settings.zon in the data folder,
// saves/ with builtin.zon in it, and saves/packs/ with a progress file for every pack, each
// with the copies kept of it. A folder that is not there holds nothing an output could
// land on (an output's folder must be there), and its name in the folder above is the
// game's. Only saves/packs is listed, for the progress files that are links.
void add_own_files(RunInputs& inputs, fs::Lookups& names, const fs::Dir& data) {
    const Result<fs::FileId> data_id = fs::file_id(data);
    if (!data_id) return;
    add_own_file(inputs, names, data, *data_id, settings_file_name);
    inputs.own.push_back({.folder = *data_id, .name = std::string(saves_folder_name)});
    const auto saves = open_own_folder(names, data, saves_folder_name);
    if (!saves) return;
    // The folders themselves, by any name (an output that names one is refused as the game's
    // before it is refused as a folder).
    inputs.read.push_back(saves->second);
    add_own_file(inputs, names, saves->first, saves->second, fs::base_name(builtin_progress_path));
    inputs.own.push_back({.folder = saves->second, .name = std::string(fs::base_name(pack_progress_folder))});
    const auto packs = open_own_folder(names, saves->first, fs::base_name(pack_progress_folder));
    if (!packs) return;
    inputs.read.push_back(packs->second);
    inputs.own.push_back({.folder = packs->second, .name = {}, .kind = OwnNames::Kind::progress_files});
    const Result<std::vector<fs::DirEntry>> entries = fs::list_dir(packs->first);
    if (!entries) return;
    for (const fs::DirEntry& e : *entries) {
        if (e.name.size() > progress_suffix.size() && e.name.ends_with(progress_suffix))
            add_own_file(inputs, names, packs->first, packs->second, e.name);
    }
}

// A file the run reads, by any of its names: a folder given for one too, which the run
// would try to read.
void add_file_read(RunInputs& inputs, fs::Lookups& names, std::string_view path) {
    if (const Result<fs::Stamp> there = names.stamp_of(fs::cwd(), path); there && there->exists)
        inputs.read.push_back({there->device, there->inode});
}

// The folder an output lands in, by its place; none for one written straight.
std::optional<fs::FileId> folder_of(const fs::OutputTarget& target) {
    if (target.straight()) return std::nullopt;
    const Result<fs::FileId> id = fs::file_id(target.landing().folder);
    if (!id) return std::nullopt;
    return *id;
}

// What stands in the way of an output that cannot be found, as an output there would be
// found (with its landing where its path has one): the folder the path names (IsDir), by
// its name where the path ends in "/" or "/." ("saves/packs/p.zon/" is the name p.zon of
// saves/packs), or the first file that the path takes for a folder (NotDir). None for
// other errors.
std::optional<fs::OutputTarget> in_the_way(fs::Lookups& names, std::string_view path, Error e) {
    std::string_view blocking = path;
    if (e == Error::NotDir) {
        // The shortest leading part of the path that is there and is no folder.
        blocking = {};
        for (size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
            const Result<fs::Stamp> there = names.stamp_of(fs::cwd(), path.substr(0, slash));
            if (there && there->exists && !there->folder) {
                blocking = path.substr(0, slash);
                break;
            }
        }
        if (blocking.empty()) return std::nullopt;
    } else if (e == Error::IsDir) {
        for (;;) {
            if (blocking.size() > 1 && blocking.ends_with('/')) blocking.remove_suffix(1);
            else if (blocking.size() > 2 && blocking.ends_with("/.")) blocking.remove_suffix(2);
            else break;
        }
    } else {
        return std::nullopt;
    }
    fs::Stamp found;
    if (const Result<fs::Stamp> there = names.stamp_of(fs::cwd(), blocking)) found = *there;
    Result<fs::Landing> landing = names.land(fs::cwd(), blocking);
    return fs::OutputTarget(OutputGuardKeys::output, landing ? std::move(*landing) : fs::Landing{}, found, false,
                            fs::File());
}

bool is_input(const fs::OutputTarget& target, const RunInputs& inputs) {
    if (const fs::Stamp& found = target.found(); found.exists) {
        const fs::FileId id{found.device, found.inode};
        for (const fs::FileId& input : inputs.read)
            if (input == id) return true;
    }
    const std::optional<fs::FileId> folder = folder_of(target);
    if (!folder) return false;
    for (const OwnNames& own : inputs.own)
        if (own.folder == *folder && matches(own, target.landing().name)) return true;
    return false;
}

}

RunInputs inputs_before_work(const Options& options, const DataFolder* data, fs::Lookups& names) {
    RunInputs inputs;
    for (const auto& path : {options.import_path, options.script, options.script_two})
        if (path) add_file_read(inputs, names, *path);
    // A data folder that is not there holds nothing an output could land on.
    if (data == nullptr || !data->folder.is_open()) return inputs;
    add_own_files(inputs, names, data->folder);
    // An import replaces its pack's folder whole, where it is there already.
    if (options.import_path) {
        if (const Result<std::string> name = import::pack_name_of_path(*options.import_path)) {
            if (const auto pack = open_own_folder(names, data->folder, fs::join_path(packs_folder_name, *name)))
                inputs.own.push_back({.folder = pack->second, .name = {}, .kind = OwnNames::Kind::every_name});
        }
    }
    return inputs;
}

Result<CheckedOutputs> check_outputs(const RunTool& run, const RunInputs& inputs, fs::Lookups& names,
                                     Problem& problem) {
    // Each output found where it lands, or why it cannot be, in the order they are named.
    std::vector<const ToolOutput*> named;
    each_output(run.outputs, [&](const ToolOutput& output) { named.push_back(&output); });
    std::vector<Result<fs::OutputTarget>> found;
    found.reserve(named.size());
    for (const ToolOutput* output : named)
        found.push_back(fs::find_output_target(OutputGuardKeys::output, names, output->path));

    // One that is an input is refused first, whatever else would stop it: an output the run
    // can find, or the folder or file in the way of one it cannot (saves/, or
    // settings.zon/x.png).
    for (size_t i = 0; i < named.size(); ++i) {
        const std::optional<fs::OutputTarget> way =
            found[i] ? std::nullopt : in_the_way(names, named[i]->path, found[i].error());
        const fs::OutputTarget* const target = found[i] ? &*found[i] : way ? &*way : nullptr;
        if (target && is_input(*target, inputs))
            return stop(problem, cannot_write_line(named[i]->path, Error::SameAsInput), Error::SameAsInput);
    }
    for (size_t i = 0; i < named.size(); ++i) {
        for (size_t j = 0; j < i && found[i]; ++j) {
            if (found[j] && fs::same_output_file(*found[j], *found[i]))
                return stop(problem, cannot_write_line(named[i]->path, Error::SameAsOutput), Error::SameAsOutput);
        }
    }
    std::vector<Status> writable;
    for (const Result<fs::OutputTarget>& target : found)
        writable.push_back(target ? fs::check_output(*target) : fail(target.error()));
    // In the order the run would meet them: the files open from its start first.
    for (const bool at_start : {true, false}) {
        for (size_t i = 0; i < named.size(); ++i) {
            if (named[i]->opened_at_start == at_start && !writable[i])
                return stop(problem, cannot_write_line(named[i]->path, writable[i].error()), writable[i].error());
        }
    }
    // Each handed over in its tool's record, in the order they were found.
    size_t next = 0;
    return outputs_turned<CheckedOutput>(run.outputs, [&](const ToolOutput& output) {
        return CheckedOutput{.path = output.path, .target = std::move(*found[next++])};
    });
}

Status refuse_outputs_over_inputs(const CheckedOutputs& checked, const RunInputs& inputs, Problem& problem) {
    Status refused;
    each_output(checked, [&](const CheckedOutput& output) {
        if (refused && is_input(output.target, inputs))
            refused = stop(problem, cannot_write_line(output.path, Error::SameAsInput), Error::SameAsInput);
    });
    return refused;
}

}
