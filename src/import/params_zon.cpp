/*
 * Hands the record to write_value and returns an empty Status.
 */
#include "import/params_zon.hpp"


namespace vorlanth::import {

Status write_params_zon(zon::Writer& w, const params::Params& p) {
    zon::write_value(w, p);
    return {};
}

}
