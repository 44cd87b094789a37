#include "app/symbols/symbol_ink.h"

#if QUILLANE_HAVE_RSVG
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#endif

namespace app::symbol_ink {

#if !QUILLANE_HAVE_RSVG

const bool kCanMeasure = false;

std::optional<Box> MeasureInk(const std::string&, const char*, const Box&, std::string* error) {
  *error = "this build of quillane cannot draw SVG (it was built without librsvg)";
  return std::nullopt;
}

#else

const bool kCanMeasure = true;

namespace {

// The part of a region (in the viewport's units) where a drawing leaves
// ink, found by drawing the region into an alpha mask of kMaskSide pixels
// on its longer side; nothing when no pixel is touched.
constexpr int kMaskSide = 512;

std::optional<RsvgRectangle> InkedPart(RsvgHandle* handle, const RsvgRectangle& viewport,
                                       const RsvgRectangle& region) {
  const double scale = kMaskSide / std::max(region.width, region.height);
  const int width = std::max(1, static_cast<int>(std::ceil(region.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(region.height * scale)));
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cairo = cairo_create(mask);
  cairo_scale(cairo, scale, scale);
  cairo_translate(cairo, -region.x, -region.y);
  const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, nullptr);
  cairo_destroy(cairo);
  cairo_surface_flush(mask);
  const unsigned char* pixels = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; drawn && y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[y * stride + x] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  cairo_surface_destroy(mask);
  if (right < 0) return std::nullopt;
  return RsvgRectangle{region.x + left / scale, region.y + top / scale, (right + 1 - left) / scale,
                       (bottom + 1 - top) / scale};
}

}  // namespace

// librsvg gives the ink's box at once, but cairo's stroke extents of a
// stroked subpath without joins (a single line or curve) take in the
// origin of the path's coordinates, so a box that grows past the shapes'
// outline more on one side than on the other is found again by drawing:
// once over that box, once over the part found, each time at kMaskSide
// pixels, which puts its edges within 1/kMaskSide of its size.
std::optional<Box> MeasureInk(const std::string& text, const char* element, const Box& frame, std::string* error) {
  GError* failure = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &failure);
  if (handle == nullptr) {
    *error = failure != nullptr ? failure->message : "librsvg cannot read it";
    if (failure != nullptr) g_error_free(failure);
    return std::nullopt;
  }
  const RsvgRectangle viewport{0, 0, frame.width, frame.height};
  RsvgRectangle ink{}, logical{};
  const std::string id = std::string("#") + element;
  const bool measured = rsvg_handle_get_geometry_for_layer(handle, id.c_str(), &viewport, &ink, &logical, &failure);
  if (!measured) {
    g_object_unref(handle);
    *error = failure != nullptr ? failure->message : "librsvg cannot measure it";
    if (failure != nullptr) g_error_free(failure);
    return std::nullopt;
  }
  if (ink.width > 0 && ink.height > 0) {
    const double left = logical.x - ink.x, right = ink.x + ink.width - logical.x - logical.width;
    const double top = logical.y - ink.y, bottom = ink.y + ink.height - logical.y - logical.height;
    const double tolerance = 1e-3 * std::max(ink.width, ink.height);
    if (std::abs(left - right) > tolerance || std::abs(top - bottom) > tolerance) {
      if (const auto coarse = InkedPart(handle, viewport, ink)) {
        const double pixel = std::max(ink.width, ink.height) / kMaskSide;
        const RsvgRectangle around{coarse->x - pixel, coarse->y - pixel, coarse->width + 2 * pixel,
                                   coarse->height + 2 * pixel};
        ink = InkedPart(handle, viewport, around).value_or(*coarse);
      }
    }
  }
  g_object_unref(handle);
  Box box{ink.x + frame.x, ink.y + frame.y, ink.width, ink.height};
  // A symbol with no ink along a side (nothing at all, a bare line) gets
  // one user unit there, so that it still has a centre and a size.
  if (!(box.width > 0)) box = {box.x - 0.5, box.y, 1, box.height};
  if (!(box.height > 0)) box = {box.x, box.y - 0.5, box.width, 1};
  return box;
}

#endif

}  // namespace app::symbol_ink
