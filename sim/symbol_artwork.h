// A symbol's artwork as it is written out, once or many times.
//
// Artwork may define names (ids) and refer to them (url(#...), href,
// selectors of its style sheets). Two copies of the same artwork in one
// picture, or two symbols that use the same names, would then paint with
// each other's definitions. So the artwork keeps kIdMark at the start of
// every such name, and each copy written replaces the marks with a prefix
// of its own ("s2-" for the symbol's definition, "s2-c17-" for a copy, ...).
// Artwork without names has no marks and is written as it stands.
#pragma once

#include <string>
#include <string_view>

#include "sim/document.h"

namespace sim {

// Never part of well-formed XML text, so it cannot clash with content.
constexpr char kIdMark = '\x01';

// Writes the artwork to out (anything with << std::string_view), each
// kIdMark replaced by prefix.
template <typename Out>
void PutArtwork(Out& out, std::string_view artwork, std::string_view prefix) {
  size_t start = 0;
  for (size_t mark = artwork.find(kIdMark); mark != std::string_view::npos;
       mark = artwork.find(kIdMark, start)) {
    out << artwork.substr(start, mark - start) << prefix;
    start = mark + 1;
  }
  out << artwork.substr(start);
}

// The artwork with its marks replaced by prefix.
std::string ArtworkText(std::string_view artwork, std::string_view prefix);

// The symbol as a standalone SVG image of its bounds (y down, as the
// artwork is written), its names prefixed with prefix.
std::string SymbolImage(const Symbol& symbol, std::string_view prefix);

}  // namespace sim
