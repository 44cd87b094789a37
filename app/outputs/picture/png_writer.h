// The document as a PNG image: each symbol drawn once, placed per art.
#pragma once

#include <string>

#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/progress.h"
#include "sim/design.h"
#include "sim/document.h"

namespace app::picture {

struct PngOptions {
  int width = 0;     // pixels; 0: from dpi, or the default size
  double dpi = 0;    // dots per inch (72: one pixel per point); 0: the default size
  Colour background;  // transparent unless given
};

// Draws the document into a PNG image held in *png: the page framed as the
// SVG picture frames it. The design, when given, is recorded in text chunks.
// False with the reason in *error.
bool DrawPng(const sim::Document& document, const PngOptions& options, const sim::Design* design,
             Progress& progress, std::string* png, std::string* error);

}  // namespace app::picture
