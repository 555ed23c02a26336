#include "app/saves.hpp"

#include "app/messages.hpp"
#include "base/message.hpp"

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

Saves open_saves(std::string_view data_folder, std::optional<std::string_view> pack_folder) {
    Saves saves;
    if (auto made = fs::make_path(fs::cwd(), data_folder); !made) {
        print_cannot_make(data_folder, made.error());
        return saves;
    }
    auto folder = fs::open_dir(fs::cwd(), data_folder);
    if (!folder) {
        print_cannot_open(data_folder, folder.error());
        return saves;
    }
    saves.folder = std::move(*folder);
    saves.progress_path = progress_path_for(pack_folder);
    saves.in_use = true;
    return saves;
}

Saves open_user_files(const std::optional<std::string>& data_folder, std::optional<std::string_view> pack_folder) {
    if (!data_folder) {
        print_nothing_saved();
        return Saves{};
    }
    return open_saves(*data_folder, pack_folder);
}

std::optional<std::string> read_zon_file(const Saves& saves, std::string_view name) {
    if (!saves.in_use) return std::nullopt;
    Result<std::vector<unsigned char>> bytes = fail(Error::OutOfMemory);
    try {
        bytes = fs::read_file(saves.folder, name, user_file_limit);
        if (bytes) return std::string(bytes->begin(), bytes->end());
    } catch (const std::bad_alloc&) {
        bytes = fail(Error::OutOfMemory);
    }
    if (bytes.error() != Error::FileNotFound) print_cannot_read(name, bytes.error());
    return std::nullopt;
}

void report_zon_problems(std::string_view file, std::string_view path, std::string_view text,
                         std::span<const zon::Diagnostic> problems) {
    std::string message = "vorlanth: " + std::string(file) + " is left out:\n";
    if (problems.empty()) message += '\n';
    else message += zon::user_file_problems(path, text, problems);
    print_message(message);
}

bool write_file_atomically(const Saves& saves, std::string_view path, std::string_view bytes) {
    if (!saves.in_use) return false;
    std::string_view folder = fs::parent_path(path);
    Status done;
    if (!folder.empty()) done = fs::make_path(saves.folder, folder);
    if (done) done = fs::write_file_atomically(saves.folder, path, bytes);
    if (!done) {
        print_cannot_write(path, done.error());
        return false;
    }
    return true;
}

}
