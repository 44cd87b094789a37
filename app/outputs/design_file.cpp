/*
 * Writes and reads the design file, a JSON object holding the seed, the symbol size, the dialog's
 * values, the selected place and every symbol with its artwork, and turns an opened design back
 * into the host's document. ReadOpenedDesign looks at the first non-blank byte: '<' goes to the
 * SVG reader ParseDesign in builds with pugixml, and anything else goes to ReadJson. ReadJson
 * shares ReadDesignHead with the export reader and uses SymbolOf for each entry once any entry
 * carries artwork. OpenDesign plans the values, rebuilds the document from the file's symbols or
 * the document's matching ones, seeds the random source and runs the filter with a PlanUser
 * playing the dialog.
 */
#include "app/outputs/design_file.h"

#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/outputs/design_json.h"
#include "app/outputs/design_record.h"
#include "app/session/design_plan.h"
#include "app/session/dialog_users.h"
#include "sim/status_text.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Puts ", " between names, so {"a","b"} gives "a, b" and an empty list gives empty text.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// index counts from zero but messages count from one. Bounds must be four finite numbers with left
// <= right and bottom <= top, so [0,0,10,5] passes and [10,0,0,5] fails.
std::optional<sim::Symbol> SymbolOf(const Json& entry, size_t index, std::string* error) {
  const std::string which = "symbol " + std::to_string(index + 1);
  if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
    *error = which + " has no name";
    return std::nullopt;
  }
  sim::Symbol symbol;
  symbol.name = entry["name"].get<std::string>();
  if (!entry.contains("artwork") || !entry["artwork"].is_string()) {
    *error = "the symbol \"" + symbol.name + "\" has no artwork (a design file holds every symbol's)";
    return std::nullopt;
  }
  symbol.artwork = entry["artwork"].get<std::string>();
  // bounds is null when the key is absent, which leaves good false and reports missing bounds.
  const Json* bounds = entry.contains("bounds") ? &entry["bounds"] : nullptr;
  double sides[4] = {0, 0, 0, 0};
  bool good = bounds != nullptr && bounds->is_array() && bounds->size() == 4;
  // The loop stops at the first entry that is not a finite number, and good stays false.
  for (size_t i = 0; good && i < 4; ++i) {
    good = (*bounds)[i].is_number() && std::isfinite((*bounds)[i].get<double>());
    if (good) sides[i] = (*bounds)[i].get<double>();
  }
  if (!good || !(sides[0] <= sides[2]) || !(sides[1] <= sides[3])) {
    *error = "the symbol \"" + symbol.name + "\" has no bounds [left, bottom, right, top]";
    return std::nullopt;
  }
  using Real = decltype(symbol.bounds.left);
  symbol.bounds = {static_cast<Real>(sides[0]), static_cast<Real>(sides[1]), static_cast<Real>(sides[2]),
                   static_cast<Real>(sides[3])};
  return symbol;
}

std::optional<OpenedDesign> ReadJson(const std::string& text, std::string* error) {
  // The art of a JSON export's layers is skipped as it is read.
  const Json::parser_callback_t skipArt = [](int depth, Json::parse_event_t event, Json& parsed) {
    // Returning false for the top-level key "layers" drops that key and its value from the result,
    // so large layer art is never kept in memory.
    return !(depth == 1 && event == Json::parse_event_t::key && parsed == "layers");
  };
  // The false argument turns off exceptions, so malformed text gives a discarded value instead of
  // throwing.
  const Json file = Json::parse(text, skipArt, false);
  if (file.is_discarded()) {
    *error = "not a JSON document (it is not well-formed JSON)";
    return std::nullopt;
  }
  if (!file.is_object()) {
    *error = std::string("a JSON ") + file.type_name() + ", not a design (Save design writes an object)";
    return std::nullopt;
  }
  // ReadDesignHead indexes "seed" and "parameters" on a const object, so both must be present
  // before it runs.
  if (!file.contains("parameters") || !file.contains("seed")) {
    *error = "it records no design (no \"seed\" and \"parameters\": Save design and the exports write them)";
    return std::nullopt;
  }
  OpenedDesign opened;
  sim::Design& design = opened.design;
  if (!ReadDesignHead(file, &design, error)) return std::nullopt;
  if (file.contains("symbols")) {
    const Json& symbols = file["symbols"];
    if (!symbols.is_array()) {
      *error = "\"symbols\" is not a list";
      return std::nullopt;
    }
    // A design file holds the symbols' artwork; an export names them.
    bool artwork = false;
    // Artwork is decided across the whole list: if any entry has "artwork", every entry goes
    // through SymbolOf, so a mixed list fails at the first entry lacking it.
    for (const Json& entry : symbols) artwork = artwork || (entry.is_object() && entry.contains("artwork"));
    // Without artwork, entries that are not objects with a string name are skipped silently, so
    // design.symbols can be shorter than the list.
    for (size_t i = 0; i < symbols.size(); ++i) {
      if (artwork) {
        auto symbol = SymbolOf(symbols[i], i, error);
        if (!symbol) return std::nullopt;
        opened.symbols.push_back(std::move(*symbol));
        design.symbols.push_back(opened.symbols.back().name);
      } else if (symbols[i].is_object() && symbols[i].contains("name") && symbols[i]["name"].is_string()) {
        design.symbols.push_back(symbols[i]["name"].get<std::string>());
      }
    }
  }
  if (file.contains("selected")) {
    const Json& selected = file["selected"];
    // selected must be an unsigned integer below the symbol count. The max with 1 lets 0 pass when
    // there are no symbols. With 3 symbols, 0 to 2 pass and 3 fails.
    if (!selected.is_number_unsigned() || selected.get<uint64_t>() >= std::max<size_t>(design.symbols.size(), 1)) {
      *error = "\"selected\" is not the place of one of its symbols";
      return std::nullopt;
    }
    design.selected = static_cast<size_t>(selected.get<uint64_t>());
  }
  return opened;
}

}  // namespace

// ordered_json keeps the keys in insertion order. symbolSize is written only when above 0, and a
// repeated value name keeps only its last text in "parameters".
std::string DesignFileText(const sim::Design& design, const sim::Document& document) {
  Json file = Json::object();
  file["seed"] = design.seed;
  if (design.symbolSize > 0) file["symbolSize"] = design.symbolSize;
  Json parameters = Json::object();
  for (const sim::DesignValue& value : design.values) parameters[value.name] = value.text;
  file["parameters"] = std::move(parameters);
  file["selected"] = design.selected;
  Json symbols = Json::array();
  for (const sim::Symbol& symbol : document.symbols()) {
    const sim::Bounds& b = symbol.bounds;
    // Bounds are written in the left, bottom, right, top order that SymbolOf reads back.
    symbols.push_back({{"name", symbol.name},
                       {"bounds", {double(b.left), double(b.bottom), double(b.right), double(b.top)}},
                       {"artwork", symbol.artwork}});
  }
  file["symbols"] = std::move(symbols);
  // Bytes of a name that are not UTF-8 are written as U+FFFD.
  return file.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<OpenedDesign> ReadOpenedDesign(const std::string& name, const std::string& text, std::string* error) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    *error = name + ": the file is empty";
    return std::nullopt;
  }
  // Any first byte other than '<' is read as JSON, so a stray array or number still gets a JSON
  // message.
  if (text[first] != '<') {
    std::string why;
    auto opened = ReadJson(text, &why);
    if (!opened) *error = name + ": " + why;
    return opened;
  }
#if QUILLANE_HAVE_PUGIXML
  // An SVG export records the design and names its symbols.
  auto design = ParseDesign(name, text, error);
  if (!design) return std::nullopt;
  // An SVG export yields no symbols, which marks the design as naming its symbols only.
  return OpenedDesign{std::move(*design), {}};
#else
  *error = name + ": this page reads design files (.json, as Save design writes them); an SVG export is "
                  "read by the installed quillane command (quillane render --from)";
  return std::nullopt;
#endif
}

bool OpenDesign(sim::Host& host, const OpenedDesign& opened, sim::DialogDriver* driver, std::string* error,
                bool* replaced) {
  *replaced = false;
  const sim::Design& design = opened.design;
  auto plan = PlanOfDesign(design, error);
  // A value the dialog does not take fails here, before the document is touched.
  if (!plan) return false;
  sim::Document& document = host.document();
  std::vector<sim::Symbol> symbols = opened.symbols;
  if (symbols.empty()) {
    // A file that names its symbols only: the document must have them.
    std::vector<std::string> names;
    for (const sim::Symbol& symbol : document.symbols()) names.push_back(symbol.name);
    // Names must match the document's in the same order, so {"a","b"} against {"b","a"} fails. An
    // empty name list accepts any document.
    if (!design.symbols.empty() && design.symbols != names) {
      *error = "it was made with the symbols " + Joined(design.symbols) + ", and names them only; this document has " +
               (names.empty() ? std::string("none") : Joined(names)) +
               " (add those symbols first, or open the design file that Save design writes, which holds them)";
      return false;
    }
    // The copy is needed because Clear below removes the document's symbols.
    symbols = document.symbols();
  }
  document.Clear();
  for (const sim::Symbol& symbol : symbols) document.AddSymbol(symbol.name, symbol.artwork, symbol.bounds);
  document.SetReceivingLayer(static_cast<uint32_t>(document.AddLayer("Layer 1")));
  // An out-of-range selected place falls back to 0, and nothing is selected when there are no
  // symbols.
  if (!symbols.empty()) document.SelectSymbol(static_cast<int32_t>(design.selected < symbols.size() ? design.selected : 0));
  document.BeginUse();
  *replaced = true;

  // Seeding right before Filter makes the run draw the same random values as the render that wrote
  // the file.
  host.random().Seed(design.seed);
  PlanUser user(std::move(*plan));
  host.dialogs().SetDriver(&user);
  const Status status = host.Filter();
  // The caller's driver is restored before any result is checked, so every failure path leaves it
  // in place.
  host.dialogs().SetDriver(driver);
  // A PlanUser error is reported ahead of the filter's status.
  if (!user.error().empty()) {
    *error = user.error();
    return false;
  }
  if (status != kNoError) {
    *error = "the filter failed with status " + sim::FormatStatus(status);
    return false;
  }
  return true;
}

}  // namespace app
