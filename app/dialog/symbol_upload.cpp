/*
 * Turns an uploaded symbol file into symbols of the document. NameUpload derives the file name and
 * the one-drawing symbol name, ReadUpload parses the text with that name and fits each symbol, and
 * AddSymbols appends the result to the document, selects the first and builds both the person's
 * message and the reply's JSON.
 */
#include "app/dialog/symbol_upload.h"

#include <nlohmann/json.hpp>

#include "app/dialog/page_state.h"
#include "sim/utf8_text.h"

namespace app::dialog {

UploadName NameUpload(const std::string& fileName) {
  UploadName name{fileName.empty() ? "symbol.svg" : fileName, ""};
  // Both separators are looked for, so "C:\art\leaf.svg" and "art/leaf.svg" both become
  // "leaf.svg".
  const size_t slash = name.file.find_last_of("/\\");
  if (slash != std::string::npos) name.file = name.file.substr(slash + 1);
  name.stem = name.file;
  const size_t dot = name.stem.find_last_of('.');
  // `dot > 0` keeps a name that only starts with a dot whole: ".svg" stays ".svg", while
  // "leaf.svg" gives "leaf".
  if (dot != std::string::npos && dot > 0) name.stem = name.stem.substr(0, dot);
  return name;
}

std::optional<std::vector<SymbolFile>> ReadUpload(const std::string& stem, const std::string& text, double symbolSize,
                                                  std::string* error) {
  auto symbols = ParseSymbols(stem, text, "", error);
  // A size of 0 or below leaves every symbol as drawn; a failed parse returns nothing, with *error
  // from ParseSymbols.
  if (symbols && symbolSize > 0)
    for (SymbolFile& symbol : *symbols) symbol = FitSymbol(symbol, symbolSize);
  return symbols;
}

SymbolsAdded AddSymbols(sim::Document& document, const std::string& file, const std::vector<SymbolFile>& symbols) {
  // A library's symbols all come in; the first of them is selected.
  uint32_t first = 0;
  std::string warning;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const SymbolFile& symbol = symbols[i];
    const uint32_t index = document.AddSymbol(symbol.name, symbol.artwork, symbol.bounds);
    // The index is the one the document gives, so the first symbol's index follows those the
    // document already has.
    if (i == 0) first = index;
    if (const std::string removed = RemovedWarning(symbol); !removed.empty())
      warning += (warning.empty() ? "" : "; ") + (symbols.size() > 1 ? symbol.name + ": " : "") + removed;
  }
  document.SelectSymbol(static_cast<int32_t>(first));
  const std::string added = symbols.size() == 1 ? "symbol \"" + symbols[0].name + "\" added and selected"
                                                : std::to_string(symbols.size()) + " symbols of " + file +
                                                      " added, \"" + symbols[0].name + "\" selected";
  nlohmann::json answer = {{"symbol", first}};
  if (symbols.size() > 1) answer["symbols"] = symbols.size();
  if (!warning.empty()) answer["warning"] = sim::ValidUtf8(warning);
  return {added + (warning.empty() ? "" : "; " + warning), JsonText(answer)};
}

}  // namespace app::dialog
