/*
 * Turns the simulated host's state into what the browser page reads: dialogs, symbol bounds, undo
 * and redo counts and export formats as JSON, and the document's art as packed little-endian
 * float32 records. CompactArt writes one 28-byte record per drawable art, plus the page frame
 * around all of it. CentredBounds gives the per-symbol boxes that those records' matrices place.
 * ViewArt filters a compact list against an ArtView: it keeps records whose placed boxes reach the
 * canvas and folds tiny art into a pixel grid of symbol numbers, so its size follows the canvas
 * rather than the art count. Texts pass through Utf8 and numbers through Number, so every JSON
 * value can be written.
 */
#include "app/dialog/page_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

// The browser's build has no output writers of the command (its exports go
// through web/page_api.cpp): its state lists no formats.
#if !defined(__wasi__)
#include "app/outputs/output_formats.h"
#endif
#include "record/dialog_items.h"
#include "record/param_table.h"
#include "record/value_names.h"
#include "sim/export_svg.h"
#include "sim/page_frame.h"
#include "sim/symbol_artwork.h"
#include "sim/utf8_text.h"

namespace app::dialog {
namespace {

using nlohmann::json;

// Maps each item kind to the short name the page switches on; the return after the switch covers a
// value outside the listed enumerators.
const char* KindName(sim::ItemKind kind) {
  switch (kind) {
    case sim::ItemKind::kPopupList: return "popup";
    case sim::ItemKind::kSpinEdit: return "spin";
    case sim::ItemKind::kStaticText: return "static";
    case sim::ItemKind::kCheckBox: return "check";
    case sim::ItemKind::kPushButton: return "button";
    case sim::ItemKind::kFrame: return "frame";
  }
  return "static";
}

// Text as the page can show it: bytes that are not valid UTF-8 (the
// module's texts are single-byte) are taken as Latin-1.
std::string Utf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // ASCII bytes are copied unchanged.
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // A byte at 0x80 or above starts a multi-byte sequence when DecodeUtf8 accepts one; the whole
    // sequence is copied and the loop skips past it.
    const size_t length = sim::DecodeUtf8(std::string_view(text).substr(i)).length;
    if (length > 0) {
      out.append(text, i, length);
      i += length - 1;
    } else {
      // Otherwise the byte is taken as a Latin-1 code point and written in its two-byte UTF-8
      // form: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// JSON has no NaN or infinity, so such values go out as null.
json Number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// The settings page the plug-in's dialog shows (its page popup's entry),
// or -1 for another dialog.
int32_t SettingsPage(const sim::DialogModel& dialog) {
  // Only the plug-in's parameter dialog has settings pages; any other dialog gets -1 and so no
  // help.
  if (dialog.name != kParamsDialogName) return -1;
  const sim::DialogItem* popup = dialog.Item(kItemPagePopup);
  if (popup == nullptr || popup->kind != sim::ItemKind::kPopupList) return -1;
  const int32_t page = popup->activeEntry;
  // An active entry outside 0..kPageCount-1, such as -1 when nothing is chosen, also gives -1.
  return page >= 0 && page < kPageCount ? page : -1;
}

// What the value an item of the plug-in's dialog shows does on the page,
// from the parameter table: its name as users type it (the page's own),
// its meaning there, and whether the page leaves it unused. Nothing for
// an item that shows no value of the table.
void PutHelp(json& out, int32_t itemId, int32_t page) {
  for (const ParamInfo& info : kParamInfos) {
    // Rows with item 0 or no value name show nothing in a dialog, so they never match.
    if (info.item != itemId || info.item == 0 || info.valueName == nullptr) continue;
    // A per-page row has one meaning per page, indexed by the page; other rows use their single
    // meaning at index 0.
    const int32_t element = info.perPage ? page : 0;
    const char* meaning = info.meaning[element];
    // The first matching row decides: a row with no meaning for this page leaves the item without
    // help, and the search does not go on.
    if (meaning == nullptr) return;
    // Per-page names carry the page's prefix from PagePrefix; "unused" compares the meaning with
    // the table's marker text.
    out["help"] = {{"name", std::string(info.perPage ? PagePrefix(page) : "") + info.valueName},
                   {"meaning", meaning},
                   {"unused", std::string_view(meaning) == param_table::kUnused}};
    return;
  }
}

// The compact list and the view's art are the machine's floats and
// integers as they are.
static_assert(std::endian::native == std::endian::little, "the compact list is little-endian");

}  // namespace

std::string JsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

json DialogJson(const sim::DialogModel& dialog, uint64_t serial) {
  // Worked out once per dialog; -1 means no item gets help.
  const int32_t page = SettingsPage(dialog);
  json items = json::array();
  for (const auto& from : dialog.items) {
    const sim::DialogItem& item = *from;
    // Width and height come from the rectangle's edges: left 10 and right 70 give w 60.
    json out = {{"id", item.id},
                {"kind", KindName(item.kind)},
                {"x", item.bounds.left},
                {"y", item.bounds.top},
                {"w", item.bounds.right - item.bounds.left},
                {"h", item.bounds.bottom - item.bounds.top},
                {"text", Utf8(item.text)}};
    if (item.isDefault) out["default"] = true;
    // Only spin edits and check boxes show table values, so only they are looked up.
    if (page >= 0 && (item.kind == sim::ItemKind::kSpinEdit || item.kind == sim::ItemKind::kCheckBox))
      PutHelp(out, item.id, page);
    switch (item.kind) {
      case sim::ItemKind::kSpinEdit:
        out["value"] = Number(item.value);
        out["float"] = item.isFloat;
        // Minimum and maximum are written only when the item has them, so the page can tell an
        // open range from a bounded one.
        if (item.hasMin) out["min"] = Number(item.minValue);
        if (item.hasMax) out["max"] = Number(item.maxValue);
        out["precision"] = item.precision;
        out["units"] = item.units;
        break;
      case sim::ItemKind::kCheckBox:
        out["checked"] = item.booleanValue != 0;
        break;
      case sim::ItemKind::kPopupList: {
        json entries = json::array();
        // Entry texts go out in order, so "active" indexes into this list.
        for (const auto& entry : item.entries) entries.push_back(Utf8(entry->text));
        out["entries"] = std::move(entries);
        out["active"] = item.activeEntry;
        break;
      }
      default:
        break;
    }
    items.push_back(std::move(out));
  }
  return {{"serial", serial},
          {"name", Utf8(dialog.name)},
          {"caption", Utf8(dialog.caption)},
          {"width", dialog.bounds.right - dialog.bounds.left},
          {"height", dialog.bounds.bottom - dialog.bounds.top},
          {"items", std::move(items)}};
}

json SymbolBoundsJson(const sim::Document& document) {
  json bounds = json::array();
  // The list follows document.symbols(), so a list index is a symbol index.
  for (const sim::Symbol& symbol : document.symbols()) {
    const sim::Bounds& b = symbol.bounds;
    bounds.push_back({Number(b.left), Number(b.bottom), Number(b.right), Number(b.top)});
  }
  return bounds;
}

json HistoryJson(sim::Host& host) {
  bool kept = false;
  for (const sim::FilterRecord& filter : host.filters())
    if (filter.registered && filter.parameters != nullptr && *filter.parameters != nullptr) kept = true;
  const sim::Document& document = host.document();
  return {{"undo", document.undoSteps()}, {"redo", document.redoSteps()}, {"applyAgain", kept}};
}

json FormatsJson() {
  json formats = json::array();
#if !defined(__wasi__)
  // Under __wasi__ this loop is compiled out and the list stays empty.
  for (const OutputFormat& format : OutputFormats()) {
    json entry = {{"name", format.name},
                  {"label", format.label},
                  {"extension", format.extension},
                  {"writable", format.writable}};
    // The reason is sent only for formats this build cannot write.
    if (!format.writable) entry["unwritable"] = format.unwritable;
    formats.push_back(std::move(entry));
  }
#endif
  return formats;
}

void SvgPictureSize(const sim::Document& document, double size[2]) {
  sim::PageFrame frame = sim::ArtFrame(document);
  // With no art the frame becomes all zeros, so the picture is only its margins, 2 * kSvgMargin
  // each way.
  if (frame.empty()) frame = {0, 0, 0, 0};
  size[0] = frame.right - frame.left + 2 * sim::kSvgMargin;
  // Height is top minus bottom because page y runs up.
  size[1] = frame.top - frame.bottom + 2 * sim::kSvgMargin;
}

std::vector<sim::Bounds> CentredBounds(const sim::Document& document) {
  std::vector<sim::Bounds> centred;
  for (const sim::Symbol& symbol : document.symbols())
    centred.push_back({symbol.bounds.left - symbol.centerX(), symbol.bounds.bottom - symbol.centerY(),
                       symbol.bounds.right - symbol.centerX(), symbol.bounds.top - symbol.centerY()});
  return centred;
}

std::string CompactArt(const sim::Document& document, double frame[4], size_t* count) {
  // Each symbol's bounds relative to its centre, to find the frame.
  const std::vector<sim::Bounds> local = CentredBounds(document);
  // Starting at plus or minus infinity lets the first placed corner set all four edges.
  double left = std::numeric_limits<double>::infinity(), bottom = left;
  double right = -left, top = -left;
  // Written in place: every live art has room, the art left out gives
  // its room back at the end.
  std::string out(document.liveArtCount() * 28, '\0');
  size_t records = 0;
  document.ForEachArt([&](uint32_t, uint32_t, const sim::Art& art) {
    // If the walk visits more art than liveArtCount reported, the buffer grows by 1024 records at
    // a time; the resize after the walk trims it.
    if (records * 28 == out.size()) out.resize(out.size() + 28 * 1024);
    const RealMatrix& m = art.matrix;
    // Art with any non-finite matrix entry is skipped entirely: it neither widens the frame nor
    // gets a record.
    if (!(std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
          std::isfinite(m.tx) && std::isfinite(m.ty)))
      return;
    const sim::Bounds& b = local[art.symbol];
    // All four corners of the centred box go through the matrix, since rotation or shear can put
    // any of them at an extreme. A box from -5 to 5 under an identity matrix moved to (100, 50)
    // widens the frame to 95..105 across and 45..55 up.
    for (const double x : {static_cast<double>(b.left), static_cast<double>(b.right)})
      for (const double y : {static_cast<double>(b.bottom), static_cast<double>(b.top)}) {
        const double px = m.a * x + m.c * y + m.tx, py = m.b * x + m.d * y + m.ty;
        left = std::min(left, px);
        right = std::max(right, px);
        bottom = std::min(bottom, py);
        top = std::max(top, py);
      }
    // The symbol index is stored as float32 beside the six matrix terms, so every record has the
    // same layout.
    const float record[7] = {static_cast<float>(art.symbol), m.a, m.b, m.c, m.d, m.tx, m.ty};
    std::memcpy(out.data() + records * 28, record, 28);
    ++records;
  });
  out.resize(records * 28);
  // With no records the edges would stay at plus or minus infinity; zeros are reported instead.
  if (records == 0) left = bottom = right = top = 0;
  frame[0] = left;
  frame[1] = bottom;
  frame[2] = right;
  frame[3] = top;
  *count = records;
  return out;
}

std::string ArtViewProblem(const ArtView& view) {
  // Corner, scale and canvas size are checked in that order, and the first failure's message is
  // returned.
  if (!std::isfinite(view.left) || !std::isfinite(view.top)) return "the view's corner must be finite numbers";
  if (!(std::isfinite(view.scale) && view.scale > 0)) return "the view's scale must be a number above 0";
  // Both sides must lie in 1..kMaxViewSide; a zero side would give an empty grid.
  if (view.width == 0 || view.height == 0 || view.width > kMaxViewSide || view.height > kMaxViewSide)
    return "the view's width and height must be 1 to " + std::to_string(kMaxViewSide) + " pixels";
  return "";
}

std::string ViewArt(std::string_view compact, const std::vector<sim::Bounds>& centred, const ArtView& view,
                    ViewArtCounts* counts) {
  // One record is seven float32; the head is four uint32.
  constexpr size_t kRecord = 7 * 4;
  constexpr size_t kHead = 4 * 4;
  // What the page needs of each symbol: its bounds about the centre and
  // the larger side it measures art by (at least a thousandth of a point,
  // as the page takes it); not drawn when its bounds are not numbers.
  struct Extent {
    double left, bottom, right, top, side;
    bool drawn;
  };
  std::vector<Extent> extents;
  extents.reserve(centred.size());
  for (const sim::Bounds& b : centred) {
    const double l = b.left, bo = b.bottom, r = b.right, t = b.top;
    const bool drawn = std::isfinite(l) && std::isfinite(bo) && std::isfinite(r) && std::isfinite(t);
    // The side is the larger of width and height, at least 1e-3, so a zero-sized symbol still has
    // a measurable extent.
    extents.push_back({l, bo, r, t, std::max({r - l, t - bo, 1e-3}), drawn});
  }
  // Room for the head is reserved now and filled at the end, once the counts are known.
  std::string out(kHead, '\0');
  std::vector<uint16_t> grid;
  size_t records = 0, dots = 0;
  const double s = view.scale, width = view.width, height = view.height;
  // Trailing bytes that do not make a whole record are ignored.
  const size_t total = compact.size() / kRecord;
  for (size_t i = 0; i < total; ++i) {
    const char* record = compact.data() + i * kRecord;
    float v[7];
    std::memcpy(v, record, kRecord);
    // The negated comparison also rejects a NaN index; an index at or past the symbol count is
    // skipped.
    if (!(v[0] >= 0) || v[0] >= static_cast<float>(extents.size())) continue;
    const uint32_t symbol = static_cast<uint32_t>(v[0]);
    const Extent& e = extents[symbol];
    if (!e.drawn) continue;
    const double a = v[1], b = v[2], c = v[3], d = v[4], tx = v[5], ty = v[6];
    // The centre on the canvas (pixels, y down).
    const double cx = (tx - view.left) * s, cy = (view.top - ty) * s;
    if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(a) && std::isfinite(b) && std::isfinite(c) &&
          std::isfinite(d)))
      continue;
    // The scale times the larger absolute row sum of the matrix times the side bounds the placed
    // box's larger side in pixels. With scale 0.5, an identity matrix and side 2, this gives 1,
    // below kDotPixels, so the art becomes a dot.
    const double extent = s * std::max(std::abs(a) + std::abs(c), std::abs(b) + std::abs(d)) * e.side;
    if (extent < kDotPixels) {
      // A dot counts only if its centre lies on the canvas; truncating cx and cy then picks its
      // cell.
      if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
      // The grid is allocated at the first dot, so a view without dots builds none.
      if (grid.empty()) grid.assign(static_cast<size_t>(view.width) * view.height, 0);
      uint16_t& cell = grid[static_cast<size_t>(cy) * view.width + static_cast<size_t>(cx)];
      // dots counts cells, not art: a cell hit again is overwritten, so the art processed last,
      // the topmost, keeps it.
      if (cell == 0) ++dots;
      // Adding one keeps 0 free for an empty cell; values are capped at 65535.
      cell = static_cast<uint16_t>(std::min<uint32_t>(symbol + 1, 65535));
      continue;
    }
    // The art's bounds on the canvas: its symbol's corners, placed.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const double x : {e.left, e.right})
      for (const double y : {e.bottom, e.top}) {
        // The corners are taken relative to the centre and scaled to pixels, with y negated to run
        // down as on the canvas.
        const double px = (a * x + c * y) * s, py = -(b * x + d * y) * s;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
      }
    // Art is dropped only when its placed box lies wholly left of, right of, above or below the
    // canvas; a box touching an edge is kept.
    if (cx + x1 < 0 || cx + x0 > width || cy + y1 < 0 || cy + y0 > height) continue;
    // The record is copied as received, so the page reads it like the compact list.
    out.append(record, kRecord);
    ++records;
  }
  // Width and height are reported as 0 when no grid was made.
  const uint32_t gridWidth = grid.empty() ? 0 : view.width, gridHeight = grid.empty() ? 0 : view.height;
  out.append(reinterpret_cast<const char*>(grid.data()), grid.size() * sizeof(uint16_t));
  // This pads to a multiple of four: a 16-byte head, one 28-byte record and a 3-cell grid of 6
  // bytes make 50, so two zeros are added.
  out.append((4 - out.size() % 4) % 4, '\0');
  const uint32_t head[4] = {static_cast<uint32_t>(records), gridWidth, gridHeight, static_cast<uint32_t>(dots)};
  std::memcpy(out.data(), head, kHead);
  // counts is optional; a caller passing null gets only the bytes.
  if (counts != nullptr) *counts = {records, dots};
  return out;
}

std::string SymbolSvg(const sim::Symbol& symbol) { return sim::SymbolImage(symbol, "s-"); }

}  // namespace app::dialog
