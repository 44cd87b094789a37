/*
 * Turns the text of an SVG file into a SymbolFile, whose artwork is the file's drawing written
 * back out as SVG markup and whose bounds are in points, and loads lists of such symbols into a
 * sim::Document. ParseSymbol first refuses text whose first bytes show another format. It then
 * checks the root <svg> and works out the size and a unit transform from width, height and
 * viewBox. A Writer then serializes the root's children, leaving out scripts, event attributes and
 * javascript: URLs, and putting sim::kIdMark before ids, class names and local references. A
 * second Writer carries the root's inherited attributes and namespaces into a wrapping group,
 * which the unit transform wraps in turn; without libxml2 both parse functions fail with
 * kCannotRead.
 */
#include "app/symbols/svg_symbols.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string_view>

#include "app/symbols/symbol_lengths.h"
#include "sim/symbol_artwork.h"

#if QUILLANE_HAVE_LIBXML2
#include <libxml/tree.h>

#include "app/symbols/symbol_styles.h"
#include "app/symbols/symbol_xml.h"
#endif

namespace app {

namespace {
// Only the build without libxml2 refers to this, hence maybe_unused.
[[maybe_unused]] constexpr const char* kCannotRead = "this build of quillane cannot read SVG files (it was built without libxml2)";
}  // namespace

// Replaces everything in the document. Symbols are added in the given order, so index 0 is the
// first file. A single fresh layer receives drawing, and the first symbol is selected only when
// there is one, before use begins.
void LoadSymbols(sim::Document& document, const std::vector<SymbolFile>& symbols) {
  document.Clear();
  for (const SymbolFile& symbol : symbols) document.AddSymbol(symbol.name, symbol.artwork, symbol.bounds);
  document.SetReceivingLayer(static_cast<uint32_t>(document.AddLayer("Layer 1")));
  if (!symbols.empty()) document.SelectSymbol(0);
  document.BeginUse();
}

// Returns the description of a known format whose signature starts the text, or an empty string
// when none matches. Short or empty text cannot match, because substr then yields a shorter view.
std::string NotSvgKind(std::string_view text) {
  // The first bytes of the files people most often take for a symbol.
  struct Signature {
    std::string_view start;
    const char* kind;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps embedded zero bytes, as in the TIFF entries, inside each literal's length
  // instead of ending the string there.
  static constexpr Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n"sv, "a PNG image"}, {"\xFF\xD8\xFF"sv, "a JPEG image"},  {"%PDF-"sv, "a PDF document"},
      {"GIF87a"sv, "a GIF image"},             {"GIF89a"sv, "a GIF image"},        {"%!PS"sv, "a PostScript file"},
      {"II*\0"sv, "a TIFF image"},             {"MM\0*"sv, "a TIFF image"},
  };
  for (const Signature& signature : kSignatures)
    if (text.substr(0, signature.start.size()) == signature.start) return signature.kind;
  // WebP has a four-byte size between RIFF and WEBP, so it is matched at two offsets; the length
  // check also keeps substr(8, 4) from throwing on text shorter than 8 bytes.
  if (text.size() >= 12 && text.substr(0, 4) == "RIFF" && text.substr(8, 4) == "WEBP") return "a WebP image";
  return "";
}

// Scales uniformly about the origin so that the longer side becomes size. For example, bounds
// 0..20 wide and 0..10 high with size 100 give scale 5 and bounds 0..100 by 0..50. The artwork is
// wrapped in a scale group, not rewritten, and every other field is copied unchanged.
SymbolFile FitSymbol(const SymbolFile& symbol, double size) {
  const sim::Bounds& b = symbol.bounds;
  const double longer = std::max(static_cast<double>(b.right) - b.left, static_cast<double>(b.top) - b.bottom);
  const double scale = size / longer;
  SymbolFile fitted = symbol;
  fitted.artwork = "<g transform=\"scale(" + symbol_lengths::NumberText(scale) + ")\">" + symbol.artwork + "</g>";
  fitted.bounds = {static_cast<Real>(b.left * scale), static_cast<Real>(b.bottom * scale),
                   static_cast<Real>(b.right * scale), static_cast<Real>(b.top * scale)};
  return fitted;
}

#if !QUILLANE_HAVE_LIBXML2

const bool kCanReadSvg = false;

std::optional<SymbolFile> ParseSymbol(const std::string&, const std::string&, std::string* error) {
  *error = kCannotRead;
  return std::nullopt;
}

std::optional<std::vector<SymbolFile>> ParseSymbols(const std::string&, const std::string&, const std::string&,
                                                    std::string* error) {
  *error = kCannotRead;
  return std::nullopt;
}

#else

const bool kCanReadSvg = true;

namespace {

using symbol_xml::kSvgNamespace;
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
// Put before every id, class name and local #reference taken from the file, so that definitions
// and the references to them still match after marking.
constexpr char kMark = sim::kIdMark;

using symbol_lengths::FitsReal;
using symbol_lengths::IsSeparator;
using symbol_lengths::kPointsPerPx;
using symbol_lengths::kTooLarge;
using symbol_lengths::NumberText;
using symbol_lengths::ParsePoints;
using symbol_lengths::ParseViewBox;
using symbol_lengths::Placement;
using symbol_lengths::PlaceViewBox;
using symbol_lengths::Trimmed;
using symbol_styles::kScopeClass;
using symbol_styles::MarkCss;
using symbol_xml::ParseXml;
using symbol_xml::View;

// Escapes text as XML content or, when attribute is true, as a double-quoted attribute value. In
// attributes, quote, line feed and tab become references, because a parser would otherwise end the
// value or normalize the whitespace to spaces.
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

// An element with no namespace counts as SVG, as in a file that never declares one.
bool InSvg(const xmlNs* ns) { return ns == nullptr || View(ns->href) == kSvgNamespace; }

// An attribute's value with the marks put in front of the names it defines
// or refers to.
std::string MarkedValue(const xmlAttr* attribute, std::string_view value) {
  // Only unprefixed id, class and style, and xml:id, define names; href counts when unprefixed or
  // in XLink. Any other namespaced attribute comes back unchanged.
  const std::string_view name = View(attribute->name);
  const xmlNs* ns = attribute->ns;
  if (ns == nullptr) {
    // An empty id stays empty rather than becoming a bare mark.
    if (name == "id") return value.empty() ? std::string() : kMark + std::string(value);
    if (name == "class") {
      std::string marked;
      size_t at = 0;
      // Splits on separators and rejoins with single spaces, marking each name: '  a  b ' becomes
      // 'Ma Mb', with M standing for the mark. A value of only separators gives an empty string.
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
    // Only a '#' followed by a name is marked, and it loses its surrounding whitespace; external
    // URLs and a lone '#' pass through untouched.
    const std::string_view trimmed = Trimmed(value);
    if (trimmed.size() > 1 && trimmed.front() == '#') return "#" + std::string(1, kMark) + std::string(trimmed.substr(1));
    return std::string(value);
  }
  // Any other unprefixed attribute, such as fill or clip-path, may name a definition through
  // url(), so it gets the same CSS marking as style.
  if (ns == nullptr && value.find("url(") != std::string_view::npos) return MarkCss(value, false);
  return std::string(value);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Each byte is cast to unsigned char before std::tolower, which keeps bytes above 0x7F defined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// True for an element that holds active content: a script (in any
// namespace: an XHTML script runs in an SVG document too) or a
// foreignObject, which may hold any HTML.
bool IsActiveElement(std::string_view name) {
  // Matches the local name only, so a prefixed script is caught in any namespace.
  return EqualsIgnoringCase(name, "script") || EqualsIgnoringCase(name, "foreignObject");
}

// True for an attribute value that is a javascript: URL (also inside an
// animation's list of values), however spaced and cased.
bool HoldsScriptUrl(std::string_view value) {
  // Drops every space and control byte before lowercasing, so 'Java Script :' split by tabs or
  // line feeds still yields 'javascript:'. A match anywhere counts, which catches one entry in a
  // values list.
  std::string plain;
  for (const char c : value)
    if (static_cast<unsigned char>(c) > 0x20) plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain.find("javascript:") != std::string::npos;
}

// What the content of a file is written as; refusals say why.
struct Writer {
  // Collects markup in document order. Once refusal is set, Children visits no further siblings at
  // any depth, and the caller discards out.
  std::string out;
  std::string refusal;
  bool styled = false;  // the content has a style sheet
  std::vector<std::string>* removed = nullptr;  // the active content left out

  // Records each distinct removal once, in first-seen order; does nothing when no list is
  // attached.
  void Removed(std::string what) {
    if (removed != nullptr && std::find(removed->begin(), removed->end(), what) == removed->end())
      removed->push_back(std::move(what));
  }

  // Gives prefix:local when the namespace has a prefix, and the bare local name for a default or
  // absent namespace.
  static std::string QName(const xmlNs* ns, const xmlChar* name) {
    std::string qualified;
    if (ns != nullptr && ns->prefix != nullptr) {
      qualified = View(ns->prefix);
      qualified += ':';
    }
    qualified += View(name);
    return qualified;
  }

  // Writes the whole chain from ns onward, so a caller wanting one declaration must cut next.
  void Namespaces(const xmlNs* ns) {
    for (; ns != nullptr; ns = ns->next) {
      out += ns->prefix ? " xmlns:" + std::string(View(ns->prefix)) : std::string(" xmlns");
      out += "=\"";
      PutEscaped(out, View(ns->href), true);
      out += '"';
    }
  }

  void Attribute(const xmlAttr* attribute) {
    const std::string_view name = View(attribute->name);
    // Any name of three or more characters starting with 'on' in any case is taken as an event
    // handler and dropped with its value.
    if (name.size() > 2 && EqualsIgnoringCase(name.substr(0, 2), "on")) {
      Removed(std::string(name));
      return;
    }
    // xmlNodeGetContent resolves the references in the value into a copy, which is freed once
    // marked.
    xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    const std::string value = MarkedValue(attribute, View(raw));
    xmlFree(raw);
    // Tests the marked value, which is exactly what would be written.
    if (HoldsScriptUrl(value)) {
      Removed("javascript: URL in " + std::string(name));
      return;
    }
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

  // CDATA is written as escaped text, so sections do not survive as such; comments and processing
  // instructions are copied unescaped.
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
      // An entity reference left in the tree cannot be written so that it still resolves, so the
      // whole file is refused.
      case XML_ENTITY_REF_NODE:
        refusal = "it refers to the entity &" + std::string(View(node->name)) + "; without declaring it";
        break;
      default: break;  // nothing else belongs inside an element
    }
  }

  void Element(const xmlNode* node) {
    // The element is dropped with everything inside it.
    if (IsActiveElement(View(node->name))) {
      Removed("<" + std::string(View(node->name)) + ">");
      return;
    }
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
    // Only a style element in SVG or no namespace counts as a sheet. Child elements inside it are
    // not written, and it is marked in scoped mode, which ParseSymbol pairs with the scope class
    // it puts on the root group.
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

}  // namespace

// Stops at the first problem, writing the reason into error, which must not be null. The checks
// run in order: a known non-SVG signature, XML that ParseXml rejects, no root, a root other than
// svg in SVG, an unusable or oversized size, then an entity refusal from the Writer.
std::optional<SymbolFile> ParseSymbol(const std::string& name, const std::string& text, std::string* error) {
  if (const std::string kind = NotSvgKind(text); !kind.empty()) {
    *error = "it is " + kind + "; " + kSymbolIsSvg;
    return std::nullopt;
  }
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
  // Finds only an unprefixed root attribute. It returns the resolved text, or nullopt when absent,
  // so an empty attribute differs from a missing one.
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
  // A width ParsePoints cannot read, such as a percentage, counts as missing, and the viewBox then
  // decides.
  double width = widthText ? ParsePoints(*widthText).value_or(kNone) : kNone;
  double height = heightText ? ParsePoints(*heightText).value_or(kNone) : kNone;
  const bool hasWidth = !std::isnan(width);
  const bool hasHeight = !std::isnan(height);
  if (const auto viewBoxText = rootAttribute("viewBox")) {
    const auto box = ParseViewBox(*viewBoxText);
    // The negated comparisons also reject NaN sizes.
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
    // A length that parsed but is zero or negative is refused, not ignored.
    if ((hasWidth && !(width > 0)) || (hasHeight && !(height > 0))) {
      *error = "its width \"" + widthText.value_or("") + "\" or height \"" + heightText.value_or("") +
               "\" is not above 0";
      return std::nullopt;
    }
    // A missing side follows the viewBox's ratio: width 100 with viewBox 0 0 50 25 gives height
    // 100 * 25 / 50 = 50.
    if (hasWidth && !hasHeight) height = width * h / w;
    if (hasHeight && !hasWidth) width = height * w / h;
    if ((hasWidth || hasHeight) && !(FitsReal(width) && FitsReal(height))) {
      *error = kTooLarge;
      return std::nullopt;
    }
    // With a size, the bounds are 0..width across and -height..0 up, and PlaceViewBox maps viewBox
    // units into that box.
    if (hasWidth || hasHeight) {
      placement = PlaceViewBox(*box, width, height, rootAttribute("preserveAspectRatio").value_or(""));
      symbol.bounds = {0, static_cast<Real>(-height), static_cast<Real>(width), 0};
    } else {
      symbol.bounds = {static_cast<Real>(x), static_cast<Real>(-(y + h)), static_cast<Real>(x + w),
                       static_cast<Real>(-y)};
    }
  } else {
    // Without a viewBox, neither length can be derived from the other, so both are required.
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
    // User units are px here, so a uniform kPointsPerPx scale with no offset suffices.
    placement = Placement{kPointsPerPx, kPointsPerPx, 0, 0};  // the file's own units are px
    symbol.bounds = {0, static_cast<Real>(-height), static_cast<Real>(width), 0};
  }
  // The document keeps sizes in single precision: a size it cannot hold
  // (beyond about 3.4e38, or so small that it becomes 0) is refused rather
  // than becoming an infinite or empty symbol; so is a scale to points that
  // a picture could not write.
  const sim::Bounds& b = symbol.bounds;
  // Sums and differences are checked too, because corners that fit can still overflow in left +
  // right or a side length.
  const bool fits = std::isfinite(b.left) &&
                    std::isfinite(b.right) && std::isfinite(b.bottom) && std::isfinite(b.top) &&
                    b.right > b.left && b.top > b.bottom && std::isfinite(b.right - b.left) &&
                    std::isfinite(b.top - b.bottom) && std::isfinite(b.left + b.right) &&
                    std::isfinite(b.bottom + b.top);
  // A scale that rounds to 0 in Real would collapse the drawing, so it is refused like an
  // overflow.
  const bool scales = !placement || (FitsReal(placement->sx) && FitsReal(placement->sy) &&
                                     FitsReal(placement->tx) && FitsReal(placement->ty) &&
                                     static_cast<Real>(placement->sx) != 0 && static_cast<Real>(placement->sy) != 0);
  if (!fits || !scales) {
    *error = kTooLarge;
    return std::nullopt;
  }

  // Only the root's children are written; the groups built below stand in for the root element.
  Writer content;
  content.removed = &symbol.removed;
  content.Children(root);
  if (!content.refusal.empty()) {
    *error = content.refusal;
    return std::nullopt;
  }

  // What the content inherits from the root: its namespaces (the picture
  // declares the SVG and XLink ones itself) and presentation attributes
  // (editors' own data, in their namespaces, stays behind).
  Writer carried;
  carried.removed = &symbol.removed;
  // The default namespace and the XLink declaration are skipped. Each other declaration is copied
  // with next cut, so Namespaces writes only that one.
  for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next) {
    if (ns->prefix == nullptr) continue;
    if (View(ns->prefix) == "xlink" && View(ns->href) == kXlinkNamespace) continue;
    xmlNs one = *ns;
    one.next = nullptr;
    carried.Namespaces(&one);
  }
  std::string classes;  // the root's, and the scope of the content's style sheets
  for (const xmlAttr* attribute = root->properties; attribute != nullptr; attribute = attribute->next) {
    // Namespaced attributes survive only under the xml prefix. Unprefixed ones survive unless they
    // belong to the viewport, like the size and viewBox, which the bounds and transform already
    // express.
    if (attribute->ns != nullptr ? View(attribute->ns->prefix) != "xml" : IsViewportAttribute(View(attribute->name)))
      continue;
    // Class is held back so the scope class can join the same attribute.
    if (attribute->ns == nullptr && View(attribute->name) == "class") {
      xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
      classes = MarkedValue(attribute, View(raw));
      xmlFree(raw);
      continue;
    }
    carried.Attribute(attribute);
  }
  // Scoped sheets select on the marked scope class, so the content's group must carry it whenever
  // any sheet was found.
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
  // A group is added only when something was carried. The placement group is outermost, so its
  // matrix applies after the root's own transform.
  std::string artwork = carried.out.empty() ? std::move(content.out) : "<g" + carried.out + ">" + content.out + "</g>";
  if (placement) {
    const Placement& p = *placement;
    // matrix with b = c = 0 scales by sx, sy and then shifts by tx, ty.
    artwork = "<g transform=\"matrix(" + NumberText(p.sx) + " 0 0 " + NumberText(p.sy) + " " + NumberText(p.tx) +
              " " + NumberText(p.ty) + ")\">" + artwork + "</g>";
  }
  symbol.artwork = std::move(artwork);
  return symbol;
}

#endif

}  // namespace app
