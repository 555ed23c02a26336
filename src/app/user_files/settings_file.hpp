#pragma once
// Reading and writing settings.zon. The record itself is the game's (play/settings.hpp).
#include "play/settings.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlanth {

struct Saves;
struct FileReport;

// The stored settings from the text of settings.zon, parsed once. A text with problems
// ("is left out:") or a value out of range (its one line) is told in `report`, and the
// defaults are used. Binding names are not looked up here (read_settings does). Memory
// that runs out is no problem of the text: it throws std::bad_alloc.
Settings settings_of_text(std::string_view text, FileReport& report);

// The stored settings from settings.zon in the data folder: the defaults when the folder
// is not in use or the file is missing, unreadable or has problems (reported). A file
// with problems is set aside (set_aside): kept as settings.zon.bad at once, as its message
// says. So is one whose binding set names no key or pad button (or has more than four
// names in a list): that player has his default keys and the rest of the file is used, but
// the file as the player wrote it is kept. One that cannot be read (memory that runs out
// before it is kept aside too) stays as it is, and this run saves nothing to it.
Settings read_settings(Saves& saves, Problem& problem);

// The text of settings.zon; a binding set that is null is written as that player's
// defaults. Memory that runs out while it is made throws std::bad_alloc.
std::string settings_text(const Settings& settings);

// Writes settings.zon; a failure is reported (a warning in `problem`), the old file stays
// and false is returned.
bool write_settings(Saves& saves, const Settings& settings, Problem& problem);

}
