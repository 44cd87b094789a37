// The document as an SVG picture that any browser opens, looking as the
// host shows it (y up), in points (the root's width and height carry pt,
// one viewBox unit is one point):
//   - each symbol is a <symbol id="symbol-N"> in <defs>, its artwork drawn
//     centred on the origin and turned the right way up for a y-up frame;
//     the names its artwork defines and uses are prefixed "sN-";
//   - each layer is a top-level <g id="layer-N" data-name="NAME"
//     inkscape:groupmode="layer" inkscape:label="NAME"
//     transform="scale(1 -1)">, bottom layer first (paint order), which
//     drawing programs show as their layers; the transform flips its part
//     of the page;
//   - an instance is a <use> of its symbol with the instance's matrix;
//   - plain artwork is a <g> with the matrix, holding a copy of the
//     symbol's artwork whose names are prefixed "sN-cK-" (K counts the
//     copies of named artwork), so that no two copies share an id;
//   - the viewBox frames all the art with a margin.
// Art whose matrix is not finite cannot be drawn and is left out. Names
// (of symbols, layers, values) that are not UTF-8 or hold control
// characters are written with U+FFFD in their place, so the file is
// always well-formed XML.
//
// With a design, the root also declares xmlns:quillane="urn:x-quillane:design"
// and, right after the root's start tag and before <defs>, holds
//   <metadata><quillane:design seed="SEED"><quillane:value name="NAME" value="TEXT"/>...
//   <quillane:symbol name="NAME"/>...</quillane:design></metadata>
// (on one line): SEED in decimal (followed by symbol-size="PT" for a
// design whose symbols were scaled to fit PT points); one quillane:value per value of the
// design, in its order, with the name render --set takes and the value's
// text as --set takes it; then one quillane:symbol per symbol name, in
// document order. Attribute values are XML-escaped (&amp; &lt; &gt; &quot;,
// and tab, line feed and carriage return as &#9; &#10; &#13;), so an XML
// parser gives back the text exactly. Without a design there is no
// <metadata> and no xmlns:quillane.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "sim/design.h"
#include "sim/document.h"

namespace sim {

class TextSink;

// The namespace of the design recorded in <metadata>.
constexpr std::string_view kDesignNamespace = "urn:x-quillane:design";

// Space kept around the art, in points.
constexpr double kSvgMargin = 10;

// With a design, the output also records it (the seed and every value), so
// that it can be rendered again.
void WriteSvg(const Document& document, std::ostream& out, const Design* design = nullptr);

// The <metadata> element above on its own, with its line feed, for a
// document written by other means; the prefix quillane must be bound to
// kDesignNamespace where it goes. A symbol other than the first that the
// design says was selected gets selected="selected".
void WriteDesignMetadata(std::ostream& out, const Design& design);

// Text as an XML attribute value: markup characters and the blanks a parser
// would turn into spaces as references, and what XML cannot hold (bytes
// that are not UTF-8, control characters) as U+FFFD.
void WriteAttributeText(TextSink& out, std::string_view text);

// Writes the file whole or not at all; false with the reason in *error.
bool WriteSvgFile(const Document& document, const std::string& path, std::string* error,
                  const Design* design = nullptr);

}  // namespace sim
