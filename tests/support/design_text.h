// The document part of an exported file: the text without the design that
// quillane render records beside the document (an SVG's <metadata> and
// design namespace, a JSON file's "seed" and "parameters"), for comparing
// with exports that record none.
#pragma once

#include <regex>
#include <string>

namespace test {

inline std::string WithoutDesign(const std::string& text) {
  static const std::regex metadata("<metadata>.*?</metadata>\n?");
  static const std::regex space(" xmlns:quillane=\"urn:x-quillane:design\"");
  static const std::regex json("^\\{\"seed\":[0-9]+,\n?\"parameters\":\\{[^}]*\\},\n?");
  std::string stripped = std::regex_replace(text, metadata, "", std::regex_constants::format_first_only);
  stripped = std::regex_replace(stripped, space, "", std::regex_constants::format_first_only);
  return std::regex_replace(stripped, json, "{", std::regex_constants::format_first_only);
}

}  // namespace test
