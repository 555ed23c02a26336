#pragma once
// Reading sound.zon into a SoundBank.
#include "base/error.hpp"
#include "base/problem.hpp"
#include "sound/bank.hpp"
#include "zon/zon.hpp"

#include <string_view>

namespace vorlanth::sound {

// Reads the text of the sound member `file_name` strictly as a SoundBank. The first ZON
// problem ends the read: BadPack with "<file>: <line>:<col>: error: <message>" and a line
// break in the problem slot (the problem's note is left out). Memory that runs out throws
// std::bad_alloc up to the load, which keeps no problem then. The bank's own rules are
// check_sound_bank's (check.hpp).
Result<SoundBank> read_sound_bank(std::string_view text, std::string_view file_name, Problem& problem);

// The report "missing required field name" at the opening brace of record `n`, for a
// reader of a record whose required `name` is missing; gives ParseZon to return. (Records
// read through zon_fields get this report from the reader itself.)
std::unexpected<Error> fail_missing_name(zon::Reader& r, zon::NodeIndex n);

}
