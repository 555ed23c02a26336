#pragma once
// Reading a pack member in ZON text strictly into its record: the first problem (a syntax
// problem, "expected struct" at a root that is no record, or the first problem of the
// typed read) becomes the load's problem "<file>: <line>:<col>: error: <message>\n".
#include "pack/members.hpp"
#include "zon/zon.hpp"

namespace vorlanth::pack {

template <class T>
Result<T> read_zon_text(const PackSource& source, std::string_view file, std::string_view text) {
    zon::Diagnostic diag;
    Result<T> value = zon::read_text<T>(text, diag);
    if (!value && value.error() == Error::ParseZon)
        return report_zon_error(source, file, text, diag.offset, diag.message);
    return value;
}

template <class T>
Result<T> read_zon_member(const PackSource& source, std::string_view file) {
    Result<MemberBytes> bytes = read_pack_member(source, file);
    if (!bytes) return fail(bytes.error());
    return read_zon_text<T>(source, file, bytes->text());
}

}
