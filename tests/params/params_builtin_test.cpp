// The built-in params.zon against the format's tables.
#include "params/params_read.hpp"
#include "params/params_tables.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vorlanth::params {
namespace {

std::string builtin_text() {
    std::ifstream file(VORLANTH_SOURCE_DIR "/src/builtin/params.zon", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ParamsBuiltin, ReadsToTheTabledValues) {
    zon::Diagnostic diag;
    Result<Params> p = read_params(builtin_text(), diag);
    ASSERT_TRUE(p) << diag.message << " at " << diag.offset;
    EXPECT_TRUE(*p == testing::builtin_params_from_tables());
}

}
}
