/*
 * Applies the presets popup's ready-made settings to the parameter record and brings the open
 * dialog in line with them. ApplyPreset stores the preset id, runs the reset, then copies every
 * kPresetChanges entry for that preset. OnPresetChosen applies the preset to the dialog's record
 * and selects the two other popups' entries. It then reloads the page through the page popup's
 * notify procedure, sets the boxes and Layers, and last notifies the Symbols item so that the
 * read-back, and with it the preview, runs.
 */
#include "plugin/params/presets.h"

#include "plugin/host/dialog_access.h"
#include "plugin/host/suite_table.h"
#include "plugin/params/params_dialog.h"
#include "plugin/params/record_access.h"

// The table's length is checked at compile time, so adding or removing an entry without updating
// this count fails the build.
static_assert(std::size(kPresetChanges) == 38, "the presets change 38 slots in all");

void ApplyPreset(ParamBlock& block, int32_t preset) {
  block.slot[kSlotPreset].i = preset;
  // The reset comes before the table so that a preset's own changes land on top of it instead of
  // being put back.
  ResetForPreset(block);
  for (const PresetChange& change : kPresetChanges) {
    // One preset may change several slots: preset 5 writes 5.0 into PageSlot(kSlotGapX, 1) = 23
    // and 10 into kSlotLayers.
    if (static_cast<int32_t>(change.preset) == preset) block.slot[change.slot] = change.value;
  }
}

void OnPresetChosen(ItemRef item, NotifierRef notifier) {
  const ADMItemSuite* items = sADMItem();
  const DialogRef dialog = items->GetDialog(item);
  ParamBlock& block = DialogRecord(dialog);
  items->DefaultNotify(item, notifier);

  ApplyPreset(block, ActiveEntryId(dialog, kItemPresetPopup));

  // Selecting from code runs no notify procedure, which is why the page reload below is sent
  // explicitly.
  SelectEntryAt(dialog, kItemFillModePopup, block.slot[kSlotFillMode].i);
  SelectEntryAt(dialog, kItemPagePopup, block.slot[kSlotPage].i);

  // Ranges, procedures and values of the page now shown (page 0).
  items->SendNotify(DialogItemOf(dialog, kItemPagePopup), kADMUserChangedNotifier);

  // Layers (item 16) is not among the ranged items that the page switch loads, so it and these
  // boxes are set here from the record.
  items->SetBooleanValue(DialogItemOf(dialog, kItemPreview), block.slot[kSlotPreview].i);
  items->SetBooleanValue(DialogItemOf(dialog, kItemLinkProportional),
                         block.slot[kSlotLinkProportional].i);
  items->SetBooleanValue(DialogItemOf(dialog, kItemRandomSymbolCount),
                         block.slot[kSlotRandomSymbolCount].i);
  items->SetBooleanValue(DialogItemOf(dialog, kItemBreakLink),
                         block.slot[kSlotBreakLink].i);
  items->SetIntValue(DialogItemOf(dialog, kItemLayers), block.slot[kSlotLayers].i);

  // The read-back: with Preview now on, it runs the preview of the preset.
  items->SendNotify(DialogItemOf(dialog, kItemSymbols), kADMUserChangedNotifier);
}
