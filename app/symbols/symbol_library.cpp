// A symbol library read into symbols: each <symbol> of the file drawn
// alone, as a file of its own would be, and read by ParseSymbol. See
// svg_symbols.h (ParseSymbols).
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>

#include "app/symbols/svg_symbols.h"
#include "app/symbols/symbol_ink.h"
#include "app/symbols/symbol_lengths.h"
#include "app/symbols/symbol_xml.h"

namespace app {

namespace {

using symbol_lengths::NumberText;
// The tree walks and helpers shared by the symbol files' readers.
using namespace symbol_xml;

constexpr const char* kMeasureId = "quillane-measured-symbol";
// How many of a library's ids a message lists.
constexpr size_t kIdsListed = 5;
// The most symbols one library file gives, and the most text its symbols,
// each drawn alone with what it refers to, come to: a file whose many
// symbols all use one large drawing would otherwise grow without end, as
// an entity bomb would.
constexpr size_t kMaxLibrarySymbols = 10000;
constexpr size_t kMaxLibraryBytes = 256u << 20;


bool IsSvgElement(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && View(node->name) == name &&
         (node->ns == nullptr || View(node->ns->href) == kSvgNamespace);
}

std::optional<std::string> AttributeOf(const xmlNode* node, const char* name) {
  const xmlAttr* attribute = xmlHasNsProp(node, X(name), nullptr);
  if (attribute == nullptr) return std::nullopt;
  return ValueOf(attribute);
}

// The <symbol>s of a library: children of the root or of its <defs>.
std::vector<xmlNode*> LibrarySymbols(xmlNode* root) {
  std::vector<xmlNode*> symbols;
  for (xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (IsSvgElement(child, "symbol")) symbols.push_back(child);
    if (IsSvgElement(child, "defs"))
      for (xmlNode* inner = child->children; inner != nullptr; inner = inner->next)
        if (IsSvgElement(inner, "symbol")) symbols.push_back(inner);
  }
  return symbols;
}

// Every element with an id, by id (the first of two with the same).
void CollectIds(xmlNode* node, std::unordered_map<std::string, xmlNode*>& ids) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (const auto id = AttributeOf(child, "id"); id && !id->empty()) ids.emplace(*id, child);
    CollectIds(child, ids);
  }
}

// What the symbols of a file refer to, and how large each element is as
// text, each found once however many symbols use it.
class Definitions {
 public:
  explicit Definitions(const std::unordered_map<std::string, xmlNode*>& ids) : ids_(ids) {}

  // The elements outside the symbol that it refers to, and that those refer
  // to in turn, in the order found.
  std::vector<const xmlNode*> UsedBy(const xmlNode* symbol) {
    std::vector<const xmlNode*> used;
    std::vector<std::string> wanted = NamesIn(symbol);
    std::set<std::string> seen;
    while (!wanted.empty()) {
      const std::string id = std::move(wanted.back());
      wanted.pop_back();
      const auto found = ids_.find(id);
      if (found == ids_.end() || !seen.insert(id).second || Contains(symbol, found->second) ||
          Contains(found->second, symbol))
        continue;
      used.push_back(found->second);
      const std::vector<std::string>& more = NamesIn(found->second);
      wanted.insert(wanted.end(), more.begin(), more.end());
    }
    return used;
  }

  // The element's size as markup.
  size_t Bytes(const xmlNode* node) {
    const auto known = bytes_.find(node);
    if (known != bytes_.end()) return known->second;
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, const_cast<xmlNode*>(node), 0, 0);
    const size_t size = static_cast<size_t>(xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes_[node] = size;
  }

 private:
  const std::vector<std::string>& NamesIn(const xmlNode* node) {
    const auto known = names_.find(node);
    if (known != names_.end()) return known->second;
    std::vector<std::string> names;
    AddReferences(node, names);
    return names_[node] = std::move(names);
  }

  const std::unordered_map<std::string, xmlNode*>& ids_;
  std::unordered_map<const xmlNode*, std::vector<std::string>> names_;
  std::unordered_map<const xmlNode*, size_t> bytes_;
};

// The text of the symbol's own <title>, its blanks folded into single
// spaces; empty for none.
std::string TitleOf(const xmlNode* symbol) {
  for (const xmlNode* child = symbol->children; child != nullptr; child = child->next) {
    if (!IsSvgElement(child, "title")) continue;
    xmlChar* raw = xmlNodeGetContent(child);
    const std::string_view text = View(raw);
    std::string title;
    bool blank = false;
    for (const char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        blank = !title.empty();
        continue;
      }
      if (blank) title += ' ';
      blank = false;
      title += c;
    }
    xmlFree(raw);
    return title;
  }
  return "";
}

// How the file places its drawing: its page in user units (y down), and how
// many points one user unit is along each axis.
struct Frame {
  symbol_ink::Box page;
  double pointsX = symbol_lengths::kPointsPerPx, pointsY = symbol_lengths::kPointsPerPx;
};

Frame FrameOf(const xmlNode* root) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const auto widthText = AttributeOf(root, "width");
  const auto heightText = AttributeOf(root, "height");
  double width = widthText ? symbol_lengths::ParsePoints(*widthText).value_or(kNone) : kNone;
  double height = heightText ? symbol_lengths::ParsePoints(*heightText).value_or(kNone) : kNone;
  if (!(width > 0)) width = kNone;
  if (!(height > 0)) height = kNone;
  Frame frame;
  std::optional<std::array<double, 4>> box;
  if (const auto viewBox = AttributeOf(root, "viewBox")) box = symbol_lengths::ParseViewBox(*viewBox);
  if (box && (*box)[2] > 0 && (*box)[3] > 0) {
    const auto [x, y, w, h] = *box;
    frame.page = {x, y, w, h};
    // Without width and height, the viewBox's units are points (as for a
    // file of one drawing); with one of them, both axes take its scale.
    const double sx = !std::isnan(width) ? width / w : !std::isnan(height) ? height / h : 1;
    const double sy = !std::isnan(height) ? height / h : sx;
    frame.pointsX = sx;
    frame.pointsY = sy;
  } else if (!std::isnan(width) && !std::isnan(height)) {
    frame.page = {0, 0, width / symbol_lengths::kPointsPerPx, height / symbol_lengths::kPointsPerPx};
  } else {
    frame.page = {0, 0, 1000, 1000};
  }
  return frame;
}

// A length of a symbol in user units: a number, or one in px; nothing for
// anything else.
std::optional<double> UserLength(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view value = symbol_lengths::Trimmed(*text);
  if (value.empty() || value.back() == '%') return std::nullopt;
  const auto points = symbol_lengths::ParsePoints(value);
  if (!points || !(*points > 0)) return std::nullopt;
  // ParsePoints reads a number alone as px; anything in other units is
  // taken as drawn in px too.
  return *points / symbol_lengths::kPointsPerPx;
}

// One symbol of the library drawn alone: an SVG file of its own, sized in
// points, with what it refers to elsewhere in the file and the file's style
// sheets; read by ParseSymbol. `used`: what it refers to outside itself.
std::optional<SymbolFile> ReadLibrarySymbol(xmlDoc* source, xmlNode* symbol, const std::string& name,
                                            const std::vector<const xmlNode*>& used,
                                            const std::vector<xmlNode*>& sheets, std::string* error) {
  const xmlNode* root = xmlDocGetRootElement(source);
  const Frame frame = FrameOf(root);

  xmlNode* svg = nullptr;
  xmlNs* svgNs = nullptr;
  symbol_xml::Document drawing = symbol_xml::NewDrawingLike(root, &svg, &svgNs);

  // The file's style sheets, and what the symbol refers to outside itself
  // (a gradient in the file's <defs>, another symbol), and what that refers
  // to in turn.
  xmlNode* defs = nullptr;
  const auto addDefinition = [&](const xmlNode* node) {
    if (defs == nullptr) defs = xmlNewChild(svg, svgNs, X("defs"), nullptr);
    xmlAddChild(defs, xmlDocCopyNode(const_cast<xmlNode*>(node), drawing.get(), 1));
  };
  for (const xmlNode* sheet : sheets)
    if (!Contains(symbol, sheet)) addDefinition(sheet);
  for (const xmlNode* node : used) addDefinition(node);

  // The content, with what the <symbol> itself gives it (style, class, ...).
  xmlNode* content = xmlNewChild(svg, svgNs, X("g"), nullptr);
  for (const xmlAttr* attribute = symbol->properties; attribute != nullptr; attribute = attribute->next)
    if (attribute->ns == nullptr && !IsSymbolGeometry(View(attribute->name)))
      xmlSetProp(content, attribute->name, X(ValueOf(attribute)));
  // Its <title> and <desc> have become its name: they are left out.
  for (xmlNode* child = symbol->children; child != nullptr; child = child->next)
    if (!IsSvgElement(child, "title") && !IsSvgElement(child, "desc"))
      xmlAddChild(content, xmlDocCopyNode(child, drawing.get(), 1));
  xmlReconciliateNs(drawing.get(), svg);

  // Its box: its viewBox, at its width and height (or the viewBox's own
  // size) in the file's units; without one, the box of its ink.
  std::optional<std::array<double, 4>> viewBox;
  if (const auto text = AttributeOf(symbol, "viewBox")) viewBox = symbol_lengths::ParseViewBox(*text);
  std::string aspect = "none";
  symbol_ink::Box box = frame.page;
  double width = 0, height = 0;  // in the file's user units
  if (viewBox && (*viewBox)[2] > 0 && (*viewBox)[3] > 0) {
    const auto [x, y, w, h] = *viewBox;
    box = {x, y, w, h};
    const auto givenWidth = UserLength(AttributeOf(symbol, "width"));
    const auto givenHeight = UserLength(AttributeOf(symbol, "height"));
    width = givenWidth.value_or(givenHeight ? *givenHeight * w / h : w);
    height = givenHeight.value_or(givenWidth ? *givenWidth * h / w : h);
    aspect = AttributeOf(symbol, "preserveAspectRatio").value_or("");
  } else {
    if (symbol_ink::kCanMeasure) {
      xmlSetProp(content, X("id"), X(kMeasureId));
      xmlSetProp(svg, X("viewBox"),
                 X(NumberText(frame.page.x) + " " + NumberText(frame.page.y) + " " + NumberText(frame.page.width) +
                   " " + NumberText(frame.page.height)));
      xmlSetProp(svg, X("width"), X(NumberText(frame.page.width)));
      xmlSetProp(svg, X("height"), X(NumberText(frame.page.height)));
      std::string why;
      const auto ink = symbol_ink::MeasureInk(Dump(drawing.get()), kMeasureId, frame.page, &why);
      if (!ink) {
        *error = "the symbol \"" + name + "\" cannot be drawn: " + why;
        return std::nullopt;
      }
      box = *ink;
      xmlUnsetProp(content, X("id"));
    }
    width = box.width;
    height = box.height;
  }
  xmlSetProp(svg, X("viewBox"),
             X(NumberText(box.x) + " " + NumberText(box.y) + " " + NumberText(box.width) + " " +
               NumberText(box.height)));
  xmlSetProp(svg, X("width"), X(NumberText(width * frame.pointsX) + "pt"));
  xmlSetProp(svg, X("height"), X(NumberText(height * frame.pointsY) + "pt"));
  if (!aspect.empty()) xmlSetProp(svg, X("preserveAspectRatio"), X(aspect));
  else xmlUnsetProp(svg, X("preserveAspectRatio"));

  std::string why;
  auto file = ParseSymbol(name, Dump(drawing.get()), &why);
  if (!file) {
    *error = "the symbol \"" + name + "\": " + why;
    return std::nullopt;
  }
  return file;
}

}  // namespace

std::optional<std::vector<SymbolFile>> ParseSymbols(const std::string& name, const std::string& text,
                                                    const std::string& id, std::string* error) {
  std::optional<std::vector<xmlNode*>> library;
  symbol_xml::Document document;
  if (NotSvgKind(text).empty()) {
    std::string ignored;  // ParseSymbol says what is wrong with the file
    document = symbol_xml::ParseXml(text, &ignored);
  }
  xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
  std::vector<xmlNode*> symbols;
  if (root != nullptr && IsSvgElement(root, "svg")) symbols = LibrarySymbols(root);
  if (symbols.empty()) {
    // A file of one drawing: one symbol, named after the file.
    if (!id.empty() && root != nullptr) {
      *error = "it holds no <symbol> to take \"" + id + "\" from: it is one drawing";
      return std::nullopt;
    }
    auto symbol = ParseSymbol(name, text, error);
    if (!symbol) return std::nullopt;
    return std::vector<SymbolFile>{std::move(*symbol)};
  }

  std::unordered_map<std::string, xmlNode*> ids;
  CollectIds(root, ids);
  std::vector<xmlNode*> sheets;
  CollectStyleSheets(root, sheets);
  if (id.empty() && symbols.size() > kMaxLibrarySymbols) {
    *error = "it holds " + std::to_string(symbols.size()) + " symbols, more than the " +
             std::to_string(kMaxLibrarySymbols) + " a library may give (FILE.svg#ID takes one of them)";
    return std::nullopt;
  }
  // The symbols taken, with what each uses elsewhere in the file; all of it
  // is weighed before any symbol is drawn.
  Definitions definitions(ids);
  std::vector<size_t> taken;
  std::vector<std::vector<const xmlNode*>> used;
  size_t total = 0;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (!id.empty() && AttributeOf(symbols[i], "id").value_or("") != id) continue;
    taken.push_back(i);
    used.push_back(definitions.UsedBy(symbols[i]));
    total += definitions.Bytes(symbols[i]);
    for (const xmlNode* sheet : sheets)
      if (!Contains(symbols[i], sheet)) total += definitions.Bytes(sheet);
    for (const xmlNode* node : used.back()) total += definitions.Bytes(node);
    if (total > kMaxLibraryBytes) {
      *error = "its symbols, each with what it uses elsewhere in the file, come to more than " +
               std::to_string(kMaxLibraryBytes >> 20) + " MiB";
      return std::nullopt;
    }
  }
  std::vector<SymbolFile> files;
  for (size_t k = 0; k < taken.size(); ++k) {
    const size_t i = taken[k];
    const std::string symbolId = AttributeOf(symbols[i], "id").value_or("");
    std::string symbolName = TitleOf(symbols[i]);
    if (symbolName.empty()) symbolName = symbolId;
    if (symbolName.empty()) symbolName = name + " " + std::to_string(i + 1);
    auto file = ReadLibrarySymbol(document.get(), symbols[i], symbolName, used[k], sheets, error);
    if (!file) return std::nullopt;
    files.push_back(std::move(*file));
  }
  if (files.empty()) {
    std::string listed;
    size_t named = 0;
    for (const xmlNode* symbol : symbols) {
      const std::string symbolId = AttributeOf(symbol, "id").value_or("");
      if (symbolId.empty()) continue;
      if (++named <= kIdsListed) listed += (listed.empty() ? "" : ", ") + symbolId;
    }
    *error = "it has no symbol with the id \"" + id + "\"";
    if (named > 0)
      *error += "; its symbols are " + listed +
                (named > kIdsListed ? ", ... (" + std::to_string(named) + " in all)" : std::string());
    return std::nullopt;
  }
  return files;
}

}  // namespace app
