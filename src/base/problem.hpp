#pragma once
// The one problem slot of a pack load. Every check of the load ends through it: the first
// problem's text is kept, the load stops with BadPack, and the shell prints the text.
#include "base/error.hpp"

#include <string>
#include <string_view>

namespace vorlanth {

struct Problem {
    std::string text;
    bool set = false;
};

// The text as it may go to a terminal: control characters (below 0x20, DEL and the C1
// controls U+0080 to U+009F) and bytes that are no valid UTF-8 are written as \xNN, one
// escape a byte, so that a name from a pack can neither split a message nor reach the
// terminal as a command. A line feed that ends the text stays. Other text is unchanged.
std::string printable_text(std::string_view text);

// Whether the text holds a control character (below 0x20, DEL, or a C1 control written
// as UTF-8). Bytes that are no valid UTF-8 are not control characters.
bool holds_control_characters(std::string_view text);

// Keeps the first problem of a load and returns BadPack for the caller to pass on:
//     return report(problem, name + ": no levels");
inline std::unexpected<Error> report(Problem& problem, std::string text) {
    if (!problem.set) {
        problem.text = printable_text(text);
        problem.set = true;
    }
    return fail(Error::BadPack);
}

}
