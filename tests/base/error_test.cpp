#include "base/error.hpp"

#include <cerrno>
#include <gtest/gtest.h>

namespace vorlanth {

TEST(Error, NamesAndErrnoMapping) {
    EXPECT_EQ(error_name(Error::BadPack), "BadPack");
    EXPECT_EQ(error_name(Error::OutOfMemory), "OutOfMemory");
    EXPECT_EQ(error_from_errno(ENOENT), Error::FileNotFound);
    EXPECT_EQ(error_from_errno(EACCES), Error::AccessDenied);
    EXPECT_EQ(error_from_errno(ENOSPC), Error::NoSpaceLeft);
}

}
