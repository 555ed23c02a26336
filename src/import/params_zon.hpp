#pragma once
// params.zon of an imported pack: the whole Params record in declaration order, in the
// importer's one layout (import/output.hpp). Fractions are tuples of their terms as held,
// never reduced; a Chance is a record of n and d; a Despawn holds only its sides with a
// value; byte lists are string literals; enemy kinds are enum literals. The params reader
// reads the text back into the same record.
#include "base/error.hpp"
#include "params/params.hpp"
#include "zon/write.hpp"

namespace vorlanth::import {

// Writes the record from its ".{" to its "}", with no line feed after it.
Status write_params_zon(zon::Writer& w, const params::Params& p);

}
