#include "app/window/window_import.hpp"

#include "app/messages.hpp"
#include "app/user_files/progress_file.hpp"
#include "base/data_folder.hpp"
#include "base/message.hpp"
#include "pack/load.hpp"
#include "pack/pack.hpp"

namespace vorlanth {

Status import_and_open_pack(DataFolder* data, std::string_view rom_path, pack::Pack& pack, Saves& saves,
                            Progress& progress, ImportRom import_rom, Problem& problem) {
    // The screen has no room for the loader's problem line; standard error has.
    const auto broken = [&](const Problem& refused) {
        if (refused.set)
            warn(problem, import_failure_line(rom_path, import::import_failure_reason(Error::BrokenPack, refused)));
        return fail(Error::BrokenPack);
    };
    if (data == nullptr) return fail(Error::NoData);
    // The import writes into the data folder under its lock: the one the run's saves hold,
    // or, where the folder could not be opened at the start, one taken now. A run that
    // does not hold it imports nothing.
    Saves opened;
    if (saves.use == FolderUse::none) opened = open_data_folder(*data, problem);
    Saves& held = saves.use != FolderUse::none ? saves : opened;
    if (held.use == FolderUse::reads_only) {
        warn(problem, withheld_line(held, data->path, Withheld::imported));
        return fail(Error::CannotWrite);
    }
    Problem refused_by_importer;
    Result<import::Imported> imported = import_rom(*data, rom_path, &refused_by_importer);
    if (!imported) {
        if (imported.error() == Error::BrokenPack) return broken(refused_by_importer);
        // The screen shows the reason; standard error also has the importer's line with its
        // cause, and what the import left on disk (an old pack it could not put back). That
        // line is printed now, as the importer made it, after the lines kept before it:
        // keeping it among the warnings could allocate, and memory that runs out then would
        // leave an old pack aside that no line names.
        if (imported.error() == Error::CannotWrite && refused_by_importer.set) {
            if (!problem.warnings.empty()) print_message(take_warnings(problem));
            print_message(refused_by_importer.text);
        }
        return fail(imported.error());
    }
    if (const auto& left = imported->old_pack_left) warn(problem, cannot_remove_old_pack_line(left->path, left->cause));
    // The new pack is in place, but memory ran out as the old one went: it is for a later
    // start to play, and the screen says why this one cannot.
    if (imported->memory_ran_out) return fail(Error::OutOfMemory);
    const std::string& folder_path = imported->folder;
    Result<fs::Dir> folder = fs::open_dir(data->folder, imported->in_data);
    if (!folder) return fail(Error::CannotWrite);

    Problem refused;
    Result<pack::Pack> loaded = pack::load_pack(pack::source_of_folder(*folder, refused));
    if (!loaded) {
        if (loaded.error() == Error::OutOfMemory || loaded.error() == Error::Sdl) return fail(loaded.error());
        return broken(refused);
    }

    // The same data folder with the new pack's progress: its lock and what the run knows
    // of settings.zon (which is not read again) carry over. A folder opened only now has
    // no version of settings.zon that the run read: it leaves the file as it is.
    Result<Saves> next = held.use != FolderUse::none ? saves_for_pack(held, folder_path)
                                                     : open_saves(*data, folder_path, problem);
    if (!next) return fail(next.error());
    Saves& new_saves = *next;
    if (saves.use == FolderUse::none && new_saves.use != FolderUse::none) user_file(new_saves, settings_file_name).use = FileUse::left_alone;
    Progress new_progress = new_saves.use != FolderUse::none ? load_progress(new_saves, loaded->levels.size(), problem)
                                                             : fit_progress(Progress{}, loaded->levels.size());
    pack = std::move(*loaded);
    saves = std::move(new_saves);
    progress = std::move(new_progress);
    return {};
}

play::Play rebuild_play(const play::Play& old, const pack::Pack& pack, Progress& progress, std::string message) {
    // Copied before the Game is reset, so that running out of memory changes nothing.
    play::PlayStart start{.settings = old.settings,
                          .saved = old.saved_settings,
                          .players = old.players,
                          .message = std::move(message),
                          .bindings = old.bindings,
                          .max_scale = old.max_scale,
                          .window_options = old.window_options};
    return play::init_play(pack, *old.game, progress, std::move(start));
}

}
