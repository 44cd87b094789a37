#include "app/symbols/symbol_xml.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "app/symbols/symbol_lengths.h"

namespace app::symbol_xml {
namespace {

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
  if (parser->myDoc != nullptr && parser->myDoc->intSubset != nullptr) {
    // In the order of their declarations, so that the entity named is the
    // same in every build (the entities' hash table has no set order).
    EntitySizes sizes{parser->myDoc, notes->allowed, {}, {}};
    for (const xmlNode* node = parser->myDoc->intSubset->children; node != nullptr && notes->entityProblem.empty();
         node = node->next) {
      if (node->type != XML_ENTITY_DECL) continue;
      const auto* entity = reinterpret_cast<const xmlEntity*>(node);
      if (entity->etype == XML_INTERNAL_PARAMETER_ENTITY || entity->etype == XML_EXTERNAL_PARAMETER_ENTITY) continue;
      const auto size = sizes.Of(entity);
      if (!size)
        notes->entityProblem = "its entity &" + std::string(View(entity->name)) + "; refers to itself";
      else if (*size > sizes.cap)
        notes->entityProblem = "its entities expand beyond the limit (an entity bomb?): &" +
                               std::string(View(entity->name)) + "; alone would exceed " +
                               std::to_string(sizes.cap >> 20) + " MiB";
    }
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
  // The file is refused at its first error: nothing after it is read. (After
  // an error libxml2 would go on through the file, expanding entities in
  // attribute values that nothing counts; a crafted file kept it busy for
  // seconds.)
  xmlStopParser(parser);
}

struct ParserFree {
  void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

}  // namespace

Document ParseXml(const std::string& text, std::string* error) {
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
  Document document(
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

std::string ValueOf(const xmlAttr* attribute) {
  xmlChar* raw = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
  std::string value(View(raw));
  xmlFree(raw);
  return value;
}

void AddReferences(const xmlNode* node, std::vector<std::string>& names) {
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    const std::string value = ValueOf(attribute);
    const std::string_view trimmed = symbol_lengths::Trimmed(value);
    if (View(attribute->name) == "href" && trimmed.size() > 1 && trimmed[0] == '#')
      names.emplace_back(trimmed.substr(1));
    for (size_t at = value.find("url("); at != std::string::npos; at = value.find("url(", at + 4)) {
      size_t start = at + 4;
      while (start < value.size() && (value[start] == ' ' || value[start] == '"' || value[start] == '\'')) ++start;
      if (start >= value.size() || value[start] != '#') continue;
      size_t end = value.find_first_of(")\"' ", start);
      if (end == std::string::npos) end = value.size();
      names.push_back(value.substr(start + 1, end - start - 1));
    }
  }
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (child->type == XML_ELEMENT_NODE) AddReferences(child, names);
}

bool Contains(const xmlNode* outer, const xmlNode* node) {
  for (; node != nullptr; node = node->parent)
    if (node == outer) return true;
  return false;
}

void CollectStyleSheets(xmlNode* node, std::vector<xmlNode*>& sheets) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (View(child->name) == "style" && (child->ns == nullptr || View(child->ns->href) == kSvgNamespace)) {
      sheets.push_back(child);
      continue;
    }
    CollectStyleSheets(child, sheets);
  }
}

bool IsViewportAttribute(std::string_view name) {
  return name == "width" || name == "height" || name == "viewBox" || name == "preserveAspectRatio" || name == "x" ||
         name == "y" || name == "id" || name == "version" || name == "baseProfile";
}

bool IsSymbolGeometry(std::string_view name) {
  return IsViewportAttribute(name) || name == "refX" || name == "refY" || name == "transform";
}

Document NewDrawingLike(const xmlNode* root, xmlNode** svg, xmlNs** svgNs) {
  const auto x = [](const char* text) { return reinterpret_cast<const xmlChar*>(text); };
  Document drawing(xmlNewDoc(x("1.0")));
  *svg = xmlNewDocNode(drawing.get(), nullptr, x("svg"), nullptr);
  xmlDocSetRootElement(drawing.get(), *svg);
  *svgNs = xmlNewNs(*svg, x("http://www.w3.org/2000/svg"), nullptr);
  xmlSetNs(*svg, *svgNs);
  xmlNewNs(*svg, x("http://www.w3.org/1999/xlink"), x("xlink"));
  for (const xmlNs* ns = root->nsDef; ns != nullptr; ns = ns->next)
    if (ns->prefix != nullptr && View(ns->prefix) != "xlink" && View(ns->prefix) != "xml")
      xmlNewNs(*svg, ns->href, ns->prefix);
  // What the root gives the content by inheritance.
  for (const xmlAttr* attribute = root->properties; attribute != nullptr; attribute = attribute->next)
    if (attribute->ns == nullptr && !IsViewportAttribute(View(attribute->name)))
      xmlSetProp(*svg, attribute->name, x(ValueOf(attribute).c_str()));
  return drawing;
}

std::string Dump(xmlDoc* document) {
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpMemory(document, &buffer, &size);
  std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size > 0 ? size : 0));
  xmlFree(buffer);
  return text;
}

}  // namespace app::symbol_xml
