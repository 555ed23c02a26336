#pragma once
// The tests' keys to the file layer (base/files.hpp, base/output_file.hpp): a test of the
// layer writes, and finds an output's place, as the layer's owners do.
#include "base/files.hpp"
#include "base/output_file.hpp"

namespace vorlanth::testing {

struct FileKeys {
    static constexpr fs::WriteKey write{};
    static constexpr fs::OutputKey output{};
};

}
