#include "app/svg_symbols.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#if QUILLANE_HAVE_LIBXML2
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#endif

#include "sim/symbol_artwork.h"

namespace app {

namespace {
[[maybe_unused]] constexpr const char* kCannotRead = "this build of quillane cannot read SVG files (it was built without libxml2)";
}  // namespace

void LoadSymbols(sim::Document& document, const std::vector<SymbolFile>& symbols) {
  document.Clear();
  for (const SymbolFile& symbol : symbols) document.AddSymbol(symbol.name, symbol.artwork, symbol.bounds);
  document.SetReceivingLayer(static_cast<uint32_t>(document.AddLayer("Layer 1")));
  if (!symbols.empty()) document.SelectSymbol(0);
  document.BeginUse();
}

std::optional<SymbolFile> ReadSymbolFile(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  if (fs::is_directory(path, code)) {
    *error = path + ": is a folder, not an SVG file";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot read it: " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(file)), {});
  if (file.bad()) {
    *error = path + ": cannot read it";
    return std::nullopt;
  }
  std::string why;
  auto symbol = ParseSymbol(fs::path(path).stem().string(), text, &why);
  if (!symbol) *error = path + ": " + why;
  return symbol;
}

#if !QUILLANE_HAVE_LIBXML2

const bool kCanReadSvg = false;

std::optional<SymbolFile> ParseSymbol(const std::string&, const std::string&, std::string* error) {
  *error = kCannotRead;
  return std::nullopt;
}

#else

const bool kCanReadSvg = true;

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr char kMark = sim::kIdMark;

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// ---------------------------------------------------------------- sizes

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> ParseNumber(std::string_view text, std::string_view* rest) {
  double value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || !std::isfinite(value)) return std::nullopt;
  *rest = text.substr(static_cast<size_t>(end - text.data()));
  return value;
}

// viewBox="x y width height", separated by blanks or commas.
std::optional<std::array<double, 4>> ParseViewBox(std::string_view text) {
  std::array<double, 4> numbers{};
  for (double& number : numbers) {
    while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
    const auto value = ParseNumber(text, &text);
    if (!value) return std::nullopt;
    number = *value;
  }
  if (!Trimmed(text).empty()) return std::nullopt;
  return numbers;
}

// Points per unit of an absolute length; a number alone is in px.
struct LengthUnit {
  std::string_view name;
  double points;
};
constexpr LengthUnit kLengthUnits[] = {{"", 0.75},  {"px", 0.75},         {"pt", 1},
                                       {"pc", 12},  {"in", 72},           {"mm", 72 / 25.4},
                                       {"cm", 72 / 2.54}};
constexpr double kPointsPerPx = 0.75;

constexpr const char* kTooLarge =
    "its size does not fit in single precision (a width and height above 0, every edge within about 3.4e38, "
    "and a viewBox that scales to them by a factor within that range)";

// An absolute length in points; nothing for anything else (a percentage,
// em, auto, ...).
std::optional<double> ParsePoints(std::string_view text) {
  text = Trimmed(text);
  std::string_view unit;
  const auto value = ParseNumber(text, &unit);
  if (!value) return std::nullopt;
  for (const LengthUnit& known : kLengthUnits)
    if (unit == known.name) return *value * known.points;
  return std::nullopt;
}

// The transform from viewBox units to the viewport's, as the root's
// preserveAspectRatio places the viewBox in the viewport ("xMidYMid meet"
// when it says nothing that can be read).
struct Placement {
  double sx, sy, tx, ty;
};
Placement PlaceViewBox(const std::array<double, 4>& box, double width, double height, std::string_view aspect) {
  const auto [x, y, w, h] = box;
  std::istringstream words{std::string(aspect)};
  std::string align = "xMidYMid";
  std::string fit = "meet";
  std::string word;
  if (words >> word) {
    if (word == "defer") words >> word;
    align = word;
    if (words >> word) fit = word;
  }
  if (align == "none") return {width / w, height / h, -x * width / w, -y * height / h};
  const bool known = align.size() == 8 && align[0] == 'x' && align[4] == 'Y';
  const std::string ax = known ? align.substr(1, 3) : "Mid";
  const std::string ay = known ? align.substr(5, 3) : "Mid";
  const double s = fit == "slice" ? std::max(width / w, height / h) : std::min(width / w, height / h);
  const auto shift = [](const std::string& where, double room) {
    return where == "Min" ? 0.0 : where == "Max" ? room : room / 2;
  };
  return {s, s, shift(ax, width - w * s) - x * s, shift(ay, height - h * s) - y * s};
}

bool FitsReal(double value) {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<Real>::max());
}

// The shortest text that reads back as the same double.
std::string NumberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// --------------------------------------------------------------- markup

void PutEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;  // a parser would turn a raw one into a line feed
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      default: out += c;
    }
  }
}

bool IsNameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '-' || c >= 0x80 || c == '\\';
}
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '-' || c >= 0x80 || c == '\\'; }

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

// The class of the group around a symbol's content when the content has
// style sheets: their rules are scoped to it.
constexpr std::string_view kScopeClass = "quillane-symbol";

// CSS text with the marks put in front of the names it defines or refers
// to: url(#name) everywhere, and the .class and #id selectors of its rules.
// sheet: a style sheet (rules with selectors), whose every selector is
// also scoped to the symbol (".MARKquillane-symbol rect" for "rect"), so
// that no rule reaches another symbol's art; otherwise a list of
// declarations (a style attribute). Comments and strings are kept as they
// are.
std::string MarkCss(std::string_view css, bool sheet) {
  std::string out;
  out.reserve(css.size() + 16);
  // What an open block holds: rules with selectors (the sheet, @media,
  // ...), keyframes (whose selectors are from, to and percentages), or
  // declarations.
  enum class Block { kRules, kKeyframes, kDeclarations };
  std::vector<Block> blocks{sheet ? Block::kRules : Block::kDeclarations};
  bool preludeStarted = false;  // something other than blanks since the last { } or ;
  bool atRule = false;          // ... and it began with @
  bool scopeNext = sheet;       // a selector starts at the next character that is not blank
  int nesting = 0;              // ( and [ open in a selector
  std::string atName;
  size_t i = 0;
  while (i < css.size()) {
    const char c = css[i];
    if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const size_t end = css.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? css.size() : end + 2;
      out.append(css.substr(i, stop - i));
      i = stop;
      continue;
    }
    const bool selectors = blocks.back() == Block::kRules && !atRule;
    if (scopeNext && !IsSeparator(c)) {
      scopeNext = false;
      if (selectors && c != '@' && c != '{' && c != '}' && c != ';') {
        out += '.';
        out += kMark;
        out += kScopeClass;
        out += ' ';
      }
    }
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < css.size() && css[j] != c && css[j] != '\n') j += css[j] == '\\' ? 2 : 1;
      const size_t stop = std::min(css.size(), j + 1);
      out.append(css.substr(i, stop - i));
      i = stop;
      preludeStarted = true;
      continue;
    }
    if (c == '\\') {
      out.append(css.substr(i, 2));
      i += 2;
      preludeStarted = true;
      continue;
    }
    if (c == '{') {
      Block inside = Block::kDeclarations;
      if (blocks.back() == Block::kRules && atRule) {
        static constexpr std::string_view kRuleBlocks[] = {"media", "supports", "document", "-moz-document",
                                                           "layer", "container", "scope"};
        static constexpr std::string_view kKeyframeBlocks[] = {"keyframes", "-webkit-keyframes"};
        for (std::string_view name : kRuleBlocks)
          if (atName == name) inside = Block::kRules;
        for (std::string_view name : kKeyframeBlocks)
          if (atName == name) inside = Block::kKeyframes;
      }
      blocks.push_back(inside);
      preludeStarted = atRule = false;
      scopeNext = inside == Block::kRules;
      nesting = 0;
      out += c;
      ++i;
      continue;
    }
    if (c == '}' || c == ';') {
      if (c == '}' && blocks.size() > 1) blocks.pop_back();
      preludeStarted = atRule = false;
      scopeNext = blocks.back() == Block::kRules;
      nesting = 0;
      out += c;
      ++i;
      continue;
    }
    if (blocks.back() == Block::kRules && !preludeStarted && c == '@') {
      atRule = preludeStarted = true;
      size_t j = i + 1;
      while (j < css.size() && IsNameChar(static_cast<unsigned char>(css[j]))) ++j;
      atName.clear();
      for (char n : css.substr(i + 1, j - i - 1)) atName += static_cast<char>(std::tolower(static_cast<unsigned char>(n)));
      out.append(css.substr(i, j - i));
      i = j;
      continue;
    }
    if (!IsSeparator(c)) preludeStarted = true;
    if (selectors) {
      if (c == '(' || c == '[') ++nesting;
      if ((c == ')' || c == ']') && nesting > 0) --nesting;
      if (c == ',' && nesting == 0) scopeNext = true;  // the next selector of a list
    }
    if (selectors && (c == '.' || c == '#') && i + 1 < css.size() &&
        (c == '#' ? IsNameChar(static_cast<unsigned char>(css[i + 1]))
                  : IsNameStart(static_cast<unsigned char>(css[i + 1])))) {
      out += c;
      out += kMark;
      ++i;
      continue;
    }
    if (!selectors && StartsWithNoCase(css, i, "url(") &&
        (i == 0 || !IsNameChar(static_cast<unsigned char>(css[i - 1])))) {
      size_t j = i + 4;
      while (j < css.size() && IsSeparator(css[j])) ++j;
      if (j < css.size() && (css[j] == '"' || css[j] == '\'')) ++j;
      out.append(css.substr(i, j - i));
      i = j;
      if (i < css.size() && css[i] == '#') {
        out += '#';
        out += kMark;
        ++i;
      }
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

bool InSvg(const xmlNs* ns) { return ns == nullptr || View(ns->href) == kSvgNamespace; }

// An attribute's value with the marks put in front of the names it defines
// or refers to.
std::string MarkedValue(const xmlAttr* attribute, std::string_view value) {
  const std::string_view name = View(attribute->name);
  const xmlNs* ns = attribute->ns;
  if (ns == nullptr) {
    if (name == "id") return value.empty() ? std::string() : kMark + std::string(value);
    if (name == "class") {
      std::string marked;
      size_t at = 0;
      while (at < value.size()) {
        while (at < value.size() && IsSeparator(value[at])) ++at;
        size_t end = at;
        while (end < value.size() && !IsSeparator(value[end])) ++end;
        if (end > at) {
          if (!marked.empty()) marked += ' ';
          marked += kMark;
          marked.append(value.substr(at, end - at));
        }
        at = end;
      }
      return marked;
    }
    if (name == "style") return MarkCss(value, false);
  } else if (View(ns->prefix) == "xml" && name == "id" && !value.empty()) {
    return kMark + std::string(value);
  }
  if (name == "href" && (ns == nullptr || View(ns->href) == kXlinkNamespace)) {
    const std::string_view trimmed = Trimmed(value);
    if (trimmed.size() > 1 && trimmed.front() == '#') return "#" + std::string(1, kMark) + std::string(trimmed.substr(1));
    return std::string(value);
  }
  if (ns == nullptr && value.find("url(") != std::string_view::npos) return MarkCss(value, false);
  return std::string(value);
}

// What the content of a file is written as; refusals say why.
struct Writer {
  std::string out;
  std::string refusal;
  bool styled = false;  // the content has a style sheet

  static std::string QName(const xmlNs* ns, const xmlChar* name) {
    std::string qualified;
    if (ns != nullptr && ns->prefix != nullptr) {
      qualified = View(ns->prefix);
      qualified += ':';
    }
    qualified += View(name);
    return qualified;
  }

  void Namespaces(const xmlNs* ns) {
    for (; ns != nullptr; ns = ns->next) {
      out += ns->prefix ? " xmlns:" + std::string(View(ns->prefix)) : std::string(" xmlns");
      out += "=\"";
      PutEscaped(out, View(ns->href), true);
      out += '"';
    }
  }

  void Attribute(const xmlAttr* attribute) {
    xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    const std::string value = MarkedValue(attribute, View(raw));
    xmlFree(raw);
    out += ' ';
    out += QName(attribute->ns, attribute->name);
    out += "=\"";
    PutEscaped(out, value, true);
    out += '"';
  }

  void Children(const xmlNode* parent) {
    for (const xmlNode* child = parent->children; child != nullptr && refusal.empty(); child = child->next)
      Node(child);
  }

  void Node(const xmlNode* node) {
    switch (node->type) {
      case XML_ELEMENT_NODE: Element(node); break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE: PutEscaped(out, View(node->content), false); break;
      case XML_COMMENT_NODE:
        out += "<!--";
        out += View(node->content);
        out += "-->";
        break;
      case XML_PI_NODE:
        out += "<?";
        out += View(node->name);
        if (node->content != nullptr && *node->content != 0) {
          out += ' ';
          out += View(node->content);
        }
        out += "?>";
        break;
      case XML_ENTITY_REF_NODE:
        refusal = "it refers to the entity &" + std::string(View(node->name)) + "; without declaring it";
        break;
      default: break;  // nothing else belongs inside an element
    }
  }

  void Element(const xmlNode* node) {
    const std::string name = QName(node->ns, node->name);
    out += '<';
    out += name;
    Namespaces(node->nsDef);
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
      Attribute(attribute);
    if (node->children == nullptr) {
      out += "/>";
      return;
    }
    out += '>';
    if (View(node->name) == "style" && InSvg(node->ns)) {
      // A style sheet: its text, whether in text or CDATA sections.
      styled = true;
      std::string sheet;
      for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) sheet += View(child->content);
      PutEscaped(out, MarkCss(sheet, true), false);
    } else {
      Children(node);
    }
    out += "</";
    out += name;
    out += '>';
  }
};

// Attributes of the root that belong to the viewport, not to the drawing.
bool IsViewportAttribute(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "width", "height", "viewBox", "x", "y", "version", "baseProfile", "preserveAspectRatio", "id",
      "zoomAndPan", "contentScriptType", "contentStyleType", "enable-background"};
  for (std::string_view known : kNames)
    if (name == known) return true;
  return false;
}

// ---------------------------------------------------------------- parse

// What the parse of one file found beyond libxml2's own checks.
struct ParseNotes {
  bool externalEntity = false;
  // Text and attribute values the parse produced, entities expanded, and
  // how much of it the file may make: beyond libxml2's own limits, a cap
  // that holds whatever its version (copies of an entity in many
  // attributes, say).
  size_t produced = 0;
  size_t allowed = 0;
  bool overflowed = false;
  // What is wrong with the entities the file declares, found before its
  // content is read: one that refers to itself, or expands beyond the cap.
  std::string entityProblem;
  std::string firstError;
  int firstErrorLine = 0;
  int firstErrorCode = 0;
};

// Entities come from the file alone: one that names another file or
// address stops the parse (it would be read otherwise).
void DeclareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                   xmlChar* content) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  if (type != XML_INTERNAL_GENERAL_ENTITY && type != XML_INTERNAL_PARAMETER_ENTITY &&
      type != XML_INTERNAL_PREDEFINED_ENTITY) {
    static_cast<ParseNotes*>(parser->_private)->externalEntity = true;
    xmlStopParser(parser);
    return;
  }
  xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

// The length of an entity's text with every entity it refers to expanded,
// at most cap + 1; nothing for an entity that refers to itself.
struct EntitySizes {
  xmlDoc* document;
  size_t cap;
  std::map<const xmlEntity*, size_t> known;
  std::set<const xmlEntity*> open;  // being measured: met again, it is a loop

  std::optional<size_t> Of(const xmlEntity* entity) {
    if (const auto found = known.find(entity); found != known.end()) return found->second;
    if (!open.insert(entity).second) return std::nullopt;
    const std::string_view text = View(entity->content);
    size_t size = 0;
    for (size_t i = 0; i < text.size() && size <= cap;) {
      if (text[i] != '&' || i + 1 >= text.size() || text[i + 1] == '#') {
        ++size;
        ++i;
        continue;
      }
      const size_t end = text.find(';', i);
      if (end == std::string_view::npos) break;
      const std::string name(text.substr(i + 1, end - i - 1));
      const xmlEntity* inner = xmlGetDocEntity(document, reinterpret_cast<const xmlChar*>(name.c_str()));
      if (inner == nullptr || inner->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
        size += 1;
      } else {
        const auto innerSize = Of(inner);
        if (!innerSize) return std::nullopt;
        size += *innerSize;
      }
      i = end + 1;
    }
    open.erase(entity);
    size = std::min(size, cap + 1);
    known[entity] = size;
    return size;
  }
};

// At the end of the DOCTYPE, before the content: every entity declared is
// measured, and a file whose entities loop or expand beyond the cap is
// stopped there (libxml2 finds both too, but only as it expands them, one
// reference at a time, which a crafted file can make slow).
void EndOfDoctype(void* context, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* notes = static_cast<ParseNotes*>(parser->_private);
  if (parser->myDoc != nullptr && parser->myDoc->intSubset != nullptr &&
      parser->myDoc->intSubset->entities != nullptr) {
    EntitySizes sizes{parser->myDoc, notes->allowed, {}, {}};
    struct Scan {
      EntitySizes* sizes;
      std::string* problem;
    } scan{&sizes, &notes->entityProblem};
    xmlHashScan(
        static_cast<xmlHashTablePtr>(parser->myDoc->intSubset->entities),
        [](void* payload, void* data, const xmlChar*) {
          auto* found = static_cast<Scan*>(data);
          const auto* entity = static_cast<const xmlEntity*>(payload);
          if (!found->problem->empty()) return;
          const auto size = found->sizes->Of(entity);
          if (!size)
            *found->problem = "its entity &" + std::string(View(entity->name)) + "; refers to itself";
          else if (*size > found->sizes->cap)
            *found->problem = "its entities expand beyond the limit (an entity bomb?): &" +
                              std::string(View(entity->name)) + "; alone would exceed " +
                              std::to_string(found->sizes->cap >> 20) + " MiB";
        },
        &scan);
    if (!notes->entityProblem.empty()) {
      xmlStopParser(parser);
      return;
    }
  }
  xmlSAX2ExternalSubset(context, name, publicId, systemId);
}

// Counts what the parse produced; false, with the parse stopped, past the cap.
bool Produce(void* context, size_t bytes) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* notes = static_cast<ParseNotes*>(parser->_private);
  notes->produced += bytes;
  if (notes->produced <= notes->allowed) return true;
  notes->overflowed = true;
  xmlStopParser(parser);
  return false;
}

void Characters(void* context, const xmlChar* text, int length) {
  if (Produce(context, static_cast<size_t>(length))) xmlSAX2Characters(context, text, length);
}

void CData(void* context, const xmlChar* text, int length) {
  if (Produce(context, static_cast<size_t>(length))) xmlSAX2CDataBlock(context, text, length);
}

void StartElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, int defaulted, const xmlChar** attributes) {
  size_t bytes = 0;
  for (int i = 0; i < attributeCount; ++i) bytes += static_cast<size_t>(attributes[i * 5 + 4] - attributes[i * 5 + 3]);
  if (Produce(context, bytes))
    xmlSAX2StartElementNs(context, name, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                          attributes);
}

void NoteError(void* context, xmlErrorPtr error) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* notes = static_cast<ParseNotes*>(parser->_private);
  if (error == nullptr || error->level < XML_ERR_ERROR || !notes->firstError.empty()) return;
  notes->firstError = error->message ? error->message : "unknown error";
  while (!notes->firstError.empty() && (notes->firstError.back() == '\n' || notes->firstError.back() == ' '))
    notes->firstError.pop_back();
  notes->firstErrorLine = error->line;
  notes->firstErrorCode = error->code;
}

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

// The file's tree, or nothing with the reason in *error.
std::unique_ptr<xmlDoc, DocumentFree> ParseXml(const std::string& text, std::string* error) {
  static const bool initialized = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialized;
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    *error = "too large to read (over 2 GB)";
    return nullptr;
  }
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
  if (!parser) {
    *error = "out of memory";
    return nullptr;
  }
  ParseNotes notes;
  parser->_private = &notes;
  notes.allowed = (size_t{32} << 20) + 8 * text.size();
  parser->sax->entityDecl = DeclareEntity;
  parser->sax->externalSubset = EndOfDoctype;
  parser->sax->characters = Characters;
  parser->sax->cdataBlock = CData;
  parser->sax->startElementNs = StartElement;
  parser->sax->serror = NoteError;
  parser->sax->error = nullptr;
  parser->sax->warning = nullptr;
  // Internal entities expanded (NOENT), nothing read from the network or a
  // DTD, libxml2's limits on depth and amplification kept (no HUGE).
  const int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, DocumentFree> document(
      xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
  if (!notes.entityProblem.empty()) {
    *error = notes.entityProblem;
    return nullptr;
  }
  if (notes.externalEntity) {
    *error = "it declares an external entity; only entities defined inside the file are read";
    return nullptr;
  }
  if (!document || !parser->wellFormed || !parser->nsWellFormed || notes.overflowed) {
    const int code = notes.firstErrorCode;
    if (notes.overflowed) {
      *error = "its entities expand beyond the limit (an entity bomb?): its text would exceed " +
               std::to_string(notes.allowed >> 20) + " MiB";
    } else if (code == XML_ERR_ENTITY_LOOP) {
      *error = "its entities expand beyond the limit (an entity bomb?): " + notes.firstError;
    } else if (code == XML_ERR_INVALID_ENCODING || code == XML_ERR_UNSUPPORTED_ENCODING ||
               (code == XML_ERR_INVALID_CHAR && notes.firstError.find("UTF-8") != std::string::npos)) {
      // (libxml2 reports bytes that are not UTF-8 as an invalid character
      // too, saying so in its message.)
      *error = "not UTF-8 text as it says (line " + std::to_string(notes.firstErrorLine) + "): " + notes.firstError;
    } else {
      *error = "not well-formed XML";
      if (notes.firstErrorLine > 0) *error += " (line " + std::to_string(notes.firstErrorLine) + ")";
      *error += ": " + (notes.firstError.empty() ? std::string("cannot be parsed") : notes.firstError);
    }
    return nullptr;
  }
  return document;
}

}  // namespace

std::optional<SymbolFile> ParseSymbol(const std::string& name, const std::string& text, std::string* error) {
  const auto document = ParseXml(text, error);
  if (!document) return std::nullopt;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr) {
    *error = "not well-formed XML: it has no root element";
    return std::nullopt;
  }
  const std::string rootName = Writer::QName(root->ns, root->name);
  if (View(root->name) != "svg") {
    *error = "not an SVG file: its root element is <" + rootName + ">, not <svg>";
    return std::nullopt;
  }
  if (!InSvg(root->ns)) {
    *error = "not an SVG file: its <" + rootName + "> element is in the namespace \"" +
             std::string(View(root->ns->href)) + "\", not in " + std::string(kSvgNamespace);
    return std::nullopt;
  }
  const auto rootAttribute = [&](const char* key) -> std::optional<std::string> {
    const xmlAttr* attribute = xmlHasNsProp(root, reinterpret_cast<const xmlChar*>(key), nullptr);
    if (attribute == nullptr) return std::nullopt;
    xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    std::string value(View(raw));
    xmlFree(raw);
    return value;
  };

  SymbolFile symbol;
  symbol.name = name;
  // How the content's units become points: nothing when they are points already.
  std::optional<Placement> placement;
  const auto widthText = rootAttribute("width");
  const auto heightText = rootAttribute("height");
  // Absolute lengths in points; NaN for none (missing, a percentage, ...).
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double width = widthText ? ParsePoints(*widthText).value_or(kNone) : kNone;
  double height = heightText ? ParsePoints(*heightText).value_or(kNone) : kNone;
  const bool hasWidth = !std::isnan(width);
  const bool hasHeight = !std::isnan(height);
  if (const auto viewBoxText = rootAttribute("viewBox")) {
    const auto box = ParseViewBox(*viewBoxText);
    if (!box || !((*box)[2] > 0) || !((*box)[3] > 0)) {
      *error = "its viewBox \"" + *viewBoxText +
               "\" is not four numbers x y width height with a width and height above 0";
      return std::nullopt;
    }
    const auto [x, y, w, h] = *box;
    if (!FitsReal(x) || !FitsReal(y) || !FitsReal(w) || !FitsReal(h) || !FitsReal(x + w) || !FitsReal(y + h)) {
      error->assign(kTooLarge).append(": its viewBox is \"").append(*viewBoxText).append("\"");
      return std::nullopt;
    }
    if ((hasWidth && !(width > 0)) || (hasHeight && !(height > 0))) {
      *error = "its width \"" + widthText.value_or("") + "\" or height \"" + heightText.value_or("") +
               "\" is not above 0";
      return std::nullopt;
    }
    if (hasWidth && !hasHeight) height = width * h / w;
    if (hasHeight && !hasWidth) width = height * w / h;
    if ((hasWidth || hasHeight) && !(FitsReal(width) && FitsReal(height))) {
      *error = kTooLarge;
      return std::nullopt;
    }
    if (hasWidth || hasHeight) {
      placement = PlaceViewBox(*box, width, height, rootAttribute("preserveAspectRatio").value_or(""));
      symbol.bounds = {0, static_cast<Real>(-height), static_cast<Real>(width), 0};
    } else {
      symbol.bounds = {static_cast<Real>(x), static_cast<Real>(-(y + h)), static_cast<Real>(x + w),
                       static_cast<Real>(-y)};
    }
  } else {
    if (!widthText || !heightText) {
      *error = "it has no viewBox, and no width and height to take its size from";
      return std::nullopt;
    }
    if (!(width > 0) || !(height > 0)) {
      *error = "its width \"" + *widthText + "\" and height \"" + *heightText +
               "\" are not both lengths above 0 (a number, with px, pt, pc, in, mm or cm); "
               "give it a viewBox";
      return std::nullopt;
    }
    if (!FitsReal(width) || !FitsReal(height)) {
      *error = kTooLarge;
      return std::nullopt;
    }
    placement = Placement{kPointsPerPx, kPointsPerPx, 0, 0};  // the file's own units are px
    symbol.bounds = {0, static_cast<Real>(-height), static_cast<Real>(width), 0};
  }
  // The document keeps sizes in single precision: a size it cannot hold
  // (beyond about 3.4e38, or so small that it becomes 0) is refused rather
  // than becoming an infinite or empty symbol; so is a scale to points that
  // a picture could not write.
  const sim::Bounds& b = symbol.bounds;
  const bool fits = std::isfinite(b.left) &&
                    std::isfinite(b.right) && std::isfinite(b.bottom) && std::isfinite(b.top) &&
                    b.right > b.left && b.top > b.bottom && std::isfinite(b.right - b.left) &&
                    std::isfinite(b.top - b.bottom) && std::isfinite(b.left + b.right) &&
                    std::isfinite(b.bottom + b.top);
  const bool scales = !placement || (FitsReal(placement->sx) && FitsReal(placement->sy) &&
                                     FitsReal(placement->tx) && FitsReal(placement->ty) &&
                                     static_cast<Real>(placement->sx) != 0 && static_cast<Real>(placement->sy) != 0);
  if (!fits || !scales) {
    *error = kTooLarge;
    return std::nullopt;
  }

  Writer content;
  content.Children(root);
  if (!content.refusal.empty()) {
    *error = content.refusal;
    return std::nullopt;
  }

  // What the content inherits from the root: its namespaces (the picture
  // declares the SVG and XLink ones itself) and presentation attributes
  // (editors' own data, in their namespaces, stays behind).
  Writer carried;
  for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next) {
    if (ns->prefix == nullptr) continue;
    if (View(ns->prefix) == "xlink" && View(ns->href) == kXlinkNamespace) continue;
    xmlNs one = *ns;
    one.next = nullptr;
    carried.Namespaces(&one);
  }
  std::string classes;  // the root's, and the scope of the content's style sheets
  for (const xmlAttr* attribute = root->properties; attribute != nullptr; attribute = attribute->next) {
    if (attribute->ns != nullptr ? View(attribute->ns->prefix) != "xml" : IsViewportAttribute(View(attribute->name)))
      continue;
    if (attribute->ns == nullptr && View(attribute->name) == "class") {
      xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
      classes = MarkedValue(attribute, View(raw));
      xmlFree(raw);
      continue;
    }
    carried.Attribute(attribute);
  }
  if (content.styled) {
    if (!classes.empty()) classes += ' ';
    classes += kMark;
    classes += kScopeClass;
  }
  if (!classes.empty()) {
    carried.out += " class=\"";
    PutEscaped(carried.out, classes, true);
    carried.out += '"';
  }
  std::string artwork = carried.out.empty() ? std::move(content.out) : "<g" + carried.out + ">" + content.out + "</g>";
  if (placement) {
    const Placement& p = *placement;
    artwork = "<g transform=\"matrix(" + NumberText(p.sx) + " 0 0 " + NumberText(p.sy) + " " + NumberText(p.tx) +
              " " + NumberText(p.ty) + ")\">" + artwork + "</g>";
  }
  symbol.artwork = std::move(artwork);
  return symbol;
}

#endif

}  // namespace app
