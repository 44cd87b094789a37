// The document as a one-page PDF, the page in points. Each symbol is
// written once, as a form; each art is one line of the page's content that
// places its symbol's form with the art's matrix. The content is split into
// Flate-compressed streams made while the file is written, and the file's
// objects go into object streams with a cross-reference stream, so that
// its size and the time to write it grow with the number of art alone.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/progress.h"
#include "sim/design.h"
#include "sim/document.h"

namespace app::picture {

// Art placed per content stream of the page.
constexpr size_t kArtPerStream = size_t{1} << 14;

// Writes the PDF of the page to out as it is made. The design, when given,
// goes into the file's metadata; the background, unless transparent, fills
// the page. False with the reason in *error (what was written by then is
// incomplete).
bool WritePdf(const sim::Document& document, const Page& page, const Colour& background, const sim::Design* design,
              Progress& progress, std::ostream& out, std::string* error);

// The same on the fitted page, scaled down to kLargestPdfSide when larger.
bool WritePdf(const sim::Document& document, const Colour& background, const sim::Design* design,
              Progress& progress, std::ostream& out, std::string* error);

}  // namespace app::picture
