// The <symbol>s of a drawing program's document as symbols of the stand-in
// host's document.
//
// Each symbol is drawn as a <use> of it with no transform would draw it,
// at the top of the document: its content, placed by the symbol's viewBox
// (in a viewport of the symbol's own width and height, 100% of the page
// when it gives none), inheriting what the root's presentation attributes
// give. Its size is the box that holds its ink, strokes included, as
// librsvg measures it (what Inkscape reports for such a <use>). The host's
// symbol is that box in points: its artwork, named after the symbol's id,
// is the content scaled to points with the box's top-left corner at the
// origin, along with what the content refers to in the document (gradients,
// other symbols, ...) and the document's style sheets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/inkscape/svg_document.h"
#include "app/symbols/svg_symbols.h"

namespace app::inkscape {

// A box in the document's user units, y down.
struct UserBox {
  double x = 0, y = 0, width = 0, height = 0;
};

struct DocumentSymbol {
  SymbolFile file;  // name: the symbol's id
  UserBox box;      // the ink of a <use> of it, in user units
};

// Every symbol of the document, in document order; nothing, with the
// reason (naming the symbol) in *error, when one cannot be read.
std::optional<std::vector<DocumentSymbol>> ReadDocumentSymbols(const SvgDocument& document, std::string* error);

// The symbols of the document in this text, as host symbols; nothing, with
// the reason in *error, for text that is no SVG document or a symbol that
// cannot be read. An empty list for a document without symbols.
std::optional<std::vector<SymbolFile>> SymbolsOfDocumentText(const std::string& text, std::string* error);

}  // namespace app::inkscape
