/*
 * Computes the page as the art frame widened by the SVG margin, and cairo matrices that are
 * chained with Then: drawing to symbol, the art's own matrix, then page to picture. Invertible
 * screens a chained matrix before cairo gets it, and ChooseImageSize picks a PNG size and the
 * centred fit within it.
 */
#include "app/outputs/picture/page_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/export_svg.h"
#include "sim/page_frame.h"

namespace app::picture {

bool PageOf(const sim::Document& document, Page* page, std::string* error) {
  sim::PageFrame frame = sim::ArtFrame(document);
  // An empty frame becomes a zero-size frame at the origin, so the page is the margins alone,
  // centred on the origin.
  if (frame.empty()) frame = {0, 0, 0, 0};
  page->left = frame.left - sim::kSvgMargin;
  page->top = frame.top + sim::kSvgMargin;
  page->width = frame.right - frame.left + 2 * sim::kSvgMargin;
  page->height = frame.top - frame.bottom + 2 * sim::kSvgMargin;
  if (!std::isfinite(page->left) || !std::isfinite(page->top) || !std::isfinite(page->width) ||
      !std::isfinite(page->height)) {
    *error = "the art reaches too far for a picture (the page has no finite size)";
    return false;
  }
  return true;
}

cairo_matrix_t PageToPicture(const Page& page, double scale, double dx, double dy) {
  cairo_matrix_t m;
  // x maps to scale·(x − left) + dx and y to scale·(top − y) + dy. With scale 2, left −10 and top
  // 50, the point (0, 40) goes to (20 + dx, 20 + dy).
  cairo_matrix_init(&m, scale, 0, 0, -scale, dx - scale * page.left, dy + scale * page.top);
  return m;
}

cairo_matrix_t DrawingToSymbol(const sim::Symbol& symbol) {
  // A point (u, v) of the drawing is the artwork's (left + u, -top + v),
  // which is the symbol's (left + u, top - v) with y up.
  cairo_matrix_t m;
  // The drawing's point (u, v) becomes (u + left − centerX, −v + top − centerY): y is flipped and
  // the bounds' centre moves to the origin.
  cairo_matrix_init(&m, 1, 0, 0, -1, double(symbol.bounds.left) - double(symbol.centerX()),
                    double(symbol.bounds.top) - double(symbol.centerY()));
  return m;
}

cairo_matrix_t ArtMatrix(const sim::Art& art) {
  const RealMatrix& a = art.matrix;
  cairo_matrix_t m;
  cairo_matrix_init(&m, a.a, a.b, a.c, a.d, a.tx, a.ty);
  return m;
}

cairo_matrix_t Then(const cairo_matrix_t& first, const cairo_matrix_t& second) {
  cairo_matrix_t m;
  // cairo_matrix_multiply applies its first operand before its second, so the result maps through
  // first and then second.
  cairo_matrix_multiply(&m, &first, &second);
  return m;
}

bool Invertible(const cairo_matrix_t& m) {
  const double values[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  for (double value : values)
    if (!std::isfinite(value)) return false;
  const double determinant = m.xx * m.yy - m.xy * m.yx;
  // A determinant so small that its reciprocal overflows is rejected as well as a zero one.
  return std::isfinite(determinant) && determinant != 0 && std::isfinite(1 / determinant);
}

bool ChooseImageSize(const Page& page, int widthPixels, double dpi, ImageSize* size, std::string* error) {
  double scale = 1;
  if (widthPixels > 0) {
    scale = widthPixels / page.width;
  } else if (dpi > 0) {
    scale = dpi / 72;
  } else {
    const double longer = std::max(page.width, page.height);
    // The default only shrinks. A page 8192 × 1000 pt gives scale 0.5 and an image of 4096 × 500
    // pixels.
    if (longer > kDefaultLargestSide) scale = kDefaultLargestSide / longer;
  }
  const double wide = widthPixels > 0 ? widthPixels : std::round(page.width * scale);
  const double high = std::round(page.height * scale);
  // The negated comparisons also reject NaN sizes.
  if (!(wide <= kLargestSide) || !(high <= kLargestSide)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f x %.0f", wide, high);
    *error = std::string("the image would be ") + text + " pixels, and a PNG image is at most " +
             std::to_string(kLargestSide) + " pixels on a side: give a smaller --png-width or --dpi";
    return false;
  }
  // Each side is at least one pixel.
  size->width = std::max(1, static_cast<int>(wide));
  size->height = std::max(1, static_cast<int>(high));
  // librsvg fits the page into the image with one scale, centred.
  size->scale = std::min(size->width / page.width, size->height / page.height);
  size->dx = (size->width - page.width * size->scale) / 2;
  size->dy = (size->height - page.height * size->scale) / 2;
  return true;
}

}  // namespace app::picture
