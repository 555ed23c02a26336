#include "app/run.hpp"

#include "app/color_swatch.hpp"
#include "app/messages.hpp"
#include "app/output_guard.hpp"
#include "app/picture_tools.hpp"
#include "app/platform.hpp"
#include "app/scripted_run.hpp"
#include "app/start.hpp"
#include "app/progress_file.hpp"
#include "app/saves.hpp"
#include "app/settings_file.hpp"
#include "app/bindings.hpp"
#include "app/sound_tools.hpp"
#include "app/tool.hpp"
#include "app/window_loop.hpp"
#include "base/data_folder.hpp"
#include "base/message.hpp"
#include "base/out_of_memory.hpp"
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
// and after it the importer's lines of what it left on disk (an old pack it could not put
// back).
std::unexpected<Error> import_failed(std::string_view rom_path, Error e, const Problem& refused, Problem& problem) {
    if (e == Error::Sdl) return stop(problem, cannot_load_sdl_line(), Error::Sdl);
    return stop(problem, import_failure_line(rom_path, import::import_failure_reason(e, refused)) + refused.warnings, e);
}

// The pack to play: an imported ROM (`prepared`, written here), a --pack folder, else the
// first folder under the data folder's packs/, else the built-in pack (run_program has made
// sure there is a data folder where one is needed).
Result<PackChoice> choose_pack(const Options& options, const std::optional<std::string>& data_folder,
                               const import::PreparedImport* prepared, Problem& problem) {
    PackChoice choice;
    if (prepared) {
        // The caller holds the data folder's lock.
        Problem refused;
        Result<import::Imported> imported = import::write_import(*data_folder, *prepared, &refused);
        if (!imported) return import_failed(*options.import_path, imported.error(), refused, problem);
        if (const auto& left = imported->old_pack_left) warn(problem, cannot_remove_old_pack_line(left->path, left->cause));
        warn(problem, imported_into_line(imported->folder));
        choice.folder_path = std::move(imported->folder);
    } else if (options.pack_folder) {
        choice.folder_path = std::string(*options.pack_folder);
    } else {
        std::string packs = fs::join_path(*data_folder, packs_folder_name);
        auto dir = fs::open_dir(fs::cwd(), packs);
        if (!dir) {
            if (dir.error() == Error::FileNotFound) return choice;  // the built-in pack
            return stop(problem, cannot_read_line(packs, dir.error()), dir.error());
        }
        auto entries = fs::list_dir(*dir);
        if (!entries) return fail(entries.error());
        std::optional<std::string> name = first_pack_name(*entries);
        if (!name) return choice;
        choice.folder_path = fs::join_path(packs, *name);
    }
    auto folder = fs::open_dir(fs::cwd(), *choice.folder_path);
    if (!folder) return stop(problem, cannot_open_line(*choice.folder_path, folder.error()), folder.error());
    choice.folder = std::move(*folder);
    return choice;
}

}

Environment read_environment() {
    return Environment{env_value("APPDATA"), env_value("XDG_DATA_HOME"), env_value("HOME")};
}

std::optional<std::string> find_data_folder(const Options& options, const Environment& env) {
    if (options.data_folder) return std::string(*options.data_folder);
    if (set(env.appdata)) return fs::join_path(*env.appdata, "vorlanth");
    if (set(env.xdg_data_home)) return fs::join_path(*env.xdg_data_home, "vorlanth");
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
Result<Saves> open_window_saves(const Saves& held, const std::optional<std::string>& data_folder,
                                std::optional<std::string_view> pack_folder, Problem& problem) {
    catch_quit_signals();
    if (held.use != FolderUse::none) return saves_for_pack(held, pack_folder);
    return open_user_files(data_folder, pack_folder, problem);
}

// The run: its start-up, then one tool or the window game.
Status run(std::span<const std::string_view> args, const Environment& env, Problem& problem) {
    std::optional<Options> options = parse_options(args);
    if (!options) return fail(Error::BadOptions);
    // One tool a run, with the files it writes.
    const Result<RunTool> tool = choose_tool(*options, problem);
    if (!tool) return fail(tool.error());
    const bool window_less = is_window_less(*tool);

    // Every output is found where it lands and checked there before any work: no output may
    // be one of the run's inputs, nor the file of another output, and each must be one the
    // run can write. The pack's members are checked once the pack is read. The tool writes
    // its outputs where they were found. (A run without outputs has nothing to check: the
    // data folder's saves/ is not listed.)
    std::optional<std::string> data_folder = find_data_folder(*options, env);
    Result<CheckedOutputs> outputs =
        check_outputs(*tool, tool->outputs.empty() ? RunInputs{} : inputs_before_work(*options, data_folder), problem);
    if (!outputs) return fail(outputs.error());

    // The colour swatch ends the run before the data folder and the pack.
    if (tool->tool == Tool::color_swatch)
        return run_color_swatch(*output_for(*outputs, &Options::color_swatch_path), options->color_swatch, problem);

    if ((options->import_path || !options->pack_folder) && !data_folder)
        return stop(problem, no_data_directory_line(), Error::NoData);

    // An import writes into the data folder: it takes the folder's lock and keeps it for the
    // run (a window game saves under it), and a folder another copy holds gets nothing, not
    // even a look at the image. A folder that is not there yet is made only once the image
    // has become a pack to write into it, so that an import that fails before makes none.
    // (A folder that cannot be made or opened fails the import's write, which says why.)
    std::optional<import::PreparedImport> prepared;
    Saves held;
    if (options->import_path) {
        const auto lock = [&]() -> Status {
            Problem unsaid;
            held = open_data_folder(*data_folder, unsaid);
            if (held.use == FolderUse::reads_only)
                return stop(problem, withheld_line(held, *data_folder, Withheld::imported), Error::CannotWrite);
            return {};
        };
        const Result<fs::Stamp> there = fs::stamp_of(fs::cwd(), *data_folder);
        if (there && there->exists) {
            if (Status s = lock(); !s) return s;
        }
        Problem refused;
        Result<import::PreparedImport> made = import::prepare_import(*options->import_path, &refused);
        if (!made) return import_failed(*options->import_path, made.error(), refused, problem);
        prepared = std::move(*made);
        if (held.use == FolderUse::none) {
            if (Status s = lock(); !s) return s;
        }
    }

    auto pack = choose_pack(*options, data_folder, prepared ? &*prepared : nullptr, problem);
    if (!pack) return fail(pack.error());

    // Load the pack: the opened folder, or the built-in table.
    Problem load_problem;
    const std::vector<pack::PackFile> builtin_files = pack::pack_files_of(builtin::members());
    RunInputs read;
    pack::PackSource source = pack->folder.is_open()
                                  ? pack::source_of_folder(pack->folder, load_problem)
                                  : pack::source_of_table(builtin_files, load_problem, builtin::converted_samples());
    source.read_files = &read.read;
    Result<pack::Pack> loaded = pack::load_pack(source);
    if (!loaded) {
        if (loaded.error() == Error::BadPack) return stop(problem, broken_pack_line(load_problem.text), Error::BadPack);
        if (loaded.error() == Error::Sdl) return stop(problem, cannot_load_sdl_line(), Error::Sdl);
        return fail(loaded.error());
    }
    if (Status s = refuse_outputs_over_inputs(*outputs, read, problem); !s) return s;

    pack::Pack& loaded_pack = *loaded;

    // The starting area must be one of the pack's, for every run.
    const uint16_t start_area = options->area_given ? options->area : 0;
    if (start_area >= loaded_pack.areas.size()) return stop(problem, no_area_line(start_area), Error::BadPack);

    // A window run reads the user's settings and progress; window-less runs use the
    // defaults and a fresh progress, and write nothing.
    Saves saves;
    Settings stored_settings;
    if (!window_less) {
        Result<Saves> opened = open_window_saves(held, data_folder, pack->folder_path, problem);
        if (!opened) return fail(opened.error());
        saves = std::move(*opened);
        if (saves.use != FolderUse::none) stored_settings = read_settings(saves, problem);
    }
    Result<Progress> progress = saves.use != FolderUse::none
                                    ? load_progress(saves, loaded_pack.levels.size(), problem)
                                    : fit_progress(Progress{}, loaded_pack.levels.size());
    if (!progress) return fail(progress.error());

    const RunKind kind = window_less ? RunKind::window_less : RunKind::window;
    const Result<StartPoint> start = find_start(loaded_pack, *progress, *options, kind, problem);
    if (!start) return fail(start.error());

    // The Game and the Play, allocated once for the run. The Play's stored settings are
    // those read, without the overrides: they are what settings.zon receives. Why nothing
    // is saved (another copy of the game holds the data folder) shows on the title screen
    // too, for a player who never sees standard error.
    const auto game = std::make_unique<game::Game>();
    const std::array<BindingCodes, 2> bindings = resolve_bindings(stored_settings).codes;
    play::PlayStart play_start{.settings = merge_overrides(stored_settings, *options),
                               .saved = stored_settings,
                               .players = options->players,
                               .message = withheld_notice(saves, Withheld::saved),
                               .bindings = bindings};

    // Hand over to the tool, or to the window, which makes its Play once the window
    // stands. The frame buffer is made for the runs that draw frames: the picture and sound
    // tools have no use for its half a megabyte.
    if (tool->tool == Tool::window) {
        const auto frame = std::make_unique<draw::FrameBuffer>();
        WindowGame window{.pack = loaded_pack,
                          .saves = saves,
                          .progress = *progress,
                          .game = *game,
                          .start = std::move(play_start),
                          .start_point = *start,
                          .frame = *frame,
                          .problem = problem,
                          .data_folder = data_folder,
                          .blend = options->blend};
        return run_window_loop(window);
    }
    const auto play = std::make_unique<play::Play>(play::init_play(loaded_pack, *game, *progress, std::move(play_start)));
    take_start(*play, *start);
    switch (tool->tool) {
    case Tool::map:
        return run_map(loaded_pack, game->area, draw::cell_map_of(*game), *output_for(*outputs, &Options::map), problem);
    case Tool::sound:
        return run_sound_dump(loaded_pack, *options->sound_name, options->frames, output_for(*outputs, &Options::wav),
                              problem);
    case Tool::gallery: return run_gallery(loaded_pack, start_area, *output_for(*outputs, &Options::gallery), problem);
    case Tool::script: {
        const auto frame = std::make_unique<draw::FrameBuffer>();
        return run_script(*play, *frame, *options, *outputs, problem);
    }
    case Tool::window:        // ran above
    case Tool::color_swatch:  // ran before the pack
        break;
    }
    return fail(Error::Unexpected);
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
        std::vector<std::string_view> args;
        args.reserve(argc > 1 ? static_cast<size_t>(argc - 1) : 0);
        for (int i = 1; i < argc; i++) args.emplace_back(argv[i]);
        Problem problem;
        const Status result = run_program(args, read_environment(), problem);
        if (!problem.warnings.empty()) print_message(problem.warnings);
        if (result) return 0;
        if (result.error() == Error::BadOptions) {
            // Options that parse but cannot go together have their own line.
            print_message(problem.set ? problem.text : usage_text);
            return 2;
        }
        print_message(problem.set ? problem.text : error_name_line(result.error()));
        return 1;
    } catch (const std::bad_alloc&) {
        // Its own words, as no line can be made now.
        print_message("vorlanth: OutOfMemory\n");
        return 1;
    }
}

}
