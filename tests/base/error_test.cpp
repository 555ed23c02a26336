// Errors reach the user by name ("vorlanth: <name>", "cannot read it (<name>)"), and the
// program acts on a few of the errors of failed system calls.
#include "base/error.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <set>
#include <string_view>

namespace vorlanth {

TEST(Error, EveryErrorHasANameOfItsOwn) {
    std::set<std::string_view> names;
    for (int e = 0; e <= static_cast<int>(Error::Unexpected); ++e) {
        const std::string_view name = error_name(static_cast<Error>(e));
        ASSERT_FALSE(name.empty()) << "error " << e;
        for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
        EXPECT_TRUE(names.insert(name).second) << name << " names two errors";
    }
}

TEST(Error, SystemCallFailures) {
    // The ones the program acts on: a missing file or folder (no packs/ folder means the
    // built-in pack), no memory, and a name too long to be a file (a script given as text).
    EXPECT_EQ(error_from_errno(ENOENT), Error::FileNotFound);
    EXPECT_EQ(error_from_errno(ENOMEM), Error::OutOfMemory);
    EXPECT_EQ(error_from_errno(ENAMETOOLONG), Error::NameTooLong);
    // A system call's failure is never taken for one of the program's own errors, and one
    // without a name of its own is Unexpected.
    for (int value = 0; value < 200; ++value)
        EXPECT_GE(static_cast<int>(error_from_errno(value)), static_cast<int>(Error::OutOfMemory)) << "errno " << value;
    EXPECT_EQ(error_from_errno(ECHILD), Error::Unexpected);
}

}
