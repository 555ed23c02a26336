#include "import/import.hpp"

#include "base/data_folder.hpp"
#include "base/files.hpp"
#include "base/out_of_memory.hpp"
#include "base/problem.hpp"
#include "import/convert.hpp"
#include "import/pack_folder.hpp"

#include "pack/load.hpp"
#include "base/paths.hpp"

#include <algorithm>
#include <vector>

namespace vorlanth::import {

Result<Imported> import_rom(const DataFolder& data, std::string_view rom_path, Problem* problem,
                            FailureWords words) {
    return import_rom_with_identity(data, rom_path, supported_identity(), problem, words);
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
        (name.size() >= 2 && name.find("..") != std::string_view::npos) || holds_control_characters(name))
        return fail(Error::BadName);
    return std::string(name);
}

Error import_error_of_conversion(Error e) { return e == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotImport; }

namespace {

Result<PreparedImport> prepare(fs::Lookups& names, std::string_view rom_path, const RomIdentity& identity,
                               Problem* problem) {
    Result<std::vector<unsigned char>> rom = names.read_file(fs::cwd(), rom_path, rom_read_limit);
    if (!rom) return fail(rom.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotRead);
    if (Status identified = check_rom_identity(*rom, identity); !identified) return fail(identified.error());
    Result<std::string> name = pack_name_of_path(rom_path);
    if (!name) return fail(name.error());
    Result<MemberFiles> files = convert_rom(*rom, *name);
    if (!files) return fail(import_error_of_conversion(files.error()));

    // The pack loader reads the members first, from memory: a pack it refuses is not
    // written, so that no start picks a pack that cannot load.
    {
        const std::vector<pack::PackFile> table = pack_files_of(*files);
        Problem refused;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(table, refused));
        if (!loaded) {
            // Memory that ran out, or an SDL that cannot be loaded, is no fault of the pack.
            if (loaded.error() == Error::OutOfMemory || loaded.error() == Error::Sdl) return fail(loaded.error());
            if (problem) *problem = std::move(refused);
            return fail(Error::BrokenPack);
        }
    }
    return PreparedImport{std::move(*name), std::move(*files)};
}

Result<Imported> write(const DataFolder& data, const PreparedImport& prepared, Problem* problem,
                       FailureWords words) {
    std::string in_data = fs::join_path(packs_folder_name, prepared.name);
    std::string path = imported_folder_path(data, prepared.name);
    Result<PackWritten> written = write_pack_folder(data, prepared.name, prepared.files, problem, words);
    if (!written) {
        // Memory that ran out has no line of its own, unless an old folder was left aside.
        if (written.error() == Error::OutOfMemory && !(problem && problem->set)) return fail(Error::OutOfMemory);
        return fail(Error::CannotWrite);
    }
    return Imported{std::move(path), std::move(in_data), std::move(written->old_pack_left), written->memory_ran_out};
}

Result<PreparedImport> prepare_import_with_identity(fs::Lookups& names, std::string_view rom_path,
                                                    const RomIdentity& identity, Problem* problem) {
    return catching_out_of_memory([&] { return prepare(names, rom_path, identity, problem); });
}

}

// Each half of the import has one catch: memory that runs out anywhere in it, from the
// reading of the image to the writing of the pack folder (whose working folder then removes
// itself), gives OutOfMemory.
Result<PreparedImport> prepare_import(fs::Lookups& names, std::string_view rom_path, Problem* problem) {
    return prepare_import_with_identity(names, rom_path, supported_identity(), problem);
}

Result<Imported> write_import(const DataFolder& data, const PreparedImport& prepared, Problem* problem,
                              FailureWords words) {
    return catching_out_of_memory([&] { return write(data, prepared, problem, words); });
}

Result<Imported> import_rom_with_identity(const DataFolder& data, std::string_view rom_path,
                                          const RomIdentity& identity, Problem* problem,
                                          FailureWords words) {
    // The image's path looked up once, here: an import from the window has no other look at it.
    fs::Lookups names;
    Result<PreparedImport> prepared = prepare_import_with_identity(names, rom_path, identity, problem);
    if (!prepared) return fail(prepared.error());
    return write_import(data, *prepared, problem, words);
}

std::string imported_folder_path(const DataFolder& data, std::string_view name) {
    return fs::join_path(data.path, fs::join_path(packs_folder_name, name));
}

bool is_unfinished_import(std::string_view folder_name) {
    if (!folder_name.starts_with(unfinished_import_prefix)) return false;
    const std::string_view digits = folder_name.substr(unfinished_import_prefix.size());
    return digits.size() == 16 &&
           std::ranges::all_of(digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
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
    case Error::Sdl: return "cannot load SDL";
    default: return "data the importer cannot read";
    }
}

std::string import_failure_reason(Error e, const Problem& problem) {
    std::string reason(describe_import_error(e));
    std::string_view line = problem.text;
    while (line.ends_with('\n')) line.remove_suffix(1);
    if (e == Error::BrokenPack && !line.empty()) {
        reason += ": ";
        reason += line;
    }
    return reason;
}

}
