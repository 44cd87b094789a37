// Where a drawing leaves ink: the box that holds what an element of an SVG
// picture draws, strokes included, as librsvg measures it (what Inkscape
// reports for it). Symbols drawn without a box of their own (a <symbol>
// without a viewBox) take their size from it.
#pragma once

#include <optional>
#include <string>

namespace app::symbol_ink {

// Whether this build measures ink (it needs librsvg).
extern const bool kCanMeasure;

// A box in the picture's user units, y down.
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};

// The ink of the element with the id `element` in the picture `text`,
// whose viewport is its viewBox `frame`, in user units. An element with no
// ink along a side (nothing at all, a bare line) gets one user unit there,
// so that it still has a centre and a size. Nothing, with the reason, when
// the picture cannot be read or the build cannot draw.
std::optional<Box> MeasureInk(const std::string& text, const char* element, const Box& frame, std::string* error);

}  // namespace app::symbol_ink
