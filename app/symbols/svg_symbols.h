// The user's own symbols: SVG files read into symbols of the document.
//
// A file of one drawing becomes one symbol, named after the file (without
// folder and extension). A symbol library, a file whose root or <defs>
// hold <symbol> elements (as drawing programs keep symbols), becomes one
// symbol for each of them, in document order, named by its <title> or else
// its id. Each is drawn alone, as a file of its own: the root's
// presentation attributes, the file's style sheets and what it refers to
// elsewhere in the file (a gradient in the file's <defs>, another symbol)
// go with it, and its size is its viewBox (at its width and height, in the
// file's units), or without one the box of its ink (see symbol_ink.h).
// A library gives at most 10000 symbols, and its symbols so drawn come to
// at most 256 MiB of text (a file of many symbols that all use one large
// drawing is refused rather than copied for each).
//
// Size, in points (1 in = 72 pt, 1 px = 0.75 pt):
//   - width and height (in px, pt, pc, mm, cm or in; a number alone is px)
//     give the symbol's size, and its artwork is wrapped in a <g transform>
//     that takes the viewBox (or, without one, the file's own px units) to
//     that size, placed as the root's preserveAspectRatio says;
//   - a viewBox with only one of them takes the other from its proportions;
//   - a viewBox alone: its units are points, and the artwork stays as drawn.
// The bounds of a symbol sized by width and height are (0, -height, width, 0).
//
// Content: the file is parsed with its internal entities expanded (within
// libxml2's limits on amplification, so an "entity bomb" is refused; external
// entities are never loaded), and the markup inside the root <svg> element is
// written again from the parsed tree. What the markup inherits from the root
// (presentation attributes, namespace declarations) goes to a <g> around it.
// Every name the artwork defines or refers to gets sim::kIdMark in front, so
// that each copy written gets names of its own:
//   - id attributes, and class attributes' class names;
//   - references: url(#name) in any attribute and in style sheets, and
//     href / xlink:href values "#name";
//   - the class (.name) and id (#name) selectors of its <style> sheets.
// Active content never comes through: <script> and <foreignObject> elements
// (with what they hold), event attributes (on...), and attributes whose
// value is a javascript: URL are left out, and the symbol lists what was
// removed, for a warning.
// Every selector of those sheets is also scoped to the symbol: the group
// around the content gets the class MARK"quillane-symbol", and "rect" becomes
// ".MARKquillane-symbol rect", so that no rule reaches another symbol's art.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/document.h"

namespace app {

// Whether this build reads SVG files (it needs libxml2).
extern const bool kCanReadSvg;

struct SymbolFile {
  std::string name;
  std::string artwork;
  sim::Bounds bounds;  // y up, in points
  // The active content left out, once each: "<script>", "<foreignObject>",
  // "onclick", "javascript: URL in href".
  std::vector<std::string> removed;
};

// What a file that is no SVG file is, from its first bytes ("a PNG image",
// "a PDF document", ...), or empty.
std::string NotSvgKind(std::string_view text);
// What a person who gave such a file is told after its kind.
inline constexpr const char* kSymbolIsSvg = "a symbol is an SVG file (export it as SVG from your drawing program)";

// The largest symbol file read.
constexpr size_t kMaxSymbolFileBytes = 64 * 1024 * 1024;

// The warning for a symbol that lost active content ("" for none):
// "removed what could run in a browser: <script>, onclick".
inline std::string RemovedWarning(const SymbolFile& symbol) {
  std::string warning;
  for (const std::string& what : symbol.removed) warning += (warning.empty() ? "" : ", ") + what;
  return warning.empty() ? warning : "removed what could run in a browser: " + warning;
}

// Reads the symbols of one file: "FILE.svg", or "FILE.svg#ID" for the one
// symbol of a library with that id. Nothing, with "FILE: reason" in *error
// (or "FILE is a PNG image; ..." for an image or PDF), for a file that is
// missing, unreadable, not a regular file (a device, a pipe), larger than
// kMaxSymbolFileBytes, not well-formed XML (or not UTF-8 where it says so),
// not SVG, without a size, or with a size beyond single precision; for a
// library symbol that cannot be read; for an ID the library has not (the
// message lists some of the ids it has).
std::optional<std::vector<SymbolFile>> ReadSymbolFiles(const std::string& path, std::string* error);

// The symbols of a file's text already in memory: name is the file's
// symbol name (for a file of one drawing) and what the messages call it;
// id, when not empty, takes the one library symbol with that id.
std::optional<std::vector<SymbolFile>> ParseSymbols(const std::string& name, const std::string& text,
                                                    const std::string& id, std::string* error);

// One drawing read into one symbol, whatever <symbol>s it holds.
std::optional<SymbolFile> ParseSymbol(const std::string& name, const std::string& text, std::string* error);

// The largest --symbol-size, in points: the largest page side drawing
// programs offer (about 5.8 m).
constexpr double kMaxSymbolSize = 16383;

// The symbol scaled, proportions kept, so that it fits a square of `size`
// points: its longer side becomes `size`. Its artwork goes into a
// <g transform="scale(...)">.
SymbolFile FitSymbol(const SymbolFile& symbol, double size);

// Replaces everything in the document with these symbols, in order, and one
// layer "Layer 1" that receives new art; the first symbol is selected in
// the palette. Marks the start of a use, so none of it can be undone.
void LoadSymbols(sim::Document& document, const std::vector<SymbolFile>& symbols);

}  // namespace app
