/*
 * Ties the record type to its member name and leaves the reading to the shared template.
 */
#include "pack/pack_zon.hpp"

#include "pack/member_names.hpp"
#include "pack/members_zon.hpp"

namespace vorlanth::pack {

Result<PackRecord> read_pack_record(const PackSource& source) {
    return read_zon_member<PackRecord>(source, member_name(Member::pack));
}

}
