#pragma once
// Messages to standard error. Every message of the program is written whole under one
// process-wide lock, so the lines of one report never interleave with another message.
#include <initializer_list>
#include <mutex>
#include <string_view>

namespace vorlanth {

// The lock that every write to standard error takes.
std::mutex& stderr_lock();

// Writes the text to standard error as one unit, under the lock. The text carries its
// own line ends.
void print_message(std::string_view text);

// Writes the parts one after another and then a line end, as one unit.
void print_line(std::initializer_list<std::string_view> parts);

// Writes the text to standard error without taking the lock; for a caller that already
// holds it.
void write_stderr_locked(std::string_view text);

// "vorlanth: SDL: <text>" for a failing SDL call; the caller passes SDL's error text and
// then fails with Error::Sdl.
void log_sdl_error(std::string_view text);

}
