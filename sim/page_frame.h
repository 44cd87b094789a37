// The page rectangle that holds the document's drawable art: what every
// picture of the document (SVG, PNG, PDF) frames.
#pragma once

#include <limits>

#include "sim/document.h"
#include "sim/real_math.h"

namespace sim {

// A rectangle in page coordinates (y up). Empty until a point is added.
struct PageFrame {
  double left = std::numeric_limits<double>::infinity();
  double bottom = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  double top = -std::numeric_limits<double>::infinity();

  void Add(PointD p) {
    if (p.x < left) left = p.x;
    if (p.x > right) right = p.x;
    if (p.y < bottom) bottom = p.y;
    if (p.y > top) top = p.y;
  }
  bool empty() const { return !(left <= right); }
};

// Whether the art can be drawn: every entry of its matrix is finite.
bool Drawable(const Art& art);

// The smallest rectangle that holds the bounds of every drawable art (live,
// with a finite matrix), each symbol's bounds carried by the art's matrix.
// Empty when there is no such art.
PageFrame ArtFrame(const Document& document);

}  // namespace sim
