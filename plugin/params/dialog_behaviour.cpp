#include "plugin/params/dialog_behaviour.h"

#include "plugin/generator/generate_symbols.h"
#include "plugin/host/dialog_access.h"
#include "plugin/host/suite_table.h"
#include "record/param_block.h"
#include "plugin/params/params_dialog.h"
#include "plugin/params/record_access.h"

const ParamInfo* const kRangedItems[kRangedItemCount] = {
    &ParamOfItem(kItemSymbols),     &ParamOfItem(kItemPulse),
    &ParamOfItem(kItemStartX),      &ParamOfItem(kItemStartY),
    &ParamOfItem(kItemGapX),        &ParamOfItem(kItemGapY),
    &ParamOfItem(kItemSetupScale),  &ParamOfItem(kItemSetupAngle),
    &ParamOfItem(kItemJitterX),     &ParamOfItem(kItemJitterY),
    &ParamOfItem(kItemJitterScaleX), &ParamOfItem(kItemJitterScaleY),
    &ParamOfItem(kItemJitterAngle), &ParamOfItem(kItemSymbolToSymbolScale),
    &ParamOfItem(kItemSymbolToSymbolAngle),
};

namespace {

const ParamInfo& kLayers = ParamOfItem(kItemLayers);

// The check boxes in the order the page switch loads them.
constexpr const ParamInfo* kLoadedCheckBoxes[] = {
    &ParamOfItem(kItemRandomSymbols),     &ParamOfItem(kItemOrderedSymbols),
    &ParamOfItem(kItemPreview),           &ParamOfItem(kItemLinkProportional),
    &ParamOfItem(kItemRandomSymbolCount), &ParamOfItem(kItemBreakLink),
};

// The check boxes in the order the read-back stores them, after every value item.
constexpr const ParamInfo* kReadCheckBoxes[] = {
    &ParamOfItem(kItemRandomSymbols),     &ParamOfItem(kItemOrderedSymbols),
    &ParamOfItem(kItemLinkProportional),  &ParamOfItem(kItemRandomSymbolCount),
    &ParamOfItem(kItemBreakLink),
};

// The slot an item shows, on the page that kSlotPage names now.
int32_t ShownSlotOf(const ParamBlock& block, const ParamInfo& value) {
  return value.perPage ? ShownPageSlot(block, value.firstSlot) : value.firstSlot;
}

void StoreBounds(DialogRef dialog, ParamBlock& block) {
  DialogRect bounds{};
  sADMDialog()->GetBoundsRect(dialog, &bounds);
  block.slot[kSlotDialogBounds + 0].i = bounds.left;
  block.slot[kSlotDialogBounds + 1].i = bounds.top;
  block.slot[kSlotDialogBounds + 2].i = bounds.right;
  block.slot[kSlotDialogBounds + 3].i = bounds.bottom;
  block.slot[kSlotDialogBoundsValid].i = 1;
}

}  // namespace

void OnPageChanged(ItemRef item, NotifierRef) {
  const ADMItemSuite* items = sADMItem();
  const DialogRef dialog = items->GetDialog(item);
  ParamBlock& block = DialogRecord(dialog);

  block.slot[kSlotPage].i = ActiveEntryId(dialog, kItemPagePopup);
  const int32_t page = ShownPage(block);

  for (const ParamInfo* ranged : kRangedItems) {
    const ItemRef value = DialogItemOf(dialog, ranged->item);
    items->SetUnits(value, 0);
    if (ranged->kind == ParamKind::Float) {
      items->SetMinFloatValue(value, static_cast<float>(ranged->minimum[page]));
      items->SetMaxFloatValue(value, static_cast<float>(ranged->maximum[page]));
      items->SetPrecision(value, kFloatPrecision);
    } else {
      items->SetMinIntValue(value, ranged->minimum[page]);
      items->SetMaxIntValue(value, ranged->maximum[page]);
    }
    items->SetNotifyProc(value, OnParamChanged);
  }

  const ItemRef layers = DialogItemOf(dialog, kItemLayers);
  items->SetUnits(layers, 0);
  items->SetMinIntValue(layers, kLayers.minimum[page]);
  items->SetMaxIntValue(layers, kLayers.maximum[page]);
  items->SetNotifyProc(layers, OnParamChanged);
  items->SetNotifyProc(DialogItemOf(dialog, kItemRandomSymbols), OnParamChanged);
  items->SetNotifyProc(DialogItemOf(dialog, kItemOrderedSymbols), OnParamChanged);

  for (const ParamInfo* ranged : kRangedItems) {
    const ItemRef value = DialogItemOf(dialog, ranged->item);
    const ParamSlot& slot = block.slot[ShownSlotOf(block, *ranged)];
    if (ranged->kind == ParamKind::Float) {
      items->SetFloatValue(value, slot.f);
    } else {
      items->SetIntValue(value, slot.i);
    }
  }
  for (const ParamInfo* box : kLoadedCheckBoxes) {
    items->SetBooleanValue(DialogItemOf(dialog, box->item), block.slot[ShownSlotOf(block, *box)].i);
  }
  items->SetIntValue(layers, block.slot[kSlotLayers].i);
}

void OnParamChanged(ItemRef item, NotifierRef notifier) {
  const ADMItemSuite* items = sADMItem();
  const DialogRef dialog = items->GetDialog(item);
  ParamBlock& block = DialogRecord(dialog);

  // A preview must never take the go message's shortcut.
  block.slot[kSlotRunFromGo].i = 0;
  items->DefaultNotify(item, notifier);

  block.slot[kSlotPreview].i = items->GetBooleanValue(DialogItemOf(dialog, kItemPreview));
  block.slot[kSlotFillMode].i = ActiveEntryId(dialog, kItemFillModePopup);
  // The page shown decides which slot each per-page item writes.
  block.slot[kSlotPage].i = ActiveEntryId(dialog, kItemPagePopup);

  // kRangedItems starts with the integer items 4 and 19, which come before
  // "Layers"; the float items follow it.
  int32_t next = 0;
  for (; next < kRangedItemCount && kRangedItems[next]->kind != ParamKind::Float; ++next) {
    const ParamInfo& ranged = *kRangedItems[next];
    block.slot[ShownSlotOf(block, ranged)].i = items->GetIntValue(DialogItemOf(dialog, ranged.item));
  }
  block.slot[kSlotLayers].i = items->GetIntValue(DialogItemOf(dialog, kItemLayers));
  for (; next < kRangedItemCount; ++next) {
    const ParamInfo& ranged = *kRangedItems[next];
    block.slot[ShownSlotOf(block, ranged)].f =
        items->GetFloatValue(DialogItemOf(dialog, ranged.item));
  }
  for (const ParamInfo* box : kReadCheckBoxes) {
    block.slot[ShownSlotOf(block, *box)].i = items->GetBooleanValue(DialogItemOf(dialog, box->item));
  }

  StoreBounds(dialog, block);

  if (block.slot[kSlotPreview].i != 0) {
    block.slot[kSlotPreviewPresent].i = 1;
    // A failed preview leaves the dialog open with the values stored; a
    // notify procedure has nowhere to report it. Its art is incomplete, so
    // it must not become the result: the go message after OK then
    // generates anew and answers with its own status.
    if (GenerateSymbols(block) != kNoError) block.slot[kSlotPreviewPresent].i = 0;
  } else {
    block.slot[kSlotPreviewPresent].i = 0;
  }
}

void OnOk(ItemRef item, NotifierRef notifier) {
  const ADMItemSuite* items = sADMItem();
  const DialogRef dialog = items->GetDialog(item);
  ParamBlock& block = DialogRecord(dialog);
  items->DefaultNotify(item, notifier);
  StoreBounds(dialog, block);
}
