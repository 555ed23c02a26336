/*
 * Reads ZON text into a sound bank and reports where parsing failed.
 */
#include "sound/read_bank.hpp"

namespace vorlanth::sound {

Result<SoundBank> read_sound_bank(std::string_view text, std::string_view file_name, Problem& problem) {
    zon::Diagnostic diag;
    Result<SoundBank> bank = zon::read_text<SoundBank>(text, diag);
    // Errors other than ParseZon go back as they are, without a problem recorded here.
    if (bank || bank.error() != Error::ParseZon) return bank;
    return report(problem, zon::member_problem(file_name, text, diag));
}

std::unexpected<Error> fail_missing_name(zon::Reader& r, zon::NodeIndex n) {
    return zon::problem(r, zon::place(r, n), "missing required field name");
}

}
