// A symbol file the person gives the page (the File menu's Add symbols, or
// a file dropped on the page): its name, its symbols as `quillane render
// --symbols` reads them, and what adding them to the document tells the
// person. The same for the dialog server and the static page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/symbols/svg_symbols.h"
#include "sim/document.h"

namespace app::dialog {

// What an upload is called: the file's name without its folder
// ("symbol.svg" when the page gives none), and the symbol name of a file of
// one drawing (the name without its extension).
struct UploadName {
  std::string file;
  std::string stem;
};
UploadName NameUpload(const std::string& fileName);

// The symbols of a file's text, read as --symbols reads a file (stem names
// a file of one drawing), each fitted to a square of symbolSize points
// unless that is 0 (as drawn); nothing with the reason in *error.
std::optional<std::vector<SymbolFile>> ReadUpload(const std::string& stem, const std::string& text, double symbolSize,
                                                  std::string* error);

// What adding symbols gave: the message for the person, and the reply's
// JSON ({"symbol": the first one's index, "symbols": how many when more
// than one, "warning": active content left out}).
struct SymbolsAdded {
  std::string note;
  std::string reply;
};

// Adds the symbols read from the file called `file` to the document, after
// those it has, and selects the first of them.
SymbolsAdded AddSymbols(sim::Document& document, const std::string& file, const std::vector<SymbolFile>& symbols);

}  // namespace app::dialog
