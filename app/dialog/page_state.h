// What the page is sent: the open dialogs as plain data, and the document's
// picture for large documents as a compact list of art.
#pragma once

#include <cstdint>
#include <string>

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

// A symbol's artwork as a standalone SVG image of its bounds (y down, as
// the artwork is written).
std::string SymbolSvg(const sim::Symbol& symbol);

}  // namespace app::dialog
