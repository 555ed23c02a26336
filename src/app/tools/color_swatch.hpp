#pragma once
// --color-swatch: the 64 console colours the importer would produce with given settings.
#include "app/guard/output_guard.hpp"
#include "base/error.hpp"
#include "base/problem.hpp"
#include "import/colour.hpp"

#include <string_view>

namespace vorlanth {

// Draws the colours into a new frame (256 x 240, black) and saves it as a PNG at `path`:
// colour i fills the 16 x 60 block at ((i mod 16) x 16, (i div 16) x 60), so each row of
// blocks shows the 16 hues of one level. A file that cannot be written stops the run with
// "vorlanth: cannot write <path>: <ErrorName>" in `problem`.
Status run_color_swatch(CheckedOutput& output, const import::ColourSettings& settings, Problem& problem);

}
