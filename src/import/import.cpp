#include "import/import.hpp"

#include "base/files.hpp"
#include "base/message.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace vorlanth::import {

namespace {

// The first test of an image: it can be read and has the supported image's size and
// header bytes.
Status check_image(std::string_view rom_path) {
    Result<std::vector<unsigned char>> bytes = fs::read_file(fs::cwd(), rom_path, rom_read_limit);
    if (!bytes) return fail(bytes.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotRead);
    const std::vector<unsigned char>& rom = *bytes;
    if (rom.size() != rom_size || rom[0] != 'N' || rom[1] != 'E' || rom[2] != 'S' || rom[3] != 0x1A)
        return fail(Error::NotSupported);
    return {};
}

}

Result<std::string> import_rom(std::string_view data_folder, std::string_view rom_path) {
    (void)data_folder;
    try {
        if (Status checked = check_image(rom_path); !checked) return fail(checked.error());
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
    // The identity test and the conversion of the supported image are not built yet, so no
    // image is taken as the supported one.
    return fail(Error::NotSupported);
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
