// The document as a one-page PDF, the page in points, each symbol written
// once as a form and placed per art with its matrix.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/progress.h"
#include "sim/design.h"
#include "sim/document.h"

namespace app::picture {

// The art is painted in groups of this many: cairo's PDF surface checks
// each paint of a page against the ones before it, which grows with the
// square of their count; a group is one paint of the page, and its own
// paints are checked among themselves.
constexpr size_t kArtPerGroup = 1000;

// Writes the PDF to out as it is made. The design, when given, goes into
// the file's metadata; the background, unless transparent, fills the page.
// False with the reason in *error (what was written by then is incomplete).
bool WritePdf(const sim::Document& document, const Colour& background, const sim::Design* design,
              Progress& progress, std::ostream& out, std::string* error);

}  // namespace app::picture
