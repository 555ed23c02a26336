#pragma once
// Reads a ZON text back into a record, failing the test with the reader's problem and the
// text when it does not read.
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorlanth::zon::testing {

template <class T>
T read_back(const std::string& text) {
    Diagnostic d;
    Result<T> r = read_text<T>(text, d);
    EXPECT_TRUE(r) << d.message << " at " << d.offset << " in\n" << text;
    return r ? *r : T{};
}

}
