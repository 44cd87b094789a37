// A drawing program's SVG document as the Inkscape effect reads it: its
// page, its <symbol>s in document order, the ids it uses, the namespaces its
// root declares, and where in the text the root's start tag and end tag
// are, so that the effect can add to the document and leave every other
// byte as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/symbols/symbol_xml.h"

namespace app::inkscape {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kInkscapeNamespace = "http://www.inkscape.org/namespaces/inkscape";

// The page: the root's viewBox in user units (y down), and how many user
// units make one point along each axis (1 px = 0.75 pt, so 4/3 for a
// document in px). Without a viewBox, user units are px and the page is
// the root's width and height.
struct PageFrame {
  double x = 0, y = 0, width = 0, height = 0;
  double unitsPerPointX = 4.0 / 3.0, unitsPerPointY = 4.0 / 3.0;
};

struct SvgDocument {
  symbol_xml::Document xml;
  PageFrame page;
  std::vector<xmlNode*> symbols;                      // every <symbol> with an id, in document order
  std::unordered_map<std::string, xmlNode*> ids;      // every element with an id, by id
  std::map<std::string, std::string> rootNamespaces;  // prefix ("" for the default) -> URI, on the root
  std::string rootName;                               // the root's name as written ("svg", "svg:svg")
  size_t rootTagEnd = 0;  // offset of the '>' that closes the root's start tag
  size_t rootEndTag = 0;  // offset of the root's end tag ("</svg>")
};

// Reads the document; nothing, with the reason in *error, for text that is
// not well-formed XML or not an SVG document.
std::optional<SvgDocument> ReadSvgDocument(const std::string& text, std::string* error);

// The place in document.symbols of the symbol that the <use> with this id
// shows, or -1 when there is no such <use> or it shows no symbol.
int32_t SymbolOfUse(const SvgDocument& document, const std::string& id);

// The value of an attribute in no namespace, or nothing.
std::optional<std::string> AttributeOf(const xmlNode* node, const char* name);

// An attribute's value (in any namespace).
std::string ValueOf(const xmlAttr* attribute);

}  // namespace app::inkscape
