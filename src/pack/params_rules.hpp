#pragma once
// The pack loader's step for a freshly read params.zon: check_params_member. It runs the
// range check of every value (params/check.hpp) and then the structural rules below, and
// turns the first failure into the load's problem "<params file>: <message>".
//
// The structural rules hold values that are only usable together: a list whose length must
// match a count, a step that must not be zero, a bound that must not lie beyond another
// value, a speed that must point one way. They run after the range check, so every
// Fraction they compare has an exact 16.16 value.
#include "base/error.hpp"
#include "pack/members.hpp"
#include "params/check.hpp"
#include "params/params.hpp"

#include <cstdint>
#include <string_view>

namespace vorlanth::pack {

// Holds the record to the structural rules, in their fixed order. BadParams: the first
// broken rule's message is the problem. The record must have passed params::check_params.
Status check_params_rules(const params::Params& p, Problem& problem);

// The load's step: params::check_params, then check_params_rules. A failure stores the
// problem "<params_file>: <message>" in the source's problem slot and gives BadPack.
// `params_file` is the member name that pack.zon's `params` gives ("params.zon" for the
// built-in pack).
Status check_params_member(const PackSource& source, const params::Params& p, std::string_view params_file);

}
