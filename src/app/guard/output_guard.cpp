#include "app/guard/output_guard.hpp"

#include "app/messages.hpp"
#include "app/user_files/saves.hpp"
#include "base/data_folder.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"
#include "import/import.hpp"

#include <span>
#include <utility>

namespace vorlanth {

// The guard's key to the outputs' places (base/output_file.hpp): this source alone holds it,
// and finds an output's place only to check it.
struct OutputGuardKeys {
    static constexpr fs::OutputKey output{};
};

namespace {

// Which file or folder a handle holds, by where it really is; none for a closed handle.
template <class Handle>
std::optional<fs::FileId> id_of(const Handle& handle) {
    if (!handle.is_open()) return std::nullopt;
    const Result<fs::FileId> id = fs::file_id(handle);
    if (!id) return std::nullopt;
    return *id;
}

// Which file a stamp is: only for one that no handle of a look holds (one written straight
// through a handle the process had open, or a file in a folder that could not be opened to
// be read).
fs::FileId id_of_stamp(const fs::Stamp& stamp) { return {stamp.device, stamp.inode}; }

// The file or folder `path` leads to, every link followed, where no landing has it: the
// folder a path names by its form ("saves/", ".."), else the file its look found.
std::optional<fs::FileId> file_without_landing(fs::Lookups& names, std::string_view path) {
    if (const Result<fs::Dir> folder = names.hold_dir(fs::cwd(), path)) {
        if (const Result<fs::FileId> id = fs::file_id(*folder)) return *id;
        return std::nullopt;
    }
    if (const Result<fs::Stamp> there = names.stamp_of(fs::cwd(), path); there && there->exists)
        return id_of_stamp(*there);
    return std::nullopt;
}

// The file or folder `path` leads to, every link followed; none where nothing is there.
std::optional<fs::FileId> file_at(fs::Lookups& names, std::string_view path) {
    if (const Result<fs::Landing> landing = names.land(fs::cwd(), path)) return id_of(landing->found);
    return file_without_landing(names, path);
}

// One output, looked at once through the run's names: where it lands (`target`), or why it
// cannot be found. Then what stands in its way, found as an output there would be: the
// folder the path names (IsDir), by its name where the path ends in "/" or "/."
// ("saves/packs/p.zon/" is the name p.zon of saves/packs), or the first file the path
// takes for a folder (NotDir); by its landing, or where it has none (a folder named by its
// form, ".."), as the file it is. Nothing in the way for another cause.
struct OutputLook {
    Result<fs::OutputTarget> target;
    std::optional<fs::Landing> way;
    std::optional<fs::FileId> way_file;
};

OutputLook look_at(fs::Lookups& names, std::string_view path) {
    OutputLook look{.target = fs::find_output_target(OutputGuardKeys::output, names, path), .way = {}, .way_file = {}};
    if (look.target) return look;
    std::string_view way;
    if (look.target.error() == Error::IsDir) {
        way = path;
        while ((way.size() > 1 && way.ends_with('/')) || (way.size() > 2 && way.ends_with("/.")))
            way.remove_suffix(way.ends_with('/') ? 1 : 2);
    } else if (look.target.error() == Error::NotDir) {
        // The shortest leading part of the path that is there and is no folder.
        for (size_t slash = path.find('/', 1); slash != std::string_view::npos && way.empty();
             slash = path.find('/', slash + 1)) {
            const Result<fs::Stamp> there = names.stamp_of(fs::cwd(), path.substr(0, slash));
            if (there && there->exists && !there->folder) way = path.substr(0, slash);
        }
    }
    if (way.empty()) return look;
    if (Result<fs::Landing> landing = names.land(fs::cwd(), way)) look.way = std::move(*landing);
    else look.way_file = file_without_landing(names, way);
    return look;
}

// Where a look found an output, or what stands in its way. Where it has a landing: its
// folder, its name there, the names that name is the file of or a copy of (as
// fs::is_kept_name tells, the name itself first), and what stood at it. A pipe, a device or
// a socket, written straight, is the file it is only, and so is what stands in the way
// without a landing (a folder named by its form, "..").
std::optional<OutputPlace> place_of(const OutputLook& look) {
    const fs::Landing* landing = look.way ? &*look.way : nullptr;
    if (look.target && !look.target->straight()) landing = &look.target->landing();
    OutputPlace place;
    if (landing) {
        place.folder = id_of(landing->folder);
        place.name = landing->name;
        place.file = id_of(landing->found);
        for (size_t size = place.name.size(); size > 0; --size) {
            const std::string_view file = std::string_view(place.name).substr(0, size);
            if (fs::is_kept_name(place.name, file)) place.copy_of.emplace_back(file);
        }
    } else if (look.target) {
        // Held by its place where it was found at a name, else open in the process already.
        const fs::OutputTarget& target = *look.target;
        if (target.held().is_open()) place.file = id_of(target.held());
        else if (target.found().exists) place.file = id_of_stamp(target.found());
    } else if (look.way_file) {
        place.file = look.way_file;
    } else {
        return std::nullopt;
    }
    return place;
}

// What each of the run's outputs is, from its look, in the order they are named: where it
// lands, or what is in its way, and which earlier output's file it is. (Whether it can be
// written is found apart: writable_facts.)
std::vector<OutputFacts> facts_of(std::span<const ToolOutput* const> named, std::span<const OutputLook> looks) {
    std::vector<OutputFacts> facts(named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        facts[i].opened_at_start = named[i]->opened_at_start;
        facts[i].place = place_of(looks[i]);
    }
    for (size_t i = 0; i < named.size(); ++i) {
        for (size_t j = 0; j < i && looks[i].target && !facts[i].same_file_as; ++j) {
            if (looks[j].target && fs::same_output_file(*looks[j].target, *looks[i].target)) facts[i].same_file_as = j;
        }
    }
    return facts;
}

// Whether each output can be written: the error its look met, or a trial temporary's, made
// and removed beside it.
void writable_facts(std::span<OutputFacts> facts, std::span<const OutputLook> looks) {
    for (size_t i = 0; i < facts.size(); ++i)
        facts[i].writable = looks[i].target ? fs::check_output(*looks[i].target) : fail(looks[i].target.error());
}

// The data folder's own file `name` in `folder` (whose place is `id`), as one the game
// reads, writes and keeps copies of: the name with its copies there; the file itself by any
// name; and where the name is a link, the file it leads to with the copies kept beside it.
void add_own_file(RunInputs& inputs, fs::Lookups& names, const fs::Dir& folder, const fs::FileId& id,
                  std::string_view name) {
    inputs.own.push_back({.folder = id, .name = std::string(name), .kind = OwnNames::Kind::with_copies});
    Result<fs::Landing> lands = names.land(folder, name);
    if (!lands) return;
    if (lands->found.is_open()) {
        const Result<fs::Stamp> there = fs::stamp_of(lands->found);
        const std::optional<fs::FileId> file = id_of(lands->found);
        if (there && there->regular && file) inputs.read.push_back(*file);
    }
    // A link: the copies are kept beside the file it leads to.
    const std::optional<fs::FileId> at = id_of(lands->folder);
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
    const std::optional<fs::FileId> id = id_of(*folder);
    if (!id) return std::nullopt;
    return std::pair{std::move(*folder), *id};
}

// The data folder's own files where they really are: settings.zon in the data folder,
// saves/ with builtin.zon in it, and saves/packs/ with a progress file for every pack, each
// with the copies kept of it. A folder that is not there holds nothing an output could
// land on (an output's folder must be there), and its name in the folder above is the
// game's. Only saves/packs is listed, for the progress files that are links.
void add_own_files(RunInputs& inputs, fs::Lookups& names, const fs::Dir& data) {
    const std::optional<fs::FileId> data_id = id_of(data);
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
        if (is_progress_file_name(e.name)) add_own_file(inputs, names, packs->first, packs->second, e.name);
    }
}

}

RunInputs inputs_before_work(const Options& options, const DataFolder* data, fs::Lookups& names) {
    RunInputs inputs;
    // A file the run reads, by any of its names: a folder given for one too, which the run
    // would try to read.
    for (const auto& path : {options.import_path, options.script, options.script_two}) {
        if (!path) continue;
        if (const std::optional<fs::FileId> file = file_at(names, *path)) inputs.read.push_back(*file);
    }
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
    // Each output looked at, in the order they are named: all before any trial temporary.
    std::vector<const ToolOutput*> named;
    each_output(run.outputs, [&](const ToolOutput& output) { named.push_back(&output); });
    std::vector<OutputLook> looks;
    looks.reserve(named.size());
    for (const ToolOutput* output : named) looks.push_back(look_at(names, output->path));
    std::vector<OutputFacts> facts = facts_of(named, looks);
    // A run refused because an output is an input or another output's file makes nothing,
    // not even a trial temporary: those are made only once the other rules let it go.
    std::optional<Refusal> refused = first_refusal(facts, inputs);
    if (!refused) {
        writable_facts(facts, looks);
        refused = first_refusal(facts, inputs);
    }
    if (refused) return stop(problem, cannot_write_line(named[refused->output]->path, refused->cause), refused->cause);
    // Each handed over in its tool's record, in the order they were found.
    size_t next = 0;
    return outputs_turned<CheckedOutput>(run.outputs, [&](const ToolOutput& output) {
        const size_t i = next++;
        return CheckedOutput{
            .path = output.path, .target = std::move(*looks[i].target), .place = std::move(*facts[i].place)};
    });
}

Status refuse_outputs_over_inputs(const CheckedOutputs& checked, const RunInputs& inputs, Problem& problem) {
    Status refused;
    each_output(checked, [&](const CheckedOutput& output) {
        if (refused && is_input(output.place, inputs))
            refused = stop(problem, cannot_write_line(output.path, Error::SameAsInput), Error::SameAsInput);
    });
    return refused;
}

}
