// What the page is sent: the open dialogs as plain data, and the document's
// picture for large documents as a compact list of art.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/dialog_model.h"
#include "sim/document.h"
#include "sim/host.h"

namespace app::dialog {

// JSON text for the page. Every text the server sends is UTF-8: a byte
// that is not (a name taken from a Latin-1 file name, a header value) is
// written as U+FFFD rather than ending the session with an exception.
std::string JsonText(const nlohmann::json& value);

// A dialog as the page draws it: caption, size, and every item with its
// kind, rectangle (in dialog units, relative to the dialog), text, value,
// range, precision, units and entries. In the plug-in's own dialog, an
// item showing a value of the parameter table has its help, for the
// settings page shown: {"name", "meaning", "unused"}.
nlohmann::json DialogJson(const sim::DialogModel& dialog, uint64_t serial);

// The bounds of the document's symbols, in their order: [left, bottom,
// right, top] each, in points (y up), which the page places them with.
nlohmann::json SymbolBoundsJson(const sim::Document& document);

// What the host's Edit > Undo, Redo and Filter > Apply again can do now,
// for the page to grey out what cannot: {"undo": steps, "redo": steps,
// "applyAgain": whether the filter kept parameters from an earlier use}.
// Apply again sends the go message alone, with the kept parameters;
// before any use there are none and it would make nothing.
nlohmann::json HistoryJson(sim::Host& host);

// The formats the page exports, from the output table, in its order: each
// one's name (the menu command export-NAME), its label, its extension, and
// whether this build writes it (with the reason when it does not).
nlohmann::json FormatsJson();

// The size of the document's SVG picture in points (width, height), as
// sim::WriteSvg frames it: the art's frame with its margin.
void SvgPictureSize(const sim::Document& document, double size[2]);

// The drawable art of the document (live, with a finite matrix), bottom
// layer first, back to front: one record of seven little-endian float32
// per art (symbol index, a, b, c, d, tx, ty). *frame receives the page
// rectangle holding the art (left, bottom, right, top), *count the records.
std::string CompactArt(const sim::Document& document, double frame[4], size_t* count);

// Each symbol's bounds about its centre (left, bottom, right, top), in
// points: what the compact list's matrices place on the page.
std::vector<sim::Bounds> CentredBounds(const sim::Document& document);

// What the page shows of a large document: its canvas's pixels laid over
// the page.
struct ArtView {
  double left = 0;      // the page point (y up) at the canvas's top-left corner
  double top = 0;
  double scale = 1;     // pixels per point
  uint32_t width = 0;   // the canvas, in pixels
  uint32_t height = 0;
};

// A canvas picture of more art than this is sent by view (ViewArt): the
// page asks for what its view shows. Up to it the whole compact list goes
// with the state, once, and the page draws every zoom and pan from it
// without asking again.
constexpr size_t kArtByViewAbove = 20000;

// The largest side of a canvas the host draws for.
constexpr uint32_t kMaxViewSide = 8192;

// Why the view cannot be drawn for (numbers that are not finite, a scale
// not above zero, an empty or oversized canvas); empty when it can.
std::string ArtViewProblem(const ArtView& view);

// Art smaller than this on the canvas (pixels, its larger side) is a dot.
constexpr double kDotPixels = 1.5;

// What ViewArt sent: records of whole art, and the cells holding dots.
struct ViewArtCounts {
  size_t records = 0;
  size_t dots = 0;  // cells
};

// The compact list (see CompactArt) as the view shows it, so that the
// page gets what it draws, bounded by its pixels rather than by the count
// of art. Art whose bounds miss the canvas is left out. Art smaller than
// kDotPixels becomes a dot in a grid of the canvas's pixels: each cell
// keeps the symbol (plus one; 0 for none, 65535 for symbol 65534 and
// later) of the topmost art whose centre falls in it, and the page paints
// it in the symbol's colour. The rest is sent whole, in order. Art of a
// symbol that is not in `centred`, or whose bounds are not finite, is left
// out, as the page leaves it out.
//
// The bytes, little-endian: four uint32 (records, grid width, grid height,
// cells holding dots), the records (seven float32 each, as in the compact
// list), then the grid, row by row from the top, one uint16 per cell
// (width and height 0 and no grid when there are no dots), padded with
// zeros to a multiple of four bytes.
std::string ViewArt(std::string_view compact, const std::vector<sim::Bounds>& centred, const ArtView& view,
                    ViewArtCounts* counts = nullptr);

// A symbol's artwork as a standalone SVG image of its bounds (y down, as
// the artwork is written).
std::string SymbolSvg(const sim::Symbol& symbol);

}  // namespace app::dialog
