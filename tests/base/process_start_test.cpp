// The XDG base-directory variables as the process keeps them: a path that is not absolute
// is taken out (the XDG rules call it invalid), so that no library the game loads takes it
// from the current folder; a list keeps its absolute entries.
#include "base/process_start.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

TEST(XdgPaths, OnlyAbsolutePathsStay) {
    const struct Case {
        std::string value;
        bool list;
        std::optional<std::string> kept;  // none: as it is; "": the variable goes
    } cases[] = {
        {"/home/a/.cache", false, std::nullopt},
        {"/", false, std::nullopt},
        {"rel", false, ""},
        {"./cache", false, ""},
        {"~/.cache", false, ""},  // no shell expands it
        {"", false, ""},
        {"rel:/abs", false, ""},  // one folder, relative, whatever it holds
        {"/usr/local/share:/usr/share", true, std::nullopt},
        {"/usr/share", true, std::nullopt},
        {"rel:/usr/share", true, "/usr/share"},
        {"/a:rel:/b", true, "/a:/b"},
        {"/a:/b:rel", true, "/a:/b"},
        {"/a::/b", true, "/a:/b"},  // an empty entry is no absolute path
        {"/a:", true, "/a"},
        {":/a", true, "/a"},
        {"rel:./x:..", true, ""},
        {"", true, ""},
        {":", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(without_relative_paths(c.value, c.list), c.kept) << "'" << c.value << "', list " << c.list;
}

// The process's own environment: every variable of the table is looked at, the others are
// left alone.
TEST(XdgPaths, TheProcessKeepsNoRelativePath) {
    const struct Case {
        const char* name;
        const char* value;
        const char* kept;  // null: unset
    } cases[] = {
        {"XDG_DATA_HOME", "rel/data", nullptr},
        {"XDG_CONFIG_HOME", "", nullptr},
        {"XDG_STATE_HOME", "/abs/state", "/abs/state"},
        {"XDG_CACHE_HOME", "rel", nullptr},
        {"XDG_RUNTIME_DIR", "run", nullptr},
        {"XDG_DATA_DIRS", "share:/usr/share:x", "/usr/share"},
        {"XDG_CONFIG_DIRS", "etc:xdg", nullptr},
        {"VORLANTH_TEST_NOT_XDG", "rel", "rel"},
    };
    std::vector<std::optional<std::string>> before;
    for (const Case& c : cases) {
        const char* now = std::getenv(c.name);
        before.push_back(now != nullptr ? std::optional<std::string>(now) : std::nullopt);
        ::setenv(c.name, c.value, 1);
    }
    remove_relative_xdg_paths();
    for (const Case& c : cases) {
        const char* now = std::getenv(c.name);
        if (c.kept == nullptr) {
            EXPECT_EQ(now, nullptr) << c.name << " holds " << now;
        } else {
            EXPECT_STREQ(now, c.kept) << c.name;
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (before[i]) ::setenv(cases[i].name, before[i]->c_str(), 1);
        else ::unsetenv(cases[i].name);
    }
}

}
}
