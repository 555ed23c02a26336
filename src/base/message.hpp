#pragma once
// Messages to standard error, for main and the window loop, which alone print. Every
// message is written whole under one process-wide lock, so the lines of one report never
// interleave with another message.
#include <string_view>

namespace vorlanth {

// Writes the text to standard error as one unit, under the lock. The text carries its
// own line ends.
void print_message(std::string_view text);

}
