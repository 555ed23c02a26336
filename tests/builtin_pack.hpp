#pragma once
// The built-in pack, loaded once from the program's member table as the program loads it.
#include "builtin/members.hpp"
#include "pack/load.hpp"
#include "pack/members.hpp"

#include <stdexcept>
#include <vector>

namespace vorlanth::testing {

inline const pack::Pack& builtin_pack() {
    static const pack::Pack pack = [] {
        const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
        Problem problem;
        Result<pack::Pack> loaded = pack::load_pack(pack::source_of_table(files, problem));
        if (!loaded) throw std::runtime_error("the built-in pack does not load: " + problem.text);
        return std::move(*loaded);
    }();
    return pack;
}

}
