#pragma once
// Button scripts: the text of --script and --script-two and its tokens.
//
// A script is tokens separated by runs of space, tab, carriage return and line feed. A
// token is letters, then a whole decimal count (at least one digit, at most 2^32 - 1):
// the steps it lasts. The letters, in any order and number:
//   l r u d j x s   left, right, up, down, jump, run, start
//   n               nothing (for readability)
//   b f             at the token's first step the player becomes big / gets fire
//   t m             player one only, at the token's first step: the title menu opens /
//                   an Escape press
// So "r60" is right for 60 steps, "jr12" jump and right for 12, "30" and "n30" nothing for
// 30. Any other letter (capitals too), a missing count or anything after it is bad.
#include "base/error.hpp"
#include "base/paths.hpp"
#include "game/buttons.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlanth {

struct ScriptToken {
    uint32_t steps = 0;
    Buttons buttons = 0;
    bool big = false;
    bool fire = false;
    bool title = false;
    bool escape = false;
    bool operator==(const ScriptToken&) const = default;
};

// Where the reading of a script stands.
struct ScriptReader {
    std::string_view text;
    size_t at = 0;
};

// The next token; none at the end of the script; BadScript for a bad token.
Result<std::optional<ScriptToken>> next_script_token(ScriptReader& reader);

// The largest script file read, in bytes (16 MiB).
inline constexpr size_t max_script_bytes = 16 * 1024 * 1024;

// The script an argument names: the file of that name (relative to the current folder, at
// most 16 MiB), or, when no such file exists (or the name is too long to be a file's),
// the argument itself. Any other failure to read the file is returned (StreamTooLong for
// a larger file). The name is followed through the run's `names`: whether it is a file is
// what their look at it found, and the file read is the one found (one gone from its name
// since is FileNotFound, another put there PathAlreadyExists).
Result<std::string> read_script_source(fs::Lookups& names, std::string_view argument);

}
