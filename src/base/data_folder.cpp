/*
 * Opens the data folder at a path, keeping the handle or, on failure, the error in its place.
 */
#include "base/data_folder.hpp"

namespace vorlanth {

DataFolder hold_data_folder(fs::Lookups& names, std::string path) {
    DataFolder data{.path = std::move(path), .folder = {}, .names = &names};
    Result<fs::Dir> held = names.hold_dir(fs::cwd(), data.path);
    if (held) data.folder = std::move(*held);
    else data.not_held = held.error();
    return data;
}

DataFolder hold_data_folder(std::string path) {
    fs::Lookups names;
    DataFolder data = hold_data_folder(names, std::move(path));
    // `names` dies when this returns, so the result must not keep its address.
    data.names = nullptr;
    return data;
}

}
