// The document as a PNG image: each symbol drawn once, placed per art.
#pragma once

#include <cstddef>
#include <string>

#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/progress.h"
#include "sim/design.h"
#include "sim/document.h"

namespace app::picture {

struct PngOptions {
  int width = 0;     // pixels; 0: from dpi, or the default size
  double dpi = 0;    // dots per inch (72: one pixel per point); 0: the default size
  Colour background;  // transparent unless given
  PageChoice page;    // the art's frame unless a paper size is given
  // The image is drawn and encoded in bands of rows of at most this many
  // bytes (at least one row each), so that the memory taken follows the
  // document, not the image; the bytes written are the same for any size.
  size_t bandBytes = size_t{64} << 20;
};

// The rows of a band of an image width pixels wide and height tall.
int BandRows(int width, int height, size_t bandBytes);

// Draws the document into a PNG image held in *png: the page framed as the
// SVG picture frames it, or the paper of options.page. The design, when
// given, is recorded in text chunks.
// False with the reason in *error.
bool DrawPng(const sim::Document& document, const PngOptions& options, const sim::Design* design,
             Progress& progress, std::string* png, std::string* error);

}  // namespace app::picture
