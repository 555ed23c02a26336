/*
 * Parses the texts; a ParseZon error becomes a reported problem, while other errors go back to the
 * caller unchanged.
 */
#include "pack/texts.hpp"

#include "zon/zon.hpp"


namespace vorlanth::pack {

Result<Texts> read_texts(std::string_view file, std::string_view text, Problem& problem) {
    zon::Diagnostic diag;
    Result<Texts> texts = zon::read_text<Texts>(text, diag);
    if (!texts && texts.error() == Error::ParseZon) return report(problem, zon::member_problem(file, text, diag));
    return texts;
}

}
