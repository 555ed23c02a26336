#include "base/data_folder.hpp"

namespace vorlanth {

DataFolder hold_data_folder(std::string path) {
    DataFolder data{.path = std::move(path), .folder = {}};
    Result<fs::Dir> held = fs::hold_dir(fs::cwd(), data.path);
    if (held) data.folder = std::move(*held);
    else data.not_held = held.error();
    return data;
}

bool still_leads_there(const DataFolder& data) {
    const Result<fs::Stamp> now = fs::stamp_of(fs::cwd(), data.path);
    const bool a_folder = now && now->exists && now->folder;
    if (!data.folder.is_open()) return !a_folder;
    const Result<fs::FileId> held = fs::file_id(data.folder);
    return a_folder && held && *held == fs::FileId{now->device, now->inode};
}

}
