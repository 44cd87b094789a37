// Reading a symbol file's XML with libxml2, within limits: internal
// entities expanded, nothing read from the network or another file, and
// entities that loop or expand beyond a cap (an entity bomb) refused
// before any of the content is read.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>

namespace app::symbol_xml {

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// The file's tree, or nothing with the reason in *error.
Document ParseXml(const std::string& text, std::string* error);

// Text of libxml2 as a view (empty for null).
inline std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

}  // namespace app::symbol_xml
