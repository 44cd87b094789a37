// Placing symbols' drawings onto an image, fast enough for millions of art.
//
// Replaying a recording surface per art costs cairo tens of microseconds
// even for a few pixels. So each drawing is rasterised once per shape of
// its transformation (its stretch along two axes, the rotation taken out,
// rounded up to steps of a quarter octave) and every art samples that
// raster with the rest of its matrix, a rotation or reflection and a
// slight shrink, bilinearly: what cairo's bilinear filter does, without
// its set-up per call. A drawing larger than kLargestRaster on the image
// is drawn by cairo from its recording, clipped to its place.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "app/outputs/picture/symbol_drawings.h"

namespace app::picture {

// The widest or tallest raster kept; larger drawings are drawn as vectors.
constexpr int kLargestRaster = 512;

// Rows of the image: from first to before end (none when first >= end).
struct RowSpan {
  int first = 0, end = 0;
};

class SymbolRasters {
 public:
  // The image is an ARGB32 cairo image surface (premultiplied). Several
  // SymbolRasters may paint the same drawings on threads of their own, each
  // into its own image, given one drawingLock: cairo replays a drawing
  // (making a raster, or drawing it as vectors) under it.
  SymbolRasters(const SymbolDrawings& drawings, cairo_surface_t* image, std::mutex* drawingLock = nullptr);
  // Paints from now on into band, which holds the rows from top on of an
  // image of the same width (its device offset is (0, -top), so that cairo
  // draws in the image's coordinates too). The rasters made are kept.
  void SetBand(cairo_surface_t* band, int top);
  ~SymbolRasters();
  SymbolRasters(const SymbolRasters&) = delete;
  SymbolRasters& operator=(const SymbolRasters&) = delete;

  // Paints symbol's drawing over the image (the rows of the band), each
  // point of the drawing taken to the image by toImage. Nothing for a
  // matrix without an inverse. Gives the rows of the whole image the
  // drawing may paint, in this band or others, the same for any band: an
  // art outside a band's rows paints nothing there.
  RowSpan Place(uint32_t symbol, const cairo_matrix_t& toImage);
  // Hands the image back to cairo (after direct writes to its pixels).
  void Finish();

  // Rasters made so far (for the tests and the benchmark).
  size_t rasterCount() const { return rasters_.size(); }

 private:
  struct Raster;
  using Key = std::tuple<uint32_t, int, int, int>;  // symbol, stretch steps along both axes, axis angle step

  const Raster* RasterFor(uint32_t symbol, const cairo_matrix_t& linear, cairo_matrix_t* rasterMatrix);
  RowSpan DrawAsVector(uint32_t symbol, const cairo_matrix_t& toImage);
  void Composite(const Raster& raster, const cairo_matrix_t& imageToRaster, int x0, int y0, int x1, int y1);

  std::unique_lock<std::mutex> LockDrawings() const {
    return drawingLock_ ? std::unique_lock<std::mutex>(*drawingLock_) : std::unique_lock<std::mutex>();
  }

  const SymbolDrawings& drawings_;
  std::mutex* drawingLock_;
  cairo_surface_t* image_;
  cairo_t* cairo_ = nullptr;  // for drawings drawn as vectors
  bool dirty_ = false;        // pixels written directly since cairo last drew
  uint32_t* pixels_;
  int width_, stride_;  // stride in pixels
  int top_ = 0, bottom_;  // the image's rows the band holds: from top_ to before bottom_
  std::map<Key, std::unique_ptr<Raster>> rasters_;
  size_t rasterBytes_ = 0;
};

}  // namespace app::picture
