#pragma once
// The shell's messages to standard error, each written whole under the standard-error
// lock. Each fatal message has a printing operation and a failing twin of the same stem
// that prints it and ends the process with exit status 1. A name the user gave (a path, a
// sound's name) is written with its control characters and bytes that are no UTF-8 as
// \xNN, so that it can neither split the line nor reach the terminal as a command.
#include "base/error.hpp"

#include <cstdint>
#include <string_view>

namespace vorlanth {

// The usage text (no "vorlanth: " prefix; it stands alone).
extern const std::string_view usage_text;
void print_usage();
// Prints the usage text and ends the process with exit status 2.
[[noreturn]] void exit_usage();

// "vorlanth: <ErrorName>"
void print_error_name(Error e);

void print_no_area(uint64_t area);
void print_no_expert_run();
void print_no_level_in_world(uint64_t world);
void print_broken_pack(std::string_view problem);
void print_cannot_open(std::string_view folder, Error e);
// "vorlanth: cannot read <path>: <ErrorName>", and `note` after it when given.
void print_cannot_read(std::string_view path, Error e, std::string_view note = {});
void print_no_data_directory();
void print_no_sound();
void print_no_such_sound(std::string_view name);
void print_no_track(std::string_view name);
void print_bad_area_track();
void print_no_looks();
void print_cannot_read_script(std::string_view path, Error e);
void print_bad_script_token();
void print_cannot_write(std::string_view path, Error e);
void print_env_parse(Error e);

[[noreturn]] void fail_no_area(uint64_t area);
[[noreturn]] void fail_no_expert_run();
[[noreturn]] void fail_no_level_in_world(uint64_t world);
[[noreturn]] void fail_broken_pack(std::string_view problem);
[[noreturn]] void fail_cannot_open(std::string_view folder, Error e);
[[noreturn]] void fail_cannot_read(std::string_view path, Error e);
[[noreturn]] void fail_no_data_directory();
[[noreturn]] void fail_no_sound();
[[noreturn]] void fail_no_such_sound(std::string_view name);
[[noreturn]] void fail_no_track(std::string_view name);
[[noreturn]] void fail_bad_area_track();
[[noreturn]] void fail_no_looks();
[[noreturn]] void fail_cannot_read_script(std::string_view path, Error e);
[[noreturn]] void fail_bad_script_token();
[[noreturn]] void fail_cannot_write(std::string_view path, Error e);
[[noreturn]] void fail_env_parse(Error e);

// Not fatal.
void print_imported_into(std::string_view path);
void print_nothing_saved();
void print_cannot_make(std::string_view folder, Error e);

}
