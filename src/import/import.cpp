#include "import/import.hpp"

#include "base/files.hpp"
#include "base/message.hpp"
#include "import/convert.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace vorlanth::import {

Result<std::string> import_rom(std::string_view data_folder, std::string_view rom_path) {
    return import_rom_with_identity(data_folder, rom_path, supported_identity());
}

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The path without a drive prefix ("C:") or a share prefix (two separators, a server, a
// separator and a share).
std::string_view without_prefix(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return path.substr(2);
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // Two components after the leading pair: the server and the share.
        size_t at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !is_separator(path[at])) ++at;
            if (part == 0 && at < path.size()) ++at;
        }
        return path.substr(at);
    }
    return path;
}

// Writes one member under a temporary name and renames it into place, so that a failed
// write never leaves a half-written member (an existing one keeps its old bytes).
Status write_member(const fs::Dir& folder, const MemberFile& file) {
    std::string temporary;
    try {
        temporary = "." + file.name + ".part";
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    Result<fs::File> out = fs::create_file(folder, temporary);
    if (!out) return fail(out.error());
    Status written = fs::write_all(*out, file.bytes);
    fs::close_file(*out);
    if (written) written = fs::rename_file(folder, temporary, file.name);
    if (!written) (void)fs::delete_file(folder, temporary);
    return written;
}

// Writes the members into the open folder in list order; counts those written.
Status write_members(const fs::Dir& folder, const MemberFiles& files, size_t& written) {
    for (const MemberFile& file : files) {
        if (Status s = write_member(folder, file); !s) return s;
        ++written;
    }
    return {};
}

}

Result<std::string> pack_name_of_path(std::string_view rom_path) {
    std::string_view rest = without_prefix(rom_path);
    while (!rest.empty() && is_separator(rest.back())) rest.remove_suffix(1);
    size_t start = rest.size();
    while (start > 0 && !is_separator(rest[start - 1])) --start;
    std::string_view name = rest.substr(start);
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    const bool dots_only = name.find_first_not_of('.') == std::string_view::npos;
    if (name.empty() || dots_only || name.find_first_of("/\\") != std::string_view::npos ||
        (name.size() >= 2 && name.find("..") != std::string_view::npos))
        return fail(Error::BadName);
    try {
        return std::string(name);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Error import_error_of_conversion(Error e) { return e == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotImport; }

Result<std::string> import_rom_with_identity(std::string_view data_folder, std::string_view rom_path,
                                             const RomIdentity& identity) {
    Result<std::vector<unsigned char>> rom = fs::read_file(fs::cwd(), rom_path, rom_read_limit);
    if (!rom) return fail(rom.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotRead);
    if (Status identified = check_rom_identity(*rom, identity); !identified) return fail(identified.error());
    Result<std::string> name = pack_name_of_path(rom_path);
    if (!name) return fail(name.error());
    Result<MemberFiles> files = convert_rom(*rom, *name);
    if (!files) return fail(import_error_of_conversion(files.error()));

    std::string path;
    try {
        path = fs::join_path(fs::join_path(data_folder, "packs"), *name);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    // A folder this import makes is removed again when a write fails, so that no broken
    // pack is left for a later start to pick.
    const bool existed = fs::open_dir(fs::cwd(), path).has_value();
    if (!fs::make_path(fs::cwd(), path)) return fail(Error::CannotWrite);
    Result<fs::Dir> folder = fs::open_dir(fs::cwd(), path);
    if (!folder) return fail(Error::CannotWrite);
    size_t written = 0;
    if (!write_members(*folder, *files, written)) {
        if (!existed) {
            for (size_t k = 0; k < written; ++k) (void)fs::delete_file(*folder, (*files)[k].name);
            fs::close_dir(*folder);
            (void)fs::delete_dir(fs::cwd(), path);
        }
        return fail(Error::CannotWrite);
    }
    return path;
}

std::string_view describe_import_error(Error e) {
    switch (e) {
    case Error::OutOfMemory: return "out of memory";
    case Error::CannotRead: return "cannot read the file";
    case Error::NotSupported: return "not the supported version";
    case Error::BadName: return "bad file name for a pack";
    case Error::CannotImport: return "data the importer cannot read";
    case Error::CannotWrite: return "cannot write the pack";
    case Error::NoData: return "no data directory";
    case Error::BrokenPack: return "the imported pack is broken";
    default: return "data the importer cannot read";
    }
}

void print_import_failure(std::string_view rom_path, std::string_view reason) {
    print_line({"vorlanth: cannot import ", rom_path, ": ", reason});
}

void exit_import_failure(std::string_view rom_path, std::string_view reason) {
    print_import_failure(rom_path, reason);
    std::fflush(stdout);
    std::exit(1);
}

}
