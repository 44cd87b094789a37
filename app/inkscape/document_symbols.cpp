/*
 * Turns each <symbol> of a parsed SVG document into a drawing of its own. ReadSymbol copies the
 * symbol onto a page-sized drawing together with the document's style sheets and everything it
 * refers to, measures its drawn ink, then frames the drawing by that box in points and parses it
 * as a symbol file. ReadDocumentSymbols does this for each symbol in order, and
 * SymbolsOfDocumentText parses the text first and keeps only the files. A failure at any step ends
 * the whole read with nothing, and the reason goes through the error pointer.
 */
#include "app/inkscape/document_symbols.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include "app/symbols/symbol_ink.h"
#include "app/symbols/symbol_lengths.h"

namespace app::inkscape {

namespace {

using symbol_lengths::NumberText;
// The tree walks and helpers shared by the symbol files' readers.
using namespace symbol_xml;


// The id of the group that holds the symbol's content, so the ink measurement can find it in the
// drawing.
constexpr const char* kMeasureId = "quillane-measured-symbol";

// A length of a symbol in user units: a number, or a percentage of the
// page's side; nothing for anything else.
std::optional<double> UserLength(const std::optional<std::string>& text, double whole) {
  if (!text) return std::nullopt;
  const std::string_view value = symbol_lengths::Trimmed(*text);
  double number = 0;
  // A value with no leading number fails here. For example, "50%" with whole 800 gives 400, "12px"
  // gives 12, and "1em" gives nothing.
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (failure != std::errc()) return std::nullopt;
  const std::string_view unit = value.substr(static_cast<size_t>(end - value.data()));
  if (unit.empty() || unit == "px") return number;
  if (unit == "%") return number * whole / 100;
  return std::nullopt;
}

std::optional<DocumentSymbol> ReadSymbol(const SvgDocument& document, xmlNode* symbol,
                                         const std::vector<xmlNode*>& sheets, std::string* error) {
  const std::string id = AttributeOf(symbol, "id").value_or("");
  const xmlNode* root = xmlDocGetRootElement(document.xml.get());
  // The page the symbol is measured on: the document's, or a square of
  // 1000 px for a document that gives no size.
  PageFrame page = document.page;
  // The negated tests also catch NaN sizes. The units per point are kept because the point sizes
  // at the end are derived from the document's.
  if (!(page.width > 0) || !(page.height > 0)) page = {0, 0, 1000, 1000, page.unitsPerPointX, page.unitsPerPointY};

  xmlNode* svg = nullptr;
  xmlNs* svgNs = nullptr;
  symbol_xml::Document drawing = symbol_xml::NewDrawingLike(root, &svg, &svgNs);
  const std::string pageBox = NumberText(page.x) + " " + NumberText(page.y) + " " + NumberText(page.width) + " " +
                              NumberText(page.height);
  xmlSetProp(svg, X("viewBox"), X(pageBox));
  xmlSetProp(svg, X("width"), X(NumberText(page.width)));
  xmlSetProp(svg, X("height"), X(NumberText(page.height)));

  // What the content refers to, and what that refers to in turn.
  xmlNode* defs = xmlNewChild(svg, svgNs, X("defs"), nullptr);
  // Style sheets are copied first, so rules that select the symbol's content still apply in the
  // measured drawing.
  for (xmlNode* sheet : sheets) xmlAddChild(defs, xmlDocCopyNode(sheet, drawing.get(), 1));
  std::vector<std::string> wanted;
  // The references are gathered as a work stack, so what a copied element refers to is copied in
  // turn.
  AddReferences(symbol, wanted);
  std::set<std::string> copied;
  while (!wanted.empty()) {
    const std::string name = std::move(wanted.back());
    wanted.pop_back();
    const auto found = document.ids.find(name);
    // Ids the document lacks and ids already copied are skipped. So are the symbol itself and any
    // element that contains it or that it contains, because copying those would duplicate the
    // content being measured.
    if (found == document.ids.end() || !copied.insert(name).second || Contains(symbol, found->second) ||
        Contains(found->second, symbol))
      continue;
    xmlAddChild(defs, xmlDocCopyNode(found->second, drawing.get(), 1));
    AddReferences(found->second, wanted);
  }

  // The content, placed as a <use> of the symbol places it.
  xmlNode* content = xmlNewChild(svg, svgNs, X("g"), nullptr);
  xmlSetProp(content, X("id"), X(kMeasureId));
  // The symbol's own attributes, such as style, carry over to the group. Its placement attributes
  // are left out, because they become the transform below.
  for (const xmlAttr* attribute = symbol->properties; attribute != nullptr; attribute = attribute->next)
    if (attribute->ns == nullptr && !IsSymbolGeometry(View(attribute->name)))
      xmlSetProp(content, attribute->name, X(ValueOf(attribute)));
  const double x = UserLength(AttributeOf(symbol, "x"), page.width).value_or(0);
  const double y = UserLength(AttributeOf(symbol, "y"), page.height).value_or(0);
  std::optional<std::array<double, 4>> viewBox;
  if (const auto text = AttributeOf(symbol, "viewBox")) viewBox = symbol_lengths::ParseViewBox(*text);
  std::string transform;
  if (viewBox && (*viewBox)[2] > 0 && (*viewBox)[3] > 0) {
    // A missing or unreadable width or height falls back to the page's whole side.
    const double width = UserLength(AttributeOf(symbol, "width"), page.width).value_or(page.width);
    const double height = UserLength(AttributeOf(symbol, "height"), page.height).value_or(page.height);
    const symbol_lengths::Placement p = symbol_lengths::PlaceViewBox(
        *viewBox, width, height, AttributeOf(symbol, "preserveAspectRatio").value_or(""));
    transform = "matrix(" + NumberText(p.sx) + " 0 0 " + NumberText(p.sy) + " " + NumberText(p.tx + x) + " " +
                NumberText(p.ty + y) + ")";
  } else if (x != 0 || y != 0) {
    transform = "translate(" + NumberText(x) + " " + NumberText(y) + ")";
  }
  if (!transform.empty()) xmlSetProp(content, X("transform"), X(transform));
  for (xmlNode* child = symbol->children; child != nullptr; child = child->next)
    xmlAddChild(content, xmlDocCopyNode(child, drawing.get(), 1));
  // The copied nodes can still point at namespace declarations of the source document. This
  // declares them within the new drawing so that its text is valid.
  xmlReconciliateNs(drawing.get(), svg);

  std::string why;
  const std::optional<symbol_ink::Box> ink =
      symbol_ink::MeasureInk(Dump(drawing.get()), kMeasureId, {page.x, page.y, page.width, page.height}, &why);
  const std::optional<UserBox> box =
      ink ? std::optional<UserBox>(UserBox{ink->x, ink->y, ink->width, ink->height}) : std::nullopt;
  // A symbol whose ink cannot be measured fails the whole read.
  if (!box) {
    *error = "the symbol \"" + id + "\" cannot be drawn: " + why;
    return std::nullopt;
  }

  // The same drawing framed by the box, in points.
  xmlUnsetProp(content, X("id"));
  xmlSetProp(svg, X("viewBox"),
             X(NumberText(box->x) + " " + NumberText(box->y) + " " + NumberText(box->width) + " " +
               NumberText(box->height)));
  // For example, a box 96 units wide at 4/3 units per point gives 72pt.
  xmlSetProp(svg, X("width"), X(NumberText(box->width / document.page.unitsPerPointX) + "pt"));
  xmlSetProp(svg, X("height"), X(NumberText(box->height / document.page.unitsPerPointY) + "pt"));
  // With "none", the viewBox maps exactly onto the point size instead of being fitted inside it.
  xmlSetProp(svg, X("preserveAspectRatio"), X("none"));
  auto file = ParseSymbol(id, Dump(drawing.get()), &why);
  if (!file) {
    *error = "the symbol \"" + id + "\" cannot be read: " + why;
    return std::nullopt;
  }
  return DocumentSymbol{std::move(*file), *box};
}

}  // namespace

std::optional<std::vector<DocumentSymbol>> ReadDocumentSymbols(const SvgDocument& document, std::string* error) {
  std::vector<xmlNode*> sheets;
  CollectStyleSheets(xmlDocGetRootElement(document.xml.get()), sheets);
  std::vector<DocumentSymbol> symbols;
  for (xmlNode* symbol : document.symbols) {
    auto read = ReadSymbol(document, symbol, sheets, error);
    // The first symbol that fails ends the read, with error already set by ReadSymbol.
    if (!read) return std::nullopt;
    symbols.push_back(std::move(*read));
  }
  return symbols;
}

std::optional<std::vector<SymbolFile>> SymbolsOfDocumentText(const std::string& text, std::string* error) {
  const auto document = ReadSvgDocument(text, error);
  if (!document) return std::nullopt;
  auto symbols = ReadDocumentSymbols(*document, error);
  if (!symbols) return std::nullopt;
  std::vector<SymbolFile> files;
  for (DocumentSymbol& symbol : *symbols) files.push_back(std::move(symbol.file));
  return files;
}

}  // namespace app::inkscape
