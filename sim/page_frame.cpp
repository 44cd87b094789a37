/*
 * Computes the frame that covers all drawable art. Each symbol's bounds are taken relative to its
 * centre, then every corner is carried through each art's matrix into the frame.
 */
#include "sim/page_frame.h"

#include <cmath>
#include <vector>

namespace sim {

bool Drawable(const Art& art) {
  const RealMatrix& m = art.matrix;
  // Dead art and any matrix holding NaN or infinity are left out, so they never stretch the frame.
  return art.alive && std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

PageFrame ArtFrame(const Document& document) {
  // Each symbol's bounds, relative to its centre.
  std::vector<Bounds> local;
  local.reserve(document.symbols().size());
  // For example, with left 10, right 30 and centre 20, the local bounds become -10 to 10.
  for (const Symbol& symbol : document.symbols())
    local.push_back({symbol.bounds.left - symbol.centerX(), symbol.bounds.bottom - symbol.centerY(),
                     symbol.bounds.right - symbol.centerX(), symbol.bounds.top - symbol.centerY()});
  PageFrame frame;
  document.ForEachArt([&](uint32_t, uint32_t, const Art& art) {
    if (!Drawable(art)) return;
    const Bounds& b = local[art.symbol];
    // All four corners are added because a rotation or skew can move any of them to the outer
    // edge.
    frame.Add(Apply(art.matrix, b.left, b.bottom));
    frame.Add(Apply(art.matrix, b.right, b.bottom));
    frame.Add(Apply(art.matrix, b.left, b.top));
    frame.Add(Apply(art.matrix, b.right, b.top));
  });
  return frame;
}

}  // namespace sim
