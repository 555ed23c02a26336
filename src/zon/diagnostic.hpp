#pragma once
// A problem found in a ZON text, and where it is.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlanth::zon {

struct Note {
    std::string message;
    uint32_t offset = 0;
};

// One problem: its message, where it is, and at most one note.
struct Diagnostic {
    std::string message;
    uint32_t offset = 0;
    std::optional<Note> note;
};

struct Place {
    uint32_t line = 1;    // counted from 1
    uint32_t column = 1;  // bytes from the start of the line, counted from 1
};

// The line and column of a byte offset of a text.
Place place_of(std::string_view text, uint32_t offset);

// The problem text of a pack member: "<file>: <line>:<col>: error: <message>\n". The note
// is left out.
std::string member_problem(std::string_view file, std::string_view text, const Diagnostic& diag);

// The problem lines of a user file that is left out, one problem after the other:
//     <path>:<line>:<col>: error: <message>\n
//     <path>:<line>:<col>: note: <message>\n      (when the problem has a note)
// The caller prints its own header line before them.
std::string user_file_problems(std::string_view path, std::string_view text,
                               std::span<const Diagnostic> problems);

}
