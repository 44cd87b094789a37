/*
 * Writes the document, and optionally its design, as JSON through a TextSink. String and Number
 * write every name and float, so escaping, U+FFFD replacement, null for non-finite values and -0.0
 * are each handled in one place. The two Design*Json helpers write into an ostringstream and read
 * it only after their sink is destroyed and flushed. WriteJsonFile hands WriteJson to
 * WriteFileWhole.
 */
#include "sim/export_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "sim/export_file.h"
#include "sim/utf8_text.h"
#include "sim/whole_files.h"

namespace sim {
namespace {

// A JSON string: quotes, backslashes and control characters escaped,
// bytes that are not UTF-8 written as U+FFFD (JSON text is UTF-8).
void String(TextSink& out, std::string_view text) {
  out << '"';
  size_t start = 0;
  size_t i = 0;
  // Printable ASCII other than quote and backslash is skipped rather than copied: each run from
  // start to i goes out in one write, just before an escape or at the end.
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    const Utf8Char character = DecodeUtf8(text.substr(i));
    // A byte of 0x80 or above whose sequence decodes with a nonzero length is kept as it is, with
    // all its bytes passed over at once.
    if (c >= 0x80 && character.length > 0) {
      i += character.length;
      continue;
    }
    out << text.substr(start, i - start);
    if (c == '"') {
      out << "\\\"";
    } else if (c == '\\') {
      out << "\\\\";
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out << std::string_view(escape);
    } else {
      out << kReplacementCharacter;
    }
    // Moving at least one byte keeps the loop going when the decoder reports length zero for a bad
    // byte, which has then been written as one U+FFFD.
    i += std::max<size_t>(character.length, 1);
    start = i;
  }
  out << text.substr(start) << '"';
}

void Number(TextSink& out, Real value) {
  if (!std::isfinite(value))
    out << "null";
  else if (value == 0 && std::signbit(value))
    out << "-0.0";  // "-0" reads back as the integer 0 in many readers
  else
    out.Real(value);
}

void Parameters(TextSink& out, const Design& design) {
  out << '{';
  for (size_t i = 0; i < design.values.size(); ++i) {
    if (i > 0) out << ',';
    String(out, design.values[i].name);
    out << ':';
    String(out, design.values[i].text);
  }
  out << '}';
}

}  // namespace

std::string DesignParametersJson(const Design& design) {
  std::ostringstream text;
  {
    // The sink lives only in this block: its destructor flushes into text before str() reads it,
    // and without that the buffered bytes would be missing.
    TextSink out(text);
    Parameters(out, design);
  }
  return text.str();
}

std::string DesignSymbolsJson(const Design& design) {
  std::ostringstream text;
  {
    TextSink out(text);
    out << '[';
    for (size_t i = 0; i < design.symbols.size(); ++i) {
      if (i > 0) out << ',';
      String(out, design.symbols[i]);
    }
    out << ']';
  }
  return text.str();
}

void WriteJson(const Document& document, std::ostream& stream, const Design* design) {
  TextSink out(stream);
  out << '{';
  if (design) {
    // The seed is written by std::to_string as an integer, not through Number, so every decimal
    // digit is exact.
    out << "\"seed\":" << std::string_view(std::to_string(design->seed)) << ",\n";
    // Only for symbols scaled to a size, as in the SVG.
    if (design->symbolSize > 0)
      out << "\"symbolSize\":" << std::string_view(SymbolSizeText(design->symbolSize)) << ",\n";
    out << "\"parameters\":";
    Parameters(out, *design);
    out << ",\n";
  }
  out << "\"symbols\":[";
  const auto& symbols = document.symbols();
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& symbol = symbols[i];
    out << (i ? ",\n" : "\n") << "{\"name\":";
    String(out, symbol.name);
    out << ",\"bounds\":[";
    Number(out, symbol.bounds.left);
    out << ',';
    Number(out, symbol.bounds.bottom);
    out << ',';
    Number(out, symbol.bounds.right);
    out << ',';
    Number(out, symbol.bounds.top);
    out << "]}";
  }
  out << "],\n\"layers\":[";
  const auto& layers = document.layers();
  for (uint32_t l = 0; l < layers.size(); ++l) {
    out << (l ? ",\n" : "\n") << "{\"name\":";
    String(out, layers[l].name);
    out << ",\"art\":[";
    bool first = true;
    // Commas are placed by first, since only the callback sees which art is listed.
    document.ForEachArtOfLayer(l, [&](uint32_t, const Art& art) {
      out << (first ? "\n" : ",\n");
      first = false;
      out << (art.kind == ArtKind::kInstance ? "{\"kind\":\"instance\",\"symbol\":" : "{\"kind\":\"group\",\"symbol\":");
      out.Integer(art.symbol);
      const RealMatrix& m = art.matrix;
      out << ",\"matrix\":[";
      const Real values[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
      for (int i = 0; i < 6; ++i) {
        if (i > 0) out << ',';
        Number(out, values[i]);
      }
      // The matrix takes the symbol's centre to the origin's image.
      out << "],\"center\":[";
      // center repeats tx and ty from the matrix just written.
      Number(out, m.tx);
      out << ',';
      Number(out, m.ty);
      out << "]}";
    });
    out << "]}";
  }
  out << "]}\n";
}

bool WriteJsonFile(const Document& document, const std::string& path, std::string* error,
                  const Design* design) {
  return WriteFileWhole(path, [&](std::ostream& out) { WriteJson(document, out, design); }, error);
}

}  // namespace sim
