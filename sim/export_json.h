// The document as JSON, for other tools to read:
//
// {["seed":SEED,["symbolSize":PT,]
//   "parameters":{NAME:TEXT, ...},]
//  "symbols":[{"name":S,"bounds":[left,bottom,right,top]}, ...],
//  "layers":[{"name":S,"art":[{"kind":"instance"|"group","symbol":INDEX,
//             "matrix":[a,b,c,d,tx,ty],"center":[x,y]}, ...]}, ...]}
//
// Layers bottom to top, art back to front, disposed art left out. "symbol"
// is the index in "symbols"; "center" is where the centre of the symbol's
// bounds lands on the page. Every float is written as the shortest text
// that reads back as the same float (the same on every platform); minus
// zero is written -0.0 so that it is read as a float, and a value that is
// not finite is written as null. Strings are UTF-8: bytes of a name that
// are not are written as U+FFFD.
//
// With a design, the object starts with "seed" (a JSON number, the seed in
// decimal) and "parameters": an object of every value of the design, in
// its order, the name render --set takes to the value's text as --set
// takes it (both JSON strings); between them, for a design whose symbols
// were scaled to fit a square of PT points, "symbolSize" (a JSON number).
// Without a design, none of these keys is there.
// The seed is an unsigned 64-bit integer: read it as one, not as a double.
#pragma once

#include <ostream>
#include <string>

#include "sim/design.h"
#include "sim/document.h"

namespace sim {

// With a design, the output also records it (the seed and every value), so
// that it can be rendered again.
void WriteJson(const Document& document, std::ostream& out, const Design* design = nullptr);

// The "parameters" object of a design as WriteJson writes it, on one line
// ({"gap.x":"20","row:symbols":"3",...}), for other outputs that record the
// design as JSON text.
std::string DesignParametersJson(const Design& design);

// The design's symbol names as a JSON array of strings (["leaf","drop"]).
std::string DesignSymbolsJson(const Design& design);

// Writes the file whole or not at all; false with the reason in *error.
bool WriteJsonFile(const Document& document, const std::string& path, std::string* error,
                  const Design* design = nullptr);

}  // namespace sim
