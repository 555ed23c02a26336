#include "app/user_files/saves.hpp"

#include "app/messages.hpp"
#include "base/data_folder.hpp"
#include "base/out_of_memory.hpp"
#include "base/problem.hpp"
#include "base/paths.hpp"
#include "base/placing.hpp"

#include <algorithm>
#include <new>

namespace vorlanth {

// The user's files' key to the file layer's writers (base/files.hpp): this source alone
// holds it.
struct UserFilesKeys {
    static constexpr fs::WriteKey write{};
};

std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder) {
    if (!pack_folder) return std::string(builtin_progress_path);
    std::string_view path = *pack_folder;
    auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1])) start--;
    std::string_view component = path.substr(start);
    // A drive root such as "C:" is no pack's name either.
    if (start == 0 && component.size() == 2 && component[1] == ':') return std::nullopt;
    if (component.empty() || component.find("..") != std::string_view::npos) return std::nullopt;
    return std::string(pack_progress_folder) + "/" + std::string(component) + ".zon";
}

UserFile& user_file(Saves& saves, std::string_view path) {
    for (UserFile& f : saves.files)
        if (f.path == path) return f;
    saves.files.push_back(UserFile{.path = std::string(path), .stamp = {}, .bytes = std::nullopt, .text = std::nullopt});
    return saves.files.back();
}

std::string withheld_line(const Saves& saves, std::string_view folder, Withheld what) {
    if (saves.use != FolderUse::reads_only) return {};
    if (saves.lock_failure) return cannot_lock_line(folder, *saves.lock_failure, what);
    return another_copy_line(folder, what);
}

std::string withheld_notice(const Saves& saves, Withheld what) {
    if (saves.use != FolderUse::reads_only) return {};
    if (saves.lock_failure) return cannot_lock_notice(*saves.lock_failure, what);
    return std::string(another_copy_notice(what));
}

void settle_lock(Saves& saves, Result<fs::DirLock> lock) {
    saves.use = lock && *lock != fs::DirLock::held_elsewhere ? FolderUse::writes : FolderUse::reads_only;
    saves.lock_failure.reset();
    if (!lock) saves.lock_failure = lock.error();
}

Saves open_data_folder(DataFolder& data, Problem& problem) {
    Saves saves;
    if (!data.folder.is_open()) {
        // Made through the names the run looked the path up by, and held as it is made: the
        // path is not looked up again.
        fs::Lookups own;
        fs::Lookups& names = data.names != nullptr ? *data.names : own;
        Result<fs::Dir> made = names.make_dirs(UserFilesKeys::write, fs::cwd(), data.path);
        if (!made) {
            data.not_held = made.error();
            warn(problem, cannot_make_line(data.path, made.error()));
            return saves;
        }
        data.folder = std::move(*made);
    }
    // Opened through the folder held, for the lock: its path is not looked up again.
    Result<fs::Dir> folder = fs::open_dir(data.folder, ".");
    if (!folder) {
        warn(problem, cannot_open_line(data.path, folder.error()));
        return saves;
    }
    saves.folder = std::move(*folder);
    settle_lock(saves, fs::try_lock_dir(saves.folder));
    return saves;
}

namespace {

// The records of the files a pack's run reads, made before they are read: a read that
// runs out of memory then still has a record to keep the file out of the run's writes.
void make_records(Saves& saves) {
    user_file(saves, settings_file_name);
    if (saves.progress_path) user_file(saves, *saves.progress_path);
}

}

Saves open_saves(DataFolder& data, std::optional<std::string_view> pack_folder, Problem& problem) {
    // One operation: a data folder that cannot be opened for want of memory, as for any
    // cause, is a warning, and the run goes on without the user's files.
    try {
        Saves saves = open_data_folder(data, problem);
        if (saves.use == FolderUse::none) return saves;
        saves.progress_path = progress_path_for(pack_folder);
        make_records(saves);
        warn(problem, withheld_line(saves, data.path, Withheld::saved));
        return saves;
    } catch (const std::bad_alloc&) {
        warn_made(problem, [&] { return cannot_open_line(data.path, Error::OutOfMemory); });
        return Saves{};
    }
}

Saves open_user_files(DataFolder* data, std::optional<std::string_view> pack_folder, Problem& problem) {
    if (data == nullptr) {
        warn(problem, nothing_saved_line());
        return Saves{};
    }
    return open_saves(*data, pack_folder, problem);
}

Result<Saves> saves_for_pack(const Saves& saves, std::optional<std::string_view> pack_folder) {
    Saves next;
    if (saves.folder.is_open()) {
        // A second handle of the same open folder shares its lock: the lock stays this run's.
        auto copy = fs::duplicate_dir(saves.folder);
        if (!copy) return fail(copy.error());
        next.folder = std::move(*copy);
    }
    next.progress_path = progress_path_for(pack_folder);
    next.use = saves.use;
    next.lock_failure = saves.lock_failure;
    for (const UserFile& f : saves.files)
        if (f.path != saves.progress_path) next.files.push_back(f);
    make_records(next);
    return next;
}

namespace {

// Leaves a user file that could not be read as it is for the whole run, and says so:
// "cannot read <name>: <ErrorName>; this run saves nothing to it".
void leave_unread(Saves& saves, std::string_view name, Error e, Problem& problem) {
    user_file(saves, name).use = FileUse::left_alone;
    warn_made(problem, [&] { return cannot_read_unsaved_line(name, e); });
}

}

void give_up_reading(Saves& saves, std::string_view name, Problem& problem) {
    UserFile& f = user_file(saves, name);
    // A missing file is still made by the first write; one that was there is not replaced
    // by a run that cannot tell what it held.
    const bool none_there = f.use == FileUse::writable && !f.stamp.exists && !f.text;
    if (!none_there) leave_unread(saves, name, Error::OutOfMemory, problem);
}

void note_read_text(Saves& saves, std::string_view path, std::string text) {
    if (saves.use == FolderUse::none) return;
    UserFile& f = user_file(saves, path);
    if (f.use == FileUse::left_alone) return;
    f.text = std::move(text);
    f.use = FileUse::writable;
}

bool user_file_missing(const Saves& saves, std::string_view path) {
    const Result<fs::Stamp> now = catching_out_of_memory([&] { return fs::stamp_of(saves.folder, path); });
    return now && !now->exists;
}

std::optional<std::string> read_zon_file(Saves& saves, std::string_view name, Problem& problem) {
    if (saves.use == FolderUse::none) return std::nullopt;
    UserFile& f = user_file(saves, name);
    // Until the read has finished, the file is out of the run's writes: should memory run
    // out anywhere below, the version the run could not read is never replaced.
    f.use = FileUse::reading;
    f.stamp = {};
    f.bytes.reset();
    f.text.reset();
    f.unusable = false;
    Error e = Error::OutOfMemory;
    Result<fs::File> file = fs::open_file(saves.folder, name);
    if (file) {
        if (Result<fs::Stamp> read = fs::stamp_of(*file); read) f.stamp = *read;
        Result<std::vector<unsigned char>> bytes = fs::read_to_end(*file, user_file_limit);
        if (bytes) {
            f.bytes = std::string(bytes->begin(), bytes->end());
            return f.bytes;
        }
        e = bytes.error();
    } else {
        e = file.error();
    }
    switch (e) {
    case Error::FileNotFound: f.use = FileUse::writable; break;
    case Error::IsDir:
    case Error::NotRegularFile:
        f.use = FileUse::left_alone;
        warn(problem, cannot_read_line(name, e));
        break;
    default: leave_unread(saves, name, e, problem);
    }
    return std::nullopt;
}

void add_line(FileReport& report, std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (report.pieces.empty()) report.pieces.emplace_back(line);
    else report.pieces.back() += line;
    report.pieces.emplace_back("\n");
}

FileReport left_out_report(std::string_view file, std::string_view path, std::string_view text,
                           std::span<const zon::Diagnostic> problems) {
    // The path holds the pack folder's name and a problem may quote the file's text: each
    // piece is made printable before the lines are put together.
    std::vector<zon::Diagnostic> shown(problems.begin(), problems.end());
    for (zon::Diagnostic& d : shown) {
        d.message = printable_text(d.message);
        if (d.note) d.note->message = printable_text(d.note->message);
    }
    // The note goes after the head, before the colon that the problem lines follow.
    std::string head = left_out_head(file);
    std::string rest = ":\n";
    if (shown.empty()) rest += '\n';
    else rest += zon::user_file_problems(printable_text(path), text, shown);
    FileReport report;
    report.pieces.push_back(std::move(head));
    report.pieces.push_back(std::move(rest));
    return report;
}

std::string report_text(const FileReport& report, std::string_view note) {
    std::string text;
    for (size_t i = 0; i < report.pieces.size(); i++) {
        if (i > 0) text += note;
        text += report.pieces[i];
    }
    return text;
}

namespace {

// Moves the file at `path` out of the way (fs::keep_aside with `suffix`) and tells it: the
// report with "; kept as <that name>" in its places, among the warnings. The line and its
// room among the warnings are made before the file moves, room enough for the longest name
// it can be kept under, so that once it has moved nothing is allocated. Nothing is told
// when it cannot be moved. The file's record takes the moved file's mode and owner for the
// file made in its place.
Result<std::string> keep_and_tell(Saves& saves, UserFile& f, fs::KeptCopy copy, const FileReport& report,
                                  Problem& problem) {
    const std::string_view path = f.path;
    std::string line;
    if (const Result<fs::Landing> file = fs::land(saves.folder, path); file) {
        // The copy's name as keep_aside gives it: in the folder of the file a link leads to.
        const size_t name_room = file->folder_path.size() + 1 + fs::longest_kept_name(file->name, copy);
        size_t room = 0;
        for (const std::string& piece : report.pieces) room += piece.size() + kept_as_note_room(name_room);
        line.reserve(room);
    }
    reserve_warnings(problem, line.capacity());
    fs::Ownership moved;
    Result<std::string> kept = fs::keep_aside(UserFilesKeys::write, saves.folder, path, copy, &moved);
    if (!kept) return kept;
    // Moved: nothing below allocates.
    f.like = moved;
    for (size_t i = 0; i < report.pieces.size(); i++) {
        if (i > 0) append_kept_as_note(line, *kept);
        line += report.pieces[i];
    }
    warn(problem, line);
    return kept;
}

}

void set_aside(Saves& saves, std::string_view name, const FileReport& report, Problem& problem) {
    UserFile& f = user_file(saves, name);
    if (saves.use != FolderUse::writes) {
        f.use = FileUse::left_alone;
        warn(problem, report_text(report, {}));
        return;
    }
    if (const Result<fs::Ownership> owner = fs::ownership_of(saves.folder, name); owner && fs::read_only(*owner)) {
        warn(problem, report_text(report, read_only_note()));
        f.unusable = true;
        return;
    }
    const Result<std::string> kept = keep_and_tell(saves, f, fs::KeptCopy::bad, report, problem);
    if (!kept) {
        f.use = FileUse::left_alone;
        warn(problem, report_text(report, {}) + cannot_keep_line(name, kept.error()));
        return;
    }
    // The name is free now: the first write makes the file anew.
    f.use = FileUse::writable;
    f.stamp = {};
    f.bytes.reset();
    f.text.reset();
}

namespace {

// Whether the file at `path` holds exactly `bytes` (a file that cannot be read does not).
bool same_bytes(const Saves& saves, std::string_view path, const std::optional<std::string>& bytes) {
    if (!bytes) return false;
    Result<std::vector<unsigned char>> now = fs::read_file(saves.folder, path, user_file_limit);
    return now && std::equal(now->begin(), now->end(), bytes->begin(), bytes->end());
}

}

bool replace_user_file(Saves& saves, std::string_view path, std::string text, Problem& problem) {
    UserFile& f = user_file(saves, path);
    if (f.use != FileUse::writable) return true;
    // What needs memory is made before anything changes on disk: memory that runs out
    // until the new file is in place is a write that did not happen.
    std::string noted_bytes = text;  // the bytes of the new version
    const std::string_view folder = fs::parent_path(path);
    Status done;
    if (!folder.empty()) done = fs::make_path(UserFilesKeys::write, saves.folder, folder);
    Result<fs::Stamp> now = done ? fs::stamp_of(saves.folder, path) : fail(done.error());
    if (now && now->exists && !now->regular) now = fail(now->folder ? Error::IsDir : Error::NotRegularFile);
    if (!now) {
        warn(problem, cannot_write_line(path, now.error()));
        return false;
    }
    if (*now != f.stamp && now->exists && same_bytes(saves, path, f.bytes)) {
        // Touched, or written again with the same bytes: the version the run knows.
        f.stamp = *now;
    }
    // A version on disk that is to be kept before this run's text replaces it, and its line.
    std::optional<fs::KeptCopy> copy;
    FileReport report;
    if (*now == f.stamp) {
        // As this run left it: written again only when the text is new.
        if (now->exists && f.text == text) return true;
        // One it could not use, left in place for being read-only: kept as one left out.
        if (now->exists && f.unusable) {
            copy = fs::KeptCopy::bad;
            add_line(report, no_longer_read_only_line(path));
        }
    } else {
        // Another program wrote it (or the user did). With nothing new to say, its
        // version stays; else it is kept before this run's text replaces it.
        if (f.text == text) return true;
        if (now->exists) {
            copy = fs::KeptCopy::changed;
            add_line(report, changed_on_disk_line(path));
        }
    }
    if (copy) {
        // A read-only file is not moved out of the way any more than it is replaced.
        const Result<fs::Ownership> owner = fs::ownership_of(saves.folder, path);
        if (owner && fs::read_only(*owner)) {
            warn(problem, cannot_write_line(path, Error::AccessDenied));
            return false;
        }
        const Result<std::string> aside = keep_and_tell(saves, f, *copy, report, problem);
        if (!aside) {
            warn(problem, cannot_keep_line(path, aside.error()));
            return false;
        }
    }
    fs::Stamp written;
    // The file layer removes its temporary as a throw passes, and allocates nothing once
    // the new file is in place: memory that runs out in it is a write that did not happen.
    const Status written_now =
        fs::write_file_atomically(UserFilesKeys::write, saves.folder, path, text, &written,
                                  f.like ? &*f.like : nullptr);
    if (!written_now) {
        warn(problem, cannot_write_line(path, written_now.error()));
        return false;
    }
    f.stamp = written;
    f.bytes = std::move(noted_bytes);
    f.text = std::move(text);
    f.unusable = false;
    return true;
}

}
