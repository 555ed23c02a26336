#include "import/params_zon.hpp"

#include <new>

namespace vorlanth::import {

Status write_params_zon(zon::Writer& w, const params::Params& p) {
    try {
        zon::write_value(w, p);
        return {};
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

}
