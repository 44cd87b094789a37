// What every slot of the parameter record holds: one row per parameter,
// with everything known about it. The record's defaults, the preset reset,
// the dialog's ranges, the names users type and the descriptions that
// `quillane params` prints all come from this table.
//
// The rows of the dialog's values come first, in the order the dialog lists
// them; the record's other parameters follow.
#pragma once

#include <cstdint>
#include <string_view>

#include "api/types.h"
#include "record/dialog_items.h"
#include "record/param_block.h"

// How a parameter's slots are read.
enum class ParamKind : uint8_t {
  Int,          // 32-bit signed integer
  Float,        // IEEE single precision
  Bool,         // 32-bit integer, written 0 or 1, on when non-zero
  EntryId,      // id of a popup entry; entryTexts lists the entries
  PluginIdent,  // the plug-in reference (its low 32 bits on a 64-bit host)
};

// Element p of a per-page parameter is page p's value.
constexpr int32_t kPageCount = kSettingsPageCount;

struct ParamInfo {
  // --- in the record ---
  const char* name;          // lower-case slot name, e.g. "gapX"
  int32_t firstSlot;
  int32_t slotCount;         // 3 for a per-page parameter, 4 for dialogBounds, else 1
  ParamKind kind;
  bool perPage;              // the value for page p is slot firstSlot + p
  bool writtenAtCreation;    // WriteParamDefaults writes it
  ParamSlot defaults[kPageCount];  // per element (only [0] when not per page)
  const char* const* entryTexts;   // EntryId parameters: the popup's entries
  int32_t entryCount;
  // Bit p set: choosing a preset puts element p back to its default first;
  // clear, the preset reset keeps what the user had.
  uint8_t presetResets;

  // --- in the dialog (item 0: a slot the user never sees as a value) ---
  const char* valueName;     // what users type, e.g. "gap.x" ("layer:gap.x" on page 1)
  int32_t item;              // the spin edit or check box that shows it
  int32_t minimum[kPageCount];  // spin edits: the range on each page
  int32_t maximum[kPageCount];
  const char* meaning[kPageCount];  // what the value does on each page
};

namespace param_table {

constexpr ParamSlot I(int32_t value) { return ParamSlot{.i = value}; }
constexpr ParamSlot F(float value) { return ParamSlot{.f = value}; }

constexpr uint8_t kAllPages = 0b111;
constexpr uint8_t kRowPageOnly = 0b100;  // the reset keeps the Headline and Layer values
constexpr const char* kUnused = "kept, not used";

// A value of the dialog with one slot per settings page.
constexpr ParamInfo PerPage(const char* name, int32_t base, ParamKind kind, ParamSlot page0,
                            ParamSlot page1, ParamSlot page2, uint8_t resets,
                            const char* valueName, int32_t item,
                            const int32_t (&minimum)[kPageCount],
                            const int32_t (&maximum)[kPageCount],
                            const char* meaning0, const char* meaning1, const char* meaning2) {
  return ParamInfo{name,      base,
                   3,         kind,
                   true,      true,
                   {page0, page1, page2},
                   nullptr,   0,
                   resets,    valueName,
                   item,      {minimum[0], minimum[1], minimum[2]},
                   {maximum[0], maximum[1], maximum[2]},
                   {meaning0, meaning1, meaning2}};
}

// A check box with one slot per settings page.
constexpr ParamInfo PerPageBox(const char* name, int32_t base, ParamSlot page0,
                               ParamSlot page1, ParamSlot page2, uint8_t resets,
                               const char* valueName, int32_t item, const char* meaning0,
                               const char* meaning1, const char* meaning2) {
  return PerPage(name, base, ParamKind::Bool, page0, page1, page2, resets, valueName, item,
                 {0, 0, 0}, {1, 1, 1}, meaning0, meaning1, meaning2);
}

// A value of the dialog with one slot for every page.
constexpr ParamInfo Shared(const char* name, int32_t slot, ParamKind kind, ParamSlot value,
                           const char* valueName, int32_t item, int32_t minimum,
                           int32_t maximum, const char* meaning) {
  return ParamInfo{name,  slot,        1,           kind,      false,
                   true,  {value, I(0), I(0)},       nullptr,   0,
                   kAllPages, valueName, item, {minimum, minimum, minimum},
                   {maximum, maximum, maximum}, {meaning, nullptr, nullptr}};
}

// A slot of the record that is no value of the dialog.
constexpr ParamInfo Internal(const char* name, int32_t slot, int32_t slotCount, ParamKind kind,
                             ParamSlot value, bool written, uint8_t resets,
                             const char* const* texts = nullptr, int32_t count = 0) {
  return ParamInfo{name, slot, slotCount, kind, false, written, {value, I(0), I(0)},
                   texts, count, resets, nullptr, 0, {0, 0, 0}, {0, 0, 0},
                   {nullptr, nullptr, nullptr}};
}

}  // namespace param_table

inline constexpr ParamInfo kParamInfos[] = {
    // name, first slot, kind, defaults on pages 0, 1, 2, which pages the preset reset writes,
    // user's name, item, minimum and maximum on pages 0, 1, 2, what it does on each page
    param_table::PerPage(
        "symbols", kSlotSymbols, ParamKind::Int, param_table::I(10), param_table::I(0),
        param_table::I(1), param_table::kRowPageOnly, "symbols", kItemSymbols, {1, -50, 1},
        {200, 50, 200}, "symbols per row",
        "added to the symbols per row from one layer pass to the next", "number of rows"),
    param_table::PerPage(
        "startX", kSlotStartX, ParamKind::Float, param_table::F(100.0f), param_table::F(0.0f),
        param_table::F(0.0f), param_table::kAllPages, "start.x", kItemStartX,
        {-2000, -200, -2000}, {2000, 200, 2000}, "horizontal position of the first symbol, points",
        "added to it from pass to pass", "horizontal shift of pass n, times n"),
    param_table::PerPage(
        "startY", kSlotStartY, ParamKind::Float, param_table::F(100.0f), param_table::F(0.0f),
        param_table::F(0.0f), param_table::kAllPages, "start.y", kItemStartY,
        {-2000, -200, -2000}, {2000, 200, 2000}, "vertical position of the first symbol, points",
        "added to it from pass to pass", "vertical shift of pass n, times n"),
    param_table::PerPage(
        "gapX", kSlotGapX, ParamKind::Float, param_table::F(20.0f), param_table::F(0.0f),
        param_table::F(0.0f), param_table::kAllPages, "gap.x", kItemGapX, {-200, -100, -200},
        {200, 100, 200}, "horizontal step from symbol to symbol, points",
        "added to the step from pass to pass", "horizontal shift from row to row"),
    param_table::PerPage(
        "gapY", kSlotGapY, ParamKind::Float, param_table::F(0.0f), param_table::F(0.0f),
        param_table::F(20.0f), param_table::kAllPages, "gap.y", kItemGapY, {-200, -100, -200},
        {200, 100, 200}, "vertical step from symbol to symbol, points",
        "added to the step from pass to pass", "vertical shift from row to row"),
    param_table::PerPage(
        "setupScale", kSlotSetupScale, ParamKind::Float, param_table::F(100.0f),
        param_table::F(100.0f), param_table::F(100.0f), param_table::kRowPageOnly, "setup.scale",
        kItemSetupScale, {-500, -200, -200}, {500, 200, 200}, "base scale, percent",
        "base scale multiplied by it from pass to pass, percent",
        "scale multiplied by it from row to row, percent"),
    param_table::PerPage(
        "setupAngle", kSlotSetupAngle, ParamKind::Float, param_table::F(0.0f),
        param_table::F(0.0f), param_table::F(0.0f), param_table::kRowPageOnly, "setup.angle",
        kItemSetupAngle, {-360, -100, -360}, {360, 100, 360}, "base rotation, degrees",
        "added to the base rotation from pass to pass", "rotation added from row to row, degrees"),
    param_table::PerPage(
        "jitterX", kSlotJitterX, ParamKind::Float, param_table::F(0.0f), param_table::F(0.0f),
        param_table::F(0.0f), param_table::kAllPages, "jitter.x", kItemJitterX, {0, -100, 0},
        {100, 100, 1000}, "random horizontal shift of up to this many points",
        "added to it from pass to pass", param_table::kUnused),
    param_table::PerPage(
        "jitterY", kSlotJitterY, ParamKind::Float, param_table::F(0.0f), param_table::F(0.0f),
        param_table::F(0.0f), param_table::kAllPages, "jitter.y", kItemJitterY, {0, -100, 0},
        {100, 100, 1000}, "random vertical shift of up to this many points",
        "added to it from pass to pass", param_table::kUnused),
    param_table::PerPage(
        "jitterScaleX", kSlotJitterScaleX, ParamKind::Float, param_table::F(0.0f),
        param_table::F(0.0f), param_table::F(0.0f), param_table::kAllPages, "jitter-scale.x",
        kItemJitterScaleX, {0, -100, 0}, {100, 100, 200},
        "random horizontal scale change of up to this percent", "added to it from pass to pass",
        param_table::kUnused),
    param_table::PerPage(
        "jitterScaleY", kSlotJitterScaleY, ParamKind::Float, param_table::F(0.0f),
        param_table::F(0.0f), param_table::F(0.0f), param_table::kAllPages, "jitter-scale.y",
        kItemJitterScaleY, {0, -100, 0}, {100, 100, 200},
        "random vertical scale change of up to this percent", "added to it from pass to pass",
        param_table::kUnused),
    param_table::PerPage(
        "jitterAngle", kSlotJitterAngle, ParamKind::Float, param_table::F(0.0f),
        param_table::F(0.0f), param_table::F(0.0f), param_table::kAllPages, "jitter-angle",
        kItemJitterAngle, {-100, -100, -100}, {100, 100, 100},
        "random rotation of up to this many degrees", "added to it from pass to pass",
        param_table::kUnused),
    param_table::Shared("layers", kSlotLayers, ParamKind::Int, param_table::I(0), "layers",
                        kItemLayers, 0, 25, "extra layer passes, each in a new layer"),
    param_table::PerPage(
        "symbolToSymbolScale", kSlotSymbolToSymbolScale, ParamKind::Float,
        param_table::F(100.0f), param_table::F(100.0f), param_table::F(100.0f),
        param_table::kAllPages, "step.scale", kItemSymbolToSymbolScale, {-120, -120, -120},
        {120, 120, 120}, "scale multiplied by it from symbol to symbol, percent",
        "a pass scale multiplied by it from pass to pass, percent", param_table::kUnused),
    param_table::PerPage(
        "symbolToSymbolAngle", kSlotSymbolToSymbolAngle, ParamKind::Float,
        param_table::F(0.0f), param_table::F(0.0f), param_table::F(0.0f), param_table::kAllPages,
        "step.angle", kItemSymbolToSymbolAngle, {-360, -100, -360}, {360, 100, 360},
        "rotation added from symbol to symbol, degrees", "a pass rotation added from pass to pass",
        param_table::kUnused),
    param_table::PerPage(
        "pulse", kSlotPulse, ParamKind::Int, param_table::I(-1), param_table::I(0),
        param_table::I(0), param_table::kAllPages, "pulse", kItemPulse, {-1, -20, -1},
        {60, 20, 200}, "step scale and angle start again every pulse + 1 symbols (-1: never)",
        "added to the pulse from pass to pass", param_table::kUnused),
    param_table::Shared("preview", kSlotPreview, ParamKind::Bool, param_table::I(1), "preview",
                        kItemPreview, 0, 1,
                        "live preview in the dialog; the last preview is the result"),
    param_table::PerPageBox("randomSymbols", kSlotRandomSymbols, param_table::I(0),
                            param_table::I(0), param_table::I(0), param_table::kRowPageOnly,
                            "random-symbols", kItemRandomSymbols,
                            "every symbol is a random one of the document's",
                            "every pass starts with a random symbol", param_table::kUnused),
    param_table::PerPageBox("orderedSymbols", kSlotOrderedSymbols, param_table::I(1),
                            param_table::I(0), param_table::I(0), param_table::kRowPageOnly,
                            "ordered", kItemOrderedSymbols,
                            "symbols in document order, from the first in every pass",
                            "every pass starts with the next symbol in order",
                            param_table::kUnused),
    param_table::Shared("linkProportional", kSlotLinkProportional, ParamKind::Bool,
                        param_table::I(1), "link-proportional", kItemLinkProportional, 0, 1,
                        "vertical scale follows the horizontal one, jitter included"),
    param_table::Shared("randomSymbolCount", kSlotRandomSymbolCount, ParamKind::Bool,
                        param_table::I(0), "random-count", kItemRandomSymbolCount, 0, 1,
                        "a random number of symbols per row in every pass, up to symbols"),
    param_table::Shared("breakLink", kSlotBreakLink, ParamKind::Bool, param_table::I(0),
                        "break-link", kItemBreakLink, 0, 1,
                        "every instance becomes plain artwork"),

    // The popups' choices and the record's own bookkeeping.
    param_table::Internal("fillMode", kSlotFillMode, 1, ParamKind::EntryId, param_table::I(0),
                          true, param_table::kAllPages, kFillModeTexts, kFillModeCount),
    param_table::Internal("page", kSlotPage, 1, ParamKind::EntryId, param_table::I(0), true,
                          param_table::kAllPages, kSettingsPageTexts, kSettingsPageCount),
    // Written by the preset itself, not by the reset.
    param_table::Internal("preset", kSlotPreset, 1, ParamKind::EntryId, param_table::I(0), true,
                          0, kPresetTexts, kPresetCount),
    // Not written at creation: it keeps what the memory held until a run sets it.
    param_table::Internal("runFromGo", kSlotRunFromGo, 1, ParamKind::Bool, param_table::I(0),
                          false, 0),
    param_table::Internal("previewPresent", kSlotPreviewPresent, 1, ParamKind::Bool,
                          param_table::I(0), true, param_table::kAllPages),
    param_table::Internal("pluginRef", kSlotPluginRef, 1, ParamKind::PluginIdent,
                          param_table::I(0), true, 0),
    param_table::Internal("dialogBounds", kSlotDialogBounds, 4, ParamKind::Int,
                          param_table::I(0), false, 0),
    param_table::Internal("dialogBoundsValid", kSlotDialogBoundsValid, 1, ParamKind::Bool,
                          param_table::I(0), true, 0),
};
constexpr int32_t kParamInfoCount = static_cast<int32_t>(std::size(kParamInfos));

// The parameter with this exact (case-sensitive) slot name, or null.
const ParamInfo* FindParam(std::string_view name);

// The parameter that owns the slot, or null for a reserved slot.
const ParamInfo* FindParamOfSlot(int32_t slot);

// The parameter that the dialog item shows. Every item that shows a value
// has a row, so this is usable in constant tables.
constexpr const ParamInfo& ParamOfItem(int32_t item) {
  for (const ParamInfo& info : kParamInfos)
    if (info.item == item) return info;
  // Either is a compile error in a constant expression.
#if defined(__cpp_exceptions)
  throw "no parameter is shown by this item";
#else
  __builtin_trap();
#endif
}

// The slot of element `index` of the parameter (the page for a per-page
// parameter, the side for dialogBounds), or -1 when the index is outside
// the parameter.
int32_t ParamSlotIndex(const ParamInfo& info, int32_t index);

// Writes every default into a new block: every slot except runFromGo, the
// reserved slots 63 to 67 and dialogBounds, which keep what the memory held.
// kSlotReserved is 0 and pluginRef receives the plug-in reference.
void WriteParamDefaults(ParamBlock& block, PluginRef self);

// The preset reset: puts back the default of every element whose bit in
// presetResets is set. The rest (kSlotPreset on, except previewPresent, and the
// user's Headline and Layer values of symbols, setup scale and angle, and
// the two symbol choices) stays as it is.
void ResetForPreset(ParamBlock& block);

// The value that the pluginRef slot stores for a plug-in reference: on a
// host with 64-bit references, their low 32 bits.
int32_t PluginRefSlotValue(PluginRef self);
