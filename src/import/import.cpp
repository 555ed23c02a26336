#include "import/import.hpp"

#include "base/files.hpp"
#include "base/message.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vorlanth::import {

Result<std::string> import_rom(std::string_view data_folder, std::string_view rom_path) {
    return import_rom_with_identity(data_folder, rom_path, supported_identity());
}

Result<std::string> import_rom_with_identity(std::string_view data_folder, std::string_view rom_path,
                                             const RomIdentity& identity) {
    (void)data_folder;
    Result<std::vector<unsigned char>> rom = fs::read_file(fs::cwd(), rom_path, rom_read_limit);
    if (!rom) return fail(rom.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotRead);
    if (Status identified = check_rom_identity(*rom, identity); !identified) return fail(identified.error());
    // The conversion of the image into a pack is not built yet: even the supported image
    // cannot be converted.
    return fail(Error::CannotImport);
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
