/*
 * Builds the design behind a render from the host's stored parameters, and reads one back from an
 * SVG or JSON file. ReadDesignFile loads the bytes and ParseDesign chooses JSON or SVG by the
 * first non-blank byte, each reader compiled only when its library is present. The SVG reader
 * finds the design element under the prefix the root binds to the design namespace, first in the
 * root's metadata and then in layers' metadata, and turns its attributes and children into a
 * sim::Design. The JSON reader uses the throwing parser and the shared ReadDesignHead. DesignOf
 * goes the other way, turning each named value of the stored record, plus the fill mode, into
 * text.
 */
#include "app/outputs/design_record.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#if !defined(__wasi__)
#include <filesystem>
#endif

#include "app/session/option_text.h"
#include "record/param_block.h"
#include "record/value_names.h"
#include "sim/export_svg.h"
#include "sim/stored_record.h"

#if QUILLANE_HAVE_PUGIXML
#include <pugixml.hpp>
#endif
#if QUILLANE_HAVE_JSON_INPUT
#include <nlohmann/json.hpp>

#include "app/outputs/design_json.h"
#endif

namespace app {

namespace {

#if QUILLANE_HAVE_PUGIXML
// A recorded symbol size: a number above 0 (what it was fitted to).
std::optional<double> ParseSymbolSize(std::string_view text) {
  // from_chars must consume the whole text: "12.5" gives 12.5, "12pt" fails at 'p', "-3" and "0"
  // fail the size test, and "inf" fails isfinite.
  double size = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !(size > 0) || !std::isfinite(size))
    return std::nullopt;
  return size;
}

std::optional<uint64_t> ParseSeed(std::string_view text) {
  uint64_t seed = 0;
  // Unsigned parsing rejects "-1", an overflowing number gives result_out_of_range, and "42 "
  // fails on the trailing space.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seed;
}

// The design element under the root: <PREFIX:design> in <metadata>, where
// PREFIX is bound to the design namespace on the root.
std::optional<sim::Design> DesignFromSvg(const std::string& name, const pugi::xml_document& document,
                                         std::string* error) {
  const pugi::xml_node root = document.document_element();
  // "quillane" is kept when no xmlns attribute binds the design namespace. When several do, the
  // last one wins.
  std::string prefix = "quillane";
  for (const pugi::xml_attribute& attribute : root.attributes()) {
    const std::string attributeName = attribute.name();
    // rfind at position 0 tests for the "xmlns:" prefix, and substr(6) drops those six characters.
    if (attributeName.rfind("xmlns:", 0) == 0 && attribute.value() == sim::kDesignNamespace)
      prefix = attributeName.substr(6);
  }
  const std::string designName = prefix + ":design";
  pugi::xml_node design;
  // The first metadata child of the root that holds the design element wins.
  for (const pugi::xml_node& metadata : root.children("metadata")) {
    design = metadata.child(designName.c_str());
    if (design) break;
  }
  // A drawing program's document records each arrangement added to it on
  // the layers that hold it: the last (the one on top) is the newest.
  if (!design)
    for (const pugi::xml_node& layer : root.children("g"))
      for (const pugi::xml_node& metadata : layer.children("metadata"))
        if (const pugi::xml_node found = metadata.child(designName.c_str())) design = found;
  if (!design) {
    *error = name + ": it records no design (quillane render writes one into every SVG it makes)";
    return std::nullopt;
  }
  sim::Design result;
  // A missing seed attribute reads as empty text, which ParseSeed rejects, so the message shows
  // ''.
  const auto seed = ParseSeed(design.attribute("seed").value());
  if (!seed) {
    *error = name + ": the design's seed '" + design.attribute("seed").value() + "' is not a whole number";
    return std::nullopt;
  }
  result.seed = *seed;
  // symbol-size is optional; when it is absent, symbolSize keeps the default sim::Design gives it.
  if (const pugi::xml_attribute size = design.attribute("symbol-size")) {
    const auto parsed = ParseSymbolSize(size.value());
    if (!parsed) {
      *error = name + ": the design's symbol size '" + size.value() + "' is not a number of points above 0";
      return std::nullopt;
    }
    result.symbolSize = *parsed;
  }
  // Children are matched by the qualified name as written, so an element with another prefix for
  // the same namespace is skipped.
  const std::string valueName = prefix + ":value", symbolName = prefix + ":symbol";
  for (const pugi::xml_node& child : design.children()) {
    if (valueName == child.name()) {
      if (!child.attribute("name") || !child.attribute("value")) {
        *error = name + ": a value of the design lacks its name or its value";
        return std::nullopt;
      }
      result.values.push_back({child.attribute("name").value(), child.attribute("value").value()});
    } else if (symbolName == child.name()) {
      // selected takes the place the symbol is about to get. When several symbols are marked the
      // last wins, and when none is, the default stays.
      if (std::string_view(child.attribute("selected").value()) == "selected") result.selected = result.symbols.size();
      result.symbols.emplace_back(child.attribute("name").value());
    }
  }
  return result;
}

std::optional<sim::Design> ParseSvgDesign(const std::string& name, const std::string& text, std::string* error) {
  // The design comes right after the root's start tag: a picture of
  // millions of instances need not be read whole to find it.
  pugi::xml_document document;
  // 11 is the length of "</metadata>". Closing with "</svg>" makes the head a document of its own,
  // for example "<svg ...><metadata>...</metadata></svg>".
  const size_t end = text.find("</metadata>");
  if (end != std::string::npos) {
    const std::string head = text.substr(0, end + 11) + "</svg>";
    // When the first metadata lies inside a still-open layer, the head fails to parse. That
    // failure, or a head without a design, falls through to the full parse, and why is dropped.
    if (document.load_buffer(head.data(), head.size(), pugi::parse_default, pugi::encoding_utf8)) {
      std::string why;
      if (auto design = DesignFromSvg(name, document, &why)) return design;
    }
  }
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  // The message gives pugixml's description and the byte offset of the failure.
  if (!parsed) {
    *error = name + ": not well-formed XML (" + parsed.description() + " at byte " +
             std::to_string(parsed.offset) + ")";
    return std::nullopt;
  }
  // The root's qualified name must be exactly "svg", so a root written "svg:svg" is rejected.
  if (std::string(document.document_element().name()) != "svg") {
    *error = name + ": not an SVG picture";
    return std::nullopt;
  }
  return DesignFromSvg(name, document, error);
}
#endif

#if QUILLANE_HAVE_JSON_INPUT
std::optional<sim::Design> ParseJsonDesign(const std::string& name, const std::string& text, std::string* error) {
  using Json = nlohmann::ordered_json;
  // The art of the layers is skipped as it is read: only the design and the
  // symbols' names are kept.
  const Json::parser_callback_t skipArt = [](int depth, Json::parse_event_t event, Json& parsed) {
    return !(depth == 1 && event == Json::parse_event_t::key && parsed == "layers");
  };
  Json document;
  try {
    // Parse failures arrive as Json::exception and become the message.
    document = Json::parse(text, skipArt);
  } catch (const Json::exception& failure) {
    *error = name + ": not a JSON document (" + failure.what() + ")";
    return std::nullopt;
  }
  if (!document.is_object()) {
    *error = name + ": a JSON " + document.type_name() +
             ", not an object (quillane render writes its JSON files as objects that record the design)";
    return std::nullopt;
  }
  // Both keys must exist before ReadDesignHead indexes them on a const object.
  if (!document.contains("parameters") || !document.contains("seed")) {
    *error = name + ": it records no design (quillane render writes one into every JSON file it makes)";
    return std::nullopt;
  }
  sim::Design design;
  if (std::string why; !ReadDesignHead(document, &design, &why)) {
    *error = name + ": " + why;
    return std::nullopt;
  }
  // A "symbols" that is not an array, and entries without a string name, are ignored rather than
  // reported.
  if (document.contains("symbols") && document["symbols"].is_array())
    for (const Json& symbol : document["symbols"])
      if (symbol.is_object() && symbol.contains("name") && symbol["name"].is_string())
        design.symbols.push_back(symbol["name"].get<std::string>());
  return design;
}
#endif

}  // namespace

// When untypable is not null, each value whose text would not store back as the same slot value
// with `decimals` places is listed as "NAME=TEXT".
sim::Design DesignOf(sim::Host& host, uint64_t seed, int32_t decimals, std::vector<std::string>* untypable) {
  sim::Design design;
  design.seed = seed;
  const ParamBlock& record = sim::StoredRecord(host);
  for (const NamedValue& named : AllNamedValues()) {
    std::string text = ValueText(named, record);
    if (untypable != nullptr && !TypedValueStores(named, text, record.slot[named.Slot()], decimals))
      untypable->push_back(named.FullName() + "=" + text);
    design.values.push_back({named.FullName(), std::move(text)});
  }
  const int32_t fill = record.slot[kSlotFillMode].i;
  // An in-range fill mode becomes its trimmed text; any other value is written as its number, so
  // -1 gives "-1".
  design.values.push_back({kFillValueName, fill >= 0 && fill < kFillModeCount
                                               ? Trimmed(kFillModeTexts[fill])
                                               : std::to_string(fill)});
  for (const sim::Symbol& symbol : host.document().symbols()) design.symbols.push_back(symbol.name);
  return design;
}

std::optional<sim::Design> ParseDesign(const std::string& name, const std::string& text, std::string* error) {
  // SVG starts with '<' (after blanks); JSON with a value: an object, but
  // also an array, a text, a number, true, false or null, which are read as
  // JSON too so that the message says what they are.
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Blank-only text leaves first at npos and goes to the SVG reader. "  [1]" is read as JSON,
  // while "<svg" and "hello" go to the SVG reader, which reports the latter as not well-formed
  // XML.
  const bool json =
      first != std::string::npos && std::string_view("{[\"-0123456789tfn").find(text[first]) != std::string_view::npos;
  if (json) {
#if QUILLANE_HAVE_JSON_INPUT
    return ParseJsonDesign(name, text, error);
#else
    *error = name + ": this build of quillane cannot read JSON files (it was built without nlohmann-json)";
    return std::nullopt;
#endif
  }
#if QUILLANE_HAVE_PUGIXML
  return ParseSvgDesign(name, text, error);
#else
  *error = name + ": this build of quillane cannot read SVG files (it was built without pugixml)";
  return std::nullopt;
#endif
}

std::optional<sim::Design> ReadDesignFile(const std::string& path, std::string* error) {
#if !defined(__wasi__)  // the browser's build has no file system
  std::error_code code;
  // The folder check comes before opening and is skipped in the WASI build.
  if (std::filesystem::is_directory(path, code)) {
    *error = path + ": cannot be read: it is a folder";
    return std::nullopt;
  }
#endif
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  // The whole file is read in binary mode, byte for byte.
  const std::string text(std::istreambuf_iterator<char>(file), {});
  return ParseDesign(path, text, error);
}

}  // namespace app
