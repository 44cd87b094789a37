// Where the document's art lands in a picture: the page (the art frame and
// a margin around it, as the SVG picture frames it), and the matrices that
// take a symbol's drawing onto the page and the page onto a PNG image.
#pragma once

#include <cairo.h>

#include <string>

#include "sim/document.h"

namespace app::picture {

// The page in points, y up: its top-left corner and its size.
struct Page {
  double left = 0, top = 0;
  double width = 0, height = 0;
};

// The page of the document: its drawable art's frame with kSvgMargin on
// every side (an empty document gives a page of the margins alone). False
// with the reason when the art reaches so far that the page has no finite
// size.
bool PageOf(const sim::Document& document, Page* page, std::string* error);

// Page points (y up) to picture units (y down, the page's top-left corner
// at the origin), at `scale` units per point, shifted by (dx, dy).
cairo_matrix_t PageToPicture(const Page& page, double scale, double dx = 0, double dy = 0);

// A symbol's drawing (as librsvg draws SymbolImage: y down, the top-left
// corner of the symbol's bounds at the origin) to the symbol centred on the
// origin with y up: the frame an art's matrix starts from.
cairo_matrix_t DrawingToSymbol(const sim::Symbol& symbol);

// The art's matrix as a cairo matrix.
cairo_matrix_t ArtMatrix(const sim::Art& art);

// first, then second (cairo_matrix_multiply with its order spelled out).
cairo_matrix_t Then(const cairo_matrix_t& first, const cairo_matrix_t& second);

// Whether the matrix has an inverse and finite entries.
bool Invertible(const cairo_matrix_t& m);

// The size of a PNG image of the page and the scale that fits the page in it.
struct ImageSize {
  int width = 0, height = 0;
  double scale = 1;       // pixels per point
  double dx = 0, dy = 0;  // the page centred in the image
};

// The widest or tallest image, in pixels, unless a width or a resolution is given.
constexpr int kDefaultLargestSide = 4096;
// The widest or tallest image cairo makes.
constexpr int kLargestSide = 32767;

// The image size for a width in pixels (widthPixels > 0), a resolution in
// dots per inch (dpi > 0, 72 dpi = one pixel per point), or neither: one
// pixel per point, scaled down to kDefaultLargestSide pixels on the longer
// side. The page is fitted as librsvg fits an SVG picture into an image of
// that size (the same scale both ways, centred). False with the reason when
// a side would exceed kLargestSide pixels.
bool ChooseImageSize(const Page& page, int widthPixels, double dpi, ImageSize* size, std::string* error);

}  // namespace app::picture
