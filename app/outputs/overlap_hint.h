// A first picture that reads: symbols larger than the steps of the
// arrangement pile into a heap, and nothing in the picture says why. The
// hint names the sizes and the steps, and values that would fit.
#pragma once

#include <string>

#include "sim/design.h"
#include "sim/document.h"

namespace app {

// "symbols are up to 130 pt wide and gap.x is 20 pt: they overlap; try
// --set gap.x=140", and on a second line, when the step is wide enough for
// symbols one can still see, "or keep gap.x and scale the symbols down:
// --symbol-size 16"; or empty when the step from symbol to symbol (gap.x,
// gap.y of the headline page) clears the largest symbol as drawn along it.
std::string OverlapHint(const sim::Document& document, const sim::Design& design);

}  // namespace app
