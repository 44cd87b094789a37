#include "sim/export_svg.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "sim/export_file.h"
#include "sim/page_frame.h"
#include "sim/real_math.h"
#include "sim/symbol_artwork.h"
#include "sim/utf8_text.h"
#include "sim/whole_files.h"

namespace sim {
namespace {


void Matrix(TextSink& out, const RealMatrix& m) {
  const Real values[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
  out << "matrix(";
  for (size_t i = 0; i < std::size(values); ++i) {
    if (i > 0) out << ' ';
    out.Real(values[i]);
  }
  out << ')';
}

// The symbol's artwork (y down) in the symbol's frame with y up, centred
// on the origin: (x, y) -> (x - cx, -y - cy).
void CenteredArtwork(TextSink& out, const Symbol& symbol, std::string_view prefix) {
  out << "<g transform=\"matrix(1 0 0 -1 ";
  out.Real(0.0f - symbol.centerX());
  out << ' ';
  out.Real(0.0f - symbol.centerY());
  out << ")\">";
  PutArtwork(out, symbol.artwork, prefix);
  out << "</g>";
}

// The prefix of the names in symbol i's definition.
std::string SymbolPrefix(size_t i) { return "s" + std::to_string(i) + "-"; }

// The design, for a reader to take back: see export_svg.h.
void Metadata(TextSink& out, const Design& design) {
  out << "<metadata><quillane:design seed=\"";
  out << std::string_view(std::to_string(design.seed));
  // Written only for symbols scaled to a size: a design of symbols as
  // drawn reads as before.
  if (design.symbolSize > 0) out << "\" symbol-size=\"" << std::string_view(SymbolSizeText(design.symbolSize));
  out << "\">";
  for (const DesignValue& value : design.values) {
    out << "<quillane:value name=\"";
    WriteAttributeText(out, value.name);
    out << "\" value=\"";
    WriteAttributeText(out, value.text);
    out << "\"/>";
  }
  for (size_t i = 0; i < design.symbols.size(); ++i) {
    out << "<quillane:symbol name=\"";
    WriteAttributeText(out, design.symbols[i]);
    // Only a selection other than the first is written: it is the first
    // unless the document said otherwise.
    out << (i == design.selected && i > 0 ? "\" selected=\"selected\"/>" : "\"/>");
  }
  out << "</quillane:design></metadata>\n";
}

}  // namespace

// Text as an attribute value: markup characters and the blanks a parser
// would turn into spaces as references, and what XML cannot hold (bytes
// that are not UTF-8, control characters) as U+FFFD.
void WriteAttributeText(TextSink& out, std::string_view text) {
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
      ++i;
      continue;
    }
    const Utf8Char character = DecodeUtf8(text.substr(i));
    if (c >= 0x80 && character.length > 0 && character.code != 0xFFFE && character.code != 0xFFFF) {
      i += character.length;
      continue;
    }
    out << text.substr(start, i - start);
    switch (c) {
      case '&': out << std::string_view("&amp;"); break;
      case '<': out << std::string_view("&lt;"); break;
      case '>': out << std::string_view("&gt;"); break;
      case '"': out << std::string_view("&quot;"); break;
      case '\t': out << std::string_view("&#9;"); break;
      case '\n': out << std::string_view("&#10;"); break;
      case '\r': out << std::string_view("&#13;"); break;
      default: out << kReplacementCharacter;
    }
    i += std::max<size_t>(character.length, 1);
    start = i;
  }
  out << text.substr(start);
}

void WriteSvg(const Document& document, std::ostream& stream, const Design* design) {
  PageFrame frame = ArtFrame(document);
  if (frame.empty()) frame = {0, 0, 0, 0};
  const double width = frame.right - frame.left + 2 * kSvgMargin;
  const double height = frame.top - frame.bottom + 2 * kSvgMargin;

  TextSink out(stream);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" ";
  if (design) out << "xmlns:quillane=\"" << kDesignNamespace << "\" ";
  out << "version=\"1.1\" viewBox=\"";
  // The page is flipped (y up becomes y down), so its top edge is at -top.
  out.Double(frame.left - kSvgMargin);
  out << ' ';
  out.Double(-frame.top - kSvgMargin);
  out << ' ';
  out.Double(width);
  out << ' ';
  out.Double(height);
  // The page's units are points: one unit of the viewBox is 1 pt.
  out << "\" width=\"";
  out.Double(width);
  out << "pt\" height=\"";
  out.Double(height);
  out << "pt\">\n";
  if (design) Metadata(out, *design);
  out << "<defs>\n";
  const auto& symbols = document.symbols();
  for (size_t i = 0; i < symbols.size(); ++i) {
    out << "<symbol id=\"symbol-";
    out.Integer(static_cast<long long>(i));
    out << "\" data-name=\"";
    WriteAttributeText(out, symbols[i].name);
    out << "\" overflow=\"visible\">";
    CenteredArtwork(out, symbols[i], SymbolPrefix(i));
    out << "</symbol>\n";
  }
  out << "</defs>\n";
  const auto& layers = document.layers();
  size_t copies = 0;  // plain artwork written so far: each copy's names get a prefix of their own
  for (uint32_t l = 0; l < layers.size(); ++l) {
    // A layer as drawing programs show one; each flips its part of the page.
    out << "<g id=\"layer-";
    out.Integer(static_cast<long long>(l + 1));
    out << "\" data-name=\"";
    WriteAttributeText(out, layers[l].name);
    out << "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
    WriteAttributeText(out, layers[l].name);
    out << "\" transform=\"scale(1 -1)\">\n";
    document.ForEachArtOfLayer(l, [&](uint32_t, const Art& art) {
      if (!Drawable(art)) return;
      if (art.kind == ArtKind::kInstance) {
        out << "<use xlink:href=\"#symbol-";
        out.Integer(art.symbol);
        out << "\" transform=\"";
        Matrix(out, art.matrix);
        out << "\"/>\n";
      } else {
        out << "<g transform=\"";
        Matrix(out, art.matrix);
        out << "\">";
        const Symbol& symbol = symbols[art.symbol];
        const bool named = symbol.artwork.find(kIdMark) != std::string::npos;
        CenteredArtwork(out, symbol, named ? SymbolPrefix(art.symbol) + "c" + std::to_string(++copies) + "-" : "");
        out << "</g>\n";
      }
    });
    out << "</g>\n";
  }
  out << "</svg>\n";
}

void WriteDesignMetadata(std::ostream& stream, const Design& design) {
  TextSink out(stream);
  Metadata(out, design);
}

bool WriteSvgFile(const Document& document, const std::string& path, std::string* error,
                  const Design* design) {
  return WriteFileWhole(path, [&](std::ostream& out) { WriteSvg(document, out, design); }, error);
}

}  // namespace sim
