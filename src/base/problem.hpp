#pragma once
// The one problem record of a run or a pack load, the one way a problem reaches the user.
// The line that stops the run is kept here (the first one stays) and the error goes up to
// main, which prints the line; every check of a pack load ends through it, stopping the
// load with BadPack. Lines that do not stop the run (a user file left out, a save that
// failed, a warning of the engine) are kept in order beside it, for main or the window
// loop to print.
#include "base/error.hpp"

#include <array>
#include <new>
#include <string>
#include <string_view>

namespace vorlanth {

struct Problem {
    std::string text;      // the line that stops the run, with its line end
    bool set = false;
    std::string warnings;  // lines that do not stop it, each with its line end, in order
};

// Warnings past this size are dropped: a run without a window keeps them to its end, and
// a pack that warns at every update would otherwise take up memory without bound.
inline constexpr size_t max_warnings_size = 1 << 20;

// Keeps lines (each with its line end) that do not stop the run. They are dropped when
// the kept ones would grow past max_warnings_size or memory runs out.
void warn(Problem& problem, std::string_view lines);

// warn with the line `make` gives, when it can be made: memory that runs out while it is
// made drops the line, as warn drops a line it cannot keep. For the lines of a recovery
// from memory that ran out, and of what already happened on disk, which no line may undo.
template <class Make>
void warn_made(Problem& problem, Make make) {
    try {
        warn(problem, make());
    } catch (const std::bad_alloc&) {
    }
}

// Makes room among the warnings for lines of `size` bytes more, so that warn then keeps
// them without allocating: for the line of what is about to happen on disk, made before it
// happens. Memory that runs out throws std::bad_alloc.
void reserve_warnings(Problem& problem, size_t size);

// Keeps the line among the warnings where there is room for it (made now if memory allows),
// else writes it to standard error at once: for the line of what stays on disk, which no
// shortage of memory may drop. Never throws.
void keep_or_say(Problem& problem, std::string_view line);

// The warnings kept so far, and none kept after.
std::string take_warnings(Problem& problem);

// The text as it may go to a terminal: control characters (below 0x20, DEL and the C1
// controls U+0080 to U+009F) and bytes that are no valid UTF-8 are written as \xNN, one
// escape a byte, so that a name from a pack can neither split a message nor reach the
// terminal as a command. A line feed that ends the text stays. Other text is unchanged.
std::string printable_text(std::string_view text);
// printable_text appended to `out`; no allocation while `out` has room for at most four
// bytes a byte of the text.
void append_printable_text(std::string& out, std::string_view text);

// A line made where nothing may be allocated (the line of a user's folder about to be
// moved, which memory that runs out must not part from it): text in a buffer of its own.
// A text past its size is cut, and `cut` says so.
struct FixedLine {
    std::array<char, 36 * 1024> bytes{};
    size_t size = 0;
    bool cut = false;

    void append(std::string_view text);
    std::string_view view() const { return {bytes.data(), size}; }
};
// append_printable_text into a FixedLine: never allocates.
void append_printable_text(FixedLine& out, std::string_view text);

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
