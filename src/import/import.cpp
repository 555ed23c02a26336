#include "import/import.hpp"

#include "base/files.hpp"
#include "base/problem.hpp"
#include "import/convert.hpp"

#include "pack/load.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace vorlanth::import {

Result<std::string> import_rom(std::string_view data_folder, std::string_view rom_path, Problem* problem) {
    return import_rom_with_identity(data_folder, rom_path, supported_identity(), problem);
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

// Writes the members into the open folder in list order, each whole.
Status write_members(const fs::Dir& folder, const MemberFiles& files) {
    for (const MemberFile& file : files) {
        Result<fs::File> out = fs::create_file(folder, file.name);
        if (!out) return fail(out.error());
        const Status written = fs::write_all(*out, file.bytes);
        const Status closed = fs::close_written(*out);
        if (!written) return written;
        if (!closed) return closed;
    }
    return {};
}

bool is_member(const MemberFiles& files, std::string_view name) {
    return std::ranges::any_of(files, [&](const MemberFile& f) { return f.name == name; });
}

// Removes the members from a folder and then the folder, which stays when something
// else is left in it.
void remove_members(const fs::Dir& packs, const std::string& folder_name, const MemberFiles& files) {
    if (Result<fs::Dir> folder = fs::open_dir(packs, folder_name)) {
        for (const MemberFile& f : files) (void)fs::delete_file(*folder, f.name);
    }
    (void)fs::delete_dir(packs, folder_name);
}

// An old pack folder of that name may be replaced when each of its entries that a member
// would replace is a plain file; a folder there is the user's, and stops the import.
bool replaceable(const fs::Dir& packs, std::string_view name, const MemberFiles& files) {
    Result<fs::Dir> old = fs::open_dir(packs, name);
    if (!old) return false;
    Result<std::vector<fs::DirEntry>> entries = fs::list_dir(*old);
    if (!entries) return false;
    for (const fs::DirEntry& e : *entries) {
        if (!is_member(files, e.name)) continue;
        struct stat st {};
        if (::fstatat(old->handle, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    return true;
}

// Puts the folder `made` in the place of the pack folder `name`, which holds an older pack:
// in one step where the system can swap two names, else by moving the old one aside
// first. Afterwards `made` names the old folder.
Status swap_into_place(const fs::Dir& packs, const std::string& made, std::string_view name) {
    const std::string target(name);
    if (::renameat2(packs.handle, made.c_str(), packs.handle, target.c_str(), RENAME_EXCHANGE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail(error_from_errno(errno));
    const std::string aside = std::string(unfinished_import_prefix) + fs::temporary_name();
    if (Status s = fs::rename_file(packs, target, aside); !s) return s;
    if (Status s = fs::rename_file(packs, made, target); !s) {
        (void)fs::rename_file(packs, aside, target);
        return s;
    }
    return fs::rename_file(packs, aside, made);
}

// Writes the members into a new folder beside the pack's and renames it into place once,
// so that a later start never finds half a pack: an old pack of that name is replaced
// whole, and the other files the user kept in it move into the new folder.
Status write_pack_folder(const std::string& packs_path, std::string_view name, const MemberFiles& files) {
    if (!fs::make_path(fs::cwd(), packs_path)) return fail(Error::CannotWrite);
    Result<fs::Dir> packs = fs::open_dir(fs::cwd(), packs_path);
    if (!packs) return fail(Error::CannotWrite);
    const std::string target(name);
    struct stat st {};
    const bool old_exists = ::fstatat(packs->handle, target.c_str(), &st, 0) == 0;
    if (old_exists && (!S_ISDIR(st.st_mode) || !replaceable(*packs, name, files))) return fail(Error::CannotWrite);

    const std::string made = std::string(unfinished_import_prefix) + fs::temporary_name();
    if (::mkdirat(packs->handle, made.c_str(), 0777) != 0) return fail(Error::CannotWrite);
    Result<fs::Dir> folder = fs::open_dir(*packs, made);
    Status written = folder ? write_members(*folder, files) : fail(folder.error());
    if (written) {
        written = old_exists ? swap_into_place(*packs, made, name)
                             : fs::rename_file(*packs, made, target);
    }
    if (!written) {
        remove_members(*packs, made, files);
        return fail(Error::CannotWrite);
    }
    if (!old_exists) return {};
    // `made` is now the old folder: what the user added to it goes across, the rest goes.
    if (Result<fs::Dir> old = fs::open_dir(*packs, made)) {
        if (Result<std::vector<fs::DirEntry>> entries = fs::list_dir(*old)) {
            for (const fs::DirEntry& e : *entries) {
                if (is_member(files, e.name)) continue;
                const std::string to = target + "/" + e.name;
                (void)::renameat(old->handle, e.name.c_str(), packs->handle, to.c_str());
            }
        }
    }
    remove_members(*packs, made, files);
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
        (name.size() >= 2 && name.find("..") != std::string_view::npos) || holds_control_characters(name))
        return fail(Error::BadName);
    try {
        return std::string(name);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

Error import_error_of_conversion(Error e) { return e == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotImport; }

Result<std::string> import_rom_with_identity(std::string_view data_folder, std::string_view rom_path,
                                             const RomIdentity& identity, Problem* problem) {
    Result<std::vector<unsigned char>> rom = fs::read_file(fs::cwd(), rom_path, rom_read_limit);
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
            if (loaded.error() == Error::OutOfMemory) return fail(Error::OutOfMemory);
            if (problem) *problem = std::move(refused);
            return fail(Error::BrokenPack);
        }
    }

    std::string packs, path;
    try {
        packs = fs::join_path(data_folder, "packs");
        path = fs::join_path(packs, *name);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    if (Status s = write_pack_folder(packs, *name, *files); !s) return fail(s.error());
    return path;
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
