// Each symbol of a document drawn once, by librsvg, into a cairo recording
// surface: the drawing every picture places per art, whatever the count.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "sim/document.h"

namespace app::picture {

struct SymbolDrawing {
  cairo_surface_t* recording = nullptr;  // y down, the top-left corner of the symbol's bounds at the origin
  cairo_pattern_t* pattern = nullptr;    // the recording as a source, shared by every art of the symbol
  // Where the drawing leaves paint, in its own units; empty (width or
  // height 0) when it paints nothing.
  double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
  bool empty() const { return !(inkWidth > 0 && inkHeight > 0); }
};

class SymbolDrawings {
 public:
  SymbolDrawings() = default;
  ~SymbolDrawings();
  SymbolDrawings(const SymbolDrawings&) = delete;
  SymbolDrawings& operator=(const SymbolDrawings&) = delete;

  // Draws every symbol of the document (its names prefixed as the SVG
  // picture prefixes its symbol definitions). False with the reason when
  // librsvg cannot read or draw one.
  bool Draw(const sim::Document& document, std::string* error);

  const SymbolDrawing& operator[](size_t symbol) const { return drawings_[symbol]; }
  size_t size() const { return drawings_.size(); }

 private:
  void Release();

  std::vector<SymbolDrawing> drawings_;
};

}  // namespace app::picture
