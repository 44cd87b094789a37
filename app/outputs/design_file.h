// The design file: everything that reproduces a design on its own, the
// seed, the symbol size, every value of the dialog and the document's
// symbols with their artwork. It is a JSON object in the shape of the
// JSON export's head, which quillane render --from reads:
//
// {"seed":SEED,["symbolSize":PT,]"parameters":{NAME:TEXT, ...},
//  "selected":INDEX,
//  "symbols":[{"name":S,"bounds":[left,bottom,right,top],"artwork":SVG}, ...]}
//
// It is read with the non-throwing JSON parser, so that the browser's
// build (which has no exceptions) reads it as the command does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/design.h"
#include "sim/document.h"
#include "sim/host.h"

namespace app {

// The suggested name of a design file.
constexpr const char* kDesignFileName = "quillane-design.json";

// The design file of this design and the document's symbols.
std::string DesignFileText(const sim::Design& design, const sim::Document& document);

// A design as a file gives it: the design, and the symbols' artwork when
// the file holds it (a design file); a JSON export or an SVG export names
// its symbols only.
struct OpenedDesign {
  sim::Design design;
  std::vector<sim::Symbol> symbols;  // empty: the file names the symbols only
};

// Reads a design file, a JSON export or (in a build that reads SVG) an SVG
// export. Nothing, with "NAME: reason" in *error, for anything else.
std::optional<OpenedDesign> ReadOpenedDesign(const std::string& name, const std::string& text, std::string* error);

// Makes the host's document that design: its symbols (the file's, or the
// document's own when the file names the same), one layer, the design's
// symbol selected, and the arrangement made by the filter with the
// design's values entered into its dialog, right after its seed, as
// quillane render makes it. The arrangement is one step Undo takes back;
// the document before it is gone, as when a file is opened. While the
// filter runs, the dialog is played by the design's own user; `driver` is
// the host's driver again afterwards. False, with the reason, when a
// value is not one of the dialog's or the document's symbols do not match
// a file that only names them (nothing changed then: *replaced is false),
// or when the filter does not make the arrangement (the document then
// holds the design's symbols alone: *replaced is true).
bool OpenDesign(sim::Host& host, const OpenedDesign& opened, sim::DialogDriver* driver, std::string* error,
                bool* replaced);

}  // namespace app
