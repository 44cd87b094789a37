// Where the document's art lands in a picture: the page (the art frame and
// a margin around it, as the SVG picture frames it), and the matrices that
// take a symbol's drawing onto the page and the page onto a PNG image.
#pragma once

#include <cairo.h>

#include <string>

#include "sim/document.h"

namespace app::picture {

// The part of the document a page shows, in the document's points, y up:
// its top-left corner and its size; and the page's points per document
// point (below 1 when the art is scaled down to fit a paper size).
struct Page {
  double left = 0, top = 0;
  double width = 0, height = 0;
  double scale = 1;
  double paperWidth() const { return width * scale; }
  double paperHeight() const { return height * scale; }
};

// What a page is chosen from: a paper size, or the art's own frame.
struct PageChoice {
  enum class Orientation { kAuto, kPortrait, kLandscape };
  // The paper in points; 0: fit, the art's frame with kSvgMargin on every
  // side, at its own size.
  double width = 0, height = 0;
  // kAuto: a named paper size turns to landscape when the art is wider
  // than it is tall; a size typed as WIDTHxHEIGHT stays as typed.
  Orientation orientation = Orientation::kAuto;
  bool typed = false;
  // The widest or tallest page: a larger one is scaled down to fit (0: no limit).
  double largestSide = 0;
};

// PDF readers refuse pages above this many points on a side.
constexpr double kLargestPdfSide = 14400;
// The paper's margin around the art, in points (at most a tenth of its shorter side).
constexpr double kPaperMargin = 36;

// Reads --page: a4, a3, letter, tabloid, fit, or WIDTHxHEIGHT with a unit
// (pt, mm, cm, in; points when none), e.g. 200x300mm. False with the reason.
bool ParsePageSize(const std::string& text, PageChoice* choice, std::string* error);
// Reads --orientation: auto, portrait or landscape.
bool ParseOrientation(const std::string& text, PageChoice* choice, std::string* error);

// The page of the document: its drawable art's frame with kSvgMargin on
// every side (an empty document gives a page of the margins alone). False
// with the reason when the art reaches so far that the page has no finite
// size.
bool PageOf(const sim::Document& document, Page* page, std::string* error);

// The page for a choice: the fitted page above, or the paper with the art
// centred and scaled to fit inside its margin; either scaled down to
// choice.largestSide when larger, which *note then says (else it is
// emptied).
bool PageOf(const sim::Document& document, const PageChoice& choice, Page* page, std::string* note,
            std::string* error);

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
// dots per inch (dpi > 0, 72 dpi = one pixel per page point), or neither: one
// pixel per page point, scaled down to kDefaultLargestSide pixels on the longer
// side. The page is fitted as librsvg fits an SVG picture into an image of
// that size (the same scale both ways, centred). False with the reason when
// a side would exceed kLargestSide pixels.
bool ChooseImageSize(const Page& page, int widthPixels, double dpi, ImageSize* size, std::string* error);

}  // namespace app::picture
