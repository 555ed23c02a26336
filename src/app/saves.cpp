#include "app/saves.hpp"

#include "app/messages.hpp"
#include "base/out_of_memory.hpp"
#include "base/problem.hpp"

#include <algorithm>
#include <cerrno>
#include <new>

namespace vorlanth {

namespace {

std::optional<std::string> path_for(std::optional<std::string_view> pack_folder) {
    if (!pack_folder) return std::string("saves/builtin.zon");
    std::string_view path = *pack_folder;
    auto is_separator = [](char c) { return c == '/' || c == '\\'; };
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1])) start--;
    std::string_view component = path.substr(start);
    // A drive root such as "C:" is no pack's name either.
    if (start == 0 && component.size() == 2 && component[1] == ':') return std::nullopt;
    if (component.empty() || component.find("..") != std::string_view::npos) return std::nullopt;
    return "saves/packs/" + std::string(component) + ".zon";
}

}

std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder) {
    // Without memory for the path, as without a name to make one, the pack's progress is
    // not kept and the run goes on.
    try {
        return path_for(pack_folder);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

UserFile& user_file(Saves& saves, std::string_view path) {
    for (UserFile& f : saves.files)
        if (f.path == path) return f;
    saves.files.push_back(UserFile{.path = std::string(path), .stamp = {}, .text = std::nullopt});
    return saves.files.back();
}

FolderLock lock_outcome(int err) {
    switch (err) {
    case 0: return FolderLock::held;
    case EWOULDBLOCK: return FolderLock::held_elsewhere;
    case ENOLCK:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS: return FolderLock::no_locks;
    default: return FolderLock::failed;
    }
}

void settle_lock(Saves& saves, std::string_view folder, int err, Problem& problem) {
    switch (lock_outcome(err)) {
    case FolderLock::held:
    case FolderLock::no_locks:
        saves.writes = true;
        saves.notice.clear();
        return;
    case FolderLock::held_elsewhere:
        saves.writes = false;
        warn(problem, another_copy_line(folder));
        saves.notice = another_copy_notice();
        return;
    case FolderLock::failed:
        saves.writes = false;
        warn(problem, cannot_lock_line(folder, error_from_errno(err)));
        saves.notice = cannot_lock_notice(error_from_errno(err));
        return;
    }
}

Saves open_saves(std::string_view data_folder, std::optional<std::string_view> pack_folder, Problem& problem) {
    Saves saves;
    // A data folder that cannot be made or opened, for want of memory as for any cause, is
    // a warning: the run goes on without the user's files.
    const Status made = catching_out_of_memory([&] { return fs::make_path(fs::cwd(), data_folder); });
    if (!made) {
        warn(problem, cannot_make_line(data_folder, made.error()));
        return saves;
    }
    Result<fs::Dir> folder = catching_out_of_memory([&] { return fs::open_dir(fs::cwd(), data_folder); });
    if (!folder) {
        warn(problem, cannot_open_line(data_folder, folder.error()));
        return saves;
    }
    saves.folder = std::move(*folder);
    saves.progress_path = progress_path_for(pack_folder);
    saves.in_use = true;
    settle_lock(saves, data_folder, fs::try_lock_dir(saves.folder), problem);
    return saves;
}

Saves open_user_files(const std::optional<std::string>& data_folder, std::optional<std::string_view> pack_folder,
                      Problem& problem) {
    if (!data_folder) {
        warn(problem, nothing_saved_line());
        return Saves{};
    }
    return open_saves(*data_folder, pack_folder, problem);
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
    next.in_use = saves.in_use;
    next.writes = saves.writes;
    next.notice = saves.notice;
    for (const UserFile& f : saves.files)
        if (f.path != saves.progress_path) next.files.push_back(f);
    return next;
}

KeptAside set_aside(Saves& saves, std::string_view name) {
    UserFile& f = user_file(saves, name);
    f.leave_alone = true;
    if (!saves.writes) return {};
    // A file that cannot be kept aside, for want of memory as for any cause, is a warning
    // (the readers call this outside their own catch).
    const Result<std::string> kept = catching_out_of_memory([&] { return fs::keep_aside(saves.folder, name, ".bad"); });
    if (!kept) return KeptAside{.note = {}, .failure = cannot_keep_line(name, kept.error())};
    // The name is free now: the first write makes the file anew.
    f.leave_alone = false;
    f.stamp = {};
    f.text.reset();
    return KeptAside{.note = kept_as_note(*kept), .failure = {}};
}

void note_read_text(Saves& saves, std::string_view path, Result<std::string> text) {
    if (!saves.in_use || !text) return;
    // Without memory nothing is noted: the file is then written at the end as if new.
    try {
        UserFile& f = user_file(saves, path);
        if (!f.leave_alone) f.text = std::move(*text);
    } catch (const std::bad_alloc&) {
    }
}

std::optional<std::string> read_zon_file(Saves& saves, std::string_view name, Problem& problem) {
    if (!saves.in_use) return std::nullopt;
    // A file that finds no memory is one that cannot be read: a warning, and the run goes on.
    try {
        UserFile& f = user_file(saves, name);
        f = UserFile{.path = std::string(name), .stamp = {}, .text = std::nullopt};
        Result<fs::File> file = fs::open_file(saves.folder, name);
        Result<std::vector<unsigned char>> bytes = fail(Error::OutOfMemory);
        if (file) {
            if (Result<fs::Stamp> read = fs::stamp_of(*file)) f.stamp = *read;
            bytes = fs::read_to_end(*file, user_file_limit);
            if (bytes) return std::string(bytes->begin(), bytes->end());
        }
        const Error e = file ? bytes.error() : file.error();
        switch (e) {
        case Error::FileNotFound: break;
        case Error::IsDir:
        case Error::NotRegularFile:
            warn(problem, cannot_read_line(name, e));
            f.leave_alone = true;
            break;
        default: {
            const KeptAside kept = set_aside(saves, name);
            warn(problem, cannot_read_line(name, e, kept.note));
            if (!kept.failure.empty()) warn(problem, kept.failure);
        }
        }
    } catch (const std::bad_alloc&) {
        warn(problem, cannot_read_line(name, Error::OutOfMemory));
    }
    return std::nullopt;
}

std::string left_out_message(std::string_view file, std::string_view path, std::string_view text,
                             std::span<const zon::Diagnostic> problems, std::string_view note) {
    // The path holds the pack folder's name and a problem may quote the file's text: each
    // piece is made printable before the lines are put together.
    std::vector<zon::Diagnostic> shown(problems.begin(), problems.end());
    for (zon::Diagnostic& d : shown) {
        d.message = printable_text(d.message);
        if (d.note) d.note->message = printable_text(d.note->message);
    }
    std::string message = left_out_line(file, note);
    if (shown.empty()) message += '\n';
    else message += zon::user_file_problems(printable_text(path), text, shown);
    return message;
}

bool write_user_file(Saves& saves, std::string_view path, std::string_view text, Problem& problem) {
    if (!saves.in_use || !saves.writes) return true;
    // A write that finds no memory is one that failed: a warning, and the run goes on.
    try {
        UserFile& f = user_file(saves, path);
        if (f.leave_alone) return true;
        const std::string_view folder = fs::parent_path(path);
        Status done;
        if (!folder.empty()) done = fs::make_path(saves.folder, folder);
        Result<fs::Stamp> now = done ? fs::stamp_of(saves.folder, path) : fail(done.error());
        if (now && now->exists && !now->regular) now = fail(now->folder ? Error::IsDir : Error::NotRegularFile);
        if (!now) {
            warn(problem, cannot_write_line(path, now.error()));
            return false;
        }
        if (*now == f.stamp) {
            // As this run left it: written again only when the text is new.
            if (now->exists && f.text == text) return true;
        } else {
            // Another program wrote it (or the user did). With nothing new to say, its
            // version stays; else it is kept before this run's text replaces it.
            if (f.text == text) return true;
            if (now->exists) {
                Result<std::string> kept = fs::keep_aside(saves.folder, path, ".changed");
                if (!kept) {
                    warn(problem, cannot_keep_line(path, kept.error()));
                    return false;
                }
                warn(problem, changed_on_disk_line(path, *kept));
            }
        }
        fs::Stamp written;
        done = fs::write_file_atomically(saves.folder, path, text, &written);
        if (!done) {
            warn(problem, cannot_write_line(path, done.error()));
            return false;
        }
        f.stamp = written;
        f.text = std::string(text);
        return true;
    } catch (const std::bad_alloc&) {
        warn(problem, cannot_write_line(path, Error::OutOfMemory));
        return false;
    }
}

}
