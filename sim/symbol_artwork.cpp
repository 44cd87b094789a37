/*
 * Turns a symbol's marked artwork into text. ArtworkText gives PutArtwork a small adapter that
 * appends each piece to one string. SymbolImage wraps that text in an SVG element sized to the
 * symbol's bounds.
 */
#include "sim/symbol_artwork.h"

#include <algorithm>
#include <sstream>

namespace sim {

namespace {
struct StringOut {
  std::string& text;
  StringOut& operator<<(std::string_view piece) {
    text.append(piece);
    return *this;
  }
};
}  // namespace

std::string ArtworkText(std::string_view artwork, std::string_view prefix) {
  std::string text;
  text.reserve(artwork.size());
  StringOut out{text};
  PutArtwork(out, artwork, prefix);
  return text;
}

std::string SymbolImage(const Symbol& symbol, std::string_view prefix) {
  std::ostringstream out;
  out.precision(9);
  // Each side is at least 0.001, so a zero-width or zero-height symbol still gets a positive
  // viewBox. The box starts at -top because the artwork is written y down.
  const double width = std::max<double>(symbol.bounds.right - symbol.bounds.left, 1e-3);
  const double height = std::max<double>(symbol.bounds.top - symbol.bounds.bottom, 1e-3);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\""
      << symbol.bounds.left << ' ' << -symbol.bounds.top << ' ' << width << ' ' << height << "\" width=\""
      << width << "\" height=\"" << height << "\" overflow=\"visible\">" << ArtworkText(symbol.artwork, prefix)
      << "</svg>";
  return out.str();
}

}  // namespace sim
