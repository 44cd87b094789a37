/*
 * Draws each symbol's SVG artwork through librsvg into a cairo recording surface and wraps it in a
 * pattern, in the symbols' order. Draw first releases any earlier set, and any failure releases
 * every drawing made so far, so the set is either whole or empty.
 */
#include "app/outputs/picture/symbol_drawings.h"

#include <librsvg/rsvg.h>

#include <algorithm>

#include "sim/symbol_artwork.h"

namespace app::picture {

SymbolDrawings::~SymbolDrawings() { Release(); }

void SymbolDrawings::Release() {
  for (SymbolDrawing& drawing : drawings_) {
    if (drawing.pattern) cairo_pattern_destroy(drawing.pattern);
    if (drawing.recording) cairo_surface_destroy(drawing.recording);
  }
  drawings_.clear();
}

bool SymbolDrawings::Draw(const sim::Document& document, std::string* error) {
  Release();
  const auto& symbols = document.symbols();
  // Sized first so that drawing i belongs to symbol i; Release skips entries whose surfaces are
  // still null.
  drawings_.resize(symbols.size());
  for (size_t i = 0; i < symbols.size(); ++i) {
    const sim::Symbol& symbol = symbols[i];
    const std::string image = sim::SymbolImage(symbol, "s" + std::to_string(i) + "-");
    GError* failure = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(image.data()), image.size(), &failure);
    // Adds librsvg's message when there is one, frees it and the handle, and drops every drawing.
    const auto fail = [&](const char* what) {
      *error = "symbol \"" + symbol.name + "\": " + what + (failure ? std::string(": ") + failure->message : "");
      if (failure) g_error_free(failure);
      if (handle) g_object_unref(handle);
      Release();
      return false;
    };
    if (handle == nullptr) return fail("librsvg cannot read its artwork");

    // An unbounded surface: artwork beyond the symbol's bounds is kept, as
    // the SVG picture shows it (overflow="visible").
    SymbolDrawing& drawing = drawings_[i];
    drawing.recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cairo = cairo_create(drawing.recording);
    // A flat or inverted bounds still gets a small positive viewport: bounds from 5 to 5 give
    // 0.001.
    const double width = std::max<double>(symbol.bounds.right - symbol.bounds.left, 1e-3);
    const double height = std::max<double>(symbol.bounds.top - symbol.bounds.bottom, 1e-3);
    const RsvgRectangle viewport{0, 0, width, height};
    const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &failure);
    // Read before the context goes, as a cairo failure can show there even when librsvg reports
    // success.
    const cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    if (!drawn) return fail("librsvg cannot draw its artwork");
    if (status != CAIRO_STATUS_SUCCESS) {
      *error = "symbol \"" + symbol.name + "\": " + cairo_status_to_string(status);
      g_object_unref(handle);
      Release();
      return false;
    }
    g_object_unref(handle);
    // Measured on the recording itself, so ink beyond the bounds counts; empty() tests these.
    cairo_recording_surface_ink_extents(drawing.recording, &drawing.inkX, &drawing.inkY, &drawing.inkWidth,
                                        &drawing.inkHeight);
    drawing.pattern = cairo_pattern_create_for_surface(drawing.recording);
  }
  return true;
}

}  // namespace app::picture
