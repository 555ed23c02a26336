#include "import/pack_zon.hpp"

namespace vorlanth::import {

namespace {

// Writes the record from its ".{" to its "}" at the writer's position; the writer must
// have the importer's options.
void write_pack_zon(zon::Writer& w, const pack::PackRecord& record) { zon::write_value(w, record); }

}

Result<std::string> pack_zon_text(const pack::PackRecord& record) {
    return write_zon_text([&](zon::Writer& w) { write_pack_zon(w, record); });
}

Status append_pack_zon(const pack::PackRecord& record, MemberFiles& files) {
    Result<std::string> text = pack_zon_text(record);
    if (!text) return fail(text.error());
    return add_member(files, pack::Member::pack, *text);
}

}
