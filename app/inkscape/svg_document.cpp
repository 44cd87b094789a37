#include "app/inkscape/svg_document.h"

#include <cctype>

#include "app/symbols/symbol_lengths.h"

namespace app::inkscape {

namespace {

using symbol_xml::View;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool InSvg(const xmlNode* node) { return node->ns != nullptr && View(node->ns->href) == kSvgNamespace; }

// Where the root's start tag ends and its end tag starts, found in the text
// itself: past the XML declaration, comments, processing instructions and
// the document type (with its internal subset), the first tag is the
// root's. The text is well-formed (libxml2 read it), so quoted attribute
// values are the only place a '>' can hide.
bool FindRootTags(std::string_view text, std::string_view name, size_t* tagEnd, size_t* endTag) {
  size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  const auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    i = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
    } else if (text.substr(i, 2) == "<?") {
      skipPast("?>");
    } else if (text.substr(i, 4) == "<!--") {
      skipPast("-->");
    } else if (text.substr(i, 2) == "<!") {
      // <!DOCTYPE ...>, with an internal subset in brackets that may hold
      // quoted text and comments of its own.
      int depth = 0;
      for (i += 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
          const size_t close = text.find(c, i + 1);
          if (close == std::string_view::npos) return false;
          i = close;
        } else if (text.substr(i, 4) == "<!--") {
          const size_t close = text.find("-->", i);
          if (close == std::string_view::npos) return false;
          i = close + 2;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          break;
        }
      }
      ++i;
    } else {
      break;
    }
  }
  if (text.substr(i, 1 + name.size()) != std::string("<") + std::string(name)) return false;
  for (i += 1 + name.size(); i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const size_t close = text.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '>') {
      break;
    }
  }
  if (i >= text.size() || text[i - 1] == '/') return false;  // no content: no symbols either
  *tagEnd = i;
  // The end tag is the last markup before what may follow the root: blanks,
  // comments (which cannot hold "--", so the last "<!--" starts the last
  // one) and processing instructions.
  size_t end = text.size();
  for (;;) {
    while (end > i && IsBlank(text[end - 1])) --end;
    const std::string_view before = text.substr(0, end);
    size_t start = std::string_view::npos;
    if (before.size() >= 3 && before.substr(before.size() - 3) == "-->") start = before.rfind("<!--");
    else if (before.size() >= 2 && before.substr(before.size() - 2) == "?>") start = before.rfind("<?");
    if (start == std::string_view::npos || start <= i) break;
    end = start;
  }
  const std::string close = "</" + std::string(name);
  const size_t at = text.substr(0, end).rfind(close);
  if (at == std::string_view::npos || at <= i || end == 0 || text[end - 1] != '>') return false;
  for (size_t j = at + close.size(); j + 1 < end; ++j)
    if (!IsBlank(text[j])) return false;
  *endTag = at;
  return true;
}

// A length of the root in points: an absolute length, or nothing.
std::optional<double> PointsOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto points = symbol_lengths::ParsePoints(*text);
  if (!points || !(*points > 0)) return std::nullopt;
  return points;
}

PageFrame PageOf(const xmlNode* root) {
  PageFrame page;
  const std::optional<double> width = PointsOf(AttributeOf(root, "width"));
  const std::optional<double> height = PointsOf(AttributeOf(root, "height"));
  std::optional<std::array<double, 4>> box;
  if (const auto text = AttributeOf(root, "viewBox")) box = symbol_lengths::ParseViewBox(*text);
  if (box && (*box)[2] > 0 && (*box)[3] > 0) {
    const auto [x, y, w, h] = *box;
    // A size the root does not give is the viewBox's in px, or follows the
    // other side's proportions.
    double widthPoints = w * symbol_lengths::kPointsPerPx, heightPoints = h * symbol_lengths::kPointsPerPx;
    if (width && height) {
      widthPoints = *width;
      heightPoints = *height;
    } else if (width) {
      widthPoints = *width;
      heightPoints = *width * h / w;
    } else if (height) {
      heightPoints = *height;
      widthPoints = *height * w / h;
    }
    page = {x, y, w, h, w / widthPoints, h / heightPoints};
  } else {
    const double perPoint = 1 / symbol_lengths::kPointsPerPx;
    page = {0, 0, width.value_or(0) * perPoint, height.value_or(0) * perPoint, perPoint, perPoint};
  }
  return page;
}

void Walk(xmlNode* node, SvgDocument& document) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (const auto id = AttributeOf(child, "id")) document.ids.emplace(*id, child);
    // A symbol without an id cannot be shown by a <use>: it is left out.
    if (InSvg(child) && View(child->name) == "symbol" && AttributeOf(child, "id")) document.symbols.push_back(child);
    Walk(child, document);
  }
}

}  // namespace

std::optional<std::string> AttributeOf(const xmlNode* node, const char* name) {
  const xmlAttr* attribute = xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr);
  if (attribute == nullptr) return std::nullopt;
  return ValueOf(attribute);
}

std::string ValueOf(const xmlAttr* attribute) {
  xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
  std::string value(View(raw));
  xmlFree(raw);
  return value;
}

std::optional<SvgDocument> ReadSvgDocument(const std::string& text, std::string* error) {
  SvgDocument document;
  document.xml = symbol_xml::ParseXml(text, error);
  if (!document.xml) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(document.xml.get());
  if (root == nullptr || View(root->name) != "svg" || !InSvg(root)) {
    *error = "it is not an SVG document";
    return std::nullopt;
  }
  for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next)
    document.rootNamespaces[std::string(View(ns->prefix))] = std::string(View(ns->href));
  document.rootName = root->ns->prefix != nullptr ? std::string(View(root->ns->prefix)) + ":svg" : "svg";
  document.page = PageOf(root);
  if (const auto id = AttributeOf(root, "id")) document.ids.emplace(*id, root);
  Walk(root, document);
  if (!FindRootTags(text, document.rootName, &document.rootTagEnd, &document.rootEndTag)) {
    *error = "its root element could not be found in the text";
    return std::nullopt;
  }
  return document;
}

int32_t SymbolOfUse(const SvgDocument& document, const std::string& id) {
  const auto found = document.ids.find(id);
  if (found == document.ids.end() || !InSvg(found->second) || View(found->second->name) != "use") return -1;
  std::string target;
  for (const xmlAttr* attribute = found->second->properties; attribute != nullptr; attribute = attribute->next)
    if (View(attribute->name) == "href") target = ValueOf(attribute);
  if (target.size() < 2 || target[0] != '#') return -1;
  const auto symbol = document.ids.find(target.substr(1));
  if (symbol == document.ids.end()) return -1;
  for (size_t i = 0; i < document.symbols.size(); ++i)
    if (document.symbols[i] == symbol->second) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace app::inkscape
