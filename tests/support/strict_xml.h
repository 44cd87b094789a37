// A strict check of XML text: well-formed and namespace-well-formed as
// libxml2 reads it (no recovery, no DTD or network), the way any reader of
// an exported picture would.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string>

namespace test {

// Empty when the text is well-formed XML; otherwise libxml2's reason.
inline std::string XmlProblem(const std::string& text) {
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (parser == nullptr) return "no parser";
  xmlDocPtr document = xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::string problem;
  if (document == nullptr || !parser->wellFormed || !parser->nsWellFormed) {
    const xmlError* error = xmlCtxtGetLastError(parser);
    problem = error != nullptr && error->message != nullptr ? error->message : "not well-formed";
    if (error != nullptr) problem += " (line " + std::to_string(error->line) + ")";
  }
  xmlFreeDoc(document);
  xmlFreeParserCtxt(parser);
  return problem;
}

}  // namespace test
