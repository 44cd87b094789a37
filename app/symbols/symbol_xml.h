// Reading a symbol file's XML with libxml2, within limits: internal
// entities expanded, nothing read from the network or another file, and
// entities that loop or expand beyond a cap (an entity bomb) refused
// before any of the content is read.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app::symbol_xml {

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// The file's tree, or nothing with the reason in *error.
Document ParseXml(const std::string& text, std::string* error);

// SVG's namespace.
constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// A text as libxml2 takes it.
inline const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
inline const xmlChar* X(const std::string& text) { return X(text.c_str()); }

// Text of libxml2 as a view (empty for null).
inline std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The tree walks that a symbol file's readers share: a symbol library split
// into symbols, and Inkscape's document read into its symbols.

// The text of an attribute, entities expanded.
std::string ValueOf(const xmlAttr* attribute);

// The names that an element and its descendants refer to: href="#name" and
// url(#name).
void AddReferences(const xmlNode* node, std::vector<std::string>& names);

// Whether node is outer or inside it.
bool Contains(const xmlNode* outer, const xmlNode* node);

// Every SVG <style> element below node, in document order.
void CollectStyleSheets(xmlNode* node, std::vector<xmlNode*>& sheets);

// The root's attributes that say where its viewport is; the drawing of one
// symbol sets them anew.
bool IsViewportAttribute(std::string_view name);
// A symbol's own attributes that are no presentation attributes.
bool IsSymbolGeometry(std::string_view name);

// A new document whose root <svg> carries what a file's root gives its
// content: the SVG and xlink namespaces, the file's other prefixes, and
// the root's attributes but those of its viewport. *svg: that root;
// *svgNs: its SVG namespace, for the elements added below it.
Document NewDrawingLike(const xmlNode* root, xmlNode** svg, xmlNs** svgNs);

// The document as XML text.
std::string Dump(xmlDoc* document);

}  // namespace app::symbol_xml
