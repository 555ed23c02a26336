#include "app/run.hpp"

#include "app/tools/color_swatch.hpp"
#include "app/messages.hpp"
#include "app/guard/output_guard.hpp"
#include "app/tools/picture_tools.hpp"
#include "app/window/platform.hpp"
#include "app/tools/scripted_run.hpp"
#include "app/start.hpp"
#include "app/user_files/progress_file.hpp"
#include "app/user_files/saves.hpp"
#include "app/user_files/settings_file.hpp"
#include "app/user_files/bindings.hpp"
#include "app/tools/sound_tools.hpp"
#include "app/tool.hpp"
#include "app/window/window_loop.hpp"
#include "base/data_folder.hpp"
#include "base/message.hpp"
#include "base/out_of_memory.hpp"
#include "base/process_start.hpp"
#include "builtin/members.hpp"
#include "draw/target.hpp"
#include "draw/view.hpp"
#include "game/game.hpp"
#include "play/play.hpp"
#include "import/import.hpp"
#include "pack/load.hpp"
#include "base/paths.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <variant>
#include <vector>

namespace vorlanth {

namespace {

std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

bool set(const std::optional<std::string>& v) { return v && !v->empty(); }

// An import that failed: "cannot import <file>: <reason>" (or that SDL cannot be loaded),
// with the loader's line of a pack it refused.
std::unexpected<Error> import_failed(std::string_view rom_path, Error e, const Problem& refused, Problem& problem) {
    if (e == Error::Sdl) return stop(problem, cannot_load_sdl_line(), Error::Sdl);
    return stop(problem, import_failure_line(rom_path, import::import_failure_reason(e, refused)) + refused.warnings, e);
}

// The pack to play: an imported ROM (`prepared`, written here), a --pack folder, else the
// first folder under the data folder's packs/ (once an old pack a killed import left aside
// is back in its place), else the built-in pack (run_program has made
// sure there is a data folder where one is needed). The data folder is reached through its
// handle only, and a --pack folder through the names the run looked up.
Result<PackChoice> choose_pack(const Options& options, const DataFolder* data, const import::PreparedImport* prepared,
                               fs::Lookups& names, Problem& problem) {
    PackChoice choice;
    // The chosen folder `name` of `at`, known to the user as `path`.
    const auto open_chosen = [&](const fs::Dir& at, std::string_view name, std::string path) -> Result<PackChoice> {
        choice.folder_path = std::move(path);
        auto folder = fs::open_dir(at, name);
        if (!folder) return stop(problem, cannot_open_line(*choice.folder_path, folder.error()), folder.error());
        choice.folder = std::move(*folder);
        return std::move(choice);
    };
    if (prepared) {
        // The caller holds the data folder's lock.
        // The lines of what the import does, made before it moves anything: "imported into"
        // is kept the moment the new pack has its name, and whatever fails after is told
        // after it (the run's own line, or the old folder that could not be removed).
        const std::string head = import_failure_head(*options.import_path);
        const std::string imported_line = imported_into_line(import::imported_folder_path(*data, prepared->name));
        Result<import::Imported> imported =
            import::write_import(*data, *prepared, &problem,
                                 {.head = head, .kept_aside_line = old_pack_kept_line_into, .imported_line = imported_line});
        if (!imported) {
            // A write that failed has its line from the importer, who made it before anything
            // moved, with the line of an old pack it could not put back after it.
            if (problem.set) return fail(imported.error());
            return import_failed(*options.import_path, imported.error(), Problem{}, problem);
        }
        if (const auto& left = imported->old_pack_left) {
            // Made and kept, or the run ends for memory that ran out: never dropped.
            std::string line = cannot_remove_old_pack_line(left->path, left->cause);
            reserve_warnings(problem, line.size());
            warn(problem, line);
        }
        if (imported->memory_ran_out) return fail(Error::OutOfMemory);
        return open_chosen(data->folder, imported->in_data, std::move(imported->folder));
    }
    if (options.pack_folder) {
        Result<fs::Dir> held = names.hold_dir(fs::cwd(), *options.pack_folder);
        if (!held) return stop(problem, cannot_open_line(*options.pack_folder, held.error()), held.error());
        return open_chosen(*held, ".", std::string(*options.pack_folder));
    }
    const std::string packs = fs::join_path(data->path, packs_folder_name);
    // A data folder that was not there at the start has no packs/ either.
    Result<fs::Dir> dir = fail(data->not_held);
    if (data->folder.is_open()) dir = fs::open_dir(data->folder, packs_folder_name);
    if (!dir) {
        if (dir.error() == Error::FileNotFound) return choice;  // the built-in pack
        return stop(problem, cannot_read_line(packs, dir.error()), dir.error());
    }
    // An old pack an import left aside, killed between its two renames, plays again from its
    // place (or a line says where it is).
    import::put_back_old_packs(*dir, packs, old_pack_kept_line_into, problem);
    auto entries = fs::list_dir(*dir);
    if (!entries) return fail(entries.error());
    std::optional<std::string> name = first_pack_name(*entries);
    if (!name) return choice;
    return open_chosen(*dir, *name, fs::join_path(packs, *name));
}

// The process's environment.
Environment read_environment() {
    return Environment{env_value("APPDATA"), env_value("XDG_DATA_HOME"), env_value("HOME")};
}

}

std::optional<std::string> find_data_folder(const Options& options, const Environment& env) {
    if (options.data_folder) return std::string(*options.data_folder);
    if (set(env.appdata)) return fs::join_path(*env.appdata, "vorlanth");
    // A relative XDG_DATA_HOME is ignored: the data folder does not move with the current folder.
    if (set(env.xdg_data_home) && env.xdg_data_home->front() == '/')
        return fs::join_path(*env.xdg_data_home, "vorlanth");
    if (set(env.home)) return fs::join_path(*env.home, ".local/share/vorlanth");
    return std::nullopt;
}

std::optional<std::string> first_pack_name(std::span<const fs::DirEntry> entries) {
    const fs::DirEntry* first = nullptr;
    for (const fs::DirEntry& e : entries) {
        // std::string compares bytes as unsigned, a prefix before the longer name. A folder
        // left by an import that was killed before it was done is no pack.
        if (e.is_dir && !import::is_unfinished_import(e.name) && (first == nullptr || e.name < first->name)) first = &e;
    }
    if (first == nullptr) return std::nullopt;
    return first->name;
}

namespace {

// The data folder of a window run, opened for the pack's user files: on the lock an import
// took, else opened now. From this moment a quit signal asks the run to end, as closing
// the window does: a file kept aside as it is read is never parted from its line by a
// signal that ends the process before the line is shown.
Result<Saves> open_window_saves(const Saves& held, DataFolder* data, std::optional<std::string_view> pack_folder,
                                Problem& problem) {
    catch_quit_signals();
    if (held.use != FolderUse::none) return saves_for_pack(held, pack_folder);
    return open_user_files(data, pack_folder, problem);
}

// The outputs of the run's tool, found and checked before any work (a run without outputs
// has nothing to check: the data folder's saves/ is not listed). Their paths go through the
// names the data folder was looked up by, so that an output through a link to the data
// folder is found in the folder the run holds, however the link turns.
Result<CheckedOutputs> check_run_outputs(const Options& options, const RunTool& tool, const DataFolder* data,
                                         fs::Lookups& names, Problem& problem) {
    bool any = false;
    each_output(tool.outputs, [&](const ToolOutput&) { any = true; });
    return check_outputs(tool, any ? inputs_before_work(options, data, names) : RunInputs{}, names, problem);
}

// What an import holds before the pack is chosen: the data folder, locked, and the image
// made into a pack to write (nothing without --import).
struct ImportStart {
    Saves held;
    std::optional<import::PreparedImport> prepared;
};

// An import writes into the data folder: it takes the folder's lock and keeps it for the
// run (a window game saves under it), and a folder another copy holds gets nothing, not
// even a look at the image. A folder that was not there when the run looked is made only
// once the image has become a pack to write into it, so that an import that fails before
// makes none. (A folder that cannot be made or opened fails the import's write, which says
// why.)
Result<ImportStart> hold_folder_for_import(const Options& options, DataFolder* data, fs::Lookups& names,
                                          Problem& problem) {
    ImportStart start;
    if (!options.import_path) return start;
    const auto lock = [&]() -> Status {
        Problem unsaid;
        start.held = open_data_folder(*data, unsaid);
        if (start.held.use == FolderUse::reads_only)
            return stop(problem, withheld_line(start.held, data->path, Withheld::imported), Error::CannotWrite);
        return {};
    };
    if (data->folder.is_open()) {
        if (Status s = lock(); !s) return fail(s.error());
    }
    Problem refused;
    Result<import::PreparedImport> made = import::prepare_import(names, *options.import_path, &refused);
    if (!made) return import_failed(*options.import_path, made.error(), refused, problem);
    start.prepared = std::move(*made);
    if (start.held.use == FolderUse::none) {
        if (Status s = lock(); !s) return fail(s.error());
    }
    return start;
}

// Loads the chosen pack (the opened folder, or the built-in table), and refuses an output
// that would replace one of the members it read.
Result<pack::Pack> load_run_pack(const PackChoice& choice, const CheckedOutputs& outputs, Problem& problem) {
    Problem load_problem;
    const std::vector<pack::PackFile> builtin_files = pack::pack_files_of(builtin::members());
    RunInputs read;
    pack::PackSource source = choice.folder.is_open()
                                  ? pack::source_of_folder(choice.folder, load_problem)
                                  : pack::source_of_table(builtin_files, load_problem, builtin::converted_samples());
    source.read_files = &read.read;
    Result<pack::Pack> loaded = pack::load_pack(source);
    if (!loaded) {
        if (loaded.error() == Error::BadPack) return stop(problem, broken_pack_line(load_problem.text), Error::BadPack);
        if (loaded.error() == Error::Sdl) return stop(problem, cannot_load_sdl_line(), Error::Sdl);
        return fail(loaded.error());
    }
    if (Status s = refuse_outputs_over_inputs(outputs, read, problem); !s) return fail(s.error());
    return loaded;
}

// The user's files as the run uses them: a window run reads its settings and progress;
// window-less runs use the defaults and a fresh progress, and write nothing.
struct UserFiles {
    Saves saves;
    Settings stored;
    Progress progress;
};

Result<UserFiles> read_user_files(const RunTool& tool, const Saves& held, DataFolder* data, const PackChoice& pack,
                                  const pack::Pack& loaded, Problem& problem) {
    UserFiles files;
    if (!is_window_less(tool)) {
        Result<Saves> opened = open_window_saves(held, data, pack.folder_path, problem);
        if (!opened) return fail(opened.error());
        files.saves = std::move(*opened);
        if (files.saves.use != FolderUse::none) files.stored = read_settings(files.saves, problem);
    }
    files.progress = files.saves.use != FolderUse::none ? load_progress(files.saves, loaded.levels.size(), problem)
                                                        : fit_progress(Progress{}, loaded.levels.size());
    return files;
}

// What the run hands over to its tool or to the window.
struct HandOver {
    const Options& options;
    fs::Lookups& names;  // the names the run looked its paths up through
    CheckedOutputs& outputs;
    DataFolder* data;
    pack::Pack& pack;
    UserFiles& files;
    StartPoint start;
    uint16_t start_area = 0;
};

// One function made of several, one for each record of outputs.
template <class... F>
struct Overloads : F... {
    using F::operator()...;
};

// Whether the hand-over takes the record of `tool`; when it does not, the build stops here
// with the one message below, and the line before it names the tool ("In instantiation of
// 'struct vorlanth::{anonymous}::HandOverOf<vorlanth::Tool::gallery, false>'").
template <Tool tool, bool taken>
struct HandOverOf {
    static_assert(taken, "a tool without its hand-over: give hand_over a line that takes its ToolOutputs");
    static constexpr bool checked = taken;
};

// Calls the line of `hand` that takes the run's record. A record that no line takes stops
// the build at its message alone: std::visit is then not compiled, which would add its own
// errors.
template <class Hand, Tool... tool, class Output>
Status hand_to_tool(const Hand& hand, std::variant<ToolOutputs<tool, Output>...>& outputs) {
    if constexpr ((HandOverOf<tool, std::is_invocable_v<const Hand&, ToolOutputs<tool, Output>&>>::checked && ...))
        return std::visit(hand, outputs);
    else return fail(Error::Unexpected);
}

// Hands over to the tool, or to the window, which makes its Play once the window stands.
// The Game and the Play are allocated once for the run. The Play's stored settings are
// those read, without the overrides: they are what settings.zon receives. Why nothing is
// saved (another copy of the game holds the data folder) shows on the title screen too,
// for a player who never sees standard error. The frame buffer is made for the runs that
// draw frames: the picture and sound tools have no use for its half a megabyte. Each tool
// is handed its own outputs, as the guard checked them.
Status hand_over(const HandOver& run, Problem& problem) {
    const auto game = std::make_unique<game::Game>();
    play::PlayStart play_start{.settings = merge_overrides(run.files.stored, run.options),
                               .saved = run.files.stored,
                               .players = run.options.players,
                               .message = withheld_notice(run.files.saves, Withheld::saved),
                               .bindings = resolve_bindings(run.files.stored).codes};
    const auto tool_play = [&] {
        auto play =
            std::make_unique<play::Play>(play::init_play(run.pack, *game, run.files.progress, std::move(play_start)));
        take_start(*play, run.start);
        return play;
    };
    const auto hand = Overloads{
        [&](ToolOutputs<Tool::window, CheckedOutput>&) {
            const auto frame = std::make_unique<draw::FrameBuffer>();
            WindowGame window{.pack = run.pack,
                              .saves = run.files.saves,
                              .progress = run.files.progress,
                              .game = *game,
                              .start = std::move(play_start),
                              .start_point = run.start,
                              .frame = *frame,
                              .problem = problem,
                              .data = run.data,
                              .blend = run.options.blend};
            return run_window_loop(window);
        },
        [&](ToolOutputs<Tool::map, CheckedOutput>& outputs) {
            const auto play = tool_play();
            return run_map(run.pack, game->area, draw::cell_map_of(*game), outputs.get<&Options::map>(), problem);
        },
        [&](ToolOutputs<Tool::sound, CheckedOutput>& outputs) {
            const auto play = tool_play();
            std::optional<CheckedOutput>& wav = outputs.get<&Options::wav>();
            return run_sound_dump(run.pack, *run.options.sound_name, run.options.frames, wav ? &*wav : nullptr,
                                  problem);
        },
        [&](ToolOutputs<Tool::gallery, CheckedOutput>& outputs) {
            const auto play = tool_play();
            return run_gallery(run.pack, run.start_area, outputs.get<&Options::gallery>(), problem);
        },
        [&](ToolOutputs<Tool::script, CheckedOutput>& outputs) {
            const auto play = tool_play();
            const auto frame = std::make_unique<draw::FrameBuffer>();
            return run_script(*play, *frame, {run.options.script, run.options.script_two, run.names}, outputs,
                              problem);
        },
        // Ran before the data folder and the pack.
        [&](ToolOutputs<Tool::color_swatch, CheckedOutput>&) -> Status { return fail(Error::Unexpected); },
    };
    return hand_to_tool(hand, run.outputs);
}

// The run: its start-up in steps, then one tool or the window game.
Status run(std::span<const std::string_view> args, const Environment& env, Problem& problem) {
    const std::optional<Options> options = parse_options(args);
    if (!options) return fail(Error::BadOptions);
    const Result<RunTool> tool = choose_tool(*options, problem);
    if (!tool) return fail(tool.error());
    // The data folder is looked up once, before anything is decided; every later step
    // reaches it through the handle, and the outputs' paths go through the names it was
    // looked up by.
    fs::Lookups names;
    std::optional<DataFolder> data;
    if (std::optional<std::string> path = find_data_folder(*options, env))
        data = hold_data_folder(names, std::move(*path));
    DataFolder* const data_folder = data ? &*data : nullptr;
    Result<CheckedOutputs> outputs = check_run_outputs(*options, *tool, data_folder, names, problem);
    if (!outputs) return fail(outputs.error());
    // The colour swatch ends the run before the data folder and the pack.
    if (auto* swatch = std::get_if<ToolOutputs<Tool::color_swatch, CheckedOutput>>(&*outputs))
        return run_color_swatch(swatch->get<&Options::color_swatch_path>(), options->color_swatch, problem);
    if ((options->import_path || !options->pack_folder) && !data_folder)
        return stop(problem, no_data_directory_line(), Error::NoData);

    Result<ImportStart> import = hold_folder_for_import(*options, data_folder, names, problem);
    if (!import) return fail(import.error());
    const Result<PackChoice> pack =
        choose_pack(*options, data_folder, import->prepared ? &*import->prepared : nullptr, names, problem);
    if (!pack) return fail(pack.error());
    Result<pack::Pack> loaded = load_run_pack(*pack, *outputs, problem);
    if (!loaded) return fail(loaded.error());
    // The starting area must be one of the pack's, for every run.
    const uint16_t start_area = options->area_given ? options->area : 0;
    if (start_area >= loaded->areas.size()) return stop(problem, no_area_line(start_area), Error::BadPack);

    Result<UserFiles> files = read_user_files(*tool, import->held, data_folder, *pack, *loaded, problem);
    if (!files) return fail(files.error());
    const RunKind kind = is_window_less(*tool) ? RunKind::window_less : RunKind::window;
    const Result<StartPoint> start = find_start(*loaded, files->progress, *options, kind, problem);
    if (!start) return fail(start.error());
    return hand_over({.options = *options,
                      .names = names,
                      .outputs = *outputs,
                      .data = data_folder,
                      .pack = *loaded,
                      .files = *files,
                      .start = *start,
                      .start_area = start_area},
                     problem);
}

}

Status run_program(std::span<const std::string_view> args, const Environment& env, Problem& problem) {
    // The run's last catch: memory that runs out where nothing below catches it ends the run
    // with OutOfMemory. The operations that go on otherwise catch it first: the user's files
    // (a file left unread or a write that failed, told, and the run goes on), a tool's
    // output ("cannot write <file>: OutOfMemory"), an import from the window (its reason on
    // the screen, the old pack plays on) and the window game (which writes the user's files
    // and closes the window before it ends).
    return catching_out_of_memory([&] { return run(args, env, problem); });
}

int run_main(int argc, const char* const* argv) {
    try {
        // First, before anything is opened: a standard stream the process was started
        // without gets /dev/null, so that no file or folder the run opens takes its number.
        if (const Status streams = fill_closed_standard_streams(); !streams) {
            print_message(cannot_open_line("/dev/null", streams.error()));
            return 1;
        }
        // Then which descriptors the shell handed over, before the run opens one of its own.
        note_descriptors_at_start();
        std::vector<std::string_view> args;
        args.reserve(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
        for (int i = 1; i < argc; i++) args.emplace_back(argv[i]);
        Environment env;
        try {
            // Before any library is loaded: no XDG folder of the process is relative.
            remove_relative_xdg_paths();
            env = read_environment();
        } catch (const std::bad_alloc&) {
            // Its own line; should that find no memory either, the catch below words it.
            print_message(env_parse_line(Error::OutOfMemory));
            return 1;
        }
        Problem problem;
        const Status result = run_program(args, env, problem);
        if (!problem.warnings.empty()) print_message(problem.warnings);
        if (result) return 0;
        // The run's line is printed as it was made: it may name a file kept under another
        // name, and was made before that happened, so that nothing allocates from there to
        // this write.
        if (result.error() == Error::BadOptions) {
            // Options that parse but cannot go together have their own line.
            print_message(problem.set ? std::string_view(problem.text) : usage_text);
            return 2;
        }
        if (problem.set) print_message(problem.text);
        else print_message(error_name_line(result.error()));
        return 1;
    } catch (const std::bad_alloc&) {
        // Its own words, as no line can be made now.
        print_message("vorlanth: OutOfMemory\n");
        return 1;
    }
}

}
