#include "app/saves.hpp"

#include "app/messages.hpp"
#include "base/problem.hpp"

#include <algorithm>
#include <new>

namespace vorlanth {

std::optional<std::string> progress_path_for(std::optional<std::string_view> pack_folder) {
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
    try {
        return "saves/packs/" + std::string(component) + ".zon";
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Saves open_saves(std::string_view data_folder, std::optional<std::string_view> pack_folder, Problem& problem) {
    Saves saves;
    if (auto made = fs::make_path(fs::cwd(), data_folder); !made) {
        warn(problem, cannot_make_line(data_folder, made.error()));
        return saves;
    }
    auto folder = fs::open_dir(fs::cwd(), data_folder);
    if (!folder) {
        warn(problem, cannot_open_line(data_folder, folder.error()));
        return saves;
    }
    saves.folder = std::move(*folder);
    saves.progress_path = progress_path_for(pack_folder);
    saves.in_use = true;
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

std::string kept_note(std::string_view name) { return "; kept as " + std::string(name) + ".bad"; }

void set_aside(Saves& saves, std::string_view name) {
    if (std::ranges::find(saves.keep_before_write, name) == saves.keep_before_write.end())
        saves.keep_before_write.emplace_back(name);
}

std::optional<std::string> read_zon_file(Saves& saves, std::string_view name, Problem& problem) {
    if (!saves.in_use) return std::nullopt;
    Result<std::vector<unsigned char>> bytes = fail(Error::OutOfMemory);
    try {
        bytes = fs::read_file(saves.folder, name, user_file_limit);
        if (bytes) return std::string(bytes->begin(), bytes->end());
        switch (bytes.error()) {
        case Error::FileNotFound: break;
        case Error::IsDir:
        case Error::NotRegularFile:
            warn(problem, cannot_read_line(name, bytes.error()));
            saves.leave_alone.emplace_back(name);
            break;
        default:
            warn(problem, cannot_read_line(name, bytes.error(), kept_note(name)));
            set_aside(saves, name);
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
    std::string message = "vorlanth: " + printable_text(file) + " is left out" + printable_text(note) + ":\n";
    if (shown.empty()) message += '\n';
    else message += zon::user_file_problems(printable_text(path), text, shown);
    return message;
}

bool write_file_atomically(Saves& saves, std::string_view path, std::string_view bytes, Problem& problem) {
    if (!saves.in_use) return false;
    if (std::ranges::find(saves.leave_alone, path) != saves.leave_alone.end()) return false;
    if (auto kept = std::ranges::find(saves.keep_before_write, path); kept != saves.keep_before_write.end()) {
        std::string bad;
        try {
            bad = std::string(path) + ".bad";
        } catch (const std::bad_alloc&) {
            warn(problem, cannot_write_line(path, Error::OutOfMemory));
            return false;
        }
        Status moved = fs::rename_file(saves.folder, path, bad);
        // A file that has gone meanwhile has nothing left to keep.
        if (!moved && moved.error() != Error::FileNotFound) {
            warn(problem, cannot_write_line(bad, moved.error()));
            return false;
        }
        saves.keep_before_write.erase(kept);
    }
    std::string_view folder = fs::parent_path(path);
    Status done;
    if (!folder.empty()) done = fs::make_path(saves.folder, folder);
    if (done) done = fs::write_file_atomically(saves.folder, path, bytes);
    if (!done) {
        warn(problem, cannot_write_line(path, done.error()));
        return false;
    }
    return true;
}

}
