// The design (seed, values, symbols) as the pictures record it.
#pragma once

#include <string>

#include "sim/design.h"

namespace app::picture {

// "quillane VERSION": the program that made the picture.
std::string SoftwareName();
// {"gap.x":"20",...}: the values as a JSON object of strings, in order.
std::string ParametersJson(const sim::Design& design);
// ["leaf",...]: the symbol names as a JSON array.
std::string SymbolsJson(const sim::Design& design);
// gap.x=20; jitter.x=5; ...
std::string ParametersKeywords(const sim::Design& design);

}  // namespace app::picture
