// Reading looks.zon: the strict typed read of the Looks record, every problem reported
// under the looks file's name.
#include "pack/looks.hpp"
#include "pack/members.hpp"
#include "zon/zon.hpp"

namespace vorlanth::pack {

Result<Looks> read_looks_text(const PackSource& source, std::string_view file, std::string_view text) {
    zon::Diagnostic diag;
    Result<Looks> looks = zon::read_text<Looks>(text, diag);
    if (!looks && looks.error() == Error::ParseZon) {
        return report_zon_error(source, file, text, diag.offset, diag.message);
    }
    return looks;
}

Result<Looks> read_looks(const PackSource& source, std::string_view file) {
    Result<MemberBytes> bytes = read_pack_member(source, file);
    if (!bytes) return fail(bytes.error());
    return read_looks_text(source, file, bytes->text());
}

}
