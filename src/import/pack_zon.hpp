#pragma once
// pack.zon of an imported pack: the record that the conversion assembles (tiles, area
// files, levels with their links and end rooms, the other members), written in the
// importer's layout. Every field that holds its default is left out, so the pack loader
// reads the text back to the same record.
#include "base/error.hpp"
#include "import/output.hpp"
#include "pack/pack_zon.hpp"
#include "zon/write.hpp"

#include <string>

namespace vorlanth::import {

// The whole file: the record and one line feed.
Result<std::string> pack_zon_text(const pack::PackRecord& record);

// Appends "pack.zon".
Status append_pack_zon(const pack::PackRecord& record, MemberFiles& files);

}
